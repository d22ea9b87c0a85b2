"""The X requests the standalone scripts share, through libX11 and the XTEST extension (libXtst)
with ctypes: the screen's size, starting a program and finding its top-level window by its name,
its place and size, a click, and asking a window to close as a window manager does; and the checks
they print."""
import ctypes
import ctypes.util
import os
import subprocess
import time

# The checks that failed, in the order they were made.
failures = []


def check(condition, message):
    print(("ok    " if condition else "FAIL  ") + message)
    if not condition:
        failures.append(message)


X = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
XT = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
ulong, c_int, c_uint = ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XQueryTree.argtypes = [ctypes.c_void_p, ulong, ctypes.POINTER(ulong), ctypes.POINTER(ulong),
                         ctypes.POINTER(ctypes.POINTER(ulong)), ctypes.POINTER(c_uint)]
X.XGetWMName.argtypes = [ctypes.c_void_p, ulong, ctypes.c_void_p]
X.XGetGeometry.argtypes = [ctypes.c_void_p, ulong, ctypes.POINTER(ulong), ctypes.POINTER(c_int),
                           ctypes.POINTER(c_int), ctypes.POINTER(c_uint), ctypes.POINTER(c_uint),
                           ctypes.POINTER(c_uint), ctypes.POINTER(c_uint)]
X.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ulong, ulong, c_int, c_int, ctypes.POINTER(c_int),
                                    ctypes.POINTER(c_int), ctypes.POINTER(ulong)]
X.XFlush.argtypes = [ctypes.c_void_p]
X.XMoveWindow.argtypes = [ctypes.c_void_p, ulong, c_int, c_int]
X.XCloseDisplay.argtypes = [ctypes.c_void_p]
X.XDefaultScreen.argtypes = [ctypes.c_void_p]
X.XDisplayWidth.argtypes = [ctypes.c_void_p, c_int]
X.XDisplayHeight.argtypes = [ctypes.c_void_p, c_int]
X.XSync.argtypes = [ctypes.c_void_p, c_int]
X.XFree.argtypes = [ctypes.c_void_p]
X.XInternAtom.restype = ulong
X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, c_int]
X.XSendEvent.argtypes = [ctypes.c_void_p, ulong, c_int, ctypes.c_long, ctypes.c_void_p]
XT.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, c_int, c_int, c_int, ulong]
XT.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, c_uint, c_int, ulong]

# A window may go between the listing of the windows and a question about it (the framework
# replaces its first window as a program starts): X's error about it is ignored, where the default
# handler would end the script.
X.XSetErrorHandler.argtypes = [ctypes.c_void_p]
_IGNORE_ERRORS = ctypes.CFUNCTYPE(c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda dpy, error: 0)
X.XSetErrorHandler(ctypes.cast(_IGNORE_ERRORS, ctypes.c_void_p))


class TextProperty(ctypes.Structure):
    _fields_ = [("value", ctypes.c_char_p), ("encoding", ulong), ("format", c_int), ("nitems", ulong)]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", c_int), ("y", c_int), ("width", c_int), ("height", c_int), ("border_width", c_int),
                ("depth", c_int), ("visual", ctypes.c_void_p), ("root", ulong), ("window_class", c_int),
                ("bit_gravity", c_int), ("win_gravity", c_int), ("backing_store", c_int), ("backing_planes", ulong),
                ("backing_pixel", ulong), ("save_under", c_int), ("colormap", ulong), ("map_installed", c_int),
                ("map_state", c_int), ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", c_int), ("screen", ctypes.c_void_p)]


X.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ulong, ctypes.POINTER(WindowAttributes)]
IS_VIEWABLE = 2


