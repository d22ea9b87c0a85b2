/*
 * Builds a screen mode with the current screen's size and the wanted rate, puts it on the first
 * output and publishes a work area. The work is done in RefreshingDisplay's constructor: create
 * the mode, attach it to the output, switch the first CRTC to it, then set the property, each step
 * only if the server refused nothing before. Refusals come back through a flag that the error
 * handler sets. giveDisplayRefreshRate keeps the one object in a static, so its connection
 * outlives the call.
 */
#include "tests/support/DisplayRefreshRate.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <string>

namespace orrery::test {

namespace {

bool refused = false;

// Stands in for Xlib's default error handler, which would end the process. Xlib ignores the value
// returned.
int noteRefusal(Display*, XErrorEvent*)
{
    refused = true;
    return 0;
}

class RefreshingDisplay {
public:
    explicit RefreshingDisplay(int hz)
    {
        if (hz <= 0)
            return;
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        int eventBase = 0, errorBase = 0;
        if (!XRRQueryExtension(display, &eventBase, &errorBase))
            return;
        const Window root = DefaultRootWindow(display);
        XRRScreenResources* resources = XRRGetScreenResources(display, root);
        if (resources == nullptr)
            return;
        if (resources->noutput > 0 && resources->ncrtc > 0) {
            const int width = DisplayWidth(display, DefaultScreen(display));
            const int height = DisplayHeight(display, DefaultScreen(display));
            // Blanking in proportion to a common desktop mode's (1920 x 1080: 2200 x 1125 in all);
            // the clock then makes the rate exact.
            const unsigned int hTotal = static_cast<unsigned int>(width) + static_cast<unsigned int>(width) * 280 / 1920;
            const unsigned int vTotal = static_cast<unsigned int>(height) + static_cast<unsigned int>(height) * 45 / 1080;
            std::string name = std::to_string(width) + "x" + std::to_string(height) + "@" + std::to_string(hz);
            XRRModeInfo mode {};
            mode.width = static_cast<unsigned int>(width);
            mode.height = static_cast<unsigned int>(height);
            mode.hSyncStart = mode.width + (hTotal - mode.width) / 4;
            mode.hSyncEnd = mode.hSyncStart + (hTotal - mode.width) / 4;
            mode.hTotal = hTotal;
            mode.vSyncStart = mode.height + 4;
            mode.vSyncEnd = mode.vSyncStart + 5;
            mode.vTotal = vTotal;
            // The rate is the clock divided by both totals. At 1920 x 1080 and 60 Hz: 60 * 2200 *
            // 1125 = 148500000, which divides back to exactly 60.
            mode.dotClock = static_cast<unsigned long>(hz) * hTotal * vTotal;
            mode.name = name.data();
            mode.nameLength = static_cast<unsigned int>(name.size());

            XErrorHandler previous = XSetErrorHandler(noteRefusal);
            refused = false;
            const RRMode id = XRRCreateMode(display, root, &mode);
            // Requests are buffered and their errors arrive later, so each sync brings in any
            // refusal before the flag is read.
            XSync(display, False);
            if (!refused) {
                XRRAddOutputMode(display, resources->outputs[0], id);
                XSync(display, False);
            }
            const bool set = !refused
                          && XRRSetCrtcConfig(display, resources, resources->crtcs[0], CurrentTime, 0, 0, id, RR_Rotate_0,
                                              resources->outputs, 1)
                                 == RRSetConfigSuccess;
            XSync(display, False);
            XSetErrorHandler(previous);

            if (set && !refused) {
                // The work area, as a window manager publishes it: the whole screen, no panels.
                const long area[4] = { 0, 0, width, height };
                // Format 32 means an array of long to Xlib, even where long has 64 bits.
                XChangeProperty(display, root, XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
                XSync(display, False);
                refreshing = true;
            }
        }
        XRRFreeScreenResources(resources);
    }
    ~RefreshingDisplay()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    bool isRefreshing() const { return refreshing; }

private:
    Display* display = nullptr;
    bool refreshing = false;
};

} // namespace

bool giveDisplayRefreshRate(int hz)
{
    // Built on the first call, so a later call's hz has no effect.
    static const RefreshingDisplay refreshingDisplay(hz);
    return refreshingDisplay.isRefreshing();
}

} // namespace orrery::test
