// The Brass sources (brass sections and solo brass): source indices 70 to 75.
// Their renderers are not built yet: every row registers its zone plan with an empty
// renderer, so the library lists these sources and reports them unavailable.
#include "dsp/factory/FactoryDef.h"

namespace orrery::dsp::detail {

namespace {

constexpr FactoryRow kBrassRows[] = {
    { .shortId = "brass/ensemble", .name = "Brass Ensemble",
      .plan = { .rootLo = 36, .rootHi = 84, .rootStep = 8, .layers = 1 },
      .description = "Four-piece brass section: bright blat on the attack, warm sustain, wide stereo." },
    { .shortId = "brass/muted_trumpet", .name = "Muted Trumpet",
      .plan = { .rootLo = 54, .rootHi = 86, .rootStep = 8, .layers = 1 },
      .description = "Harmon-muted trumpet: buzzy, intimate, nocturnal." },
    { .shortId = "brass/french_horn", .name = "French Horns",
      .plan = { .rootLo = 34, .rootHi = 77, .rootStep = 8, .layers = 1 },
      .description = "Two horns: dark, round and noble." },
    { .shortId = "brass/trombone", .name = "Trombone",
      .plan = { .rootLo = 34, .rootHi = 72, .rootStep = 8, .layers = 1 },
      .description = "Tenor trombone: brassy edge that opens up with dynamics." },
    { .shortId = "brass/tuba", .name = "Tuba",
      .plan = { .rootLo = 24, .rootHi = 58, .rootStep = 8, .layers = 1 },
      .description = "Deep, soft-edged tuba foundation." },
    { .shortId = "brass/brass_stab", .name = "Brass Stab",
      .plan = { .rootLo = 36, .rootHi = 84, .rootStep = 8, .layers = 1 },
      .description = "Short punchy section stab with a fall-off (one-shot)." },
};

} // namespace

void registerBrass(std::vector<FactoryDef>& defs)
{
    for (const FactoryRow& row : kBrassRows)
        defs.push_back(makePlannedDef(row, "Brass", {}));
}

} // namespace orrery::dsp::detail
