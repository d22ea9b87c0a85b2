#!/usr/bin/env python3
"""The built standalone instrument on a real X display (run under xvfb-run): its window opens with
the editor at zoom 1.0 (1400 x 860), the editor's resize corner resizes it within 770 x 473 ..
2800 x 1720 keeping the aspect ratio, closing the window quits cleanly, and the next start opens at
the zoom the last one closed with.

Usage: standalone_window.py PATH-TO-STANDALONE
The X requests go through libX11 and the XTEST extension (libXtst) with ctypes (xdisplay.py); the
program gets a fresh HOME so no settings of this machine are read or written."""
import os
import subprocess
import sys
import tempfile

from xdisplay import (XT, check, click, failures, finish, geometry, move_window, nudge_pointer, open_display, settle,
                      wait_for_window, wait_until_still)

BASE_W, BASE_H = 1400, 860
MIN_W, MIN_H, MAX_W, MAX_H = 770, 473, 2800, 1720


def drag(dpy, win, x0, y0, x1, y1, steps=12):
    """Drags with the left button, then waits until the window has followed the drag."""
    XT.XTestFakeMotionEvent(dpy, -1, x0, y0, 0)
    settle(dpy, 0.3)
    XT.XTestFakeButtonEvent(dpy, 1, 1, 0)
    settle(dpy, 0.2)
    # Step by step, as a hand moves, each followed before the next: a program held up by a busy
    # machine keeps up.
    for s in range(1, steps + 1):
        XT.XTestFakeMotionEvent(dpy, -1, x0 + (x1 - x0) * s // steps, y0 + (y1 - y0) * s // steps, 0)
        settle(dpy, 0.05)
        wait_until_still(dpy, win, 30, 0.3)
    XT.XTestFakeButtonEvent(dpy, 1, 0, 0)
    settle(dpy)
    # Motions and the release may wait in the framework's event queue (see nudge_pointer): the
    # pointer moves by one pixel and back until that brings nothing more out.
    for nudge in range(20):
        before = geometry(dpy, win)
        nudge_pointer(dpy, x1 - nudge % 2, y1)
        wait_until_still(dpy, win, 60)
        if geometry(dpy, win) == before:
            break


def close_button(dpy, win, border, title):
    """The middle of the close button at the right end of the window's title bar."""
    x, y, w, h = geometry(dpy, win)
    return x + w - border - title // 2, y + border + title // 2


def close(dpy, win, border, title):
    """Clicks the close button, as a user closes the window."""
    click(dpy, *close_button(dpy, win, border, title))


def run_once(dpy, program, home, steps, frame):
    """Starts the program, runs steps(dpy, win) and closes the window; returns the exit status and
    the program's output."""
    env = dict(os.environ, HOME=home)
    proc = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    # The framework may replace its first window while the program starts: the one that stays.
    win = wait_for_window(dpy, b"Tessella", 120)
    check(win is not None, "the standalone opens a window named Tessella")
    if win is None:
        proc.kill()
        return -1, proc.communicate()[0].decode(errors="replace")
    # No window manager here: put it at the top left, so the screen has room to grow it.
    check(move_window(dpy, win, 0, 0), "the window moves to the top left")
    print("      window at %d, %d (%d x %d)" % geometry(dpy, win))
    steps(dpy, win)
    close(dpy, win, frame["dx"] // 2, frame["dy"] - frame["dx"])
    try:
        out = proc.communicate(timeout=15)[0].decode(errors="replace")
    except subprocess.TimeoutExpired:
        # The click's release may wait in the framework's event queue for the next event from
        # the display (see nudge_pointer): moved by one pixel inside the button, the pointer
        # brings it out and it completes the same click.
        print("      the click's release waited for the next event; the pointer moves by one pixel")
        nudge_pointer(dpy, *close_button(dpy, win, frame["dx"] // 2, frame["dy"] - frame["dx"]))
        try:
            out = proc.communicate(timeout=60)[0].decode(errors="replace")
        except subprocess.TimeoutExpired:
            proc.kill()
            out = proc.communicate()[0].decode(errors="replace")
            check(False, "closing the window ends the program")
    return proc.returncode, out


def main():
    program = sys.argv[1]
    # One connection for the whole check: while it is open the display keeps its state between the
    # two starts (a display whose last client leaves resets itself).
    dpy = open_display()
    if not dpy:
        return 1
    home = tempfile.mkdtemp(prefix="tessella-standalone-")
    frame = {}

    def first(dpy, win):
        _, _, w, h = geometry(dpy, win)
        # The window holds the editor plus the standalone's own title bar and border; the border
        # is the same on every side, so the editor is the window less 2 x border across and
        # less title bar + 2 x border down. The first start opens at zoom 1.0.
        frame["dx"], frame["dy"] = w - BASE_W, h - BASE_H
        check(frame["dx"] >= 0 and frame["dy"] >= 0 and frame["dx"] < 40 and frame["dy"] < 80,
              "the window is the 1400 x 860 editor plus its frame (%d x %d)" % (w, h))
        border = frame["dx"] // 2

        def corner():
            x, y, w, h = geometry(dpy, win)
            return x + w - border - 5, y + h - border - 5

        def editor_size():
            _, _, w, h = geometry(dpy, win)
            return w - frame["dx"], h - frame["dy"]

        cx, cy = corner()
        drag(dpy, win, cx, cy, cx - 300, cy - 40)
        ew, eh = editor_size()
        check(MIN_W <= ew <= MAX_W and MIN_H <= eh <= MAX_H and ew < BASE_W,
              "the corner makes the editor smaller (%d x %d)" % (ew, eh))
        check(abs(ew / eh - BASE_W / BASE_H) < 0.01, "the aspect ratio stays (%d x %d)" % (ew, eh))

        cx, cy = corner()
        drag(dpy, win, cx, cy, cx - 2000, cy - 2000)
        check(editor_size() == (MIN_W, MIN_H), "the corner stops at 770 x 473 (%d x %d)" % editor_size())

        cx, cy = corner()
        drag(dpy, win, cx, cy, cx + 3000, cy + 3000, steps=20)
        ew, eh = editor_size()
        check(ew <= MAX_W and eh <= MAX_H and ew > BASE_W, "the corner grows it up to 2800 x 1720 (%d x %d)" % (ew, eh))
        check(abs(ew / eh - BASE_W / BASE_H) < 0.01, "the aspect ratio stays when growing (%d x %d)" % (ew, eh))

        cx, cy = corner()
        dx = ew - 1610  # to a width of 1610 (zoom 1.15), moving along the diagonal
        drag(dpy, win, cx, cy, cx - dx, cy - round(dx * BASE_H / BASE_W))
        frame["closed"] = editor_size()
        print("      editor before closing: %d x %d" % frame["closed"])

    status, out = run_once(dpy, program, home, first, frame)
    check(status == 0, "closing the window quits with status 0 (%d)" % status)
    for marker in ("JUCE Assertion", "Leaked objects", "leaked", "Segmentation", "double free"):
        check(marker not in out, "no '%s' in the program's output" % marker)

    def second(dpy, win):
        _, _, w, h = geometry(dpy, win)
        check((w - frame["dx"], h - frame["dy"]) == frame["closed"],
              "the next start opens at the zoom the last one closed with (%d x %d)" % (w - frame["dx"], h - frame["dy"]))

    status, out = run_once(dpy, program, home, second, frame)
    check(status == 0, "the second start quits with status 0 (%d)" % status)
    if failures:
        print(out)
    return finish(dpy)


if __name__ == "__main__":
    sys.exit(main())
