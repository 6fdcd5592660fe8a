"""From mission to mission, played: three victories, each starting the next mission at once with
two more enemies and the last hit's message still showing; a quit at level 4 that replays
level 4 from its start; and a defeat at level 4 that leads through its closing text and the menu
back to mission 1."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import passed  # noqa: E402
from pilot import WATCH_STEP, Checks, Pilot  # noqa: E402

HIT_MESSAGE = "YOU HIT HIM!"
PLAY_LIMIT = 900.0  # virtual seconds for a mission to end
check = Checks()


def set_up_as(state, level, what):
    """A mission's start: its level's enemies and odds, full health, no kills, enemies placed
    outside the view."""
    mission = state["mission"]
    expected = {"level": level, "enemyCount": min(2 * level + 1, 30), "enemyFireOdds": max(100 - 10 * level, 20),
                "health": 100, "kills": 0, "heading": 60, "bank": 0, "horizonY": 150}
    check(state["scene"] == "mission" and {name: mission[name] for name in expected} == expected,
          f"{what}: set up as level {level}: {mission}")
    enemies = state["enemies"]
    check(len(enemies) == expected["enemyCount"] and
          all(e["status"] in (1, 2) and 5 <= e["range"] <= 39 and 50 <= e["screenY"] <= 249 and
              (11 <= e["bearing"] <= 49 or 71 <= e["bearing"] <= 109) for e in enemies),
          f"{what}: enemies newly placed: {enemies}")


def scenes_until(pilot, scene, limit):
    """Steps poll by poll until `scene`; returns every scene passed on the way."""
    passed_through = []

    def arrived():
        passed_through.append(pilot.last_state["scene"])
        return pilot.last_state["scene"] == scene
    arrived.__doc__ = f"scene {scene}"
    pilot.until(arrived, limit, step=0.001)
    return passed_through


pilot = Pilot()
pilot.to_menu()
state = pilot.new_game()
set_up_as(state, 1, "a new game")

# Three victories by steering and firing.
for level in (1, 2, 3):
    state = pilot.fly(PLAY_LIMIT, until=lambda s: s["scene"] != "mission")
    check(state["scene"] == "victory", f"level {level} is won: {state['scene']} at {state['time']:.1f} s")
    check(state["mission"]["statusMessage"] == HIT_MESSAGE and state["mission"]["kills"] == 2 * level + 1,
          f"the last hit: {state['mission']}")
    rows = pilot.until_row(4, "Press enter to take off...", limit=30.0)
    check(rows[1] == "Refueled and Ready for next mission...", f"the victory's closing text: {rows[:4]}")
    pilot.key("enter")
    scenes = scenes_until(pilot, "mission", 2.0)
    check("menu" not in scenes, f"the next mission follows without the menu: {scenes}")
    state = pilot.last_state
    set_up_as(state, level + 1, f"after victory {level}")
    # The message of the hit carries over: shown in the next mission's first frame (aged once by
    # its HUD), then aged frame by frame until it is cleared at 20.
    ages, first_frame = [], state["time"]
    while state["mission"]["messageAge"] >= 0:
        check(state["mission"]["statusMessage"] == HIT_MESSAGE and pilot.rows()[0].startswith(HIT_MESSAGE),
              f"the hit's message still showing at age {state['mission']['messageAge']}")
        if not ages or ages[-1] != state["mission"]["messageAge"]:
            ages.append(state["mission"]["messageAge"])
        check(state["time"] < first_frame + 5.0, f"the message ages: {ages}")
        pilot.wait(WATCH_STEP)
        state = pilot.state()
    check(ages == list(range(1, 20)) and state["mission"]["statusMessage"] == "",
          f"the carried message ages 1 to 19 and is cleared: {ages}, {state['mission']['statusMessage']!r}")

# Level 4: a hit or two, then quit; New Game replays level 4 from its start.
state = pilot.fly(PLAY_LIMIT, until=lambda s: s["mission"]["kills"] >= 1)
check(state["scene"] == "mission" and state["mission"]["kills"] >= 1, f"a kill at level 4: {state['mission']}")
pilot.key("x")
pilot.until_row(1, "Are you SURE you want to quit?")
pilot.type("y")
pilot.key("enter")
pilot.wait(0.2)
check(pilot.state()["scene"] == "menu", f"y quits to the menu: {pilot.last_state['scene']}")
set_up_as(pilot.new_game(), 4, "New Game after quitting level 4")

# Shot down at level 4 without firing: the defeat's closing text, then the menu itself, then
# mission 1.
state = pilot.fly(PLAY_LIMIT, until=lambda s: s["scene"] != "mission", fire=False)
check(state["scene"] == "defeat", f"shot down: {state['scene']} at {state['time']:.1f} s, {state['mission']}")
rows = pilot.until_row(6, "Press enter...", limit=30.0)
check(rows[:5] == ["", "Tough Dice...", "", "You're no match for these pilots...", ""],
      f"the defeat's text: {rows[:6]}")
pilot.key("enter")
pilot.wait(0.2)
check(pilot.state()["scene"] == "menu" and pilot.last_state["mission"]["level"] == 1,
      f"the defeat leads to the menu with level 1: {pilot.last_state['scene']}, {pilot.last_state['mission']}")
set_up_as(pilot.new_game(), 1, "New Game after the defeat")

pilot.end()
passed("mission flow", check.count)
