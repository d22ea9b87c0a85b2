#pragma once
// The framework's alert windows (message boxes, OK/Cancel questions) open as windows of their own
// on the desktop, out of reach of the editor that asked for them; programs that look at them find
// them here. Needs an X display, as the windows do.
#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::test {

// The alert window open on the desktop (the last one opened, when there are several), or null.
juce::AlertWindow* openAlertWindow();

} // namespace orrery::test
