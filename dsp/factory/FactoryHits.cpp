// The Hits & FX sources (risers, sweeps, impacts, zaps, drops, glitch, tape stop, thunder):
// source indices 142 to 155. Each is a one-shot generator rendering a single stereo zone;
// none is pitched.
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/hits/HitGenerators.h"

#include <functional>
#include <utility>

namespace orrery::dsp::detail {

namespace {

using HitGenerator = std::function<void(SampleZone&, Rng&)>;

// The category's registration: one zone over all keys, rendered by the generator.
void add(std::vector<FactoryDef>& defs, const char* shortId, const char* name, const char* description,
         HitGenerator gen)
{
    // Root and layer are dropped because a hit has one zone and one sound; the generator gets just
    // the zone to fill and the random stream. It is moved into the closure, which outlives this
    // call.
    ZoneRenderer render = [gen = std::move(gen)](SampleZone& zone, int, int, Rng& rng) { gen(zone, rng); };
    // kSingleZone does two jobs downstream: planBuild picks buildSingle instead of a root grid,
    // and makePlannedDef marks the source unpitched. The temporary row only has to last for this
    // call.
    defs.push_back(makePlannedDef({ .shortId = shortId, .name = name, .plan = kSingleZone, .description = description },
                                  "Hits & FX", std::move(render)));
}

} // namespace

// Position in this list is the source index, counted on from the categories before it: the riser
// at the top is 142 and the thunder at the end is 155. Add new hits at the end to keep the
// existing indices.
void registerHits(std::vector<FactoryDef>& defs)
{
    add(defs, "fx/noise_riser", "Noise Riser", "Four-second filtered noise build-up.", noiseRiser);
    add(defs, "fx/tonal_riser", "Tonal Riser", "Detuned saw stack climbing two octaves as the filter opens.", tonalRiser);
    add(defs, "fx/cinematic_impact", "Cinematic Impact", "Huge sub boom with metallic debris in a big hall.", impactBoom);
    add(defs, "fx/metal_impact", "Metal Impact", "Clanging sheet-metal hit with long ring (stereo).", metalImpact);
    // sweep takes a direction besides the zone and the random stream, so it needs a lambda to fit
    // HitGenerator; false sweeps down and true, in the next entry, sweeps up.
    add(defs, "fx/downsweep", "Downsweep", "Resonant noise sweeping down and across the stereo field.",
        [](SampleZone& zone, Rng& rng) { sweep(zone, rng, false); });
    add(defs, "fx/upsweep", "Upsweep", "Resonant noise whoosh sweeping up.",
        [](SampleZone& zone, Rng& rng) { sweep(zone, rng, true); });
    add(defs, "fx/laser_zap", "Laser Zap", "Classic sci-fi pew: fast FM pitch dive.", laserZap);
    add(defs, "fx/fm_zap", "FM Zap", "Snappy inharmonic FM blip.", fmZap);
    add(defs, "fx/sub_drop", "Sub Drop", "Sine sub dropping into the floor.", subDrop);
    add(defs, "fx/reverse_cymbal", "Reverse Cymbal", "Reversed crash swelling into the downbeat.", reverseCymbal);
    add(defs, "fx/whoosh", "Whoosh", "Fly-by air whoosh panning left to right.", whoosh);
    add(defs, "fx/glitch_burst", "Glitch Burst", "Stuttering, bit-crushed digital fragments.", glitchBurst);
    add(defs, "fx/tape_stop", "Tape Stop", "Chord grinding to a halt as the tape stops.", tapeStop);
    add(defs, "fx/thunder", "Distant Thunder", "Rolling thunder with crackling strike.", thunder);
}

} // namespace orrery::dsp::detail
