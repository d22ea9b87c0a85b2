#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

namespace orrery::dsp::detail {

// The Noise waves. Ids, display names and frame counts are final; the recipes are not written
// yet, so every wave plays the interim pure sine of pendingGenerator() until its own generator
// replaces it here.
void addNoiseWaves(Builder& b)
{
    constexpr const char* kCategory = "Noise";
    b.add("noise/white_spectrum",  "White Spectrum",  kCategory, 12, pendingGenerator());
    b.add("noise/pink_spectrum",   "Pink Spectrum",   kCategory, 12, pendingGenerator());
    b.add("noise/harmonic_clouds", "Harmonic Clouds", kCategory, 12, pendingGenerator());
    b.add("noise/crystal_noise",   "Crystal Noise",   kCategory, 12, pendingGenerator());
    b.add("noise/dark_noise",      "Dark Noise",      kCategory, 12, pendingGenerator());
    b.add("noise/hiss_frames",     "Hiss Frames",     kCategory, 12, pendingGenerator());
    b.add("noise/spectral_dust",   "Spectral Dust",   kCategory, 12, pendingGenerator());
    b.add("noise/sparse_random",   "Sparse Random",   kCategory, 12, pendingGenerator());
    b.add("noise/band_noise",      "Band Noise",      kCategory, 12, pendingGenerator());
    b.add("noise/static",          "Static",          kCategory, 12, pendingGenerator());
}

} // namespace orrery::dsp::detail
