#pragma once
// One slot of the modulation matrix as a row of the MOD page: On, Source, Morph To, Via, Target,
// Depth, Smooth, Invert, the slot's live output and a button that clears the slot.
//
// Row i always shows slot i of the edited part: its controls find their flat index at every use.
// tick() keeps what is not a parameter widget in step: the row's dimming (used and on, used and
// off, empty), the destination colour of the depth slider and the meter, and the meter itself.
#include "ui/pages/mod/ClearButton.h"
#include "ui/pagekit/ActivityMeter.h"
#include "ui/pagekit/BipolarSlider.h"
#include "ui/pagekit/ListChoiceBox.h"
#include "ui/pagekit/MiniKnob.h"
#include "ui/widgets/Toggle.h"

#include <array>

namespace orrery::ui {

class ModRow : public juce::Component {
public:
    static constexpr int kHeight = 30;
    enum Column { number, on, source, morphTo, via, target, depth, smooth, invert, output, clear, numColumns };
    static constexpr const char* kHeaders[numColumns] = { "#",      "ON",    "SOURCE", "MORPH TO", "VIA", "TARGET",
                                                          "DEPTH",  "SMTH",  "INV",    "OUTPUT",   "" };

    ModRow(UiContext& ctx, int slot);

    // The cells of the eleven columns across a width (the header uses the same).
    static std::array<juce::Rectangle<int>, numColumns> columns(int width, int height);

    // Field k (0 Source .. 7 On) of this row's slot in the edited part.
    std::function<int()> field(int k) const;

    void tick();
    // Sets the eight fields of the slot to their defaults.
    void clearSlot();

    void paint(juce::Graphics&) override;
    void resized() override;

    UiContext& ctx;
    const int slot;
    Toggle onSwitch;
    pagekit::ListChoiceBox sourceBox, morphBox, viaBox, targetBox;
    pagekit::BipolarSlider depthSlider;
    pagekit::MiniKnob smoothKnob;
    Toggle invertSwitch;
    pagekit::ActivityMeter meter;
    ClearButton clearButton;
    std::array<juce::Rectangle<int>, numColumns> cells;
    juce::Colour lastColour;
    bool stripe = false;
    float hold = 0.0f;

    std::function<void()> onCleared;  // after the clear button cleared the slot
};

} // namespace orrery::ui
