/*
 * Moves the X pointer by sending synthetic motion over one connection shared by the whole process.
 * The first call opens it and checks for the extension, and that outcome, good or bad, holds for
 * every later call.
 */
#include "tests/support/PointerMotion.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace orrery::test {

namespace {

class PointerConnection {
public:
    PointerConnection()
    {
        display = XOpenDisplay(nullptr);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (display != nullptr && !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
            XCloseDisplay(display);
            display = nullptr;
        }
    }
    ~PointerConnection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    PointerConnection(const PointerConnection&) = delete;
    PointerConnection& operator=(const PointerConnection&) = delete;

    bool move(int x, int y)
    {
        if (display == nullptr)
            return false;
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
        // Xlib may hold the request in its buffer; this round trip sends it and returns once the
        // server has handled it.
        XSync(display, False);
        return true;
    }

private:
    Display* display = nullptr;
};

} // namespace

bool movePointerTo(int x, int y)
{
    static PointerConnection connection;
    return connection.move(x, y);
}

} // namespace orrery::test