def find_window(dpy, name, timeout):
    """The shown top-level window of this name (the last one, when there are several), looked for
    until `timeout` seconds have passed (at least once); None when there is none."""
    root = X.XDefaultRootWindow(dpy)
    end = time.time() + timeout
    while True:
        r, p, n = ulong(), ulong(), c_uint()
        kids = ctypes.POINTER(ulong)()
        if X.XQueryTree(dpy, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids), ctypes.byref(n)):
            found = None
            for i in range(n.value):
                # The name may be UTF-8 (which XFetchName refuses): read the property's bytes.
                title = TextProperty()
                attributes = WindowAttributes()
                if (X.XGetWMName(dpy, kids[i], ctypes.byref(title)) and title.value == name
                        and X.XGetWindowAttributes(dpy, kids[i], ctypes.byref(attributes))
                        and attributes.map_state == IS_VIEWABLE):
                    found = kids[i]
            if kids:
                X.XFree(kids)
            if found is not None:
                return found
        if time.time() >= end:
            return None
        time.sleep(0.25)


def wait_until_still(dpy, win, timeout, still=2.0):
    """Waits until the window has kept its place and size for `still` seconds: a program busy
    starting, or following a click, may still be placing and sizing it. True when it did."""
    end = time.time() + timeout
    last, since = None, time.time()
    while time.time() < end:
        now = geometry(dpy, win)
        if now != last:
            last, since = now, time.time()
        elif time.time() - since >= still:
            return True
        time.sleep(0.25)
    return False


def wait_for_window(dpy, name, timeout):
    """The shown window of this name once its program has placed and sized it (a program may
    replace its first window as it starts: the one that stays); None when none showed."""
    end = time.time() + timeout
    while True:
        win = find_window(dpy, name, max(0.0, end - time.time()))
        if win is None:
            return None
        if wait_until_still(dpy, win, max(0.0, end - time.time())) and find_window(dpy, name, 0) == win:
            return win
        if time.time() >= end:
            return None


def start_program(dpy, program, home, timeout, **popen):
    """Starts the program with HOME at `home` (its stdout and stderr piped unless `popen`, which goes
    to Popen, says otherwise) and waits for its window; returns the process and the window that
    stays, or the process and None, after ending it and printing its stderr, when no window showed."""
    name = os.path.basename(program)
    popen = dict(dict(stdout=subprocess.PIPE, stderr=subprocess.PIPE), **popen)
    proc = subprocess.Popen([program], env=dict(os.environ, HOME=home), **popen)
    begun = time.time()
    win = find_window(dpy, name.encode(), timeout)
    check(win is not None, "%s opens its window (after %.1f s)" % (name, time.time() - begun))
    if win is None:
        proc.kill()
        print((proc.communicate()[1] or b"").decode(errors="replace"))
        return proc, None
    # The framework may replace its first window while the program starts: the one that stays.
    return proc, wait_for_window(dpy, name.encode(), timeout) or win


def move_window(dpy, win, x, y, timeout=60):
    """Moves the window as a window manager does for a user who drags it, and waits until it stays
    there. True when it does."""
    end = time.time() + timeout
    while time.time() < end:
        X.XMoveWindow(dpy, win, x, y)
        X.XSync(dpy, 0)
        if wait_until_still(dpy, win, max(0.0, end - time.time()), 1.0) and geometry(dpy, win)[:2] == (x, y):
            return True
    return False


def geometry(dpy, win):
    root, x, y, w, h, b, d = ulong(), c_int(), c_int(), c_uint(), c_uint(), c_uint(), c_uint()
    X.XGetGeometry(dpy, win, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y), ctypes.byref(w),
                   ctypes.byref(h), ctypes.byref(b), ctypes.byref(d))
    rx, ry, child = c_int(), c_int(), ulong()
    X.XTranslateCoordinates(dpy, win, X.XDefaultRootWindow(dpy), 0, 0, ctypes.byref(rx), ctypes.byref(ry),
                            ctypes.byref(child))
    return rx.value, ry.value, w.value, h.value


def screen_size(dpy):
    screen = X.XDefaultScreen(dpy)
    return X.XDisplayWidth(dpy, screen), X.XDisplayHeight(dpy, screen)


def settle(dpy, seconds=0.8):
    X.XSync(dpy, 0)
    time.sleep(seconds)


