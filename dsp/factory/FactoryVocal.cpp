// The Vocal sources (choirs, solo voices and whispers): source indices 51 to 59.
// Their renderers are not built yet: every row registers its zone plan with an empty
// renderer, so the library lists these sources and reports them unavailable.
#include "dsp/factory/FactoryDef.h"

namespace orrery::dsp::detail {

namespace {

constexpr FactoryRow kVocalRows[] = {
    { .shortId = "vocal/choir_aah", .name = "Choir Aah",
      .plan = { .rootLo = 40, .rootHi = 84, .rootStep = 8, .layers = 1 },
      .description = "Mixed choir singing 'aah': six voices with natural detune, vibrato and breath." },
    { .shortId = "vocal/choir_ooh", .name = "Choir Ooh",
      .plan = { .rootLo = 40, .rootHi = 84, .rootStep = 8, .layers = 1 },
      .description = "Soft 'ooh' choir slowly drifting between 'oh' and 'oo'." },
    { .shortId = "vocal/choir_mmm", .name = "Choir Mmm",
      .plan = { .rootLo = 40, .rootHi = 84, .rootStep = 8, .layers = 1 },
      .description = "Closed-mouth humming choir: warm, nasal, intimate." },
    { .shortId = "vocal/breathy_female", .name = "Breathy Female",
      .plan = { .rootLo = 55, .rootHi = 84, .rootStep = 8, .layers = 1 },
      .description = "Airy female voice, half-whispered, drifting from 'ah' to 'oh'." },
    { .shortId = "vocal/male_chant", .name = "Male Chant",
      .plan = { .rootLo = 36, .rootHi = 60, .rootStep = 6, .layers = 1 },
      .description = "Low monastic chant: bass voices on a slow 'oh-oo' drone with cathedral air." },
    { .shortId = "vocal/whisper", .name = "Whisper",
      .plan = kSingleZone,
      .description = "Breathy unvoiced whispering formants, slowly changing vowels (unpitched, stereo)." },
    { .shortId = "vocal/boys_choir", .name = "Boys Choir",
      .plan = { .rootLo = 55, .rootHi = 84, .rootStep = 8, .layers = 1 },
      .description = "Pure, straight-toned trebles singing 'oo' in a stone church." },
    { .shortId = "vocal/throat_singer", .name = "Throat Singer",
      .plan = { .rootLo = 36, .rootHi = 55, .rootStep = 6, .layers = 1 },
      .description = "Tuvan-style drone with a whistling overtone melody." },
    { .shortId = "vocal/solo_ahh", .name = "Solo Vocal Ahh",
      .plan = { .rootLo = 45, .rootHi = 81, .rootStep = 9, .layers = 1 },
      .description = "Single expressive voice on 'ah' with a singer's vibrato." },
};

} // namespace

void registerVocal(std::vector<FactoryDef>& defs)
{
    for (const FactoryRow& row : kVocalRows)
        defs.push_back(makePlannedDef(row, "Vocal", {}));
}

} // namespace orrery::dsp::detail
