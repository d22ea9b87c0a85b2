#pragma once
// The eight part colours of the mixer: strips, focus buttons, value boxes, part rows and
// key-range bars of part p are drawn in colour p.
#include <juce_graphics/juce_graphics.h>

namespace orrery::ui {

inline const juce::Colour kPartColours[8] = { juce::Colour(0xff53b7ff), juce::Colour(0xff7be0b0), juce::Colour(0xffffb347),
                                              juce::Colour(0xffe28bff), juce::Colour(0xffff7a8a), juce::Colour(0xff9fa8ff),
                                              juce::Colour(0xffd9e36b), juce::Colour(0xff5fd8d8) };

} // namespace orrery::ui
