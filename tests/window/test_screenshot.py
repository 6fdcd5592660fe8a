"""F12 in the window, under Xvfb: on the menu a PNG appears in the pictures folder, named
flightsim-YYYYMMDD-HHMMSS.png (-2 for a second one in the same second), and it is the harness's
picture of the menu scaled as the window scales it, 4:3 at 1280 x 960 whatever the window's size
(1280 x 700 with --square-pixels); the title says the name for a while; a folder that cannot be
made is told in the title and on the error stream, naming it, and the game ends with status 1."""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
work = tempfile.mkdtemp(prefix="flightsim-screenshot-")
checks = 0
NAME = re.compile(r"^flightsim-\d{8}-\d{6}(-\d+)?\.png$")


def taken(name):
    """(second, sequence) of a screenshot's name: the order they were taken in."""
    second = name[:len("flightsim-YYYYMMDD-HHMMSS")]
    return second, int(name[len(second):-len(".png")].lstrip("-") or 1)


def harness_menu(size, steps):
    shot = os.path.join(work, "harness-menu.png")
    proc = subprocess.run([FLIGHTSIM, "--headless"], input=f"wait 1\nkey a\nwait +1\nscreenshot {shot}\nend\n",
                          capture_output=True, text=True, timeout=120)
    check(proc.returncode == 0, f"the harness's menu: {proc.stderr}")
    scaled = os.path.join(work, f"harness-menu-{size}.png")
    subprocess.run(["convert", shot, *steps, scaled], check=True)
    return scaled


def differing_pixels(a, b):
    proc = subprocess.run(["compare", "-metric", "AE", "-fuzz", "25%", a, b, "null:"], capture_output=True, text=True)
    return float(proc.stderr.split()[0])


def at_the_menu(game, pictures):
    game.keys("a")
    time.sleep(1.0)


display = Display("1600x1200x24")
try:
    pictures = os.path.join(display.home, "pictures")
    cases = [
        ([], (1280, 960), ["-filter", "point", "-resize", "1280x700!", "-filter", "triangle", "-resize", "1280x960!"]),
        (["--square-pixels"], (1280, 700), ["-filter", "point", "-resize", "1280x700!"]),
    ]
    for args, size, steps in cases:
        expected = harness_menu(f"{size[0]}x{size[1]}", steps)
        # A small window: the screenshot is the standard size all the same.
        game = Game(display, FLIGHTSIM, "--scale", "1", *args, renderer=None)
        time.sleep(1.0)
        # (a key in the title's hold or flash is read when the flash is over, up to 4 s later)
        for attempt in range(8):
            game.keys("a")
            time.sleep(1.0)
            before = set(os.listdir(pictures)) if os.path.isdir(pictures) else set()
            game.keys("F12", "F12")
            time.sleep(0.5)
            new = sorted(set(os.listdir(pictures)) - before, key=taken)
            title = game.title()
            check(len(new) == 2 and all(NAME.match(n) for n in new), f"two screenshots named as they should be: {new}")
            shot = os.path.join(pictures, new[0])
            if differing_pixels(shot, expected) < 300:
                break
            print("the menu had not come; again")
        game.end()
        what = " ".join(args) or "4:3"
        dims = subprocess.run(["identify", "-format", "%w %h", shot], capture_output=True, text=True).stdout.split()
        check(dims == [str(size[0]), str(size[1])], f"{what}: the screenshot is {size}, got {dims}")
        differ = differing_pixels(shot, expected)
        check(differ < 300, f"{what}: the screenshot is the harness's menu scaled: {differ} pixels differ")
        check(f"Screenshot saved: {os.path.join(pictures, new[-1])}" in title,
              f"{what}: the title names the last screenshot and its folder: {title!r}")
        print(f"{what}: {new} {size[0]} x {size[1]}, {differ:.0f} pixels off the harness's menu")
        checks += 4

    # A pictures folder that cannot be made: the title says so, the game goes on.
    blocker = os.path.join(display.home, "file-in-the-way")
    open(blocker, "w").close()
    # (an escape sequence in the name reaches the error stream written out, not raw)
    game = Game(display, FLIGHTSIM, "--scale", "1", renderer=None,
                env={"XDG_PICTURES_DIR": os.path.join(blocker, "x\x1b[2J")})
    time.sleep(1.0)
    game.keys("F12")
    time.sleep(0.3)
    title = game.title()
    status, err = game.end()
    check("Screenshot failed: " in title and status == 1, f"a failed screenshot is told, status 1: {title!r}, {status}")
    check(f"Screenshot failed: cannot create {os.path.join(blocker, 'x')}\\x1b[2J: " in err and "\x1b" not in err,
          f"naming the folder, escaped: {err!r}")
    checks += 2
finally:
    display.stop()

print(f"screenshot: {checks} passed, 0 failed")
