"""The mouse pointer over the picture, under Xvfb: shown while it moves, hidden once it has rested
two seconds in a window, shown again when it moves, and hidden at once in fullscreen. What the
pointer looks like is read from the X server (XFixes' cursor image): hidden is a cursor with no
visible pixel."""
import ctypes
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from xwindow import Display, Game, check  # noqa: E402

FLIGHTSIM = sys.argv[1]
checks = 0


class XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def pointer_visible(display_name):
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    xfixes = ctypes.cdll.LoadLibrary("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(XFixesCursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display_name.encode())
    try:
        image = xfixes.XFixesGetCursorImage(dpy)
        cursor = image.contents
        # Each pixel is ARGB in an unsigned long; a hidden pointer has no pixel with any alpha.
        visible = any((cursor.pixels[i] >> 24) & 0xFF for i in range(cursor.width * cursor.height))
        x11.XFree(image)
        return visible
    finally:
        x11.XCloseDisplay(dpy)


def move_over(game, x, y):
    subprocess.run(["xdotool", "mousemove", "--window", str(game.window), str(x), str(y)], env=game.display.env,
                   check=True, timeout=60)


display = Display("1024x768x24")
try:
    game = Game(display, FLIGHTSIM, "--scale", "1", renderer=None)
    time.sleep(0.5)
    move_over(game, 100, 100)
    time.sleep(0.3)
    check(pointer_visible(display.name), "the pointer shows while it moves over the window")
    time.sleep(2.5)
    check(not pointer_visible(display.name), "the pointer is hidden after two seconds at rest")
    move_over(game, 200, 150)
    time.sleep(0.3)
    check(pointer_visible(display.name), "the pointer shows again when it moves")
    game.end()
    checks += 3

    game = Game(display, FLIGHTSIM, "--fullscreen", renderer=None)
    time.sleep(1.0)
    move_over(game, 300, 300)
    time.sleep(0.3)
    check(not pointer_visible(display.name), "in fullscreen the pointer is hidden even while it moves")
    game.end()
    checks += 1
finally:
    display.stop()

print(f"pointer: {checks} passed, 0 failed")
