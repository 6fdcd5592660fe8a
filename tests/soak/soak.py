#!/usr/bin/env python3
"""A soak of the whole game in the headless harness: a player who presses keys at random from
everything a player can press, and between them steers towards the enemies and fires when one is
in the sight. It passes the title, picks from the menu (now and then the help, now and then
Exit, which ends the program and starts it again), answers every text entry, quits missions with
answers of every kind, and plays on through victories and defeats.

Every command must be answered by one line of JSON, the program must never die except through
the farewell (and then with status 0), and each choice must lead where the game says it leads:
"1" at the menu to a mission, "2" to the help, a quit answer of "y" to the menu, a victory to
the next level, a defeat through "Press enter..." to the menu.

    soak.py FLIGHTSIM [--seconds S] [--seed N] [--no-exit] [--memory FILE]

--seconds is virtual time across all the runs; --memory samples the process's resident memory
(VmRSS) once a virtual minute and writes the samples as JSON (use it with --no-exit, so one
process lives the whole soak)."""
import argparse
import json
import os
import random
import select
import subprocess
import sys
import tempfile
import time

# A command not answered within this much real time counts as unanswered.
ANSWER_TIMEOUT = 300.0

# Mission steps: a little more than one frame (a 0.05 s wait on a clock that ticks every 0.055 s),
# so most frames see one key.
FRAME_STEP = 0.11
# How long a scene may take to lead where the last choice leads, in virtual seconds. The
# interludes draw for a few seconds and the title finishes its flash before it reads a key.
EXPECTATION_DEADLINE = 30.0

MISSION_KEYS = ["up", "down", "left", "right", "space", "l", "L", "p", "P", "x", "X", "_",
                "a", "q", "z", "H", "K", "M", "0", "5", "9", "enter", "backspace", "escape", "tab"]
OTHER_KEYS = ["a", "b", "4", "9", "left", "escape", "backspace", "tab", "space", "Z"]

# Answers to the quit question: (typed text, whether the game quits). Only a line whose answer
# lower-cases to "y" quits; a rejected line ("Redo from start") asks again.
QUIT_ANSWERS = [("y", True), ("Y", True), ("   y  ", True), ('"y"', True), ('"Y"  ', True),
                ("n", False), ("", False), ("yes", False), ("no", False), ('"y "', False),
                ("yy", False), ("y" * 40, False), ("\ty", True)]
REJECTED_ANSWERS = ["a,b", '"y" x', ",", '"n" ,']


class Failure(Exception):
    pass


