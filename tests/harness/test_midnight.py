"""Through midnight: the clock restarts at 0 there, and the game must go on. One run's clock starts
a tenth of a second before midnight, so midnight falls in the title; in the others it falls in
the middle of a mission, at every phase of a frame, so that some frame's wait on the clock begins
in the last tick of the day and can only end by noticing midnight. Either way the mission runs
on: time advances, pictures keep coming, the mission's state keeps changing."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import Run, check, passed, tempdir  # noqa: E402

MIDNIGHT = 86400.0
checks = 0
# A frame lasts about 0.11 s; starts 0.02 s apart put its wait at every phase against midnight.
for clock_start in [86399.9] + [86390.0 + 0.02 * k for k in range(7)]:
    to_midnight = MIDNIGHT - clock_start
    frames = tempdir()
    # Title, menu, a mission; then a second of frames recorded after midnight, a state on either
    # side of that second.
    after = max(to_midnight, 6.0) + 0.5
    run = Run(["wait 3", "key a", "wait 4", "key 1", f"wait {after}", "state", f"frames {frames}",
               f"wait {after + 1.0}", "frames off", "state", "end"], clock_start=clock_start)
    check(run.status == 0, f"clock start {clock_start}: status {run.status}, {run.stderr}")
    first, second = run.answers[5], run.answers[9]
    check(first["scene"] == "mission" and second["scene"] in ("mission", "victory", "defeat"),
          f"clock start {clock_start}: in a mission after midnight: {first['scene']}, {second['scene']}")
    # A wait is answered at the first poll at or after its time.
    check(first["time"] >= after and second["time"] >= after + 1.0, f"clock start {clock_start}: time advances")
    changed = (first["mission"] != second["mission"]) or (first["enemies"] != second["enemies"])
    check(changed, f"clock start {clock_start}: the mission's state changes after midnight")
    with open(os.path.join(frames, "index.txt")) as index:
        shown = len(index.read().splitlines())
    # A frame lasts about a tenth of a second; a stuck wait shows no new picture at all.
    check(shown >= 5, f"clock start {clock_start}: pictures keep coming after midnight, {shown} in a second")
    checks += 5
    print(f"clock start {clock_start:.2f}: midnight at {to_midnight:.2f} s, {shown} pictures in the second "
          f"after {after:.2f} s")
passed("midnight", checks)
