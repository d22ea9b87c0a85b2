#!/usr/bin/env python3
"""The built standalone instrument on a real X display of 1920 x 1200 (run under xvfb-run with that
screen), where the editor at zoom 150 % (2100 x 1290) does not fit. Choosing 150 % from the
header's zoom menu, as a user does, gives the largest editor that fits the display, with its aspect
ratio, and moves the window onto the display; the next start opens it at that size and place.

Usage: standalone_zoom.py PATH-TO-STANDALONE
The program gets a fresh HOME, so no settings of this machine are read or written."""
import os
import shutil
import subprocess
import sys
import tempfile

from xdisplay import (act_as_window_manager, check, click_until, close_and_wait, find_window, finish, geometry,
                      open_display, screen_size, wait_for_window, wait_until_still)

BASE_W, BASE_H = 1400, 860
# The header's zoom button, in the editor's base coordinates (the header starts at x = 300).
ZOOM_BUTTON = (300 + 58 + 20, 12 + 15)
ZOOM_ITEMS = 6  # 75, 90, 100, 115, 130 and 150 %, the last one chosen here

def run_once(dpy, program, home, steps):
    """Starts the program, runs steps(win) once its window shows, asks the window to close."""
    proc = subprocess.Popen([program], env=dict(os.environ, HOME=home), stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    # The framework may replace its first window while the program starts: the one that stays.
    win = wait_for_window(dpy, b"Tessella", 120)
    check(win is not None, "the standalone opens a window named Tessella")
    if win is None:
        proc.kill()
        print(proc.communicate()[0].decode(errors="replace"))
        return
    steps(win)
    close_and_wait(dpy, proc, win)


def main():
    program = sys.argv[1]
    dpy = open_display()
    if not dpy:
        return 1
    act_as_window_manager(dpy)
    screen_w, screen_h = screen_size(dpy)
    check((screen_w, screen_h) == (1920, 1200), "the display is 1920 x 1200 (%d x %d)" % (screen_w, screen_h))
    home = tempfile.mkdtemp(prefix="tessella-zoom-")
    frame = {}

    def on_display(x, y, w, h):
        return x >= 0 and y >= 0 and x + w <= screen_w and y + h <= screen_h

    def zoom_to_150(win):
        x, y, w, h = geometry(dpy, win)
        print("      window at %d, %d (%d x %d)" % (x, y, w, h))
        # The first start opens at zoom 1.0: the window is the editor plus its title bar and a
        # border of the same width on every side.
        frame["dx"], frame["dy"] = w - BASE_W, h - BASE_H
        border = frame["dx"] // 2
        check(0 <= frame["dx"] < 40 and 0 <= frame["dy"] < 80, "the window is the 1400 x 860 editor plus its frame")
        opened = click_until(dpy, x + border + ZOOM_BUTTON[0], y + frame["dy"] - border + ZOOM_BUTTON[1],
                             lambda: find_window(dpy, b"menu", 0) is not None)
        check(opened, "the zoom button opens a menu")
        if not opened:
            return
        menu = find_window(dpy, b"menu", 0)
        wait_until_still(dpy, menu, 60)
        mx, my, mw, mh = geometry(dpy, menu)
        check(click_until(dpy, mx + mw // 2, my + mh - mh // (2 * ZOOM_ITEMS),
                          lambda: geometry(dpy, win)[2] != BASE_W + frame["dx"]), "the window follows the zoom chosen")
        wait_until_still(dpy, win, 60)
        x, y, w, h = geometry(dpy, win)
        ew, eh = w - frame["dx"], h - frame["dy"]
        print("      after 150 %%: window at %d, %d (%d x %d), editor %d x %d" % (x, y, w, h, ew, eh))
        check(ew > 1.3 * BASE_W, "the editor grows past 130 %% (%d x %d)" % (ew, eh))
        check(on_display(x, y, w, h), "the window lies on the display (%d, %d, %d x %d)" % (x, y, w, h))
        check(w >= screen_w - 2 or h >= screen_h - 2, "the editor is the largest that fits (%d x %d)" % (ew, eh))
        check(abs(ew / eh - BASE_W / BASE_H) < 0.01, "the aspect ratio stays (%d x %d)" % (ew, eh))
        frame["closed"] = (x, y, w, h)

    run_once(dpy, program, home, zoom_to_150)

    def restored(win):
        x, y, w, h = geometry(dpy, win)
        print("      the next start: window at %d, %d (%d x %d)" % (x, y, w, h))
        check(on_display(x, y, w, h), "the next start opens the window on the display")
        check((x, y, w, h) == frame.get("closed"), "at the size and place it closed with")

    if "closed" in frame:
        run_once(dpy, program, home, restored)
    shutil.rmtree(home, ignore_errors=True)
    return finish(dpy)


if __name__ == "__main__":
    sys.exit(main())
