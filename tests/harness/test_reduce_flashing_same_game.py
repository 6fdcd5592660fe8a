"""--reduce-flashing changes only what is shown: a long run through the title's flash, a mission
with hits, enemy fire and held fire answers every `state` byte for byte the same with and without
it (the same random draws, the same modelled time, the same game at every moment).

A steering pilot flies the run once and its commands are kept; the same commands are then given
to a run with the option and a run without."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import Run, passed  # noqa: E402
from pilot import Checks, Pilot  # noqa: E402

check = Checks()
HELD_FIRE_REPEAT = 1 / 10.9


class ScriptedPilot(Pilot):
    """A pilot that keeps every command it gives, to give them again."""

    def __init__(self):
        super().__init__()
        self.script = []

    def command(self, text):
        self.script.append(text)
        return super().command(text)


pilot = ScriptedPilot()
for _ in range(48):  # the title's glide and its flash
    pilot.wait(0.25)
    pilot.state()
pilot.to_menu()
pilot.new_game()
pilot.fly(40.0, until=lambda s: s["mission"]["kills"] > 0, fire=True)
pilot.fly(60.0, until=lambda s: s["mission"]["health"] < 100, fire=False)
for _ in range(30):
    pilot.key("space")
    pilot.wait(HELD_FIRE_REPEAT)
    pilot.state()
pilot.fly(30.0, fire=True)
if pilot.last_state["scene"] == "victory":  # the next level follows, with more enemies
    pilot.until(lambda: any("Press enter to take off" in row for row in pilot.rows()), 30.0, step=0.05)
    pilot.key("enter")
    pilot.until(lambda: pilot.last_state["scene"] == "mission", 5.0)
    pilot.fly(30.0, fire=True)
pilot.end()
script = pilot.script + ["end"]

plain = Run(script)
gentle = Run(script, extra_args=["--reduce-flashing"])
for run, how in ((plain, "by default"), (gentle, "with --reduce-flashing")):
    check(run.status == 0 and not run.stderr, f"{how}: the run ends cleanly: {run.status} {run.stderr}")
states = [a for a in plain.answers if "scene" in a]
scenes = {a["scene"] for a in states}
check({"title", "menu", "mission"} <= scenes, f"the run goes through the title, the menu and a mission: {scenes}")
check(any(a["mission"].get("kills", 0) > 0 for a in states), "the run has a hit")
check(any(a["mission"].get("health", 100) < 100 for a in states), "the run is shot at")
print(f"{len(states)} states over {states[-1]['time']:.1f} s, in the scenes {', '.join(sorted(scenes))}")
check(len(states) > 250, f"the run asks for the state often: {len(states)} times")
check(gentle.raw == plain.raw, "every answer is the same with and without --reduce-flashing")
passed("reduce_flashing_same_game", check.count)
