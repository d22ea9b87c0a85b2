#!/usr/bin/env python3
"""A built standalone program (Tessella or Tessella FX Rack) on a real X display (run under
xvfb-run), quit from the terminal it was started in: Ctrl+C there sends it SIGINT, `kill` SIGTERM.
Either quits it as the window's close does: it writes its settings with the window's place, the
input muting, the plug-in's state and the last state file, every setting the close keeps, then
ends with the status a shell gives a program the signal ended (128 + the signal's number). A
first run closed by its window tells which settings a close keeps; the next start opens the
window where the quit by signal left it.

Usage: standalone_signal.py PATH-TO-STANDALONE SIGNAL
SIGNAL is INT or TERM. The program gets a fresh HOME, so no settings of this machine are read or
written."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from xdisplay import act_as_window_manager, check, close_and_wait, finish, geometry, move_window, open_display, start_program

# A normal start shows the window in a few seconds; a quit takes less.
START_SECONDS = 60
QUIT_SECONDS = 60
CLOSED_PLACE = (150, 90)
SIGNALLED_PLACE = (260, 170)
LAST_STATE_FILE = "/home/user/states/Live & loud.orrstate"


def settings_of(path):
    """The settings file's values by key (an element's value as its text)."""
    values = {}
    for value in ElementTree.parse(path).getroot():
        values[value.get("name")] = value.get("val") if value.get("val") is not None else ElementTree.tostring(value[0])
    return values


def write_settings(path):
    with open(path, "w") as f:
        f.write('<PROPERTIES><VALUE name="lastStateFile" val="%s"/></PROPERTIES>' % LAST_STATE_FILE.replace("&", "&amp;"))


def main():
    program, signal_name = sys.argv[1], sys.argv[2]
    number = {"INT": signal.SIGINT, "TERM": signal.SIGTERM}[signal_name]
    name = os.path.basename(program)
    dpy = open_display()
    if not dpy:
        return 1
    act_as_window_manager(dpy)
    home = tempfile.mkdtemp(prefix="tessella-signal-")
    settings = os.path.join(home, ".config", name + ".settings")
    os.makedirs(os.path.dirname(settings))
    write_settings(settings)

    # What a close by the window keeps.
    proc, win = start_program(dpy, program, home, START_SECONDS)
    if win is not None:
        check(move_window(dpy, win, *CLOSED_PLACE), "the window moves to %d, %d" % CLOSED_PLACE)
        close_and_wait(dpy, proc, win)
        closed = settings_of(settings)
        os.remove(settings)
        write_settings(settings)

        # The same by the signal, the window moved elsewhere.
        proc, win = start_program(dpy, program, home, START_SECONDS)
        if win is not None:
            check(move_window(dpy, win, *SIGNALLED_PLACE), "the window moves to %d, %d" % SIGNALLED_PLACE)
            proc.send_signal(number)
            try:
                out, err = proc.communicate(timeout=QUIT_SECONDS)
                ended = True
            except subprocess.TimeoutExpired:
                proc.kill()
                out, err = proc.communicate()
                ended = False
            check(ended, "SIG%s ends the program" % signal_name)
            err = (out + err).decode(errors="replace")
            check(proc.returncode == 128 + number,
                  "it ends with status %d, as a shell tells a program SIG%s ended (%d)" % (128 + number, signal_name, proc.returncode))
            for marker in ("JUCE Assertion", "Leaked objects", "Segmentation"):
                check(marker not in err, "no '%s' in the program's output" % marker)
            signalled = settings_of(settings) if os.path.isfile(settings) else {}
            check(sorted(signalled) == sorted(closed),
                  "the settings hold what a close keeps (%s; a close: %s)" % (", ".join(sorted(signalled)), ", ".join(sorted(closed))))
            check(signalled.get("filterState", "") != "", "the plug-in's state is kept")
            check((signalled.get("windowX"), signalled.get("windowY")) == tuple(str(v) for v in SIGNALLED_PLACE),
                  "the window's place is kept (%s, %s)" % (signalled.get("windowX"), signalled.get("windowY")))
            check(signalled.get("lastStateFile") == LAST_STATE_FILE, "the last state file is kept")
            beside = [e for e in os.listdir(os.path.dirname(settings)) if "settings" in e and e != name + ".settings"]
            check(beside == [], "nothing is left beside the settings (%s)" % ", ".join(beside))

            # The next start opens the window there.
            proc, win = start_program(dpy, program, home, START_SECONDS)
            if win is not None:
                x, y, _, _ = geometry(dpy, win)
                check((x, y) == SIGNALLED_PLACE, "the next start opens the window where the signal left it (%d, %d)" % (x, y))
                close_and_wait(dpy, proc, win)
    shutil.rmtree(home, ignore_errors=True)
    return finish(dpy)


if __name__ == "__main__":
    sys.exit(main())
