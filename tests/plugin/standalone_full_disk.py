#!/usr/bin/env python3
"""A built standalone program (Tessella or Tessella FX Rack) on a real X display (run under
xvfb-run) quitting with too little room on the disk for its settings. A first run writes the
settings; the second runs with a file size limit of 64 bytes (SIGXFSZ ignored, so a write stops
short as on a full disk) and its window is moved before it closes, or before SIGTERM quits it as the
close does. The program quits as it should and says on stderr that the settings could not be saved, the settings file keeps its bytes and
nothing is left beside it; the next start opens the window where the first run left it.

Usage: standalone_full_disk.py PATH-TO-STANDALONE [TERM]
With TERM, the second run is quit by SIGTERM rather than by its window's close.
The program gets a fresh HOME, so no settings of this machine are read or written."""
import os
import resource
import shutil
import signal
import sys
import tempfile

from xdisplay import act_as_window_manager, check, close_and_wait, finish, geometry, move_window, open_display, start_program

START_SECONDS = 60
FIRST_PLACE = (150, 90)
SECOND_PLACE = (300, 200)
ROOM_BYTES = 64


def too_little_room():
    """In the program's process, before it starts: no file grows past ROOM_BYTES, and a write that
    would is cut short instead of ending the program."""
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    _, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (ROOM_BYTES, hard))


def run_once(dpy, program, home, place, limited, by_signal=False):
    """Starts the program, moves its window to `place` (None: checks that it opened at FIRST_PLACE),
    asks it to close (or sends it SIGTERM); returns its stderr, or None when no window showed."""
    proc, win = start_program(dpy, program, home, START_SECONDS, preexec_fn=too_little_room if limited else None)
    if win is None:
        return None
    if place is not None:
        check(move_window(dpy, win, *place), "the window moves to %d, %d" % place)
    else:
        x, y, _, _ = geometry(dpy, win)
        check((x, y) == FIRST_PLACE, "the window opens where the first run left it (%d, %d)" % (x, y))
    if not by_signal:
        return close_and_wait(dpy, proc, win)[1]
    proc.send_signal(signal.SIGTERM)
    _, err = proc.communicate(timeout=START_SECONDS)
    check(proc.returncode == 128 + signal.SIGTERM, "SIGTERM quits the program (%d)" % proc.returncode)
    return err.decode(errors="replace")


def main():
    program = sys.argv[1]
    by_signal = sys.argv[2:] == ["TERM"]
    name = os.path.basename(program)
    dpy = open_display()
    if not dpy:
        return 1
    act_as_window_manager(dpy)
    home = tempfile.mkdtemp(prefix="tessella-full-disk-")
    config = os.path.join(home, ".config")
    settings = os.path.join(config, name + ".settings")

    if run_once(dpy, program, home, FIRST_PLACE, False) is not None and os.path.isfile(settings):
        with open(settings, "rb") as f:
            kept = f.read()
        entries = sorted(os.listdir(config))
        err = run_once(dpy, program, home, SECOND_PLACE, True, by_signal)
        if err is not None:
            print("      stderr: " + err.strip())
            check("%s: the session and the settings could not be saved to \"%s\"" % (name, settings) in err,
                  "stderr says the settings could not be saved")
            if by_signal:
                check("%s: SIGTERM: quitting; saving the session and the settings." % name in err.splitlines()
                      and "kept" not in err and "keeping" not in err,
                      "the line SIGTERM is told at says what the quit tries, and none says what it could not do")
            with open(settings, "rb") as f:
                check(f.read() == kept, "the settings file keeps its bytes")
            check(sorted(os.listdir(config)) == entries,
                  "nothing is left beside it (%s)" % ", ".join(sorted(os.listdir(config))))
            run_once(dpy, program, home, None, False)
    else:
        check(False, "the first run writes the settings")
    shutil.rmtree(home, ignore_errors=True)
    return finish(dpy)


if __name__ == "__main__":
    sys.exit(main())
