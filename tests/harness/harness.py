"""Runs flightsim in the headless harness and reads its answers."""
import json
import os
import subprocess
import sys
import tempfile

FLIGHTSIM = sys.argv[1] if len(sys.argv) > 1 else "flightsim"


class Run:
    """One finished harness run: its answers (parsed JSON lines), exit status and stderr."""

    def __init__(self, commands, clock_start=None, extra_args=()):
        args = [FLIGHTSIM, "--headless", *extra_args]
        if clock_start is not None:
            args += ["--clock-start", str(clock_start)]
        text = "\n".join(commands) + "\n"
        proc = subprocess.run(args, input=text, capture_output=True, text=True, timeout=600)
        self.status = proc.returncode
        self.stderr = proc.stderr
        self.raw = proc.stdout
        self.answers = [json.loads(line) for line in proc.stdout.splitlines()]


def check(condition, message):
    if not condition:
        print("FAILED:", message, file=sys.stderr)
        sys.exit(1)


def tempdir():
    return tempfile.mkdtemp(prefix="flightsim-test-")


def passed(name, count):
    print(f"{name}: {count} passed, 0 failed")
