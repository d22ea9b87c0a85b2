#pragma once
// The small up and down arrow buttons of a slot strip: they act on a release inside the button
// while it and its parents are enabled.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrery::ui {

class ArrowButton : public juce::Component, public juce::SettableTooltipClient {
public:
    explicit ArrowButton(bool pointsUp);

    void mouseEnter(const juce::MouseEvent&) override { repaint(); }
    void mouseExit(const juce::MouseEvent&) override { repaint(); }
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    bool up;
    std::function<void()> onClick;
};

} // namespace orrery::ui
