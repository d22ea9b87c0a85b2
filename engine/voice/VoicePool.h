#pragma once
// The 128 voices shared by the eight parts, and which part each one belongs to.
//
// A voice belongs to the part whose pointer stands in its owner entry; a part touches only
// voices that it owns and that are active. Constructed once, never resized. Audio thread only
// (the parts render one after another on it, so the owner table needs no lock); prepare() runs
// while audio is stopped.
#include "engine/voice/Voice.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orrery {

class Part;

inline constexpr int kNumVoices = 128;

struct VoicePool {
    VoicePool();

    std::vector<Voice> voices;                 // kNumVoices, never resized
    std::array<Part*, kNumVoices> owners {};  // null: owned by no part

    // Start order across all parts: each voice start takes the next number, so stealing can
    // find the oldest voice of the whole pool (a part's own count says nothing about the
    // voices of other parts).
    std::uint64_t startCounter = 0;

    int indexOf(const Voice* voice) const noexcept { return static_cast<int>(voice - voices.data()); }
    bool isOwnedBy(const Voice* voice, const Part* part) const noexcept
    {
        return voice != nullptr && owners[static_cast<std::size_t>(indexOf(voice))] == part;
    }

    // Every voice takes the rate and becomes free; the owner table is cleared.
    void prepare(double sampleRate);

    // Voices whose active flag is set.
    int countActive() const noexcept;
};

} // namespace orrery
