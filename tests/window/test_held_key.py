"""A held arrow in the window, under Xvfb: the window makes the repeats itself at the PC's rate
(the first after half a second, then 10.9 a second), whatever the desktop's own key repeat says.
With no repeats from the desktop, two seconds of a held left arrow bank the plane to its limit; with
a fast desktop repeat (fifteen key-downs in a third of a second), the same key banks it one step
only. The bank is read from the horizon's slope in the window's picture. And a key remapped in the
settings' [keys] section does its new action, and its old key no longer does.

The keys are sent to the window (xdotool --window): the X server makes no repeats of its own for
those, so the desktop's repeat is exactly what the test sends. (Under Xvfb `xset r` does not reach
the keyboard that xdotool's other way of sending keys uses.)"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, bank_seen, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
work = tempfile.mkdtemp(prefix="flightsim-held-key-")
checks = 0
def into_a_mission(game):
    # A key in the title's hold or flash is read when the flash is over, up to 4 s later: the keys
    # are sent again until the horizon shows (in a mission neither does anything).
    for attempt in range(6):
        game.keys("a")
        time.sleep(1.2)
        game.keys("1")
        time.sleep(1.5)
        if bank_seen(game, work) is not None:
            return
    check(False, "the mission did not start")


# (what is done, the key-downs the desktop sends, how long the arrow is held after them, the bank
# to see: at least, at most)
CASES = [
    ("no desktop repeat", 1, 2.0, 45, 50),
    ("a fast desktop repeat", 15, 0.0, 3, 12),
]
for what, downs, held, least, most in CASES:
    display = Display("1024x768x24")
    try:
        game = Game(display, FLIGHTSIM, "--scale", "1", renderer=None)
        time.sleep(1.0)
        into_a_mission(game)
        window = str(game.window)
        subprocess.run(["xdotool", "keydown", "--window", window, "--delay", "20", *["Left"] * downs],
                       env=display.env, check=True)
        time.sleep(held)
        subprocess.run(["xdotool", "keyup", "--window", window, "Left"], env=display.env, check=True)
        time.sleep(0.4)
        bank = bank_seen(game, work)
        game.end()
    finally:
        display.stop()
    check(bank is not None and least <= bank <= most + 3, f"{what}: the bank is {bank}, not {least} to {most} (see {work})")
    print(f"{what}: bank {bank:.1f}")
    checks += 1

# A typed line: the desktop's repeats of a letter bring their characters as text too, and those go
# with the repeats. At the quit question (the mission stands still while a line is typed) a key
# pressed once and the same key with fifteen desktop key-downs in a third of a second type the same.
display = Display("1024x768x24")
try:
    game = Game(display, FLIGHTSIM, "--scale", "1", renderer=None)
    time.sleep(1.0)
    into_a_mission(game)
    game.keys("x")
    time.sleep(0.5)
    window = str(game.window)
    once, repeated = os.path.join(work, "typed-once.png"), os.path.join(work, "typed-repeated.png")
    subprocess.run(["xdotool", "keydown", "--window", window, "a"], env=display.env, check=True)
    subprocess.run(["xdotool", "keyup", "--window", window, "a"], env=display.env, check=True)
    time.sleep(0.4)
    game.screenshot(once)
    game.keys("BackSpace")
    time.sleep(0.3)
    subprocess.run(["xdotool", "keydown", "--window", window, "--delay", "20", *["a"] * 15], env=display.env, check=True)
    subprocess.run(["xdotool", "keyup", "--window", window, "a"], env=display.env, check=True)
    time.sleep(0.4)
    game.screenshot(repeated)
    game.end()
finally:
    display.stop()
differ = float(subprocess.run(["compare", "-metric", "AE", once, repeated, "null:"], capture_output=True,
                              text=True).stderr.split()[0])
check(differ == 0, f"a letter with the desktop's repeats types once: {differ} pixels differ ({work})")
print("typed line: the desktop's repeats of a letter type nothing more")
checks += 1

# Remapped in the settings: Return levels, and l, whose action has gone to Return, does nothing.
display = Display("1024x768x24")
try:
    settings = os.path.join(display.config_home, "flightsim", "settings.ini")
    os.makedirs(os.path.dirname(settings))
    with open(settings, "w") as f:
        f.write("[keys]\nautolevel = Return\n")
    game = Game(display, FLIGHTSIM, "--scale", "1", renderer=None)
    time.sleep(1.0)
    into_a_mission(game)
    game.keys("Left", "Left", "Left", "Left", delay_ms=120)
    time.sleep(0.4)
    banked = bank_seen(game, work)
    game.keys("l")
    time.sleep(0.4)
    after_l = bank_seen(game, work)
    game.keys("Return")
    time.sleep(0.6)
    after_return = bank_seen(game, work)
    status, err = game.end()
finally:
    display.stop()
check(banked is not None and 15 <= banked <= 23, f"four left presses bank 20: {banked}")
check(after_l is not None and abs(after_l - banked) <= 3, f"l, remapped away, leaves the bank: {after_l}")
check(after_return is not None and abs(after_return) <= 2, f"Return, remapped to autolevel, levels: {after_return}")
check("warning" not in err, f"the remapping is taken without a warning: {err!r}")
print(f"remapped: banked {banked:.1f}, after l {after_l:.1f}, after Return {after_return:.1f}")
checks += 4

print(f"held key: {checks} passed, 0 failed")
