#pragma once
// The 31 factory arpeggiator patterns of the ARP page's pattern menu, compiled in (they are not
// files), and how one is written into the edited part.
#include "ui/context/UiContext.h"

#include <array>

namespace orrery::ui::arppatterns {

struct FactoryPattern {
    const char* name;
    const char* category;  // "Basic", "Rhythmic", "Melodic" or "Euclidean"
    int rate;              // index into the arpeggiator's rate list
    int mode;
    int octaves;
    float gate;
    float swing;
    const char* steps;       // one character per step: N note, . rest, - tie, C chord, U/D octave, 5 fifth, ? random
    const char* velocities;  // one digit per step (velocity = digit / 10 + 0.1), or null
    const char* ratchets;    // one digit per step, or null
    const char* slides;      // "S" where a step slides, or null
    const char* transposes;  // semitones separated by single spaces, or null
};

inline constexpr int kNumFactory = 31;
extern const std::array<FactoryPattern, kNumFactory> kFactory;
inline constexpr const char* kCategories[] = { "Basic", "Rhythmic", "Melodic", "Euclidean" };

// Writes the pattern's steps (repeated over all 32) and its length, rate, mode, octaves, gate
// and swing into the edited part. Everything else, the groove tables included, stays.
void apply(UiContext& ctx, const FactoryPattern& pattern, int part = -1);

} // namespace orrery::ui::arppatterns
