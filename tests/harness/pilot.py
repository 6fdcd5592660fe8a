"""A pilot for the harness scenarios: one flightsim --headless process on pipes (the soak's
Process), the few moves the scenarios share (reaching a mission, flying frames with or without
steering, waiting for something to show), and a reader for the palette PNGs the harness writes."""
import os
import shutil
import struct
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "soak"))
from harness import FLIGHTSIM, check  # noqa: E402
from soak import FRAME_STEP, Failure, Process, steering_key  # noqa: E402

# A mission frame's wait ends at the first clock tick at least 0.05 s after it began: one tick
# (0.055 s) or, when the hundredths round down, two (0.11 s). A key read in one frame's wait has
# been acted on, and the next key lands in a later frame, once this much time has passed.
AFTER_FRAME = 0.12
# Small enough to land in every frame's wait: a frame waits at least 0.05 s.
WATCH_STEP = 0.005

SCREEN_WIDTH, SCREEN_HEIGHT = 640, 350
GROUND, RED, YELLOW = 2, 4, 14


class Checks:
    """harness.check that also counts the different checks that have run (by where they stand
    in the script), however often each ran."""

    def __init__(self):
        self.places = set()

    def __call__(self, condition, message):
        check(condition, message)
        caller = sys._getframe(1)
        self.places.add((caller.f_code.co_filename, caller.f_lineno))

    @property
    def count(self):
        return len(self.places)


class Pilot:
    def __init__(self, clock_start=None, extra_args=()):
        self.process = Process(FLIGHTSIM, clock_start, extra_args)
        self.exit = None
        self.last_state = None
        self.folders = []

    # --- Talking to the program ---

    def command(self, text):
        try:
            return self.process.command(text)
        except Failure as failure:
            self.process.kill()
            check(False, f"{text!r}: {failure}")

    def wait(self, seconds):
        answer = self.command("wait +%g" % seconds)
        if "exit" in answer:
            self.exit = answer["exit"]
        return answer

    def key(self, *names):
        self.command("key " + " ".join(names))

    def type(self, text):
        self.command("type " + text)

    def state(self):
        self.last_state = self.command("state")
        return self.last_state

    def rows(self):
        return [row.rstrip() for row in self.command("text")["rows"]]

    def screenshot(self, path):
        self.command("screenshot " + path)

    def start_frames(self, folder=None):
        """Records every shown picture into `folder` (a new temporary one by default)."""
        if folder is None:
            folder = tempfile.mkdtemp(prefix="flightsim-frames-")
            self.folders.append(folder)
        self.command("frames " + folder)
        return folder

    def stop_frames(self):
        self.command("frames off")

    def end(self):
        """Ends a run that is still going; the program must leave with status 0, stderr empty."""
        try:
            if self.exit is None:
                self.process.command("end")
            self.process.finish()
        except Failure as failure:
            check(False, str(failure))
        finally:
            self.process.kill()
            for folder in self.folders:
                shutil.rmtree(folder, ignore_errors=True)

    # --- Moves ---

    def until(self, condition, limit, step=WATCH_STEP):
        """Waits in steps until condition() holds; fails after `limit` virtual seconds."""
        deadline = self.state()["time"] + limit
        while not condition():
            check(self.last_state["time"] < deadline, f"{condition.__doc__ or 'condition'} within {limit} s")
            self.wait(step)
            self.state()
        return self.last_state

    def until_row(self, row, text, limit=5.0):
        """Waits until text row `row` (1-based) starts with `text`; returns all rows."""
        found = []

        def showing():
            found[:] = self.rows()
            return found[row - 1].startswith(text)
        showing.__doc__ = f"row {row} showing {text!r}"
        self.until(showing, limit)
        return found

    def to_menu(self):
        """Past the title with a key early in its glide."""
        self.wait(0.5)
        self.key("a")
        self.wait(0.5)
        check(self.state()["scene"] == "menu", f"the title leads to the menu: {self.last_state['scene']}")

    def new_game(self):
        """From the menu to the first frame's wait of a mission."""
        self.key("1")
        return self.until(lambda: self.last_state["scene"] == "mission", 2.0, step=0.001)

    def fly(self, limit, until=None, steer=True, fire=True):
        """Flies for at most `limit` virtual seconds, or until `until(state)` holds or the mission
        ends, pressing at most one steering key a frame. Returns the last state."""
        deadline = self.state()["time"] + limit
        while True:
            state = self.last_state
            if until and until(state):
                return state
            if state["scene"] != "mission" or state["time"] >= deadline:
                return state
            key = steering_key(state, fire=fire) if steer else None
            if key:
                self.key(key)
            self.wait(FRAME_STEP)
            self.state()

    def answer_entry(self, prompt_row, prompt, text=""):
        """Answers a closing text entry once its prompt shows on its row."""
        self.until_row(prompt_row, prompt, limit=30.0)
        if text:
            self.type(text)
        self.key("enter")


