#pragma once
// A text push button of the pages. It acts on a release inside the button (a press released
// outside is a cancel), never on a right-click or ctrl-click, and not while it or a parent is
// disabled. A page may tint it with a colour.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrery::ui::pagekit {

class ActionButton : public juce::Component, public juce::SettableTooltipClient {
public:
    ActionButton(juce::String label, std::function<void()> onClick);

    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    std::function<void()> onClick;
    juce::String label;
    bool hasColour = false;
    juce::Colour colour;
};

} // namespace orrery::ui::pagekit
