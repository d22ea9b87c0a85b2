#pragma once
// A box showing the current choice of a choice, list or integer parameter. A click opens the
// parameter's choice menu (grouped where the list has families); the wheel steps through the
// values. Effect-type boxes change their slot through UiContext::setFxType, so the slot's unit
// parameters always belong to the type it holds.
#include "ui/widgets/ParamWidget.h"

namespace orrery::ui {

class ChoiceBox : public ParamWidget {
public:
    ChoiceBox(UiContext& ctx, std::function<int()> index, juce::String label);

    // Moves the value by delta, clamped to the parameter's range.
    void step(int delta);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

    std::function<void()> onChange;  // after the widget wrote its parameter
    juce::String label;              // caption above the box; empty for none

    // The text the box shows for its current value ("-" when it edits nothing).
    juce::String currentText() const;
};

} // namespace orrery::ui