class Process:
    """flightsim --headless on pipes: one command out, one JSON line back."""

    def __init__(self, flightsim, clock_start=None, extra_args=()):
        args = [flightsim, "--headless", *extra_args]
        if clock_start is not None:
            args += ["--clock-start", str(clock_start)]
        self.stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr,
                                     bufsize=0)
        self.buffer = b""
        self.commands = 0

    @property
    def pid(self):
        return self.proc.pid

    def _read_line(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure("a command was not answered within %.0f s" % timeout)
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise Failure("the program ended without answering: status %s, stderr: %s"
                              % (self.proc.wait(), self.error_text()))
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line

    def send(self, text):
        try:
            self.proc.stdin.write((text + "\n").encode())
        except BrokenPipeError:
            raise Failure("the program stopped reading commands: status %s, stderr: %s"
                          % (self.proc.wait(), self.error_text()))
        self.commands += 1

    def answer(self, text="the last command", timeout=ANSWER_TIMEOUT):
        line = self._read_line(timeout)
        try:
            answer = json.loads(line)
        except ValueError:
            raise Failure("not JSON: %r (for %r)" % (line[:200], text))
        if not answer.get("ok"):
            raise Failure("refused: %s (for %r)" % (answer, text))
        return answer

    def command(self, text):
        self.send(text)
        return self.answer(text)

    def error_text(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")[-4000:]

    def finish(self):
        """After the farewell: the program must end by itself with status 0 and nothing on stderr."""
        self.proc.stdin.close()
        try:
            status = self.proc.wait(timeout=ANSWER_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise Failure("the program did not end after the farewell")
        if status != 0:
            raise Failure("exit status %d after the farewell, stderr: %s" % (status, self.error_text()))
        if self.error_text().strip():
            raise Failure("the program wrote to stderr: " + self.error_text())

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def resident_kilobytes(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Failure("no VmRSS for process %d" % pid)


class Counts(dict):
    def add(self, name):
        self[name] = self.get(name, 0) + 1


def steering_key(state, fire=True):
    """The key that turns towards the live enemy nearest the heading, brings it to the sight's
    height, and fires once it is in the sight; None when nothing needs doing this frame."""
    mission = state["mission"]
    heading = mission["heading"]
    live = [e for e in state["enemies"] if e["status"] != 0]
    if not live:
        return None
    target = min(live, key=lambda e: abs(e["bearing"] - heading))
    offset = target["bearing"] - heading
    if fire and abs(offset) <= 1 and 130 <= target["screenY"] <= 170:
        return "space"
    bank = mission["bank"]
    # Larger bearings lie to the left: the left arrow banks left and turns to larger ones.
    wanted_bank = 0 if abs(offset) <= 1 else (10 if offset > 0 else -10)
    if bank < wanted_bank:
        return "left"
    if bank > wanted_bank:
        return "right"
    if abs(offset) <= 10:
        # Enemies drift down while the horizon is low on the screen, up while it is high.
        horizon = mission["horizonY"]
        if target["screenY"] < 130 and horizon <= 190:
            return "down"
        if target["screenY"] > 170 and horizon >= 110:
            return "up"
        if 130 <= target["screenY"] <= 170 and not 110 <= horizon <= 190:
            return "up" if horizon > 190 else "down"
    return None


class Player:
    """Plays one run of the program, choosing by its own seeded chance."""

    def __init__(self, process, chance, counts, allow_exit):
        self.process = process
        self.chance = chance
        self.counts = counts
        self.allow_exit = allow_exit
        self.scene = None
        self.state = None
        self.level = None
        self.expectation = None  # (acceptable scenes, deadline, what was done)
        self.level_after_menu = 1  # the level New Game plays
        self.ended = False

    # --- Talking to the program ---

    def wait(self, seconds):
        answer = self.process.command("wait +%g" % seconds)
        if "exit" in answer:
            if answer["exit"] != 0:
                raise Failure("the program ended with status %s" % answer["exit"])
            if self.scene != "farewell":
                raise Failure("the program ended in scene %s, not from the farewell" % self.scene)
            self.ended = True
        return answer

    def keys(self, *names):
        self.process.command("key " + " ".join(names))

    def type_line(self, text):
        """Types a line into a text entry, no more than the key buffer holds at a time, then Enter.
        A tab goes as its key, since `type` takes printable characters only."""
        pieces = text.split("\t")
        for number, piece in enumerate(pieces):
            if number > 0:
                self.keys("tab")
            for start in range(0, len(piece), 12):
                self.process.command("type " + piece[start:start + 12])
                self.wait(0.03)
        self.keys("enter")

    def text_rows(self):
        return self.process.command("text")["rows"]

    def now(self):
        return self.state["time"]

    def expect(self, scenes, what):
        self.expectation = (set(scenes), self.now() + EXPECTATION_DEADLINE, what)

    # --- Following the scenes ---

    def observe(self):
        self.state = self.process.command("state")
        scene = self.state["scene"]
        mission = self.state["mission"]
        if scene != self.scene:
            self.on_transition(self.scene, scene, mission)
            self.scene = scene
        if self.expectation:
            scenes, deadline, what = self.expectation
            if scene in scenes:
                self.expectation = None
            elif self.now() > deadline:
                raise Failure("after %s the game is in %s at %.2f s, expected %s"
                              % (what, scene, self.now(), sorted(scenes)))

    def on_transition(self, before, after, mission):
        self.counts.add("scene:" + after)
        if after == "mission":
            self.counts.add("missions")
            level = mission["level"]
            if before == "victory" and self.level is not None and level != self.level + 1:
                raise Failure("after a victory at level %d the next mission is level %d" % (self.level, level))
            if before == "menu" and level != self.level_after_menu:
                raise Failure("the mission after the menu is level %d, expected %d" % (level, self.level_after_menu))
            if mission["enemyCount"] != min(2 * level + 1, 30) or mission["health"] > 100 or mission["kills"] != 0:
                raise Failure("mission %d set up as %s" % (level, mission))
            self.level = level
            self.counts["highest level"] = max(self.counts.get("highest level", 0), level)
        if before == "mission" and after == "victory":
            self.counts.add("victories")
        if before == "mission" and after == "defeat":
            self.counts.add("defeats")
        if before == "mission" and after == "menu":
            self.counts.add("quits")
        if after == "menu":
            self.counts.add("menus")
            # A new game after a quit replays the level; after a defeat or at start it is level 1.
            # The help screen and the menu's own redraws change nothing.
            if before == "mission":
                self.level_after_menu = self.level
            elif before in ("defeat", "title", None):
                self.level_after_menu = 1
        if after == "help":
            self.counts.add("helps")

    # --- Choosing ---

    def step(self):
        self.observe()
        handler = getattr(self, "in_" + self.scene, None)
        if handler is None:
            raise Failure("unknown scene %r" % self.scene)
        handler()

    def in_title(self):
        # Now and then watch the title through a whole glide and flash before pressing a key.
        if self.chance.random() < 0.3:
            self.wait(self.chance.uniform(0.1, 8.0))
            return
        self.keys(self.chance.choice(["1", "a", "space", "enter", "escape", "up"]))
        self.expect(["menu"], "a key at the title")
        self.wait(0.2)

    def in_menu(self):
        r = self.chance.random()
        if r < 0.10:
            key, leads = self.chance.choice(OTHER_KEYS), "menu"
        elif r < 0.22:
            key, leads = "2", "help"
        elif r < 0.25 and self.allow_exit:
            key, leads = "3", "farewell"
        else:
            key, leads = "1", "mission"
        self.keys(key)
        self.expect([leads], "%r at the menu" % key)
        self.wait(0.2)
        if leads == "menu":
            self.observe()
            if self.scene != "menu":
                raise Failure("%r at the menu left it for %s" % (key, self.scene))

    def in_help(self):
        self.wait(self.chance.uniform(0.05, 1.0))
        self.keys(self.chance.choice(OTHER_KEYS + ["1", "2", "3"]))
        self.expect(["menu"], "a key at the help screen")
        self.wait(0.2)

    def in_farewell(self):
        self.answer_entry("Press enter...", ["menu", "farewell"])

    def in_defeat(self):
        self.answer_entry("Press enter...", ["menu"])

    def in_victory(self):
        self.answer_entry("Press enter to take off...", ["mission"])

    def answer_entry(self, prompt, leads):
        """A closing text entry: once its prompt shows, perhaps a rejected line first, then an
        accepted one."""
        if not any(row.startswith(prompt) for row in self.text_rows()):
            self.wait(0.25)  # the scene is still playing
            return
        if self.chance.random() < 0.2:
            self.type_line(self.chance.choice(REJECTED_ANSWERS))
            self.wait(0.05)
            rows = self.text_rows()
            if not any(row.startswith("Redo from start") for row in rows):
                raise Failure("a rejected line at %r did not say Redo from start: %s" % (prompt, rows))
        self.type_line(self.chance.choice(["", "ok", "  fine  ", '"quoted, comma"']))
        if self.scene == "farewell":
            self.wait(0.2)  # answered with the program's exit
            return
        self.expect(leads, "Enter at %r" % prompt)
        self.wait(0.2)

    def in_mission(self):
        rows = self.text_rows()
        if rows[0].startswith("Are you SURE you want to quit?"):
            self.answer_quit()
            return
        if any(row.startswith("Press any key to continue...") for row in rows):
            self.counts.add("pauses")
            self.wait(self.chance.uniform(0.0, 1.0))
            self.keys(self.chance.choice(OTHER_KEYS))
            self.wait(FRAME_STEP)
            return
        if self.chance.random() < 0.06:
            key = self.chance.choice(MISSION_KEYS)
            if key == "_":
                self.counts.add("freezes")
            self.keys(key)
            if key == "_":
                # Frozen a while, then another key lets the game go on.
                self.wait(self.chance.uniform(0.05, 2.0))
                self.keys(self.chance.choice(OTHER_KEYS))
        else:
            key = self.steer()
            if key:
                self.keys(key)
        self.wait(FRAME_STEP)

    def steer(self):
        return steering_key(self.state)

    def answer_quit(self):
        self.counts.add("quit questions")
        if self.chance.random() < 0.25:
            self.type_line(self.chance.choice(REJECTED_ANSWERS))
            self.wait(0.05)
            if not any(row.startswith("Redo from start") for row in self.text_rows()):
                raise Failure("a rejected quit answer did not say Redo from start")
        text, quits = self.chance.choice(QUIT_ANSWERS)
        self.type_line(text)
        self.wait(FRAME_STEP)
        self.observe()
        if quits and self.scene != "menu":
            raise Failure("the quit answer %r did not quit (scene %s)" % (text, self.scene))
        if not quits and self.scene == "menu":
            raise Failure("the quit answer %r quit" % text)


def run_soak(flightsim, seconds, seed, allow_exit=True, memory_file=None, log=None):
    """Plays until `seconds` of virtual time have passed over all runs; returns the counts."""
    chance = random.Random(seed)
    counts = Counts()
    played = 0.0
    samples = []
    while played < seconds:
        process = Process(flightsim)
        counts.add("runs")
        player = Player(process, chance, counts, allow_exit)
        next_sample = 0.0
        try:
            player.wait(0.5)
            while not player.ended:
                player.step()
                if memory_file and player.now() >= next_sample:
                    samples.append((played + player.now(), resident_kilobytes(process.pid)))
                    next_sample += 60.0
                if played + player.now() >= seconds:
                    break
                if log and process.commands % 20000 == 0:
                    log("%.0f s played, %s" % (played + player.now(), dict(counts)))
            run_time = player.now()
            if player.ended:
                process.finish()
                counts.add("exits")
            else:
                process.command("end")
                process.finish()
        finally:
            process.kill()
        counts["commands"] = counts.get("commands", 0) + process.commands
        played += run_time
    counts["virtual seconds"] = round(played, 1)
    if memory_file:
        with open(memory_file, "w") as out:
            json.dump({"samples": samples}, out)
        counts.update(memory_summary(samples, played))
    return counts


def memory_summary(samples, played, span=1200.0):
    """VmRSS over the first and the last twenty virtual minutes, in kB."""
    first = [kb for t, kb in samples if t < span]
    last = [kb for t, kb in samples if t >= played - span]
    if not first or not last:
        return {}
    return {"VmRSS kB first 20 min (min/max)": [min(first), max(first)],
            "VmRSS kB last 20 min (min/max)": [min(last), max(last)],
            "VmRSS kB growth (last max - first max)": max(last) - max(first)}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("flightsim")
    parser.add_argument("--seconds", type=float, default=7200.0, help="virtual seconds to play (default 7200)")
    parser.add_argument("--seed", type=int, default=1, help="seed for the player's own choices")
    parser.add_argument("--no-exit", action="store_true", help="never pick Exit: one process for the whole soak")
    parser.add_argument("--memory", metavar="FILE", help="sample VmRSS each virtual minute into FILE (JSON)")
    args = parser.parse_args()
    started = time.monotonic()
    try:
        counts = run_soak(args.flightsim, args.seconds, args.seed, allow_exit=not args.no_exit,
                          memory_file=args.memory, log=lambda s: print(s, flush=True))
    except Failure as failure:
        print("SOAK FAILED:", failure, file=sys.stderr)
        return 1
    counts["real seconds"] = round(time.monotonic() - started, 1)
    print(json.dumps(counts, sort_keys=True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
