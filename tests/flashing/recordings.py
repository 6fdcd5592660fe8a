"""Recordings of the game's flashing scenes, made with the headless harness's `frames`:

- the title, 12 s of it (its glide, then the shaking banner and its changing background);
- enemy fire: the pilot flies at the enemies without firing until the first shot hits, and the
  recording holds 1.5 s either side of it;
- a hit: the pilot flies at the enemies and fires once one is in the sight, and the recording
  holds 1.5 s either side of the first kill (the explosion);
- held fire: Space held in a mission for 4 s, repeating 10.9 times a second as the PC keyboard
  repeats a held key.

Each is made as the game shows it by default, or with the options given (--reduce-flashing).

    recordings.py FLIGHTSIM FOLDER [OPTION...]    writes FOLDER/title, FOLDER/enemy-fire, FOLDER/hit, FOLDER/held-fire
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

TITLE_SECONDS = 12.0
AROUND_THE_SHOT = 1.5
HELD_FIRE_SECONDS = 4.0
REPEATS_PER_SECOND = 10.9


def _pilot(options):
    from pilot import Pilot  # reads the program's path from the command line
    return Pilot(extra_args=options)


def record_title(folder, options=()):
    pilot = _pilot(options)
    pilot.start_frames(folder)
    pilot.wait(TITLE_SECONDS)
    pilot.stop_frames()
    pilot.end()


def _fly_at_enemies(pilot, until, fire):
    """Steers at the nearest enemy, frame by frame, until `until(state)`."""
    pilot.to_menu()
    pilot.new_game()
    state = pilot.fly(600.0, until=until, fire=fire)
    if state["scene"] != "mission" or not until(state):
        raise RuntimeError(f"the mission ended or ran out of time first: {state['scene']}")
    return state


def _record_around(folder, options, moment, fire):
    # The harness repeats itself exactly, so a first flight finds when `moment(state)` first
    # holds and a second, the same flight, records around it.
    pilot = _pilot(options)
    happened_at = _fly_at_enemies(pilot, moment, fire)["time"]
    pilot.end()
    pilot = _pilot(options)
    _fly_at_enemies(pilot, lambda state: state["time"] >= happened_at - AROUND_THE_SHOT, fire)
    pilot.start_frames(folder)
    pilot.fly(2 * AROUND_THE_SHOT, fire=fire)
    pilot.stop_frames()
    pilot.end()


def record_enemy_fire(folder, options=()):
    _record_around(folder, options, lambda state: state["mission"]["health"] < 100, fire=False)


def record_hit(folder, options=()):
    _record_around(folder, options, lambda state: state["mission"]["kills"] > 0, fire=True)


def record_held_fire(folder, options=()):
    pilot = _pilot(options)
    pilot.to_menu()
    pilot.new_game()
    pilot.start_frames(folder)
    for _ in range(round(HELD_FIRE_SECONDS * REPEATS_PER_SECOND)):
        pilot.key("space")
        pilot.wait(1.0 / REPEATS_PER_SECOND)
    pilot.stop_frames()
    pilot.end()


SCENES = {"title": record_title, "enemy-fire": record_enemy_fire, "hit": record_hit, "held-fire": record_held_fire}


def record_all(folder, options=()):
    """Records every scene into a folder of its own under `folder`; returns {scene: folder}."""
    made = {}
    for scene, record in SCENES.items():
        made[scene] = os.path.join(folder, scene)
        os.makedirs(made[scene], exist_ok=True)
        record(made[scene], tuple(options))
    return made


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print("usage: recordings.py FLIGHTSIM FOLDER [OPTION...]", file=sys.stderr)
        sys.exit(2)
    for scene, where in record_all(sys.argv[2], sys.argv[3:]).items():
        print(f"{scene}: {where}")
