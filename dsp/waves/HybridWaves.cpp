#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

#include <cmath>
#include <cstdint>

// Waves that mix the other families' methods to suggest acoustic and textural sources: metallic
// and glassy partial sets with seeded levels; woodwind, brass, string, piano, guitar, harp and
// kalimba spectra; a few sampled, driven or folded shapes. All depend on pos; the particle fold
// also draws new random steps from the frame index.
namespace orrery::dsp::detail {
namespace {

constexpr std::uint32_t kSeedStep = 0x9E3779B1u;

// Ten sparse partials whose seeded levels glide through four sets.
void metallicShimmer(int, double pos, Spectrum& s)
{
    constexpr int kHarmonics[] = { 3, 7, 11, 17, 19, 26, 33, 41, 53, 67 };
    partial(s, 1, 0.4, 0.0);
    const SeedMorph m(3, pos);
    for (int u : kHarmonics) {
        const double a = std::pow(u, -0.5) * (0.3 + 0.7 * m(static_cast<std::uint32_t>(u), 201));
        partial(s, u, a, 0.9 * u);
    }
}

// Odd harmonics (a closed pipe), then a formant bump at harmonic 6 (a reed), then a
// fundamental-heavy spectrum (a flute), blended linearly in two halves.
void woodwindMorph(int, double pos, Spectrum& s)
{
    for (int k = 1; k <= 40; ++k) {
        const double mid = 0.3 / k + 0.8 * gaussian((k - 6.0) / 3.0);
        if (pos < 0.5) {
            const double start = k % 2 == 1 ? 1.0 / k : 0.06 / k;
            partial(s, k, start + (mid - start) * 2.0 * pos, 0.0);
        } else {
            const double end = k == 1 ? 1.0 : k == 2 ? 0.25 : 0.05 / k;
            partial(s, k, mid + (end - mid) * (2.0 * pos - 1.0), 0.0);
        }
    }
}

// For a 220 Hz fundamental: body resonances near 450 Hz and 3 kHz and a fixed seeded unevenness
// of up to 15 %, under a closing roll-off.
void stringEnsemble(int, double pos, Spectrum& s)
{
    sawPartials(s, 1.0, 0.0);
    weightHarmonics(s, [](int k) {
        const double c1 = (220.0 * k - 450.0) / 150.0;
        const double c2 = (220.0 * k - 3000.0) / 900.0;
        return (1.0 + 1.2 * gaussian(c1) + 0.8 * gaussian(c2)) * (1.0 - 0.15 * hashValue(0, static_cast<std::uint32_t>(k), 211));
    });
    twoPoleRollOff(s, 100.0 * std::pow(0.18, pos));
}

void brassFormant(int, double pos, Spectrum& s)
{
    const double q = 0.3 + (0.92 - 0.3) * pos;
    for (int k = 1; k <= 80; ++k)
        partial(s, k, std::pow(q, k - 1) * (1.0 + 0.8 * gaussian((k - 5.0) / 3.0)), 0.0);
}

// Struck near a seventh of the string: every 7th harmonic keeps only a small floor.
void pianoSpectrum(int, double pos, Spectrum& s)
{
    const double b = 0.01 + 0.24 * pos;
    for (int k = 1; k <= 96; ++k) {
        const double a = (std::fabs(std::sin(kPi * k / 7.0)) + 0.05) / std::pow(k, 1.1) * std::exp(-b * k);
        partial(s, k, a, 0.11 * (k * k));
    }
}

// Plucked at a fifth of the string: every 5th harmonic is missing.
void guitarPluck(int, double pos, Spectrum& s)
{
    const double b = 0.35 * pos;
    for (int k = 1; k <= 128; ++k)
        partial(s, k, std::fabs(std::sin(0.2 * kPi * k)) / k * std::exp(-b * k), 0.0);
}

void harpSpectrum(int, double pos, Spectrum& s)
{
    const double b = 0.4 * pos;
    for (int k = 1; k <= 64; ++k)
        partial(s, k, std::fabs(std::sin(0.45 * kPi * k)) / std::pow(k, 1.6) * std::exp(-b * k), 0.0);
}

void analogStrings(int, double pos, Spectrum& s)
{
    sawPartials(s, 0.7, 0.0);
    pulsePartials(s, 0.5 - 0.3 * pos, 0.4);
    twoPoleRollOff(s, 30.0 - 18.0 * pos);
    weightHarmonics(s, [](int k) { return 1.0 + 0.5 * gaussian((k - 5.0) / 3.0); });
}

// Octaves and fifths whose seeded levels glide through five sets.
void celestialPad(int, double pos, Spectrum& s)
{
    constexpr int kHarmonics[] = { 1, 2, 3, 4, 6, 8, 12, 16, 24 };
    const SeedMorph m(4, pos);
    for (int x : kHarmonics) {
        const double a = (0.4 + 0.6 * m(static_cast<std::uint32_t>(x), 231)) / std::sqrt(static_cast<double>(x));
        partial(s, x, a, 0.5 * x);
    }
}

void darkMatter(int, double pos, Spectrum& s)
{
    const double a = 0.2 + 2.3 * pos;
    s.fromTime([a](double t) {
        return std::tanh(1.5 * std::sin(kTwoPi * t + a * std::sin(kTwoPi * t) * std::sin(kTwoPi * 3.0 * t)));
    });
    twoPoleRollOff(s, 24.0);
}

// The modulator's phase turns once across the table while its depth swells and fades again.
void liquidMorph(int, double pos, Spectrum& s)
{
    const double b = std::sin(kPi * pos);
    s.fromTime([b, pos](double t) {
        return std::sin(kTwoPi * t + 0.9 * b * std::sin(kTwoPi * 2.0 * t + kTwoPi * pos));
    });
}

// A folded sine with 64 random offsets per cycle, drawn anew on every frame.
void particleFold(int j, double pos, Spectrum& s)
{
    const double b = 1.2 + 3.3 * pos;
    const std::uint32_t seed = static_cast<std::uint32_t>(j) * kSeedStep;
    s.fromTime([b, seed](double t) {
        const auto m = static_cast<std::uint32_t>(64.0 * t);
        const double r = hashValue(seed, m, 241);
        return foldShape(frac(((std::sin(kTwoPi * t) + 0.15 * (r - 0.5)) * b + 1.0) * 0.25));
    });
    onePoleRollOff(s, 100.0);
}

// A fundamental and twelve high partials at seeded harmonics (the same on every frame) whose
// levels glide through five seeded sets.
void iceCrystals(int, double pos, Spectrum& s)
{
    partial(s, 1, 0.5, 0.0);
    const SeedMorph m(4, pos);
    for (std::uint32_t n = 0; n < 12; ++n) {
        const int k = 12 + static_cast<int>(100.0 * hashValue(n * kSeedStep, 0, 251));
        partial(s, k, 0.4 * (0.2 + 0.8 * m(n, 252)), 2.1 * k);
    }
}

void emberGlow(int, double pos, Spectrum& s)
{
    const double a = 0.8 + 2.2 * pos;
    s.fromTime([a](double t) { return std::tanh(a * (triangleShape(t) + 0.35 * std::sin(kTwoPi * 2.0 * t))); });
    onePoleRollOff(s, 30.0);
}

// Each harmonic's level follows its own sine over the table, faster for higher harmonics.
void aurora(int, double pos, Spectrum& s)
{
    for (int k = 1; k <= 48; ++k) {
        const double a = (0.5 + 0.5 * std::sin(kTwoPi * pos * (1.0 + 0.13 * k) + k)) / std::pow(k, 0.9);
        partial(s, k, a, 0.2 * (k * k));
    }
}

void kalimbaTine(int, double pos, Spectrum& s)
{
    const double a = 1.0 - pos;
    partial(s, 6, 0.4 * a, 0.0);
    partial(s, 16, 0.2 * (a * a), 0.0);
    partial(s, 1, 1.0, 0.0);
    partial(s, 2, 0.08, 0.0);
}

} // namespace

void addHybridWaves(Builder& b)
{
    constexpr const char* kCategory = "Hybrid";
    b.add("hybrid/metallic_shimmer", "Metallic Shimmer",      kCategory, 12, metallicShimmer);
    b.add("hybrid/woodwind_morph",   "Woodwind Morph",        kCategory, 12, woodwindMorph);
    b.add("hybrid/string_ensemble",  "String Ensemble Saw",   kCategory, 12, stringEnsemble);
    b.add("hybrid/brass_formant",    "Brass Formant",         kCategory, 12, brassFormant);
    b.add("hybrid/piano_spectrum",   "Piano Spectrum",        kCategory, 12, pianoSpectrum);
    b.add("hybrid/guitar_pluck",     "Guitar Pluck Spectrum", kCategory, 12, guitarPluck);
    b.add("hybrid/harp_spectrum",    "Harp Spectrum",         kCategory, 12, harpSpectrum);
    b.add("hybrid/analog_strings",   "Analog Strings",        kCategory, 12, analogStrings);
    b.add("hybrid/celestial_pad",    "Celestial Pad",         kCategory, 12, celestialPad);
    b.add("hybrid/dark_matter",      "Dark Matter",           kCategory, 12, darkMatter);
    b.add("hybrid/liquid_morph",     "Liquid Morph",          kCategory, 12, liquidMorph);
    b.add("hybrid/particle_fold",    "Particle Fold",         kCategory, 12, particleFold);
    b.add("hybrid/ice_crystals",     "Ice Crystals",          kCategory, 12, iceCrystals);
    b.add("hybrid/ember_glow",       "Ember Glow",            kCategory, 12, emberGlow);
    b.add("hybrid/aurora",           "Aurora",                kCategory, 24, aurora);
    b.add("hybrid/kalimba_tine",     "Kalimba Tine",          kCategory, 12, kalimbaTine);
}

} // namespace orrery::dsp::detail
