#pragma once
// The page of one layer of the edited part ("LAYER A".."LAYER D"): where a sound is designed.
//
// Seven panels: "Oscillator" (layer switch, SYNTH/SAMPLE, hard sync, the source selector over the
// wave view, seven oscillator knobs), "Synthesis Detail" (ten sections behind tabs: FM, RING,
// SHAPER, CRUSH, UNISON, HARMONY, SAMPLE, MORPH, GRANULAR, SHIFTER), "Filters" (two rows of type
// and seven knobs, routing and balance), "Pitch & Glide", the envelopes (amp, filter and mod
// behind tabs, with their view and twelve knobs), the LFOs (two behind tabs, with their view,
// three choices and six knobs) and "Amp".
//
// Every control edits one parameter of the layer's block in the edited part; its flat index is
// worked out at every use, so switching the edited part re-targets the whole page without
// rebuilding it. The envelope and LFO controls also read the tab that is lit. Which section,
// envelope and LFO are shown lives only here, for as long as the editor is open. When the page is
// refreshed, or the layer switches between SYNTH and SAMPLE, the section shown follows the source
// kind: a sample layer leaves the synth-only sections for SAMPLE (or GRANULAR, or MORPH, when
// those are on), a wavetable layer leaves the sample-only ones for FM.
#include "ui/pages/layer/EnvelopeView.h"
#include "ui/pages/layer/LfoView.h"
#include "ui/pages/layer/ParamGroupView.h"
#include "ui/pages/layer/SourceSelector.h"
#include "ui/pages/layer/WaveView.h"
#include "ui/shell/Page.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/Segmented.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/Toggle.h"

#include <array>
#include <memory>
#include <vector>

namespace orrery::ui {

class LayerPage : public Page {
public:
    // Sections in tab order.
    enum Section { fm, ring, shaper, crush, unison, harmony, sample, morph, granular, shifter, numSections };
    static constexpr const char* kPanelTitles[7] = { "Oscillator", "Synthesis Detail", "Filters", "Pitch & Glide",
                                                     "", "", "Amp" };

    LayerPage(UiContext& ctx, int layer);

    void paint(juce::Graphics&) override;
    void resized() override;
    void refresh() override;
    // The wave view follows the layer's source (a source published once built, a wavetable
    // finished) and the morph section, when shown, its zones' sources.
    void tick() override;
    bool wantsLayerMixer() const override { return true; }

    // Re-chooses the section shown from the layer's source kind.
    void autoZoom();
    void selectSection(int section);
    void selectEnvelope(int envelope);
    void selectLfo(int lfo);

    // The layer's own flat index of a layer offset in the edited part.
    int layerIndex(int offset) const;

    const int layer;
    const juce::Colour colour;
    int currentSection = fm;
    int currentEnvelope = 0;
    int currentLfo = 0;

    // The views and controls, public for the tests that drive them.
    WaveView waveView;
    SourceSelector sourceSelector;
    EnvelopeView envelopeView;
    LfoView lfoView;

    Toggle layerSwitch;
    Segmented sourceKind;
    Toggle hardSync;
    std::vector<std::unique_ptr<Knob>> oscKnobs;

    std::vector<std::unique_ptr<juce::Component>> sections;  // in tab order
    std::vector<std::unique_ptr<TabButton>> sectionTabs;

    struct FilterRow {
        std::unique_ptr<ChoiceBox> type;
        std::vector<std::unique_ptr<Knob>> knobs;
    };
    std::array<FilterRow, 2> filters;
    Segmented routing;
    // The balance between the filters, a knob like its neighbours in the height of a text line
    // under filter 2's type box (so its dial sits beside its caption).
    Knob balance;
    ParamGroupView pitch;

    std::vector<std::unique_ptr<TabButton>> envTabs;
    Segmented envMode;
    std::vector<std::unique_ptr<Knob>> envKnobs;

    std::vector<std::unique_ptr<TabButton>> lfoTabs;
    Toggle unipolar;
    ChoiceBox lfoWave;
    ChoiceBox lfoSync;
    ChoiceBox lfoTrigger;
    std::vector<std::unique_ptr<Knob>> lfoKnobs;

    std::vector<std::unique_ptr<Knob>> ampKnobs;

    std::array<juce::Rectangle<int>, 7> panels;

private:
    // Index functions of the controls that follow the lit envelope or LFO tab.
    std::function<int()> envelopeParam(int field);
    std::function<int()> lfoParam(int field);

    void layoutOscillator(juce::Rectangle<int> panel);
    void layoutSynthesis(juce::Rectangle<int> panel);
    void layoutFilters(juce::Rectangle<int> panel);
    void layoutEnvelopes(juce::Rectangle<int> panel);
    void layoutLfos(juce::Rectangle<int> panel);
    void layoutAmp(juce::Rectangle<int> panel);
};

} // namespace orrery::ui
