#pragma once
// The morph section of a LAYER page: a layer can blend four sample sources, its zones. Zone 1 is
// the layer's own source (chosen in the Oscillator panel), zones 2 to 4 are chosen here. The
// morph position is a point on an X/Y pad ("Zone X", "Zone Y"), also offered as two knobs; the
// pad's corners name the zone each one stands for (zone 1 bottom left, zone 4 top right). The
// names follow the sources: the LAYER page's tick asks the view to look, and the pad repaints
// when a zone's source (or the edited part) changed, however it was chosen.
#include "ui/pages/layer/SourceSelector.h"
#include "ui/pages/layer/XYPad.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/Toggle.h"

#include <memory>
#include <vector>

namespace orrery::ui {

class QuadzoneView : public juce::Component {
public:
    static constexpr const char* kHint =
        "Zone 1 is the layer's source. Add up to 3 more and morph between them (modulate Zone X/Y).";

    QuadzoneView(UiContext& ctx, int layer, juce::Colour accent);

    void paint(juce::Graphics&) override;
    void resized() override;

    // The pad's corner texts: "1: <name>" .. "4: <name>", "-" for a zone without a source.
    juce::StringArray cornerLabels() const;
    // Repaints the pad when its corner texts differ from those it was last asked to show.
    void followSources();

    UiContext& ctx;
    const int layer;
    Toggle morphSwitch;
    XYPad pad;
    Knob xKnob;
    Knob yKnob;
    std::vector<std::unique_ptr<SourceSelector>> zoneSelectors;  // zones 2..4 (indices 1..3)
    juce::Rectangle<int> hintArea;

private:
    juce::StringArray followedLabels;
};

} // namespace orrery::ui
