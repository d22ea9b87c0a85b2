// The display's handles are the framework's own (its X window system and the library's symbols it
// loaded), declared where their headers are asked for.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "plugin/standalone/WindowSystemEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace orrery::standalone {

void takeInWindowSystemEvents()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;
    auto* x11 = juce::X11Symbols::getInstance();
    {
        // A round trip: once the server answers, every event it sent before is in the queue.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x11->xSync(display, False);
    }
    // The framework's own handler for the connection: it hands out what is queued, then returns.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(x11->xConnectionNumber(display));
#endif
}

} // namespace orrery::standalone
