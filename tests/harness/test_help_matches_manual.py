"""--help names every option as the manual page does: the same options, each with the same
argument word (`--scale N`, not the parser's own `INT:INT in [1 - 16]`)."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import FLIGHTSIM, check, passed  # noqa: E402

MANUAL = os.path.join(os.path.dirname(__file__), "..", "..", "packaging", "flightsim.6")


def manual_options():
    """{option: argument} from the manual page's OPTIONS entries (the line after each .TP)."""
    text = open(MANUAL, encoding="utf-8").read()
    section = text.split("\n.SH OPTIONS\n", 1)[1].split("\n.SH ", 1)[0]
    options = {}
    for heading in re.findall(r"^\.TP\n(.*)$", section, re.MULTILINE):
        words = re.findall(r'"[^"]*"|\S+', heading.replace("\\-", "-"))[1:]  # after .B/.BI/.BR
        names = [w for w in words if w.startswith("-")]
        argument = " ".join(w.strip('" ') for w in words if not w.startswith("-") and w.strip('" ,'))
        for name in names:
            options[name] = argument
    return options


def help_options(text):
    """{option: argument} from --help's Options section, its defaults (`=36000`) left out."""
    section = text.split("Options:\n", 1)[1].split("\n\n", 1)[0]
    options = {}
    for line in section.splitlines():
        match = re.match(r"^  (-\S+)(?: (\S+))?", line)
        if not match:
            continue
        argument = (match.group(2) or "").split("=", 1)[0]
        for name in match.group(1).split(","):
            options[name] = argument
    return options


proc = subprocess.run([FLIGHTSIM, "--help"], capture_output=True, text=True, timeout=60)
check(proc.returncode == 0, f"--help: status {proc.returncode}")
shown = help_options(proc.stdout)
documented = manual_options()
check(len(documented) >= 10, f"the manual's options were not read: {documented}")
checks = 0
for name in sorted(set(shown) | set(documented)):
    check(name in shown, f"{name} is in the manual page but not in --help")
    check(name in documented, f"{name} is in --help but not in the manual page")
    check(shown[name] == documented[name],
          f"{name}: --help says {shown[name]!r}, the manual page {documented[name]!r}")
    checks += 1

passed("--help as the manual page", checks)
