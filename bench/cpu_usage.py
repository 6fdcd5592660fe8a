#!/usr/bin/env python3
"""What the game costs the machine while it runs, in a real window under Xvfb (SDL's software
renderer unless --renderer says otherwise): processor time on the title, in the menu and in a
mission with no keys pressed, at 640 x 480, the default 1280 x 960 and 2560 x 1920, the X server's
own processor time over the same stretches, the time from launch to the first picture, the peak
memory, and how often the game wakes while it waits on the menu and while it is paused by losing the
focus (with how soon a signal still ends it). Every figure of the build measured is judged against
its target.

With --before OTHER, a second build is measured the same way on the same X server, its runs and
launches interleaved with the first's (before, after; then after, before in the next round), so
both meet the same load; its figures are printed beside, not judged.

Processor time is utime + stime from /proc/PID/stat (every thread of the process) read before and
after each stretch, divided by the stretch's wall-clock length; the same for the Xvfb process.
Start-up is the time from just before the process is started to the first time the window is
mapped and shows a pixel that is not black (the window is black until the game's first picture),
polled through Xlib every few milliseconds. Peak memory is VmHWM from /proc/PID/status at the end
of the run. Wakeups are the voluntary and involuntary context switches of every thread, from
/proc/PID/task/*/status, counted over the stretch and divided by its length; no key is held and no
gamepad is connected.

Usage: cpu_usage.py FLIGHTSIM [--before FLIGHTSIM] [--seconds 20] [--rounds 1] [--launches 5]
                    [--wakeup-seconds 10] [--look sharp|scanlines]
                    [--renderer software|opengl|none] [--sizes 640x480,1280x960,2560x1920] [--env NAME=VALUE]...
Each judged figure is printed as a RESULT line in the form bench/run.sh collects."""
import argparse
import ctypes
import ctypes.util
import os
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
from xwindow import TITLE, Display, Game, other_client_takes_focus  # noqa: E402

