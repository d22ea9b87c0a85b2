#pragma once
// A compact knob without caption; its value shows in its tooltip. 150 pixels of travel (800 with
// shift) cover the range, up and right both raise it. The wheel is left to the enclosing list.
#include "ui/widgets/ParamWidget.h"

namespace orrery::ui::pagekit {

class MiniKnob : public ParamWidget {
public:
    MiniKnob(UiContext& ctx, std::function<int()> index, juce::Colour colour);

    // The tooltip becomes "<name>: <value>".
    void updateTip();

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    juce::Colour colour;
    float dragStart = 0.0f;  // travel position at the press
    bool dragging = false;
    bool hover = false;
};

} // namespace orrery::ui::pagekit
