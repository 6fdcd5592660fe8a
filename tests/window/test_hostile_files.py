"""What the window reads of its own, under Xvfb, when something hostile stands there: window.ini,
settings.ini and the desktop's user-dirs.dirs as a folder, a pipe, a link to /dev/zero, a huge
file or a broken link. The window opens at once all the same (or F12 goes on), each is told naming
the file, and the remembered window that could not be saved ends the program with status 1.
Beside them: two games saving screenshots in the same second, bindings of keys that type nothing,
a heading with blanks, the warnings of a damaged file cut short and its control characters
escaped, the test gamepad fed without end, and no home folder at all."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
checks = 0
work = tempfile.mkdtemp(prefix="flightsim-hostile-")


def make_folder(path):
    os.makedirs(path)


def make_fifo(path):
    os.mkfifo(path)


def make_zero_link(path):
    os.symlink("/dev/zero", path)


def make_huge(path):
    with open(path, "w") as f:
        f.write("[window]\nwidth = 800\nheight = 600\n")
    os.truncate(path, 200 << 20)  # sparse: no disk spent


def make_dangling(path):
    os.symlink(os.path.join(os.path.dirname(path), "gone"), path)


# (what, how it is made, what the warning says, whether window.ini can be written at the end)
HOSTILE = [
    ("a folder", make_folder, "it is a folder", False),
    ("a pipe", make_fifo, "it is a pipe", False),
    ("a link to /dev/zero", make_zero_link, "it is a device", False),
    ("200 MB", make_huge, "it is larger than", True),
    ("a dangling link", make_dangling, "a symbolic link to nothing", False),
]


def clear(path):
    if os.path.islink(path) or os.path.isfile(path) or os.path.exists(path) and not os.path.isdir(path):
        os.remove(path)
    elif os.path.isdir(path):
        os.rmdir(path)


def farewell_shown(game, tries=5):
    """The farewell's prompt is the only picture of the front end with light cyan in it."""
    for attempt in range(tries):
        shot = os.path.join(work, f"farewell-{time.time():.3f}.png")
        game.screenshot(shot)
        found = subprocess.run(["convert", shot, "-unique-colors", "txt:-"], capture_output=True, text=True,
                               check=True).stdout.upper()
        if "#55FFFF" in found:
            return True
        time.sleep(0.2)
    return False


