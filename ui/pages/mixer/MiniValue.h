#pragma once
// The small number box of the mixer's velocity and crossfade columns: drag up to raise the value
// (one step per 2 units, per 10 with shift), the wheel steps by one, a double-click resets.
#include "ui/widgets/ParamWidget.h"

namespace orrery::ui {

class MiniValue : public ParamWidget {
public:
    MiniValue(UiContext& ctx, std::function<int()> index, juce::Colour colour);

    void mouseEnter(const juce::MouseEvent&) override { repaint(); }
    void mouseExit(const juce::MouseEvent&) override { repaint(); }
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

    // The text shown: the value as a whole number, "-" when bound to no parameter.
    juce::String text() const;

    juce::Colour colour;
    float dragStart = 0.0f;
    bool dragging = false;
};

} // namespace orrery::ui
