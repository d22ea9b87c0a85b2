// The Winds sources (flutes, reeds and breath): source indices 60 to 69.
// Their renderers are not built yet: every row registers its zone plan with an empty
// renderer, so the library lists these sources and reports them unavailable.
#include "dsp/factory/FactoryDef.h"

namespace orrery::dsp::detail {

namespace {

constexpr FactoryRow kWindsRows[] = {
    { .shortId = "winds/flute", .name = "Concert Flute",
      .plan = { .rootLo = 60, .rootHi = 96, .rootStep = 6, .layers = 1 },
      .description = "Silver flute: pure tone, breathy edge, chiff on the attack and gentle vibrato." },
    { .shortId = "winds/pan_pipe", .name = "Pan Pipe",
      .plan = { .rootLo = 55, .rootHi = 91, .rootStep = 6, .layers = 1 },
      .description = "Stopped cane pipes: hollow, airy, with a breathy puff." },
    { .shortId = "winds/ocarina", .name = "Blown Ocarina",
      .plan = { .rootLo = 48, .rootHi = 84, .rootStep = 6, .layers = 1 },
      .description = "Vessel flute: round Helmholtz tone, soft breath." },
    { .shortId = "winds/tongue_slap_flute", .name = "Tongue Slap Flute",
      .plan = { .rootLo = 48, .rootHi = 84, .rootStep = 6, .layers = 1 },
      .description = "Percussive tongue-ram articulation on a flute: pitched pop with air." },
    { .shortId = "winds/shakuhachi", .name = "Shakuhachi",
      .plan = { .rootLo = 50, .rootHi = 86, .rootStep = 6, .layers = 1 },
      .description = "Japanese bamboo flute: strong breath, 'meri' pitch bend into the note." },
    { .shortId = "winds/clarinet", .name = "Clarinet",
      .plan = { .rootLo = 50, .rootHi = 89, .rootStep = 8, .layers = 1 },
      .description = "Woody single reed with the hollow odd-harmonic chalumeau colour." },
    { .shortId = "winds/oboe", .name = "Oboe",
      .plan = { .rootLo = 58, .rootHi = 91, .rootStep = 8, .layers = 1 },
      .description = "Double reed: nasal, focused and singing." },
    { .shortId = "winds/recorder", .name = "Recorder",
      .plan = { .rootLo = 60, .rootHi = 96, .rootStep = 6, .layers = 1 },
      .description = "Wooden fipple flute: sweet, simple, with a quick chiff." },
    { .shortId = "winds/bansuri", .name = "Bansuri",
      .plan = { .rootLo = 52, .rootHi = 88, .rootStep = 6, .layers = 1 },
      .description = "Indian bamboo flute: deep, breathy and expressive." },
    { .shortId = "winds/breath_tone", .name = "Breath Tone",
      .plan = { .rootLo = 48, .rootHi = 84, .rootStep = 12, .layers = 1 },
      .description = "Pitched air with no tone: breath resonating in a tube (stereo)." },
};

} // namespace

void registerWinds(std::vector<FactoryDef>& defs)
{
    for (const FactoryRow& row : kWindsRows)
        defs.push_back(makePlannedDef(row, "Winds", {}));
}

} // namespace orrery::dsp::detail
