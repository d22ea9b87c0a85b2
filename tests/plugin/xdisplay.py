"""The X requests the standalone scripts share, through libX11 and the XTEST extension (libXtst)
with ctypes: finding a top-level window by its name, its place and size, and asking it to close as
a window manager does."""
import ctypes
import ctypes.util
import time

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
X.XSync.argtypes = [ctypes.c_void_p, c_int]
X.XFree.argtypes = [ctypes.c_void_p]
X.XInternAtom.restype = ulong
X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, c_int]
X.XSendEvent.argtypes = [ctypes.c_void_p, ulong, c_int, ctypes.c_long, ctypes.c_void_p]
XT.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, c_int, c_int, c_int, ulong]
XT.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, c_uint, c_int, ulong]

class TextProperty(ctypes.Structure):
    _fields_ = [("value", ctypes.c_char_p), ("encoding", ulong), ("format", c_int), ("nitems", ulong)]


def find_window(dpy, name, timeout):
    root = X.XDefaultRootWindow(dpy)
    end = time.time() + timeout
    while time.time() < end:
        r, p, n = ulong(), ulong(), c_uint()
        kids = ctypes.POINTER(ulong)()
        if X.XQueryTree(dpy, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids), ctypes.byref(n)):
            found = None
            for i in range(n.value):
                # The name may be UTF-8 (which XFetchName refuses): read the property's bytes.
                title = TextProperty()
                if X.XGetWMName(dpy, kids[i], ctypes.byref(title)) and title.value == name:
                    found = kids[i]
            if kids:
                X.XFree(kids)
            if found is not None:
                return found
        time.sleep(0.25)
    return None


def geometry(dpy, win):
    root, x, y, w, h, b, d = ulong(), c_int(), c_int(), c_uint(), c_uint(), c_uint(), c_uint()
    X.XGetGeometry(dpy, win, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y), ctypes.byref(w),
                   ctypes.byref(h), ctypes.byref(b), ctypes.byref(d))
    rx, ry, child = c_int(), c_int(), ulong()
    X.XTranslateCoordinates(dpy, win, X.XDefaultRootWindow(dpy), 0, 0, ctypes.byref(rx), ctypes.byref(ry),
                            ctypes.byref(child))
    return rx.value, ry.value, w.value, h.value


def settle(dpy, seconds=0.8):
    X.XSync(dpy, 0)
    time.sleep(seconds)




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
