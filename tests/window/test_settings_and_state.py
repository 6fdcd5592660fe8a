"""The window's files across runs, under Xvfb: settings.ini is read (and never written), window.ini
remembers the window's size and place at each orderly end and the next run opens it there; options
on the command line win and are not saved; a damaged settings file gives one warning a line, naming
the file and the line, and the game runs on its defaults."""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, check, close_window  # noqa: E402

FLIGHTSIM = sys.argv[1]
checks = 0


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def read(path):
    with open(path) as f:
        return f.read()


display = Display("1600x1200x24")
try:
    settings = os.path.join(display.config_home, "flightsim", "settings.ini")
    state = os.path.join(display.state_home, "flightsim", "window.ini")
    write(settings, "; mine\nrenderer = software\n")

    # Each orderly end writes the window's state: SIGTERM, SIGINT, SIGHUP, the window closed.
    places = [(100, 50, 800, 600), (20, 30, 960, 720), (300, 200, 640, 480), (0, 0, 1024, 768)]
    ends = [("SIGTERM", signal.SIGTERM), ("SIGINT", signal.SIGINT), ("SIGHUP", signal.SIGHUP), ("closed", None)]
    for (x, y, w, h), (how, sig) in zip(places, ends):
        game = Game(display, FLIGHTSIM, "--verbose", renderer=None)
        time.sleep(0.8)
        subprocess.run(["xdotool", "windowsize", str(game.window), str(w), str(h),
                        "windowmove", str(game.window), str(x), str(y)], env=display.env, check=True)
        time.sleep(0.5)
        if sig is None:
            close_window(display.name, game.window)
            status, _ = game.wait_exit(timeout=10)
            err = game.proc.stderr.read().decode(errors="replace")
        else:
            status, err = game.end(sig)
        check(status == 0, f"{how}: status 0, got {status}: {err}")
        check("renderer: software (asked for)" in err, f"{how}: the settings' renderer is used: {err!r}")
        text = read(state)
        for key, value in (("width", w), ("height", h), ("x", x), ("y", y)):
            check(f"{key} = {value}\n" in text, f"{how}: window.ini has {key} = {value}:\n{text}")
        check(not [n for n in os.listdir(os.path.dirname(state)) if n != "window.ini"],
              f"{how}: nothing but window.ini in the state folder: {os.listdir(os.path.dirname(state))}")
        # The next run opens where this one was left.
        game = Game(display, FLIGHTSIM, renderer=None)
        time.sleep(0.8)
        check(game.geometry() == (x, y, w, h), f"{how}: the next run opens at {(x, y, w, h)}, got {game.geometry()}")
        game.end()
        print(f"{how}: window.ini remembers {w} x {h} at ({x}, {y}); the next run opens there")
        checks += 5
    check(read(settings) == "; mine\nrenderer = software\n", "settings.ini is never written")
    checks += 1

    # A window left off the screen comes back onto it.
    write(state, "[window]\nwidth = 3000\nheight = 2000\nx = -500\ny = 5000\nfullscreen = false\n")
    game = Game(display, FLIGHTSIM, renderer=None)
    time.sleep(0.8)
    x, y, w, h = game.geometry()
    game.end()
    check(x >= 0 and y >= 0 and x + w <= 1600 and y + h <= 1200, f"a remembered window off the screen is put on it: {(x, y, w, h)}")
    checks += 1

    # Options on the command line win, and are not saved.
    write(state, "[window]\nwidth = 800\nheight = 600\nx = 10\ny = 10\nfullscreen = false\n")
    before = read(state)
    game = Game(display, FLIGHTSIM, "--scale", "1", "--renderer", "accelerated", "--verbose", renderer=None)
    time.sleep(0.8)
    geometry = game.geometry()
    status, err = game.end()
    check(geometry[2:] == (640, 480), f"--scale 1 wins over window.ini: {geometry}")
    check("renderer: accelerated (asked for)" in err, f"--renderer wins over the settings: {err!r}")
    check(read(state) == before, "a run with --scale leaves window.ini as it was")
    checks += 3

    # A damaged settings file: one warning a line, naming the file and the line; the game runs.
    write(settings, "renderer = fastest\nrepeat_rate = 99\nthis is not a setting\ncolour = blue\n"
                    "pause_when_unfocused = maybe\n[keys]\nfire = nosuchkey\n")
    game = Game(display, FLIGHTSIM, "--verbose", renderer=None)
    time.sleep(0.8)
    running = game.proc.poll() is None
    status, err = game.end()
    warnings = [line for line in err.splitlines() if "warning" in line]
    check(running and status == 0, f"a damaged settings file: the game runs and ends with 0: {status} {err!r}")
    for line in (1, 2, 3, 4, 5, 7):
        check(any(f"{settings}:{line}:" in w for w in warnings), f"a warning names line {line}: {warnings}")
    check(len(warnings) == 6, f"one warning a damaged line: {warnings}")
    check("renderer: software (auto" in err, f"the damaged renderer line leaves auto: {err!r}")
    print("damaged settings:\n  " + "\n  ".join(warnings))
    checks += 4

    # An unreadable settings file: one warning, all defaults.
    os.remove(settings)
    os.makedirs(settings)
    game = Game(display, FLIGHTSIM, renderer=None)
    time.sleep(0.8)
    status, err = game.end()
    warnings = [line for line in err.splitlines() if "warning" in line]
    check(status == 0 and len(warnings) == 1 and settings in warnings[0], f"a settings folder: one warning: {err!r}")
    checks += 1

    # A state folder that cannot be written: a warning, and the game ran as ever.
    os.rmdir(settings)
    os.remove(state)
    os.chmod(os.path.dirname(state), 0o500)
    try:
        if os.access(os.path.dirname(state), os.W_OK):
            # Root writes anywhere: a file where the state folder should be stands in for it.
            blocker = os.path.join(display.home, "not-a-folder")
            open(blocker, "w").close()
            game = Game(display, FLIGHTSIM, renderer=None, env={"XDG_STATE_HOME": blocker})
            time.sleep(0.8)
            status, err = game.end()
            check(status == 1 and "not remembered" in err and blocker in err,
                  f"a state folder that cannot be made: told naming it, status 1: {status} {err!r}")
            checks += 1
        else:
            game = Game(display, FLIGHTSIM, renderer=None)
            time.sleep(0.8)
            status, err = game.end()
            check(status == 1 and "not remembered" in err and state in err,
                  f"a read-only state folder: told naming the file, status 1: {status} {err!r}")
            checks += 1
    finally:
        os.chmod(os.path.dirname(state), 0o700)
finally:
    display.stop()

print(f"settings and state: {checks} passed, 0 failed")
