#!/usr/bin/env python3
"""A built standalone program (Tessella or Tessella FX Rack) on a real X display (run under
xvfb-run), started the way a user starts it, with a settings file it cannot read: one the
framework's XML parser loops on for ever, one its single-line XML writer crashes on, a FIFO with
no writer, links to a damaged file and to nothing, a file past the size cap. The program opens its
window in bounded time, says on stderr that the file was set aside and shows it in an alert that
stays (past the status line's 6 s) until the user closes it (Tessella too, whose status line may
tell of ratings its library could not read meanwhile), and the path lies beside its old name as it
was. The settings the program then writes itself are read back by the next start: the window opens
where the last one closed, and nothing is set aside or shown again. A file of 300,000 keys no
program reads, or of 1,300,000 (30 MB, under the cap), with the program's own among them, is read
without a word: the window opens where the file places it, and the program writes back only the
keys it knows and a few others. (A reader whose node bound set such files aside fails here, as
does one that takes minutes over them.)

Whether an alert was shown is told by the X server, not by a look after some wait: the script
hears of every top-level window as it is mapped, in the order the program asked for them, and once
the program has ended it has heard of every window the program ever showed.

Usage: standalone_settings.py PATH-TO-STANDALONE CASE DAMAGED-INPUTS-FOLDER
CASE is one of the names in CASES. The program gets a fresh HOME, so no settings of this machine
are read or written."""
import ctypes
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

from xdisplay import (X, Event, TextProperty, act_as_window_manager, ask_to_close, check, close_and_wait, find_window,
                      finish, geometry, move_window, open_display, wait_for_window)

# A normal start shows the window in a few seconds; a program that spins on its settings never does.
START_SECONDS = 60
PLACE = (150, 90)
# Where a settings file of many keys places the window.
FILE_PLACE = (210, 130)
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
    """A settings file of `count` keys no program reads, with nothing between them, and the
    program's own keys among them: the window's place, and that the input is not muted (the
    program's default mutes it)."""
    def make(inputs, spare, settings):
        half = count // 2
        keys = ['<VALUE name="k%d"/>' % i for i in range(count)]
        own = ['<VALUE name="windowX" val="%d"/>' % FILE_PLACE[0], '<VALUE name="shouldMuteInput" val="0"/>']
        with open(settings, "w") as f:
            f.write("<PROPERTIES>" + "".join(keys[:half] + own + keys[half:])
                    + '<VALUE name="windowY" val="%d"/></PROPERTIES>' % FILE_PLACE[1])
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
    "many-keys": many_keys(300000),
    "many-keys-to-the-cap": many_keys(1300000),
}
# The cases whose file is read, not set aside.
READ_CASES = {"many-keys", "many-keys-to-the-cap"}
# At most this many keys are written back: the program's own and the first 64 others.
MOST_KEYS_WRITTEN = 6 + 64

X.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
X.XPending.argtypes = [ctypes.c_void_p]
X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class ShownWindows:
    """The top-level windows mapped on the display since the last clear(), each by the name it had
    when its report was read (None when it was gone by then). The X server reports each map as it
    carries out the program's request, in the order of the requests; once the program has ended,
    every window it showed has been reported."""

    def __init__(self, dpy):
        self.dpy = dpy
        self.root = X.XDefaultRootWindow(dpy)
        X.XSelectInput(dpy, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        self.names = {}

    def clear(self):
        X.XSync(self.dpy, 0)
        self.take()
        self.names = {}

    def take(self):
        """Reads the reports that arrived, naming each window that is still there."""
        event = Event()
        while X.XPending(self.dpy):
            X.XNextEvent(self.dpy, ctypes.byref(event))
            mapped = ctypes.cast(ctypes.byref(event), ctypes.POINTER(MapEvent)).contents
            if mapped.type == MAP_NOTIFY and mapped.event == self.root and self.names.get(mapped.window) is None:
                title = TextProperty()
                named = X.XGetWMName(self.dpy, mapped.window, ctypes.byref(title))
                self.names[mapped.window] = title.value if named else None



def gone(dpy, name, timeout):
    """Waits until no shown window has this name; True when none has."""
    end = time.time() + timeout
    while find_window(dpy, name, 0) is not None:
        if time.time() >= end:
            return False
        time.sleep(0.1)
    return True


def run_once(dpy, shown, program, home, steps, notice):
    """Starts the program, runs steps(win) once its window shows, asks the window to close; returns
    the exit status and the program's stdout and stderr (None when no window showed). `notice`:
    whether an alert says the settings were set aside (the user closes it); without one, the
    program must show no window but its own in all its run."""
    name = os.path.basename(program)
    shown.clear()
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
    if notice:
        alert = find_window(dpy, NOTICE_TITLE, 30)
        check(alert is not None, "an alert says the settings were set aside")
        if alert is not None:
            # Shown before it was found: a message the status line showed then would be gone.
            time.sleep(STATUS_SECONDS + 1.0)
            check(find_window(dpy, NOTICE_TITLE, 0) == alert, "it stays past the status line's %.0f s" % STATUS_SECONDS)
            ask_to_close(dpy, alert)
            check(gone(dpy, NOTICE_TITLE, 30), "closing the alert takes it away")
    steps(win)
    # Every window shown so far is still there (an alert stays until it is closed): each is named.
    shown.take()
    result = close_and_wait(dpy, proc, win)
    if not notice:
        X.XSync(dpy, 0)
        shown.take()
        names = sorted(str(n) for n in shown.names.values())
        check(all(n is not None and n != NOTICE_TITLE for n in shown.names.values()),
              "no alert about the settings: the program showed %s" % ", ".join(names))
    return result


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
    shown = ShownWindows(dpy)
    home = tempfile.mkdtemp(prefix="tessella-settings-")
    spare = tempfile.mkdtemp(prefix="tessella-settings-elsewhere-")
    config = os.path.join(home, ".config")
    os.makedirs(config)
    settings = os.path.join(config, name + ".settings")
    aside = settings + ".unreadable"
    CASES[case](inputs, spare, settings)
    was = what_lies_at(settings)

    read = case in READ_CASES

    def move(win):
        if read:
            x, y, _, _ = geometry(dpy, win)
            check((x, y) == FILE_PLACE, "the window opens where the settings file places it (%d, %d)" % (x, y))
        check(move_window(dpy, win, *PLACE), "the window moves to %d, %d" % PLACE)
        print("      window at %d, %d (%d x %d)" % geometry(dpy, win))

    result = run_once(dpy, shown, program, home, move, not read)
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
            if read:
                check(values.get("shouldMuteInput") == "0", "and that the input is not muted, as the file it read said")
            else:
                check(values.get("shouldMuteInput") in ("0", "1"), "and whether the input is muted")

        def opens_in_place(win):
            x, y, _, _ = geometry(dpy, win)
            check((x, y) == PLACE, "the next start opens the window where the last one closed (%d, %d)" % (x, y))

        result = run_once(dpy, shown, program, home, opens_in_place, False)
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
