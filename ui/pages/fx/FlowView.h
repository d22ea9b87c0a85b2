#pragma once
// The signal-flow strip at the top of the FX page: the eleven racks as boxes joined by arrows in
// the order the signal passes them (layers, patch Aux, Common, the part's output, the multi Aux
// racks, Master), each box with a dot per used slot. A press on a box selects its rack.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace orrery::ui {

struct UiContext;

class FlowView : public juce::Component, public juce::SettableTooltipClient {
public:
    FlowView(UiContext& ctx, std::function<void(int rack)> onSelect);

    // The rack whose box contains the point, -1 for none (the part's output box included).
    int rackAt(juce::Point<int> p) const;

    void mouseEnter(const juce::MouseEvent&) override { repaint(); }
    void mouseExit(const juce::MouseEvent&) override { repaint(); }
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    UiContext& ctx;
    std::function<void(int)> onSelect;
    std::array<juce::Rectangle<int>, 11> boxes;
    juce::Rectangle<int> partBox;
    int selectedRack = 0;
};

} // namespace orrery::ui
