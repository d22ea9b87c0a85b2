#pragma once
// The rolling history of what the instrument played: the last 120 seconds of the master output
// (both channels) and the short MIDI messages it received or its arpeggiators generated.
//
// In:   the finished master output of every sub-block (pushAudio) and every incoming MIDI
//       message plus each arpeggiator note (pushMidi), on the audio thread.
// Out:  two rings of audio and a list of time-stamped MIDI entries (the history), which the
//       editor reads on the message thread after drain() to write its capture files.
// Threads:
//   - audio thread: pushAudio, pushMidi. They copy into two single-writer single-reader FIFOs
//     sized by prepare(): no allocation, no lock.
//   - drain (the resource pass at 30 Hz on the message thread, and the resource passes of a
//     restore or a preparation on a host's thread) moves the FIFOs into the history; the editor
//     reads the history through readHistory. Both hold the history's lock.
//   - prepare runs on the host's thread while audio is stopped (the host never prepares inside a
//     block) but the message thread may be draining: it makes the new FIFOs and rings first and
//     swaps them in under the same lock, so a drain never writes into storage being replaced.
// Before the first prepare() nothing is captured.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace orrery {

inline constexpr int kCaptureFifoSamples = 131072;
inline constexpr int kCaptureFifoEvents = 4096;
inline constexpr int kCaptureSeconds = 120;
// Rates above this keep a shorter history instead of asking for rings of absurd size.
inline constexpr double kMaxCaptureRate = 384000.0;

inline constexpr const char* kCapturesFolder = "Captures";
// The 64-bit FNV-1a hash of a former name of the captures folder, whose folder userFolder moves
// into place. The product's is empty, so it looks for no former folder; capturesFolderIn works
// with any hash, and the tests pass one.
inline constexpr std::optional<std::uint64_t> kFormerCapturesHash {};

// One captured MIDI message (in memory only).
struct CapturedMidi {
    std::int64_t time = 0;          // sample position on the samplesCaptured scale
    std::uint8_t bytes[4] {};       // at most three used, the rest 0
    std::int32_t size = 0;          // 1..3
};

class FlowCapture {
public:
    FlowCapture() = default;
    FlowCapture(const FlowCapture&) = delete;
    FlowCapture& operator=(const FlowCapture&) = delete;

    // Sizes the FIFOs and the rings for the rate and empties the whole history.
    void prepare(double rate);

    // Audio thread: the finished master output of one sub-block. Samples the FIFO has no room
    // for are dropped, but the time base still advances by numSamples.
    void pushAudio(const float* left, const float* right, int numSamples) noexcept;

    // Audio thread: one message at its offset within the current sub-block. System exclusive,
    // messages longer than three bytes and messages beyond the FIFO's room are not captured.
    void pushMidi(const juce::MidiMessage& message, int offset) noexcept;
    void pushMidi(const std::uint8_t* data, int numBytes, int offset) noexcept;

    // Moves everything waiting into the history and trims MIDI that has left the window of the
    // rings. Any thread but the audio thread.
    void drain();

    // Drains, then lets `read` look at the history (sampleRate, the rings, historyWritten,
    // midiHistory) while no preparation can replace it. `read` gets the capture itself.
    template <typename Read>
    decltype(auto) readHistory(Read&& read)
    {
        const std::lock_guard<std::mutex> hold(historyMutex);
        drainHeld();
        return std::forward<Read>(read)(std::as_const(*this));
    }

    // Message thread: the folder captures are saved in ("Captures" in the product folder inside
    // the user's music folder), not created here.
    static juce::File userFolder();
    // "Captures" inside `product`; when it does not exist, the first direct sub-folder whose
    // name hashes to `formerHash` is moved there first. Not created; a failed move leaves it
    // missing.
    static juce::File capturesFolderIn(const juce::File& product, std::optional<std::uint64_t> formerHash);

    // Ring length in samples per channel (0 before prepare).
    std::int64_t ringLength() const noexcept { return static_cast<std::int64_t>(historyLeft.size()); }

    // ---- read side: inside readHistory (or where nothing else can run, as in a test) -------
    double sampleRate = 48000.0;
    std::vector<float> historyLeft, historyRight;  // rings; sample k sits at k % ringLength()
    std::int64_t historyWritten = 0;               // samples written into the rings since prepare
    std::deque<CapturedMidi> midiHistory;          // oldest first, inside the window only

    // Master-output samples offered since prepare: the time base of CapturedMidi.
    std::atomic<std::int64_t> samplesCaptured { 0 };

private:
    // Positions are published with release stores after the data they cover, and read with
    // acquire loads by the other side. One slot always stays empty.
    struct AudioFifo {
        std::vector<float> left, right;
        std::atomic<int> read { 0 }, write { 0 };
    };
    struct MidiFifo {
        std::vector<CapturedMidi> entries;
        std::atomic<int> read { 0 }, write { 0 };
    };

    void drainHeld();

    AudioFifo audioFifo;
    MidiFifo midiFifo;
    // Held by drain, readHistory and the swap in prepare; never by the audio thread.
    std::mutex historyMutex;
};

} // namespace orrery
