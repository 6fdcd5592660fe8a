#!/usr/bin/env python3
"""Makes the pictures of docs/pictures by playing the game in the headless harness:

    docs/pictures/make_pictures.py FLIGHTSIM

The harness is deterministic, so the same build makes the same pictures. Each PNG is the
640 x 350 picture as the harness writes it; 4x3/ holds copies stretched to 640 x 480 as the
monitor showed them (for the README), and the two animations are made from `frames` recordings.
Needs ImageMagick's `convert`."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "harness"))
from pilot import (AFTER_FRAME, GROUND, RED, Picture, Pilot, displacement, in_view, recorded,  # noqa: E402
                   screen_x, steering_key)

DARK_GREY, LIGHT_GREY = 8, 7
OUT = HERE
STRETCHED = os.path.join(HERE, "4x3")
# Pictures the README shows stretched to 4:3.
FOR_README = ["near-enemy-status1", "tracers-explosion", "under-fire", "defeat-blast"]


# ImageMagick would stamp its PNGs with the time they were made; leave that out so that the same
# build makes the same files.
NO_DATES = ["-define", "png:exclude-chunks=date,time"]


def say(text):
    print(text, flush=True)


def keep(source, name):
    """Keeps a picture (a screenshot or a recorded frame) as docs/pictures/NAME.png."""
    path = os.path.join(OUT, name + ".png")
    shutil.copyfile(source, path)
    say(f"  {name}.png")
    return path


def shoot(pilot, name):
    path = os.path.join(OUT, name + ".png")
    pilot.screenshot(path)
    say(f"  {name}.png")
    return path


def animate(entries, name, hold_last=2.0, every=1):
    """An animated GIF from (path, time shown) pairs, each picture shown until the next one,
    scaled to 320 x 240."""
    chosen = entries[::every]
    if chosen[-1] != entries[-1]:
        chosen.append(entries[-1])
    arguments = ["convert", "-loop", "0"]
    for (path, time), following in zip(chosen, chosen[1:] + [None]):
        seconds = following[1] - time if following else hold_last
        arguments += ["-delay", str(max(2, round(seconds * 100))), path]
    out = os.path.join(OUT, name + ".gif")
    arguments += ["-resize", "320x240!", "-layers", "Optimize", out]
    subprocess.run(arguments, check=True)
    say(f"  {name}.gif: {len(chosen)} pictures, {os.path.getsize(out) // 1024} KB")


def mission_picture(picture):
    """A mission frame's picture: the gun sight's red box stands at its four corners."""
    return all(picture.at(x, y) == RED for x in (280, 360) for y in (130, 170))


def after_mission(pictures):
    """Where the last mission frame's picture is in a recording."""
    return max(n for n, p in enumerate(pictures) if mission_picture(p))


def centre_of(picture, attribute):
    """The centre of the pixels of one attribute, and how many there are."""
    xs = ys = n = 0
    for y, row in enumerate(picture.rows):
        for x, value in enumerate(row):
            if value == attribute:
                xs, ys, n = xs + x, ys + y, n + 1
    return (xs / n, ys / n, n) if n else (None, None, 0)


def front_end():
    say("title, menu, help, farewell")
    pilot = Pilot()
    folder = pilot.start_frames()

    def banner():
        rows = pilot.rows()
        return rows[9][30:47] == "QUERNLOK SOFTWARE" and rows[10][31:47] == "FLIGHT SIMULATOR"
    pilot.until(banner, 10.0, step=0.001)
    banner_time = pilot.last_state["time"]
    shoot(pilot, "title-banner")
    pilot.wait(0.001)  # the next poll comes after the hold and the flash
    pilot.stop_frames()
    entries = recorded(folder)
    glide = [e for e in entries if e[1] <= banner_time]
    # The banner held, then its flash: one picture in four of the shake is plenty.
    flash = [e for e in entries if e[1] > banner_time]
    animate(glide + flash[::4], "title", hold_last=0.5)
    pilot.key("a")
    pilot.wait(0.2)
    shoot(pilot, "menu")
    pilot.key("2")
    pilot.until_row(15, "Press any key...")
    shoot(pilot, "help")
    pilot.key("a")
    pilot.wait(0.2)
    pilot.key("3")
    pilot.until_row(8, "Press enter...")
    shoot(pilot, "farewell")
    pilot.key("enter")
    pilot.wait(1.0)
    pilot.end()


