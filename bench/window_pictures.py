#!/usr/bin/env python3
"""Screenshots of the game's window at every size the window scales to in its own way, for
comparing two builds pixel for pixel: the menu and the help screen (both still pictures) at
640 x 480, 1280 x 960, 2560 x 1920, 1280 x 960 with --square-pixels, and a window resized to
1000 x 700 (neither width nor height a whole multiple of the picture's).

Usage: window_pictures.py FLIGHTSIM OUT_DIR [--screen 2600x2000x24] [--env NAME=VALUE]...
       window_pictures.py --compare DIR_A DIR_B
The second form prints, for each picture, how many pixels differ (ImageMagick's `compare -metric
AE`, no fuzz) and exits 1 unless every picture is identical."""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
from xwindow import Display, Game  # noqa: E402

SIZES = (
    ("640x480", ["--scale", "1"], None),
    ("1280x960", [], None),
    ("2560x1920", ["--scale", "4"], None),
    ("square-1280x960", ["--square-pixels"], None),
    ("resized-1000x700", [], (1000, 700)),
)
SCREEN = "2600x2000x24"  # room for the 2560 x 1920 window; x16 tries a 16-bit window


def differing_pixels(a, b):
    proc = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return proc.stderr.split()[0] if proc.stderr else "?"


def same(path, game, out_dir):
    """Whether the window still shows the picture saved at path."""
    again = os.path.join(out_dir, "again.tmp.png")
    game.screenshot(again)
    still = differing_pixels(path, again) == "0"
    os.remove(again)
    return still


def shoot(flightsim, out_dir, extra_env, screen):
    os.makedirs(out_dir, exist_ok=True)
    display = Display(screen)
    display.env.update(extra_env)
    try:
        for label, args, resize in SIZES:
            game = Game(display, flightsim, *args)
            try:
                time.sleep(1.0)
                if resize:
                    subprocess.run(["xdotool", "windowsize", str(game.window), str(resize[0]), str(resize[1])],
                                   env=display.env, check=True)
                    time.sleep(0.5)
                menu = os.path.join(out_dir, f"menu-{label}.png")
                # The first key sent to a new window has been seen to go missing on a loaded
                # machine: press again until the picture holds still (the title moves; a key at
                # the menu only redraws it).
                for _ in range(4):
                    game.keys("a")  # ends the title
                    time.sleep(1.0)
                    game.screenshot(menu)
                    time.sleep(0.5)
                    if same(menu, game, out_dir):
                        break
                help_screen = os.path.join(out_dir, f"help-{label}.png")
                for _ in range(4):
                    game.keys("2")  # the help screen
                    time.sleep(1.0)
                    game.screenshot(help_screen)
                    if differing_pixels(help_screen, menu) != "0":
                        break
            finally:
                game.close()
                game.wait_exit(timeout=5)
    finally:
        display.stop()


def compare(a_dir, b_dir):
    identical = True
    names = sorted(n for n in os.listdir(a_dir) if n.endswith(".png"))
    if not names:
        print(f"no pictures in {a_dir}")
        return False
    for name in names:
        b = os.path.join(b_dir, name)
        if not os.path.exists(b):
            print(f"{name}: missing in {b_dir}")
            identical = False
            continue
        size = subprocess.run(["identify", "-format", "%wx%h", b], capture_output=True, text=True).stdout
        differing = differing_pixels(os.path.join(a_dir, name), b)
        print(f"{name}: {size}, {differing} pixels differ")
        identical &= differing == "0"
    return identical


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("paths", nargs=2)
    parser.add_argument("--compare", action="store_true")
    parser.add_argument("--screen", default=SCREEN, help="the Xvfb screen: width x height x depth")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE")
    options = parser.parse_args()
    if options.compare:
        return 0 if compare(*options.paths) else 1
    shoot(options.paths[0], options.paths[1], dict(setting.split("=", 1) for setting in options.env), options.screen)
    return 0


if __name__ == "__main__":
    sys.exit(main())
