// The Plucked sources (guitars, harps, zithers and lutes): source indices 12 to 27.
// Their renderers are not built yet: every row registers its zone plan with an empty
// renderer, so the library lists these sources and reports them unavailable.
#include "dsp/factory/FactoryDef.h"

namespace orrery::dsp::detail {

namespace {

constexpr FactoryRow kPluckedRows[] = {
    { .shortId = "plucked/nylon", .name = "Nylon Guitar",
      .plan = { .rootLo = 40, .rootHi = 88, .rootStep = 8, .layers = 2 },
      .description = "Classical guitar: warm nylon strings, fingertip pluck, resonant spruce body; two velocity layers." },
    { .shortId = "plucked/steel", .name = "Steel String Guitar",
      .plan = { .rootLo = 40, .rootHi = 88, .rootStep = 8, .layers = 1 },
      .description = "Bright acoustic steel strings with a shimmering, slightly stiff decay." },
    { .shortId = "plucked/harp", .name = "Concert Harp",
      .plan = { .rootLo = 31, .rootHi = 96, .rootStep = 9, .layers = 1 },
      .description = "Gut strings plucked mid-length: round, ringing, with a soft soundboard bloom." },
    { .shortId = "plucked/koto", .name = "Koto",
      .plan = { .rootLo = 43, .rootHi = 91, .rootStep = 8, .layers = 1 },
      .description = "Japanese zither: nail pluck near the bridge, characteristic pitch flare, hollow paulownia body." },
    { .shortId = "plucked/sitar", .name = "Sitar",
      .plan = { .rootLo = 40, .rootHi = 84, .rootStep = 8, .layers = 1 },
      .description = "Jawari buzz bridge with ringing sympathetic taraf strings." },
    { .shortId = "plucked/lyre_harp", .name = "Lyre Harp",
      .plan = { .rootLo = 45, .rootHi = 93, .rootStep = 8, .layers = 1 },
      .description = "Small folk lyre: soft gut strings, airy and intimate." },
    { .shortId = "plucked/pizzicato", .name = "Pizzicato Strings",
      .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 10, .layers = 1 },
      .description = "String section pizzicato: three players, slightly staggered, wide stereo." },
    { .shortId = "plucked/nyckelharpa", .name = "Nyckelharpa",
      .plan = { .rootLo = 48, .rootHi = 86, .rootStep = 8, .layers = 1 },
      .description = "Keyed fiddle: short bow stroke with a halo of sympathetic resonance strings." },
    { .shortId = "plucked/banjo", .name = "Banjo",
      .plan = { .rootLo = 48, .rootHi = 86, .rootStep = 8, .layers = 1 },
      .description = "Bright twangy strings over a drum-head body." },
    { .shortId = "plucked/dulcimer", .name = "Hammered Dulcimer",
      .plan = { .rootLo = 48, .rootHi = 93, .rootStep = 9, .layers = 1 },
      .description = "Triple-course metal strings struck with light hammers; shimmering chorus." },
    { .shortId = "plucked/oud", .name = "Oud",
      .plan = { .rootLo = 40, .rootHi = 79, .rootStep = 8, .layers = 1 },
      .description = "Fretless short-necked lute: warm double courses, deep bowl body." },
    { .shortId = "plucked/muted_guitar", .name = "Palm Muted Guitar",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 8, .layers = 1 },
      .description = "Short, percussive palm-muted plucks with a woody thump." },
    { .shortId = "plucked/mandolin", .name = "Mandolin",
      .plan = { .rootLo = 55, .rootHi = 91, .rootStep = 9, .layers = 1 },
      .description = "Paired steel courses picked with a plectrum; sparkly and bright." },
    { .shortId = "plucked/clean_electric", .name = "Clean Electric Guitar",
      .plan = { .rootLo = 40, .rootHi = 88, .rootStep = 8, .layers = 1 },
      .description = "Solid body guitar through a clean amp: bridge pickup comb, glassy highs." },
    { .shortId = "plucked/finger_bass", .name = "Finger Bass",
      .plan = { .rootLo = 28, .rootHi = 60, .rootStep = 6, .layers = 1 },
      .description = "Electric bass played with the fingers: round, punchy, deep." },
    { .shortId = "plucked/zither", .name = "Concert Zither",
      .plan = { .rootLo = 43, .rootHi = 91, .rootStep = 8, .layers = 1 },
      .description = "Alpine zither: metallic double strings ringing over a resonant box." },
};

} // namespace

void registerPlucked(std::vector<FactoryDef>& defs)
{
    for (const FactoryRow& row : kPluckedRows)
        defs.push_back(makePlannedDef(row, "Plucked", {}));
}

} // namespace orrery::dsp::detail
