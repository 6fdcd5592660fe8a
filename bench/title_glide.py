#!/usr/bin/env python3
"""How long the title's frames last in a real window under Xvfb, against their counted length:
the title's one poll a frame must not sleep to the next clock tick, or each frame stretches (a
frame counted at 50 ms was seen to last 55 ms). Not a timed test: the figure depends on the
machine's load, so it is measured here.

The window (--scale 1, no environment variable set) is watched through Xlib every few
milliseconds; each change of its picture is a frame. The glide is the run of changes from the
first picture to the banner's hold (the first stretch of 0.3 s without a change); its frames'
mean length is compared with the counted 50 ms.

Usage: title_glide.py FLIGHTSIM [--runs 3]
Prints a RESULT line in the form bench/run.sh collects."""
import argparse
import ctypes
import hashlib
import os
import statistics
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "tests", "window"))
from cpu_usage import TOP_TWO_BITS, XY_PIXMAP, XWatcher  # noqa: E402
from xwindow import Display, Game  # noqa: E402

COUNTED_FRAME = 0.050
ALLOWED = 0.05  # the window's frame within 5 % of the counted one
HOLD = 0.3


def picture_hash(watcher, window, attributes):
    image = watcher.x.XGetImage(watcher.dpy, window, 0, 0, attributes.width, attributes.height, TOP_TWO_BITS, XY_PIXMAP)
    if not image:
        return None
    head = image.contents
    data = ctypes.string_at(head.data, head.bytes_per_line * head.height * head.depth)
    watcher.x.XDestroyImage(image)
    return None if data.strip(b"\x00") == b"" else hashlib.blake2b(data, digest_size=16).digest()


def glide_frame(flightsim):
    """The mean frame of one run's glide, and the number of frames."""
    display = Display("1024x768x24")
    try:
        game = Game(display, flightsim, "--scale", "1", renderer=None)
        watcher = XWatcher(display.name)
        window = watcher.find()
        attributes = watcher.viewable(window)
        changes = []
        last = None
        deadline = time.perf_counter() + 10
        while time.perf_counter() < deadline:
            now = time.perf_counter()
            shown = picture_hash(watcher, window, attributes)
            if shown is not None and shown != last:
                changes.append(now)
                last = shown
            elif changes and now - changes[-1] >= HOLD:
                break
        watcher.close()
        game.end()
    finally:
        display.stop()
    frames = len(changes) - 1
    return (changes[-1] - changes[0]) / frames, frames


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("flightsim")
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()
    figures = []
    for run in range(options.runs):
        frame, frames = glide_frame(options.flightsim)
        print(f"run {run + 1}: {frames} frames, {1000 * frame:.1f} ms a frame")
        figures.append(frame)
    frame = statistics.median(figures)
    ratio = frame / COUNTED_FRAME
    verdict = "met" if abs(ratio - 1) <= ALLOWED else "missed"
    print(f"RESULT | title glide frame in a window (median of {options.runs}) | {1000 * frame:.1f} ms | "
          f"{1000 * COUNTED_FRAME:.0f} ms counted | {ratio:.3f}x | within {100 * ALLOWED:.0f} % | {verdict}")
    return 0 if verdict == "met" else 1


if __name__ == "__main__":
    sys.exit(main())
