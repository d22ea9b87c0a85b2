#pragma once
// One effect slot of the shown rack on the FX page: its number, the type box, the bypass switch,
// the arrows that move the unit up or down the chain and a control per parameter of its type (a
// knob, or a choice control for a parameter with named choices). An empty slot shows a dashed
// box that opens the effect-type menu.
//
// The strip keeps no values: it reads the slot from the store at every paint and writes through
// the processor; the rack number is the page's, read at every use, so one strip serves all eleven
// racks and follows the edited part.
#include "ui/pages/fx/ArrowButton.h"
#include "ui/pages/fx/FxChoice.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/Toggle.h"

#include <array>
#include <memory>

namespace orrery::ui {

// The effect-type menu of the slot whose FX Type parameter is `typeIndex`, shown at `target`;
// a choice goes through UiContext::setFxType, then `onChosen` runs.
void showFxTypeMenu(UiContext& ctx, int typeIndex, juce::Component* target, std::function<void()> onChosen);

class SlotStrip : public juce::Component {
public:
    SlotStrip(UiContext& ctx, const int& rack, int slot, std::function<void(int slot, int direction)> onMove);

    // Re-reads the slot's type and shows, labels and colours the controls it has.
    void update();
    // The index function of field k (0 type, 1 bypass, 2..9 the unit's parameters).
    std::function<int()> field(int k) const;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;

    UiContext& ctx;
    const int& rack;
    const int slot;
    std::function<void(int, int)> onMove;
    ChoiceBox typeBox;
    Toggle bypassToggle;
    ArrowButton upButton { true };
    ArrowButton downButton { false };
    std::array<std::unique_ptr<Knob>, 8> knobs;
    std::array<std::unique_ptr<FxChoice>, 8> choices;
    juce::Rectangle<int> paramArea, numberArea, categoryArea;
    int lastType = -1;

private:
    int type() const;
    bool bypassed() const;
};

} // namespace orrery::ui
