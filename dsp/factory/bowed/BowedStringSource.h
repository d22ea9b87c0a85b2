#pragma once
// The zone renderer of the bowed-string sources (solo cello, violin, double bass and erhu, and
// the viola and string sections). A solo zone is one measured player, mono. A section layers
// players detuned across the spread, each starting up to 40 ms late and placed across the
// stereo field, optionally in a room. The zone's fine tune is the measured pitch error of the
// solo player, or where a section's players centre (their detunes plus each one's measured
// error). The loop starts on a rising zero crossing near the nominal start and ends where the
// waveform best matches it, about a whole number of vibrato cycles later.
#include "dsp/factory/Rng.h"
#include "dsp/factory/bowed/BowedStringPlayer.h"
#include "dsp/sample/SampleZone.h"

#include <cstdint>
#include <vector>

namespace orrery::dsp::detail {

// Fills the zone's left (and right, for a section), fineCents and loop. A zone below the range
// of the def's body sounds through the larger body its lowerBodies give.
//
// Draws: per player, the start offset (players after the first), the detune, then the player's
// own draws (renderPlayer); after all players of a section with a room, the reverb's seed.
void renderBowedString(SampleZone& zone, int root, const BowDef& def, Rng& rng);

// Where each player of a section of `players` sits across the field: a place index from 0 (left)
// to players - 1 (right), every place taken once, neighbouring players apart.
std::vector<int> sectionPlaces(int players);

// Where the loop of a bowed zone runs, found on the analysis signal (left plus right): the start
// is the rising zero crossing nearest the nominal start within one period (else the nominal
// start), the end the best-matching point near start + loopSeconds; `similar` is true when the
// waveforms around the two points correlate at 0.7 or above.
struct BowedLoop {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool similar = true;
};
BowedLoop findBowedLoop(const std::vector<double>& analysis, double noteHz, double startSeconds, double loopSeconds,
                        double vibratoRate);

} // namespace orrery::dsp::detail
