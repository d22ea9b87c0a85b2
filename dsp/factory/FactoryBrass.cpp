// The Brass sources: source indices 70 to 75. Every source is one BrassDef rendered by
// renderBrass: five sustained, looping sources and one one-shot stab. The section, the horns
// and the stab are stereo; trumpet, trombone and tuba are mono.
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/brass/BrassRenderer.h"

#include <utility>

namespace orrery::dsp::detail {

namespace {

struct BrassRow {
    const char* shortId;
    const char* name;
    const char* description;
    BrassDef def;
};

// Shared by all six (BrassDef's defaults): resonance 0.8, a 60 ms scoop, breath 0.02, a designed
// loop of 2 s from 1 s at the earliest. The rest is each row's own.
constexpr BrassRow kBrassRows[] = {
    { "brass/ensemble", "Brass Ensemble",
      "Four-piece brass section: bright blat on the attack, warm sustain, wide stereo.",
      { .rootLo = 36, .rootHi = 84, .rootStep = 8, .players = 4, .detuneSpread = 6, .cutoffBase = 1.5,
        .cutoffDynamic = 9, .formantHz = 1200, .formantGain = 5, .formantQ = 1.2, .highpassHz = 60, .attack = 0.07,
        .blat = 0.3, .scoopCents = -25, .vibratoRate = 5, .vibratoDepth = 5, .vibratoDelay = 0.5, .room = 0.2 } },
    { "brass/muted_trumpet", "Muted Trumpet", "Harmon-muted trumpet: buzzy, intimate, nocturnal.",
      { .rootLo = 54, .rootHi = 86, .rootStep = 8, .players = 1, .detuneSpread = 0, .cutoffBase = 3,
        .cutoffDynamic = 10, .formantHz = 1800, .formantGain = 12, .formantQ = 3, .highpassHz = 600, .attack = 0.05,
        .blat = 0.2, .scoopCents = -25, .vibratoRate = 5.5, .vibratoDepth = 12, .vibratoDelay = 0.3, .room = 0 } },
    { "brass/french_horn", "French Horns", "Two horns: dark, round and noble.",
      { .rootLo = 34, .rootHi = 77, .rootStep = 8, .players = 2, .detuneSpread = 4, .cutoffBase = 1,
        .cutoffDynamic = 4, .formantHz = 500, .formantGain = 4, .formantQ = 1.2, .highpassHz = 60, .attack = 0.12,
        .blat = 0.15, .scoopCents = -25, .vibratoRate = 5, .vibratoDepth = 5, .vibratoDelay = 0.5, .room = 0.25 } },
    { "brass/trombone", "Trombone", "Tenor trombone: brassy edge that opens up with dynamics.",
      { .rootLo = 34, .rootHi = 72, .rootStep = 8, .players = 1, .detuneSpread = 0, .cutoffBase = 2,
        .cutoffDynamic = 8, .formantHz = 1000, .formantGain = 5, .formantQ = 1.2, .highpassHz = 60, .attack = 0.06,
        .blat = 0.3, .scoopCents = -20, .vibratoRate = 5, .vibratoDepth = 6, .vibratoDelay = 0.5, .room = 0 } },
    { "brass/tuba", "Tuba", "Deep, soft-edged tuba foundation.",
      { .rootLo = 24, .rootHi = 58, .rootStep = 8, .players = 1, .detuneSpread = 0, .cutoffBase = 1,
        .cutoffDynamic = 4, .formantHz = 300, .formantGain = 4, .formantQ = 1.2, .highpassHz = 60, .attack = 0.1,
        .blat = 0.2, .scoopCents = -25, .vibratoRate = 5, .vibratoDepth = 3, .vibratoDelay = 0.5, .room = 0 } },
    { "brass/brass_stab", "Brass Stab", "Short punchy section stab with a fall-off (one-shot).",
      { .rootLo = 36, .rootHi = 84, .rootStep = 8, .players = 4, .detuneSpread = 7, .cutoffBase = 1.5,
        .cutoffDynamic = 11, .formantHz = 1200, .formantGain = 5, .formantQ = 1.2, .highpassHz = 60, .attack = 0.07,
        .blat = 0.5, .scoopCents = -25, .vibratoRate = 5, .vibratoDepth = 5, .vibratoDelay = 0.5, .room = 0.25,
        .oneShot = true } },
};

// The category's registration: one velocity layer of root zones per source.
void add(std::vector<FactoryDef>& defs, const BrassRow& row)
{
    const BrassDef def = row.def;
    ZoneRenderer render = [def](SampleZone& zone, int root, int, Rng& rng) { renderBrass(zone, root, rng, def); };
    const FactoryRow plan { .shortId = row.shortId, .name = row.name,
                            .plan = { .rootLo = def.rootLo, .rootHi = def.rootHi, .rootStep = def.rootStep, .layers = 1 },
                            .description = row.description };
    defs.push_back(makePlannedDef(plan, "Brass", std::move(render)));
}

} // namespace

void registerBrass(std::vector<FactoryDef>& defs)
{
    for (const BrassRow& row : kBrassRows)
        add(defs, row);
}

} // namespace orrery::dsp::detail
