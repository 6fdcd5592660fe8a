"""The front end, played key by key: the title ended during its glide and after its banner, the
menu's choices and redraws, keys typed ahead, the help screen, and the farewell's text entry that
ends the program with status 0."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import passed  # noqa: E402
from pilot import Checks, Picture, Pilot, displacement, recorded  # noqa: E402

MENU_ROWS = ["                QUERNLK SOFTWARE FLIGHT SIMULATOR!!!!!!!!!!", "", "", "",
             "                                1=New Game", "                                  2=Help",
             "                                  3=Exit"]
FAREWELL_PROMPT_ROW = 8
check = Checks()


def banner(rows):
    return rows[9][30:47] == "QUERNLOK SOFTWARE" and rows[10][31:47] == "FLIGHT SIMULATOR"


def title_words(rows):
    return all(any(word in row for row in rows) for word in ("QUERNLOK", "SOFTWARE", "FLIGHT", "SIMULATOR"))


def shows_menu(pilot, what):
    check(pilot.state()["scene"] == "menu", f"{what}: the menu, not {pilot.last_state['scene']}")
    check(pilot.rows()[:8] == MENU_ROWS + [""], f"{what}: the menu's rows: {pilot.rows()[:8]}")


def next_poll(pilot):
    """Lets the game run to its next keyboard poll."""
    pilot.wait(0.001)
    return pilot.state()


# --- Run 1: the title left during its glide; the menu, the help screen, the farewell by Enter ---
pilot = Pilot()
pilot.wait(0.3)
rows = pilot.rows()
check(title_words(rows) and not banner(rows), f"the words are still gliding: {rows}")
# The key is read at the end of the frame now showing: the next poll is already the menu's, and
# the 2 does not reach the menu (it would show the help).
pilot.key("2")
next_poll(pilot)
shows_menu(pilot, "a key during the glide")

menu = os.path.join(pilot.start_frames(), "menu.png")
pilot.screenshot(menu)
menu = Picture(menu)
pilot.wait(0.5)
pilot.stop_frames()
check(recorded(os.path.dirname(menu.path)) == [], "the menu waiting shows nothing new")
# Any other key clears and prints the menu again: one more picture, the same menu.
for key in ["a", "5", "0", "left", "escape", "enter", "H"]:
    folder = pilot.start_frames()
    pilot.key(key)
    pilot.wait(0.2)
    pilot.stop_frames()
    pictures = [Picture(path) for path, _ in recorded(folder)]
    check(pictures and all(p.same_pixels(menu) for p in pictures),
          f"{key!r} redraws the menu ({len(pictures)} pictures)")
    shows_menu(pilot, f"{key!r} at the menu")

# "2" then "1" typed ahead: the help shows and the 1 leaves it; the menu then waits.
folder = pilot.start_frames()
pilot.key("2", "1")
pilot.wait(1.0)
pilot.stop_frames()
shows_menu(pilot, "2 and 1 typed ahead")
pictures = [Picture(path) for path, _ in recorded(folder)]
check(len(pictures) == 2 and not pictures[0].same_pixels(menu) and pictures[1].same_pixels(menu),
      f"the help, then the menu again ({len(pictures)} pictures)")

# The help is left by any key, used up there: a 1 or a 3 that leaves it does not reach the menu.
HELP_LEAVING_KEYS = ["a", "1", "3", "enter", "down", "space", "escape", "2"]
for key in HELP_LEAVING_KEYS:
    pilot.key("2")
    rows = pilot.until_row(15, "Press any key...")
    check(pilot.state()["scene"] == "help" and rows[2] == "Welcome to Quernlok Software Flight Simulator...",
          f"2 shows the help: {rows}")
    pilot.key(key)
    pilot.wait(0.5)
    shows_menu(pilot, f"the help left by {key!r}")

# The farewell: its prompt on row 8; Enter alone ends the program with status 0.
pilot.key("3")
rows = pilot.until_row(FAREWELL_PROMPT_ROW, "Press enter...")
check(pilot.state()["scene"] == "farewell", "3 shows the farewell")
check(rows[1] == "Thank you for playing Quernlok Softwares Flight Simulator..." and
      rows[4].startswith("For more quality games, go to ") and len(rows[4]) <= 80, f"the farewell's rows: {rows[:8]}")
pilot.key("enter")
answer = pilot.wait(1.0)
check(answer.get("exit") == 0, f"Enter alone ends the program with status 0: {answer}")
pilot.end()

# --- Run 2: keys typed ahead of the title reach the menu; the farewell asks again after a
# rejected line ---
pilot = Pilot()
pilot.wait(0.3)
pilot.key("a", "2")  # the a ends the title, the 2 waits for the menu
next_poll(pilot)
rows = pilot.until_row(15, "Press any key...", limit=1.0)
check(pilot.state()["scene"] == "help",
      f"the key typed after the one that ended the title reaches the menu: {pilot.last_state['scene']}")
pilot.key("x")
pilot.wait(0.2)
shows_menu(pilot, "the help left")
pilot.key("3")
pilot.until_row(FAREWELL_PROMPT_ROW, "Press enter...")
pilot.type("a,b")
pilot.key("enter")
pilot.wait(0.5)
rows = pilot.rows()
check(pilot.exit is None and pilot.state()["scene"] == "farewell", "a rejected line does not end the program")
check(rows[7:10] == ["Press enter...a,b", "Redo from start", "Press enter..."], f"asked again: {rows[7:10]}")
pilot.type("so long")
pilot.key("enter")
answer = pilot.wait(1.0)
check(answer.get("exit") == 0, f"the accepted line ends the program with status 0: {answer}")
pilot.end()

# --- Run 3: the title left once its banner is complete ---
pilot = Pilot()
folder = pilot.start_frames()
pilot.until(lambda: banner(pilot.rows()), 10.0, step=0.001)
banner_time = pilot.last_state["time"]
banner_picture = os.path.join(folder, "banner.png")
pilot.screenshot(banner_picture)
banner_picture = Picture(banner_picture)
# Keys are read only once a frame: the next poll comes after the hold and the flash, when the
# first frame of the next cycle has scattered the words anew. A key there ends the title.
state = next_poll(pilot)
rows = pilot.rows()
check(state["scene"] == "title" and state["time"] - banner_time >= 2.0,
      f"held and flashed before the next poll: {state['time'] - banner_time:.2f} s")
check(title_words(rows) and not banner(rows), f"one frame of new words first: {rows}")
pilot.key("2")
next_poll(pilot)
shows_menu(pilot, "a key after the banner")
pilot.wait(0.1)
pilot.stop_frames()
menu_picture = os.path.join(folder, "menu.png")
pilot.screenshot(menu_picture)
menu_picture = Picture(menu_picture)
pictures = [Picture(path) for path, time in recorded(folder) if time > banner_time]
moves = [displacement(p, banner_picture) for p in pictures]
flash = [n for n, m in enumerate(moves) if m is not None]
backgrounds = {pictures[n].palette[0] for n in flash}
print(f"after the banner: {len(pictures)} pictures, {len(flash)} of the banner moved in "
      f"{len({m for m in moves if m})} ways, on {len(backgrounds)} backgrounds")
check(len({moves[n] for n in flash}) >= 3 and len(backgrounds) >= 3,
      "the banner is seen shaking on changing backgrounds")
words = pictures[flash[-1] + 1:-1]  # between the flash and the menu
check(len(words) == 1 and not words[0].same_pixels(banner_picture) and words[0].palette[0] == (0, 0, 0),
      f"exactly one picture of new words on black between the flash and the menu: {len(words)}")
check(pictures[-1].same_pixels(menu_picture), "then the menu")
pilot.end()

passed("front end", check.count)
