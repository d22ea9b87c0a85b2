#pragma once
// A centre-zero slider for modulation depths. Its own width covers the whole range (at least 40
// pixels); dragging right or up raises the value, shift for 0.15 of the speed; without shift the
// centre catches within 1.5 % of the range. The text is the stored value as a signed percentage.
#include "ui/widgets/ParamWidget.h"

namespace orrery::ui::pagekit {

class BipolarSlider : public ParamWidget {
public:
    BipolarSlider(UiContext& ctx, std::function<int()> index, juce::Colour colour);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

    // The text of a stored value: "0%", "+50%", "-13%".
    static juce::String percentText(float value);

    juce::Colour colour;
    float dragStart = 0.0f;  // plain value at the press
    bool dragging = false;
    bool wheelScrollsParent = false;  // in a scrolling list the wheel scrolls the list
};

} // namespace orrery::ui::pagekit
