"""Replays in the harness: each pinned run recorded with --record, then watched with --replay and
the same commands less the keys, gives the same answers (the time included) and the same
pictures, byte for byte, twice over; the replay owns the keys; bad, later and cut files are told;
a recording cut by SIGKILL plays to its cut, and one ended by SIGTERM is put in place."""
import json
import os
import random
import signal
import subprocess
import sys
import time

import harness
from harness import check

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "..", "golden", "scripts")
KEY_COMMANDS = ("key", "type", "press", "release")
# What a replay's answers add (the end) or lose (repeats of held keys dropped by a full buffer,
# which a replay never has to drop: it gives back only the keys the buffer took).
REPLAY_ONLY_FIELDS = ("replayEnded", "dropped")


def run(args, commands, cwd=None, timeout=600):
    proc = subprocess.run([harness.FLIGHTSIM, "--headless", *args], input="".join(c + "\n" for c in commands),
                          capture_output=True, text=True, timeout=timeout, cwd=cwd)
    return proc.returncode, proc.stdout.splitlines(), proc.stderr


def script(name):
    with open(os.path.join(SCRIPTS, name)) as f:
        lines = f.read().splitlines()
    args = lines[0][3:].split() if lines and lines[0].startswith("#! ") else []
    return args, [line for line in lines if not line.startswith("#")]


