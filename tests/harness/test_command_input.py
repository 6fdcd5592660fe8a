"""What the harness takes as commands, and what it refuses: command sources that cannot be read,
lines too long to hold, numbers that are not plain decimals, waits beyond the longest, blanks
after the last argument, and keys beyond the 15 the buffer holds."""
import json
import os
import resource
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import FLIGHTSIM, Run, check, passed, tempdir  # noqa: E402

checks = 0
LONGEST_LINE = 65536
LONGEST_QUOTE = 80


def run_with_rusage(args, stdin=None, input_bytes=None):
    """Runs the program; returns (status, stdout, stderr, peak memory in kB)."""
    proc = subprocess.Popen([FLIGHTSIM, *args], stdin=stdin if stdin is not None else subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = proc.communicate(input=input_bytes, timeout=60)
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return proc.returncode, out, err, usage.ru_maxrss


# Command sources: a folder and a file that cannot be read are refused with status 2 and a
# message; an endless line (/dev/zero) ends the run with one short error answer and status 2,
# without reading it into memory.
folder = tempdir()
unreadable = os.path.join(folder, "locked")
with open(unreadable, "w") as f:
    f.write("end\n")
os.chmod(unreadable, 0)
sources = [  # (what, arguments, standard input, root may read it anyway)
    ("--commands naming a folder", ["--headless", "--commands", folder], None, False),
    ("standard input a folder", ["--headless"], folder, False),
    ("--commands a missing file", ["--headless", "--commands", folder + "/none"], None, False),
    ("--commands a file that gives a read error", ["--headless", "--commands", "/proc/self/mem"], None, False),
    ("--commands a file without read permission", ["--headless", "--commands", unreadable], None, True),
]
for what, args, stdin_path, root_reads in sources:
    if root_reads and os.geteuid() == 0:
        print(f"SKIPPED: {what}: root reads it anyway")
        continue
    stdin = os.open(stdin_path, os.O_RDONLY) if stdin_path else None
    status, out, err, _ = run_with_rusage(args, stdin=stdin, input_bytes=None if stdin else b"")
    check(status == 2 and b"flightsim:" in err and out == b"", f"{what}: status {status}, {err!r} {out[:100]!r}")
    checks += 1

status, out, err, peak = run_with_rusage(["--headless", "--commands", "/dev/zero"])
answers = out.splitlines()
check(status == 2 and len(answers) == 1, f"/dev/zero: status {status}, {len(answers)} answers")
error = json.loads(answers[0])["error"]
check(str(LONGEST_LINE) in error and len(error) < 200 + 6 * LONGEST_QUOTE, f"/dev/zero: a short answer: {len(error)}")
check(peak < 100_000, f"/dev/zero: memory stays small: {peak} kB")
checks += 3

# The longest line is taken (here an unknown command, quoted at most 80 characters); one byte more
# ends the run, and what follows is not read.
lines = [  # (line, status, answers, what the answer says)
    ("x" * LONGEST_LINE, 2, 3, "unknown command"),
    ("x" * (LONGEST_LINE + 1), 2, 1, f"longer than {LONGEST_LINE}"),
    ("wait " + "1" * (LONGEST_LINE - 5), 2, 3, "bad time"),  # too large to be finite
]
for line, want_status, want_answers, says in lines:
    run = Run([line, "state", "end"])
    check(run.status == want_status and len(run.answers) == want_answers,
          f"a line of {len(line)}: status {run.status}, {len(run.answers)} answers")
    error = run.answers[0]["error"]
    check(says in error and len(error) < 200, f"a line of {len(line)}: {error[:120]}... ({len(error)})")
    checks += 2

# Numbers: decimal only, the same rules for wait and --clock-start.
bad_numbers = ["0x10", "nan", "NaN", "inf", "-inf", "infinity", "1e999", ".5", "5.", "1e", "1e+", "--1",
               "++1", "+-1", "1_000", "1,5", "0x1p3", "5s", "１"]
good_numbers = [("2", 2.0), ("+1.5", 1.5), ("2e0", 2.0), ("15E-1", 1.5), ("-3", 0.0), ("0.25", 0.25)]
run = Run([f"wait {n}" for n in bad_numbers] + ["end"])
check(run.status == 2 and [a["ok"] for a in run.answers] == [False] * len(bad_numbers) + [True],
      f"bad waits refused: {run.answers}")
check(all("bad time" in a["error"] for a in run.answers[:-1]), "each says its time is bad")
checks += 2
for text, seconds in good_numbers:
    run = Run([f"wait {text}", "end"])
    plain = Run([f"wait {seconds!r}", "end"])  # the same time written plainly
    check(run.status == 0 and run.answers[0]["ok"] and run.answers == plain.answers,
          f"wait {text}: {run.answers}, not {plain.answers}")
    checks += 1
for text in bad_numbers + ["86400", "-1", "99999", ""]:
    proc = subprocess.run([FLIGHTSIM, "--headless", "--clock-start", text], input="end\n", capture_output=True,
                          text=True, timeout=60)
    check(proc.returncode == 2 and "--clock-start" in proc.stderr and proc.stdout == "",
          f"--clock-start {text}: status {proc.returncode}, {proc.stderr[:200]}")
    checks += 1
for text in ("0", "86399.999", "4.32e4", "+100"):
    proc = subprocess.run([FLIGHTSIM, "--headless", "--clock-start", text], input="end\n", capture_output=True,
                          text=True, timeout=60)
    check(proc.returncode == 0, f"--clock-start {text}: status {proc.returncode}, {proc.stderr[:200]}")
    checks += 1

# Waits beyond the longest are refused with the limit named; up to it they are taken.
run = Run(["wait 1000001", "wait +1000000", "wait 1e7", "wait 1", "end"])
check([a["ok"] for a in run.answers] == [False, False, False, True, True] and
      all("at most 1000000 seconds" in a["error"] for a in run.answers[:3]), f"longest waits: {run.answers}")
checks += 1

# Trailing blanks: ignored after every command's last argument, kept in a text to type.
d = tempdir()
run = Run(["wait 1 ", "key a  ", "state \t", f"frames {d}/f  ", "wait +0.5", "frames off ", f"screenshot {d}/s.png ",
           "end "])
check(run.status == 0 and all(a["ok"] for a in run.answers), f"trailing blanks: {run.answers} {run.stderr}")
check(sorted(os.listdir(d)) == ["f", "s.png"], f"names without their blanks: {os.listdir(d)}")
checks += 2
# Leading blanks too: between a command and its argument, any number of blanks is one separator.
d = tempdir()
run = Run([f"frames   {d}/f", "wait +0.5", "frames  off", f"screenshot \t {d}/s.png", "end"], cwd=d)
check(run.status == 0 and all(a["ok"] for a in run.answers), f"leading blanks: {run.answers} {run.stderr}")
check(sorted(os.listdir(d)) == ["f", "s.png"], f"no folder ' off' and names without their blanks: {os.listdir(d)}")
checks += 2
run = Run(["type abcdefghijklm   ", "end"])  # 13 letters and 3 blanks: one more than the buffer holds
check(run.answers[0] == {"ok": True, "dropped": 1}, f"type keeps its trailing blanks: {run.answers[0]}")
checks += 1

# Keys beyond the buffer: the answer says how many were dropped, and only when some were.
keys = [  # (commands, the last answer)
    (["key " + " ".join("abcdefghijklmno")], {"ok": True}),
    (["key " + " ".join("abcdefghijklmnop")], {"ok": True, "dropped": 1}),
    (["key a b c", "type " + "x" * 12], {"ok": True}),
    (["key a b c", "type " + "x" * 20], {"ok": True, "dropped": 8}),
    (["type " + "y" * 40], {"ok": True, "dropped": 25}),
    (["type " + "y" * 15, "key up down"], {"ok": True, "dropped": 2}),
]
for commands, last in keys:
    run = Run(commands + ["end"])
    check(run.answers[-2] == last, f"{commands}: {run.answers[-2]}, not {last}")
    checks += 1

passed("command input", checks)
