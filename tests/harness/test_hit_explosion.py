"""A hit, recorded picture by picture: the pilot steers an enemy into the gun sight and fires.
The explosion is drawn ring after ring on the emptied screen, so the pictures shown while it is
drawn grow outward from the hit: each reaches further along the hit's row and holds more red and
yellow than the one before, until the last ring of radius 100."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import passed  # noqa: E402
from pilot import GROUND, RED, YELLOW, Checks, Picture, Pilot, recorded, screen_x, steering_key  # noqa: E402

EXPLOSION_RADIUS = 100
check = Checks()


def reach_along_row(picture, x, y):
    """How far right of (x, y) the last red or yellow pixel of row y lies."""
    row = picture.rows[y]
    reach = [dx for dx in range(EXPLOSION_RADIUS + 10) if x + dx < picture.width and row[x + dx] in (RED, YELLOW)]
    return max(reach, default=-1)


pilot = Pilot()
pilot.to_menu()
pilot.new_game()
state = pilot.fly(120, until=lambda s: steering_key(s) == "space", fire=False)
check(state["scene"] == "mission" and steering_key(state) == "space", f"an enemy steered into the sight: {state}")
heading = state["mission"]["heading"]
targets = [(slot, e) for slot, e in enumerate(state["enemies"])
           if e["status"] != 0 and abs(e["bearing"] - heading) <= 1 and 130 <= e["screenY"] <= 170]
slot, target = targets[0]
hit_x, hit_y = screen_x(heading, target["bearing"]), round(target["screenY"])

folder = pilot.start_frames()
pilot.key("space")
pilot.wait(1.0)
pilot.stop_frames()
after = pilot.state()
check(after["mission"]["kills"] == state["mission"]["kills"] + len(targets), f"the hit counts: {after['mission']}")
check(after["enemies"][slot]["status"] == 0, "the enemy hit is destroyed")
check(after["mission"]["statusMessage"] == "YOU HIT HIM!", f"the message: {after['mission']['statusMessage']}")

# The pictures before the next frame's cockpit (the first with ground) are the explosion's.
pictures = [Picture(path) for path, _ in recorded(folder)]
growth = []
for picture in pictures:
    if picture.count([GROUND]):
        break
    growth.append(picture)
check(len(growth) >= 4, f"the explosion is seen growing over several pictures, not {len(growth)}")
reaches = [reach_along_row(p, hit_x, hit_y) for p in growth]
box = (hit_x - EXPLOSION_RADIUS - 1, hit_y - EXPLOSION_RADIUS, hit_x + EXPLOSION_RADIUS + 2, hit_y + EXPLOSION_RADIUS)
amounts = [p.count([RED, YELLOW], box) for p in growth]
print(f"hit at ({hit_x}, {hit_y}): {len(growth)} pictures, reach {reaches}, red and yellow {amounts}")
check(all(a < b for a, b in zip(reaches, reaches[1:])), f"each picture reaches further from the hit: {reaches}")
check(all(a < b for a, b in zip(amounts, amounts[1:])), f"each picture holds more red and yellow: {amounts}")
check(amounts[0] * 2 < amounts[-1], f"the first picture shows less than half of the finished disc: {amounts}")
check(reaches[-1] == EXPLOSION_RADIUS and growth[-1].at(hit_x + EXPLOSION_RADIUS, hit_y) == YELLOW,
      f"the last ring, yellow, is at radius {EXPLOSION_RADIUS}: {reaches[-1]}")
# Outside the explosion's box nothing red or yellow is drawn while it grows (the tracers come after).
outside = [p.count([RED, YELLOW]) - p.count([RED, YELLOW], box) for p in growth[:-1]]
check(all(n == 0 for n in outside), f"the explosion is centred on the hit: {outside}")

pilot.end()
passed("hit explosion", check.count)
