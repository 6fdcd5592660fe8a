"""Focus, under Xvfb: in a mission, when another X client takes the focus, the game stands still
(the picture does not change, the processor idles, the title says "(paused)"), goes on when the
focus comes back, and a signal still ends it at once. With pause_when_unfocused = false the game
goes on while the window is away. (With no window manager SDL reports the focus gained when the
window is mapped; the other client takes it from there.)"""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, check, other_client_takes_focus  # noqa: E402

FLIGHTSIM = sys.argv[1]
TICKS = os.sysconf("SC_CLK_TCK")
checks = 0
work = tempfile.mkdtemp(prefix="flightsim-focus-")


def processor_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def same_picture(a, b):
    proc = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return float(proc.stderr.split()[0]) == 0


def into_a_mission(game):
    # A key in the title's hold or flash is read when the flash is over, up to 4 s later: tried
    # again until the mission runs.
    for attempt in range(6):
        game.keys("a")
        time.sleep(1.0)
        game.keys("1")
        time.sleep(1.5)
        a, b = os.path.join(work, "m1.png"), os.path.join(work, "m2.png")
        game.screenshot(a)
        time.sleep(0.3)
        game.screenshot(b)
        if not same_picture(a, b):  # a mission's picture moves; the menu's stands
            return
    check(False, "the mission did not start")


display = Display("1024x768x24")
try:
    game = Game(display, FLIGHTSIM, renderer=None)
    time.sleep(1.0)
    into_a_mission(game)
    other = other_client_takes_focus(display)
    time.sleep(0.5)
    check(game.title().endswith("(paused)"), f"the title says (paused): {game.title()!r}")
    first, last = os.path.join(work, "paused-1.png"), os.path.join(work, "paused-2.png")
    game.screenshot(first)
    used_before, start = processor_seconds(game.proc.pid), time.time()
    time.sleep(3.0)
    used = (processor_seconds(game.proc.pid) - used_before) / (time.time() - start)
    game.screenshot(last)
    check(same_picture(first, last), "the mission stands still while the window is away")
    check(used < 0.01, f"the paused game takes under 1 % of a core, took {100 * used:.2f} %")
    print(f"paused in a mission: the picture unchanged over 3 s, {100 * used:.2f} % of a core")
    checks += 3

    subprocess.run(["xdotool", "windowfocus", "--sync", str(game.window)], env=display.env, check=True)
    time.sleep(0.8)
    check(not game.title().endswith("(paused)"), f"the title is plain again: {game.title()!r}")
    back = os.path.join(work, "back.png")
    game.screenshot(back)
    check(not same_picture(last, back), "the mission goes on when the window has the focus again")
    checks += 2

    other.kill()
    other.wait()
    other = other_client_takes_focus(display)
    time.sleep(0.5)
    start = time.time()
    status, _ = game.end(signal.SIGTERM)
    seconds = time.time() - start
    check(status == 0 and seconds < 0.5, f"SIGTERM while paused ends with 0 at once: {status}, {seconds:.2f} s")
    print(f"SIGTERM while paused: ended in {seconds:.3f} s")
    other.kill()
    other.wait()
    checks += 1

    # Turned off in the settings: the game goes on behind another window.
    settings = os.path.join(display.config_home, "flightsim", "settings.ini")
    os.makedirs(os.path.dirname(settings), exist_ok=True)
    with open(settings, "w") as f:
        f.write("pause_when_unfocused = false\n")
    game = Game(display, FLIGHTSIM, renderer=None)
    time.sleep(1.0)
    into_a_mission(game)
    other = other_client_takes_focus(display)
    time.sleep(0.5)
    game.screenshot(first)
    time.sleep(1.0)
    game.screenshot(last)
    check(not same_picture(first, last) and "(paused)" not in game.title(),
          "pause_when_unfocused = false: the mission goes on while the window is away")
    game.end()
    other.kill()
    other.wait()
    checks += 1
finally:
    display.stop()

print(f"focus: {checks} passed, 0 failed")
