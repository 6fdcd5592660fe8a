#!/usr/bin/env python3
"""Writes the pinned runs' scripts by playing each scenario once against a build and recording
every command it sent. The scripts are then fixed: the run they give depends only on them, so
they need writing anew only when a scenario is added or a change of behaviour leaves one short
of what it is for (a victory no longer reached, say).

    make_scripts.py FLIGHTSIM [NAME ...]"""
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))
sys.path.insert(0, os.path.join(HERE, "..", "soak"))
import harness  # noqa: E402

FLIGHTSIM = sys.argv[1]
harness.FLIGHTSIM = FLIGHTSIM
import pilot as pilots  # noqa: E402
import soak  # noqa: E402

pilots.FLIGHTSIM = FLIGHTSIM


class Recorder:
    """Stands between a scenario and its process, keeping every command sent."""

    def __init__(self, process, out):
        self.process = process
        self.out = out
        self.sent = []  # [command, its answer]
        original_send, original_answer = process.send, process.answer

        def send(text):
            self.sent.append([text.replace(out, "$OUT"), None])
            original_send(text)

        def answer(*args, **kwargs):
            reply = original_answer(*args, **kwargs)
            self.sent[-1][1] = reply
            return reply
        process.send, process.answer = send, answer


def new_pilot(args=()):
    out = tempfile.mkdtemp(prefix="flightsim-record-")
    pilot = pilots.Pilot(extra_args=args)
    return pilot, Recorder(pilot.process, out), out


def title_to_farewell():
    pilot, recorder, out = new_pilot()
    pilot.wait(1.0)
    pilot.screenshot(f"{out}/title-glide.png")
    pilot.wait(7.0)
    pilot.screenshot(f"{out}/title.png")
    pilot.key("a")
    pilot.wait(0.5)
    pilot.state()
    pilot.screenshot(f"{out}/menu.png")
    pilot.key("2")
    pilot.wait(0.5)
    pilot.state()
    pilot.rows()
    pilot.screenshot(f"{out}/help.png")
    pilot.key("space")
    pilot.wait(0.5)
    pilot.key("3")
    pilot.wait(0.5)
    pilot.state()
    pilot.screenshot(f"{out}/farewell.png")
    pilot.until(lambda: any(row.startswith("Press enter") for row in pilot.rows()), 30.0, step=0.25)
    pilot.type("so long")
    pilot.key("enter")
    pilot.wait(1.0)
    return recorder


def fly_recorded(pilot, limit, until=None, fire=True, every=1):
    """pilot.fly, asking for the text of the screen every `every` frames as well."""
    deadline = pilot.state()["time"] + limit
    frame = 0
    while True:
        state = pilot.last_state
        if until and until(state):
            return state
        if state["scene"] != "mission" or state["time"] >= deadline:
            return state
        key = soak.steering_key(state, fire=fire)
        if key:
            pilot.key(key)
        pilot.wait(soak.FRAME_STEP)
        frame += 1
        if frame % every == 0:
            pilot.rows()
        pilot.state()


def mission_victory():
    pilot, recorder, out = new_pilot()
    pilot.to_menu()
    pilot.new_game()
    pilot.screenshot(f"{out}/first-frame.png")
    state = fly_recorded(pilot, 900.0, until=lambda s: s["mission"]["kills"] >= 1, every=5)
    pilot.screenshot(f"{out}/first-hit.png")
    state = fly_recorded(pilot, 900.0, until=lambda s: s["scene"] != "mission", every=5)
    assert state["scene"] == "victory", state
    pilot.screenshot(f"{out}/victory.png")
    pilot.answer_entry(4, "Press enter to take off...")
    pilot.wait(0.3)
    pilot.state()
    pilot.screenshot(f"{out}/level-2.png")
    return recorder


def defeat():
    pilot, recorder, out = new_pilot()
    pilot.to_menu()
    pilot.new_game()
    state = fly_recorded(pilot, 900.0, until=lambda s: s["scene"] != "mission", fire=False)
    assert state["scene"] == "defeat", state
    pilot.screenshot(f"{out}/shot-down.png")
    pilot.answer_entry(6, "Press enter...", "a,b")
    pilot.wait(0.2)
    pilot.rows()
    pilot.key("enter")
    pilot.wait(0.3)
    pilot.state()
    pilot.screenshot(f"{out}/menu-after.png")
    return recorder


def quit_question():
    pilot, recorder, out = new_pilot()
    pilot.to_menu()
    pilot.new_game()
    fly_recorded(pilot, 3.0)
    for number, answer in enumerate(("no", '"y" x', "y")):
        pilot.key("x")
        pilot.until_row(1, "Are you SURE you want to quit?")
        pilot.screenshot(f"{out}/question-{number}.png")
        pilot.type(answer)
        pilot.key("enter")
        pilot.wait(0.2)
        pilot.rows()
        pilot.state()
        if pilot.last_state["scene"] == "mission" and answer != "y":
            fly_recorded(pilot, 1.0)
    pilot.state()
    return recorder


