#pragma once
// The title bar of a section inside the MAIN page's views: a flat bar with the title upper-cased
// and centred (shortened with an ellipsis when it does not fit).
#include <juce_graphics/juce_graphics.h>

namespace orrery::ui {

void drawSectionBar(juce::Graphics& g, juce::Rectangle<int> bar, const juce::String& title);

} // namespace orrery::ui
