#pragma once
// The GLOBAL view of the MAIN page: the patch-level controls of the edited part's patch in seven
// titled sections. Top row Vibrato, Filter, Unison; middle row Envelope (the amp or the filter
// envelope offsets, chosen by two tabs); bottom row Ambience, Tone, Effects.
//
// Every control follows the edited part at each use. The envelope controls also read which
// envelope the tabs chose, so switching the tab re-targets them without writing any value. The
// choice lives only in the view (amp at construction).
#include "ui/widgets/Knob.h"
#include "ui/widgets/ParamSlider.h"
#include "ui/widgets/Segmented.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/Toggle.h"

#include <array>
#include <memory>
#include <vector>

namespace orrery::ui {

class GlobalView : public juce::Component {
public:
    enum Section { vibrato, filter, unison, envelope, ambience, tone, effects, numSections };
    static constexpr const char* kSectionTitles[numSections] = { "Vibrato",  "Filter", "Unison", "Envelope",
                                                                 "Ambience", "Tone",   "Effects" };

    explicit GlobalView(UiContext& ctx);

    void paint(juce::Graphics&) override;
    void resized() override;

    // AMP (false) or FILTER (true): what the envelope knobs and VELO edit.
    void selectEnvelope(bool filterEnvelope);

    UiContext& ctx;
    bool envFilter = false;

    // In the order they are built; the layout finds them by section.
    std::vector<std::unique_ptr<ParamSlider>> sliders;  // vibrato rate, depth; unison detune, amount; ambience amount, length; limiter
    std::vector<std::unique_ptr<Knob>> knobs;            // filter cutoff, reso, env; tone low, mid, high
    std::vector<std::unique_ptr<Knob>> envKnobs;         // attack, decay, sustain, release
    std::unique_ptr<Toggle> filterOn;
    std::unique_ptr<Segmented> effectsSwitch;
    std::unique_ptr<ParamSlider> envVelocity;
    std::unique_ptr<TabButton> ampTab;
    std::unique_ptr<TabButton> filterTab;

    std::array<juce::Rectangle<int>, numSections> sectionRects;
};

} // namespace orrery::ui
