#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

namespace orrery::dsp::detail {

// The Additive waves. Ids, display names and frame counts are final; the recipes are not written
// yet, so every wave plays the interim pure sine of pendingGenerator() until its own generator
// replaces it here.
void addAdditiveWaves(Builder& b)
{
    constexpr const char* kCategory = "Additive";
    b.add("additive/odd",            "Odd Harmonics",      kCategory, 12, pendingGenerator());
    b.add("additive/prime",          "Prime Partials",     kCategory, 12, pendingGenerator());
    b.add("additive/spectral_tilt",  "Spectral Tilt",      kCategory, 12, pendingGenerator());
    b.add("additive/harmonic_build", "Harmonic Build",     kCategory, 24, pendingGenerator());
    b.add("additive/even",           "Even Harmonics",     kCategory, 12, pendingGenerator());
    b.add("additive/fibonacci",      "Fibonacci Partials", kCategory, 12, pendingGenerator());
    b.add("additive/octaves",        "Octave Partials",    kCategory, 12, pendingGenerator());
    b.add("additive/fifth_stack",    "Fifth Stack",        kCategory, 12, pendingGenerator());
    b.add("additive/spectral_bloom", "Spectral Bloom",     kCategory, 24, pendingGenerator());
    b.add("additive/formant_peaks",  "Additive Formant",   kCategory, 12, pendingGenerator());
    b.add("additive/sine_pairs",     "Sine Pairs",         kCategory, 12, pendingGenerator());
    b.add("additive/brilliance",     "Brilliance Sweep",   kCategory, 12, pendingGenerator());
    b.add("additive/comb",           "Comb Additive",      kCategory, 12, pendingGenerator());
    b.add("additive/saw_build",      "Saw Additive Build", kCategory, 12, pendingGenerator());
}

} // namespace orrery::dsp::detail
