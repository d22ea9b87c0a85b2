#pragma once
// The horizontal linear control: a fader with a metallic cap or a thin line with a triangular
// pointer, the caption under the track (the value while hovered or dragged). A press more than
// 0.06 of the travel away from the value jumps there (not with shift); a drag then moves the value
// relative to the press, shift for a fifth of the speed.
#include "ui/widgets/ParamWidget.h"

namespace orrery::ui {

class ParamSlider : public ParamWidget {
public:
    enum class Style { Fader = 0, Pointer = 1 };

    ParamSlider(UiContext& ctx, std::function<int()> index, juce::String label, bool vertical, Style style,
                juce::Colour colour);

    float normalised() const;
    void setNormalised(float x);
    void setNormalisedAt(int index, float x);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

    juce::String label;     // empty: no caption strip and no value text
    bool vertical = false;  // every slider of the editor is horizontal
    Style style;
    juce::Colour colour;
    float dragStart = 0.0f;  // travel position at the press (after a jump)
    bool dragging = false;
};

} // namespace orrery::ui
