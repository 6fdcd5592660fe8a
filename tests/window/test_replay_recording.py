"""Replays recorded in a real window under Xvfb, driven by xdotool. A whole game (title, menu, a
mission with turns and fire, the quit question, the farewell) with F12 presses along the way, played
again in the harness, ends with the farewell's exit, and the harness's picture at each recorded F12,
scaled by the window's own screenshot scaler, is that screenshot pixel for pixel; watched in the
window it plays to the farewell, whose picture stays, as recorded. Closing the window, SIGINT,
SIGTERM, SIGHUP and SIGQUIT end a recording in order (FILE, no FILE.part, and it plays whole);
after SIGKILL the .part file stays and plays to its cut, exit 1, naming the file. A recording that
cannot be written is told in the title as it happens and at the end, status 1. A focus pause
leaves its time out of the replay. A file to record in that is there is refused (status 2), and a
window that cannot open leaves no .part behind. With record_replays = true a window game leaves
its replay in the state folder's replays/, and --record FILE wins over it."""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, check, other_client_takes_focus  # noqa: E402

FLIGHTSIM = sys.argv[1]
SCALER = os.environ["FLIGHTSIM_SCREENSHOT_SCALER"]
work = tempfile.mkdtemp(prefix="flightsim-replay-recording-")
checks = 0
SHOT_NAME = re.compile(r"^flightsim-(\d{8}-\d{6})(?:-(\d+))?\.png$")
KEPT_NAME = re.compile(r"^flightsim-\d{8}-\d{6}(-\d+)?\.replay$")


def taken(name):
    """(second, sequence) of a screenshot's name: the order they were taken in."""
    m = SHOT_NAME.match(name)
    return m.group(1), int(m.group(2) or 1)


def replay_headless(path, commands):
    """The harness's answers (parsed) to `commands` over the replay at `path`, its status and errors."""
    proc = subprocess.run([FLIGHTSIM, "--headless", "--replay", path], input=commands, capture_output=True,
                          text=True, timeout=600)
    answers = [json.loads(line) for line in proc.stdout.splitlines() if line.strip()]
    return answers, proc.returncode, proc.stderr


def harness_menu():
    """The menu as the harness shows it, scaled as a 640 x 480 window shows it."""
    shot, scaled = os.path.join(work, "harness-menu.png"), os.path.join(work, "harness-menu-640x480.png")
    proc = subprocess.run([FLIGHTSIM, "--headless"], input=f"wait 1\nkey a\nwait +1\nscreenshot {shot}\nend\n",
                          capture_output=True, text=True, timeout=120)
    check(proc.returncode == 0, f"the harness's menu: {proc.stderr}")
    subprocess.run(["convert", shot, "-filter", "point", "-resize", "640x700!", "-filter", "triangle", "-resize",
                    "640x480!", scaled], check=True)
    return scaled


def press_until_menu(game):
    """Past the title: a key pressed during its hold or flash is read only when the flash is over,
    up to about 4 s later (longer on a loaded machine), and the first key sent to a new window has
    been seen to go missing; a key at the menu only redraws it. So the key is pressed again until
    the window shows the menu."""
    time.sleep(1.0)
    seen = os.path.join(work, "seen.png")
    for _ in range(15):
        game.keys("a")
        time.sleep(0.8)
        game.screenshot(seen)
        # Pixels whose colour differs by more than a quarter: none for the same screen, thousands for another.
        compared = subprocess.run(["compare", "-metric", "AE", "-fuzz", "25%", seen, MENU, "null:"],
                                  capture_output=True, text=True)
        if float(compared.stderr.split()[0]) <= 300:
            return
    check(False, "the menu came after the title")


def last_key(game, key):
    """A key that ends the program: xdotool's key release then finds no window, as expected. The
    X server still holds the key down, and the next game's window would be given it when it takes
    the focus: let go of it."""
    subprocess.run(["xdotool", "key", "--window", str(game.window), key], env=game.display.env, capture_output=True)
    game.wait_exit(timeout=10)
    subprocess.run(["xdotool", "keyup", key], env=game.display.env, capture_output=True)


