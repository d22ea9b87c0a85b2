#pragma once
// The FX Rack's 60 host parameters and the state tree they are saved in.
//
// In:  host and editor changes of the parameters (on any thread, through the framework's
//      parameter objects); a restored state's XML element.
// Out: each parameter's plain value as an atomic the audio thread reads without a lock; the saved
//      state's XML element: root `OrreryFxRack`, one "PARAM" child per parameter with its "id" and
//      plain "value", and the slots' type ids as root attributes "typeId0" to "typeId5".
// Threads: constructed and destroyed with the processor, on whichever thread the host uses. It runs
//   nothing of its own: no timer, no message-thread callback, so nothing is left running on the
//   message thread while a host thread is still building the parameters or already freeing them.
//   The plain values follow every change at once, on the thread that made it. Saving and restoring
//   may come from any thread: they are serialised by one lock, so a save never sees half a restore.
//   The host hears of a restore's changes once that lock is let go, never while it is held, and
//   however restores on several threads interleave with each other and with the host's own changes,
//   the last value it holds of a parameter is the one the parameter holds: a value is told again
//   only when another thread set it while it was read and told, never for what the host does from
//   its own callback (see tellHost).
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace orrery {

class FxRackParameters : private juce::AudioProcessorParameter::Listener {
public:
    static constexpr int kNumSlots = 6;
    static constexpr int kValuesPerSlot = 8;
    static constexpr int kPerSlot = 2 + kValuesPerSlot;  // type, bypass, the values
    static constexpr int kCount = kNumSlots * kPerSlot;
    static constexpr const char* kStateType = "OrreryFxRack";
    // The largest state chunk the rack reads. Its own states are a few kilobytes; what it keeps of
    // another writer's stays within this too (see createStateXml).
    static constexpr int kMaxStateBytes = 1 << 22;

    // Creates the parameters and adds them to `owner`, in the order hosts list them: per slot its
    // type, its bypass and its eight values.
    explicit FxRackParameters(juce::AudioProcessor& owner);
    ~FxRackParameters() override;
    FxRackParameters(const FxRackParameters&) = delete;
    FxRackParameters& operator=(const FxRackParameters&) = delete;

    static juce::String typeId(int slot);
    static juce::String bypassId(int slot);
    static juce::String valueId(int slot, int value);

    // The parameter of an id, or null.
    juce::RangedAudioParameter* getParameter(juce::StringRef id) const noexcept;
    // Its plain value (the type's registry index, 0 or 1 for a bypass, 0 to 1 for a value), or null.
    std::atomic<float>* getRawParameterValue(juce::StringRef id) noexcept;

    // The registry index a type's plain value names: truncated toward zero, 0 for a value outside
    // the registry or not a number.
    static int typeIndexOf(float plainType) noexcept;

    // The state to save: the tree as it stands, the root attributes the last restore brought, and
    // each slot's type id. The attributes of a newer writer survive a restore and a save here as
    // long as the state they make is one the rack reads back: together, as the framework's writer
    // writes them (a `"` as six bytes, a character past ASCII as its number), they leave the
    // rack's own tree its room under kMaxStateBytes, and their names stay within the reader's
    // bound on different names. One that does not fit is left out, and the ones after it still
    // weighed, in the order the state gave them.
    std::unique_ptr<juce::XmlElement> createStateXml() const;
    // Takes the parameters' values from a state's element (of the rack's own root type): a
    // parameter takes the "value" of the last "PARAM" child of its id, read as a number, and its
    // default when there is none or it is no number a parameter holds (empty, text that begins
    // with no number, not finite). A slot whose "typeId"
    // attribute is present takes the registry index of that id instead (0 for an id the registry
    // does not have), so a state survives a change of registry order. The host hears of every
    // parameter that changes, after the values are in place and outside the state's lock.
    void restore(const juce::XmlElement& state);

    // Runs after a restore between reading a parameter's value and telling the host of it: the
    // moment another restore can change that value. Tests set it to make that happen; the rack
    // sets none.
    using BeforeTellingHook = void (*)(int parameterIndex);
    static void setBeforeTellingHook(BeforeTellingHook hook) noexcept;

private:
    struct Entry {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float> plain { 0.0f };
        // The sets of the parameter's value so far, by anyone: each counted once its value is
        // stored, on the thread that made it.
        std::atomic<std::uint32_t> sets { 0 };
    };

    static int indexOf(juce::StringRef id) noexcept;
    float plainOf(const Entry& entry) const noexcept;
    void tellHost(int index);
    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int, bool) override {}

    std::array<Entry, kCount> entries;
    int firstIndex = 0;  // the first parameter's index among the processor's

    juce::CriticalSection stateLock;  // recursive: a host may ask for the state from a notification
    std::vector<std::pair<juce::Identifier, juce::String>> restoredAttributes;  // under stateLock
};

} // namespace orrery
