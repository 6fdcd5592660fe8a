"""The flashing check on small made-up recordings: what flashes too much and what does not."""
import os
import subprocess
import sys
import tempfile
import unittest

import numpy
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import flashing  # noqa: E402

WIDTH, HEIGHT = 40, 20
BLACK, WHITE, GREY_50, GREY_55, LIGHT_GREY, NEAR_WHITE = 0, 1, 2, 3, 4, 5
# Palette entries chosen by their relative luminance: 0, 1, about 0.50 and 0.55, 0.85 and 0.98.
PALETTE = [(0, 0, 0), (255, 255, 255), (188, 188, 188), (196, 196, 196), (237, 237, 237), (253, 253, 253)]


def picture(colour, area=1.0, background=BLACK):
    """A picture of `background` with the top `area` of its rows (by pixels) in `colour`."""
    pixels = numpy.full((HEIGHT, WIDTH), background, dtype=numpy.uint8)
    pixels.reshape(-1)[:round(area * WIDTH * HEIGHT)] = colour
    return pixels


def alternating(first, second, per_second, seconds=3.0):
    """Pictures swapping between `first` and `second` `per_second` times a second: [(time, pixels)]."""
    count = int(seconds * per_second)
    return [(i / per_second, first if i % 2 == 0 else second) for i in range(count)]


def write(folder, pictures, palettes=None):
    """A recording as the harness writes one; palettes[i] replaces the palette of picture i."""
    with open(os.path.join(folder, "index.txt"), "w") as index:
        for number, (time, pixels) in enumerate(pictures, 1):
            image = Image.fromarray(pixels, mode="P")
            palette = (palettes[number - 1] if palettes else PALETTE)
            image.putpalette([c for colour in palette for c in colour] + [0] * (768 - 3 * len(palette)))
            image.save(os.path.join(folder, "%06d.png" % number))
            index.write(f"{number} {time:.6f}\n")


class Checker(unittest.TestCase):
    def verdict(self, pictures, palettes=None):
        with tempfile.TemporaryDirectory() as folder:
            write(folder, pictures, palettes)
            return flashing.check(folder)

    def test_luminance_of_the_palette_used(self):
        luminance = flashing.relative_luminance(PALETTE)
        for got, wanted in zip(luminance, (0.0, 1.0, 0.50, 0.55, 0.85, 0.98)):
            self.assertAlmostEqual(got, wanted, delta=0.006)

    def test_recordings(self):
        black, white = picture(BLACK), picture(WHITE)
        cases = [
            # (what, pictures, flashes too much)
            ("a steady picture", [(i / 60, black) for i in range(180)], False),
            ("the whole picture black and white, ten times a second", alternating(black, white, 10), True),
            ("three flashes a second: six changes, the most allowed", alternating(black, white, 6), False),
            ("seven changes a second are three flashes and the start of a fourth",
             alternating(black, white, 7), False),
            ("four flashes a second", alternating(black, white, 8), True),
            ("a quarter of the picture may flash", alternating(black, picture(WHITE, 0.25), 20), False),
            ("more than a quarter may not", alternating(black, picture(WHITE, 0.26), 20), True),
            ("changes smaller than a tenth are no flash",
             alternating(picture(GREY_50), picture(GREY_55), 20), False),
            ("nor are changes between two bright pictures",
             alternating(picture(LIGHT_GREY), picture(NEAR_WHITE), 20), False),
            ("a light grey and black flash", alternating(black, picture(LIGHT_GREY), 20), True),
        ]
        for what, pictures, too_much in cases:
            with self.subTest(what):
                self.assertEqual(self.verdict(pictures).too_much, too_much)

    def test_a_fade_counts_once_however_many_pictures_it_takes(self):
        # Black to white and back over a second, in steps of a twentieth of the way: two changes
        # a second. Counting every step as a change would make it flash.
        levels = [round(255 * abs(((i % 40) - 20) / 20)) for i in range(160)]
        greys = [(level, level, level) for level in levels]
        pictures = [(i / 40, picture(0)) for i in range(160)]
        verdict = self.verdict(pictures, [[grey] for grey in greys])
        self.assertFalse(verdict.too_much)
        self.assertEqual(verdict.most_flashes, 1)

    def test_a_palette_change_alone_flashes(self):
        # Only the palette changes, as when the game changes its background colour.
        pictures = [(i / 20, picture(0)) for i in range(60)]
        palettes = [[(0, 0, 0)] if i % 2 == 0 else [(255, 255, 255)] for i in range(60)]
        self.assertTrue(self.verdict(pictures, palettes).too_much)

    def test_flashes_spread_over_one_second_count_in_it(self):
        # Steady for two seconds, then one second of flashing: found, and in that second.
        black, white = picture(BLACK), picture(WHITE)
        pictures = [(i / 10, black) for i in range(20)] + [(2 + t, p) for t, p in alternating(white, black, 10, 1.0)]
        verdict = self.verdict(pictures)
        self.assertTrue(verdict.too_much)
        # The changes come at 2.0, 2.1, ... 2.9 s: only a second from after 1.7 s to 2.2 s holds 8.
        self.assertGreater(verdict.worst_at, 1.7)
        self.assertLessEqual(verdict.worst_at, 2.2)
        self.assertEqual(verdict.worst_area, 1.0)

    def test_bad_recordings(self):
        cases = [
            ("no index", None, "cannot read"),
            ("a damaged index line", "1 0.0\ntwo 0.5\n", "line 2"),
            ("a picture that is not there", "1 0.0\n2 0.5\n", "000002.png"),
            ("times going back", "1 0.5\n1 0.2\n", "before the picture above"),
            ("an empty index", "", "no pictures"),
        ]
        for what, index, message in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                write(folder, [(0.0, picture(BLACK))])
                if index is None:
                    os.remove(os.path.join(folder, "index.txt"))
                else:
                    with open(os.path.join(folder, "index.txt"), "w") as file:
                        file.write(index)
                run = subprocess.run([sys.executable, os.path.join(HERE, "flashing.py"), folder],
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode, 2)
                self.assertIn(message, run.stderr)

    def test_exit_status_says_the_verdict(self):
        for pictures, status in ((alternating(picture(BLACK), picture(WHITE), 10), 1),
                                 ([(0.0, picture(BLACK)), (1.0, picture(WHITE))], 0)):
            with tempfile.TemporaryDirectory() as folder:
                write(folder, pictures)
                run = subprocess.run([sys.executable, os.path.join(HERE, "flashing.py"), folder],
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode, status, run.stdout + run.stderr)


if __name__ == "__main__":
    # CTest passes the program's path; these checks do not need it.
    unittest.main(argv=sys.argv[:1])
