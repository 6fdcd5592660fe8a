"""The harness's command protocol: one JSON answer per command, errors for bad input, and the
same commands giving the same answers and pictures, byte for byte."""
import filecmp
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import Run, check, passed, tempdir  # noqa: E402

checks = 0

# Every bad input answers with its line number and the run goes on; the exit status becomes 2.
bad = [
    "# a comment, counted as a line",
    "",
    "fly now",                  # line 3: unknown command
    "key",                      # line 4: no key
    "key up sideways",          # line 5: bad name, nothing queued
    "key ab",                   # line 6
    "wait",                     # line 7
    "wait soon",                # line 8
    "wait +-1",                 # line 9
    "type",                     # line 10
    "screenshot",               # line 11
    "screenshot /nonexistent-dir/x.png",  # line 12
    "state now",                # line 13
    "frames",                   # line 14
    "wait +0.5",                # line 15: fine
    "end",
]
run = Run(bad)
errors = [a for a in run.answers if not a["ok"]]
check(len(run.answers) == 14, f"one answer per command: {run.raw}")
check([e["error"].split(":")[0] for e in errors] ==
      [f"line {n}" for n in (3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14)], f"line numbers: {errors}")
check(run.answers[-2]["ok"] and run.answers[-2]["time"] >= 0.5, "the wait after the errors")
check(run.status == 2, f"a refused command makes the exit status 2, got {run.status}")
checks += 3

# A clean run ends with status 0; end of input acts as end.
run = Run(["wait 1", "state"])
check(run.status == 0, f"end of commands exits 0, got {run.status} {run.stderr}")
check(run.answers[0]["ok"] and 1 <= run.answers[0]["time"] < 1.1, f"wait answers its time: {run.answers[0]}")
state = run.answers[1]
check(state["ok"] and "scene" in state and "screen" in state, f"state: {state}")
check(set(state["screen"]) == {"background", "presetRowScan"}, "screen report")
checks += 3

# A wait whose time is not after now answers at once with the current time.
run = Run(["wait 2", "wait 1", "wait +0", "end"])
check(run.answers[1]["time"] == run.answers[0]["time"] == run.answers[2]["time"], f"{run.answers}")
checks += 1

# Queued keys beyond the buffer are dropped; a line with a bad name queues nothing.
run = Run(["key a b c", "type hello world", "text", "end"])
check(all(a["ok"] for a in run.answers), f"{run.answers}")
check(len(run.answers[2]["rows"]) == 25 and all(len(r) == 80 for r in run.answers[2]["rows"]), "text rows")
checks += 2

# Determinism: the same commands give the same answers and the same screenshots.
pictures = []
for _ in range(2):
    d = tempdir()
    cmds = ["wait 3", "key 1", "wait +2", "key left left space", "wait +1",
            f"screenshot {d}/a.png", f"frames {d}/frames", "key space", "wait +1", "frames off",
            "state", "end"]
    run = Run(cmds)
    check(run.status == 0, f"run status {run.status}: {run.stderr}")
    pictures.append((d, run.raw))
check(pictures[0][1] == pictures[1][1], "same answers")
check(filecmp.cmp(f"{pictures[0][0]}/a.png", f"{pictures[1][0]}/a.png", shallow=False), "same screenshot")
index = [open(f"{d}/frames/index.txt").read() for d, _ in pictures]
check(index[0] == index[1] and index[0], "same frames index")
frames = sorted(os.listdir(f"{pictures[0][0]}/frames"))
check(all(filecmp.cmp(f"{pictures[0][0]}/frames/{f}", f"{pictures[1][0]}/frames/{f}", shallow=False)
          for f in frames), "same frames")
checks += 4

# A commands file that cannot be read, and bad options: a message and exit status 2.
import subprocess  # noqa: E402
from harness import FLIGHTSIM  # noqa: E402
for args in (["--headless", "--commands", "/nonexistent/commands"], ["--bogus"], ["--scale", "0"],
             ["--headless", "--clock-start", "99999"], ["--commands", "x"]):
    proc = subprocess.run([FLIGHTSIM, *args], capture_output=True, text=True, timeout=60)
    check(proc.returncode == 2 and proc.stderr.strip(), f"{args}: status {proc.returncode}, stderr {proc.stderr!r}")
    checks += 1
proc = subprocess.run([FLIGHTSIM, "--help"], capture_output=True, text=True, timeout=60)
check(proc.returncode == 0 and "--headless" in proc.stdout, "--help")
proc = subprocess.run([FLIGHTSIM, "--version"], capture_output=True, text=True, timeout=60)
check(proc.returncode == 0 and proc.stdout.startswith("flightsim"), "--version")
checks += 2

passed("harness protocol", checks)
