#pragma once
// The two bowed sources that are not strings: a bow drawn across a metal plate and a rubbed
// wine glass. Both render stereo zones of 4.4 s with a 3 s loop from 1.2 s that is seamless by
// construction: every periodic ingredient (the fundamental, the partials, their beating, the
// noise tables and random curves) repeats exactly after the loop's 144000 samples, at the cost
// of a small pitch error that the zone's fineCents records.
//
// Bowed metal: a saw at the note plus low-passed friction noise, swelling in over 0.9 s, excites
// eight inharmonic plate modes (1, 1.58, 2.31, 3.12, 3.94, 4.83, 6.1, 7.3 times the note), each
// a resonator pair tuned 0.2 % flat on the left and sharp on the right.
// Bowed glass: five sine partials (1, 2, 2.71, 3, 5.2 times the note) with slowly wandering
// levels, each beating against a copy 4/3 Hz above, panned apart, over narrow bands of breathy
// noise at the note; a 1 s fade-in.
#include "dsp/factory/Rng.h"
#include "dsp/sample/SampleZone.h"

#include <cstdint>

namespace orrery::dsp::detail {

inline constexpr std::int64_t kBowedLoopStart = 57600;    // 1.2 s
inline constexpr std::int64_t kBowedLoopLength = 144000;  // 3 s
inline constexpr std::int64_t kBowedRenderLength = 211200;

// Draws: 144000 for the noise table, then 9 for the excitation's level curve.
void renderBowedMetal(SampleZone& zone, int root, Rng& rng);

// Draws: per partial below 21.6 kHz, its start phase and 6 + 2k wobble points (k the partial's
// number, counted over skipped partials too); then two noise tables of 144000 each, left first.
void renderBowedGlass(SampleZone& zone, int root, Rng& rng);

} // namespace orrery::dsp::detail
