#pragma once
// A centre-zero slider for modulation depths. Its own width covers the whole range (at least 40
// pixels); dragging right or up raises the value, shift for 0.15 of the speed; without shift the
// centre catches within 1.5 % of the range. The text is the stored value as a signed percentage,
// in the half the bar leaves free (so neither the bar, its marker nor the centre line runs through
// it), squeezed a little where the half is narrow, or across the whole slider when the half is too
// narrow even for that.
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

    // Where the bar runs for the stored value, in pixels: its frame, the centre line's x and the
    // bar's far end (the marker's x); and where the text goes.
    struct Geometry {
        juce::Rectangle<float> frame;
        float centreX = 0.0f;
        float valueX = 0.0f;
        float position = 0.0f;  // -1 .. 1
        float innerHeight = 0.0f;
    };
    Geometry geometry() const;
    juce::Rectangle<float> textArea() const;

    juce::Colour colour;
    float dragStart = 0.0f;  // plain value at the press
    bool dragging = false;
    bool wheelScrollsParent = false;  // in a scrolling list the wheel scrolls the list
};

} // namespace orrery::ui::pagekit
