#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

#include <cmath>
#include <cstdint>

// Single cycles with seeded random spectra: looped at the played pitch they sound as pitched
// noise (white, pink, dark, band-limited, sparse, dust). All randomness comes from the hash, so
// every build gives the same tables.
namespace orrery::dsp::detail {
namespace {

constexpr std::uint32_t kSeedStep = 0x9E3779B1u;

struct NoiseSpec {
    const char* id;
    const char* name;
    std::uint32_t seed; // salt base of every hash value of the row
    int first;          // lowest harmonic written
    int last;           // highest harmonic written, and the count of the dispersed phase
    double tilt;        // harmonic k is scaled by k^-tilt
    double density;     // share of harmonics kept
};

// Every kept harmonic has a random level (times the tilt) and a phase within +-0.4 rad of the
// dispersed phase. The kept set does not depend on pos; across the table the levels glide
// through six seeded sets and the phase offsets through three.
struct SeededSpectrum {
    NoiseSpec spec;

    void operator()(int, double pos, Spectrum& s) const
    {
        if (spec.last < spec.first)
            return;
        const SeedMorph amplitude(5, pos);
        const SeedMorph phase(2, pos);
        for (int k = spec.first; k <= spec.last; ++k) {
            if (k < 1 || k > Spectrum::kMaxHarmonic)
                continue;
            const auto n = static_cast<std::uint32_t>(k);
            if (hashValue(0, n, spec.seed + 7u) > spec.density)
                continue;
            const double a = amplitude(n, spec.seed) * std::pow(k, -spec.tilt);
            const double phi = 0.8 * (phase(n, spec.seed + 1u) - 0.5) + dispersedPhase(k, spec.last);
            partial(s, k, a, phi);
        }
    }
};

// Fixed random levels and phases under a band whose centre moves from harmonic 4 to 200,
// Gaussian over the octave distance with a width of 0.6 octave.
void bandNoise(int, double pos, Spectrum& s)
{
    const double a = std::pow(50.0, pos);
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k) {
        const auto n = static_cast<std::uint32_t>(k);
        const double octaves = std::log2(k / (4.0 * a)) / 0.6;
        const double g = std::exp(-(octaves * octaves));
        const double phi = 0.8 * (hashValue(kSeedStep, n, 103) - 0.5) + dispersedPhase(k, 512);
        partial(s, k, g * (hashValue(0, n, 103) + 0.3), phi);
    }
}

// A random step wave of 1024 steps per cycle, new on every frame: neighbouring frames share
// nothing.
void staticSteps(int j, double, Spectrum& s)
{
    const std::uint32_t seed = static_cast<std::uint32_t>(j) * kSeedStep;
    s.fromTime([seed](double t) {
        const auto m = static_cast<std::uint32_t>(1024.0 * t);
        return 2.0 * hashValue(seed, m, 109) - 1.0;
    });
}

} // namespace

void addNoiseWaves(Builder& b)
{
    constexpr NoiseSpec kRows[] = {
        { .id = "noise/white_spectrum",  .name = "White Spectrum",  .seed = 101, .first = 1,  .last = 512, .tilt = 0.0,  .density = 1.0 },
        { .id = "noise/pink_spectrum",   .name = "Pink Spectrum",   .seed = 102, .first = 1,  .last = 512, .tilt = 0.5,  .density = 1.0 },
        { .id = "noise/harmonic_clouds", .name = "Harmonic Clouds", .seed = 104, .first = 1,  .last = 32,  .tilt = 0.6,  .density = 1.0 },
        { .id = "noise/crystal_noise",   .name = "Crystal Noise",   .seed = 105, .first = 48, .last = 512, .tilt = 0.0,  .density = 1.0 },
        { .id = "noise/dark_noise",      .name = "Dark Noise",      .seed = 106, .first = 1,  .last = 256, .tilt = 1.0,  .density = 1.0 },
        { .id = "noise/hiss_frames",     .name = "Hiss Frames",     .seed = 107, .first = 16, .last = 512, .tilt = -0.3, .density = 1.0 },
        { .id = "noise/spectral_dust",   .name = "Spectral Dust",   .seed = 108, .first = 1,  .last = 512, .tilt = 0.3,  .density = 0.1 },
        { .id = "noise/sparse_random",   .name = "Sparse Random",   .seed = 110, .first = 1,  .last = 64,  .tilt = 0.5,  .density = 0.25 },
    };
    constexpr const char* kCategory = "Noise";
    for (const NoiseSpec& row : kRows)
        b.add(row.id, row.name, kCategory, 12, SeededSpectrum { row });
    b.add("noise/band_noise", "Band Noise", kCategory, 12, bandNoise);
    b.add("noise/static",     "Static",     kCategory, 12, staticSteps);
}

} // namespace orrery::dsp::detail
