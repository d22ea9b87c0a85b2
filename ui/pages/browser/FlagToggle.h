#pragma once
// An on/off chip of the BROWSER page that is bound to a flag rather than a parameter: a plain
// switch (FAVORITES, SHOW HIDDEN) or a padlock (the patch lock groups). Any press inverts the flag
// through its setter; the owner's callback then acts on the change. The flag is read afresh at
// every paint: the toggle keeps no copy of it. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrery::ui {

class FlagToggle : public juce::Component, public juce::SettableTooltipClient {
public:
    FlagToggle(juce::String label, std::function<bool()> getter, std::function<void(bool)> setter, bool padlockStyle);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

    bool isOn() const { return getValue && getValue(); }
    // Repaints the toggle when its flag differs from what it shows (a flag set elsewhere); true
    // when it did.
    bool showValue();

    std::function<void()> onChange;
    const juce::String label;
    std::function<bool()> getValue;
    std::function<void(bool)> setValue;
    const bool padlock;
    bool hovered = false;
    bool shown = false;  // the value painted, or asked to be painted
};

} // namespace orrery::ui
