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
//   message thread while a host thread is still building the parameters or already freeing them;
//   the processor's timer calls tellHostAgain.
//   The plain values follow every change at once, on the thread that made it. Saving and restoring
//   may come from any thread: they are serialised by one lock, so a save never sees half a restore.
//   The host hears of a restore's changes once that lock is let go, never while it is held, each
//   changed parameter once, whatever the host does from that callback: a restore's work is bounded.
//   Per parameter the rack keeps what the host holds as far as the rack can know, in one word that
//   changes in one step (Entry::heard): the value of every set but a restore's, made known by the
//   set itself as it stores the value (the host's own set, or the editor's, whose notice to the
//   host follows); the value of a telling, once the host has had it; or nothing, where the
//   editor's notice met another thread's set or a telling in an order only the host saw. No lock is
//   held across a host call, so another thread can change a value between the rack's reading of
//   it and the host's taking the telling in: the telling leaves its own value as the host's, which
//   differs from the parameter's wherever that change did.
//   tellHostAgain, on the message thread, tells the host of every parameter whose value differs
//   from what the host is known to hold, whatever came before, one telling per parameter and pass.
//   For a while after a restore told a parameter it also tells the host of each set of it since
//   (the watch), for a host that records a value and only later sets the parameter: until the
//   parameter has been left alone for two of its passes in a row, or has been told again
//   kMaxTellingsAgain times in a row with a set coming from elsewhere during each telling (threads
//   still setting and restoring). So once nothing changes a parameter any more but the host's
//   callback, on the thread that tells it, the host holds the parameter's value after the second
//   pass at the latest, and the passes after tell nothing: for a host whose set changes the
//   parameter no later than the host records the value (both under one lock, or the parameter
//   first). A host that answers each telling by having another thread set the same parameter is
//   told again at every pass while it does: nothing the rack sees tells that answer from a set the
//   host recorded before the telling reached it. A host that records a value and only later
//   changes the parameter, as two steps, can be left holding a value the rack told in between when
//   its change comes after two passes found the parameter quiet: nothing the rack sees tells that
//   change from a later one of the host's own, which is never told back. Until that pass the host
//   may hold an older value: a restore does not wait for it.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace orrery {

class FxRackParameters : private juce::AudioProcessorParameter::Listener, private juce::AudioProcessorListener {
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
    // type, its bypass and its eight values; and listens to `owner`, first of its listeners.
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

    // Tells the host of each parameter whose value is not the one the host is known to hold, and,
    // while a parameter is watched since a restore told it, of each set of it the host may not
    // have heard (see Threads at the top of this file). A watch ends once two passes in a row
    // found nothing set and nothing told, or once kMaxTellingsAgain tellings of it in a row have
    // each had a set of the rack come from elsewhere while they were told since a restore's
    // telling last found the host may have missed one. One telling per parameter and pass: the
    // host may answer each with a new value. The processor's timer calls it on the message thread;
    // a call made while another runs (from the host's callback) does nothing.
    void tellHostAgain();
    static constexpr int kMaxTellingsAgain = 8;

    // Runs in a telling between reading a parameter's value and telling the host of it: the moment
    // another restore can change that value. Tests set it to make that happen; the rack sets none.
    using BeforeTellingHook = void (*)(int parameterIndex);
    static void setBeforeTellingHook(BeforeTellingHook hook) noexcept;

private:
    struct Entry {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float> plain { 0.0f };
        // The sets of the parameter's value so far, by anyone: each counted once its value is
        // stored, on the thread that made it.
        std::atomic<std::uint64_t> sets { 0 };
        // The tellings of its value begun so far, and those under way.
        std::atomic<std::uint64_t> tellingsBegun { 0 };
        std::atomic<std::uint32_t> tellingsUnderWay { 0 };
        // 0 while nothing is to be told again; else 1 + the count of sets the host is known to
        // have heard of (or made itself from its callback): a set past it may have come after the
        // host heard the value it replaced.
        std::atomic<std::uint64_t> watch { 0 };
        // tellHostAgain's tellings of it in a row that a set of the rack from elsewhere came during,
        // since a restore's telling last began or lowered the watch.
        std::atomic<int> toldAgain { 0 };
        // What the host is known to hold of it, in one word (see heardOf in the source): the
        // normalised value or nothing known, and the place of the notice that settled it. A set
        // other than a restore's makes its value the host's; a notice settles it once the host has
        // had it (tellHost, noticeEnds).
        std::atomic<std::uint64_t> heard { 0 };
        // The notices of it the rack's listener has had, whoever gave them (they come one at a
        // time): the place of each.
        std::atomic<std::uint32_t> notices { 0 };
        // tellHostAgain's own: whether its last look found nothing set since the host heard, and
        // the tellings begun by then.
        bool quiet = false;
        std::uint64_t quietTellings = 0;
    };
    // What a telling leaves known: the count of sets the host heard of or made from its callback,
    // whether no other telling of the parameter overlapped it, so the host heard it last, and
    // whether a set of any parameter came from elsewhere while it was told.
    struct Told {
        std::uint64_t knownSets = 0;
        bool alone = false;
        bool setMeanwhile = false;
    };

    static int indexOf(juce::StringRef id) noexcept;
    float plainOf(const Entry& entry) const noexcept;
    Told tellHost(int index);
    static void watchFrom(Entry& entry, std::uint64_t knownSets) noexcept;
    // A pass's look at a watched parameter (see tellHostAgain): true when the watch ended at this
    // look, false when it goes on (told again, or found quiet once).
    bool watchEnds(int index, Entry& entry, std::uint64_t mark);
    // The rack's parameter listener has each notice just before the host's listeners, its
    // processor listener just after them (noticeEnds).
    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int, bool) override {}
    void noticeEnds(int index, float told) noexcept;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::array<Entry, kCount> entries;
    int firstIndex = 0;  // the first parameter's index among the processor's

    juce::CriticalSection stateLock;  // recursive: a host may ask for the state from a notification
    std::vector<std::pair<juce::Identifier, juce::String>> restoredAttributes;  // under stateLock
    std::atomic<bool> tellingAgain { false };  // a tellHostAgain pass runs
    std::atomic<std::uint64_t> allSets { 0 };   // the sets of every parameter so far
};

} // namespace orrery
