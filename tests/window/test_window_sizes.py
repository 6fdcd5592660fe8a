"""The window's size, whoever changes it, under Xvfb with no window manager (as on a bare X server
or a kiosk): after Alt+Enter there and back, and after a resize from outside, the picture fills the
window as it should, with both the software and the OpenGL renderer; a window pushed beyond what
the display and the renderer can take is held to the display's size instead of bringing the
program down; and SIGTERM ends it within 0.5 s even then.

Every step waits for what it looks for (the window up and drawn, the menu after the key, the
window's new size and picture) rather than for a fixed time, within bounds generous enough for a
busy machine: on a loaded machine the game may take seconds to answer, and a picture read while
the window is still being drawn again is read again."""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import TITLE, Display, Game, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
DISPLAY_SIZE = (1600, 1200)
SIGTERM_LIMIT = 0.5
# How long a step may take to show on a busy machine before it counts as not done at all.
WAIT_LIMIT = 30.0
POLL_INTERVAL = 0.2
checks = 0


def geometry(display, window):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)], env=display.env,
                         capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["WIDTH"]), int(values["HEIGHT"])


def differing_pixels(shot, reference, size):
    """Pixels of `shot`, scaled to `size`, more than 25% off `reference`."""
    scaled = shot + ".scaled.png"
    subprocess.run(["convert", shot, "-filter", "triangle", "-resize", f"{size[0]}x{size[1]}!", scaled], check=True)
    proc = subprocess.run(["compare", "-metric", "AE", "-fuzz", "25%", scaled, reference, "null:"],
                          capture_output=True, text=True)
    return float(proc.stderr.split()[0])


class PatientGame(Game):
    """The game, whose window is looked for as long as any step here waits: a busy machine can
    take many seconds to start it."""

    def _find_window(self, timeout=WAIT_LIMIT):
        try:
            return super()._find_window(timeout)
        except RuntimeError:
            # What there is to see of a window that never came.
            search = subprocess.run(["xdotool", "search", "--name", TITLE], env=self.display.env,
                                    capture_output=True, text=True)
            tree = subprocess.run(["xwininfo", "-root", "-children"], env=self.display.env, capture_output=True,
                                  text=True)
            state = open(f"/proc/{self.proc.pid}/stat").read().split()[2] if self.proc.poll() is None else "ended"
            wchan = open(f"/proc/{self.proc.pid}/wchan").read() if self.proc.poll() is None else ""
            sockets = subprocess.run(["ss", "-xp"], capture_output=True, text=True).stdout
            print(f"no window on {self.display.name} (X server {'runs' if self.display.proc.poll() is None else 'ended'}): "
                  f"program state {state} in {wchan!r}; search {search.returncode} {search.stdout!r} "
                  f"{search.stderr!r}; windows:\n{tree.stdout}{tree.stderr}\n"
                  + "\n".join(line for line in sockets.splitlines() if f"pid={self.proc.pid}," in line
                               or f"pid={self.display.proc.pid}," in line))
            raise


def still_runs(game):
    check(game.proc.poll() is None, f"the program still runs: {game.proc.poll()} "
          + (game.proc.stderr.read().decode(errors='replace') if game.proc.poll() is not None else ""))


def wait_for(game, look, done, what):
    """Calls look() until done(its answer) holds or WAIT_LIMIT passes; returns the last answer.
    Fails at once if the program ends meanwhile."""
    deadline = time.time() + WAIT_LIMIT
    while True:
        still_runs(game)
        answer = look()
        if done(answer):
            return answer
        if time.time() > deadline:
            print(f"gave up after {WAIT_LIMIT:.0f} s waiting for {what}")
            return answer
        time.sleep(POLL_INTERVAL)


def viewable(display, window):
    out = subprocess.run(["xwininfo", "-id", str(window)], env=display.env, capture_output=True, text=True).stdout
    return "IsViewable" in out


def drawn(game, shot):
    """True once the window found is on the screen with the game's picture in it (the title, not
    the black of a window not yet drawn). The OpenGL renderer makes SDL open its window a second
    time, so a window found early may be gone by now: it is looked for again each time."""
    try:
        game.window = game._find_window()
        if not viewable(game.display, game.window):
            return False
        game.screenshot(shot)
    except (RuntimeError, subprocess.CalledProcessError):
        return False
    mean = subprocess.run(["convert", shot, "-format", "%[fx:mean]", "info:"], capture_output=True, text=True)
    return mean.returncode == 0 and float(mean.stdout or 0) > 0


def opened(game):
    """The game's window once it is up and drawn."""
    shot = os.path.join(work, "opened.png")
    check(wait_for(game, lambda: drawn(game, shot), bool, "the window's first picture"),
          "the window opens and shows a picture")
    return game


def menu_after_key(game, shot, menu, limit):
    """Sends a key to the title and waits until the window shows the menu; returns the pixels the
    last picture differed from it. The key is sent again when a while passes with no menu, in case
    it came before the window would take it (a key is no choice on the menu, so once there it
    changes nothing)."""
    sent_at = [0.0]

    def look():
        if time.time() - sent_at[0] > 5.0:
            if sent_at[0]:
                print("the menu had not come after the key, sent again")
            game.keys("a")
            sent_at[0] = time.time()
        game.screenshot(shot)
        return differing_pixels(shot, menu, (640, 480))

    return wait_for(game, look, lambda differ: differ < limit, "the menu")


