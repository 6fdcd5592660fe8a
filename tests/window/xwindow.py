"""A real X display for window tests: Xvfb, the game's window, keys by xdotool, and the window
manager's close request (WM_DELETE_WINDOW), sent through Xlib since there is no window manager."""
import ctypes
import ctypes.util
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

TITLE = "Quernlok Software Flight Simulator"
# No X tool is waited for longer than this: one that hangs fails the test with a message instead of
# holding it until ctest's time limit kills it, output and all.
TOOL_TIMEOUT = 60
# ctest reads the output through a pipe: line by line, so a test that is killed still shows how far
# it got.
sys.stdout.reconfigure(line_buffering=True)


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def _xlib():
    xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    return xlib


def _send_client_message(display_name, window_id, message_type, data, to_root=False):
    """Sends a 32-bit client message about the window: to the window itself, or to the root window
    where the window manager hears it."""
    xlib = _xlib()
    dpy = xlib.XOpenDisplay(display_name.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display_name)
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window_id
    event.xclient.message_type = xlib.XInternAtom(dpy, message_type, 0)
    event.xclient.format = 32
    for index, value in enumerate(data):
        event.xclient.data[index] = xlib.XInternAtom(dpy, value, 0) if isinstance(value, bytes) else value
    if to_root:
        substructure = (1 << 19) | (1 << 20)  # SubstructureNotifyMask | SubstructureRedirectMask
        xlib.XSendEvent(dpy, xlib.XDefaultRootWindow(dpy), 0, substructure, ctypes.byref(event))
    else:
        xlib.XSendEvent(dpy, window_id, 0, 0, ctypes.byref(event))
    xlib.XFlush(dpy)
    xlib.XCloseDisplay(dpy)


def maximise_window(display_name, window_id):
    """Asks the window manager to maximise the window, as its title bar's button does."""
    # _NET_WM_STATE_ADD (1), both directions, from a normal application (1).
    _send_client_message(display_name, window_id, b"_NET_WM_STATE",
                         [1, b"_NET_WM_STATE_MAXIMIZED_VERT", b"_NET_WM_STATE_MAXIMIZED_HORZ", 1], to_root=True)


def close_window(display_name, window_id):
    """Asks the window to close, as a window manager's close button does."""
    _send_client_message(display_name, window_id, b"WM_PROTOCOLS", [b"WM_DELETE_WINDOW", 0])  # 0: CurrentTime