def midnight():
    pilot, recorder, out = new_pilot(("--clock-start", "86395.5"))
    pilot.to_menu()
    pilot.new_game()
    fly_recorded(pilot, 8.0)
    return recorder


def long_play():
    out = tempfile.mkdtemp(prefix="flightsim-record-")
    process = soak.Process(FLIGHTSIM)
    recorder = Recorder(process, out)
    player = soak.Player(process, random.Random(20), soak.Counts(), allow_exit=False)
    player.wait(0.5)
    while player.state is None or player.now() < 180.0:
        player.step()
    process.command("state")
    process.command("end")
    return recorder


def title_and_hit_frames():
    pilot, recorder, out = new_pilot()
    pilot.start_frames(f"{out}/title")
    pilot.wait(9.0)
    pilot.stop_frames()
    pilot.key("a")
    pilot.wait(0.5)
    pilot.new_game()
    # Close in on the first hit, then record the frames around it.
    fly_recorded(pilot, 900.0, until=lambda s: any(e["status"] != 0 and abs(e["bearing"] - s["mission"]["heading"]) <= 1
                                                   and 130 <= e["screenY"] <= 170 for e in s["enemies"]))
    pilot.start_frames(f"{out}/hit")
    fly_recorded(pilot, 900.0, until=lambda s: s["mission"]["kills"] >= 1)
    pilot.wait(1.5)
    pilot.stop_frames()
    return recorder


SCENARIOS = {
    "title_to_farewell": (title_to_farewell, "", 1),
    "mission_victory": (mission_victory, "", 2),
    "defeat": (defeat, "", 20),
    "quit_question": (quit_question, "", 3),
    "midnight": (midnight, "--clock-start 86395.5", 4),
    "long_play": (long_play, "", 20),
    "frames_title_and_hit": (title_and_hit_frames, "", 1),
}


def thinned(sent, keep_every):
    """The script without most of its `state` and `text` commands, which read the run without
    changing it (one in `keep_every` stays), and each run of waits left next to each other made
    one wait for the poll at which the last of them was answered. The last state stays. Polls are a millisecond of
    virtual time apart at least, so a microsecond before the answered time finds that poll."""
    kept, reads = [], 0
    last_state = max(number for number, (line, _) in enumerate(sent) if line == "state")
    for number, (line, answer) in enumerate(sent):
        if line in ("state", "text") and number != last_state:
            reads += 1
            if reads % keep_every:
                continue
        kept.append((line, answer))
    lines = []
    for number, (line, answer) in enumerate(kept):
        is_wait = line.startswith("wait ")
        if is_wait and number + 1 < len(kept) and kept[number + 1][0].startswith("wait "):
            continue
        if is_wait and answer is not None and "exit" not in answer:
            line = "wait %.6f" % (answer["time"] - 1e-6)
        lines.append(line)
    return lines


def main():
    names = sys.argv[2:] or list(SCENARIOS)
    for name in names:
        play, args, keep_every = SCENARIOS[name]
        recorder = play()
        recorder.process.kill()
        shutil.rmtree(recorder.out, ignore_errors=True)
        lines = thinned(recorder.sent, keep_every)
        if lines[-1] != "end":
            lines.append("end")
        with open(os.path.join(HERE, "scripts", name + ".txt"), "w") as file:
            if args:
                file.write(f"#! {args}\n")
            file.write("".join(line + "\n" for line in lines))
        check_replay(name, args, lines, recorder.sent)
        print(f"{name}: {len(lines)} commands")


def check_replay(name, args, lines, sent):
    """The written script must give the recorded run: every kept state answer the same."""
    out = tempfile.mkdtemp(prefix="flightsim-replay-")
    commands = "".join(line.replace("$OUT", out) + "\n" for line in lines)
    run = subprocess.run([FLIGHTSIM, "--headless", *args.split()], input=commands, capture_output=True, text=True)
    shutil.rmtree(out, ignore_errors=True)
    replayed = [json.loads(answer) for answer, line in zip(run.stdout.splitlines(), lines) if line == "state"]
    recorded = [answer for line, answer in sent if line == "state"]
    missing = [state for state in replayed if state not in recorded]
    assert not missing, f"{name}: the script does not replay the recorded run: {missing[0]}"
    assert replayed and replayed[-1] == [a for l, a in sent if l == "state"][-1], f"{name}: the last state differs"


if __name__ == "__main__":
    main()
