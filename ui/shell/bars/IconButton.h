#pragma once
// The editor's small square icon button: one of twelve drawn glyphs, a highlight its owner sets
// (`on`) and a callback run on the press. Used by the header bar, the brand band and the side panel.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrery::ui {

class IconButton : public juce::Component, public juce::SettableTooltipClient {
public:
    enum class Icon { Menu, Zoom, Keyboard, Capture, Down, Up, Revert, Audition, Random, Lock, Browser, Info };

    IconButton(Icon icon, std::function<void()> onClick, const juce::String& tooltip);

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

    bool on = false;  // the owner writes it and repaints
    Icon icon;
    std::function<void()> onClick;
};

} // namespace orrery::ui
