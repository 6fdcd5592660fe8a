"""Every way out, from every state a player can reach by keys: closing the window, SIGINT and
SIGTERM each end the program promptly (within 2 s) with exit status 0, whether it is gliding the
title, flashing it (when no key is read), at the menu, the help, in a mission's frame wait, paused,
frozen by the underscore, at the quit question or at the farewell prompt."""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
LIMIT = 2.0

# Title timing, measured in the headless harness with the same pacing model: a glide frame takes
# about 50 ms and a glide at most 39 frames (about 2 s), then the hold (0.5 s) and the flash
# (about 3.35 s) read no key. So 0.3 s after start the words are gliding, and from about 2.5 s
# to 3.9 s after start the title is holding or flashing whatever the glide's length; 3.0 s after
# the window appears lies in that span.
GLIDING_AT = 0.3
FLASHING_AT = 3.0

# How to reach each state: (seconds to sleep, keys to press) in turn, and colours the window
# must show there (as ImageMagick writes them), or None where the picture cannot tell.
SKY, GROUND, WHITE = "#0000FF", "#00AA00", "#FFFFFF"
STATES = [
    ("title glide", [(GLIDING_AT, None)], None, None),
    ("title flash", [(FLASHING_AT, None)], None, None),
    ("menu", [(0.5, "a"), (0.6, None)], ["#FF5555", "#FF55FF"], None),
    ("help", [(0.5, "a"), (0.6, "2"), (0.6, None)], ["#FFFF55", WHITE, "#FF5555"], None),
    ("mission frame wait", [(0.5, "a"), (0.6, "1"), (1.0, None)], [SKY, GROUND, WHITE], None),
    ("pause", [(0.5, "a"), (0.6, "1"), (1.0, "p"), (0.6, None)], [SKY, WHITE], [GROUND]),
    ("underscore freeze", [(0.5, "a"), (0.6, "1"), (1.0, "underscore"), (0.6, None)], [SKY, GROUND], None),
    ("quit question", [(0.5, "a"), (0.6, "1"), (1.0, "x"), (0.6, None)], [SKY, WHITE], [GROUND]),
    ("farewell prompt", [(0.5, "a"), (0.6, "3"), (0.6, None)], ["#FFFF55", "#FF5555", "#55FFFF"], None),
]
WAYS = [("close", None), ("SIGINT", signal.SIGINT), ("SIGTERM", signal.SIGTERM)]


def shows(game, path, shown, absent, tries=5):
    """Whether the window shows every colour of `shown` and none of `absent`. A mission's picture
    is redrawn every frame and may be caught just after its clear, so a few looks are allowed."""
    for _ in range(tries):
        game.screenshot(path)
        found = subprocess.run(["convert", path, "-unique-colors", "txt:-"], capture_output=True, text=True,
                               check=True).stdout.upper()
        if all(c in found for c in shown) and not any(c in found for c in absent):
            return True
    return False


checks = 0
measured = []
display = Display()
work = tempfile.mkdtemp(prefix="flightsim-ways-out-")
try:
    for state, steps, shown, absent in STATES:
        for number, (way, sig) in enumerate(WAYS):
            game = Game(display, FLIGHTSIM, "--scale", "1")
            for pause, key in steps:
                time.sleep(pause)
                if key:
                    game.keys(key)
            if number == 0 and shown:
                # Once per state: the window shows that state, so the way out is tried where meant.
                shot = os.path.join(work, state.replace(" ", "-") + ".png")
                check(shows(game, shot, shown, absent or []), f"{state}: the window shows {shown}, not {absent}")
                checks += 1
            if sig is None:
                game.close()
            else:
                game.signal(sig)
            status, seconds = game.wait_exit(timeout=10)
            check(status == 0, f"{way} at the {state}: exit status {status}: {game.errors() if status is not None else ''}")
            check(seconds < LIMIT, f"{way} at the {state}: took {seconds:.2f} s")
            measured.append((state, way, seconds))
            print(f"{way} at the {state}: status {status} after {seconds:.3f} s", flush=True)
            checks += 2
finally:
    display.stop()

print(f"{'state':<20} " + " ".join(f"{way:>8}" for way, _ in WAYS))
for state, _, _, _ in STATES:
    row = [s for st, _, s in measured if st == state]
    print(f"{state:<20} " + " ".join(f"{s:>7.3f}s" for s in row))
print(f"ways out: {checks} passed, 0 failed")
