#!/usr/bin/env python3
"""A built standalone program (Tessella or Tessella FX Rack) on a real X display (run under
xvfb-run), started the way a user starts it, with a settings file it cannot read as settings:
damaged markup, a FIFO with no writer, links to a damaged file and to nothing, a file past the size
cap. The program opens its window in bounded time, says on stderr that the file was set aside and shows it in an alert that stays until the user closes it (not a
status line message, which goes after 6 s; Tessella's status line may tell of ratings its library
could not read meanwhile), and the path lies beside its old name as it was. The settings the
program then writes itself are read back by the next start: the window opens where the last one
closed, and nothing is set aside or shown again.

A file of 300,000 keys no program reads, or of 1,300,000 (30 MB, under the cap), with the program's
own among them, is read without a word: the window opens where the file places it, and the program
writes back only the keys it knows and a few others. (A reader whose node bound set such files
aside fails here, as does one that takes minutes over them.) So is a file whose values no program
reads cannot be kept (text followed by a tag, a CDATA section, "&#0;", nesting past the bound), or
of what stands among the settings and is none (text after a processing instruction, which the
framework's XML parser loops on for ever; an element of another name; a CDATA section), or
would pass the reader's bounds as the framework's writer writes them (6 MB of '"', the text of an
element 32 levels deep, 16 elements of 499,000 children): only those values are left out, and an
alert tells so; the user's own settings are read, and what the program writes the next start
reads whole.

A settings folder the program cannot write (the program runs as a user would, without root's
right to write any folder) is told in an alert: settings that cannot be saved, or a file that
cannot be read and stays as it is.

Whether an alert was shown is told by the X server, not by a look after some wait: the script
hears of every top-level window as it is mapped and unmapped, in the order the program asked for
them, and once the program has ended it has heard of every window the program ever showed.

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

from xdisplay import (X, Event, TextProperty, act_as_window_manager, check, close_and_wait, close_until, find_window,
                      finish, geometry, move_window, open_display, wait_for_window)

# A normal start shows the window in a few seconds; a program that spins on its settings never does.
START_SECONDS = 60
PLACE = (150, 90)
# Where a settings file that is read places the window.
FILE_PLACE = (210, 130)
# What the alerts are called: a file set aside, values left out, a settings folder the program
# cannot write, a file that cannot be read in such a folder.
SET_ASIDE = b"Settings set aside"
LEFT_OUT = b"Settings left out"
NOT_SAVED = b"Settings not saved"
NOT_READ = b"Settings not read"
TITLES = (SET_ASIDE, LEFT_OUT, NOT_SAVED, NOT_READ)
CAP_BYTES = 32 << 20
# The program's own place and input muting (the program's default mutes it).
OWN_VALUES = ['<VALUE name="windowX" val="%d"/>' % FILE_PLACE[0], '<VALUE name="shouldMuteInput" val="0"/>']
LAST_OWN_VALUE = '<VALUE name="windowY" val="%d"/>' % FILE_PLACE[1]
# The program, run as a user runs it: without root's right to write any folder (a user has none).
AS_A_USER = (["setpriv", "--inh-caps=-dac_override,-dac_read_search", "--bounding-set=-dac_override,-dac_read_search", "--"]
             if os.geteuid() == 0 else [])


def damaged(name):
    """Puts a copy of the damaged input at the settings path."""
    return lambda inputs, spare, settings: shutil.copyfile(os.path.join(inputs, name), settings)


# Markup a reader cannot read whole: a tag broken on its second line.
BROKEN_MARKUP = '<PROPERTIES>\n  <VALUE name="windowX" val="3"</PROPERTIES>\n'


def broken_markup(inputs, spare, settings):
    with open(settings, "w") as f:
        f.write(BROKEN_MARKUP)


def link_to_damaged(inputs, spare, settings):
    target = os.path.join(spare, "elsewhere.settings")
    broken_markup(inputs, spare, target)
    os.symlink(target, settings)


def with_damaged_ratings(inputs, spare, settings):
    """The damaged settings file, and the instrument's library ratings it cannot read either, which
    its status line tells while the alert tells the settings."""
    broken_markup(inputs, spare, settings)
    library = os.path.join(os.path.dirname(settings), "Tessella")
    os.makedirs(library)
    with open(os.path.join(library, "Browser.xml"), "w") as f:
        f.write("not XML")


def past_the_cap(inputs, spare, settings):
    with open(settings, "wb") as f:
        f.truncate(CAP_BYTES + 1)


def with_own_values(values):
    """A settings file of these values, the program's own among them: the window's place, and
    that the input is not muted."""
    def make(inputs, spare, settings):
        half = len(values) // 2
        with open(settings, "w") as f:
            f.write("<PROPERTIES>" + "".join(values[:half] + OWN_VALUES + values[half:]) + LAST_OWN_VALUE + "</PROPERTIES>")
    return make


def with_own_values_in(name):
    """A copy of the damaged input with the program's own values added around its own."""
    def make(inputs, spare, settings):
        with open(os.path.join(inputs, name)) as f:
            text = f.read()
        with open(settings, "w") as f:
            f.write(text.replace("<PROPERTIES>", "<PROPERTIES>" + "".join(OWN_VALUES))
                        .replace("</PROPERTIES>", LAST_OWN_VALUE + "</PROPERTIES>"))
    return make


