#pragma once
// A plain text tab (the header's part buttons, list-mode and view tabs). Bound to no parameter:
// its owner sets the caption, colour and click action, and writes `on` when the selection
// changes. The click acts on the press.
#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::ui {

class TabButton : public juce::Component {
public:
    TabButton();

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    std::function<void()> onClick;
    juce::String caption;
    bool on = false;  // the tab is selected
    bool hover = false;
    juce::Colour colour;
};

} // namespace orrery::ui
