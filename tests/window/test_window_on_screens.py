"""The first window on screens of every size, under Xvfb with no window manager: the largest 4:3
size up to 1280 x 960 that fits, centred and wholly on the screen; --scale beyond the screen is
reduced with one line saying so; with no display at all the program says what is missing and
ends with status 1 at once; the window has its icon; with no variable set, the window draws in software on this machine."""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
checks = 0

# No display: neither X nor Wayland named. A driver named explicitly is the player's own choice.
env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
start = time.time()
proc = subprocess.run([FLIGHTSIM], env=env, capture_output=True, text=True, timeout=10)
seconds = time.time() - start
check(proc.returncode == 1, f"no display: status 1, got {proc.returncode}")
check(seconds < 1.0, f"no display: the end within a second, took {seconds:.2f} s")
for named in ("DISPLAY", "WAYLAND_DISPLAY", "--headless"):
    check(named in proc.stderr, f"no display: the message names {named}: {proc.stderr!r}")
check(proc.stderr.count("\n") == 1, f"no display: one line, got {proc.stderr!r}")
print(f"no display: status 1 in {seconds:.3f} s: {proc.stderr.strip()}")
checks += 3
proc = subprocess.run([FLIGHTSIM], env=dict(env, SDL_VIDEODRIVER="dummy-driver-that-is-not-there"),
                      capture_output=True, text=True, timeout=10)
check(proc.returncode == 1 and "WAYLAND_DISPLAY" not in proc.stderr and "SDL" in proc.stderr,
      f"SDL_VIDEODRIVER set: SDL itself is asked, and its answer told: {proc.returncode} {proc.stderr!r}")
checks += 1
# A display named but out of reach: SDL would fall back to a driver that shows nothing.
start = time.time()
proc = subprocess.run([FLIGHTSIM], env=dict(env, DISPLAY=":987"), capture_output=True, text=True, timeout=10)
seconds = time.time() - start
check(proc.returncode == 1 and "cannot be reached" in proc.stderr and "--headless" in proc.stderr and seconds < 2.0,
      f"display out of reach: told at once with status 1: {proc.returncode} {seconds:.2f} s {proc.stderr!r}")
checks += 1

# (screen, arguments, the window's expected size, whether a line about --scale is expected)
CASES = [
    ((1366, 768), [], (1024, 768), False),
    ((1024, 768), [], (1024, 768), False),
    ((800, 600), [], (800, 600), False),
    ((1600, 1200), [], (1280, 960), False),
    ((1366, 768), ["--scale", "4"], (640, 480), True),
    ((800, 600), ["--scale", "2"], (640, 480), True),
]
for screen, args, size, noted in CASES:
    display = Display(f"{screen[0]}x{screen[1]}x24")
    try:
        game = Game(display, FLIGHTSIM, "--verbose", *args, renderer=None)
        time.sleep(1.0)
        x, y, width, height = game.geometry()
        icon = subprocess.run(["xprop", "-id", str(game.window), "_NET_WM_ICON"], env=display.env,
                              capture_output=True, text=True).stdout
        status, err = game.end()
    finally:
        display.stop()
    what = f"{screen[0]} x {screen[1]} {' '.join(args)}".strip()
    check((width, height) == size, f"{what}: the window is {width} x {height}, not {size[0]} x {size[1]}")
    check(x >= 0 and y >= 0 and x + width <= screen[0] and y + height <= screen[1],
          f"{what}: the window at ({x}, {y}) {width} x {height} is not wholly on the screen")
    check(abs(x - (screen[0] - width) // 2) <= 1 and abs(y - (screen[1] - height) // 2) <= 1,
          f"{what}: the window at ({x}, {y}) is not centred")
    check(("does not fit" in err) == noted, f"{what}: a line about --scale {'expected' if noted else 'not expected'}: {err!r}")
    # No GPU here: with no variable set, auto draws in software.
    check("renderer: software" in err, f"{what}: --verbose says the software renderer: {err!r}")
    check(status == 0, f"{what}: SIGTERM ends with 0, got {status}")
    check("Icon (64 x 64)" in icon, f"{what}: the window has its icon: {icon[:80]!r}")
    print(f"{what}: window {width} x {height} at ({x}, {y})")
    checks += 7

print(f"window on screens: {checks} passed, 0 failed")
