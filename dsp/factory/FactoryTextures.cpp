// The Textures sources (granular, resonant and scattered textures): source indices 107 to 118.
// Their renderers are not built yet: every row registers its zone plan with an empty
// renderer, so the library lists these sources and reports them unavailable.
#include "dsp/factory/FactoryDef.h"

namespace orrery::dsp::detail {

namespace {

constexpr FactoryRow kTexturesRows[] = {
    { .shortId = "textures/tonal_sand", .name = "Singing Sand",
      .plan = { .rootLo = 36, .rootHi = 84, .rootStep = 12, .layers = 1 },
      .description = "Grains of sand trickling through tuned resonators: a pitched, granular hiss." },
    { .shortId = "textures/glass_shimmer", .name = "Glass Shimmer",
      .plan = { .rootLo = 48, .rootHi = 84, .rootStep = 12, .layers = 1 },
      .description = "Twinkling glassy partials drifting in the stereo field." },
    { .shortId = "textures/rain_on_metal", .name = "Rain On Metal",
      .plan = { .rootLo = 36, .rootHi = 84, .rootStep = 12, .layers = 1 },
      .description = "Raindrops pinging a tuned sheet-metal roof." },
    { .shortId = "textures/metallic_drone", .name = "Metallic Drone",
      .plan = { .rootLo = 24, .rootHi = 72, .rootStep = 12, .layers = 1 },
      .description = "Rumbling air exciting a slowly swelling metal resonance." },
    { .shortId = "textures/crystal_dust", .name = "Crystal Dust",
      .plan = { .rootLo = 48, .rootHi = 84, .rootStep = 12, .layers = 1 },
      .description = "Sparse sparkling high pings over a whisper of fundamental." },
    { .shortId = "textures/bubbles", .name = "Bubbles",
      .plan = kSingleZone,
      .description = "Underwater bubbles rising and popping (unpitched)." },
    { .shortId = "textures/wind_chimes", .name = "Wind Chimes",
      .plan = { .rootLo = 48, .rootHi = 84, .rootStep = 12, .layers = 1 },
      .description = "Pentatonic aluminium chimes struck by a gentle breeze." },
    { .shortId = "textures/granular_breath", .name = "Granular Breath",
      .plan = kSingleZone,
      .description = "A cloud of tiny breath and vowel fragments (unpitched)." },
    { .shortId = "textures/ice_field", .name = "Ice Field",
      .plan = kSingleZone,
      .description = "Frozen lake: zipping dispersive cracks and deep groans (unpitched)." },
    { .shortId = "textures/spectral_choir", .name = "Spectral Choir",
      .plan = { .rootLo = 36, .rootHi = 84, .rootStep = 12, .layers = 1 },
      .description = "Additive harmonics breathing through slowly morphing vowels." },
    { .shortId = "textures/singing_wires", .name = "Singing Wires",
      .plan = { .rootLo = 36, .rootHi = 84, .rootStep = 12, .layers = 1 },
      .description = "Aeolian harp: wind making tuned wires sing." },
    { .shortId = "textures/deep_space", .name = "Deep Space",
      .plan = { .rootLo = 24, .rootHi = 72, .rootStep = 12, .layers = 1 },
      .description = "Slow beating sub drone with a drifting resonant nebula." },
};

} // namespace

void registerTextures(std::vector<FactoryDef>& defs)
{
    for (const FactoryRow& row : kTexturesRows)
        defs.push_back(makePlannedDef(row, "Textures", {}));
}

} // namespace orrery::dsp::detail
