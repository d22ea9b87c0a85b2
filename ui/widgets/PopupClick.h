#pragma once
// The one test for a click that asks for a menu rather than an edit: the right button, or any
// button with ctrl held. The framework's own test counts ctrl only on macOS; the editor counts it
// everywhere, so the context menu is reachable the same way on every platform.
#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::ui {

inline bool isPopupClick(const juce::ModifierKeys& mods)
{
    return mods.isPopupMenu() || mods.isCtrlDown();
}

} // namespace orrery::ui
