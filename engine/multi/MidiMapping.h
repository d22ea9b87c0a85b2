#pragma once
// One MIDI-learn entry: a controller (on one channel or any) mapped onto the normalised range
// min..max of one parameter.
//
// Threads: the editor lists and edits the table while the audio thread matches controllers
// against it, so every field is an atomic. Writers store cc = -1 first, then the other fields,
// and the real controller number last (release stores); the audio thread skips an entry whose
// cc is negative, so it never matches a half-written one.
#include <atomic>

namespace orrery {

inline constexpr int kNumMidiMappings = 128;

struct MidiMapping {
    std::atomic<int> cc { -1 };          // 0..127; -1 marks a free entry
    std::atomic<int> channel { 0 };      // 0 any, else 1..16
    std::atomic<int> paramIndex { -1 };  // flat parameter index; -1 none
    std::atomic<float> min { 0.0f };     // controller 0 maps here; min > max inverts
    std::atomic<float> max { 1.0f };     // controller 127 maps here
};

} // namespace orrery
