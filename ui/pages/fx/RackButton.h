#pragma once
// One of the eleven rack buttons in the FX page's left panel: the rack's name and four squares,
// one per slot, in the colour of the slot's effect category (outlined when empty, faint when
// bypassed). Any press selects the rack.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrery::ui {

struct UiContext;

class RackButton : public juce::Component {
public:
    RackButton(UiContext& ctx, int index, std::function<void(int rack)> onClick);

    void mouseEnter(const juce::MouseEvent&) override { repaint(); }
    void mouseExit(const juce::MouseEvent&) override { repaint(); }
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    UiContext& ctx;
    const int index;
    std::function<void(int)> onClick;
    bool selected = false;
};

} // namespace orrery::ui
