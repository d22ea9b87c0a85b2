#pragma once
// Sections of detuned players (brass, choirs) on a seamless loop. Each player of a looping zone
// makes a whole number of cycles per loop, so the loop's length sets the grid of pitches the
// players can take: 48000 / length Hz apart. A section's players beat against each other; on low
// notes their designed detunes are fractions of a hertz, finer than the grid of a short loop, and
// rounding them onto it would stack the section onto a few lines far wider apart than designed,
// or onto one. So a section's loop spans as many of its designed lengths as make the grid at its
// lowest player no coarser than 3 cents (finer still where many players share a narrow spread),
// and the players take distinct lines, in the section's order, as near their detunes as the grid
// allows, never spreading more than 3 cents beyond the design. Everything else periodic in the
// zone (vibrato, wobble, vowel or noise cycles) keeps the designed length, which divides the loop.
#include <cstdint>
#include <limits>
#include <vector>

namespace orrery::dsp::detail {

// How far a section's players may spread beyond their design, in cents: also the coarsest grid
// a section's loop leaves at its lowest player.
inline constexpr double kSectionSpreadAllowanceCents = 3.0;

// The longest loop a section takes to refine its grid (16 s), unless its designed loop is longer.
inline constexpr std::int64_t kMaxSectionLoopSamples = 16 * 48000;

// Whole numbers of cycles per loop for a group of detuned voices, given each voice's wanted
// (fractional) cycles per loop in the group's designed order: every voice gets its own number,
// at least 1, rising in that order, and together they lie as near their wishes as the grid
// allows (least squares). The highest lies at most maxSpreadCents above the lowest, unless the
// voices cannot stand apart within that; then they stand one cycle apart. Voices further apart
// than a cycle simply take their nearest numbers; a cluster closer than that (a low note's chorus)
// spreads one cycle apart around its wishes instead of collapsing onto one frequency.
std::vector<std::int64_t> distinctLoopCycles(const std::vector<double>& wanted,
                                             double maxSpreadCents = std::numeric_limits<double>::infinity());

struct SectionTuning {
    std::int64_t loopLength = 0;   // samples: a whole number of designed loop lengths
    std::vector<double> hz;        // each player's frequency: whole cycles per loop
    double centreCents = 0.0;      // where the players centre: their mean, in cents above the note
};

// The loop and the players' frequencies of a section playing noteHz, its players detuned by
// detuneCents (in the section's order) over a designed spread of designedSpreadCents, on a loop
// designed to last designedLength samples.
SectionTuning tuneSection(double noteHz, const std::vector<double>& detuneCents, double designedSpreadCents,
                          std::int64_t designedLength);

} // namespace orrery::dsp::detail
