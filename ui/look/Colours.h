#pragma once
// The editor palette. Every editor file draws with these names wherever a colour is a palette
// entry; colours that appear only once stay as ARGB words where they are drawn.
//
// Inside orrery::ui this namespace hides juce::Colours, so framework colours are written in full
// (juce::Colours::white).
#include <juce_graphics/juce_graphics.h>

namespace orrery::ui::Colours {

inline const juce::Colour background { 0xff393b41 };
inline const juce::Colour panel { 0xff191c24 };
inline const juce::Colour panelLight { 0xff222632 };
inline const juce::Colour panelEdge { 0xff4b4f5a };
inline const juce::Colour header { 0xff26282d };
inline const juce::Colour bandTop { 0xff4247a6 };
inline const juce::Colour bandBottom { 0xff30347f };
inline const juce::Colour sectionBar { 0xff272c3b };
inline const juce::Colour text { 0xffdde2ea };
inline const juce::Colour textDim { 0xff98a0ae };
inline const juce::Colour accent { 0xff4cc3f5 };
inline const juce::Colour accent2 { 0xffffb347 };
inline const juce::Colour accentDark { 0xff1d6f99 };
inline const juce::Colour good { 0xff6fdc8c };
inline const juce::Colour warn { 0xffff6b6b };
inline const juce::Colour knobBody { 0xff2f333b };
inline const juce::Colour knobTrack { 0xff111316 };

// Layers A to D.
inline const juce::Colour layerColours[4] = { juce::Colour(0xff53b7ff), juce::Colour(0xff7be0b0),
                                              juce::Colour(0xffffb347), juce::Colour(0xffe28bff) };

} // namespace orrery::ui::Colours
