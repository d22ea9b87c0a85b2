#pragma once
// One host-visible parameter. The host sees the instrument's parameters only through 80 of
// them: 16 fixed ones bound to the part volumes and pans ("fixed1".."fixed16") and 64
// automation slots ("auto1".."auto64") that the editor binds to any parameter or leaves
// unbound.
//
// The ids travel through juce::AudioProcessorParameterWithID because that is where the format
// wrappers look for them (an LV2 parameter's URI, a VST3 parameter's id); any other parameter
// class is identified by its index alone. The name, label and text stay this class's own, so an
// automation slot still renames itself after the parameter it is bound to.
//
// Threads: the host calls setValue on any thread, the audio thread among them; it writes the
// bound parameter's plain value into the ParamStore (one atomic store, no lock, no allocation)
// and then the normalised value the host reads back. The processor's timer (message thread)
// echoes engine changes back to the host. The processor tells the host of its own changes (the
// editor's edits, the echo) through its HostCalls, never through setValue: nothing the host
// holds is taken back into the engine over a change made after it.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace orrery {

class OrreryProcessor;

class BridgeParam : public juce::AudioProcessorParameterWithID {
public:
    // boundIndex < 0 makes an automation slot; otherwise a fixed parameter named `fixedParamName`.
    BridgeParam(OrreryProcessor& owner, int slotNumber, int boundIndex, juce::String fixedParamName);
    ~BridgeParam() override;

    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    juce::String getText(float normalisedValue, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;

    OrreryProcessor& processor;
    const int slot;
    const bool isAutoSlot;
    const juce::String fixedName;
    std::atomic<int> boundIndex;
    std::atomic<float> value { 0.0f };  // what the host reads: its own last set, or what it was told
    // The value the processor last told the host: the editor's edits and the timer's echo (message
    // thread); a restore on a host thread resets it too.
    std::atomic<float> lastSent { -1.0f };
};

} // namespace orrery