def many_keys(count):
    """Keys no program reads, with nothing between them."""
    return with_own_values(['<VALUE name="k%d"/>' % i for i in range(count)])


def read_only(make):
    """The settings `make` makes, in a folder the program cannot write."""
    def made(inputs, spare, settings):
        make(inputs, spare, settings)
        os.chmod(os.path.dirname(settings), 0o555)
    return made


NESTED = "<a>" * 40 + "</a>" * 40
ESCAPED_32_DEEP = ("<a>" * 32 + "</a>" * 32).replace("<", "&lt;").replace(">", "&gt;")


class Case:
    def __init__(self, make, notice=None, read=True, as_a_user=False):
        self.make = make
        self.notice = notice        # the title of the alert the first start shows, if any
        self.read = read            # whether the file is read (else set aside, or left as it was)
        self.as_a_user = as_a_user  # run without root's right to write any folder


# How each case makes the settings path, and what the first start shows.
CASES = {
    "broken-markup": Case(broken_markup, SET_ASIDE, read=False),
    "fifo": Case(lambda inputs, spare, settings: os.mkfifo(settings), SET_ASIDE, read=False),
    "link-to-damaged": Case(link_to_damaged, SET_ASIDE, read=False),
    "link-to-nothing": Case(lambda inputs, spare, settings: os.symlink(os.path.join(spare, "gone.settings"), settings),
                            SET_ASIDE, read=False),
    "past-the-cap": Case(past_the_cap, SET_ASIDE, read=False),
    "with-damaged-ratings": Case(with_damaged_ratings, SET_ASIDE, read=False),
    "many-keys": Case(many_keys(300000)),
    "many-keys-to-the-cap": Case(many_keys(1300000)),
    # Values no program reads that cannot be kept: each costs itself alone.
    "text-then-element": Case(with_own_values_in("settings-text-then-element.settings"), LEFT_OUT),
    # What is no setting among the settings (text after a processing instruction, which the
    # framework's XML parser loops on for ever; an element of another name, a CDATA section, an
    # unknown entity): each costs itself alone.
    "pi-then-text": Case(with_own_values_in("settings-pi-then-text.settings"), LEFT_OUT),
    "no-settings-among-them": Case(with_own_values(['<GROUP name="x"><VALUE name="windowX" val="5"/></GROUP>',
                                                    '<![CDATA[<VALUE name="windowY" val="5"/>]]>', 'text &nbsp;']),
                                   LEFT_OUT),
    "odd-values": Case(with_own_values(['<VALUE name="cdata"><![CDATA[<a/>]]></VALUE>', '<VALUE name="zero" val="&#0;"/>',
                                        '<VALUE name="nested">%s</VALUE>' % NESTED, '<VALUE name="t">hello</VALUE>']),
                       LEFT_OUT),
    # Values past the reader's bounds as the framework's writer writes them.
    "values-past-the-bounds": Case(with_own_values(["<VALUE name=\"quotes\" val='%s'/>" % ('"' * (6 << 20)),
                                                    '<VALUE name="deep" val="%s"/>' % ESCAPED_32_DEEP]), LEFT_OUT),
    "children-past-the-cap": Case(with_own_values(['<VALUE name="k%d"><a>%s</a></VALUE>' % (i, "<b/>" * 499000)
                                                   for i in range(16)]), LEFT_OUT),
    # A folder the program cannot write.
    "read-only-folder": Case(read_only(many_keys(3)), NOT_SAVED, as_a_user=True),
    "damaged-in-read-only-folder": Case(read_only(broken_markup), NOT_READ, read=False,
                                        as_a_user=True),
}
# At most this many keys are written back: the program's own and the first 64 others.
MOST_KEYS_WRITTEN = 6 + 64

