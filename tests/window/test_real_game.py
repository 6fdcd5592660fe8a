"""A real game in a real window, as a new player would play it: title, menu, help, menu, New Game,
a few seconds of flying and firing, x and y back to the menu, 3 and Enter; the program ends with
status 0. The window's pictures of the menu and the help screen are the harness's pictures of the
same screens, scaled; in flight the window shows the gun sight at the centre and the radar at the
top right."""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
work = tempfile.mkdtemp(prefix="flightsim-real-game-")
checks = 0

# At --scale 1 the window is 640 x 480 and shows the 640 x 350 picture 4:3: each row doubled
# (the sharp whole-factor step), then scaled linearly to 480 rows. ImageMagick does the same.
WINDOW_SCALING = ["-filter", "point", "-resize", "640x700!", "-filter", "triangle", "-resize", "640x480!"]
# Pixels whose colour differs by more than a quarter. The same screen gives none; a picture off by
# a single pixel, or one line in another colour, gives well over a thousand.
FUZZ = "25%"
TOLERANCE = 300


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=60)


def harness_pictures():
    """The menu and the help screen as the harness shows them, scaled as the window scales."""
    shots = {name: os.path.join(work, f"harness-{name}.png") for name in ("menu", "help")}
    commands = f"wait 1\nkey a\nwait +1\nscreenshot {shots['menu']}\nkey 2\nwait +1\nscreenshot {shots['help']}\nend\n"
    proc = subprocess.run([FLIGHTSIM, "--headless"], input=commands, capture_output=True, text=True, timeout=120)
    check(proc.returncode == 0, f"harness screenshots: {proc.stderr}")
    scaled = {}
    for name, path in shots.items():
        scaled[name] = os.path.join(work, f"harness-{name}-640x480.png")
        subprocess.run(["convert", path, *WINDOW_SCALING, scaled[name]], check=True)
    return scaled


def differing_pixels(a, b):
    # compare exits 1 when the pictures differ at all; the count is on stderr.
    return float(run("compare", "-metric", "AE", "-fuzz", FUZZ, a, b, "null:").stderr.split()[0])


def pixels(path, x, y, width, height):
    """The (r, g, b) of each pixel in a region of a picture."""
    text = run("convert", path, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "txt:-").stdout
    # Lines like "3,0: (170,0,0)  #AA0000  srgb(170,0,0)"; the first line is a comment.
    return [tuple(int(v) for v in m.groups()) for m in re.finditer(r"^\d+,\d+: \((\d+),(\d+),(\d+)", text, re.M)]


def near(colour, wanted, slack=60):
    return all(abs(c - w) <= slack for c, w in zip(colour, wanted))


RED = (170, 0, 0)        # attribute 4: the gun sight
YELLOW = (255, 255, 85)  # attribute 14: the radar's rim


def shows_sight_and_radar(path):
    # The sight's sides, x 280 and 360 from y 130 to 170 on the screen, are rows 178 to 233 of the
    # window; away from its corners each is a red column. The radar's rim passes x 588 (its left
    # end, 22 pixels left of its centre at x 610, y 20) near window row 27.
    sides = pixels(path, 280, 185, 1, 40) + pixels(path, 360, 185, 1, 40)
    rim = pixels(path, 584, 18, 10, 18)
    return len(sides) == 80 and all(near(p, RED) for p in sides) and any(near(p, YELLOW) for p in rim)


display = Display()
try:
    expected = harness_pictures()
    game = Game(display, FLIGHTSIM, "--scale", "1")
    time.sleep(1.0)
    window_menu = os.path.join(work, "window-menu.png")
    # Any key ends the title, but a key pressed during the banner's hold or flash is read only when
    # the flash is over, up to about 4 s later (longer on a loaded machine); and on a loaded
    # machine the very first key sent to a new window has been seen to go missing. So the key is
    # sent again (a key at the menu only redraws it) until the menu has come, for up to 8 tries.
    for attempt in range(8):
        game.keys("a")
        time.sleep(0.8)
        game.screenshot(window_menu)
        menu_difference = differing_pixels(window_menu, expected["menu"])
        if menu_difference <= TOLERANCE:
            break
        print(f"no menu after key {attempt + 1} ({menu_difference:.0f} pixels differ); pressing again")
    size = run("identify", "-format", "%w %h", window_menu).stdout.split()
    check(size == ["640", "480"], f"a 640 x 480 window, got {size}")
    check(menu_difference <= TOLERANCE, f"the menu as the harness shows it: {menu_difference} pixels differ")

    game.keys("2")
    window_help = os.path.join(work, "window-help.png")
    for attempt in range(8):
        time.sleep(0.8)
        game.screenshot(window_help)
        help_difference = differing_pixels(window_help, expected["help"])
        if help_difference <= TOLERANCE:
            break
    check(help_difference <= TOLERANCE, f"the help as the harness shows it: {help_difference} pixels differ")
    # Not a comparison that passes anything: the help screen is far from the menu.
    check(differing_pixels(window_help, expected["menu"]) > 10 * TOLERANCE, "the help screen is not the menu")
    checks += 4

    game.keys("b")  # back to the menu
    time.sleep(0.6)
    game.keys("1")  # New Game
    time.sleep(1.0)
    for key in ["Left", "Left", "space", "Up", "space", "Right", "Down", "space", "space"]:
        game.keys(key)
        time.sleep(0.35)
    # A frame's picture may be caught just after its clear, or under an enemy's burst; look again.
    seen = False
    for attempt in range(12):
        flight = os.path.join(work, f"window-flight-{attempt}.png")
        game.screenshot(flight)
        if shows_sight_and_radar(flight):
            seen = True
            break
        time.sleep(0.07)
    check(seen, f"in flight the gun sight is at the centre and the radar at the top right (see {work})")
    checks += 1

    game.keys("x")
    time.sleep(0.5)
    game.type("y")
    game.keys("Return")
    # On a loaded machine the way back takes longer: looked at again for a few seconds.
    back = os.path.join(work, "window-menu-again.png")
    for attempt in range(8):
        time.sleep(0.8)
        game.screenshot(back)
        again = differing_pixels(back, expected["menu"])
        if again <= TOLERANCE:
            break
    check(again <= TOLERANCE, f"x and y lead back to the menu: {again} pixels differ from it")
    checks += 1

    game.keys("3")
    time.sleep(0.8)
    # The program ends on the key press and its window goes with it, so xdotool's key release
    # finds no window and fails: that failure is the expected end, not an error.
    subprocess.run(["xdotool", "key", "--window", str(game.window), "Return"], env=display.env,
                   capture_output=True)
    status, seconds = game.wait_exit(timeout=10)
    check(status == 0, f"Exit and Enter end the program with status 0, got {status}")
    checks += 1
    print(f"menu {menu_difference:.0f} and help {help_difference:.0f} pixels differ from the harness "
          f"(fuzz {FUZZ}); the program ended {seconds:.3f} s after Enter")
finally:
    display.stop()

print(f"real game: {checks} passed, 0 failed")
