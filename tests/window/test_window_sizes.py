"""The window's size, whoever changes it, under Xvfb with no window manager (as on a bare X server
or a kiosk): after Alt+Enter there and back, and after a resize from outside, the picture fills the
window as it should, with both the software and the OpenGL renderer; a window pushed beyond what
the display and the renderer can take is held to the display's size instead of bringing the
program down; and SIGTERM ends it within 0.5 s even then."""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
DISPLAY_SIZE = (1600, 1200)
SIGTERM_LIMIT = 0.5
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


def opened(game):
    """The game's window once it is up. (The OpenGL renderer makes SDL open its window a second
    time, so the first one found may already be gone.)"""
    time.sleep(1.0)
    game.window = game._find_window()
    return game


def settle(game, seconds=1.0):
    time.sleep(seconds)
    check(game.proc.poll() is None, f"the program still runs: {game.proc.poll()} "
          + (game.proc.stderr.read().decode(errors='replace') if game.proc.poll() is not None else ""))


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


display = Display(f"{DISPLAY_SIZE[0]}x{DISPLAY_SIZE[1]}x24")
work = tempfile.mkdtemp(prefix="flightsim-window-")
try:
    menu = harness_menu()
    for renderer in ("software", "opengl"):
        game = opened(Game(display, FLIGHTSIM, "--scale", "1", renderer=renderer))
        # The menu: a still picture, drawn again only when the window asks. A key pressed during the
        # title's hold or flash is read only when the flash is over (up to about 4 s later), and on
        # a busy machine the first key to a new window is now and then lost, so it is sent again
        # until the menu shows.
        reference = os.path.join(work, f"{renderer}-menu.png")
        for attempt in range(8):
            game.keys("a")
            settle(game)
            game.screenshot(reference)
            shows_menu = differing_pixels(reference, menu, (640, 480)) < 300
            if shows_menu:
                break
            print(f"{renderer}: the menu had not come after the key, sent again")
        check(shows_menu, f"{renderer}: the window shows the menu")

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
            settle(game)
            check(geometry(display, game.window) == size,
                  f"{renderer}, {what}: the window is {geometry(display, game.window)}, not {size}")
            shot = os.path.join(work, f"{renderer}-{what.replace(' ', '-')}.png")
            game.screenshot(shot)
            x, y, w, h = picture
            subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", shot], check=True)
            differ = differing_pixels(shot, reference, (640, 480))
            # A cropped, magnified or black picture differs in thousands of pixels.
            check(differ < 600, f"{renderer}, {what}: the picture is not the whole menu ({differ:.0f} pixels off)")
            print(f"{renderer}, {what}: window {size[0]} x {size[1]}, {differ:.0f} pixels off the menu")
            checks += 2

        # Pushed beyond the display again, then SIGTERM: the end within the bound.
        subprocess.run(["xdotool", "windowsize", str(game.window), "30000", "30000"], env=display.env, check=True)
        time.sleep(0.5)
        game.signal(signal.SIGTERM)
        status, seconds = game.wait_exit(timeout=10)
        check(status == 0 and seconds < SIGTERM_LIMIT,
              f"{renderer}: SIGTERM after a resize to 30000 ends with 0 within {SIGTERM_LIMIT} s: {status}, {seconds:.2f} s")
        print(f"{renderer}: SIGTERM after a resize to 30000 x 30000: ended in {seconds:.3f} s")
        checks += 1

        # Started fullscreen: the same as a fullscreen asked for later.
        game = opened(Game(display, FLIGHTSIM, "--fullscreen", renderer=renderer))
        for attempt in range(8):
            game.keys("a")
            settle(game)
            shot = os.path.join(work, f"{renderer}-started-fullscreen.png")
            game.screenshot(shot)
            if differing_pixels(shot, menu, (640, 480)) < 600:
                break
            print(f"{renderer}, --fullscreen: the menu had not come after the key, sent again")
        check(geometry(display, game.window) == DISPLAY_SIZE,
              f"{renderer}, --fullscreen: the window is {geometry(display, game.window)}")
        differ = differing_pixels(shot, reference, (640, 480))
        check(differ < 600, f"{renderer}, --fullscreen: the picture is not the whole menu ({differ:.0f} pixels off)")
        print(f"{renderer}, --fullscreen: window {DISPLAY_SIZE[0]} x {DISPLAY_SIZE[1]}, {differ:.0f} pixels off the menu")
        game.keys("alt+Return")
        settle(game)
        check(geometry(display, game.window) == (1280, 960),
              f"{renderer}, --fullscreen then Alt+Enter: the window is {geometry(display, game.window)}")
        game.signal(signal.SIGTERM)
        status, seconds = game.wait_exit(timeout=10)
        check(status == 0, f"{renderer}, --fullscreen: SIGTERM ends with 0, got {status}")
        checks += 4
finally:
    display.stop()

print(f"window sizes: {checks} passed, 0 failed")