def click(dpy, x, y):
    """Moves the pointer to (x, y) and clicks the left button there."""
    XT.XTestFakeMotionEvent(dpy, -1, x, y, 0)
    settle(dpy, 0.3)
    XT.XTestFakeButtonEvent(dpy, 1, 1, 0)
    settle(dpy, 0.1)
    XT.XTestFakeButtonEvent(dpy, 1, 0, 0)
    settle(dpy, 0.3)


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", c_int), ("serial", ulong), ("send_event", c_int), ("display", ctypes.c_void_p),
                ("window", ulong), ("message_type", ulong), ("format", c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def act_as_window_manager(dpy):
    """Makes the atoms of the close protocol exist, as a running window manager has: a program
    looks them up (without making them) as it starts, and one that found none ignores
    WM_DELETE_WINDOW. Call before the program starts."""
    X.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    X.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    X.XFlush(dpy)


def nudge_pointer(dpy, x, y):
    """Moves the pointer to one pixel right of (x, y), as a resting hand does. The framework's X
    event loop waits on the display connection's socket. When a paint reads that socket while an
    event is in flight (it does, to collect its own completions), the event waits in the client
    library's queue with the socket drained, and only the next event from the display brings it
    out. A user's mouse never rests that still; on a virtual display nothing else comes. A program
    that ignores the event still ignores it after this."""
    XT.XTestFakeMotionEvent(dpy, -1, x + 1, y, 0)
    settle(dpy, 0.1)


def click_until(dpy, x, y, done, timeout=60):
    """Clicks at (x, y) and waits until done() is true, which it returns. The release may wait in
    the framework's event queue for the next event (see nudge_pointer): every few seconds the
    pointer moves by one pixel and back, as a resting hand does."""
    click(dpy, x, y)
    return wait_nudging(dpy, x, y, done, timeout)


def wait_nudging(dpy, x, y, done, timeout, say=None):
    """Waits until done() is true, which it returns; every few seconds the pointer moves by one
    pixel from (x, y) and back, as a resting hand does, and `say` is printed at the first move."""
    start = time.time()
    nudged = 0
    while not done():
        if time.time() >= start + timeout:
            return False
        settle(dpy, 0.25)
        if time.time() >= start + 5 * (nudged + 1):
            if nudged == 0 and say:
                print(say)
            nudged += 1
            nudge_pointer(dpy, x - 1 + nudged % 2, y)  # to x + 1, then back to x
    return True


def ask_to_close(dpy, win):
    """Sends the window WM_DELETE_WINDOW, as a window manager does when its close button is clicked."""
    event = Event()
    event.client.type = 33  # ClientMessage
    event.client.window = win
    event.client.message_type = X.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = X.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    X.XSendEvent(dpy, win, 0, 0, ctypes.byref(event))
    X.XFlush(dpy)


def close_until(dpy, win, done, timeout=60):
    """Asks the window to close and waits until done() is true, which it returns. The request may
    wait in the framework's event queue for the next event (see nudge_pointer): every few seconds
    the pointer moves by one pixel over the window and back, as a resting hand does."""
    x, y, w, h = geometry(dpy, win)
    ask_to_close(dpy, win)
    return wait_nudging(dpy, x + w // 2, y + h // 2, done, timeout,
                        "      the close request waited for the next event; the pointer moves by one pixel")


def close_and_wait(dpy, proc, win):
    """Asks the window to close and waits for the program to end; returns its stdout and stderr as
    text (stderr empty when it went to stdout). The program must end with status 0 and print no
    assertion, leak or crash."""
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
    out, err = (out or b"").decode(errors="replace"), (err or b"").decode(errors="replace")
    check(proc.returncode == 0, "the program quits with status 0 (%d)" % proc.returncode)
    for marker in ("JUCE Assertion", "Leaked objects", "Segmentation"):
        check(marker not in out + err, "no '%s' in the program's output" % marker)
    return out, err


def open_display():
    """The display DISPLAY names, or None after saying that the script needs one."""
    dpy = X.XOpenDisplay(None)
    if not dpy:
        print("FAIL  no X display: run this under xvfb-run")
    return dpy


def finish(dpy):
    """Closes the display and says how many checks failed; the script's exit status."""
    X.XCloseDisplay(dpy)
    print("%d checks failed" % len(failures))
    return 1 if failures else 0
