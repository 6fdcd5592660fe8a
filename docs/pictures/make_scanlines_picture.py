#!/usr/bin/env python3
"""The scanlines look's pictures: F12 in a window of 1280 x 960 under Xvfb, with --look scanlines,
in the first second of mission 1; and a part of it, 320 x 160 around the sight, enlarged three
times (every pixel a 3 x 3 block) so the lines are seen at any zoom. Needs Xvfb, xdotool and
ImageMagick.

Usage: docs/pictures/make_scanlines_picture.py build/default/app/flightsim"""
import os
import shutil
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "window"))
from xwindow import Display, Game  # noqa: E402

flightsim = sys.argv[1]
display = Display("1600x1200x24")
try:
    game = Game(display, flightsim, "--look", "scanlines")
    time.sleep(0.5)
    game.keys("a")  # the title; the menu follows once it is over
    time.sleep(4.5)
    game.keys("1")  # New Game
    time.sleep(0.6)
    game.keys("F12")
    time.sleep(0.5)
    game.end()
finally:
    display.stop()
pictures = os.path.join(display.home, "pictures")
saved = sorted(os.listdir(pictures))
if len(saved) != 1:
    sys.exit(f"F12 saved {saved}, not one picture")
whole = os.path.join(here, "scanlines.png")
shutil.copyfile(os.path.join(pictures, saved[0]), whole)
subprocess.run(["convert", whole, "-crop", "320x160+480+400", "+repage", "-scale", "300%", "-strip",
                os.path.join(here, "scanlines-detail.png")], check=True)
print("wrote scanlines.png and scanlines-detail.png")