STARTUP_TARGET_SECONDS = 0.200
WAKEUPS_TARGET = 1.0  # a second, on the menu and while paused
SIGNAL_END_TARGET_SECONDS = 0.1
SCREEN = "2600x2000x24"  # room for the 2560 x 1920 window
# Each window size: its options and the targets of its figures (processor time in % of a core,
# peak memory in MB). The menu is held to the mission's target: it draws less.
SIZES = {
    "640x480": (["--scale", "1"], {"title": 5.0, "menu": 3.0, "mission": 3.0, "memory": 40.0}),
    "1280x960": ([], {"title": 5.0, "menu": 2.0, "mission": 2.0, "memory": 25.0}),
    "2560x1920": (["--scale", "4"], {"title": 10.0, "menu": 4.0, "mission": 4.0, "memory": 35.0}),
}
SETTLE_SECONDS = 2.0  # after a key, before a stretch is measured: the scene it starts has begun
IS_VIEWABLE = 2       # XWindowAttributes.map_state of a mapped window on a mapped parent
XY_PIXMAP = 1           # the image as bit planes, only those asked for
TOP_TWO_BITS = 0xC0C0C0  # of each channel of a 24-bit pixel


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImageHead(ctypes.Structure):
    """The leading fields of an XImage, up to what is read here."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class XWatcher:
    """Looks at the game's window straight through Xlib: a poll costs a few milliseconds."""

    def __init__(self, display_name):
        x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x.XGetImage.restype = ctypes.POINTER(XImageHead)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(XImageHead)]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        # A window that goes away between two calls must not end this script (Xlib's default).
        self._on_error = X_ERROR_HANDLER(lambda display, event: 0)
        x.XSetErrorHandler(self._on_error)
        self.dpy = x.XOpenDisplay(display_name.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display_name)
        self.root = x.XDefaultRootWindow(self.dpy)

    def close(self):
        self.x.XCloseDisplay(self.dpy)

    def find(self, title=TITLE):
        """The window with the title among the root's children (there is no window manager)."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return None
        found = None
        for i in range(count.value):
            name = ctypes.c_char_p()
            if self.x.XFetchName(self.dpy, children[i], ctypes.byref(name)) and name.value is not None:
                if name.value.decode(errors="replace") == title:
                    found = children[i]
                self.x.XFree(name)
            if found:
                break
        if children:
            self.x.XFree(children)
        return found

    def viewable(self, window):
        attributes = XWindowAttributes()
        if not self.x.XGetWindowAttributes(self.dpy, window, ctypes.byref(attributes)):
            return None
        return attributes if attributes.map_state == IS_VIEWABLE else None

    def shows_picture(self, window, attributes):
        """True when some pixel of the window is not black. Only the top two bits of each 8-bit
        channel are fetched (as bit planes): every colour of the game but black sets one of them,
        and the server sends a quarter of the data, so a poll takes a few milliseconds."""
        image = self.x.XGetImage(self.dpy, window, 0, 0, attributes.width, attributes.height, TOP_TWO_BITS,
                                 XY_PIXMAP)
        if not image:
            return False
        head = image.contents
        data = ctypes.string_at(head.data, head.bytes_per_line * head.height * head.depth)
        self.x.XDestroyImage(image)
        return data.strip(b"\x00") != b""


def time_to_first_picture(display, flightsim, args, renderer, timeout=10.0):
    """(seconds to the window being mapped, seconds to its first non-black picture) of one launch."""
    watcher = XWatcher(display.name)
    env = dict(display.env, SDL_RENDER_DRIVER=renderer)
    if renderer == "none":
        env.pop("SDL_RENDER_DRIVER")
    start = time.perf_counter()
    proc = subprocess.Popen([flightsim, *args], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = None
    pictured = None
    try:
        while time.perf_counter() - start < timeout and proc.poll() is None:
            # Found anew each time: SDL may replace the window it first made while it starts.
            window = watcher.find()
            attributes = watcher.viewable(window) if window is not None else None
            if attributes is not None:
                if mapped is None:
                    mapped = time.perf_counter() - start
                if watcher.shows_picture(window, attributes):
                    pictured = time.perf_counter() - start
                    break
            time.sleep(0.001)
    finally:
        proc.terminate()
        proc.wait(timeout=10)
        watcher.close()
    return mapped, pictured


def processor_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # Fields 14 and 15 of the line (utime, stime) are the 12th and 13th after the command's name.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status_kilobytes(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return None


def processor_percents(pids, seconds):
    """The processor time of each process over the same stretch, in % of a core."""
    before_cpu, before_wall = [processor_seconds(pid) for pid in pids], time.perf_counter()
    time.sleep(seconds)
    after_cpu, after_wall = [processor_seconds(pid) for pid in pids], time.perf_counter()
    return [100.0 * (a - b) / (after_wall - before_wall) for a, b in zip(after_cpu, before_cpu)]


def result(title, measured, target_text, ratio, met):
    print(f"RESULT | {title} | {measured} | (target) | {ratio:.2f}x | {target_text} | {'met' if met else 'MISSED'}",
          flush=True)
    return met


def measure_window(display, flightsim, args, label, seconds, shots, renderer):
    """{state: (game %, X server %)} for the title, the menu and the mission, and the peak memory
    in MB, of one run at one window size."""
    game = Game(display, flightsim, *args, renderer=None if renderer == "none" else renderer)
    pids = [game.proc.pid, display.proc.pid]
    figures = {}
    try:
        time.sleep(1.0)
        figures["title"] = processor_percents(pids, seconds)
        game.keys("space")  # ends the title
        time.sleep(SETTLE_SECONDS)
        figures["menu"] = processor_percents(pids, seconds)
        game.screenshot(os.path.join(shots, f"menu-{label}.png"))
        game.keys("1")  # New Game
        time.sleep(SETTLE_SECONDS)
        figures["mission"] = processor_percents(pids, seconds)
        game.screenshot(os.path.join(shots, f"mission-{label}.png"))
        peak_kb = status_kilobytes(game.proc.pid, "VmHWM")
    finally:
        game.close()
        game.wait_exit(timeout=5)
    return figures, (peak_kb / 1024.0 if peak_kb is not None else None)


def context_switches(pid):
    """Every thread's voluntary and involuntary context switches so far: each is a wakeup."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                total += sum(int(line.split()[1]) for line in f
                             if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")))
        except FileNotFoundError:  # a thread that ended meanwhile
            pass
    return total