# --- The game's geometry, as the scenarios need it ---

def in_view(bearing, centre):
    return centre - 10 <= bearing <= centre + 10


def sector_centre(heading, offset):
    centre = heading + offset
    return centre - 120 if centre > 120 else centre


def screen_x(heading, bearing):
    return (heading + 10 - bearing) * 32


# --- Pictures ---

class Picture:
    """A palette PNG as the harness writes it (8 bits per pixel): the attribute of every pixel
    and the colours of the palette."""

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as file:
            data = file.read()
        check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is a PNG")
        position, compressed = 8, b""
        while position < len(data):
            length, kind = struct.unpack(">I4s", data[position:position + 8])
            body = data[position + 8:position + 8 + length]
            if kind == b"IHDR":
                self.width, self.height, depth, colour_type = struct.unpack(">IIBB", body[:10])
                check(depth == 8 and colour_type == 3, f"{path}: an 8-bit palette picture")
            elif kind == b"PLTE":
                self.palette = [tuple(body[i:i + 3]) for i in range(0, length, 3)]
            elif kind == b"IDAT":
                compressed += body
            position += 12 + length
        raw = zlib.decompress(compressed)
        self.rows = []
        previous = bytearray(self.width)
        stride = self.width + 1
        for y in range(self.height):
            row = _unfilter(raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride]), previous)
            self.rows.append(bytes(row))
            previous = row

    def at(self, x, y):
        return self.rows[y][x]

    def count(self, attributes, box=None):
        """How many pixels within box (x0, y0, x1, y1, ends excluded) hold one of `attributes`."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        x0, y0, x1, y1 = max(0, x0), max(0, y0), min(self.width, x1), min(self.height, y1)
        return sum(self.rows[y][x0:x1].count(a) for a in attributes for y in range(y0, y1))

    def same_pixels(self, other):
        return self.rows == other.rows


def _unfilter(kind, row, previous):
    """Undoes one row's PNG filter (one byte per pixel)."""
    if kind == 0:
        return row
    for x in range(len(row)):
        left = row[x - 1] if x else 0
        up = previous[x]
        corner = previous[x - 1] if x else 0
        if kind == 1:
            row[x] = (row[x] + left) & 255
        elif kind == 2:
            row[x] = (row[x] + up) & 255
        elif kind == 3:
            row[x] = (row[x] + (left + up) // 2) & 255
        elif kind == 4:
            estimate = left + up - corner
            pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
            row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
    return row


def recorded(folder):
    """The pictures a `frames` recording wrote, in order, as (path, time shown)."""
    with open(os.path.join(folder, "index.txt")) as index:
        entries = [line.split() for line in index.read().splitlines()]
    return [(os.path.join(folder, "%06d.png" % int(number)), float(time)) for number, time in entries]


def displacement(picture, reference):
    """The (up, left) by which `picture` is `reference` moved up by 0-31 scan lines and left by
    0-3 bytes of 8 pixels, with the uncovered strips showing attribute 0; None if it is no such
    copy."""
    for up in range(32):
        for left in (0, 8, 16, 24):
            if _shows_moved(picture, reference, up, left):
                return up, left
    return None


def _shows_moved(picture, reference, up, left):
    width, height = picture.width, picture.height
    blank = bytes(width)
    for y in range(height):
        row = picture.rows[y]
        if y + up >= height:
            if row != blank:
                return False
        elif row[:width - left] != reference.rows[y + up][left:] or row[width - left:] != blank[:left]:
            return False
    return True