def harness_menu():
    """The menu as the harness shows it, scaled as a 640 x 480 window shows it (each row doubled,
    then linear to 480 rows): the window shows the menu when its picture matches this."""
    shot = os.path.join(work, "harness-menu.png")
    proc = subprocess.run([FLIGHTSIM, "--headless"], input=f"wait 1\nkey a\nwait +1\nscreenshot {shot}\nend\n",
                          capture_output=True, text=True, timeout=120)
    check(proc.returncode == 0, f"the harness's menu: {proc.stderr}")
    subprocess.run(["convert", shot, "-filter", "point", "-resize", "640x700!", "-filter", "triangle", "-resize",
                    "640x480!", shot], check=True)
    return shot


# Left to choose, SDL falls back to a driver with no window when it cannot reach the X server, and
# the game then runs on unseen: here it is to end at once with SDL's reason instead.
os.environ["SDL_VIDEODRIVER"] = "x11"
display = Display(f"{DISPLAY_SIZE[0]}x{DISPLAY_SIZE[1]}x24")
work = tempfile.mkdtemp(prefix="flightsim-window-")
try:
    menu = harness_menu()
    for renderer in ("software", "opengl"):
        game = opened(PatientGame(display, FLIGHTSIM, "--scale", "1", renderer=renderer))
        # The menu: a still picture, drawn again only when the window asks.
        reference = os.path.join(work, f"{renderer}-menu.png")
        differ = menu_after_key(game, reference, menu, 300)
        check(differ < 300, f"{renderer}: the window shows the menu ({differ:.0f} pixels off)")

        # (what is done, the window's size after it, where the 4:3 picture lies in the window)
        steps = [
            ("Alt+Enter", lambda: game.keys("alt+Return"), DISPLAY_SIZE, (0, 0, 1600, 1200)),
            ("Alt+Enter back", lambda: game.keys("alt+Return"), (640, 480), (0, 0, 640, 480)),
            ("a resize from outside", lambda: subprocess.run(["xdotool", "windowsize", str(game.window), "1000",
                                                              "600"], env=display.env, check=True),
             (1000, 600), (100, 0, 800, 600)),
            # (moved to the corner first, so that the whole window is on the screen to be looked at)
            ("a resize to 32767 x 32767", lambda: subprocess.run(["xdotool", "windowmove", str(game.window), "0", "0",
                                                                  "windowsize", str(game.window), "32767", "32767"],
                                                                 env=display.env, check=True),
             DISPLAY_SIZE, (0, 0, 1600, 1200)),
        ]
        for what, act, size, picture in steps:
            act()
            shot = os.path.join(work, f"{renderer}-{what.replace(' ', '-')}.png")

            def look():
                """The window's size and how far the picture where the menu should lie is off it."""
                now = geometry(display, game.window)
                if now != size:
                    return now, None
                game.screenshot(shot)
                x, y, w, h = picture
                subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", shot], check=True)
                return now, differing_pixels(shot, reference, (640, 480))

            # A cropped, magnified or black picture differs in thousands of pixels.
            now, differ = wait_for(game, look, lambda answer: answer[1] is not None and answer[1] < 600, what)
            check(now == size, f"{renderer}, {what}: the window is {now}, not {size}")
            check(differ < 600, f"{renderer}, {what}: the picture is not the whole menu ({differ:.0f} pixels off)")
            check(geometry(display, game.window) == size,
                  f"{renderer}, {what}: the window stays {size}, not {geometry(display, game.window)}")
            print(f"{renderer}, {what}: window {size[0]} x {size[1]}, {differ:.0f} pixels off the menu")
            checks += 2

        # Pushed beyond the display again, then SIGTERM once the window is held to the display: the
        # end within the bound.
        subprocess.run(["xdotool", "windowsize", str(game.window), "30000", "30000"], env=display.env, check=True)
        held = wait_for(game, lambda: geometry(display, game.window), lambda now: now == DISPLAY_SIZE,
                        "the window held to the display")
        check(held == DISPLAY_SIZE, f"{renderer}: a resize to 30000 is held to {DISPLAY_SIZE}, not {held}")
        game.signal(signal.SIGTERM)
        status, seconds = game.wait_exit(timeout=10)
        check(status == 0 and seconds < SIGTERM_LIMIT,
              f"{renderer}: SIGTERM after a resize to 30000 ends with 0 within {SIGTERM_LIMIT} s: {status}, {seconds:.2f} s")
        print(f"{renderer}: SIGTERM after a resize to 30000 x 30000: ended in {seconds:.3f} s")
        checks += 1

        # Started fullscreen: the same as a fullscreen asked for later.
        game = opened(PatientGame(display, FLIGHTSIM, "--fullscreen", renderer=renderer))
        shot = os.path.join(work, f"{renderer}-started-fullscreen.png")
        menu_after_key(game, shot, menu, 600)
        now = wait_for(game, lambda: geometry(display, game.window), lambda now: now == DISPLAY_SIZE, "fullscreen")
        check(now == DISPLAY_SIZE, f"{renderer}, --fullscreen: the window is {now}")
        game.screenshot(shot)
        differ = differing_pixels(shot, reference, (640, 480))
        check(differ < 600, f"{renderer}, --fullscreen: the picture is not the whole menu ({differ:.0f} pixels off)")
        print(f"{renderer}, --fullscreen: window {DISPLAY_SIZE[0]} x {DISPLAY_SIZE[1]}, {differ:.0f} pixels off the menu")
        game.keys("alt+Return")
        now = wait_for(game, lambda: geometry(display, game.window), lambda now: now == (1280, 960), "Alt+Enter")
        check(now == (1280, 960), f"{renderer}, --fullscreen then Alt+Enter: the window is {now}")
        game.signal(signal.SIGTERM)
        status, seconds = game.wait_exit(timeout=10)
        check(status == 0, f"{renderer}, --fullscreen: SIGTERM ends with 0, got {status}")
        checks += 4
finally:
    display.stop()

print(f"window sizes: {checks} passed, 0 failed")
