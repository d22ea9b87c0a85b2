#!/usr/bin/env python3
"""A built standalone program (Tessella or Tessella FX Rack) on a real X display (run under
xvfb-run), started the way a user starts it, with a settings file it cannot read: one the
framework's XML parser loops on for ever, one its single-line XML writer crashes on, a FIFO with
no writer, links to a damaged file and to nothing, a file past the size cap, one of more keys than
the reader takes. The program opens its window in bounded time, says on stderr that the file was set aside and shows it in an alert that
stays (past the status line's 6 s) until the user closes it (Tessella too, whose status line may
tell of ratings its library could not read meanwhile), and the path lies beside its old name as it
was. The settings the program then writes itself are read back by the next start: the window opens
where the last one closed, and nothing is set aside or shown again. A file of as many keys as the
reader takes (249,999, 5.6 MB; each key was once looked up through all the others, twice, and the
program started for minutes) is read without a word, and the program writes back only the keys it
knows and a few others.

Usage: standalone_settings.py PATH-TO-STANDALONE CASE DAMAGED-INPUTS-FOLDER
CASE is one of the names in CASES. The program gets a fresh HOME, so no settings of this machine
are read or written."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

from xdisplay import (act_as_window_manager, ask_to_close, check, close_and_wait, find_window, finish, geometry,
                      move_window, open_display, wait_for_window)

# A normal start shows the window in a few seconds; a program that spins on its settings never does.
START_SECONDS = 60
PLACE = (150, 90)
# What the alert is called.
NOTICE_TITLE = b"Settings set aside"
# How long the status line shows a message; the alert stays past it.
STATUS_SECONDS = 6.0
CAP_BYTES = 32 << 20


def damaged(name):
    """Puts a copy of the damaged input at the settings path."""
    return lambda inputs, spare, settings: shutil.copyfile(os.path.join(inputs, name), settings)


def link_to_damaged(inputs, spare, settings):
    target = os.path.join(spare, "elsewhere.settings")
    shutil.copyfile(os.path.join(inputs, "settings-text-then-element.settings"), target)
    os.symlink(target, settings)


def with_damaged_ratings(inputs, spare, settings):
    """The damaged settings file, and the instrument's library ratings it cannot read either, which
    its status line tells while the alert tells the settings."""
    damaged("settings-text-then-element.settings")(inputs, spare, settings)
    library = os.path.join(os.path.dirname(settings), "Tessella")
    os.makedirs(library)
    with open(os.path.join(library, "Browser.xml"), "w") as f:
        f.write("not XML")


def past_the_cap(inputs, spare, settings):
    with open(settings, "wb") as f:
        f.truncate(CAP_BYTES + 1)


def many_keys(count):
    """A settings file of `count` keys of no value, with nothing between them: the reader takes
    up to 500,000 elements and attributes, so 249,999 keys (5.6 MB) are read and 250,000 refused."""
    def make(inputs, spare, settings):
        with open(settings, "w") as f:
            f.write("<PROPERTIES>" + "".join('<VALUE name="k%d"/>' % i for i in range(count)) + "</PROPERTIES>")
    return make


# How each case makes the settings path.
CASES = {
    "pi-then-text": damaged("settings-pi-then-text.settings"),
    "text-then-element": damaged("settings-text-then-element.settings"),
    "fifo": lambda inputs, spare, settings: os.mkfifo(settings),
    "link-to-damaged": link_to_damaged,
    "link-to-nothing": lambda inputs, spare, settings: os.symlink(os.path.join(spare, "gone.settings"), settings),
    "past-the-cap": past_the_cap,
    "with-damaged-ratings": with_damaged_ratings,
    "many-keys": many_keys(249999),
    "many-keys-past-the-bound": many_keys(250000),
}
# The cases whose file is read, not set aside.
READ_CASES = {"many-keys"}
# At most this many keys are written back: the program's own and the first 64 others.
MOST_KEYS_WRITTEN = 6 + 64

def gone(dpy, name, timeout):
    """Waits until no shown window has this name; True when none has."""
    end = time.time() + timeout
    while find_window(dpy, name, 0) is not None:
        if time.time() >= end:
            return False
        time.sleep(0.1)
    return True

def run_once(dpy, program, home, steps, notice):
    """Starts the program, runs steps(win) once its window shows, asks the window to close; returns
    the exit status and the program's stdout and stderr (None when no window showed). `notice`:
    whether an alert says the settings were set aside (the user closes it)."""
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
    # The framework may replace its first window while the program starts: the one that stays.
    win = wait_for_window(dpy, name.encode(), START_SECONDS) or win
    alert = find_window(dpy, NOTICE_TITLE, 30 if notice else 1)
    if notice:
        check(alert is not None, "an alert says the settings were set aside")
        if alert is not None:
            # Shown before it was found: a message the status line showed then would be gone.
            time.sleep(STATUS_SECONDS + 1.0)
            check(find_window(dpy, NOTICE_TITLE, 0) == alert, "it stays past the status line's %.0f s" % STATUS_SECONDS)
            ask_to_close(dpy, alert)
            check(gone(dpy, NOTICE_TITLE, 30), "closing the alert takes it away")
    else:
        check(alert is None, "no alert about the settings")
    steps(win)
    return close_and_wait(dpy, proc, win)


def kept_values(settings):
    """The values of the settings file the program wrote (read here with Python's parser)."""
    root = ElementTree.parse(settings).getroot()
    return {v.get("name"): v.get("val") for v in root.iter("VALUE")}


def what_lies_at(path):
    """What a user would see at the path: a link's target, a FIFO, or a file's bytes."""
    info = os.lstat(path)
    if stat.S_ISLNK(info.st_mode):
        return "a link to " + os.readlink(path)
    if stat.S_ISFIFO(info.st_mode):
        return "a FIFO"
    with open(path, "rb") as f:
        return f.read()


def main():
    program, case, inputs = sys.argv[1], sys.argv[2], sys.argv[3]
    name = os.path.basename(program)
    dpy = open_display()
    if not dpy:
        return 1
    act_as_window_manager(dpy)
    home = tempfile.mkdtemp(prefix="tessella-settings-")
    spare = tempfile.mkdtemp(prefix="tessella-settings-elsewhere-")
    config = os.path.join(home, ".config")
    os.makedirs(config)
    settings = os.path.join(config, name + ".settings")
    aside = settings + ".unreadable"
    CASES[case](inputs, spare, settings)
    was = what_lies_at(settings)

    def move(win):
        check(move_window(dpy, win, *PLACE), "the window moves to %d, %d" % PLACE)
        print("      window at %d, %d (%d x %d)" % geometry(dpy, win))

    read = case in READ_CASES
    result = run_once(dpy, program, home, move, not read)
    if result is not None:
        out, err = result
        print("      stderr: " + err.strip())
        if read:
            check("set aside" not in err and not os.path.lexists(aside), "the file was read, not set aside")
        else:
            check("set aside as \"%s\"" % aside in err, "stderr names where the unreadable settings file went")
            check(os.path.lexists(aside), "the damaged path lies beside its old name")
            if os.path.lexists(aside):
                check(what_lies_at(aside) == was, "as it was")
        check(os.path.isfile(settings) and not os.path.islink(settings), "the program wrote settings of its own")
        if os.path.isfile(settings):
            values = kept_values(settings)
            check(len(values) <= MOST_KEYS_WRITTEN, "%d keys, no more than it knows and a few others" % len(values))
            check((values.get("windowX"), values.get("windowY")) == tuple(str(v) for v in PLACE),
                  "they hold where the window closed (%s, %s)" % (values.get("windowX"), values.get("windowY")))
            check(bool(values.get("filterState")), "the plug-in's state")
            check(values.get("shouldMuteInput") in ("0", "1"), "and whether the input is muted")

        def opens_in_place(win):
            x, y, _, _ = geometry(dpy, win)
            check((x, y) == PLACE, "the next start opens the window where the last one closed (%d, %d)" % (x, y))

        result = run_once(dpy, program, home, opens_in_place, False)
        if result is not None:
            out, err = result
            check("set aside" not in err, "the program's own settings are not set aside: " + err.strip())
            set_aside = [f for f in os.listdir(config) if f.endswith(".unreadable")]
            check(set_aside == ([] if read else [os.path.basename(aside)]),
                  "nothing else was set aside (%s)" % ", ".join(set_aside))
    shutil.rmtree(home, ignore_errors=True)
    shutil.rmtree(spare, ignore_errors=True)
    return finish(dpy)


if __name__ == "__main__":
    sys.exit(main())
