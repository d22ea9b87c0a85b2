#pragma once
// A number box changed by vertical drag: a continuous parameter's whole range takes 300 pixels,
// a stepped one moves one unit per 6 pixels. A double-click resets.
#include "ui/widgets/ParamWidget.h"

namespace orrery::ui {

class ValueBox : public ParamWidget {
public:
    ValueBox(UiContext& ctx, std::function<int()> index, juce::String label);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    juce::String label;
    float dragStart = 0.0f;  // plain value at the press
};

} // namespace orrery::ui
