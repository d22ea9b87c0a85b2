#pragma once
// The editor's only font factory: every page, widget and the look-and-feel take their fonts from
// here, so one place decides how text looks.
#include <juce_graphics/juce_graphics.h>

namespace orrery::ui {

// The default typeface at the given height, bold or plain. No typeface name: the look-and-feel
// decides which face the default sans-serif font is.
juce::Font font(float height, bool bold);

} // namespace orrery::ui