def files_under(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def comparable(line):
    answer = json.loads(line)
    for field in REPLAY_ONLY_FIELDS:
        answer.pop(field, None)
    return answer


def check_pinned_runs_replay_exactly():
    # The pinned runs that play a game (not the ones that watch a kept replay).
    names = sorted(n for n in os.listdir(SCRIPTS) if n.endswith(".txt") and "--replay" not in script(n)[0])
    check(len(names) >= 5, f"the pinned runs are missing: {names}")
    for name in names:
        args, commands = script(name)
        work = harness.tempdir()
        recording = os.path.join(work, "run.replay")
        rec_out = os.path.join(work, "recorded")
        os.mkdir(rec_out)
        status, recorded, stderr = run(args + ["--record", recording],
                                       [c.replace("$OUT", rec_out) for c in commands])
        check(status == 0, f"{name}: recording exited {status}: {stderr}")
        check(os.path.isfile(recording) and not os.path.exists(recording + ".part"),
              f"{name}: the recording was not put in place")
        # The same commands without the keys, which the replay gives itself.
        kept = [i for i, c in enumerate(commands) if c.split(" ")[0] not in KEY_COMMANDS]
        runs = []
        for attempt in ("first", "second"):
            play_out = os.path.join(work, attempt)
            os.mkdir(play_out)
            status, played, stderr = run(["--replay", recording],
                                         [commands[i].replace("$OUT", play_out) for i in kept])
            check(status == 0, f"{name}: replay exited {status}: {stderr}")
            runs.append((played, files_under(play_out)))
        check(runs[0] == runs[1], f"{name}: the same replay watched twice differs")
        played, pictures = runs[0]
        # Every command answered once, in order, up to where the game ended itself (the farewell's
        # answer is the last): the recording's answers at the kept commands.
        kept = [i for i in kept if i < len(recorded)]
        check(len(played) == len(kept), f"{name}: the replay gave {len(played)} answers to {len(kept)} commands")
        for number, (index, answer) in enumerate(zip(kept, played), 1):
            expected = comparable(recorded[index])
            check(comparable(answer) == expected,
                  f"{name}: command {commands[index]!r} (line {index + 1}) answered\n  {answer}\nwhere the "
                  f"recording answered\n  {recorded[index]}")
        check(pictures == files_under(rec_out),
              f"{name}: the replay's pictures differ from the recording's")
    return len(names)


def check_the_end_stands():
    """After the recording's last poll, a wait ends at once with the replay's end, and the game
    stands where it stopped; a game that ended itself ends again with its own exit answer."""
    work = harness.tempdir()
    recording = os.path.join(work, "r.replay")
    status, recorded, _ = run(["--record", recording], ["wait 3", "key enter", "wait 6", "key 1", "wait 9", "state",
                                                        "end"])
    check(status == 0, f"recording exited {status}")
    status, played, stderr = run(["--replay", recording], ["wait 100000", "state", "wait 200000", "text", "state"])
    check(status == 0, f"the replay exited {status}: {stderr}")
    answers = [json.loads(line) for line in played]
    check(answers[0].get("replayEnded") is True and answers[0]["time"] == json.loads(recorded[4])["time"],
          f"the long wait did not stop at the recording's end: {answers[0]}")
    check(answers[1] == json.loads(recorded[5]), f"the state at the end differs:\n{answers[1]}\n{recorded[5]}")
    check(answers[2].get("replayEnded") is True and answers[2]["time"] == answers[0]["time"],
          f"a later wait ran the game on: {answers[2]}")
    check(answers[4] == answers[1], "the game moved after the replay's end")

    # The farewell's Enter ends the game itself: the replay ends there with the same exit answer.
    _, commands = script("title_to_farewell.txt")
    farewell = os.path.join(work, "farewell.replay")
    status, recorded, _ = run(["--record", farewell], [c.replace("$OUT", work) for c in commands])
    check(status == 0 and '"exit":0' in recorded[-1], f"the farewell was not reached: {recorded[-1:]}")
    status, played, _ = run(["--replay", farewell], ["wait 100000"])
    check(status == 0, f"the farewell's replay exited {status}")
    check(comparable(played[-1]) == json.loads(recorded[-1]), f"{played[-1]} != {recorded[-1]}")
    return 2


def check_replay_owns_the_keys():
    work = harness.tempdir()
    recording = os.path.join(work, "r.replay")
    run(["--record", recording], ["wait 2"])
    for command in ("key enter", "type abc", "press up", "release up"):
        status, played, _ = run(["--replay", recording], ["wait 1", command, "state"])
        check(status == 2, f"{command!r} in a replay: exit {status}")
        refusal = json.loads(played[1])
        check(refusal["ok"] is False and "the replay owns the keys" in refusal["error"], f"{command!r}: {refusal}")
        check(json.loads(played[2])["ok"] is True, f"{command!r}: the replay stopped answering")
    return 4


def check_files_are_never_replaced():
    work = harness.tempdir()
    cases = [("taken.replay", "taken.replay", "already there"), ("cut.replay", "cut.replay.part", "already there")]
    for name, existing, said in cases:
        path = os.path.join(work, existing)
        with open(path, "w") as f:
            f.write("someone's file")
        status, answers, stderr = run(["--record", os.path.join(work, name)], ["wait 1"])
        check(status == 2 and said in stderr and not answers, f"--record over {existing}: {status} {stderr!r}")
        with open(path) as f:
            check(f.read() == "someone's file", f"{existing} was changed")
    proc = subprocess.run([harness.FLIGHTSIM, "--headless", "--record", os.path.join(work, "a"), "--replay",
                           os.path.join(work, "b")], capture_output=True, text=True, timeout=60)
    check(proc.returncode == 2 and "not both" in proc.stderr, f"--record with --replay: {proc.returncode}")
    return len(cases) + 1


def check_bad_files_are_told():
    work = harness.tempdir()
    good = os.path.join(work, "good.replay")
    run(["--record", good], ["wait 3", "key enter", "wait 4"])
    with open(good, "rb") as f:
        data = f.read()
    line_end = data.index(b"\n") + 1

    def changed(position, value):
        damaged = bytearray(data)
        damaged[position] ^= value
        return bytes(damaged)

    cases = [
        ("notes.txt", b"flight log\n", 2, "not a replay"),
        ("later.replay", b"flightsim replay 7\n" + data[line_end:], 2, "later version"),
        ("damaged.replay", changed(len(data) - 8, 0x10), 2, "damaged"),
        ("cut.replay", data[:len(data) - 3], 1, "cut short"),
        ("empty.replay", b"", 2, "not a replay"),
    ]
    for name, content, expected, said in cases:
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(content)
        status, answers, stderr = run(["--replay", path], ["wait 100000", "state"])
        check(status == expected and said in stderr and path in stderr,
              f"{name}: exit {status} (expected {expected}), told {stderr!r}")
        if expected == 2:
            check(not answers, f"{name}: something was played: {answers[:2]}")
        else:
            check(json.loads(answers[0]).get("replayEnded") is True, f"{name}: {answers[:1]}")
    # A folder and a pipe are told at once, without waiting for a writer.
    os.mkfifo(os.path.join(work, "pipe"))
    os.mkdir(os.path.join(work, "folder"))
    for name in ("pipe", "folder", "missing"):
        status, _, stderr = run(["--replay", os.path.join(work, name)], ["wait 1"], timeout=20)
        check(status == 2 and name in stderr, f"{name}: exit {status}, told {stderr!r}")
    return len(cases) + 3


def recording_process(path):
    return subprocess.Popen([harness.FLIGHTSIM, "--headless", "--record", path], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def check_signals():
    work = harness.tempdir()
    # SIGKILL: what was flushed (after each answer) stays in the .part file and plays to its cut.
    killed = os.path.join(work, "killed.replay")
    proc = recording_process(killed)
    proc.stdin.write("wait 3\nkey enter\nwait 5\n")
    proc.stdin.flush()
    proc.stdout.readline()
    proc.stdout.readline()
    last = json.loads(proc.stdout.readline())
    proc.send_signal(signal.SIGKILL)
    proc.wait(timeout=30)
    check(os.path.isfile(killed + ".part") and not os.path.exists(killed), "SIGKILL: the .part file is missing")
    status, answers, stderr = run(["--replay", killed + ".part"], ["wait 100000", "state"])
    check(status == 1 and "cut short" in stderr and "killed.replay.part" in stderr, f"SIGKILL: {status} {stderr!r}")
    check(json.loads(answers[0])["time"] == last["time"], f"the cut replay ends at {answers[0]}, not {last}")
    # SIGTERM while the harness waits for a command: an orderly end, the file put in place.
    for stop in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        path = os.path.join(work, f"stopped-{stop.name}.replay")
        proc = recording_process(path)
        proc.stdin.write("wait 2\n")
        proc.stdin.flush()
        proc.stdout.readline()
        proc.send_signal(stop)
        proc.communicate(timeout=30)
        check(proc.returncode == 0, f"{stop.name}: exit {proc.returncode}")
        check(os.path.isfile(path) and not os.path.exists(path + ".part"), f"{stop.name}: the replay is not in place")
        status, answers, stderr = run(["--replay", path], ["wait 100000"])
        check(status == 0, f"{stop.name}: its replay exited {status}: {stderr}")
    return 4


def gif_seconds(path):
    """The animated GIF's total duration as ImageMagick reads it."""
    delays = subprocess.run(["identify", "-format", "%T\n", path], capture_output=True, text=True, check=True,
                            timeout=120).stdout.split()
    return sum(int(d) for d in delays) / 100.0, len(delays)


def check_export():
    """--export writes the replay as an animated GIF that lasts as long as the span it shows."""
    work = harness.tempdir()
    victory = os.path.join(HERE, "..", "golden", "replays", "victory.replay")
    status, answers, _ = run(["--replay", victory], ["wait 100000"])
    end = json.loads(answers[0])["time"]
    cases = [([], None), (["--from", "5", "--to", "10.5"], 5.5), (["--from", "12"], end - 12)]
    for index, (span, expected) in enumerate(cases):
        gif = os.path.join(work, f"film-{index}.gif")
        proc = subprocess.run([harness.FLIGHTSIM, "--replay", victory, "--export", gif, *span], capture_output=True,
                              text=True, timeout=600, env={k: v for k, v in os.environ.items() if k != "DISPLAY"})
        check(proc.returncode == 0, f"--export {span}: exit {proc.returncode}: {proc.stderr}")
        seconds, pictures = gif_seconds(gif)
        check(pictures > 10, f"--export {span}: only {pictures} pictures")
        if expected is not None:
            check(abs(seconds - expected) <= 0.02, f"--export {span}: the GIF lasts {seconds} s, not {expected}")
        else:
            check(0 < end - seconds < 0.1, f"the whole replay's GIF lasts {seconds} s of {end}")
    # A cut replay is exported to its cut, and says so; nothing is written for a bad one or where
    # nothing can be written.
    with open(victory, "rb") as f:
        data = f.read()
    cut = os.path.join(work, "cut.replay")
    with open(cut, "wb") as f:
        f.write(data[:len(data) * 2 // 3])
    proc = subprocess.run([harness.FLIGHTSIM, "--replay", cut, "--export", os.path.join(work, "cut.gif")],
                          capture_output=True, text=True, timeout=600)
    check(proc.returncode == 1 and "cut short" in proc.stderr and os.path.isfile(os.path.join(work, "cut.gif")),
          f"a cut replay's export: {proc.returncode} {proc.stderr!r}")
    for replay, out, expected in ((os.path.join(work, "cut.gif"), os.path.join(work, "x.gif"), 2),
                                  (victory, os.path.join(work, "no-such-folder", "x.gif"), 2),
                                  (victory, work, 2)):
        proc = subprocess.run([harness.FLIGHTSIM, "--replay", replay, "--export", out], capture_output=True, text=True,
                              timeout=600)
        check(proc.returncode == expected and proc.stderr.startswith("flightsim: "),
              f"--replay {replay} --export {out}: {proc.returncode} {proc.stderr!r}")
    leftovers = [n for n in os.listdir(work) if n.startswith(".") or n.endswith(".tmp")]
    check(not leftovers, f"temporary files left: {leftovers}")
    return len(cases) + 4


def check_a_minute_of_mission_is_small():
    """A minute of mission play with a key every quarter of a second takes at most 8 KB."""
    work = harness.tempdir()
    path = os.path.join(work, "minute.replay")
    chooser = random.Random(7)
    commands = ["wait 3", "key enter", "wait 5", "key 1", "wait 7"]
    for step in range(1, 241):
        commands += [f"key {chooser.choice(['up', 'down', 'left', 'right', 'space'])}", f"wait {7 + step / 4}"]
    commands.append("state")
    status, answers, _ = run(["--record", path], commands)
    check(status == 0 and json.loads(answers[-1])["scene"] == "mission", f"the minute was not flown: {answers[-1:]}")
    size = os.path.getsize(path)
    check(size <= 8192, f"a minute of mission play took {size} bytes")
    print(f"a minute of mission play with a key every 0.25 s: {size} bytes")
    return 1


if __name__ == "__main__":
    start = time.monotonic()
    count = 0
    for check_group in (check_pinned_runs_replay_exactly, check_the_end_stands, check_replay_owns_the_keys,
                        check_files_are_never_replaced, check_bad_files_are_told, check_signals, check_export,
                        check_a_minute_of_mission_is_small):
        count += check_group()
    harness.passed("replays", count)
