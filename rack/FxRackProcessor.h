#pragma once
// Tessella FX Rack: six effect slots in series, in place, on the host's signal.
//
// In:  the host's main bus (mono or stereo, input layout equal to output layout), 60 host
//      parameters (per slot: type, bypass and eight normalised values), saved state.
// Out: the processed bus; the saved state tree `OrreryFxRack` with each slot's type id.
// Threads:
//   - audio thread: processBlock reads the host values with atomic loads and each slot's
//     holder once per block; it never locks, creates or frees a unit. On a mono bus the units
//     still run in stereo: channel 0 is copied into a prepared right channel and the result
//     is folded back to the mean of both sides, so no unit ever writes one buffer twice.
//   - message thread: the 20 Hz timer runs syncSlots, which turns type changes into units
//     (built, prepared and reset under `lock`), publishes them by an atomic exchange and frees
//     retired holders once no audio callback can still be using them; then, with no lock held,
//     the parameters' tellHostAgain, which tells the host of each value it is not known to hold.
//   - the host's state and prepare threads: setStateInformation and prepareToPlay also end in
//     syncSlots, under the same recursive lock.
//   - any host thread may construct and destroy the rack: the only thing of it that runs on the
//     message thread is `timer`, started last and stopped first (waiting for a pass in progress);
//     the parameters run nothing there of their own.
// The host parameters are the only channel between the editor and the processor.
#include "engine/multi/FxRackRuntime.h"
#include "engine/processor/ProcessorTimer.h"
#include "fx/FxUnit.h"
#include "rack/FxRackParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace orrery {

// A holder taken out of a slot, with the low 32 bits of the block counter read just after the
// exchange.
struct RetiredHolder {
    FxUnitHolder* holder = nullptr;
    std::int32_t stamp = 0;
};

class FxRackProcessor : public juce::AudioProcessor {
public:
    static constexpr int kNumSlots = FxRackParameters::kNumSlots;
    static constexpr int kValuesPerSlot = FxRackParameters::kValuesPerSlot;

    // Builds the unit for a registry index, or null when that type has no unit. The registry's
    // own factory unless a test supplies another.
    using UnitFactory = std::unique_ptr<fx::FxUnit> (*)(int typeIndex);

    explicit FxRackProcessor(UnitFactory makeUnit = nullptr);
    ~FxRackProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    // What setStateInformation does, with its verdict: false, the rack unchanged and `error`
    // saying why, for a chunk that is not a rack state.
    bool restoreState(const void* data, int sizeInBytes, juce::String& error);
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Makes every slot's unit follow its type parameter and frees what can be freed.
    void syncSlots();

    static juce::String typeId(int slot);
    static juce::String bypassId(int slot);
    static juce::String valueId(int slot, int value);

    // The slot's type index: the type parameter's value truncated toward zero (0 for a value
    // that is not a number).
    int slotTypeIndex(int slot) const noexcept;

    // Normalised slot value -> plain effect value, the mapping the audio thread applies; and
    // its inverse, which the editor uses to store defaults and typed values.
    static float plainFromSlotValue(const fx::FxParamInfo& p, float slotValue) noexcept;
    static float slotValueFromPlain(const fx::FxParamInfo& p, float plain) noexcept;

    // For tests and the benchmark: the registry index a slot's published unit was built for
    // (0 when empty) and the number of retired holders not yet freed.
    int publishedTypeIndex(int slot) const noexcept;
    int retiredCount() const;

    // The host parameters and their saved tree.
    FxRackParameters parameters;

private:
    void collectGarbage();
    std::unique_ptr<FxUnitHolder> buildHolder(int typeIndex);

    UnitFactory makeUnit;

    juce::CriticalSection lock;
    std::array<std::atomic<FxUnitHolder*>, kNumSlots> slots {};
    std::vector<RetiredHolder> retired;
    std::atomic<std::int64_t> blockCounter { 0 };
    std::atomic<bool> inProcess { false };
    double sampleRate = 48000.0;
    // Written under `lock` by prepareToPlay, read by the audio thread between chunks.
    std::atomic<int> blockSize { 512 };
    // The right channel the units see on a mono bus; as long as `blockSize`, sized by the
    // constructor and prepareToPlay (which the host never calls while a block runs).
    std::vector<float> monoRight;

    // The host values as plain numbers, read without a lock.
    std::array<std::atomic<float>*, kNumSlots> typeValues {};
    std::array<std::atomic<float>*, kNumSlots> bypassValues {};
    std::array<std::array<std::atomic<float>*, kValuesPerSlot>, kNumSlots> slotValues {};

    // Runs syncSlots on the message thread; started last, stopped first (the destructor waits for
    // a pass in progress, whichever thread the host destroys the processor on).
    ProcessorTimer timer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FxRackProcessor)
};

} // namespace orrery