class Display:
    """An Xvfb server on a display number it picks itself, stopped when the test ends."""

    def __init__(self, size="1600x1200x24"):
        # With -displayfd the server takes the first free number and writes it to the pipe once it
        # is ready for clients, so two runs at once never race for one number.
        # -noreset: by default the server starts afresh each time its last client leaves, and a game
        # started while it does so finds no display (a test starts one game after another).
        read_end, write_end = os.pipe()
        try:
            self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size,
                                          "-nolisten", "tcp", "-noreset"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        try:
            number = self._read_display_number(read_end, timeout=10)
        finally:
            os.close(read_end)
        self.name = f":{number}"
        self._wait_for_clients(timeout=TOOL_TIMEOUT)
        # The game's settings and remembered window live in folders of the test's own, so a test
        # neither reads the player's files nor leaves any behind.
        self.home = tempfile.mkdtemp(prefix="flightsim-window-home-")
        self.config_home = os.path.join(self.home, "config")
        self.state_home = os.path.join(self.home, "state")
        self.env = dict(os.environ, DISPLAY=self.name, XDG_CONFIG_HOME=self.config_home,
                        XDG_STATE_HOME=self.state_home, XDG_PICTURES_DIR=os.path.join(self.home, "pictures"))

    def _read_display_number(self, read_end, timeout):
        answer = b""
        deadline = time.time() + timeout
        while not answer.endswith(b"\n"):
            remaining = deadline - time.time()
            if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                self.proc.kill()
                self.proc.wait()
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                self.proc.wait()
                raise RuntimeError("Xvfb ended before it had a display")
            answer += chunk
        return int(answer)

    def _wait_for_clients(self, timeout):
        """Returns once a client can open the display, as a player's desktop can before a game starts."""
        xlib = _xlib()
        deadline = time.time() + timeout
        while True:
            dpy = xlib.XOpenDisplay(self.name.encode())
            if dpy:
                xlib.XCloseDisplay(dpy)
                return
            if self.proc.poll() is not None or time.time() > deadline:
                self.proc.kill()
                self.proc.wait()
                raise RuntimeError(f"Xvfb on {self.name} never took a client")
            time.sleep(0.02)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class Game:
    """flightsim in a window on the display."""

    def __init__(self, display, flightsim, *args, renderer="software", env=None):
        """renderer None leaves SDL_RENDER_DRIVER unset, as a player's desktop does."""
        self.display = display
        env = dict(display.env, **(env or {}))
        if renderer is None:
            env.pop("SDL_RENDER_DRIVER", None)
        else:
            env["SDL_RENDER_DRIVER"] = renderer
        self.proc = subprocess.Popen([flightsim, *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.window = self._find_window()

    def _find_window(self, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            out = subprocess.run(["xdotool", "search", "--name", TITLE], env=self.display.env, timeout=TOOL_TIMEOUT,
                                 capture_output=True, text=True).stdout.split()
            if out:
                return int(out[0])
            if self.proc.poll() is not None:
                raise RuntimeError("flightsim ended before its window opened: "
                                   + self.proc.stderr.read().decode(errors="replace"))
            time.sleep(0.05)
        raise RuntimeError("no window appeared")

    def keys(self, *names, delay_ms=60):
        subprocess.run(["xdotool", "key", "--delay", str(delay_ms), "--window", str(self.window), *names],
                       env=self.display.env, check=True, timeout=TOOL_TIMEOUT)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "60", "--window", str(self.window), text],
                       env=self.display.env, check=True, timeout=TOOL_TIMEOUT)

    def screenshot(self, path):
        subprocess.run(["import", "-window", str(self.window), path], env=self.display.env, check=True,
                       timeout=TOOL_TIMEOUT,
                       capture_output=True)

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(self.window)], env=self.display.env,
                             capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def title(self):
        return subprocess.run(["xdotool", "getwindowname", str(self.window)], env=self.display.env,
                              capture_output=True, text=True).stdout.strip()

    def end(self, sig=signal.SIGTERM):
        """Ends the program with a signal; returns (status, standard error)."""
        self.proc.send_signal(sig)
        try:
            _, err = self.proc.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            _, err = self.proc.communicate()
            return None, err.decode(errors="replace")
        return self.proc.returncode, err.decode(errors="replace")

    def close(self):
        close_window(self.display.name, self.window)

    def signal(self, sig):
        self.proc.send_signal(sig)

    def errors(self):
        """What the program printed on standard error, once it has ended."""
        return self.proc.stderr.read().decode(errors="replace")

    def wait_exit(self, timeout):
        """Waits for the program to end; returns (status, seconds taken) or (None, timeout)."""
        start = time.time()
        try:
            status = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None, timeout
        return status, time.time() - start


def other_client_takes_focus(display):
    """xev's window, mapped and given the focus; returns its process."""
    proc = subprocess.Popen(["xev", "-geometry", "100x100+0+0", "-name", "other-client"], env=display.env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 10
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", "other-client"], env=display.env,
                               capture_output=True, text=True).stdout.split()
        if found:
            subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=display.env, check=True)
            return proc
        time.sleep(0.05)
    proc.kill()
    raise RuntimeError("xev's window did not appear")


GREEN = (0, 170, 0)  # the ground
# The horizon falls by two picture rows across the picture for each degree of bank (the limit is 50).
ROWS_PER_BANK = 2


def first_green_row(path, x, height):
    text = subprocess.run(["convert", path, "-crop", f"1x{height - 20}+{x}+20", "+repage", "-depth", "8", "txt:-"],
                          capture_output=True, text=True).stdout
    for m in re.finditer(r"^\d+,(\d+): \((\d+),(\d+),(\d+)", text, re.M):
        colour = tuple(int(v) for v in m.groups()[1:])
        if all(abs(c - w) <= 40 for c, w in zip(colour, GREEN)):
            return int(m.group(1)) + 20
    return None


