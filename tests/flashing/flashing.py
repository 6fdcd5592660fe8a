#!/usr/bin/python3
"""Finds flashing in a `frames` recording of the headless harness.

    flashing.py FOLDER [--quiet]

FOLDER holds the pictures the display showed (000001.png, ... as 8-bit palette PNGs) and
index.txt, one line per picture: its number and the modelled time, in seconds, at which it was
shown. Each picture stays on the screen until the next one.

The rule is the general flash threshold of WCAG 2.3.1, with the picture as the field of view:

- A change is a rise or a fall of a pixel's relative luminance by at least 10 % of the largest
  (0.1), where the darker of the two luminances is below 0.80. A rise or fall made over several
  pictures counts once: the change runs on while the luminance goes on the same way, and only a
  turn back by 0.1 or more starts the next one.
- A flash is a pair of opposing changes; two changes in a row always oppose.
- The recording flashes too much when, in some one-second window, more than a quarter of the
  picture's pixels each flash more than three times (make 8 or more changes). The pixels need not
  flash together: all that flash in the same second count as one area, which is stricter than
  the rule.

The red-flash part of the rule is not checked. Exit status: 0 within the threshold, 1 beyond it,
2 for a recording that cannot be read.
"""
import os
import sys
from dataclasses import dataclass

import numpy
from PIL import Image

SMALLEST_CHANGE = 0.10      # of the largest relative luminance, 1.0
DARKER_BELOW = 0.80
MOST_FLASHES = 3            # in any one second
WINDOW_US = 1_000_000       # one second, in microseconds
LARGEST_AREA = 0.25         # of the picture


class BadRecording(Exception):
    pass


def relative_luminance(rgb):
    """WCAG's relative luminance of 8-bit sRGB colours (an array of shape (..., 3))."""
    channel = numpy.asarray(rgb, dtype=numpy.float64) / 255.0
    linear = numpy.where(channel <= 0.04045, channel / 12.92, ((channel + 0.055) / 1.055) ** 2.4)
    return linear @ numpy.array([0.2126, 0.7152, 0.0722])


def read_index(folder):
    """[(path, time in microseconds)] in the order shown."""
    index = os.path.join(folder, "index.txt")
    try:
        with open(index) as file:
            lines = file.read().splitlines()
    except OSError as error:
        raise BadRecording(f"cannot read {index}: {error.strerror}") from None
    frames = []
    for number, line in enumerate(lines, 1):
        words = line.split()
        try:
            if len(words) != 2:
                raise ValueError
            picture, seconds = int(words[0]), float(words[1])
        except ValueError:
            raise BadRecording(f"{index} line {number}: expected 'NUMBER SECONDS', got {line!r}") from None
        time = round(seconds * 1e6)
        if frames and time < frames[-1][1]:
            raise BadRecording(f"{index} line {number}: time {seconds} is before the picture above it")
        frames.append((os.path.join(folder, "%06d.png" % picture), time))
    if not frames:
        raise BadRecording(f"{index} lists no pictures")
    return frames


def luminance_of(path):
    """Every pixel's relative luminance, by the picture's own palette."""
    try:
        with Image.open(path) as image:
            if image.mode != "P":
                raise BadRecording(f"{path}: not a palette picture")
            indices = numpy.asarray(image)
            palette = numpy.array(image.getpalette()[:768], dtype=numpy.uint8).reshape(-1, 3)
    except OSError as error:
        raise BadRecording(f"cannot read {path}: {error}") from None
    return relative_luminance(palette)[indices]


class Changes:
    """Follows each pixel's luminance and says which pixels make a change in each picture."""

    def __init__(self, first):
        self.extreme = first.copy()   # where the running change has got to, or the first value
        self.direction = numpy.zeros(first.shape, dtype=numpy.int8)  # +1 rising, -1 falling, 0 none yet

    def next(self, luminance):
        step = luminance - self.extreme
        darker = numpy.minimum(luminance, self.extreme)
        turned = ((self.direction >= 0) & (step <= -SMALLEST_CHANGE)) | \
                 ((self.direction <= 0) & (step >= SMALLEST_CHANGE))
        change = turned & (darker < DARKER_BELOW)
        further = ((self.direction > 0) & (step > 0)) | ((self.direction < 0) & (step < 0))
        self.direction[change] = numpy.sign(step[change]).astype(numpy.int8)
        moved = change | further
        self.extreme[moved] = luminance[moved]
        return change


@dataclass
class Verdict:
    pictures: int
    worst_area: float        # the largest part of the picture flashing too often in one second
    worst_at: float          # where that second starts, in seconds
    most_flashes: int        # the most flashes any pixel made in one second

    @property
    def too_much(self):
        return self.worst_area > LARGEST_AREA

    def __str__(self):
        verdict = "flashes beyond the threshold" if self.too_much else "within the threshold"
        return (f"{verdict}: {self.worst_area:.1%} of the picture flashes more than {MOST_FLASHES} times "
                f"in the second from {self.worst_at:.3f} s (a quarter is allowed); at most "
                f"{self.most_flashes} flashes a second at one pixel; {self.pictures} pictures")


def check(folder):
    """The Verdict on the recording in `folder`; raises BadRecording."""
    frames = read_index(folder)
    changes = None
    counts = None
    window = []           # (time, change mask) of the pictures in the second being counted
    worst_area, worst_at, most_flashes = 0.0, frames[0][1], 0

    def close_window():
        # The second that starts at the oldest picture held is complete: score it, then drop it.
        nonlocal worst_area, worst_at, most_flashes
        start, mask = window.pop(0)
        area = numpy.count_nonzero(counts > 2 * MOST_FLASHES + 1) / counts.size
        if area > worst_area:
            worst_area, worst_at = area, start
        most_flashes = max(most_flashes, int(counts.max()) // 2)
        counts[mask] -= 1

    for path, time in frames:
        luminance = luminance_of(path)
        if changes is None:
            changes = Changes(luminance)
            counts = numpy.zeros(luminance.shape, dtype=numpy.int32)
            mask = numpy.zeros(luminance.shape, dtype=bool)
        else:
            if luminance.shape != counts.shape:
                raise BadRecording(f"{path}: {luminance.shape} pixels, not {counts.shape} as before")
            mask = changes.next(luminance)
        while window and time >= window[0][0] + WINDOW_US:
            close_window()
        window.append((time, mask))
        counts[mask] += 1
    while window:
        close_window()
    return Verdict(len(frames), worst_area, worst_at / 1e6, most_flashes)


def main(argv):
    args = [a for a in argv[1:] if a != "--quiet"]
    if len(args) != 1:
        print("usage: flashing.py FOLDER [--quiet]", file=sys.stderr)
        return 2
    try:
        verdict = check(args[0])
    except BadRecording as error:
        print(f"flashing.py: {error}", file=sys.stderr)
        return 2
    if "--quiet" not in argv:
        print(verdict)
    return 1 if verdict.too_much else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
