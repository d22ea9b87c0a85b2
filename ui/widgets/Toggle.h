#pragma once
// An on/off button for switch parameters. Narrow toggles show their caption in the box; from 40
// pixels on an LED sits left of the caption, in a column as wide as the box is high, at most
// kLedColumn. A caption too long for its place is squeezed (then shortened), always kCaptionMargin
// clear of the outline and the LED. A press flips the value inside one host gesture.
#include "ui/widgets/ParamWidget.h"

namespace orrery::ui {

class Toggle : public ParamWidget {
public:
    static constexpr float kLedColumn = 25.0f;
    static constexpr int kCaptionMargin = 3;

    Toggle(UiContext& ctx, std::function<int()> index, juce::String label);

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    std::function<void()> onChange;  // after the widget wrote its parameter
    juce::String label;
};

} // namespace orrery::ui
