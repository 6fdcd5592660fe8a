#!/usr/bin/env python3
"""Replay figures in a real window: the bytes a minute of play takes when recorded in the window
(whose clock runs on its own, so a recording holds the clock's corrections and every catch-up of
modelled time) on the title, the menu and in a mission with a key every quarter of a second by
xdotool, and how long watching such a minute takes (it plays at the recorded pace).

    python3 bench/replay_window.py FLIGHTSIM [--seconds 60]

Needs Xvfb and xdotool (the Makefile's set-up installs them). Prints RESULT lines in the form
bench/run.sh collects."""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
import xwindow  # noqa: E402

MISSION_MINUTE_MOST = 8192  # bytes


def result(title, measured, target_text, ratio, met):
    print(f"RESULT | {title} | {measured} | (target) | {ratio:.2f}x | {target_text} | {'met' if met else 'MISSED'}",
          flush=True)
    return met


def record(display, flightsim, path, scene, seconds):
    game = xwindow.Game(display, flightsim, "--scale", "1", "--record", path)
    try:
        time.sleep(1.0)
        if scene != "title":
            game.keys("a")  # past the title
            time.sleep(1.0)
        if scene == "mission":
            game.keys("1")
            time.sleep(2.0)
        chooser = random.Random(7)
        start = time.monotonic()
        while time.monotonic() - start < seconds:
            if scene == "mission":
                game.keys(chooser.choice(["Up", "Down", "Left", "Right", "space"]), delay_ms=0)
                time.sleep(max(0.0, 0.25 - (time.monotonic() - start) % 0.25))
            else:
                time.sleep(0.5)
        before = os.path.getsize(path + ".part") if os.path.exists(path + ".part") else 0
    finally:
        status, errors = game.end()
    if status != 0 or not os.path.isfile(path):
        raise RuntimeError(f"the {scene} recording ended {status}: {errors}")
    return before, os.path.getsize(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("flightsim")
    parser.add_argument("--seconds", type=float, default=60.0)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="flightsim-replay-window-")
    display = xwindow.Display()
    ok = True
    try:
        sizes = {}
        for scene in ("title", "menu", "mission"):
            path = os.path.join(work, scene + ".replay")
            # The whole recording, less what it held before the measured stretch, is the stretch's.
            _, size = record(display, options.flightsim, path, scene, options.seconds)
            _, settle = record(display, options.flightsim, os.path.join(work, scene + "-settle.replay"), scene, 0)
            per_minute = (size - settle) * 60.0 / options.seconds
            sizes[scene] = per_minute
            if scene == "mission":
                ok &= result("replay: a minute of mission play in the window, a key every 0.25 s",
                             f"{per_minute:.0f} bytes", f"at most {MISSION_MINUTE_MOST} bytes",
                             per_minute / MISSION_MINUTE_MOST, per_minute <= MISSION_MINUTE_MOST)
            else:
                print(f"replay: a minute on the {scene} in the window: {per_minute:.0f} bytes")
        # Watching the mission's recording headless: as fast as the machine goes.
        mission = os.path.join(work, "mission.replay")
        start = time.perf_counter()
        answer = subprocess.run([options.flightsim, "--headless", "--replay", mission], input="wait 100000\n",
                                capture_output=True, text=True, timeout=600).stdout
        wall = time.perf_counter() - start
        recorded = float(answer.split('"time":')[1].split("}")[0])
        ok &= result("replay: a window recording watched headless", f"{wall:.3f} s for {recorded:.1f} s",
                     "faster than real time", recorded / wall, recorded / wall > 1.0)
    finally:
        display.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
