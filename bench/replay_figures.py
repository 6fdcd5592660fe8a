#!/usr/bin/env python3
"""Replay figures: the bytes a minute of play takes on the title, the menu and in a mission (a key
every quarter of a second), recorded by the harness; how many times faster than real time a
headless replay plays; and, when the build has --export, the time an animated GIF takes per
minute of replay.

    python3 bench/replay_figures.py FLIGHTSIM [--runs N]

Prints RESULT lines in the form bench/run.sh collects. The window's figures (its clock runs on
its own, so its recordings hold more clock corrections) come from bench/replay_window.py."""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MISSION_MINUTE_MOST = 8192  # bytes: a minute of mission play with a key every quarter of a second


def result(title, measured, target_text, ratio, met):
    print(f"RESULT | {title} | {measured} | (target) | {ratio:.2f}x | {target_text} | {'met' if met else 'MISSED'}",
          flush=True)
    return met


def minute_commands(scene):
    """Harness commands for one minute of `scene` after reaching it."""
    if scene == "title":
        return ["wait 60"]
    if scene == "menu":
        return ["wait 11", "key a", "wait 71"]
    chooser = random.Random(7)
    commands = ["wait 3", "key enter", "wait 5", "key 1", "wait 7"]
    for step in range(1, 241):
        commands += [f"key {chooser.choice(['up', 'down', 'left', 'right', 'space'])}", f"wait {7 + step / 4}"]
    return commands


def record(flightsim, path, commands):
    subprocess.run([flightsim, "--headless", "--record", path], input="".join(c + "\n" for c in commands),
                   capture_output=True, text=True, check=True, timeout=600)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("flightsim")
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="flightsim-replay-bench-")
    ok = True
    try:
        for scene in ("title", "menu", "mission"):
            path = os.path.join(work, scene + ".replay")
            record(options.flightsim, path, minute_commands(scene))
            size = os.path.getsize(path)
            if scene == "mission":
                ok &= result("replay: a minute of mission play, a key every 0.25 s (harness)", f"{size} bytes",
                             f"at most {MISSION_MINUTE_MOST} bytes", size / MISSION_MINUTE_MOST,
                             size <= MISSION_MINUTE_MOST)
            else:
                print(f"replay: a minute on the {scene} (harness): {size} bytes")

        # Headless replay speed: the mission minute (67 s recorded) watched to its end.
        mission = os.path.join(work, "mission.replay")
        recorded_seconds = 67.0
        walls = []
        for _ in range(options.runs):
            start = time.perf_counter()
            subprocess.run([options.flightsim, "--headless", "--replay", mission], input="wait 100000\nstate\n",
                           capture_output=True, text=True, check=True, timeout=600)
            walls.append(time.perf_counter() - start)
        wall = min(walls)
        speed = recorded_seconds / wall
        ok &= result(f"replay: headless, the mission minute (fastest of {options.runs})", f"{wall:.3f} s",
                     "faster than real time", speed, speed > 1.0)

        # The GIF, when this build can write one.
        helped = subprocess.run([options.flightsim, "--help"], capture_output=True, text=True).stdout
        if "--export" in helped:
            gif = os.path.join(work, "mission.gif")
            walls = []
            for _ in range(max(1, options.runs // 2)):
                if os.path.exists(gif):
                    os.remove(gif)
                start = time.perf_counter()
                subprocess.run([options.flightsim, "--replay", mission, "--export", gif], capture_output=True,
                               text=True, check=True, timeout=600)
                walls.append(time.perf_counter() - start)
            per_minute = min(walls) * 60.0 / recorded_seconds
            print(f"replay: the GIF is {os.path.getsize(gif)} bytes for {recorded_seconds:.0f} s")
            ok &= result("replay: GIF export per minute of replay", f"{per_minute:.2f} s", "under a minute",
                         per_minute / 60.0, per_minute < 60.0)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