def bank_seen(game, work, size=(640, 480)):
    """The bank a mission's picture in a window of `size` shows, from the horizon's slope; None
    when no horizon is seen. The slope is the median of the slopes between columns, so an enemy
    or a tracer over a few columns does not move it."""
    width, height = size
    # (looked at again for a while: enemy fire blanks and shakes the picture now and then)
    for attempt in range(15):
        shot = os.path.join(work, f"bank-{time.time():.3f}.png")
        game.screenshot(shot)
        rows = [(x, first_green_row(shot, x, height)) for x in range(4, width - 4, width // 20)]
        rows = [(x, y) for x, y in rows if y is not None]
        slopes = sorted((y2 - y1) / (x2 - x1) for i, (x1, y1) in enumerate(rows) for x2, y2 in rows[i + 1:])
        if len(rows) >= 4:
            slope = slopes[len(slopes) // 2]  # window rows per window column
            drop = slope * (350 / height) * width  # picture rows across the picture
            return drop / ROWS_PER_BANK
        time.sleep(0.07)
    return None


def check(condition, message):
    if not condition:
        print("FAILED:", message, file=sys.stderr)
        sys.exit(1)


class WindowManager:
    """openbox on a display, started and stopped with the test; `margin` px kept free on every
    side of the screen, as a panel would (the window manager then publishes a smaller work area)."""

    def __init__(self, display, margin=0):
        self.display = display
        self.config = os.path.join(display.home, "openbox-rc.xml")
        with open(self.config, "w") as f:
            f.write('<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc">\n'
                    f"  <margins><top>{margin}</top><bottom>{margin}</bottom><left>{margin}</left>"
                    f"<right>{margin}</right></margins>\n</openbox_config>\n")
        self.proc = subprocess.Popen(["openbox", "--sm-disable", "--config-file", self.config], env=display.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while "window id #" not in root_property(display, "_NET_SUPPORTING_WM_CHECK"):
            if time.time() > deadline or self.proc.poll() is not None:
                raise RuntimeError("openbox did not start")
            time.sleep(0.05)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def root_property(display, name):
    return subprocess.run(["xprop", "-root", name], env=display.env, capture_output=True, text=True,
                          timeout=TOOL_TIMEOUT).stdout


def work_area(display):
    """(x, y, width, height) the window manager leaves for windows; the whole screen without one."""
    numbers = re.findall(r"\d+", root_property(display, "_NET_WORKAREA").split("=", 1)[-1])
    if len(numbers) >= 4:
        return tuple(int(n) for n in numbers[:4])
    size = re.search(r"dimensions:\s+(\d+)x(\d+)", subprocess.run(["xdpyinfo"], env=display.env, capture_output=True,
                                                                   text=True, timeout=TOOL_TIMEOUT).stdout)
    return 0, 0, int(size.group(1)), int(size.group(2))


def inner_geometry(game):
    """(x, y, width, height) of the window's inner area on the screen, from the X server itself
    (xdotool's position counts a window manager's frame twice)."""
    out = subprocess.run(["xwininfo", "-id", str(game.window)], env=game.display.env, capture_output=True, text=True,
                         timeout=TOOL_TIMEOUT).stdout
    value = {key: int(re.search(rf"{key}:\s+(-?\d+)", out).group(1))
             for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
    return (value["Absolute upper-left X"], value["Absolute upper-left Y"], value["Width"], value["Height"])


def frame_extents(game):
    """(left, right, top, bottom) of the window manager's frame, or zeros without one."""
    out = subprocess.run(["xprop", "-id", str(game.window), "_NET_FRAME_EXTENTS"], env=game.display.env,
                         capture_output=True, text=True, timeout=TOOL_TIMEOUT).stdout
    numbers = re.findall(r"\d+", out.split("=", 1)[-1]) if "=" in out else []
    return tuple(int(n) for n in numbers) if len(numbers) == 4 else (0, 0, 0, 0)


def frame_geometry(game):
    """(x, y, width, height) of the window with its frame."""
    x, y, width, height = inner_geometry(game)
    left, right, top, bottom = frame_extents(game)
    return x - left, y - top, width + left + right, height + top + bottom


def net_wm_state(game):
    return subprocess.run(["xprop", "-id", str(game.window), "_NET_WM_STATE"], env=game.display.env,
                          capture_output=True, text=True, timeout=TOOL_TIMEOUT).stdout