X.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
X.XPending.argtypes = [ctypes.c_void_p]
X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
UNMAP_NOTIFY = 18
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class ShownWindows:
    """The top-level windows mapped on the display since the last clear(), each by the name it had
    when its report was read (None when it was gone by then), and those unmapped since. The X
    server reports each map and unmap as it carries out the program's request, in the order of the
    requests; once the program has ended, every window it showed has been reported."""

    def __init__(self, dpy):
        self.dpy = dpy
        self.root = X.XDefaultRootWindow(dpy)
        X.XSelectInput(dpy, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        self.names = {}
        self.unmapped = set()

    def clear(self):
        X.XSync(self.dpy, 0)
        self.take()
        self.names = {}
        self.unmapped = set()

    def take(self):
        """Reads the reports that arrived, naming each window that is still there."""
        X.XSync(self.dpy, 0)
        event = Event()
        while X.XPending(self.dpy):
            X.XNextEvent(self.dpy, ctypes.byref(event))
            mapped = ctypes.cast(ctypes.byref(event), ctypes.POINTER(MapEvent)).contents
            if mapped.type == MAP_NOTIFY and mapped.event == self.root and self.names.get(mapped.window) is None:
                title = TextProperty()
                named = X.XGetWMName(self.dpy, mapped.window, ctypes.byref(title))
                self.names[mapped.window] = title.value if named else None
            elif mapped.type == UNMAP_NOTIFY and mapped.event == self.root:
                self.unmapped.add(mapped.window)


def gone(dpy, name, timeout):
    """Waits until no shown window has this name; True when none has."""
    end = time.time() + timeout
    while find_window(dpy, name, 0) is not None:
        if time.time() >= end:
            return False
        time.sleep(0.1)
    return True


def run_once(dpy, shown, program, home, steps, notice, as_a_user=False):
    """Starts the program, runs steps(win) once its window shows, asks the window to close; returns
    the exit status and the program's stdout and stderr (None when no window showed). `notice`:
    the title of the alert that tells what the start found, which stays while the user works in
    the window until they close it; without one, the program must show no window but its own in
    all its run."""
    name = os.path.basename(program)
    shown.clear()
    proc = subprocess.Popen((AS_A_USER if as_a_user else []) + [program], env=dict(os.environ, HOME=home),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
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
    alert = None
    if notice:
        alert = find_window(dpy, notice, 30)
        check(alert is not None, "an alert titled \"%s\" tells what the start found" % notice.decode())
    steps(win)
    # Every window shown so far is still there (an alert stays until it is closed): each is named.
    shown.take()
    if alert is not None:
        check(alert not in shown.unmapped and find_window(dpy, notice, 0) == alert,
              "the alert stays while the user works in the window")
        check(close_until(dpy, alert, lambda: gone(dpy, notice, 0)), "closing the alert takes it away")
    result = close_and_wait(dpy, proc, win)
    X.XSync(dpy, 0)
    shown.take()
    names = sorted(str(n) for n in shown.names.values())
    check(all(n is not None and (n not in TITLES or n == notice) for n in shown.names.values()),
          "no other alert about the settings: the program showed %s" % ", ".join(names))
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
    program, case_name, inputs = sys.argv[1], sys.argv[2], sys.argv[3]
    case = CASES[case_name]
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
    case.make(inputs, spare, settings)
    was = what_lies_at(settings)

    def move(win):
        if case.read:
            x, y, _, _ = geometry(dpy, win)
            check((x, y) == FILE_PLACE, "the window opens where the settings file places it (%d, %d)" % (x, y))
        check(move_window(dpy, win, *PLACE), "the window moves to %d, %d" % PLACE)
        print("      window at %d, %d (%d x %d)" % geometry(dpy, win))

    result = run_once(dpy, shown, program, home, move, case.notice, case.as_a_user)
    if result is not None and case.as_a_user:
        out, err = result
        print("      stderr: " + err.strip())
        os.chmod(config, 0o755)
        check(what_lies_at(settings) == was and os.listdir(config) == [os.path.basename(settings)],
              "the settings folder is as it was")
        check("the folder cannot be written" in err, "stderr says the folder cannot be written")
        if not case.read:
            check("leaves the file as it is" in err and "set aside" not in err, "and that the file stays as it is")
    elif result is not None:
        out, err = result
        print("      stderr: " + err.strip())
        if case.read:
            check("set aside" not in err and not os.path.lexists(aside), "the file was read, not set aside")
            check(("left out" in err) == (case.notice == LEFT_OUT), "stderr tells the values left out, if any")
        else:
            check("set aside as \"%s\"" % aside in err, "stderr names where the unreadable settings file went")
            check(os.path.lexists(aside), "the damaged path lies beside its old name")
            if os.path.lexists(aside):
                check(what_lies_at(aside) == was, "as it was")
        check(os.path.isfile(settings) and not os.path.islink(settings), "the program wrote settings of its own")
        if os.path.isfile(settings):
            check(os.path.getsize(settings) <= CAP_BYTES, "within the cap (%d bytes)" % os.path.getsize(settings))
            values = kept_values(settings)
            check(len(values) <= MOST_KEYS_WRITTEN, "%d keys, no more than it knows and a few others" % len(values))
            check((values.get("windowX"), values.get("windowY")) == tuple(str(v) for v in PLACE),
                  "they hold where the window closed (%s, %s)" % (values.get("windowX"), values.get("windowY")))
            check(bool(values.get("filterState")), "the plug-in's state")
            if case.read:
                check(values.get("shouldMuteInput") == "0", "and that the input is not muted, as the file it read said")
            else:
                check(values.get("shouldMuteInput") in ("0", "1"), "and whether the input is muted")

        def opens_in_place(win):
            x, y, _, _ = geometry(dpy, win)
            check((x, y) == PLACE, "the next start opens the window where the last one closed (%d, %d)" % (x, y))

        result = run_once(dpy, shown, program, home, opens_in_place, None)
        if result is not None:
            out, err = result
            check("set aside" not in err and "left out" not in err,
                  "the program's own settings are read whole: " + err.strip())
            set_aside = [f for f in os.listdir(config) if f.endswith(".unreadable")]
            check(set_aside == ([] if case.read else [os.path.basename(aside)]),
                  "nothing else was set aside (%s)" % ", ".join(set_aside))
    shutil.rmtree(home, ignore_errors=True)
    shutil.rmtree(spare, ignore_errors=True)
    return finish(dpy)


if __name__ == "__main__":
    sys.exit(main())
