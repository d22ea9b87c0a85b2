#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

namespace orrery::dsp::detail {

// The Hybrid waves. Ids, display names and frame counts are final; the recipes are not written
// yet, so every wave plays the interim pure sine of pendingGenerator() until its own generator
// replaces it here.
void addHybridWaves(Builder& b)
{
    constexpr const char* kCategory = "Hybrid";
    b.add("hybrid/metallic_shimmer", "Metallic Shimmer",      kCategory, 12, pendingGenerator());
    b.add("hybrid/woodwind_morph",   "Woodwind Morph",        kCategory, 12, pendingGenerator());
    b.add("hybrid/string_ensemble",  "String Ensemble Saw",   kCategory, 12, pendingGenerator());
    b.add("hybrid/brass_formant",    "Brass Formant",         kCategory, 12, pendingGenerator());
    b.add("hybrid/piano_spectrum",   "Piano Spectrum",        kCategory, 12, pendingGenerator());
    b.add("hybrid/guitar_pluck",     "Guitar Pluck Spectrum", kCategory, 12, pendingGenerator());
    b.add("hybrid/harp_spectrum",    "Harp Spectrum",         kCategory, 12, pendingGenerator());
    b.add("hybrid/analog_strings",   "Analog Strings",        kCategory, 12, pendingGenerator());
    b.add("hybrid/celestial_pad",    "Celestial Pad",         kCategory, 12, pendingGenerator());
    b.add("hybrid/dark_matter",      "Dark Matter",           kCategory, 12, pendingGenerator());
    b.add("hybrid/liquid_morph",     "Liquid Morph",          kCategory, 12, pendingGenerator());
    b.add("hybrid/particle_fold",    "Particle Fold",         kCategory, 12, pendingGenerator());
    b.add("hybrid/ice_crystals",     "Ice Crystals",          kCategory, 12, pendingGenerator());
    b.add("hybrid/ember_glow",       "Ember Glow",            kCategory, 12, pendingGenerator());
    b.add("hybrid/aurora",           "Aurora",                kCategory, 24, pendingGenerator());
    b.add("hybrid/kalimba_tine",     "Kalimba Tine",          kCategory, 12, pendingGenerator());
}

} // namespace orrery::dsp::detail
