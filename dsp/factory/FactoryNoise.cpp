// The Noise sources (coloured noise and noise scenes): source indices 119 to 127.
// Their renderers are not built yet: every row registers its zone plan with an empty
// renderer, so the library lists these sources and reports them unavailable.
#include "dsp/factory/FactoryDef.h"

namespace orrery::dsp::detail {

namespace {

constexpr FactoryRow kNoiseRows[] = {
    { .shortId = "noise/white", .name = "White Noise",
      .plan = kSingleZone,
      .description = "Flat-spectrum stereo white noise, seamless loop." },
    { .shortId = "noise/pink", .name = "Pink Noise",
      .plan = kSingleZone,
      .description = "Equal energy per octave: soft, natural hiss." },
    { .shortId = "noise/brown", .name = "Brown Noise",
      .plan = kSingleZone,
      .description = "Deep rumbling Brownian noise." },
    { .shortId = "noise/vinyl", .name = "Vinyl Crackle",
      .plan = kSingleZone,
      .description = "Dusty record: crackles, pops, hiss and platter rumble." },
    { .shortId = "noise/wind", .name = "Wind",
      .plan = kSingleZone,
      .description = "Gusting wind with an eerie whistle." },
    { .shortId = "noise/ocean", .name = "Ocean Waves",
      .plan = kSingleZone,
      .description = "Waves building, crashing and washing out (stereo)." },
    { .shortId = "noise/rain", .name = "Rain",
      .plan = kSingleZone,
      .description = "Steady rain: thousands of droplets over a soft bed." },
    { .shortId = "noise/fire", .name = "Campfire",
      .plan = kSingleZone,
      .description = "Crackling fire with a soft roaring body." },
    { .shortId = "noise/tape_hiss", .name = "Tape Hiss",
      .plan = kSingleZone,
      .description = "Analogue tape hiss with subtle wow." },
};

} // namespace

void registerNoise(std::vector<FactoryDef>& defs)
{
    for (const FactoryRow& row : kNoiseRows)
        defs.push_back(makePlannedDef(row, "Noise", {}));
}

} // namespace orrery::dsp::detail
