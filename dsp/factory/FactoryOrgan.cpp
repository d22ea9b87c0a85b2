// The Organ sources (tonewheel, pipe, reed and combo organs): source indices 76 to 84.
// Their renderers are not built yet: every row registers its zone plan with an empty
// renderer, so the library lists these sources and reports them unavailable.
#include "dsp/factory/FactoryDef.h"

namespace orrery::dsp::detail {

namespace {

constexpr FactoryRow kOrganRows[] = {
    { .shortId = "organ/drawbar", .name = "Drawbar Organ",
      .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 12, .layers = 1 },
      .description = "Tonewheel organ, 888000000, key click and slow rotary speaker." },
    { .shortId = "organ/jazz_percussion", .name = "Jazz Organ Percussion",
      .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 12, .layers = 1 },
      .description = "Tonewheel organ with the fast-decaying third-harmonic percussion." },
    { .shortId = "organ/rock_drawbar", .name = "Overdriven Drawbars",
      .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 12, .layers = 1 },
      .description = "All drawbars out through a cranked tube amp and fast rotor." },
    { .shortId = "organ/pipe_organ", .name = "Pipe Organ",
      .plan = { .rootLo = 24, .rootHi = 96, .rootStep = 12, .layers = 1 },
      .description = "Principal chorus 8' 4' 2' with mixture, in a big stone cathedral." },
    { .shortId = "organ/reed_organ", .name = "Reed Organ",
      .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 12, .layers = 1 },
      .description = "Pump organ with two celeste-tuned reed ranks and bellows breath." },
    { .shortId = "organ/harmonium", .name = "Harmonium",
      .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 12, .layers = 1 },
      .description = "Indian hand-pumped harmonium: bright 8' + 4' reeds, gently breathing bellows." },
    { .shortId = "organ/church_flute", .name = "Church Flute Pipes",
      .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 12, .layers = 1 },
      .description = "Stopped wooden flute pipes 8' + 4' with chiff and church air." },
    { .shortId = "organ/combo", .name = "Combo Organ",
      .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 12, .layers = 1 },
      .description = "Transistor combo organ: buzzy squares with a wobbly vibrato tab." },
    { .shortId = "organ/calliope", .name = "Steam Calliope",
      .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 12, .layers = 1 },
      .description = "Fairground steam whistles: breathy, wobbly, slightly out of tune." },
};

} // namespace

void registerOrgan(std::vector<FactoryDef>& defs)
{
    for (const FactoryRow& row : kOrganRows)
        defs.push_back(makePlannedDef(row, "Organ", {}));
}

} // namespace orrery::dsp::detail
