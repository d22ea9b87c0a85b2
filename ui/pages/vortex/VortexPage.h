#pragma once
// The VORTEX page of the edited part: the Vortex is a point inside the unit disc whose X, Y,
// radius and angle drive up to 16 slots, each sending one of these axes to a modulation
// destination with a depth. The page shows the disc with the motion recorder's buttons and a
// readout, the Vortex switch, depth and inertia, DICE (random musically safe routings) and the
// 16 slot rows.
//
// In:   the edited part's Vortex parameters, its layers' and racks' settings (for DICE) and the
//       Vortex position the engine publishes.
// Out:  parameter writes through EditorPort::uiSetParam; messages through the context.
// Threads: message thread. The editor calls tick 30 times a second while the page shows.
#include "ui/pagekit/ActionButton.h"
#include "ui/pages/vortex/VortexPad.h"
#include "ui/pages/vortex/VortexSlotRow.h"
#include "ui/shell/Page.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/Toggle.h"

#include <functional>
#include <memory>
#include <vector>

namespace orrery::ui {

class VortexPage : public Page {
public:
    static constexpr int kNumSlots = 16;

    explicit VortexPage(UiContext& context);
    ~VortexPage() override;

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void refresh() override;
    void tick() override;

    // Fills 4 to 8 slots (fewer when fewer candidates exist) with random routings to safe
    // destinations of the enabled layers and the mix controls of the active effects, clears the
    // others and switches the Vortex on.
    void dice();
    // Whether DICE counts an effect parameter of this name as a wet/dry control: "mix" exactly,
    // or containing "dry/wet", "wet" or "blend", or ending in " mix" (letter case ignored).
    static bool isMixLikeName(const juce::String& name);
    // Every slot back to its defaults.
    void clearSlots();
    // Stops a recording (uncommitted), switches playback off and forgets the path length.
    void clearMotion();
    // RECORD: stops a recording (committing it), else arms or disarms the recorder.
    void recordClicked();

    // The number of active slots of the edited part.
    int activeSlots() const;
    // "Part 1   3 / 16 slots used".
    juce::String statusText() const;
    // The readout's four values for a point: X and Y signed with two decimals, the radius, the
    // angle in whole degrees counted from +X (0 to 360).
    static juce::StringArray readoutValues(float x, float y);

    VortexPad pad;
    std::unique_ptr<pagekit::ActionButton> recordButton;
    std::unique_ptr<pagekit::ActionButton> clearMotionButton;
    std::unique_ptr<pagekit::ActionButton> diceButton;
    std::unique_ptr<pagekit::ActionButton> clearSlotsButton;
    std::unique_ptr<Toggle> playToggle;
    std::unique_ptr<Toggle> onToggle;
    std::unique_ptr<Knob> depthKnob;
    std::unique_ptr<Knob> inertiaKnob;
    std::vector<std::unique_ptr<VortexSlotRow>> slotRows;

    juce::Rectangle<int> padPanel, controlsPanel, slotsPanel;
    juce::Rectangle<int> statusArea, headerArea, readoutArea, helpArea, reportArea;
    juce::Point<float> lastReadout { 99.0f, 99.0f };
    juce::String diceReport;
    int lastPart = -1;

    // The random source of one DICE run; a randomly seeded generator unless replaced (tests).
    std::function<juce::Random()> makeRandom = [] { return juce::Random(); };

private:
    void post(const juce::String& text) const;
    void updateRecordButton();
    void paintReadout(juce::Graphics& g);
    void tickSlotRow(VortexSlotRow& row);
    int editedPart() const;
};

} // namespace orrery::ui
