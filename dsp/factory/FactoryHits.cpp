// The Hits & FX sources (risers, impacts, zaps and sweeps): source indices 142 to 155.
// Their renderers are not built yet: every row registers its zone plan with an empty
// renderer, so the library lists these sources and reports them unavailable.
#include "dsp/factory/FactoryDef.h"

namespace orrery::dsp::detail {

namespace {

constexpr FactoryRow kHitsRows[] = {
    { .shortId = "fx/noise_riser", .name = "Noise Riser",
      .plan = kSingleZone,
      .description = "Four-second filtered noise build-up." },
    { .shortId = "fx/tonal_riser", .name = "Tonal Riser",
      .plan = kSingleZone,
      .description = "Detuned saw stack climbing two octaves as the filter opens." },
    { .shortId = "fx/cinematic_impact", .name = "Cinematic Impact",
      .plan = kSingleZone,
      .description = "Huge sub boom with metallic debris in a big hall." },
    { .shortId = "fx/metal_impact", .name = "Metal Impact",
      .plan = kSingleZone,
      .description = "Clanging sheet-metal hit with long ring (stereo)." },
    { .shortId = "fx/downsweep", .name = "Downsweep",
      .plan = kSingleZone,
      .description = "Resonant noise sweeping down and across the stereo field." },
    { .shortId = "fx/upsweep", .name = "Upsweep",
      .plan = kSingleZone,
      .description = "Resonant noise whoosh sweeping up." },
    { .shortId = "fx/laser_zap", .name = "Laser Zap",
      .plan = kSingleZone,
      .description = "Classic sci-fi pew: fast FM pitch dive." },
    { .shortId = "fx/fm_zap", .name = "FM Zap",
      .plan = kSingleZone,
      .description = "Snappy inharmonic FM blip." },
    { .shortId = "fx/sub_drop", .name = "Sub Drop",
      .plan = kSingleZone,
      .description = "Sine sub dropping into the floor." },
    { .shortId = "fx/reverse_cymbal", .name = "Reverse Cymbal",
      .plan = kSingleZone,
      .description = "Reversed crash swelling into the downbeat." },
    { .shortId = "fx/whoosh", .name = "Whoosh",
      .plan = kSingleZone,
      .description = "Fly-by air whoosh panning left to right." },
    { .shortId = "fx/glitch_burst", .name = "Glitch Burst",
      .plan = kSingleZone,
      .description = "Stuttering, bit-crushed digital fragments." },
    { .shortId = "fx/tape_stop", .name = "Tape Stop",
      .plan = kSingleZone,
      .description = "Chord grinding to a halt as the tape stops." },
    { .shortId = "fx/thunder", .name = "Distant Thunder",
      .plan = kSingleZone,
      .description = "Rolling thunder with crackling strike." },
};

} // namespace

void registerHits(std::vector<FactoryDef>& defs)
{
    for (const FactoryRow& row : kHitsRows)
        defs.push_back(makePlannedDef(row, "Hits & FX", {}));
}

} // namespace orrery::dsp::detail
