"""The scanlines look, under Xvfb: at 1280 x 960 the menu shows the sharp picture with rows each
wholly at 60 % of the sharp one's colours: one of every two or three (a picture row's rows), never
two together;
--look sharp and look = sharp in settings.ini show the picture the window shows with no look
asked; F12 saves the scanlines the window shows; a window under 700 rows high stays sharp, and
--verbose says so. With the software and the accelerated renderer."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
work = tempfile.mkdtemp(prefix="flightsim-look-")
PICTURE_ROWS = 350


def rows_of(path):
    """The picture's size and its rows, as bytes of 8-bit RGB."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True).stdout
    width, height = (int(v) for v in size.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return width, height, [raw[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def darkened_rows(sharp, look, off_by=0):
    """The rows where `look` differs from `sharp`; each must be the sharp row at 60 % (give or take
    `off_by`: a graphics processor rounds its own way)."""
    dark = []
    for y, (a, b) in enumerate(zip(sharp, look)):
        if a == b:
            continue
        check(all(abs(c * 3 // 5 - d) <= off_by for c, d in zip(a, b)),
              f"row {y} differs, and not as the sharp row at 60 %")
        dark.append(y)
    return dark


def menu_shot(display, name, *args, renderer="software", f12=False):
    game = Game(display, FLIGHTSIM, "--verbose", *args, renderer=renderer)
    try:
        # A key in the title's glide ends it; one in its hold or flash is read when the flash is
        # over, some 4 s after the start at most. Then the menu stands still.
        time.sleep(0.5)
        game.keys("a")
        time.sleep(4.5)
        shot = os.path.join(work, f"{name}.png")
        game.screenshot(shot)
        if f12:
            game.keys("F12")
            time.sleep(0.5)
    finally:
        status, err = game.end()
    check(status == 0, f"{name}: ends in order: {status} {err}")
    return shot, err


for renderer in ("software", "accelerated"):
    display = Display("1600x1200x24")
    try:
        settings = os.path.join(display.config_home, "flightsim", "settings.ini")
        plain, _ = menu_shot(display, f"{renderer}-plain", renderer=renderer)
        sharp, _ = menu_shot(display, f"{renderer}-sharp", "--look", "sharp", renderer=renderer)
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        with open(settings, "w") as f:
            f.write("look = scanlines\n")
        lined, err = menu_shot(display, f"{renderer}-scanlines", renderer=renderer, f12=True)
        small, small_err = menu_shot(display, f"{renderer}-small", "--scale", "1", renderer=renderer)
        small_sharp, _ = menu_shot(display, f"{renderer}-small-sharp", "--scale", "1", "--look", "sharp",
                                   renderer=renderer)
        pictures = os.path.join(display.home, "pictures")
        saved = [os.path.join(pictures, n) for n in os.listdir(pictures)] if os.path.isdir(pictures) else []
    finally:
        display.stop()

    _, _, plain_rows = rows_of(plain)
    width, height, sharp_rows = rows_of(sharp)
    check((width, height) == (1280, 960), f"{renderer}: the window is 1280 x 960: {width} x {height}")
    check(plain_rows == sharp_rows, f"{renderer}: --look sharp shows the picture shown with no look asked")
    _, _, lined_rows = rows_of(lined)
    dark = darkened_rows(sharp_rows, lined_rows, off_by=0 if renderer == "software" else 1)
    # 960 rows show the 350 picture rows two or three rows each: the last of each is dark, so any
    # three rows in a row that show something have a dark one among them.
    lit = {y for y, row in enumerate(sharp_rows) if any(row)}
    unlined = [y for y in lit if {y + 1, y + 2} <= lit and not {y, y + 1, y + 2} & set(dark)]
    check(dark and len(dark) <= PICTURE_ROWS, f"{renderer}: some rows, at most one a picture row: {len(dark)}")
    check(not unlined, f"{renderer}: three lit rows without a dark one, from rows {unlined[:10]}")
    check(all(b - a >= 2 for a, b in zip(dark, dark[1:])), f"{renderer}: never two dark rows together: {dark}")
    check("scanlines" not in err, f"{renderer}: at 960 rows nothing is said of the look: {err!r}")
    print(f"{renderer}: {len(dark)} rows of the menu at 60 %; --look sharp the same as no look")

    check(rows_of(small)[2] == rows_of(small_sharp)[2], f"{renderer}: a 480-row window stays sharp")
    check("480 rows high" in small_err and "shown sharp" in small_err,
          f"{renderer}: --verbose says a 480-row picture is shown sharp: {small_err!r}")
    print(f"{renderer}: 640 x 480 stays sharp: {[l for l in small_err.splitlines() if 'sharp' in l]}")

    check(len(saved) == 1, f"{renderer}: F12 saved one picture: {saved}")
    # F12 scales the picture in software whichever renderer shows it: as the software window does.
    if renderer == "software":
        software_sharp, software_dark = sharp_rows, dark
    _, _, saved_rows = rows_of(saved[0])
    check(darkened_rows(software_sharp, saved_rows) == software_dark,
          f"{renderer}: the F12 picture has the window's scanlines")
    print(f"{renderer}: F12 saved the scanlines")

print("look: all passed")
