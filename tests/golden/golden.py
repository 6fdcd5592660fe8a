#!/usr/bin/env python3
"""The pinned runs: fixed harness scripts whose every answer line and every picture must stay the
same, byte for byte, from one build to the next.

    golden.py FLIGHTSIM           compare each script's run with its digests; the first
                                  difference is printed and the status is 1
    golden.py FLIGHTSIM --update  write the digests anew (for a deliberate change of behaviour)

A script is scripts/NAME.txt: harness commands, where $OUT stands for a fresh folder for the
run's pictures, and a first line "#! ARGS" may give flightsim's options ($REPLAYS in them is the
folder of the replays kept as fixtures: a replay made by an earlier version must play the same). Its digests are
digests/NAME.sha256, one line per fact of the run, in order: the SHA-256 of each answer line, the
exit status, then each picture the run wrote (screenshots and every `frames` picture, by name)
as the SHA-256 of its size, palette and pixels once decoded (so a new libpng or zlib changes
nothing), and each frames index as the SHA-256 of its bytes."""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image  # Debian's python3-pil

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "scripts")
DIGESTS = os.path.join(HERE, "digests")
REPLAYS = os.path.join(HERE, "replays")
# A run that takes longer than this in real time has stopped answering.
RUN_TIMEOUT = 600


class Damaged(Exception):
    pass


def picture_digest(path):
    """The SHA-256 of an 8-bit palette PNG's width, height, palette and pixels."""
    try:
        with Image.open(path) as picture:
            picture.load()
            if picture.format != "PNG" or picture.mode != "P":
                raise Damaged(f"{path}: not a palette PNG ({picture.format}, {picture.mode})")
            width, height = picture.size
            palette = bytes(picture.getpalette("RGB"))
            pixels = picture.tobytes()
    except (OSError, SyntaxError) as error:
        raise Damaged(f"{path}: {error}") from error
    return hashlib.sha256(struct.pack(">II", width, height) + palette + pixels).hexdigest()


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def read_script(name):
    with open(os.path.join(SCRIPTS, name + ".txt")) as file:
        lines = file.read().splitlines()
    args = lines[0][2:].replace("$REPLAYS", REPLAYS).split() if lines and lines[0].startswith("#! ") else []
    return args, lines


def run_script(flightsim, name):
    """Runs one script; returns its digest lines and the answer line behind each answer digest."""
    args, lines = read_script(name)
    out = tempfile.mkdtemp(prefix="flightsim-golden-")
    try:
        commands = "".join(line.replace("$OUT", out) + "\n" for line in lines)
        proc = subprocess.run([flightsim, "--headless", *args], input=commands.encode(), capture_output=True,
                              timeout=RUN_TIMEOUT)
        answers = proc.stdout.split(b"\n")
        if answers and answers[-1] == b"":
            answers.pop()
        facts, shown = [], []
        for number, answer in enumerate(answers, 1):
            facts.append(f"answer {number} {sha256(answer)}")
            shown.append(answer.replace(out.encode(), b"$OUT").decode(errors="replace"))
        facts.append(f"exit {proc.returncode}")
        shown.append(proc.stderr.decode(errors="replace").strip())
        for folder, _, files in sorted(os.walk(out)):
            for file in sorted(files):
                path = os.path.join(folder, file)
                relative = os.path.relpath(path, out)
                if file.endswith(".png"):
                    facts.append(f"picture {relative} {picture_digest(path)}")
                else:
                    with open(path, "rb") as data:
                        facts.append(f"file {relative} {sha256(data.read())}")
                shown.append("")
        return facts, shown
    finally:
        shutil.rmtree(out, ignore_errors=True)


def script_names():
    return sorted(name[:-4] for name in os.listdir(SCRIPTS) if name.endswith(".txt"))


def compare(flightsim, name):
    """None when the run matches its digests, else what differs first."""
    facts, shown = run_script(flightsim, name)
    try:
        with open(os.path.join(DIGESTS, name + ".sha256")) as file:
            expected = file.read().splitlines()
    except OSError as error:
        return f"no digests for {name}: {error}"
    for line, (got, want) in enumerate(zip(facts, expected), 1):
        if got != want:
            what = shown[line - 1]
            return (f"{name}: line {line} of digests/{name}.sha256 differs\n  expected {want}\n  got      {got}" +
                    (f"\n  the run's line: {what}" if what else ""))
    if len(facts) != len(expected):
        line = min(len(facts), len(expected)) + 1
        return (f"{name}: the run gives {len(facts)} facts, the digests hold {len(expected)}; from line {line}:\n"
                f"  expected {expected[line - 1] if line <= len(expected) else '(nothing)'}\n"
                f"  got      {facts[line - 1] if line <= len(facts) else '(nothing)'}")
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("flightsim")
    parser.add_argument("--update", action="store_true", help="write the digests anew")
    parser.add_argument("names", nargs="*", help="only these scripts (default: all)")
    args = parser.parse_args()
    names = args.names or script_names()
    if args.update:
        os.makedirs(DIGESTS, exist_ok=True)
        for name in names:
            facts, _ = run_script(args.flightsim, name)
            path = os.path.join(DIGESTS, name + ".sha256")
            with open(path + ".new", "w") as file:
                file.write("".join(fact + "\n" for fact in facts))
            os.replace(path + ".new", path)
            print(f"{name}: {len(facts)} facts written to {os.path.relpath(path)}")
        return 0
    failed = 0
    for name in names:
        try:
            difference = compare(args.flightsim, name)
        except (Damaged, OSError, subprocess.TimeoutExpired, zlib.error) as error:
            difference = f"{name}: {error}"
        if difference:
            print("FAILED:", difference, file=sys.stderr)
            failed += 1
        else:
            print(f"{name}: the same as pinned")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
