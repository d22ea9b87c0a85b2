#pragma once
// The titled panel every page draws its boxes with.
#include <juce_graphics/juce_graphics.h>

namespace orrery::ui {

// A rounded panel filling `bounds` (inset by one pixel) and, unless the title is empty, a title
// strip with the title in upper case. A title in the accent colour is drawn in the text colour.
void drawPanel(juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title, juce::Colour titleColour);

} // namespace orrery::ui
