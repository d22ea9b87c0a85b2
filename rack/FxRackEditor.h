#pragma once
// The rack's window: six slot panels (two columns, three rows), each with a type box, a
// "Bypass" toggle and eight knobs. The knobs are bound to the slot's normalised host values
// but show and accept the values of the effect parameters they drive, through the same skew
// rule the audio thread uses. A 10 Hz timer follows the host parameters. Message thread only;
// the editor changes the processor through host parameters alone.
#include "rack/FxRackLook.h"
#include "rack/FxRackProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace orrery {

class FxRackEditor : public juce::AudioProcessorEditor, private juce::Timer {
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 640;

    explicit FxRackEditor(FxRackProcessor& owner);
    ~FxRackEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The knob texts, as the editor installs them on every knob (value in 0..1).
    juce::String knobText(int slot, int knob, double value) const;
    double knobValueFromText(int slot, int knob, const juce::String& text) const;

    // For tests: the controls of a slot.
    juce::ComboBox& typeBox(int slot) { return *slotUis[static_cast<size_t>(slot)].typeBox; }
    juce::ToggleButton& bypassButton(int slot) { return *slotUis[static_cast<size_t>(slot)].bypassButton; }
    juce::Slider& knob(int slot, int knobIndex);
    juce::Label& knobLabel(int slot, int knobIndex);

    // Runs one pass of the 10 Hz follow-up at once.
    void refreshFromParameters() { timerCallback(); }

private:
    using ButtonAttachment = juce::ButtonParameterAttachment;
    using SliderAttachment = juce::SliderParameterAttachment;

    // Members are destroyed in reverse order, so the attachments go before the controls they bind.
    struct SlotUi {
        std::unique_ptr<juce::ComboBox> typeBox;
        std::unique_ptr<juce::ToggleButton> bypassButton;
        std::unique_ptr<ButtonAttachment> bypassAttachment;
        std::array<std::unique_ptr<juce::Slider>, FxRackProcessor::kValuesPerSlot> knobs;
        std::array<std::unique_ptr<juce::Label>, FxRackProcessor::kValuesPerSlot> knobLabels;
        std::array<std::unique_ptr<SliderAttachment>, FxRackProcessor::kValuesPerSlot> knobAttachments;
    };

    void timerCallback() override;
    void typeBoxChanged(int slot);

    FxRackProcessor& processor;
    FxRackLook look;  // outlives the controls that draw with it
    std::array<SlotUi, FxRackProcessor::kNumSlots> slotUis;
    bool updatingTypeBox = false;
    std::array<int, FxRackProcessor::kNumSlots> shownType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FxRackEditor)
};

} // namespace orrery
