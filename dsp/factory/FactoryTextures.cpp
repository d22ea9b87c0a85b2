// The Textures sources (granular, resonant and scattered textures): source indices 107 to 118.
// Slowly evolving, seamlessly looping stereo beds, rendered by the families in textures/: the
// pitched ones at roots an octave apart (one velocity layer), the unpitched ones as one zone.
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/textures/TextureRenderers.h"

#include <utility>

namespace orrery::dsp::detail {

namespace {

using TextureRenderer = void (*)(SampleZone&, int root, Rng&);

struct TextureRow {
    FactoryRow row;
    TextureRenderer render;
};

constexpr ZonePlan octavesFrom(int lo, int hi) { return { .rootLo = lo, .rootHi = hi, .rootStep = 12, .layers = 1 }; }

// Zones whose loudest moment stands a different height above their loop: the choir's few high
// harmonics swell as they cross a formant of the morph (the loudest tenth of a second 2 to 11 dB
// above the loop), the wires sing with the gusts (4 to 8 dB above). Peak normalisation alone left
// steps of 3.4 to 4.4 dB between their zones.
constexpr ZonePlan matchedOctavesFrom(int lo, int hi)
{
    ZonePlan plan = octavesFrom(lo, hi);
    plan.matchedLoudness = true;
    return plan;
}

constexpr TextureRow kTexturesRows[] = {
    { { .shortId = "textures/tonal_sand", .name = "Singing Sand", .plan = octavesFrom(36, 84),
        .description = "Grains of sand trickling through tuned resonators: a pitched, granular hiss." },
      textures::tonalSand },
    { { .shortId = "textures/glass_shimmer", .name = "Glass Shimmer", .plan = octavesFrom(48, 84),
        .description = "Twinkling glassy partials drifting in the stereo field." },
      textures::glassShimmer },
    { { .shortId = "textures/rain_on_metal", .name = "Rain On Metal", .plan = octavesFrom(36, 84),
        .description = "Raindrops pinging a tuned sheet-metal roof." },
      textures::rainOnMetal },
    { { .shortId = "textures/metallic_drone", .name = "Metallic Drone", .plan = octavesFrom(24, 72),
        .description = "Rumbling air exciting a slowly swelling metal resonance." },
      textures::metallicDrone },
    { { .shortId = "textures/crystal_dust", .name = "Crystal Dust", .plan = octavesFrom(48, 84),
        .description = "Sparse sparkling high pings over a whisper of fundamental." },
      textures::crystalDust },
    { { .shortId = "textures/bubbles", .name = "Bubbles", .plan = kSingleZone,
        .description = "Underwater bubbles rising and popping (unpitched)." },
      textures::bubbles },
    { { .shortId = "textures/wind_chimes", .name = "Wind Chimes", .plan = octavesFrom(48, 84),
        .description = "Pentatonic aluminium chimes struck by a gentle breeze." },
      textures::windChimes },
    { { .shortId = "textures/granular_breath", .name = "Granular Breath", .plan = kSingleZone,
        .description = "A cloud of tiny breath and vowel fragments (unpitched)." },
      textures::granularBreath },
    { { .shortId = "textures/ice_field", .name = "Ice Field", .plan = kSingleZone,
        .description = "Frozen lake: zipping dispersive cracks and deep groans (unpitched)." },
      textures::iceField },
    { { .shortId = "textures/spectral_choir", .name = "Spectral Choir", .plan = matchedOctavesFrom(36, 84),
        .description = "Additive harmonics breathing through slowly morphing vowels." },
      textures::spectralChoir },
    { { .shortId = "textures/singing_wires", .name = "Singing Wires", .plan = matchedOctavesFrom(36, 84),
        .description = "Aeolian harp: wind making tuned wires sing." },
      textures::singingWires },
    { { .shortId = "textures/deep_space", .name = "Deep Space", .plan = octavesFrom(24, 72),
        .description = "Slow beating sub drone with a drifting resonant nebula." },
      textures::deepSpace },
};

// A texture renders the same at every velocity: the layer is not passed on.
void add(std::vector<FactoryDef>& defs, const TextureRow& t)
{
    ZoneRenderer render = [f = t.render](SampleZone& zone, int root, int, Rng& rng) { f(zone, root, rng); };
    defs.push_back(makePlannedDef(t.row, "Textures", std::move(render)));
}

} // namespace

void registerTextures(std::vector<FactoryDef>& defs)
{
    for (const TextureRow& t : kTexturesRows)
        add(defs, t);
}

} // namespace orrery::dsp::detail
