#pragma once
// A row of labelled segments, one per value: segment j stands for the value j, and a click on a
// segment writes it.
#include "ui/widgets/ParamWidget.h"

namespace orrery::ui {

class Segmented : public ParamWidget {
public:
    Segmented(UiContext& ctx, std::function<int()> index, juce::StringArray segments);

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    std::function<void()> onChange;  // after the widget wrote its parameter
    juce::StringArray segments;
};

} // namespace orrery::ui