MENU = harness_menu()
display = Display()
try:
    pictures = os.path.join(display.home, "pictures")

    # --- A whole game recorded, played again in the harness ---
    recorded = os.path.join(work, "game.replay")
    game = Game(display, FLIGHTSIM, "--scale", "1", "--record", recorded)
    press_until_menu(game)
    game.keys("F12")
    time.sleep(0.3)
    game.keys("1")  # New Game
    time.sleep(1.2)
    game.keys("F12")
    for key in ["Left", "Left", "space", "Up", "space", "Right", "Down", "space", "space"]:
        game.keys(key)
        time.sleep(0.3)
    game.keys("F12")
    time.sleep(0.3)
    game.keys("x")  # the quit question
    time.sleep(0.8)
    game.keys("F12")
    game.type("y")
    game.keys("Return")
    time.sleep(1.2)
    game.keys("3")  # the farewell
    time.sleep(1.0)
    game.keys("F12")
    time.sleep(0.3)
    last_key(game, "Return")
    status, _ = game.wait_exit(timeout=15)
    errors = game.errors()
    check(status == 0, f"the recorded game ends with status 0, got {status}: {errors}")
    check(os.path.isfile(recorded) and not os.path.exists(recorded + ".part"),
          f"the farewell puts the replay in place: {os.listdir(work)}")
    shots = sorted((n for n in os.listdir(pictures) if SHOT_NAME.match(n)), key=taken)
    check(len(shots) == 5, f"five screenshots taken, got {shots}")
    checks += 3

    frames = os.path.join(work, "frames")
    # In short steps: the answer that tells the game's end does not list the screenshots its wait
    # passed, and the last F12 comes shortly before the farewell's Enter.
    steps = "wait +0.1\n" * 600
    answers, status, errors = replay_headless(recorded, f"frames {frames}\n{steps}wait 100000\nend\n")
    check(status == 0, f"the replay plays whole: status {status}: {errors}")
    check(answers and answers[-1].get("exit") == 0,
          f"the replay ends with the farewell's answer, got {answers[-1] if answers else None}")
    recorded_shots = [s for answer in answers for s in answer.get("screenshots", [])]
    check(len(recorded_shots) == len(shots), f"each F12 recorded: {recorded_shots} for {shots}")
    checks += 3
    for index, (shot, seen) in enumerate(zip(shots, recorded_shots)):
        check(seen["frame"] > 0, f"F12 number {index + 1} after the frames began: {seen}")
        picture = os.path.join(frames, f"{seen['frame']:06d}.png")
        scaled = os.path.join(work, f"scaled-{index + 1}.png")
        proc = subprocess.run([SCALER, picture, scaled], capture_output=True, text=True)
        check(proc.returncode == 0, f"the scaler: {proc.stderr}")
        compared = subprocess.run(["compare", "-metric", "AE", os.path.join(pictures, shot), scaled, "null:"],
                                  capture_output=True, text=True)
        differ = compared.stderr.split()[0] if compared.stderr else "?"
        check(differ == "0", f"F12 number {index + 1} ({shot}) is the replay's frame {seen['frame']} scaled: "
                             f"{differ} pixels differ (see {work})")
        checks += 1
    print(f"a window game of {len(recorded_shots)} screenshots replays picture for picture")

    # Watched in the window, it plays to the farewell, whose picture then stays: F12 takes what the
    # recording's last F12 took there.
    game = Game(display, FLIGHTSIM, "--scale", "1", "--replay", recorded)
    deadline = time.time() + 60
    while "(replay ended)" not in game.title() and time.time() < deadline:
        time.sleep(0.2)
    check("(replay ended)" in game.title(), f"watched, the replay ends at the farewell: {game.title()!r}")
    game.keys("F12")
    time.sleep(0.5)
    last_key(game, "Escape")
    status, _ = game.wait_exit(timeout=10)
    check(status == 0, f"Escape after the farewell's replay: status {status}: {game.errors()}")
    watched = sorted((n for n in os.listdir(pictures) if SHOT_NAME.match(n)), key=taken)[-1]
    compared = subprocess.run(["compare", "-metric", "AE", os.path.join(pictures, shots[-1]),
                               os.path.join(pictures, watched), "null:"], capture_output=True, text=True)
    check(watched not in shots and compared.stderr.split()[0] == "0",
          f"the watched farewell is the recorded one: {compared.stderr}")
    checks += 3

    # --- Stopped from outside in the middle of a mission: in order (the window closed, SIGTERM), or
    # killed (SIGKILL) ---
    ways = [("close", None, True)] + [(sig.name, sig, True) for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP,
                                                                         signal.SIGQUIT)]
    for way, sig, complete in ways + [("SIGKILL", signal.SIGKILL, False)]:
        path = os.path.join(work, f"{way}.replay")
        game = Game(display, FLIGHTSIM, "--scale", "1", "--record", path)
        press_until_menu(game)
        game.keys("1")
        time.sleep(1.0)
        for key in ["Left", "space", "Up", "space"]:
            game.keys(key)
            time.sleep(0.3)
        # The recording reaches its file at least once a second.
        time.sleep(1.5)
        if sig:
            status, errors = game.end(sig)
        else:
            game.close()
            status, _ = game.wait_exit(timeout=10)
            errors = game.errors()
        played = path if complete else path + ".part"
        left = path + ".part" if complete else path
        check(status == (0 if complete else -signal.SIGKILL), f"{way}: status {status}: {errors}")
        check(os.path.isfile(played) and not os.path.exists(left), f"{way}: {os.listdir(work)}")
        answers, status, errors = replay_headless(played, "wait 100000\nend\n")
        check(answers and answers[0].get("replayEnded") is True, f"{way}: the replay plays to its end: {answers}")
        if complete:
            check(status == 0 and errors == "", f"{way}: a whole replay, status {status}: {errors}")
        else:
            check(status == 1 and played in errors,
                  f"{way}: the .part file plays to its cut, named: status {status}: {errors}")
        checks += 3

    # --- A focus pause in a mission: the game stood still, so its replay plays whole without the
    # time away ---
    path = os.path.join(work, "paused.replay")
    game = Game(display, FLIGHTSIM, "--scale", "1", "--record", path)
    shown = time.time()
    press_until_menu(game)
    game.keys("1")
    time.sleep(1.0)
    other = other_client_takes_focus(display)
    time.sleep(0.5)
    check(game.title().endswith("(paused)"), f"the title says (paused): {game.title()!r}")
    time.sleep(2.5)
    subprocess.run(["xdotool", "windowfocus", "--sync", str(game.window)], env=display.env, check=True)
    other.kill()
    other.wait()
    time.sleep(0.5)
    game.keys("Left", "space")
    time.sleep(0.5)
    wall = time.time() - shown
    status, errors = game.end(signal.SIGTERM)
    check(status == 0, f"paused: status {status}: {errors}")
    answers, status, errors = replay_headless(path, "wait 100000\nend\n")
    check(status == 0 and answers and answers[0].get("replayEnded"), f"paused: the replay plays whole: {errors}")
    # About 3 s away: the game's time (the replay's) is short of the window's by as much.
    check(answers[0]["time"] < wall - 2.0, f"the time away is not the game's: {answers[0]['time']} s of play in "
                                           f"{wall:.1f} s")
    checks += 4

    # --- A recording that cannot be written whole (here the file-size limit stops it): the title
    # says so as it happens, the end says so again, status 1, and what was written stays as .part ---
    path = os.path.join(work, "limited.replay")
    game = Game(display, "prlimit", "--fsize=1024", FLIGHTSIM, "--scale", "1", "--record", path)
    press_until_menu(game)
    game.keys("1")
    title = ""
    for _ in range(60):
        game.keys("Left", "space", "Right", "space")
        title = game.title()
        if "Recording stopped" in title:
            break
        time.sleep(0.2)
    check(f"Recording stopped: {path}.part: cannot be written (File too large)" in title,
          f"the title tells the recording's failure: {title!r}")
    status, errors = game.end(signal.SIGTERM)
    check(status == 1 and errors.count("the replay is not saved whole") == 1 and f"{path}.part" in errors,
          f"the failure is told at the end, status 1: {status}: {errors}")
    check(os.path.isfile(path + ".part") and not os.path.exists(path), f"the cut recording stays as .part")
    checks += 3

    # --- A file to record in that is there, whole or as .part: refused, status 2, and no game ---
    killed = os.path.join(work, "SIGKILL.replay")
    for path, there in [(recorded, recorded), (killed, killed + ".part")]:
        before = os.path.getsize(there)
        proc = subprocess.run([FLIGHTSIM, "--record", path], env=display.env, capture_output=True, text=True,
                              timeout=30)
        check(proc.returncode == 2 and there in proc.stderr and "already there" in proc.stderr,
              f"--record {path}: refused, status 2: {proc.returncode}: {proc.stderr}")
        check(os.path.getsize(there) == before, f"{there} is left as it was")
        checks += 2

    # --- A window that cannot open: no game, and no empty .part file left in the way of the next ---
    path = os.path.join(work, "unopened.replay")
    proc = subprocess.run([FLIGHTSIM, "--record", path], env=dict(display.env, DISPLAY=":12345"),
                          capture_output=True, text=True, timeout=30)
    check(proc.returncode == 1 and "cannot" in proc.stderr, f"no window: {proc.returncode}: {proc.stderr}")
    check(not os.path.exists(path) and not os.path.exists(path + ".part"), f"nothing left: {os.listdir(work)}")
    checks += 2

    # --- record_replays = true: the game kept in the state folder; --record wins over it ---
    settings = os.path.join(display.config_home, "flightsim", "settings.ini")
    os.makedirs(os.path.dirname(settings), exist_ok=True)
    with open(settings, "w") as f:
        f.write("record_replays = true\n")
    replays = os.path.join(display.state_home, "flightsim", "replays")
    for args in [["--record", os.path.join(work, "asked.replay")], []]:
        game = Game(display, FLIGHTSIM, "--scale", "1", *args)
        press_until_menu(game)
        status, errors = game.end(signal.SIGTERM)
        check(status == 0, f"record_replays {args}: status {status}: {errors}")
        kept = sorted(n for n in os.listdir(replays) if KEPT_NAME.match(n)) if os.path.isdir(replays) else []
        check(len(kept) == (0 if args else 1), f"record_replays {args}: kept {kept}")
    check(os.path.isfile(os.path.join(work, "asked.replay")), "--record FILE wins over record_replays")
    with open(os.path.join(replays, "written.txt")) as f:
        listed = f.read()
    check(listed.startswith(kept[0] + " "), f"the kept replay is listed as written: {listed!r}")
    answers, status, errors = replay_headless(os.path.join(replays, kept[0]), "wait 100000\nend\n")
    check(status == 0, f"the kept replay plays whole: status {status}: {errors}")
    checks += 6
finally:
    display.stop()

print(f"replay recording: {checks} passed, 0 failed")
