"""The game in a real window under Xvfb: it opens, shows the picture, takes keys from xdotool, and
ends cleanly with status 0 when its window is closed, on SIGINT and on SIGTERM."""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
checks = 0
display = Display()
try:
    work = tempfile.mkdtemp(prefix="flightsim-window-")

    # The title runs; a key ends it and the menu shows in red and magenta on black.
    game = Game(display, FLIGHTSIM, "--scale", "1")
    time.sleep(1.0)
    game.keys("a")
    time.sleep(1.0)
    shot = os.path.join(work, "menu.png")
    game.screenshot(shot)
    size = subprocess.run(["identify", "-format", "%w %h", shot], capture_output=True, text=True).stdout.split()
    check(size == ["640", "480"], f"a 640 x 480 window at --scale 1, got {size}")
    colours = subprocess.run(["convert", shot, "-unique-colors", "txt:-"], capture_output=True, text=True).stdout
    check("#FF5555" in colours.upper() and "#FF55FF" in colours.upper(), "the menu's light red and magenta text")
    checks += 2

    game.close()
    status, seconds = game.wait_exit(timeout=5)
    check(status == 0, f"closing the window exits 0, got {status}: {game.errors() if status is not None else ''}")
    check(seconds < 2.0, f"closing the window ends promptly, took {seconds:.2f} s")
    print(f"window closed: ended in {seconds:.3f} s")
    checks += 2

    for sig, name in ((signal.SIGINT, "SIGINT"), (signal.SIGTERM, "SIGTERM")):
        game = Game(display, FLIGHTSIM, "--scale", "1")
        time.sleep(0.7)
        game.signal(sig)
        status, seconds = game.wait_exit(timeout=5)
        check(status == 0, f"{name} exits 0, got {status}")
        check(seconds < 2.0, f"{name} ends promptly, took {seconds:.2f} s")
        print(f"{name}: ended in {seconds:.3f} s")
        checks += 2
finally:
    display.stop()

print(f"window basics: {checks} passed, 0 failed")
