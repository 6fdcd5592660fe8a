#!/usr/bin/env python3
"""The window's pace under Xvfb, the figures bench/web_bench.mjs gives for the page: the title
glide's duration and time per frame, and the pictures a second of a mission with no keys.

The window's picture is read through Xlib again and again (the top two bits of each channel, as
cpu_usage.py reads it; about a millisecond apart) and every change is taken as a picture shown.
The glide is every change from the first picture up to the title's still half second before the
banner flashes. A mission picture identical to the one before is not seen, so the mission's count
is a lower bound; the mission's drawing changes the picture at every frame here.

Usage: window_pace.py FLIGHTSIM [--seconds 10] [--runs 3] [--scale 1] [--renderer software]
The game runs with XDG_CONFIG_HOME and XDG_STATE_HOME in a temporary folder: no settings file of
this machine's user is read, and none of theirs is written."""
import argparse
import hashlib
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
from cpu_usage import TOP_TWO_BITS, XY_PIXMAP, XWatcher  # noqa: E402
from xwindow import Display  # noqa: E402
import ctypes  # noqa: E402

STILL_BEFORE_FLASH = 0.3   # seconds without a change: the glide is over (the title holds 0.55 s)
POLL_GAP = 0.0005          # between two reads of the window, so the X server keeps time for the game


def picture_digest(watcher, window, attributes):
    """A digest of the window's picture, or None when it cannot be read (or is all black)."""
    image = watcher.x.XGetImage(watcher.dpy, window, 0, 0, attributes.width, attributes.height, TOP_TWO_BITS,
                                XY_PIXMAP)
    if not image:
        return None
    head = image.contents
    data = ctypes.string_at(head.data, head.bytes_per_line * head.height * head.depth)
    watcher.x.XDestroyImage(image)
    if data.strip(b"\x00") == b"":
        return None
    return hashlib.blake2b(data, digest_size=16).digest()


def change_times(watcher, window, attributes, seconds, stop_after_still=None):
    """The times (perf_counter) at which the window's picture changed over `seconds`; with
    `stop_after_still`, also ends once the picture has stood still that long after a change."""
    times, last, reads = [], None, 0
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        digest = picture_digest(watcher, window, attributes)
        now = time.perf_counter()
        reads += 1
        if digest is not None and digest != last:
            times.append(now)
            last = digest
        elif stop_after_still and times and now - times[-1] > stop_after_still:
            break
        time.sleep(POLL_GAP)
    return times, reads


def key(display, window, name):
    subprocess.run(["xdotool", "key", "--window", str(window), name], env=display.env, check=True)


def one_run(display, flightsim, options, state_folder):
    env = dict(display.env, SDL_RENDER_DRIVER=options.renderer,
               XDG_CONFIG_HOME=os.path.join(state_folder, "config"), XDG_STATE_HOME=os.path.join(state_folder, "state"))
    watcher = XWatcher(display.name)
    proc = subprocess.Popen([flightsim, "--scale", str(options.scale)], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.perf_counter() + 15
        window = attributes = None
        while time.perf_counter() < deadline and proc.poll() is None:
            window = watcher.find()
            attributes = watcher.viewable(window) if window is not None else None
            if attributes is not None and picture_digest(watcher, window, attributes) is not None:
                break
            time.sleep(0.001)
        if attributes is None:
            raise RuntimeError("the window showed no picture")
        glide, glide_reads = change_times(watcher, window, attributes, 5.0, stop_after_still=STILL_BEFORE_FLASH)
        time.sleep(3.0)  # past the flash
        key(display, window, "space")
        time.sleep(1.0)
        key(display, window, "1")
        time.sleep(2.0)
        mission, mission_reads = change_times(watcher, window, attributes, options.seconds)
    finally:
        proc.terminate()
        proc.wait(timeout=10)
        watcher.close()
    return {
        "glide_seconds": glide[-1] - glide[0], "glide_pictures": len(glide),
        "read_ms": 1000 * (glide[-1] - glide[0]) / max(1, glide_reads),
        "mission_rate": len(mission) / options.seconds, "mission_read_ms": 1000 * options.seconds / max(1, mission_reads),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("flightsim")
    parser.add_argument("--seconds", type=float, default=10.0, help="length of the mission's stretch")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--scale", type=int, default=1, help="window size: 1 is 640 x 480 (quickest to read)")
    parser.add_argument("--renderer", default="software", help="SDL_RENDER_DRIVER for the game")
    options = parser.parse_args()
    display = Display("1600x1200x24")
    try:
        with tempfile.TemporaryDirectory(prefix="flightsim-pace-") as state_folder:
            for run in range(options.runs):
                f = one_run(display, options.flightsim, options, state_folder)
                per_frame = 1000 * f["glide_seconds"] / max(1, f["glide_pictures"] - 1)
                print(f"run {run + 1}: title glide {f['glide_seconds']:.3f} s over {f['glide_pictures']} pictures, "
                      f"{per_frame:.1f} ms a frame, {1000 / per_frame:.1f} pictures/s; mission, no keys, {options.seconds:g} s: "
                      f"{f['mission_rate']:.1f} pictures/s (window read every {f['read_ms']:.1f} / "
                      f"{f['mission_read_ms']:.1f} ms)", flush=True)
    finally:
        display.stop()


if __name__ == "__main__":
    main()
