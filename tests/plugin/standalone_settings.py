#!/usr/bin/env python3
"""A built standalone program (Tessella or Tessella FX Rack) on a real X display (run under
xvfb-run), started the way a user starts it, with a settings file the framework's XML parser loops
on for ever. The program opens its window in bounded time, says on stderr that the file was set
aside, and the file lies beside its old name with its bytes. The settings the program then writes
itself are read back by the next start: the window opens where the last one closed, and nothing is
set aside again.

Usage: standalone_settings.py PATH-TO-STANDALONE DAMAGED-SETTINGS-FILE
The program gets a fresh HOME, so no settings of this machine are read or written."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

from xdisplay import X, act_as_window_manager, ask_to_close, find_window, geometry, nudge_pointer, settle

# A normal start shows the window in a few seconds; a program that spins on its settings never does.
START_SECONDS = 60
PLACE = (150, 90)

failures = []


def check(condition, message):
    print(("ok    " if condition else "FAIL  ") + message)
    if not condition:
        failures.append(message)


def run_once(dpy, program, home, steps):
    """Starts the program, runs steps(win) once its window shows, asks the window to close; returns
    the exit status and the program's stdout and stderr (None when no window showed)."""
    name = os.path.basename(program)
    proc = subprocess.Popen([program], env=dict(os.environ, HOME=home), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    start = time.time()
    win = find_window(dpy, name.encode(), START_SECONDS)
    check(win is not None, "%s opens its window (after %.1f s)" % (name, time.time() - start))
    if win is None:
        proc.kill()
        out, err = proc.communicate()
        print(err.decode(errors="replace"))
        return None
    # The framework may replace its first window while the program starts: take the one that stays.
    settle(dpy, 3.0)
    win = find_window(dpy, name.encode(), 30)
    steps(win)
    ask_to_close(dpy, win)
    try:
        out, err = proc.communicate(timeout=15)
    except subprocess.TimeoutExpired:
        # The request may wait in the framework's event queue for the next event from the display
        # (see nudge_pointer): the pointer moved over the window brings it out.
        print("      the close request waited for the next event; the pointer moves by one pixel")
        x, y, w, h = geometry(dpy, win)
        nudge_pointer(dpy, x + w // 2, y + h // 2)
        try:
            out, err = proc.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            out, err = proc.communicate()
            check(False, "asking the window to close ends the program")
    out, err = out.decode(errors="replace"), err.decode(errors="replace")
    check(proc.returncode == 0, "the program quits with status 0 (%d)" % proc.returncode)
    for marker in ("JUCE Assertion", "Leaked objects", "Segmentation"):
        check(marker not in out + err, "no '%s' in the program's output" % marker)
    return out, err


def kept_values(settings):
    """The values of the settings file the program wrote (read here with Python's parser)."""
    root = ElementTree.parse(settings).getroot()
    return {v.get("name"): v.get("val") for v in root.iter("VALUE")}


def main():
    program, damaged = sys.argv[1], sys.argv[2]
    name = os.path.basename(program)
    dpy = X.XOpenDisplay(None)
    if not dpy:
        print("FAIL  no X display: run this under xvfb-run")
        return 1
    act_as_window_manager(dpy)
    home = tempfile.mkdtemp(prefix="tessella-settings-")
    config = os.path.join(home, ".config")
    os.makedirs(config)
    settings = os.path.join(config, name + ".settings")
    aside = settings + ".unreadable"
    shutil.copyfile(damaged, settings)
    with open(damaged, "rb") as f:
        damaged_bytes = f.read()

    def move(win):
        X.XMoveWindow(dpy, win, *PLACE)
        settle(dpy, 2.0)
        print("      window at %d, %d (%d x %d)" % geometry(dpy, win))

    result = run_once(dpy, program, home, move)
    if result is not None:
        out, err = result
        print("      stderr: " + err.strip())
        check("set aside as \"%s\"" % aside in err, "stderr names where the unreadable settings file went")
        check(os.path.isfile(aside), "the damaged file lies beside its old name")
        if os.path.isfile(aside):
            with open(aside, "rb") as f:
                check(f.read() == damaged_bytes, "with its bytes unchanged")
        check(os.path.isfile(settings), "the program wrote settings of its own")
        if os.path.isfile(settings):
            values = kept_values(settings)
            check((values.get("windowX"), values.get("windowY")) == tuple(str(v) for v in PLACE),
                  "they hold where the window closed (%s, %s)" % (values.get("windowX"), values.get("windowY")))
            check(bool(values.get("filterState")), "the plug-in's state")
            check(values.get("shouldMuteInput") in ("0", "1"), "and whether the input is muted")

        def opens_in_place(win):
            x, y, _, _ = geometry(dpy, win)
            check((x, y) == PLACE, "the next start opens the window where the last one closed (%d, %d)" % (x, y))

        result = run_once(dpy, program, home, opens_in_place)
        if result is not None:
            out, err = result
            check("set aside" not in err, "the program's own settings are not set aside: " + err.strip())
            set_aside = [f for f in os.listdir(config) if f.endswith(".unreadable")]
            check(set_aside == [os.path.basename(aside)], "nothing else was set aside (%s)" % ", ".join(set_aside))
    shutil.rmtree(home, ignore_errors=True)
    X.XCloseDisplay(dpy)
    print("%d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
