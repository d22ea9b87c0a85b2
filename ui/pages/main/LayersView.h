#pragma once
// The LAYERS view of the MAIN page: the edited part's four layers as strips (on switch, the
// layer's wave view, which also takes dropped audio, its source strip, its level and an EDIT
// button that opens the layer's page), and below them the patch's master filter.
//
// It keeps nothing of its own: every widget reads the edited part at each use, and the wave view
// and source strip are the LAYER page's own, so a source chosen or a file dropped here does
// exactly what it does there.
#include "ui/pages/layer/SourceSelector.h"
#include "ui/pages/layer/WaveView.h"
#include "ui/widgets/ParamSlider.h"
#include "ui/widgets/Segmented.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/Toggle.h"

#include <array>
#include <memory>

namespace orrery::ui {

class LayersView : public juce::Component {
public:
    explicit LayersView(UiContext& ctx);

    void paint(juce::Graphics&) override;
    void resized() override;
    // Each strip's wave view follows its layer's source, as on the LAYER page (the MAIN page's
    // tick, while this view shows).
    void followSources();

    struct Strip {
        std::unique_ptr<WaveView> preview;
        std::unique_ptr<SourceSelector> source;
        std::unique_ptr<ParamSlider> level;
        std::unique_ptr<Toggle> onSwitch;
        std::unique_ptr<TabButton> edit;
    };

    UiContext& ctx;
    std::array<Strip, 4> strips;
    std::unique_ptr<Segmented> filterType;
    std::unique_ptr<ParamSlider> cutoff;
    std::unique_ptr<ParamSlider> resonance;
    juce::Rectangle<int> filterBar;
};

} // namespace orrery::ui
