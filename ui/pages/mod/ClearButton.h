#pragma once
// The small cross at the end of a modulation row that clears its slot. It acts on a release
// inside it and lights up red under the mouse.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrery::ui {

class ClearButton : public juce::Component, public juce::SettableTooltipClient {
public:
    ClearButton();

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    std::function<void()> onClick;
};

} // namespace orrery::ui
