// The Atmospheres sources (sustained pads): source indices 128 to 141.
// Their renderers are not built yet: every row registers its zone plan with an empty
// renderer, so the library lists these sources and reports them unavailable.
#include "dsp/factory/FactoryDef.h"

namespace orrery::dsp::detail {

namespace {

constexpr FactoryRow kAtmospheresRows[] = {
    { .shortId = "atmos/silk_pad", .name = "Silk Pad",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Smooth detuned saw ensemble breathing through a slowly moving filter." },
    { .shortId = "atmos/glass_choir", .name = "Glass Choir",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Vowel-formant pad with a glassy sparkle of high partials." },
    { .shortId = "atmos/analog_strings", .name = "Analog Strings",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Vintage string machine ensemble with lush chorus motion." },
    { .shortId = "atmos/frozen_lake", .name = "Frozen Lake",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Cold, crystalline sine pad with twinkling ice partials and wind." },
    { .shortId = "atmos/nebula_drift", .name = "Nebula Drift",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Resonant pitched noise clouds with a wide detuned undertow." },
    { .shortId = "atmos/warm_analog", .name = "Warm Analog Pad",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Classic polysynth pad: saws over a square sub, warm resonant low-pass." },
    { .shortId = "atmos/shimmer_halo", .name = "Shimmer Halo",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Octave-stacked halo with shimmering upper partials in a long hall." },
    { .shortId = "atmos/dark_matter", .name = "Dark Matter",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Ominous low growl pad with a slowly prowling resonance." },
    { .shortId = "atmos/vocal_mist", .name = "Vocal Mist",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Breathy soprano formants dissolving into air." },
    { .shortId = "atmos/evolving_spectra", .name = "Evolving Spectra",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Constantly shifting harmonic layers with strong filter motion." },
    { .shortId = "atmos/cathedral_air", .name = "Cathedral Air",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Soft flue-pipe tones and wind in a vast stone space." },
    { .shortId = "atmos/hollow_wind", .name = "Hollow Wind Pad",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Pitched wind howling through hollow tubes." },
    { .shortId = "atmos/celestial_bells", .name = "Celestial Bells Pad",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Sustained bell partials hovering like a heavenly chord." },
    { .shortId = "atmos/sub_ocean", .name = "Sub Ocean",
      .plan = { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 },
      .description = "Deep, warm submarine pad with slow tidal filter swells." },
};

} // namespace

void registerAtmospheres(std::vector<FactoryDef>& defs)
{
    for (const FactoryRow& row : kAtmospheresRows)
        defs.push_back(makePlannedDef(row, "Atmospheres", {}));
}

} // namespace orrery::dsp::detail
