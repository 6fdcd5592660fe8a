"""Held keys: `press` and `release` in modelled time, with the PC keyboard's standard repeat
(the first repeat half a second after the press, then 10.9 a second). Seen through the game: the
quit question echoes every key it takes, so the time each repeat arrives can be read off its
answer line; and a held arrow banks the plane in flight. The last of two held keys repeats, a
release stops it, and the key held before does not take over."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import Run, passed  # noqa: E402
from pilot import Checks, Pilot  # noqa: E402

QUIT_QUESTION = "Are you SURE you want to quit?"
DELAY = 0.5
INTERVAL = 1 / 10.9
STEP = 0.005  # how often the answer line is read
# A key shows at the first read at or after its time; a command lands on the first poll at or
# after its own time, a millisecond or two late.
LATE = STEP + 0.007
check = Checks()


def repeats(key, pressed, until):
    """The key as pressed at `pressed`, then its repeats up to `until` (seconds into the case)."""
    times = [pressed]
    k = 0
    while pressed + DELAY + k * INTERVAL <= until:
        times.append(pressed + DELAY + k * INTERVAL)
        k += 1
    return [(key, t) for t in times]


# (what, commands at seconds into the case, how long the case is watched, the keys expected
# with their times)
CASES = [
    ("one key held 2 s", [(0.0, "press a"), (2.0, "release a")], 3.0,
     repeats("a", 0.0, 2.0)),
    ("the last of two held keys repeats; letting go of the other changes nothing",
     [(0.0, "press a"), (0.7, "press b"), (1.25, "release a"), (2.0, "release b")], 2.6,
     repeats("a", 0.0, 0.7) + repeats("b", 0.7, 2.0)),
    ("releasing the repeating key stops the repeats; the key held before does not take over",
     [(0.0, "press a"), (0.7, "press b"), (1.55, "release b"), (2.6, "release a")], 2.8,
     repeats("a", 0.0, 0.7) + repeats("b", 0.7, 1.55)),
    ("a key let go before the delay gives no repeat", [(0.0, "press c"), (0.45, "release c")], 1.5,
     [("c", 0.0)]),
]

pilot = Pilot()
pilot.to_menu()
pilot.new_game()

for what, commands, watched, expected in CASES:
    pilot.key("x")
    pilot.until_row(1, QUIT_QUESTION)
    start = pilot.state()["time"]
    seen = []  # (time, answer line) at every read
    pending = list(commands)
    while True:
        now = pilot.last_state["time"] - start
        while pending and pending[0][0] <= now + 1e-9:
            answer = pilot.command(pending.pop(0)[1])
            check(answer == {"ok": True}, f"{what}: the command is taken: {answer}")
        seen.append((now, pilot.rows()[1]))
        if now >= watched:
            break
        answer = pilot.wait(min(STEP, pending[0][0] - now) if pending else STEP)
        check("dropped" not in answer, f"{what}: nothing dropped: {answer}")
        pilot.state()
    line = seen[-1][1]
    check(line == "".join(key for key, _ in expected),
          f"{what}: the answer line is {line!r}, not {''.join(key for key, _ in expected)!r}")
    for count, (key, due) in enumerate(expected, start=1):
        shown = next(t for t, text in seen if len(text) >= count)
        check(due <= shown <= due + LATE, f"{what}: key {count} ({key}) due at {due:.4f} s shows at {shown:.4f} s")
    pilot.key("enter")
    pilot.wait(0.2)
    check(pilot.state()["scene"] == "mission", f"{what}: the mission goes on after the answer")

# A held arrow in flight: the bank grows by 5 with the press and with each repeat up to its
# limit of 50, one key taken a frame; after the release the bank stays where `l` sets it.
FRAME = 0.11  # a mission frame takes one clock tick or two
pilot.key("l")
pilot.wait(0.2)
check(pilot.state()["mission"]["bank"] == 0, f"levelled before the hold: {pilot.last_state['mission']}")
start = pilot.last_state["time"]
pilot.command("press left")
banks = []  # (seconds since the press, bank)
while not banks or banks[-1][0] < 2.0:
    pilot.wait(STEP)
    banks.append((pilot.state()["time"] - start, pilot.last_state["mission"]["bank"]))
pilot.command("release left")


def first_time(bank):
    return next(t for t, b in banks if b >= bank)


check(first_time(5) <= FRAME, f"the press banks at once: {banks[:5]}")
check(DELAY <= first_time(10) <= DELAY + FRAME + STEP, f"the first repeat at {DELAY} s: {first_time(10):.3f} s")
last_repeat = DELAY + 8 * INTERVAL
check(last_repeat <= first_time(50) <= last_repeat + FRAME + STEP,
      f"the eighth repeat at {last_repeat:.3f} s brings the bank to its limit: {first_time(50):.3f} s")
check(banks[-1][1] == 50, f"held on, the bank stays at its limit: {banks[-1]}")
pilot.key("l")
pilot.wait(0.2)
levelled = pilot.state()["mission"]["bank"]
pilot.wait(1.0)
check(levelled == 0 and pilot.state()["mission"]["bank"] == 0,
      f"after the release nothing repeats: bank {levelled}, then {pilot.last_state['mission']['bank']}")
pilot.end()

# Refusals: each answered with what is wrong, and the exit status becomes 2; the refused
# commands hold nothing (the last release finds no key held).
REFUSALS = [  # (commands, the error of the last answer)
    (["press"], "line 1: press needs a key name"),
    (["release"], "line 1: release needs a key name"),
    (["press a b"], "line 1: press takes one key name"),
    (["press nope"], "line 1: unknown key 'nope'"),
    (["release nope"], "line 1: unknown key 'nope'"),
    (["release a"], "line 1: key 'a' is not held"),
    (["press left", "press left"], "line 2: key 'left' is held already"),
    (["press a", "release a", "release a"], "line 3: key 'a' is not held"),
    (["press nope", "release nope", "press A", "release a"], "line 4: key 'a' is not held"),
]
for commands, error in REFUSALS:
    run = Run(commands + ["end"])
    check(run.status == 2 and run.answers[-2] == {"ok": False, "error": error},
          f"{commands}: status {run.status}, {run.answers[-2]}, not {error!r}")

passed("held keys", check.count)