display = Display()
try:
    state_folder = os.path.join(display.state_home, "flightsim")
    config_folder = os.path.join(display.config_home, "flightsim")
    os.makedirs(state_folder, exist_ok=True)
    os.makedirs(config_folder, exist_ok=True)
    window_ini = os.path.join(state_folder, "window.ini")
    settings_ini = os.path.join(config_folder, "settings.ini")
    user_dirs = os.path.join(display.config_home, "user-dirs.dirs")

    # window.ini: the window opens, the file is named, and an end that cannot save says so.
    for what, make, says, writable in HOSTILE:
        clear(window_ini)
        make(window_ini)
        started = time.time()
        game = Game(display, FLIGHTSIM, renderer=None)
        opened = time.time() - started
        time.sleep(0.5)
        status, err = game.end()
        check(opened < 10, f"window.ini {what}: the window opens at once ({opened:.1f} s)")
        check(f"{window_ini}: cannot be read (" in err and says in err, f"window.ini {what}: told: {err!r}")
        if writable:
            check(status == 0 and os.path.isfile(window_ini) and os.path.getsize(window_ini) < 1000,
                  f"window.ini {what}: replaced by the window's own at the end: {status} {err!r}")
        else:
            check(status == 1 and "not remembered" in err, f"window.ini {what}: not saved, status 1: {status} {err!r}")
        print(f"window.ini as {what}: opened in {opened:.1f} s, status {status}")
        checks += 3
    clear(window_ini)

    # settings.ini: the same reader; a pipe no longer holds the window up.
    for what, make, says, _ in HOSTILE:
        clear(settings_ini)
        make(settings_ini)
        game = Game(display, FLIGHTSIM, renderer=None)
        time.sleep(0.5)
        status, err = game.end()
        check(status == 0 and f"{settings_ini}: cannot be read (" in err and says in err,
              f"settings.ini {what}: told, status 0: {status} {err!r}")
        checks += 1
    clear(settings_ini)

    # user-dirs.dirs at F12: the game goes on, the screenshot goes to ~/Pictures, the file is named.
    home_env = {"HOME": display.home, "XDG_PICTURES_DIR": ""}
    pictures = os.path.join(display.home, "Pictures")
    for what, make, says, _ in HOSTILE:
        clear(user_dirs)
        make(user_dirs)
        before = set(os.listdir(pictures)) if os.path.isdir(pictures) else set()
        game = Game(display, FLIGHTSIM, renderer=None, env=home_env)
        time.sleep(0.8)
        game.keys("F12")
        time.sleep(0.5)
        title = game.title()
        alive = game.proc.poll() is None
        status, err = game.end()
        new = set(os.listdir(pictures)) - before if os.path.isdir(pictures) else set()
        check(alive and status == 0 and len(new) == 1, f"user-dirs.dirs {what}: F12 saved one picture: {status} {new}")
        check("~/.config/user-dirs.dirs: cannot be read (" not in err and "user-dirs.dirs: cannot be read (" in err
              and says in err, f"user-dirs.dirs {what}: told: {err!r}")
        check("Screenshot saved: ~/Pictures/flightsim-" in title, f"user-dirs.dirs {what}: the title: {title!r}")
        check(os.path.isfile(window_ini), f"user-dirs.dirs {what}: window.ini written at the end")
        checks += 4
    clear(user_dirs)

    # Two games pressing F12 in the same seconds: every press its own file.
    shots = os.path.join(work, "shared-pictures")
    with open(settings_ini, "w") as f:
        f.write("pause_when_unfocused = false\n")  # one of the two windows has the focus
    games = [Game(display, FLIGHTSIM, renderer=None, env={"XDG_PICTURES_DIR": shots}) for _ in range(2)]
    # Both windows have the one title: each game's is the one its process made.
    for g in games:
        found = subprocess.run(["xdotool", "search", "--all", "--sync", "--pid", str(g.proc.pid), "--name", "Quernlok"],
                               env=display.env, capture_output=True, text=True, timeout=60).stdout.split()
        g.window = int(found[0])
    check(games[0].window != games[1].window, "two windows")
    time.sleep(1.0)
    # (a press every 0.1 s: faster, the window without the focus takes the sent keys for repeats)
    presses = 40
    pressing = [subprocess.Popen(["xdotool", "key", "--delay", "100", "--window", str(g.window), *["F12"] * presses],
                                 env=display.env) for g in games]
    for p in pressing:
        p.wait(timeout=120)
    time.sleep(0.3)
    titles = [g.title() for g in games]
    ends = [g.end() for g in games]
    saved = sorted(os.listdir(shots))
    check(len(saved) == 2 * presses, f"two games, {2 * presses} presses: {len(saved)} files")
    check(titles[0] != titles[1], f"the two titles name different files: {titles}")
    check(all(status == 0 for status, _ in ends), f"both ended well: {ends}")
    print(f"two games: {len(saved)} screenshots from {2 * presses} presses")
    checks += 3

    # Bindings of keys that type nothing the game reads, and a heading with blanks: the bound key
    # chooses 3 at the menu (the farewell); a key that can never arrive is told.
    BINDINGS = [
        ("[ keys ] and Left Ctrl", "[ keys ]\nmenu3 = Left Ctrl\n", [], "Control_L"),
        ("the keypad's 3 takes the place of 3", "[keys]\nmenu3 = Keypad 3\n", ["3"], "KP_3"),
        ("F11", "[keys]\nmenu3 = F11\n", [], "F11"),
    ]
    for what, text, ignored, key in BINDINGS:
        with open(settings_ini, "w") as f:
            f.write(text)
        game = Game(display, FLIGHTSIM, "--scale", "1")
        time.sleep(0.5)
        game.keys("a")
        time.sleep(0.8)
        for unbound in ignored:
            game.keys(unbound)
            time.sleep(0.6)
            check(not farewell_shown(game, tries=2), f"{what}: {unbound} no longer chooses 3")
            checks += 1
        game.keys(key)
        time.sleep(0.8)
        check(farewell_shown(game), f"{what}: {key} chooses 3, the farewell")
        status, err = game.end()
        check("warning" not in err, f"{what}: no warning: {err!r}")
        checks += 2

    with open(settings_ini, "w") as f:
        f.write("[keys]\nfire = \u00c4\n")
    game = Game(display, FLIGHTSIM, renderer=None)
    time.sleep(0.3)
    status, err = game.end()
    check(f"{settings_ini}:2: '\u00c4' can never work" in err, f"a capital no key gives is told: {err!r}")
    checks += 1

    # A damaged file: the first 20 warnings, then the count; what the file holds reaches the
    # terminal escaped, whatever it is.
    with open(settings_ini, "wb") as f:
        f.write(b"x\n" * 100 + b"renderer = a\rhidden\x1b[2J\x1b[8m\n")
    game = Game(display, FLIGHTSIM, renderer=None)
    time.sleep(0.3)
    status, err = game.end()
    warnings = [line for line in err.splitlines() if line.startswith("flightsim: warning:")]
    check(len(warnings) == 21 and warnings[-1] == f"flightsim: warning: and 81 more in {settings_ini}",
          f"the warnings cut short: {len(warnings)}, the last {warnings[-1:]!r}")
    check("\r" not in err and "\x1b" not in err, f"no control character reaches the terminal raw: {err!r}")
    with open(settings_ini, "wb") as f:
        f.write(b"renderer = a\rhidden\x1b[2J\n")
    game = Game(display, FLIGHTSIM, renderer=None)
    time.sleep(0.3)
    status, err = game.end()
    check("'a\\rhidden\\x1b[2J' is not auto" in err, f"control characters written out: {err!r}")
    checks += 3
    os.remove(settings_ini)

    # The test gamepad fed without end: the window opens and a SIGTERM ends it; fed bytes that are
    # no steps, it ends at once saying so.
    pipe = os.path.join(work, "gamepad")
    os.mkfifo(pipe)
    feeder = subprocess.Popen(["sh", "-c", f"exec yes plug > {pipe}"])
    game = subprocess.Popen([FLIGHTSIM, "--test-gamepad", pipe], env=display.env, stderr=subprocess.PIPE)
    try:
        found = subprocess.run(["xdotool", "search", "--all", "--sync", "--pid", str(game.pid), "--name", "Quernlok"],
                               env=display.env, capture_output=True, timeout=15).returncode == 0
    except subprocess.TimeoutExpired:
        found = False
    game.terminate()
    try:
        status = game.wait(timeout=10)
    except subprocess.TimeoutExpired:
        game.kill()
        status = None
    feeder.kill()
    feeder.wait()
    check(found and status == 0, f"a test gamepad fed by yes: the window opened ({found}), SIGTERM ended it: {status}")
    game = subprocess.Popen([FLIGHTSIM, "--test-gamepad", "/dev/urandom"], env=display.env, stderr=subprocess.PIPE)
    try:
        _, err = game.communicate(timeout=15)
    except subprocess.TimeoutExpired:
        game.kill()
        _, err = game.communicate()
    check(game.returncode == 1 and b"not a test gamepad step" in err,
          f"a test gamepad of random bytes: told, status 1: {game.returncode} {err[:200]!r}")
    checks += 2

    # No home folder: nothing to save, a warning, status 0.
    game = Game(display, FLIGHTSIM, renderer=None, env={"HOME": "", "XDG_STATE_HOME": "", "XDG_CONFIG_HOME": ""})
    time.sleep(0.5)
    status, err = game.end()
    check(status == 0 and "no home folder" in err, f"no home: a warning, status 0: {status} {err!r}")
    checks += 1
finally:
    display.stop()

print(f"hostile files: {checks} passed, 0 failed")
