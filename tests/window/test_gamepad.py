"""A gamepad alone plays the game, in a real window under Xvfb: SDL's virtual joystick stands in
for a controller (plugged in through the program's hidden test option), and the test presses its
buttons: A ends the title, the left shoulder starts a new game, a held d-pad left banks to the limit
(the window's repeat), X levels, the right trigger fires, Start pauses and goes on, Back asks to
quit, Y and A answer it, the left trigger leaves and A passes the farewell: status 0. The d-pad
held with A held banks and fires in turns, and banks on once A is let go. Unplugging while a
direction is held lets it go, and one plugged in again plays on."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, bank_seen, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
work = tempfile.mkdtemp(prefix="flightsim-gamepad-")
checks = 0


def harness_menu():
    shot = os.path.join(work, "harness-menu.png")
    proc = subprocess.run([FLIGHTSIM, "--headless"], input=f"wait 1\nkey a\nwait +1\nscreenshot {shot}\nend\n",
                          capture_output=True, text=True, timeout=120)
    check(proc.returncode == 0, f"the harness's menu: {proc.stderr}")
    subprocess.run(["convert", shot, "-filter", "point", "-resize", "640x700!", "-filter", "triangle", "-resize",
                    "640x480!", shot], check=True)
    return shot


def differing_pixels(a, b, fuzz="25%"):
    proc = subprocess.run(["compare", "-metric", "AE", "-fuzz", fuzz, a, b, "null:"], capture_output=True, text=True)
    return float(proc.stderr.split()[0])


def rgb_pixels(path, geometry):
    """The pixels of a part of a picture ("WxH+X+Y"), as (r, g, b) tuples."""
    raw = subprocess.run(["convert", path, "-crop", geometry, "+repage", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]


def shows_firing(path):
    """Whether the top line shows the guns' short "FIRING!!": white text at its left end and none
    just after it, where a longer message would go on."""
    def white(geometry):
        return sum(1 for r, g, b in rgb_pixels(path, geometry) if r > 200 and g > 200 and b > 200)
    return white("70x18+0+0") > 20 and white("28x18+72+0") == 0


def shot(game, name):
    path = os.path.join(work, name + ".png")
    game.screenshot(path)
    return path


menu = harness_menu()
pipe = os.path.join(work, "gamepad")
os.mkfifo(pipe)
display = Display("1024x768x24")
try:
    game = Game(display, FLIGHTSIM, "--scale", "1", "--test-gamepad", pipe, renderer=None)
    pad = open(pipe, "w", buffering=1)

    def press(button, hold=0.1, after=0.5):
        pad.write(f"button {button} down\n")
        time.sleep(hold)
        pad.write(f"button {button} up\n")
        time.sleep(after)

    time.sleep(1.0)
    # (a press in the title's hold or flash is read when the flash is over, up to 4 s later)
    for attempt in range(8):
        press("a", after=1.0)
        at_menu = differing_pixels(shot(game, "menu"), menu) < 300
        if at_menu:
            break
    check(at_menu, "A ends the title: the menu shows")
    press("leftshoulder", after=1.5)
    check(bank_seen(game, work) is not None, "the left shoulder starts a mission: the horizon shows")
    checks += 2

    press("dpleft", hold=2.0)
    bank = bank_seen(game, work)
    check(bank is not None and bank >= 45, f"a held d-pad left banks to the limit: {bank}")
    press("x", after=0.8)
    level = bank_seen(game, work)
    check(level is not None and abs(level) <= 2, f"X levels the plane: {level}")
    # (a trigger is an axis of the joystick from -32768 at rest to 32767 pulled)
    pad.write("axis righttrigger 32767\n")
    time.sleep(0.3)
    pad.write("axis righttrigger -32768\n")
    time.sleep(0.5)
    # The stick: pushed left past 30 % of its travel it is the left arrow, held.
    pad.write("axis leftx -20000\n")
    time.sleep(2.0)
    pad.write("axis leftx 0\n")
    time.sleep(0.5)
    stick = bank_seen(game, work)
    check(stick is not None and stick >= 45, f"the stick held left banks to the limit: {stick}")
    checks += 3

    # Held together, the d-pad and A take turns: the plane banks and fires (at half the pace
    # each), and banks on at the full pace once A is let go.
    press("x", after=0.8)
    pad.write("button dpleft down\n")
    time.sleep(0.05)
    pad.write("button a down\n")
    # (the guns' message lasts about a second after a shot: seen later, it is from a repeat;
    # the enemy's fire may put its own message there for a moment)
    time.sleep(1.1)
    # Looked for in screenshots until one shows it, for two seconds at most: on a busy machine a
    # few screenshots may all fall where no message is shown.
    fired, looked, deadline = False, 0, time.time() + 2.0
    while not fired and (looked < 5 or time.time() < deadline):
        fired = shows_firing(shot(game, f"both-{looked}"))
        looked += 1
    both = bank_seen(game, work)
    pad.write("button a up\n")
    time.sleep(1.5)
    after = bank_seen(game, work)
    pad.write("button dpleft up\n")
    time.sleep(0.3)
    check(fired, "with the d-pad held, a held A goes on firing")
    check(both is not None and both >= 15, f"with A held, the held d-pad left banks on: {both}")
    check(after is not None and after >= 45, f"A let go, the d-pad banks on to the limit: {after}")
    checks += 3

    # Unplugged with the d-pad held: the key is let go, so the bank goes no further; plugged in
    # again, the gamepad plays on.
    press("x", after=0.8)
    pad.write("button dpleft down\n")
    time.sleep(0.2)
    pad.write("unplug\n")
    time.sleep(1.5)
    unplugged = bank_seen(game, work)
    check(unplugged is not None and unplugged <= 15, f"unplugged while held, the bank stops: {unplugged}")
    pad.write("plug\n")
    time.sleep(0.5)
    press("dpleft", hold=2.0)
    plugged = bank_seen(game, work)
    check(plugged is not None and plugged >= 45, f"plugged in again, the d-pad banks once more: {plugged}")
    checks += 2

    press("start", after=0.8)
    paused_a, = [shot(game, "paused-a")]
    time.sleep(0.5)
    paused_b = shot(game, "paused-b")
    check(differing_pixels(paused_a, paused_b, "0%") == 0 and bank_seen(game, work) is None,
          "Start pauses: the ground is gone and nothing moves")
    press("start", after=0.8)
    check(bank_seen(game, work) is not None, "Start again: the mission goes on")
    checks += 2

    press("back", after=0.8)
    press("y", after=0.4)
    press("a", after=1.0)
    check(differing_pixels(shot(game, "menu-again"), menu) < 300, "Back, Y and A: back at the menu")
    pad.write("axis lefttrigger 32767\n")
    time.sleep(0.1)
    pad.write("axis lefttrigger -32768\n")
    time.sleep(0.8)
    shot(game, "farewell")
    # The program ends as A goes down, so the pipe may be gone before A is let go.
    pad.write("button a down\n")
    status, seconds = game.wait_exit(timeout=10)
    check(status == 0, f"the left trigger leaves and A passes the farewell: status 0, got {status}")
    checks += 2
    try:
        pad.close()
    except BrokenPipeError:
        pass
finally:
    display.stop()

print(f"gamepad: {checks} passed, 0 failed")
