"""The flashing check on the game's own flashing scenes, recorded with the headless harness as
the game shows them by default and with --reduce-flashing.

By default, held fire blanks the cockpit at each shot and flashes beyond the threshold. The title,
a burst of enemy fire and a hit stay within it, for reasons of the pictures themselves: the title's
shake moves only its two lines of small text over a background of one colour (the uncovered strip
is that colour too), and its background changes colour about once every two thirds of a second; a
burst empties the screen once and the picture comes back once (one flash), and the red blobs that
shake with it cover about 4 % of the picture and differ too little in brightness from the blue sky
to count; a hit's explosion too empties the screen once, for the 0.2-0.5 s it takes to draw. Nor
can more enemies firing make it flash more: each shot's shake takes 0.3 s, so the screen empties
at most about three times a second.

With --reduce-flashing every scene stays within the threshold, and still shows what it is about:
the title's changing background, the burst's red blobs, the explosion, and for held fire the
cockpit, steady, with every shot's tracers on it.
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

RED, GROUND, YELLOW, WHITE = 4, 2, 14, 15
REDUCED = ("--reduce-flashing",)
# A shot's tracers rise from below the screen to the sight's centre: white, red, white each side.
SIGHT_CENTRE = (320, 150)
TRACER_STARTS = ((50, 400, WHITE), (55, 400, RED), (60, 400, WHITE),
                 (580, 400, WHITE), (585, 400, RED), (590, 400, WHITE))
BELOW_THE_SIGHT = range(180, 350)


def pictures(folder):
    return [os.path.join(folder, "%06d.png" % int(line.split()[0]))
            for line in open(os.path.join(folder, "index.txt")).read().splitlines()]


def part_in(path, attribute):
    return numpy.count_nonzero(numpy.asarray(Image.open(path)) == attribute)


def shows_tracers(path):
    """Whether the picture shows a shot's tracers below the sight: nearly every row there has
    each tracer's colour where its line crosses the row (within a pixel)."""
    picture = numpy.asarray(Image.open(path))
    found = 0
    for start_x, start_y, colour in TRACER_STARTS:
        for y in BELOW_THE_SIGHT:
            x = round(start_x + (SIGHT_CENTRE[0] - start_x) * (start_y - y) / (start_y - SIGHT_CENTRE[1]))
            found += bool(numpy.any(picture[y, x - 1:x + 2] == colour))
    return found >= 0.9 * len(TRACER_STARTS) * len(BELOW_THE_SIGHT)


def fail(message):
    print("FAILED:", message, file=sys.stderr)
    sys.exit(1)


def check_scenes_shown(made, how):
    """The recordings hold the scenes they are meant to."""
    backgrounds = {tuple(Image.open(p).getpalette()[:3]) for p in pictures(made["title"])}
    if len(backgrounds) < 4:
        fail(f"{how}: the title recording shows its changing background: {backgrounds}")
    reds = [part_in(p, RED) for p in pictures(made["enemy-fire"])]
    if max(reds) < 2000:
        fail(f"{how}: the enemy fire recording shows a burst: at most {max(reds)} red pixels")
    fire = [part_in(p, RED) + part_in(p, YELLOW) for p in pictures(made["hit"])]
    if max(fire) < 5000:
        fail(f"{how}: the hit recording shows the explosion: at most {max(fire)} red and yellow pixels")
    # Every shot's tracers are seen, however the cockpit is shown around them.
    shots = round(recordings.HELD_FIRE_SECONDS * recordings.REPEATS_PER_SECOND)
    with_tracers = sum(shows_tracers(p) for p in pictures(made["held-fire"]))
    if with_tracers < shots:
        fail(f"{how}: held fire shows the tracers of each of its {shots} shots: {with_tracers} pictures show them")
    if not any(shows_tracers(p) for p in pictures(made["hit"])):
        fail(f"{how}: the hit recording shows the tracers of the shot")


def main():
    folder = tempfile.mkdtemp(prefix="flightsim-flashing-")
    try:
        for how, options in (("by default", ()), ("with --reduce-flashing", REDUCED)):
            made = recordings.record_all(os.path.join(folder, how.replace(" ", "-")), options)
            verdicts = {scene: flashing.check(where) for scene, where in made.items()}
            for scene, verdict in verdicts.items():
                print(f"{how}, {scene}: {verdict}")
            check_scenes_shown(made, how)
            if options:
                for scene, verdict in verdicts.items():
                    if verdict.too_much:
                        fail(f"{how}, {scene} stays within the threshold: {verdict}")
                # Held fire keeps the cockpit on the screen instead of blanking it.
                grounds = [part_in(p, GROUND) for p in pictures(made["held-fire"])]
                if min(grounds) < 0.4 * 640 * 350:
                    fail(f"{how}, held fire keeps the ground shown: as little as {min(grounds)} pixels")
            else:
                if not verdicts["held-fire"].too_much:
                    fail(f"{how}, held fire flashes beyond the threshold: {verdicts['held-fire']}")
                for scene in ("title", "enemy-fire", "hit"):
                    if verdicts[scene].too_much:
                        fail(f"{how}, {scene} stays within the threshold: {verdicts[scene]}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("game recordings: 4 scenes checked, by default and with --reduce-flashing")


if __name__ == "__main__":
    main()
