// The Bowed sources (bowed strings, metal and glass): source indices 43 to 50.
// Their renderers are not built yet: every row registers its zone plan with an empty
// renderer, so the library lists these sources and reports them unavailable.
#include "dsp/factory/FactoryDef.h"

namespace orrery::dsp::detail {

namespace {

constexpr FactoryRow kBowedRows[] = {
    { .shortId = "bowed/cello_sul_tasto", .name = "Cello Sul Tasto",
      .plan = { .rootLo = 36, .rootHi = 72, .rootStep = 6, .layers = 1 },
      .description = "Solo cello bowed over the fingerboard: soft, veiled, intimate with gentle vibrato." },
    { .shortId = "bowed/viola_ensemble", .name = "Viola Ensemble",
      .plan = { .rootLo = 48, .rootHi = 84, .rootStep = 9, .layers = 1 },
      .description = "Four violas: warm mid-range section with natural chorus and room." },
    { .shortId = "bowed/bowed_metal", .name = "Bowed Metal",
      .plan = { .rootLo = 36, .rootHi = 84, .rootStep = 12, .layers = 1 },
      .description = "Bow on a metal plate: singing inharmonic modes with friction grain (stereo, seamless loop)." },
    { .shortId = "bowed/bowed_glass", .name = "Bowed Glass",
      .plan = { .rootLo = 48, .rootHi = 96, .rootStep = 12, .layers = 1 },
      .description = "Rubbed wine-glass tones: pure partials, slow beating and airy friction." },
    { .shortId = "bowed/violin_solo", .name = "Solo Violin",
      .plan = { .rootLo = 55, .rootHi = 87, .rootStep = 8, .layers = 1 },
      .description = "Expressive solo violin with singing vibrato." },
    { .shortId = "bowed/contrabass", .name = "Contrabass",
      .plan = { .rootLo = 28, .rootHi = 55, .rootStep = 6, .layers = 1 },
      .description = "Arco double bass: deep, woody, slow vibrato." },
    { .shortId = "bowed/string_ensemble", .name = "String Ensemble",
      .plan = { .rootLo = 36, .rootHi = 84, .rootStep = 12, .layers = 1 },
      .description = "Six-player string section, wide and lush." },
    { .shortId = "bowed/erhu", .name = "Erhu",
      .plan = { .rootLo = 55, .rootHi = 91, .rootStep = 9, .layers = 1 },
      .description = "Chinese two-string fiddle: nasal snakeskin resonator, scooped attack, wide vibrato." },
};

} // namespace

void registerBowed(std::vector<FactoryDef>& defs)
{
    for (const FactoryRow& row : kBowedRows)
        defs.push_back(makePlannedDef(row, "Bowed", {}));
}

} // namespace orrery::dsp::detail
