"""No picture laid out for another size than the window's: in a mission (a picture every frame),
twenty Alt+Enter toggles at varied pace, with openbox and with no window manager, the software and
the accelerated renderer; the window tells (a hidden option for the tests) each shown picture's
layout size beside the window's size as the X server has it, and the two always agree."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, WindowManager, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
TOGGLES = 20
LINE = re.compile(r"^flightsim: layout (\d+)x(\d+) window (\d+)x(\d+)$")
# Milliseconds between toggles, in turn: quick ones catch the window manager mid-answer.
PACES = [60, 400, 120, 700, 250]

for managed in (True, False):
    for renderer in ("software", "accelerated"):
        what = f"{'openbox' if managed else 'no window manager'}, {renderer}"
        display = Display("1366x768x24")
        manager = WindowManager(display) if managed else None
        try:
            game = Game(display, FLIGHTSIM, "--test-layout-log", renderer=renderer)
            time.sleep(0.5)
            game.keys("a")
            time.sleep(4.5)
            game.keys("1")  # a mission: the picture changes every frame
            time.sleep(1.5)
            for toggle in range(TOGGLES):
                game.keys("alt+Return")
                time.sleep(PACES[toggle % len(PACES)] / 1000)
            time.sleep(1.0)
            status, err = game.end()
        finally:
            if manager:
                manager.stop()
            display.stop()
        check(status == 0, f"{what}: ends in order: {status} {err[-400:]}")
        shown = [tuple(int(v) for v in m.groups()) for m in map(LINE.match, err.splitlines()) if m]
        sizes = {s[2:] for s in shown}
        check(len(sizes) >= 2, f"{what}: pictures were shown both windowed and fullscreen: {sizes}")
        wrong = [s for s in shown if s[:2] != s[2:]]
        check(not wrong, f"{what}: {len(wrong)} of {len(shown)} pictures laid out for another size: {wrong[:5]}")
        print(f"{what}: {len(shown)} pictures over {TOGGLES} toggles, each laid out for its window {sorted(sizes)}")

print("fullscreen layout: all passed")
