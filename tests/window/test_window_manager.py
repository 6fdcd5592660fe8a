"""The window among a window manager's (openbox's) and alone on the screen: the first window's
frame lies wholly on the work area, at the largest 4:3 size that leaves room for the frame; it
opens again where it was left, start after start; a maximised window comes back maximised; a
remembered size below the least opens at the least; two quick Alt+Enter leave the size the window
has in window.ini."""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import (Display, Game, WindowManager, check, frame_extents, frame_geometry, inner_geometry,  # noqa: E402
                     maximise_window, net_wm_state, work_area)

FLIGHTSIM = sys.argv[1]
SETTLE = 1.0  # seconds for the window manager and the game to have placed the window


def window_ini(display):
    return os.path.join(display.state_home, "flightsim", "window.ini")


def remembered(display):
    with open(window_ini(display)) as f:
        return dict(line.split(" = ", 1) for line in f.read().splitlines() if " = " in line)


def write_window_ini(display, text):
    os.makedirs(os.path.dirname(window_ini(display)), exist_ok=True)
    with open(window_ini(display), "w") as f:
        f.write("[window]\n" + text)


def run(display, *args, action=None):
    """Starts the game, lets its window settle, does `action(game)`, ends it in order; returns the
    inner and framed geometry seen before the end and the window's state line."""
    game = Game(display, FLIGHTSIM, *args)
    try:
        time.sleep(SETTLE)
        if action:
            action(game)
        seen = inner_geometry(game), frame_geometry(game), net_wm_state(game)
    finally:
        status, err = game.end(signal.SIGTERM)
    check(status == 0, f"the game ends in order: status {status}: {err}")
    return seen


def within(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return x >= ax and y >= ay and x + w <= ax + aw and y + h <= ay + ah


class Screen:
    """Xvfb of `size`, with openbox keeping `margin` px free when `managed`."""

    def __init__(self, size, managed, margin=0):
        self.display = Display(f"{size[0]}x{size[1]}x24")
        self.manager = WindowManager(self.display, margin) if managed else None

    def __enter__(self):
        return self.display

    def __exit__(self, *_):
        if self.manager:
            self.manager.stop()
        self.display.stop()


# The first window: (screen, managed, margin, the expected inner size).
FIRST_WINDOW = [
    ((1366, 768), True, 0, (988, 741)),
    ((1024, 600), True, 0, (764, 573)),
    ((1366, 768), True, 40, (884, 663)),
    ((1920, 1080), True, 0, (1280, 960)),
    ((3840, 2160), True, 0, (1280, 960)),
    ((1366, 768), False, 0, (1024, 768)),
    ((1024, 600), False, 0, (800, 600)),
]
for size, managed, margin, expected in FIRST_WINDOW:
    what = f"{size[0]} x {size[1]}" + (f", openbox with {margin} px margins" if managed else ", no window manager")
    with Screen(size, managed, margin) as display:
        area = work_area(display)
        inner, framed, _ = run(display)
    check(inner[2:] == expected, f"{what}: the window is {inner[2]} x {inner[3]}, not {expected[0]} x {expected[1]}")
    check(within(framed, area), f"{what}: the frame {framed} lies on the work area {area}")
    if managed:
        check(framed != inner, f"{what}: the window has a frame: {framed}")
    print(f"{what}: window {inner}, with its frame {framed}, on the work area {area}")

# Five starts in a row, each where the last left it; with and without a window manager.
for managed in (True, False):
    what = "openbox" if managed else "no window manager"
    with Screen((1366, 768), managed) as display:
        places = [run(display)[0] for _ in range(5)]
        left = remembered(display)
    check(len(set(places)) == 1, f"{what}: five starts land in one place: {places}")
    check((int(left["x"]), int(left["y"])) == places[0][:2],
          f"{what}: window.ini keeps the inner area's corner {places[0][:2]}: {left}")
    print(f"{what}: five starts at {places[0]}")

# Maximised comes back maximised; the un-maximised size and place are kept.
with Screen((1366, 768), True) as display:
    normal, _, _ = run(display)

    def maximise(game):
        maximise_window(display.name, game.window)
        time.sleep(SETTLE)

    inner, framed, state = run(display, action=maximise)
    check("MAXIMIZED_HORZ" in state, f"the window was maximised: {state}")
    left = remembered(display)
    check(left.get("maximised") == "true", f"window.ini says maximised: {left}")
    check((int(left["width"]), int(left["height"])) == normal[2:],
          f"window.ini keeps the un-maximised size {normal[2:]}: {left}")
    inner, framed, state = run(display)
    check("MAXIMIZED_HORZ" in state and "MAXIMIZED_VERT" in state, f"the next start is maximised: {state}")
    check(within(framed, work_area(display)), f"the maximised frame {framed} lies on the work area")
    print(f"maximised: comes back maximised at {inner}, frame {framed}; un-maximised {normal[2:]} kept")

# A size below the least, from the file or from the desktop, opens at the least and is never kept.
for managed in (True, False):
    what = "openbox" if managed else "no window manager"
    with Screen((1366, 768), managed) as display:
        write_window_ini(display, "width = 1\nheight = 1\nx = 100\ny = 100\nfullscreen = false\n")
        inner, _, _ = run(display)
        check(inner[2:] == (320, 240), f"{what}: a 1 x 1 window.ini opens at 320 x 240, not {inner[2:]}")

        def shrink(game):
            os.system(f"DISPLAY={display.name} xdotool windowsize {game.window} 1 1")
            time.sleep(SETTLE)

        shrunk, _, _ = run(display, action=shrink)
        check(shrunk[2] >= 320 and shrunk[3] >= 240, f"{what}: a window made 1 x 1 is held at the least: {shrunk}")
        left = remembered(display)
        check(int(left["width"]) >= 320 and int(left["height"]) >= 240,
              f"{what}: a window made 1 x 1 is remembered at no less than 320 x 240: {left}")
        inner, _, _ = run(display)
        check(inner[2] >= 320 and inner[3] >= 240, f"{what}: and opens so: {inner}")
    print(f"{what}: a 1 x 1 window.ini opens at 320 x 240; a window made 1 x 1 is kept at {left['width']} x "
          f"{left['height']}")

# Two Alt+Enter within 300 ms: window.ini holds the size the window has.
for managed in (True, False):
    what = "openbox" if managed else "no window manager"
    with Screen((1366, 768), managed) as display:
        def toggle_twice(game):
            game.keys("alt+Return", "alt+Return", delay_ms=100)
            time.sleep(SETTLE)

        inner, _, _ = run(display, action=toggle_twice)
        left = remembered(display)
    check((int(left["width"]), int(left["height"])) == inner[2:],
          f"{what}: after two quick Alt+Enter the window is {inner[2:]} and window.ini says {left}")
    check(left["fullscreen"] == "false", f"{what}: and not fullscreen: {left}")
    print(f"{what}: two quick Alt+Enter: window {inner[2:]}, window.ini the same")

print("window manager: all passed")
