"""The flashing check on the game's own flashing scenes, recorded with the headless harness.

Held fire blanks the cockpit at each shot and flashes beyond the threshold. The title and one
burst of enemy fire stay within it, for reasons of the pictures themselves: the title's shake
moves only its two lines of small text over a background of one colour (the uncovered strip is
that colour too), and its background changes colour about once every two thirds of a second; a
burst empties the screen once and the picture comes back once (one flash), and the red blobs that
shake with it cover about 4 % of the picture.
"""
import os
import shutil
import sys
import tempfile

import numpy
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import flashing  # noqa: E402
import recordings  # noqa: E402

RED = 4


def pictures(folder):
    return [os.path.join(folder, "%06d.png" % int(line.split()[0]))
            for line in open(os.path.join(folder, "index.txt")).read().splitlines()]


def fail(message):
    print("FAILED:", message, file=sys.stderr)
    sys.exit(1)


def main():
    folder = tempfile.mkdtemp(prefix="flightsim-flashing-")
    try:
        made = recordings.record_all(folder)
        verdicts = {scene: flashing.check(where) for scene, where in made.items()}
        for scene, verdict in verdicts.items():
            print(f"{scene}: {verdict}")

        # The recordings hold the scenes they are meant to.
        backgrounds = {tuple(Image.open(p).getpalette()[:3]) for p in pictures(made["title"])}
        if len(backgrounds) < 4:
            fail(f"the title recording shows its changing background: {backgrounds}")
        reds = [numpy.count_nonzero(numpy.asarray(Image.open(p)) == RED) for p in pictures(made["enemy-fire"])]
        if max(reds) < 2000:
            fail(f"the enemy fire recording shows a burst: at most {max(reds)} red pixels")

        if not verdicts["held-fire"].too_much:
            fail(f"held fire flashes beyond the threshold: {verdicts['held-fire']}")
        for scene in ("title", "enemy-fire"):
            if verdicts[scene].too_much:
                fail(f"{scene} stays within the threshold: {verdicts[scene]}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("game recordings: 3 scenes checked")


if __name__ == "__main__":
    main()
