#pragma once
// A part's arpeggiator: while it is on, the part's note-ons and note-offs form its held notes;
// it builds an ordered sequence from them (mode, octaves) and, at each step of its clock,
// schedules note-ons and note-offs with sample offsets (step type, chord, inversion, ratchets,
// strum, gate, swing, groove, humanize, velocity rules). The part plays the scheduled events
// through its ordinary note handling.
//
// Audio thread only, except the two atomics the editor reads. Fixed capacities, no allocation.
#include <atomic>
#include <cstdint>

namespace orrery {

inline constexpr int kArpMaxHeld = 32;
inline constexpr int kArpMaxSequence = 128;
inline constexpr int kArpMaxPending = 256;
// The most steps one clock call fires. Far above any musical tempo at any block size (a step
// every 32 samples in a block of 8192); only an absurd tempo reaches it, and its further steps
// in that call are passed over, which bounds the work per call.
inline constexpr int kArpMaxStepsPerCall = 256;

// One scheduled note event; offset in samples from the start of the current part call.
struct ArpEvent {
    double offset = 0.0;
    int note = 60;
    float velocity = 0.8f;
    bool on = true;
    bool slide = false;
};

class Arpeggiator {
public:
    // Sets the sample rate and forgets held notes, pending events and the clock's position.
    void prepare(double sampleRate) noexcept;

    // Held notes (the part's note-ons and note-offs while the arpeggiator is on).
    // `params` point at the arpeggiator's 242 values (part offset 2003).
    void noteOn(const float* params, int note, float velocity) noexcept;
    void noteOff(const float* params, int note) noexcept;

    // Forgets held notes and pressed keys, clears the latch-release flag, marks the sequence
    // for rebuilding and drops pending note-ons (pending note-offs stay, in order). Used when
    // the arpeggiator turns off, for all-notes-off / all-sound-off and by the part's silencing.
    void clearHeld() noexcept;

    void rebuildSequence(const float* params) noexcept;
    void fireStep(const float* params, int step, double offset, double samplesPerStep) noexcept;

    // The clock of one part call: fires the steps that fall into numSamples (at most
    // kArpMaxStepsPerCall), host-synced while `playing` (tempo and position after the part's
    // clock factor), free-running otherwise. Tempos below 20 BPM run at 20; a tempo that is
    // not a number runs at 120.
    void runClock(const float* params, double tempo, double position, bool playing, int numSamples) noexcept;

    // Moves the pending events due in this call into `out` (at most maxEvents, sorted by offset,
    // a note-off before a note-on at the same offset) and shifts the others back by numSamples.
    // An event plays on the whole sample nearest its time: it is due when that sample is below
    // numSamples, and its offset in `out` is that sample, clamped to 0..numSamples-1 (events
    // late for lack of room play at 0, in their own order). Returns the count.
    int takeDue(ArpEvent* out, int maxEvents, int numSamples) noexcept;

    int heldCount() const noexcept { return numHeld; }
    int pendingCount() const noexcept { return numPending; }

    // Read by the editor.
    std::atomic<int> arpStep { 0 };
    std::atomic<bool> on { false };

private:
    struct Note {
        int note = 60;
        float velocity = 0.8f;
    };

    Note held[kArpMaxHeld] {};
    int numHeld = 0;
    bool pressed[128] {};
    int numPressed = 0;
    bool latchReleased = false;
    Note sequence[kArpMaxSequence] {};
    int sequenceLength = 0;
    int cursor = 0;
    bool dirty = true;
    ArpEvent pending[kArpMaxPending] {};
    int numPending = 0;
    double sampleRate = 48000.0;
    std::uint32_t random = 0xA5A5A5u;

    float nextRandom() noexcept;                      // one xorshift32 step, in 0..1
    bool schedule(const ArpEvent& event) noexcept;    // false when the pending list is full

    // Clock state kept between calls.
    double freePosition = 0.0;
    int freeCounter = 0;
    std::int64_t lastHostStep = 0;
    bool hasLastHostStep = false;
    bool wasPlaying = false;
};

} // namespace orrery
