"""The enemy squadron over several virtual minutes of a mission in which the pilot turns towards
the nearest enemy and never fires. Watched in every frame: enemies come into view and close in,
pass the player (status swapped, bearing moved by 60), fall back behind and fire, and health
falls with each shot. A frame under fire is recorded: its pictures show the burst moved up (and
left) by the sweep of the preset row scan register, and the next picture is in place again."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import passed  # noqa: E402
from pilot import (FRAME_STEP, GROUND, RED, WATCH_STEP, YELLOW, Checks, Picture, Pilot,  # noqa: E402
                   displacement, in_view, recorded, screen_x, sector_centre, steering_key)

FIRE_MESSAGE = "WE'RE BEING FIRED UPON!"
LONGEST_RANGE = 50
MOST_DAMAGE = 10
PLAY_TIME = 180.0  # virtual seconds of the mission watched (it may end sooner in defeat)
# Each kind's steps, by status: the range lost when it moves in, the range gained each frame
# behind, and the status it takes when it passes.
KINDS = {
    1: {"closes": 1, "falls back": 3, "passes as": 2},
    2: {"closes": 2, "falls back": 2, "passes as": 1},
}
check = Checks()

seen = {name: 0 for name in ("comes into view", "closes in", "passes", "falls back", "fires")}
pilot = Pilot()
pilot.to_menu()
previous = pilot.new_game()
start_health, start_time = previous["mission"]["health"], previous["time"]
burst_checked = False
frames_folder = pilot.start_frames()
next_key_at = 0.0


def check_burst(folder, screenshot):
    """The pictures of the frame under fire, which ends just before `screenshot` was taken."""
    pictures = [Picture(path) for path, _ in recorded(folder)]
    after = [n for n, p in enumerate(pictures) if p.same_pixels(screenshot)]
    check(after, "the picture after the burst is the screen as it is, in place")
    first_after = after[0]
    burst = []
    for picture in reversed(pictures[:first_after]):
        if picture.count([GROUND]):
            break  # the frame before the burst
        burst.insert(0, picture)
    check(len(burst) >= 3, f"the burst is seen over several pictures, not {len(burst)}")
    # The burst was drawn on the emptied screen, and the next frame's cockpit covered only some
    # of it: where the screenshot still shows the burst's red and yellow in the sky (away from the
    # HUD, the sight, the radar and the enemies' own rings), one picture of the burst must show
    # those pixels in place, and every picture of the burst must be that one moved.
    frame = pilot.last_state
    heading = frame["mission"]["heading"]
    covered = [(260, 110, 380, 190), (580, 0, 640, 45)]
    for e in frame["enemies"]:
        if e["status"] != 0 and in_view(e["bearing"], heading):
            x, y, s = screen_x(heading, e["bearing"]), e["screenY"], 51 - e["range"]
            covered.append((x - 2 * s - 2, y - 2 * s - 2, x + 2 * s + 3, y + 2 * s + 3))
    sky = []
    for x in range(screenshot.width):
        for y in range(28, screenshot.height):
            value = screenshot.at(x, y)
            if value == GROUND:
                break
            if value in (RED, YELLOW) and not any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in covered):
                sky.append((x, y, value))
    if len(sky) < 200:
        return False  # too little of this burst is left to compare: wait for another
    reference = None
    for picture in burst:
        if all(picture.at(x, y) == v for x, y, v in sky):
            reference = picture
            break
    check(reference is not None, "one picture of the burst shows it in place")
    moves = [displacement(p, reference) for p in burst]
    print(f"burst of {len(burst)} pictures, moved (up, left) by {moves}; {len(sky)} pixels compared")
    check(all(m is not None for m in moves), f"every picture of the burst is the same screen moved: {moves}")
    check(sum(1 for m in moves if m != (0, 0)) >= len(burst) // 2, f"the picture jumps: {moves}")
    check(len({m[0] for m in moves}) >= 3, f"it moves by different amounts of lines: {moves}")
    return True


while True:
    state = pilot.state()
    if state["scene"] != "mission":
        break
    mission, before = state["mission"], previous["mission"]
    # The enemies moved, if at all, in the frame whose wait `previous` saw, on its heading (the
    # watch's steps are shorter than a frame's wait, so no frame is missed, but two looks may
    # fall in the same wait and see no change at all).
    heading, old_heading = mission["heading"], before["heading"]
    behind = sector_centre(old_heading, 60)
    firing = 0
    for now, then in zip(state["enemies"], previous["enemies"]):
        if now["status"] == 0:
            continue
        check(now["range"] <= LONGEST_RANGE and 5 <= now["screenY"] <= 330, f"an enemy within its limits: {now}")
        check(now["status"] in KINDS, f"a live enemy is of a kind: {now}")
        kind = KINDS[now["status"]]
        if now["status"] != then["status"]:
            # A pass, and nothing else, changes the status as the kind says and moves the bearing
            # by 60.
            check(now["status"] == KINDS[then["status"]]["passes as"], f"a pass changes the kind: {then} -> {now}")
            check(abs(now["bearing"] - then["bearing"]) == 60 and then["range"] <= 2,
                  f"a pass moves the bearing by 60 from close range: {then} -> {now}")
            seen["passes"] += 1
            continue
        bearing, step = now["bearing"], now["range"] - then["range"]
        check(bearing == then["bearing"], f"only a pass moves an enemy's bearing: {then} -> {now}")
        if in_view(bearing, old_heading):
            # In front: now and then one step in, of the kind's size.
            check(step in (0, -kind["closes"]), f"closing in at status {now['status']}: {then} -> {now}")
            seen["closes in"] += step < 0
        elif in_view(bearing, behind):
            # Behind: back every frame by the kind's step, up to the largest range.
            firing += 1
            check(step == 0 or now["range"] == min(then["range"] + kind["falls back"], LONGEST_RANGE),
                  f"falling back at status {now['status']}: {then} -> {now}")
            seen["falls back"] += step > 0
        else:
            check(step == 0, f"an enemy to the side keeps its range: {then} -> {now}")
        seen["comes into view"] += in_view(bearing, heading) and not in_view(bearing, old_heading)
    if mission["health"] != before["health"]:
        shots = before["health"] - mission["health"]
        check(mission["statusMessage"] == FIRE_MESSAGE and pilot.rows()[0].startswith(FIRE_MESSAGE),
              f"a shot says so on HUD row 1: {mission['statusMessage']}")
        check(1 <= shots <= MOST_DAMAGE * firing, f"{firing} enemies behind took {shots} health")
        seen["fires"] += 1
        if not burst_checked and shots <= MOST_DAMAGE:  # one enemy's burst, not two drawn over each other
            screenshot_path = os.path.join(frames_folder, "screenshot.png")
            pilot.screenshot(screenshot_path)
            pilot.wait(0.03)
            pilot.stop_frames()
            burst_checked = check_burst(frames_folder, Picture(screenshot_path))
            frames_folder = None if burst_checked else pilot.start_frames()
            state = pilot.state()
    previous = state
    if state["time"] > start_time + PLAY_TIME:
        break
    # One steering key about every frame step; otherwise watch every frame.
    if state["time"] >= next_key_at:
        key = steering_key(state, fire=False)
        if key:
            pilot.key(key)
        next_key_at = state["time"] + FRAME_STEP
    pilot.wait(WATCH_STEP)

print(f"{state['time']:.1f} virtual s, health {start_health} -> {state['mission']['health']}: {seen}")
check(all(seen.values()), f"everything was seen: {seen}")
check(burst_checked, "a burst was recorded and compared")
check(state["mission"]["health"] < start_health, "health falls")

pilot.end()
passed("enemy squadron", check.count)
