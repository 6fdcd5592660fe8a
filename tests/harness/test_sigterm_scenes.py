"""SIGTERM in the harness while the game stands in the closing text entries of the defeat ("Press
enter...") and the victory ("Press enter to take off..."): the program ends promptly with status 0,
both while a wait lets the game run (the wait is answered with the exit) and while the harness is
reading its next command, and while it is still answering commands sent before the signal. The
scenes are reached by playing: steering at the enemies and firing for a victory, steering without
firing until they have shot the player down for a defeat."""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "soak"))
from harness import FLIGHTSIM, check, passed, tempdir  # noqa: E402
from soak import Failure, Process, steering_key  # noqa: E402

LIMIT = 2.0  # seconds of real time for the program to end
LONGEST_PLAY = 3600.0  # virtual seconds to reach a scene


def stand_in(scene, prompt, fire):
    """A harness process whose game is waiting in `scene`'s text entry with `prompt` showing."""
    process = Process(FLIGHTSIM)
    for command in ("wait 1", "key a", "wait +1", "key 1", "wait +0.5"):
        process.command(command)
    while True:
        state = process.command("state")
        check(state["time"] < LONGEST_PLAY, f"{scene} reached within {LONGEST_PLAY} s, in {state['scene']}")
        if state["scene"] == scene:
            if any(row.startswith(prompt) for row in process.command("text")["rows"]):
                return process, state["time"]
        elif state["scene"] == "mission":
            key = steering_key(state, fire=fire)
            if key:
                process.command("key " + key)
        elif state["scene"] == "menu":
            process.command("key 1")
        elif state["scene"] in ("victory", "defeat"):
            # The other scene's entry, on the way: go on.
            if any(row.startswith("Press enter") for row in process.command("text")["rows"]):
                process.command("key enter")
        process.command("wait +0.11")


# When the signal comes: while a wait lets the game run in its entry; while the harness waits for
# its next command; while it is still answering a burst of commands already sent; and while it
# answers the last command sent (a screenshot, which takes a few milliseconds), after which it
# would wait for the next.
MOMENTS = ["during a wait", "while reading commands", "amid a burst of commands", "amid the last command"]
BURST = 300


def end_by_sigterm(process, moment):
    """Sends SIGTERM at the moment; returns the exit status, the seconds it took and the answers
    read after the signal."""
    if moment == "during a wait":
        process.send("wait +100000")
    elif moment == "amid a burst of commands":
        for _ in range(BURST):
            process.send("text")
    elif moment == "amid the last command":
        process.send("screenshot " + os.path.join(tempdir(), "entry.png"))
    # The harness reads what was sent at once; the signal comes once it surely runs the wait or,
    # with nothing sent, waits for more; amid commands it comes at once.
    if moment in ("during a wait", "while reading commands"):
        time.sleep(0.2)
    started = time.monotonic()
    process.proc.send_signal(signal.SIGTERM)
    answers = []
    try:
        while True:
            answers.append(process.answer(timeout=LIMIT))
    except Failure:
        pass  # the program ended, or hangs: no more answers either way
    try:
        status = process.proc.wait(timeout=LIMIT * 5)
    except subprocess.TimeoutExpired:
        status = None
    return status, time.monotonic() - started, answers


checks = 0
try:
    for scene, prompt, fire in (("victory", "Press enter to take off...", True), ("defeat", "Press enter...", False)):
        for moment in MOMENTS:
            process, reached = stand_in(scene, prompt, fire)
            try:
                status, seconds, answers = end_by_sigterm(process, moment)
            finally:
                process.kill()
            check(status == 0, f"SIGTERM at the {scene} entry {moment}: status {status}, {process.error_text()}")
            check(seconds < LIMIT, f"SIGTERM at the {scene} entry {moment}: took {seconds:.2f} s")
            if moment == "during a wait":
                check(len(answers) == 1 and answers[0].get("exit") == 0,
                      f"the pending wait is answered with the exit: {answers}")
                checks += 1
            checks += 2
            print(f"SIGTERM at the {scene} entry (reached at {reached:.1f} s virtual) {moment}: status {status} "
                  f"after {seconds:.3f} s")
except Failure as failure:
    check(False, str(failure))
passed("SIGTERM in the scenes", checks)
