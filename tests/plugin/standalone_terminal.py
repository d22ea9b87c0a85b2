#!/usr/bin/env python3
"""A built standalone program (Tessella or Tessella FX Rack) on a real X display (run under
xvfb-run), started as a terminal and a shell start it.

ctrl-c: started in a terminal (a pseudo-terminal whose foreground program it is), Ctrl+C typed
there quits it as the window's close does (status 130); the terminal shows "^C" where the cursor
was, and what the program tells starts on a line of its own, in lines short enough to read.

ignored-INT, ignored-HUP: started with SIGINT ignored (a script's background job) or SIGHUP ignored
(nohup), that signal changes nothing: the program runs on, and a SIGTERM after it quits it (143).

Usage: standalone_terminal.py PATH-TO-STANDALONE CASE
The program gets a fresh HOME, so no settings of this machine are read or written."""
import fcntl
import os
import pty
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading

from xdisplay import act_as_window_manager, check, finish, move_window, open_display, start_program

START_SECONDS = 60
QUIT_SECONDS = 60
PLACE = (200, 120)
NAMES = {"INT": signal.SIGINT, "HUP": signal.SIGHUP}


def in_a_terminal(dpy, program, home, name):
    """Ctrl+C typed in the terminal the program runs in."""
    master, slave = pty.openpty()

    def own_terminal():
        # A session of its own whose terminal is this one: Ctrl+C there reaches the program.
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    proc, win = start_program(dpy, program, home, START_SECONDS, stdin=slave, stdout=slave, stderr=slave,
                              start_new_session=True, preexec_fn=own_terminal)
    os.close(slave)
    shown = bytearray()

    def read_terminal():
        while True:
            try:
                piece = os.read(master, 4096)
            except OSError:
                return
            if not piece:
                return
            shown.extend(piece)

    reader = threading.Thread(target=read_terminal)
    reader.start()
    if win is not None:
        check(move_window(dpy, win, *PLACE), "the window moves to %d, %d" % PLACE)
        os.write(master, b"\x03")
        try:
            proc.wait(timeout=QUIT_SECONDS)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        check(proc.returncode == 128 + signal.SIGINT, "Ctrl+C quits the program with status 130 (%d)" % proc.returncode)
    else:
        proc.wait()
    reader.join(timeout=10)
    os.close(master)
    text = shown.decode(errors="replace").replace("\r\n", "\n")
    print("      the terminal: " + text.strip().replace("\n", "\n                    "))
    first = "%s: Ctrl+C (SIGINT): quitting; saving the session and the settings." % name
    check("^C\n" + first + "\n" in text, "the first line starts on a line of its own after the terminal's ^C")
    told = [line for line in text.split("\n") if line.startswith(name + ": ") and "\"" not in line]
    check(len(told) >= 2, "the terminal is told the quit and what a third signal does (%d lines)" % len(told))
    for line in told:
        check(len(line) < 90, "a short line: %s (%d characters)" % (line, len(line)))


def ignoring(dpy, program, home, name, number):
    """The program started with the signal ignored, then sent it, then SIGTERM."""
    proc, win = start_program(dpy, program, home, START_SECONDS, preexec_fn=lambda: signal.signal(number, signal.SIG_IGN))
    if win is None:
        return
    proc.send_signal(number)
    # The window still follows the window manager's moves: the program runs on.
    check(move_window(dpy, win, *PLACE), "the window still moves after SIG%s" % signal.Signals(number).name[3:])
    check(proc.poll() is None, "the program runs on after SIG%s" % signal.Signals(number).name[3:])
    proc.send_signal(signal.SIGTERM)
    try:
        out, err = proc.communicate(timeout=QUIT_SECONDS)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
    err = (out + err).decode(errors="replace")
    print("      stderr: " + err.strip().replace("\n", "\n              "))
    check(proc.returncode == 128 + signal.SIGTERM, "SIGTERM then quits it with status 143 (%d)" % proc.returncode)
    check("%s: SIGTERM: quitting" % name in err, "the terminal is told SIGTERM quits it")
    check(": %s: " % signal.Signals(number).name not in err and "Ctrl+C" not in err, "and is told nothing of the ignored signal")


def main():
    program, case = sys.argv[1], sys.argv[2]
    name = os.path.basename(program)
    dpy = open_display()
    if not dpy:
        return 1
    act_as_window_manager(dpy)
    home = tempfile.mkdtemp(prefix="tessella-terminal-")
    os.makedirs(os.path.join(home, ".config"))
    if case == "ctrl-c":
        in_a_terminal(dpy, program, home, name)
    else:
        ignoring(dpy, program, home, name, NAMES[case.split("-")[1]])
    shutil.rmtree(home, ignore_errors=True)
    return finish(dpy)


if __name__ == "__main__":
    sys.exit(main())