def wakeups_a_second(pid, seconds):
    before, start = context_switches(pid), time.perf_counter()
    time.sleep(seconds)
    return (context_switches(pid) - before) / (time.perf_counter() - start)


def measure_wakeups(display, flightsim, seconds, renderer):
    """Wakeups a second on the menu and paused by the focus's loss, and the seconds a SIGTERM then
    takes to end the game."""
    game = Game(display, flightsim, renderer=None if renderer == "none" else renderer)
    other = None
    try:
        time.sleep(1.0)
        game.keys("space")  # ends the title
        time.sleep(SETTLE_SECONDS)
        menu = wakeups_a_second(game.proc.pid, seconds)
        other = other_client_takes_focus(display)
        time.sleep(SETTLE_SECONDS)
        if "(paused)" not in game.title():
            raise RuntimeError("the game did not pause when the focus went: " + game.title())
        paused = wakeups_a_second(game.proc.pid, seconds)
        game.signal(signal.SIGTERM)
        status, ended = game.wait_exit(timeout=5)
    finally:
        if other:
            other.kill()
            other.wait()
        if game.proc.poll() is None:
            game.close()
            game.wait_exit(timeout=5)
    return menu, paused, ended if status == 0 else None


STATE_NAMES = {"title": "title", "menu": "menu", "mission": "mission, no keys"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("flightsim", help="the build measured and judged")
    parser.add_argument("--before", default=None, help="a second build, measured interleaved, not judged")
    parser.add_argument("--seconds", type=float, default=20.0, help="length of each measured stretch")
    parser.add_argument("--rounds", type=int, default=1, help="runs of each build at each size; the worst counts")
    parser.add_argument("--launches", type=int, default=5, help="launches of each build timed for the start-up")
    parser.add_argument("--wakeup-seconds", type=float, default=10.0,
                        help="length of each stretch whose wakeups are counted (0: none counted)")
    parser.add_argument("--renderer", default="software", help="SDL_RENDER_DRIVER for the game (software, opengl), or none to leave it unset as a player does")
    parser.add_argument("--sizes", default=",".join(SIZES), help="window sizes measured, of " + ", ".join(SIZES))
    parser.add_argument("--shots", default=None, help="folder for the screenshots taken after each stretch")
    parser.add_argument("--look", default=None, choices=["sharp", "scanlines"],
                        help="the look asked of every run (--look); none asked when not given")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="an extra environment variable for flightsim, to try a setting (repeatable)")
    options = parser.parse_args()
    shots = options.shots or os.path.join(os.path.dirname(os.path.abspath(options.flightsim)), "cpu_usage_shots")
    os.makedirs(shots, exist_ok=True)
    builds = {"after": options.flightsim}
    if options.before:
        builds["before"] = options.before
    sizes = [size for size in options.sizes.split(",") if size]
    for size in sizes:
        if size not in SIZES:
            parser.error(f"unknown size {size}; known: {', '.join(SIZES)}")

    all_met = True
    display = Display(SCREEN)
    display.env.update(dict(setting.split("=", 1) for setting in options.env))
    try:
        starts = {name: [] for name in builds}
        for launch in range(options.launches):
            order = list(builds) if launch % 2 == 0 else list(reversed(builds))
            for name in order:
                mapped, pictured = time_to_first_picture(display, builds[name], ["--scale", "1"], options.renderer)
                if pictured is None:
                    print(f"start-up ({name}): no picture appeared", file=sys.stderr)
                    if name == "after":
                        all_met = False
                    continue
                starts[name].append(pictured)
        for name, times in starts.items():
            print(f"start-up ({name}), first picture after (ms): {', '.join(f'{t * 1e3:.0f}' for t in times)}")
        if starts["after"]:
            worst = max(starts["after"])
            all_met &= result(f"start-up to first picture, 640x480 (worst of {len(starts['after'])}, "
                              f"median {statistics.median(starts['after']) * 1e3:.0f} ms)",
                              f"{worst * 1e3:.0f} ms", "< 200 ms", worst / STARTUP_TARGET_SECONDS,
                              worst < STARTUP_TARGET_SECONDS)

        if options.wakeup_seconds > 0:
            for name in builds:
                menu, paused, ended = measure_wakeups(display, builds[name], options.wakeup_seconds, options.renderer)
                print(f"wakeups ({name}): {menu:.2f} a second on the menu, {paused:.2f} paused; SIGTERM then ends it in "
                      + (f"{ended * 1e3:.0f} ms" if ended is not None else "no orderly end"))
                if name != "after":
                    continue
                for state, figure in (("menu", menu), ("paused by the focus's loss", paused)):
                    all_met &= result(f"wakeups, {state}, 1280x960, {options.wakeup_seconds:.0f} s, every thread",
                                      f"{figure:.2f} /s", f"<= {WAKEUPS_TARGET:g} /s", figure / WAKEUPS_TARGET,
                                      figure <= WAKEUPS_TARGET)
                ended_text = f"{ended * 1e3:.0f} ms" if ended is not None else "none"
                all_met &= result("SIGTERM while paused, to the orderly end", ended_text,
                                  f"< {SIGNAL_END_TARGET_SECONDS * 1e3:.0f} ms",
                                  (ended if ended is not None else 1.0) / SIGNAL_END_TARGET_SECONDS,
                                  ended is not None and ended < SIGNAL_END_TARGET_SECONDS)

        table = []
        for size in sizes:
            args, targets = SIZES[size]
            if options.look:
                args = [*args, "--look", options.look]
            runs = {name: [] for name in builds}
            for round_number in range(options.rounds):
                order = list(builds) if round_number % 2 == 0 else list(reversed(builds))
                for name in order:
                    runs[name].append(measure_window(display, builds[name], args, f"{size}-{name}", options.seconds,
                                                     shots, options.renderer))
            for state in ("title", "menu", "mission"):
                # The worst round of each build counts: game % and the X server's % of that round.
                worst = {name: max((figures[state] for figures, _ in rs), key=lambda f: f[0])
                         for name, rs in runs.items()}
                game_percent, x_percent = worst["after"]
                target = targets[state]
                all_met &= result(f"processor time, {STATE_NAMES[state]}, {size}, {options.seconds:.0f} s "
                                  f"(X server {x_percent:.2f} %)", f"{game_percent:.2f} %", f"< {target:g} %",
                                  game_percent / target, game_percent < target)
                table.append((f"{STATE_NAMES[state]}, {size}", worst))
            peaks = {name: max(peak for _, peak in rs) for name, rs in runs.items()}
            all_met &= result(f"peak memory (VmHWM), {size}", f"{peaks['after']:.1f} MB", f"< {targets['memory']:g} MB",
                              peaks["after"] / targets["memory"], peaks["after"] < targets["memory"])
            table.append((f"peak memory, {size}", {name: (peak, None) for name, peak in peaks.items()}))

        print()
        print(f"{'figure':<32}" + "".join(f"{name + ' game':>14}{name + ' X server':>18}" for name in builds))
        for label, by_build in table:
            unit = " MB" if label.startswith("peak") else " %"
            cells = ""
            for name in builds:
                game_figure, x_figure = by_build[name]
                cells += f"{game_figure:>12.2f}{unit}" + (f"{x_figure:>16.2f} %" if x_figure is not None else f"{'':>18}")
            print(f"{label:<32}{cells}")
        print(f"screenshots after each stretch: {shots}")
    finally:
        display.stop()
    return 0 if all_met else 1


if __name__ == "__main__":
    sys.exit(main())
