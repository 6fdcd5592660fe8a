"""ImageMagick reads the animated GIF back: 640 x 480, and its frames' delays add up to the time
the pictures were shown, within 1/50 s, whatever mix of short and long pictures it had.

  check_duration.py WRITE_GIF     (the tests' small program that writes one with the game's writer)
"""
import os
import random
import subprocess
import sys
import tempfile

# How long pictures are shown in play: the display's refreshes, a clock tick, a picture shown for
# a moment, a key awaited.
LENGTHS = [1 / 60, 1 / 30, 1 / 18.2, 0.004, 0.012, 0.3, 1.5]


def check(write_gif, lengths):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "shown.gif")
        subprocess.run([write_gif, path], input="\n".join(f"{s:.9f}" for s in lengths), text=True,
                       check=True, timeout=120)
        result = subprocess.run(["identify", "-format", "%T %W %H\n", path], capture_output=True, text=True,
                                timeout=120)
        if result.returncode != 0 or result.stderr:
            sys.exit(f"identify could not read the GIF cleanly:\n{result.stderr}")
        frames = [line.split() for line in result.stdout.splitlines()]
        if {(w, h) for _, w, h in frames} != {("640", "480")}:
            sys.exit(f"frames not on a 640 x 480 canvas: {sorted({(w, h) for _, w, h in frames})}")
        total = sum(int(delay) for delay, _, _ in frames) / 100
        span = sum(lengths)
        print(f"{len(lengths)} pictures over {span:.4f} s: {len(frames)} frames lasting {total:.2f} s")
        if abs(total - span) > 1 / 50:
            sys.exit(f"the frames last {total:.2f} s, the pictures were shown {span:.4f} s")


def main():
    write_gif = sys.argv[1]
    chance = random.Random(1983)
    check(write_gif, [chance.choice(LENGTHS) for _ in range(400)])
    # Ending on a picture too short to show alone, and nothing but refreshes at 60 a second.
    check(write_gif, [0.5, 1 / 30, 0.004])
    check(write_gif, [1 / 60] * 200)


if __name__ == "__main__":
    main()
