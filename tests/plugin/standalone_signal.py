#!/usr/bin/env python3
"""A built standalone program (Tessella or Tessella FX Rack) on a real X display (run under
xvfb-run), quit from the terminal it was started in: Ctrl+C there sends it SIGINT, `kill` SIGTERM,
closing the terminal SIGHUP. Any of them quits it as the window's close does: it writes its
settings with the window's place, the input muting, the plug-in's state and the last state file,
every setting the close keeps, then ends with the status a shell gives a program the signal ended
(128 + the signal's number). A first run closed by its window tells which settings a close keeps;
the next start opens the window where the quit by signal left it.

Signals in a row: a second one while the quit runs (Ctrl+C pressed twice in haste, SIGTERM then
SIGHUP from a session manager) changes nothing; a third ends the program at once and leaves no
temporary file beside the settings; the settings file is then the old one or the whole new one.
Each signal after the first is sent while the settings are being written (they then hold another
program's 9 MB value, so the write takes a while): the case is run again until each came while
their temporary was there, and fails if that never happens. The terminal is told what each signal
does. The next start removes a temporary a killed program left beside the settings, but not one
that a live program holds.

With "full-pipe", stderr is a pipe that already holds all it can and that nobody reads (a pager
left waiting, a log reader stopped): the quit never waits on it, and a third signal still ends the
program at once.

Usage: standalone_signal.py PATH-TO-STANDALONE SIGNALS [full-pipe]
SIGNALS is INT, TERM or HUP, or several of them joined by commas (INT,INT: Ctrl+C twice). The
program gets a fresh HOME, so no settings of this machine are read or written."""
import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

from xdisplay import act_as_window_manager, check, close_and_wait, finish, geometry, move_window, open_display, start_program

# A normal start shows the window in a few seconds; a quit takes less.
START_SECONDS = 60
QUIT_SECONDS = 60
CLOSED_PLACE = (150, 90)
SIGNALLED_PLACE = (260, 170)
LAST_STATE_FILE = "/home/user/states/Live & loud.orrstate"
OTHER_VALUE_BYTES = 9 * 1024 * 1024
IN_WRITE_ATTEMPTS = 5
NAMES = {"INT": signal.SIGINT, "TERM": signal.SIGTERM, "HUP": signal.SIGHUP}


def settings_of(path):
    """The settings file's values by key (an element's value as its text)."""
    values = {}
    for value in ElementTree.parse(path).getroot():
        values[value.get("name")] = value.get("val") if value.get("val") is not None else ElementTree.tostring(value[0])
    return values


def write_settings(path, large):
    """The settings the program starts from: the last state file, and with `large` another program's
    value of 9 MB, which the program keeps and writes back."""
    other = '<VALUE name="anotherProgramsValue" val="%s"/>' % ("x" * OTHER_VALUE_BYTES) if large else ""
    with open(path, "w") as f:
        f.write('<PROPERTIES><VALUE name="lastStateFile" val="%s"/>%s</PROPERTIES>' % (LAST_STATE_FILE.replace("&", "&amp;"), other))


def temporaries(folder):
    """The settings writer's temporary files in the folder."""
    return sorted(e for e in os.listdir(folder) if e.startswith(".tessella-") and e.endswith(".tmp"))


def pending(pid, number):
    """Whether the signal waits to be delivered to the process (the kernel keeps one of each kind
    waiting: another sent then is lost in it)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("ShdPnd:"):
                    return bool(int(line.split()[1], 16) & (1 << (number - 1)))
    except OSError:
        pass
    return False


def send_in_a_row(proc, folder, numbers):
    """Sends the first signal, and the others as soon as the settings are being written (their
    temporary is there), each once the one before it was delivered. True when each of the others
    was delivered while the write was under way: the temporary there, the program running, before
    it was sent and after it was delivered (a third, which ends the program and removes the
    temporary, is checked by the settings file it leaves)."""
    proc.send_signal(numbers[0])
    if len(numbers) == 1:
        return True
    end = time.time() + QUIT_SECONDS
    while time.time() < end and proc.poll() is None and not temporaries(folder):
        pass
    in_write = True
    for at, number in enumerate(numbers[1:], 1):
        before = proc.poll() is None and bool(temporaries(folder))
        proc.send_signal(number)
        while time.time() < end and proc.poll() is None and pending(proc.pid, number):
            pass
        in_write = in_write and before and (at >= 2 or bool(temporaries(folder)))
    return in_write


def fill(write_end):
    """Fills the pipe through an open file of its own that does not wait, so that the writing end
    the program has still waits as a pipe's does."""
    filler = os.open("/proc/self/fd/%d" % write_end, os.O_WRONLY | os.O_NONBLOCK)
    for piece in (4096, 1):
        try:
            while True:
                os.write(filler, b"x" * piece)
        except BlockingIOError:
            pass
    os.close(filler)


