"""The ways a harness run is cut short from outside. SIGINT, SIGTERM, SIGHUP (a closing terminal
or connection) and SIGQUIT, sent while pictures are being written, end it in order: status 0, the
pending wait answered, every picture left whole. Answers that cannot be written (standard output
closed, full, or a reader gone away with SIGPIPE ignored) end the run with a message on stderr and
status 1, and it reads no further."""
import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import FLIGHTSIM, check, passed, png_problem, tempdir  # noqa: E402

checks = 0

for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
    for tries in range(3):
        d = tempdir()
        proc = subprocess.Popen([FLIGHTSIM, "--headless"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        proc.stdin.write(f"frames {d}\nwait 100000\n")
        proc.stdin.flush()
        time.sleep(0.3 + 0.1 * tries)
        proc.send_signal(sig)
        out, err = proc.communicate(timeout=30)
        answers = [json.loads(line) for line in out.splitlines()]
        name = signal.Signals(sig).name
        check(proc.returncode == 0, f"{name}: status 0, got {proc.returncode}: {err}")
        check(len(answers) == 2 and answers[1]["ok"] and answers[1]["exit"] == 0, f"{name}: wait answered: {answers}")
        pictures = sorted(n for n in os.listdir(d) if n.endswith(".png"))
        bad = [(n, png_problem(os.path.join(d, n))) for n in pictures]
        check(pictures and not any(p for _, p in bad), f"{name}: every picture whole: {[b for b in bad if b[1]][:3]}")
        # The last picture, the one a signal could have cut, read through libpng (ImageMagick's
        # reader) as well, with its warnings taken as errors.
        last = subprocess.run(["convert", "-regard-warnings", os.path.join(d, pictures[-1]), "null:"],
                              capture_output=True, text=True)
        check(last.returncode == 0, f"{name}: libpng reads the last picture: {last.stderr}")
        check(not [n for n in os.listdir(d) if n.endswith(".tmp")], f"{name}: no temporary file left")
        with open(os.path.join(d, "index.txt")) as index:
            check(len(index.read().splitlines()) == len(pictures), f"{name}: the index lists every picture")
        checks += 6

# A stop signal while an answer waits to be written (the reader has stopped reading and the pipe
# is full): the write is cut short, and the run ends as the signal asks, with status 0 and only
# whole answers.
for sig in (signal.SIGTERM, signal.SIGHUP):
    proc = subprocess.Popen([FLIGHTSIM, "--headless"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    proc.stdin.write(b"text\n" * 300)  # some 600 kB of answers, far more than a pipe holds
    proc.stdin.flush()
    time.sleep(0.5)
    proc.send_signal(sig)
    out, err = proc.communicate(timeout=30)
    name = signal.Signals(sig).name
    check(proc.returncode == 0 and err == b"", f"{name} amid a blocked answer: status {proc.returncode}, {err!r}")
    lines = out.splitlines()
    check(0 < len(lines) < 300 and all(json.loads(line)["ok"] for line in lines),
          f"{name} amid a blocked answer: {len(lines)} whole answers")
    checks += 2

# Answers that cannot be written. (Python starts its children with SIGPIPE and SIGXFSZ at their
# default actions, so the program meets them as from a shell.)
cases = [  # (what, shell command with $F as the program)
    ("standard output closed", '"$F" --headless >&-'),
    ("standard output full", '"$F" --headless >/dev/full'),
    ("the reader gone", '"$F" --headless | head -c 0'),
]
commands = "wait 1\n" + "state\n" * 2000 + "end\n"
for what, command in cases:
    proc = subprocess.run(["bash", "-c", f'{command}; echo "status ${{PIPESTATUS[0]}}" >&2'],
                          env={**os.environ, "F": FLIGHTSIM}, input=commands, capture_output=True, text=True,
                          timeout=60)
    status_line = [line for line in proc.stderr.splitlines() if line.startswith("status ")]
    check(status_line and status_line[-1] == "status 1", f"{what}: status 1: {proc.stderr[-300:]}")
    check("flightsim: " in proc.stderr and ("answers" in proc.stderr), f"{what}: told on stderr: {proc.stderr}")
    checks += 2

passed("signals and streams", checks)
