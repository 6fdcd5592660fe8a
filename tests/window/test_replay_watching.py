"""Watching a replay in a real window under Xvfb: the recorded game plays at its pace with its
pictures while the watcher's keys do nothing to it (x, Space, the arrows); p pauses the replay and
the title says so; at the end the last picture stays with "(replay ended)" in the title until
Escape, exit 0, and F12 then takes that picture: the harness's last picture of the same replay,
scaled as the window's screenshot scales, pixel for pixel. Esc or a close before the end ends it
with status 0. A cut replay plays to its cut and exits 1 naming the file; a foreign or damaged file
exits 2 with its name, before any window opens."""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
SCALER = os.environ["FLIGHTSIM_SCREENSHOT_SCALER"]
work = tempfile.mkdtemp(prefix="flightsim-replay-watching-")
checks = 0
SHOT_NAME = re.compile(r"^flightsim-\d{8}-\d{6}(-\d+)?\.png$")
# The title, the menu, a mission with turns and fire; the recording ends with `end`, at 8 s.
RECORDED_SECONDS = 8
SCRIPT = "wait 1.5\nkey a\nwait 4.5\nkey 1\nwait 5.5\nkey left left space\nwait 6.5\nkey up space right\nwait 8\nend\n"


def record(path):
    proc = subprocess.run([FLIGHTSIM, "--headless", "--record", path], input=SCRIPT, capture_output=True, text=True,
                          timeout=120)
    check(proc.returncode == 0, f"the harness records: {proc.stderr}")


def last_key(game, key):
    """A key that ends the program: xdotool's key release then finds no window, as expected. The
    X server still holds the key down, and the next game's window would be given it when it takes
    the focus: let go of it."""
    subprocess.run(["xdotool", "key", "--window", str(game.window), key], env=game.display.env, capture_output=True)
    game.wait_exit(timeout=10)
    subprocess.run(["xdotool", "keyup", key], env=game.display.env, capture_output=True)


def colours(game, path):
    game.screenshot(path)
    return subprocess.run(["convert", path, "-unique-colors", "txt:-"], capture_output=True, text=True,
                          check=True).stdout.upper()


def wait_for_title(game, words, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        title = game.title()
        if words in title:
            return title
        time.sleep(0.1)
    return game.title()


display = Display()
try:
    pictures = os.path.join(display.home, "pictures")
    replay = os.path.join(work, "game.replay")
    record(replay)

    # --- Watched whole, with a pause and the watcher's keys, then F12 and Escape at its end ---
    game = Game(display, FLIGHTSIM, "--scale", "1", "--replay", replay)
    started = time.time()
    time.sleep(1.0)
    found = colours(game, os.path.join(work, "title.png"))
    check(re.search(r"#(?!000000)[0-9A-F]{6}", found), f"the replay shows its pictures, not black: {found}")
    time.sleep(4.5)  # in the mission
    game.keys("x", "space", "Left", "Left", "Return", "y")  # the game's keys: nothing, for the game
    game.keys("p")
    paused_title = wait_for_title(game, "(paused)", 5)
    check("(paused)" in paused_title, f"p pauses the replay and the title says so: {paused_title!r}")
    time.sleep(2.0)
    game.keys("p")
    time.sleep(0.3)
    check("(paused)" not in game.title(), f"p again goes on: {game.title()!r}")
    ended_title = wait_for_title(game, "(replay ended)", 30)
    took = time.time() - started
    check("(replay ended)" in ended_title, f"the title says the replay ended: {ended_title!r}")
    # The replay keeps its recorded pace, and stood still while paused.
    check(took >= RECORDED_SECONDS + 2.0 - 0.5, f"the replay ended after {took:.1f} s, under its recorded time")
    time.sleep(1.0)
    check(game.proc.poll() is None, "at the end the window stays")
    game.keys("F12")
    time.sleep(0.5)
    last_key(game, "Escape")
    status, _ = game.wait_exit(timeout=10)
    errors = game.errors()
    check(status == 0, f"Escape at the end of a whole replay exits 0, got {status}: {errors}")
    checks += 6

    shots = [n for n in os.listdir(pictures) if SHOT_NAME.match(n)]
    check(len(shots) == 1, f"F12 at the end takes one screenshot: {shots}")
    frames = os.path.join(work, "frames")
    proc = subprocess.run([FLIGHTSIM, "--headless", "--replay", replay], input=f"frames {frames}\nwait 100000\nend\n",
                          capture_output=True, text=True, timeout=120)
    check(proc.returncode == 0, f"the harness plays it: {proc.stderr}")
    last = sorted(n for n in os.listdir(frames) if n.endswith(".png"))[-1]
    scaled = os.path.join(work, "scaled-last.png")
    subprocess.run([SCALER, os.path.join(frames, last), scaled], check=True)
    compared = subprocess.run(["compare", "-metric", "AE", os.path.join(pictures, shots[0]), scaled, "null:"],
                              capture_output=True, text=True)
    check(compared.stderr.split()[0] == "0",
          f"the picture that stays is the replay's last, the watcher's keys did nothing: {compared.stderr} "
          f"(see {work})")
    checks += 2

    # --- Ended before its end: Esc, or the window closed ---
    for way in ["Escape", "close"]:
        game = Game(display, FLIGHTSIM, "--scale", "1", "--replay", replay)
        time.sleep(2.0)
        if way == "close":
            game.close()
        else:
            last_key(game, way)
        status, _ = game.wait_exit(timeout=10)
        check(status == 0, f"{way} in the middle of a replay ends it with status 0, got {status}: {game.errors()}")
        checks += 1

    # --- Cut: plays to its cut, then says so, naming the file; Escape exits 1 ---
    cut = os.path.join(work, "cut.replay")
    with open(replay, "rb") as f:
        data = f.read()
    with open(cut, "wb") as f:
        f.write(data[:len(data) - 20])
    game = Game(display, FLIGHTSIM, "--scale", "1", "--replay", cut)
    ended_title = wait_for_title(game, "(replay ended)", 30)
    check("(replay ended)" in ended_title, f"a cut replay plays to its cut: {ended_title!r}")
    last_key(game, "Escape")
    status, _ = game.wait_exit(timeout=10)
    errors = game.errors()
    check(status == 1 and cut in errors, f"a cut replay exits 1 naming the file: "
                                                                   f"{status}: {errors}")
    checks += 2

    # --- Not a replay, or damaged: status 2 and the file's name, before any window ---
    foreign = os.path.join(work, "notes.replay")
    with open(foreign, "w") as f:
        f.write("my notes\n")
    damaged = os.path.join(work, "damaged.replay")
    middle = len(data) // 2
    with open(damaged, "wb") as f:
        f.write(data[:middle] + bytes([data[middle] ^ 0x55]) + data[middle + 1:])
    # Without a display a good replay is refused for want of one (status 1): a bad one is told first.
    no_display = {k: v for k, v in display.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for path, env, wanted in [(foreign, display.env, 2), (damaged, display.env, 2), (damaged, no_display, 2),
                              (replay, no_display, 1)]:
        proc = subprocess.run([FLIGHTSIM, "--replay", path], env=env, capture_output=True, text=True, timeout=30)
        check(proc.returncode == wanted, f"{path}: status {proc.returncode}, not {wanted}: {proc.stderr}")
        if wanted == 2:
            check(path in proc.stderr and proc.stderr.count("\n") == 1, f"{path}: one message naming it: {proc.stderr}")
        checks += 1
finally:
    display.stop()

print(f"replay watching: {checks} passed, 0 failed")
