/*
 * Defines window manager atoms on the X server, and moves a window by a request from a separate
 * connection. The atoms' connection stays open until the process ends, while each move opens and
 * closes its own.
 */
#include "tests/support/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <initializer_list>

namespace orrery::test {

namespace {

class WindowManagerAtoms {
public:
    WindowManagerAtoms()
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        // False makes the server create a name it lacks, so a later lookup for existing atoms only
        // will find it.
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                                  "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO" })
            XInternAtom(display, name, False);
        XSync(display, False);
    }
    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    bool onDisplay() const { return display != nullptr; }

private:
    Display* display = nullptr;
};

} // namespace

bool onDisplayWithWindowManagerAtoms()
{
    // An X server may drop its atoms when its last client leaves, which this lasting connection
    // prevents.
    static const WindowManagerAtoms atoms;
    return atoms.onDisplay();
}

bool moveWindowAsAWindowManagerDoes(void* nativeHandle, int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    // The handle holds the window's id as its pointer value; it is never dereferenced.
    XMoveWindow(display, static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeHandle)), x, y);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

} // namespace orrery::test
