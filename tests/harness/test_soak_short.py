"""A short soak: four virtual minutes of the random player with its steering (tests/soak/soak.py)
through title, menu, help, missions and their endings. Every command must be answered, the
program must never die but through the farewell, and every choice must lead where it should."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "soak"))
from harness import FLIGHTSIM, check, passed  # noqa: E402
from soak import Failure, run_soak  # noqa: E402

try:
    counts = run_soak(FLIGHTSIM, seconds=240, seed=20240)
except Failure as failure:
    check(False, str(failure))
print(counts)
check(counts["virtual seconds"] >= 240, f"the soak played its time: {counts}")
check(counts.get("missions", 0) >= 2 and counts.get("menus", 0) >= 1, f"missions and menus were played: {counts}")
ended = counts.get("victories", 0) + counts.get("defeats", 0) + counts.get("quits", 0)
check(ended >= 1, f"some mission came to an end: {counts}")
passed("short soak", 3)