def mission():
    say("a mission")
    pilot = Pilot()
    pilot.to_menu()
    state = pilot.new_game()
    shoot(pilot, "mission-start")

    # Banked left and climbing a little.
    for key in ["left"] * 6 + ["down"]:
        pilot.key(key)
        pilot.wait(AFTER_FRAME)
    shoot(pilot, "banked-horizon")
    pilot.key("l")
    pilot.wait(AFTER_FRAME)

    # A near enemy of each status, large and near the sight.
    for status in (1, 2):
        def near(s):
            heading = s["mission"]["heading"]
            return any(e["status"] == status and in_view(e["bearing"], heading) and e["range"] <= 8 and
                       abs(screen_x(heading, e["bearing"]) - 320) <= 96 and 80 <= e["screenY"] <= 260
                       for e in s["enemies"])
        state = pilot.fly(600, until=near, fire=False)
        if near(state):
            shoot(pilot, f"near-enemy-status{status}")
        else:
            say(f"  no near enemy of status {status} came")

    # A frame under fire: its burst in place and moved by the shake.
    folder = pilot.start_frames()
    before = pilot.state()["mission"]["health"]
    state = pilot.fly(600, until=lambda s: s["mission"]["health"] < before, fire=False)
    pilot.wait(0.03)
    pilot.stop_frames()
    pictures = [Picture(path) for path, _ in recorded(folder)]
    last_frame = max(n for n, p in enumerate(pictures) if p.count([GROUND])
                     and n < len(pictures) - 1 and not pictures[n + 1].count([GROUND]))
    burst = []
    for picture in pictures[last_frame + 1:]:
        if picture.count([GROUND]):
            break
        burst.append(picture)
    keep(burst[0].path, "under-fire")
    moved = [(displacement(p, burst[0]) or (0, 0), p) for p in burst]
    keep(max(moved, key=lambda m: m[0][0])[1].path, "under-fire-shaken")

    # A hit: the finished explosion with the tracers drawn over it, before the next frame covers it.
    state = pilot.fly(600, until=lambda s: steering_key(s) == "space", fire=False)
    folder = pilot.start_frames()
    pilot.key("space")
    pilot.wait(1.0)
    pilot.stop_frames()
    pictures = [Picture(path) for path, _ in recorded(folder)]
    explosion = [p for p in pictures[:next(n for n, p in enumerate(pictures) if p.count([GROUND]))]]
    keep(explosion[-1].path, "tracers-explosion")

    # On to the victory: the last hit, the descent and the taxi, then the closing text.
    state = pilot.fly(900, until=lambda s: s["mission"]["enemyCount"] - s["mission"]["kills"] <= 1)
    folder = pilot.start_frames()
    state = pilot.fly(900, until=lambda s: s["scene"] != "mission")
    pilot.until_row(4, "Press enter to take off...", limit=30.0)
    pilot.stop_frames()
    shoot(pilot, "victory-text")
    entries = recorded(folder)
    pictures = [Picture(path) for path, _ in entries]
    last_frame = after_mission(pictures)
    # From about a second of the last mission frames on.
    animate(entries[max(0, last_frame - 15):], "victory", hold_last=2.5)
    # The taxi's pictures show the refuelling stand above the ground.
    taxi = [n for n in range(last_frame + 1, len(pictures))
            if pictures[n].count([LIGHT_GREY], (500, 280, 601, 300)) > 1000]
    keep(pictures[taxi[len(taxi) * 2 // 3]].path, "victory-taxi")
    pilot.key("enter")

    # Mission 2's first frame, for its radar with more enemies about.
    pilot.until(lambda: pilot.last_state["scene"] == "mission", 2.0, step=0.001)
    radar = os.path.join(tempfile.mkdtemp(prefix="flightsim-radar-"), "radar.png")
    pilot.screenshot(radar)
    subprocess.run(["convert", radar, "-crop", "64x48+576+0", "+repage", "-filter", "point", "-resize", "800%",
                    *NO_DATES, os.path.join(OUT, "radar.png")], check=True)
    say("  radar.png (the scope, eight times)")

    # Shot down: the dive, the blast and the closing text.
    state = pilot.fly(900, until=lambda s: s["mission"]["health"] <= 15, fire=False)
    folder = pilot.start_frames()
    state = pilot.fly(900, until=lambda s: s["scene"] != "mission", fire=False)
    pilot.until_row(6, "Press enter...", limit=30.0)
    pilot.stop_frames()
    shoot(pilot, "defeat-text")
    entries = recorded(folder)
    pictures = [Picture(path) for path, _ in entries]
    scene = range(after_mission(pictures) + 1, len(pictures) - 1)  # up to the closing text
    # Each step of the dive clears the screen and draws the plane, which its blobs then cover: a
    # step starts where the plane's dark grey grows again. Keep the one near the middle of the
    # screen, once a few blobs are on it.
    greys = {n: centre_of(pictures[n], DARK_GREY) for n in scene}
    starts = [n for n in scene if n - 1 in greys and greys[n][2] > greys[n - 1][2] + 500]
    best = min(starts, key=lambda n: abs(greys[n][0] - 250)) + 1
    keep(pictures[best].path, "defeat-dive")
    # The blast's rings soon cover the last plane.
    blast = [n for n in scene if n > best and not pictures[n].count([DARK_GREY])]
    keep(pictures[blast[len(blast) * 2 // 3]].path, "defeat-blast")
    pilot.key("enter")
    pilot.wait(0.2)
    pilot.end()


def stretch():
    os.makedirs(STRETCHED, exist_ok=True)
    for name in FOR_README:
        subprocess.run(["convert", os.path.join(OUT, name + ".png"), "-filter", "point", "-resize", "640x480!",
                        *NO_DATES, os.path.join(STRETCHED, name + ".png")], check=True)
    say(f"4:3 copies in {os.path.relpath(STRETCHED, os.getcwd())}: {', '.join(FOR_README)}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    front_end()
    mission()
    stretch()