def drain(read_end):
    """What the pipe holds, read without waiting."""
    os.set_blocking(read_end, False)
    got = b""
    try:
        while True:
            piece = os.read(read_end, 65536)
            if not piece:
                break
            got += piece
    except BlockingIOError:
        pass
    return got


def main():
    program, signal_names = sys.argv[1], sys.argv[2].split(",")
    stopped_reader = sys.argv[3:] == ["full-pipe"]
    numbers = [NAMES[n] for n in signal_names]
    said = "SIG" + " then SIG".join(signal_names)
    ends_at_once = len(numbers) >= 3
    large = len(numbers) > 1
    name = os.path.basename(program)
    dpy = open_display()
    if not dpy:
        return 1
    act_as_window_manager(dpy)
    home = tempfile.mkdtemp(prefix="tessella-signal-")
    config = os.path.join(home, ".config")
    settings = os.path.join(config, name + ".settings")
    os.makedirs(config)
    write_settings(settings, large)

    # What a close by the window keeps.
    proc, win = start_program(dpy, program, home, START_SECONDS)
    if win is not None:
        check(move_window(dpy, win, *CLOSED_PLACE), "the window moves to %d, %d" % CLOSED_PLACE)
        close_and_wait(dpy, proc, win)
        closed = settings_of(settings)
        os.remove(settings)
        write_settings(settings, large)
        with open(settings, "rb") as f:
            old_bytes = f.read()

        # The same by the signals, the window moved elsewhere. A signal sent as the settings write
        # is seen may still come after the write ended, on a loaded machine: then the program runs
        # again, until each signal after the first comes while the settings are written.
        for attempt in range(1, IN_WRITE_ATTEMPTS + 1):
            pipe = os.pipe() if stopped_reader else None
            popen = dict(stderr=pipe[1], stdout=subprocess.DEVNULL) if pipe else {}
            proc, win = start_program(dpy, program, home, START_SECONDS, **popen)
            if win is None:
                break
            check(move_window(dpy, win, *SIGNALLED_PLACE), "the window moves to %d, %d" % SIGNALLED_PLACE)
            if pipe:
                drain(pipe[0])
                fill(pipe[1])
                os.close(pipe[1])
            in_write = send_in_a_row(proc, config, numbers)
            try:
                out, err = proc.communicate(timeout=QUIT_SECONDS)
                ended = True
            except subprocess.TimeoutExpired:
                proc.kill()
                out, err = proc.communicate()
                ended = False
            check(ended, "%s ends the program%s" % (said, " while stderr is full" if pipe else ""))
            if pipe:
                os.close(pipe[0])
            err = ((out or b"") + (err or b"")).decode(errors="replace")
            if ends_at_once:
                # The third ended the write before the settings took its file's place.
                with open(settings, "rb") as f:
                    in_write = in_write and f.read() == old_bytes
            print("      stderr: " + err.strip().replace("\n", "\n              "))
            if in_write or not ended or attempt == IN_WRITE_ATTEMPTS:
                break
            print("      a signal came after the settings were written (attempt %d): again" % attempt)
            check(temporaries(config) == [], "no temporary file is left beside the settings (%s)" % ", ".join(temporaries(config)))
            os.remove(settings)
            write_settings(settings, large)
        if win is not None and len(numbers) > 1:
            check(in_write, "the signals after the first came while the settings were written (in %d attempts)" % attempt)
        if win is not None:
            for marker in ("JUCE Assertion", "Leaked objects", "Segmentation"):
                check(marker not in err, "no '%s' in the program's output" % marker)
            # What the terminal is told (nothing, where it reads nothing), each on a short line.
            # Sent by `kill`, not typed in a terminal: named as sent.
            told = ["SIG" + n for n in signal_names]
            lines = [("%s: %s: quitting; saving the session and the settings." % (name, told[0]),
                      "the terminal is told the first signal quits"),
                     ("%s: a third signal ends it at once, without saving." % name, "and what a third does")]
            if len(numbers) > 1:
                lines.append(("%s: %s: still quitting; a third signal ends it at once." % (name, told[1]),
                              "the terminal is told the second signal changes nothing"))
            if ends_at_once:
                lines.append(("%s: %s: ended at once, without saving." % (name, told[2]),
                              "the terminal is told it ended at once"))
            for line, what in lines:
                check(stopped_reader or line in err.splitlines(), what)
                check(len(line) < 90, "a short line (%d characters)" % len(line))
            check("keeping" not in err, "no line promises what may not be kept")
            check("Ctrl+C" not in err, "no signal sent by kill is named Ctrl+C")
            check(temporaries(config) == [], "no temporary file is left beside the settings (%s)" % ", ".join(temporaries(config)))
            if ends_at_once:
                check(proc.returncode in (-numbers[2], 128 + numbers[2]),
                      "the third signal ends the program at once, as SIG%s does (%d)" % (signal_names[2], proc.returncode))
                with open(settings, "rb") as f:
                    now = f.read()
                whole = now == old_bytes
                if not whole:
                    try:
                        whole = settings_of(settings).get("anotherProgramsValue") == "x" * OTHER_VALUE_BYTES
                    except ElementTree.ParseError:
                        whole = False
                check(whole, "the settings file is the old one or the whole new one")
            else:
                check(proc.returncode == 128 + numbers[0],
                      "it ends with status %d, as a shell tells a program SIG%s ended (%d)" % (128 + numbers[0], signal_names[0], proc.returncode))
                check(stopped_reader or "%s: quit; the session and the settings are kept in \"%s\"" % (name, settings) in err,
                      "the terminal is told the session is kept")
                signalled = settings_of(settings) if os.path.isfile(settings) else {}
                check(sorted(signalled) == sorted(closed),
                      "the settings hold what a close keeps (%s; a close: %s)" % (", ".join(sorted(signalled)), ", ".join(sorted(closed))))
                check(signalled.get("filterState", "") != "", "the plug-in's state is kept")
                check((signalled.get("windowX"), signalled.get("windowY")) == tuple(str(v) for v in SIGNALLED_PLACE),
                      "the window's place is kept (%s, %s)" % (signalled.get("windowX"), signalled.get("windowY")))
                check(signalled.get("lastStateFile") == LAST_STATE_FILE, "the last state file is kept")
            beside = [e for e in os.listdir(config) if "settings" in e and e != name + ".settings"]
            check(beside == [], "nothing is left beside the settings (%s)" % ", ".join(beside))

            # The next start opens the window there; it removes what a program killed in the middle
            # of a save left beside the settings, and leaves what a live one is writing.
            killed = os.path.join(config, ".tessella-0badf00d.tmp")
            live = os.path.join(config, ".tessella-0011cafe.tmp")
            with open(killed, "w") as f:
                f.write("<PROPERTIES><VALUE name=\"cut")
            held = open(live, "w")
            fcntl.flock(held, fcntl.LOCK_EX)
            proc, win = start_program(dpy, program, home, START_SECONDS)
            if win is not None:
                x, y, _, _ = geometry(dpy, win)
                if not ends_at_once:
                    check((x, y) == SIGNALLED_PLACE, "the next start opens the window where the signal left it (%d, %d)" % (x, y))
                check(not os.path.exists(killed), "the next start removes the temporary a killed program left")
                check(os.path.exists(live), "the next start leaves the temporary a live program writes")
                held.close()
                os.remove(live)
                out, err = close_and_wait(dpy, proc, win)
                check("%s: removed 1 unfinished file that a program ended in the middle of a save left in \"%s\"" % (name, config)
                      in out + err, "the start says what it removed")
    shutil.rmtree(home, ignore_errors=True)
    return finish(dpy)


if __name__ == "__main__":
    sys.exit(main())
