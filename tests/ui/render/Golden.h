#pragma once
// Golden images of the editor's drawing: a render is compared with a baseline PNG under
// tests/data/ui within a small per-channel tolerance (anti-aliasing may differ in the last bit
// between builds; a moved line or another font does not pass).
//
// Baselines are made on the build image with its fonts. To make them again after a deliberate
// change of the drawing, run the editor tests with ORRERY_UPDATE_UI_BASELINES=1 and review the
// new files.
#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::test {

// Renders a component (and its children) onto an opaque background of the given colour.
juce::Image renderOnto(juce::Component& component, juce::Colour background, float scale = 1.0f);

// Compares with tests/data/ui/<name>.png, or writes it when baselines are being made.
void expectMatchesBaseline(const juce::Image& image, const juce::String& name);

// Writes an image as PNG; true on success.
bool writePng(const juce::Image& image, const juce::File& file);

} // namespace orrery::test
