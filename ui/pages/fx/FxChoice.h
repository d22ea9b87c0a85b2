#pragma once
// The control of an effect parameter with named choices: the current choice between two arrows.
// A press on the left arrow picks the previous choice, on the right one the next (both wrap);
// a press between them opens the list. The wheel steps without wrapping. The stored raw value
// is the choice index.
#include "ui/widgets/ParamWidget.h"

namespace orrery::fx {
struct FxParamInfo;
}

namespace orrery::ui {

class FxChoice : public ParamWidget {
public:
    FxChoice(UiContext& ctx, std::function<int()> index, int paramNumber);

    // The effect parameter behind the bound slot field, or null (empty slot, no such parameter,
    // not a slot field): the control then paints nothing and ignores input.
    const fx::FxParamInfo* info() const;
    // The current choice index, clamped to the parameter's choices.
    int currentChoice() const;

    void mouseEnter(const juce::MouseEvent&) override { repaint(); }
    void mouseExit(const juce::MouseEvent&) override { repaint(); }
    void mouseDown(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

    int paramNumber;  // which of the slot's eight parameters (0..7)
};

} // namespace orrery::ui
