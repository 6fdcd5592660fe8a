"""The mission's controls, played frame by frame: banking with the left arrow, automatic
levelling, the pause, the underscore freeze and the quit question with its answers."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import passed  # noqa: E402
from pilot import AFTER_FRAME, GROUND, Checks, Picture, Pilot, recorded  # noqa: E402

QUIT_QUESTION = "Are you SURE you want to quit?"
AUTOLEVEL_MESSAGE = "Autolevel systems have readjusted course..."
check = Checks()


def pictures_while(pilot, seconds):
    """The pictures the display shows during the next `seconds`."""
    folder = pilot.start_frames()
    pilot.wait(seconds)
    pilot.stop_frames()
    return [Picture(path) for path, _ in recorded(folder)]


def frames_go_on(pilot, what):
    """Half a second of frames: each draws the cockpit anew, so new pictures with ground keep coming."""
    pictures = pictures_while(pilot, 0.5)
    check(len(pictures) >= 5 and all(p.count([GROUND]) > 0 for p in pictures),
          f"{what}: the frames go on ({len(pictures)} pictures in 0.5 s)")
    check(pilot.state()["scene"] == "mission", f"{what}: still in the mission, not {pilot.last_state['scene']}")


def held(pilot, what, seconds=2.0):
    """While the game is held, time passes and nothing changes or is shown anew."""
    before = pilot.state()
    rows = pilot.rows()
    pictures = pictures_while(pilot, seconds)
    after = pilot.state()
    check(after["time"] >= before["time"] + seconds, f"{what}: time passes")
    check(after["mission"] == before["mission"] and after["enemies"] == before["enemies"],
          f"{what}: nothing moves: {before['mission']} {before['enemies']} / {after['mission']} {after['enemies']}")
    check(pictures == [] and pilot.rows() == rows, f"{what}: the screen stands still ({len(pictures)} new pictures)")


pilot = Pilot()
pilot.to_menu()
pilot.new_game()

# Ten left presses, one a frame, bank 5 more each time and the marker drifts with them;
# further presses leave the bank at 50.
start_heading = pilot.last_state["mission"]["heading"]
for press in range(1, 14):
    pilot.key("left")
    pilot.wait(AFTER_FRAME)
    mission = pilot.state()["mission"]
    check(mission["bank"] == min(5 * press, 50), f"after {press} left presses bank is {mission['bank']}")
    check(mission["planeVelX"] == 1, f"after {press} left presses planeVelX is {mission['planeVelX']}")
check(mission["heading"] > start_heading, f"banked left the plane turns to larger bearings: {mission['heading']}")

# "l" levels everything but the heading, and says so; the marker stands at 320 for one frame.
# The message is set with age 1 and aged once by the next frame's HUD.
pilot.key("up")
pilot.wait(AFTER_FRAME)
check(pilot.state()["mission"]["horizonY"] == 130, f"the up arrow raises the horizon: {pilot.last_state['mission']}")
before = pilot.last_state["mission"]
pilot.key("l")
pilot.until(lambda: pilot.last_state["mission"]["statusMessage"] == AUTOLEVEL_MESSAGE, 1.0)
mission = pilot.last_state["mission"]
levelled = {"horizonY": 150, "bank": 0, "planeX": 320, "planeVelX": 0, "heading": before["heading"],
            "messageAge": 2}
check({name: mission[name] for name in levelled} == levelled, f"after l: {mission}")
check(pilot.rows()[0].startswith(AUTOLEVEL_MESSAGE), "the levelling message on HUD row 1")

# The pause: its two lines on the emptied screen, time passes, nothing moves until a key, and
# that key is used up (an x ending the pause asks no quit question).
pilot.key("p")
rows = pilot.until_row(2, "Paused...")
check(rows[0] == "" and rows[2] == "Press any key to continue...", f"the pause's rows: {rows[:3]}")
held(pilot, "paused")
pilot.key("x")
pilot.until_row(2, "Health:")
frames_go_on(pilot, "after the pause")
check(not pilot.rows()[0].startswith(QUIT_QUESTION), "the key that ends the pause is used up")

# The underscore freezes the game during the wait; the key that ends it is thrown away
# (a p ending the freeze does not pause).
pilot.key("_")
pilot.wait(AFTER_FRAME)
held(pilot, "frozen")
pilot.key("p")
frames_go_on(pilot, "after the freeze")
check(not any(row.startswith("Paused...") for row in pilot.rows()), "the key that ends the freeze is used up")

# The quit question: its text on row 1, the answer echoed on row 2; only an answer that
# lower-cases to "y" quits, and the others let the mission go on.
QUIT_ANSWERS = [("x", "n", False), ("X", "yes", False), ("x", "", False), ("X", "Y", True)]
for question_key, answer, quits in QUIT_ANSWERS:
    what = f"{question_key} answered {answer!r}"
    pilot.key(question_key)
    pilot.until_row(1, QUIT_QUESTION)
    if answer:
        pilot.type(answer)
        pilot.wait(0.01)
        check(pilot.rows()[1] == answer, f"{what}: the answer is echoed on row 2: {pilot.rows()[:2]}")
    pilot.key("enter")
    pilot.wait(AFTER_FRAME)
    scene = pilot.state()["scene"]
    if quits:
        check(scene == "menu", f"{what}: back at the menu, not {scene}")
        check(pilot.rows()[4].strip() == "1=New Game", f"{what}: the menu shows")
    else:
        frames_go_on(pilot, what)
        check(not pilot.rows()[0].startswith(QUIT_QUESTION), f"{what}: the question is gone")

pilot.end()
passed("mission controls", check.count)
