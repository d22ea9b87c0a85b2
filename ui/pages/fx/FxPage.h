#pragma once
// The FX page: one of the eleven effect racks at a time (the four layer racks, patch Aux and
// Common of the edited part, the four multi Aux racks and Master). A left panel of rack buttons
// with Copy, Paste and Clear Rack; on the right the signal-flow strip, the rack's title, its four
// slot strips and the send and return knobs around it.
//
// The editor builds two of these: the page "FX", and the one inside "MULTI FX". Either takes a
// rack request from UiContext::pendingFxRack at its next refresh (or tick, while shown). Copy,
// Paste and Clear Rack and the unit moves are the processor's rack edits; its rack clipboard is
// one per instance, so a rack copied on one page pastes on the other.
#include "ui/pages/fx/FlowView.h"
#include "ui/pages/fx/RackButton.h"
#include "ui/pages/fx/SlotStrip.h"
#include "ui/pagekit/ActionButton.h"
#include "ui/shell/Page.h"
#include "ui/widgets/Knob.h"

#include <array>
#include <memory>
#include <vector>

namespace orrery::ui {

class FxPage : public Page {
public:
    explicit FxPage(UiContext& ctx);

    // Shows a rack (clamped to 0..10).
    void setRack(int rack);
    // Rebinds the send knobs to the mix controls around the shown rack.
    void bindSends();
    // Swaps every field of a slot with its neighbour (direction -1 up, +1 down).
    void moveUnit(int slot, int direction);
    void copyRack();
    void pasteRack();
    void clearRack();

    void refresh() override;
    void tick() override;
    void paint(juce::Graphics&) override;
    void resized() override;

    int currentRack = 0;
    FlowView flowView;
    std::array<std::unique_ptr<RackButton>, 11> rackButtons;
    std::array<std::unique_ptr<SlotStrip>, 4> strips;
    std::array<std::unique_ptr<Knob>, 6> sendKnobs;
    pagekit::ActionButton copyButton, pasteButton, clearButton;
    juce::Rectangle<int> leftPanel, partLabel, multiLabel, titleRow, sendPanel, infoArea;

private:
    // The flat index of the shown rack's first field.
    int rackBase() const;
    // The slot strips and the page after a rack edit, and its words in the status line.
    void showRackEdit(const juce::String& message);
};

// The FX page as the editor's page table builds it.
std::unique_ptr<Page> createFxPage(UiContext& ctx);

} // namespace orrery::ui
