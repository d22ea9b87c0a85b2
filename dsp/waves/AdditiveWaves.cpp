#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

#include <algorithm>
#include <cmath>

// Waves written directly as lists of harmonic levels: harmonics selected by rule (odd, even,
// prime, Fibonacci, octaves, products of 2 and 3), tilted or windowed spectra, moving Gaussian
// peaks, and spectra built up harmonic by harmonic. Nothing is sampled or rolled off; every
// generator depends only on pos.
namespace orrery::dsp::detail {
namespace {

bool isPrime(int k)
{
    if (k < 2)
        return false;
    for (int d = 2; d * d <= k; ++d)
        if (k % d == 0)
            return false;
    return true;
}

void odd(int, double pos, Spectrum& s)
{
    const double e = 1.2 * pos - 2.0;
    for (int k = 1; k <= Spectrum::kMaxHarmonic - 1; k += 2)
        partial(s, k, std::pow(k, e), 0.0);
}

void prime(int, double pos, Spectrum& s)
{
    partial(s, 1, 1.0, 0.0);
    const double e = 0.9 * pos - 1.5;
    for (int k = 2; k <= 256; ++k)
        if (isPrime(k))
            partial(s, k, std::pow(k, e), 0.0);
}

// A slope of (17 pos - 15) dB per octave over 160 harmonics, faded out linearly above 120.
void spectralTilt(int, double pos, Spectrum& s)
{
    const double e = (17.0 * pos - 15.0) / 6.0206;
    for (int k = 1; k <= 160; ++k) {
        const double w = k <= 120 ? 1.0 : (160.0 - k) / 40.0;
        partial(s, k, std::pow(k, e) * w, dispersedPhase(k, 160));
    }
}

// Harmonic k fades in while a goes from k - 1 to k.
void harmonicBuild(int, double pos, Spectrum& s)
{
    const double a = 1.0 + 63.0 * pos;
    for (int k = 1; k <= 64; ++k) {
        const double c = std::clamp(a - k + 1.0, 0.0, 1.0);
        if (c > 0.0)
            partial(s, k, c / k, 0.0);
    }
}

void even(int, double pos, Spectrum& s)
{
    partial(s, 1, 1.0, 0.0);
    const double e = 0.9 * pos - 1.8;
    for (int k = 2; k <= Spectrum::kMaxHarmonic; k += 2)
        partial(s, k, std::pow(k, e), 0.0);
}

void fibonacci(int, double pos, Spectrum& s)
{
    partial(s, 1, 1.0, 0.0);
    const double e = -1.2 + (-0.4 - (-1.2)) * pos;
    for (int a = 1, k = 2; k <= Spectrum::kMaxHarmonic;) {
        partial(s, k, std::pow(k, e), 0.0);
        const int next = a + k;
        a = k;
        k = next;
    }
}

// Octave harmonics under a Gaussian window over the octave number that climbs eight octaves;
// a floor on the fundamental keeps the pitch audible once the window has moved up.
void octaves(int, double pos, Spectrum& s)
{
    const double a = 8.0 * pos;
    for (int n = 0; n <= 8; ++n)
        partial(s, 1 << n, gaussian((n - a) / 1.8), 0.0);
    partial(s, 1, 0.2, 0.0);
}

void fifthStack(int, double pos, Spectrum& s)
{
    constexpr int kHarmonics[] = { 1, 2, 3, 4, 6, 8, 9, 12, 16, 18, 24, 27, 32, 36, 48, 54, 64, 81, 96, 108, 128 };
    const double e = 0.8 * pos - 1.3;
    for (int k : kHarmonics)
        partial(s, k, std::pow(k, e), 0.0);
}

void spectralBloom(int, double pos, Spectrum& s)
{
    const double c = std::pow(80.0, pos);
    const double w = 1.5 + 23.5 * pos;
    for (int k = 1; k <= 200; ++k)
        partial(s, k, 0.05 / k + gaussian((k - c) / w), dispersedPhase(k, 200));
}

void formantPeaks(int, double pos, Spectrum& s)
{
    const double c1 = 22.0 + 8.0 * pos;
    const double c2 = 16.0 - 7.0 * pos;
    const double c3 = 3.0 + 5.0 * pos;
    for (int k = 1; k <= 64; ++k) {
        const double a = 0.4 / k + 0.4 * gaussian((k - c1) / 2.5) + 0.7 * gaussian((k - c2) / 2.0) + gaussian((k - c3) / 1.5);
        partial(s, k, a, dispersedPhase(k, 64));
    }
}

// A pair of neighbouring harmonics and one more partial stepping up over a fixed fundamental.
void sinePairs(int, double pos, Spectrum& s)
{
    partial(s, 1, 1.0, 0.0);
    const int o = static_cast<int>(20.0 * pos);
    partial(s, o + 2, 0.6, 0.0);
    partial(s, o + 3, 0.6, 0.0);
    partial(s, 2 * o + 5, 0.3, 0.0);
}

void brilliance(int, double pos, Spectrum& s)
{
    partial(s, 1, 1.0, 0.0);
    partial(s, 2, 0.3, 0.0);
    const double c = 12.0 + 58.0 * pos;
    for (int k = 6; k <= 120; ++k)
        partial(s, k, 0.25 * gaussian((k - c) / 8.0), dispersedPhase(k, 120));
}

// Harmonics near odd multiples of a/2 vanish; at a = 2 every odd harmonic does.
void comb(int, double pos, Spectrum& s)
{
    const double a = 2.0 + 7.0 * pos;
    for (int k = 1; k <= 256; ++k)
        partial(s, k, std::fabs(std::cos(kPi * k / a)) / std::sqrt(static_cast<double>(k)), 0.0);
}

// The saw's harmonics switched on one after another up to 2^(9 pos).
void sawBuild(int, double pos, Spectrum& s)
{
    const double a = std::pow(2.0, 9.0 * pos);
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k) {
        const double c = std::clamp(a - k + 1.0, 0.0, 1.0);
        if (c > 0.0)
            partial(s, k, -2.0 * c / (kPi * k), 0.0);
    }
}

} // namespace

void addAdditiveWaves(Builder& b)
{
    constexpr const char* kCategory = "Additive";
    b.add("additive/odd",            "Odd Harmonics",      kCategory, 12, odd);
    b.add("additive/prime",          "Prime Partials",     kCategory, 12, prime);
    b.add("additive/spectral_tilt",  "Spectral Tilt",      kCategory, 12, spectralTilt);
    b.add("additive/harmonic_build", "Harmonic Build",     kCategory, 24, harmonicBuild);
    b.add("additive/even",           "Even Harmonics",     kCategory, 12, even);
    b.add("additive/fibonacci",      "Fibonacci Partials", kCategory, 12, fibonacci);
    b.add("additive/octaves",        "Octave Partials",    kCategory, 12, octaves);
    b.add("additive/fifth_stack",    "Fifth Stack",        kCategory, 12, fifthStack);
    b.add("additive/spectral_bloom", "Spectral Bloom",     kCategory, 24, spectralBloom);
    b.add("additive/formant_peaks",  "Additive Formant",   kCategory, 12, formantPeaks);
    b.add("additive/sine_pairs",     "Sine Pairs",         kCategory, 12, sinePairs);
    b.add("additive/brilliance",     "Brilliance Sweep",   kCategory, 12, brilliance);
    b.add("additive/comb",           "Comb Additive",      kCategory, 12, comb);
    b.add("additive/saw_build",      "Saw Additive Build", kCategory, 12, sawBuild);
}

} // namespace orrery::dsp::detail
