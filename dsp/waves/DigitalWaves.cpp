/*
 * Builds each frame either as a list of harmonics or as a function over one cycle that fromTime
 * turns into a spectrum. Stepped and bitwise waves first cut the cycle into whole-numbered steps
 * and then compute on the step number. The generators driven by the frame index split it into
 * groups with / and %, so their layout is tied to the frame counts in the registration function at
 * the end.
 */
#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// "Digital" character waves: stepped spectral scans, bit arithmetic on a ramp, quantised and
// sample-held sines, phase distortion, Chebyshev and Walsh functions, console pulses, seeded
// glitch steps, spectral bumps and shifts. Five generators are driven by the frame index alone
// (ppg scan, bitwise, walsh, chip console, bit rotation); the others by pos.
namespace orrery::dsp::detail {
namespace {

// Three groups of eight spectra (a sine-squared comb, sparse periodic harmonics, a moving bump)
// under a quadratic, chirp-like phase that spreads each cycle's energy.
void ppgScan(int j, double, Spectrum& s)
{
    const double b = static_cast<double>(j % 8) / 7.0;
    const int group = j / 8;
    for (int n = 1; n <= 96; ++n) {
        double f = 0.0;
        if (group == 0) {
            // The comb's zeros fall where c n is whole: at c = 0.05 harmonic 10 is at the peak of
            // the sine and harmonic 20 vanishes.
            const double c = 0.05 + 0.4 * b;
            const double v = std::sin(c * (n * kPi));
            f = v * v / std::sqrt(static_cast<double>(n));
        } else if (group == 1) {
            // p runs from 2 to 8; at 1 the remainder could never be 1. With p = 8, harmonics 1, 9,
            // 17 and so on stand out over the 0.15 / n bed.
            const int p = static_cast<int>(6.0 * b) + 2;
            f = n % p == 1 ? 1.0 / n : 0.15 / n;
        } else {
            const double d = 2.0 + 30.0 * b;
            const double y = (n - d) / 3.0;
            f = 0.3 / n + std::exp(-(y * y));
        }
        // The phase -pi n^2 / 96 delays harmonics in proportion to n: the 48th by half a cycle,
        // the 96th by a full one.
        partial(s, n, f, (n * (n * -kPi)) / 96.0);
    }
}

void bitwise(int j, double, Spectrum& s)
{
    // Successive frames cycle through four operations while the shift grows every fourth frame: j
    // = 6 gives mode 2 and shift 1, hence n | (n >> 3).
    const auto mode = static_cast<unsigned>(j % 4);
    const auto shift = static_cast<unsigned>(j / 4);
    const auto mode3Shift = static_cast<unsigned>(j / 8 + 3);
    s.fromTime([mode, shift, mode3Shift](double t) {
        const auto n = static_cast<std::uint32_t>(256.0 * t);
        std::uint32_t v = 0;
        switch (mode) {
            case 0: v = n & (n >> (shift + 1)); break;
            // Modes 1 and 3 multiply and can outgrow eight bits, so they are masked; v has to stay
            // within 0 to 255 for the scaling to -1..1 below.
            case 1: v = (n ^ (n * (shift + 3))) & 255u; break;
            case 2: v = n | (n >> (shift + 2)); break;
            default: v = ((n >> mode3Shift) * n) & 255u; break;
        }
        return static_cast<double>(v) / 127.5 - 1.0;
    });
}

// A sine partial climbing from harmonic 1 to 32 over a fixed fundamental, crossfading at equal
// power between neighbouring harmonics.
void harmonicLadder(int, double pos, Spectrum& s)
{
    partial(s, 1, 0.35, 0.0);
    const double a = 1.0 + 31.0 * pos;
    const int i = static_cast<int>(a);
    const double f = a - i;
    const double theta = (f * kPi) * 0.5;
    // At pos = 0.5, a is 16.5 and harmonics 16 and 17 both get 0.707. At pos = 1, f is 0 and
    // harmonic 32 sounds without an upper neighbour.
    if (i >= 1 && i <= 512)
        partial(s, i, std::cos(theta), 0.0);
    if (i <= 511 && f > 0.0)
        partial(s, i + 1, std::sin(theta), 0.0);
}

void oddEven(int, double pos, Spectrum& s)
{
    partial(s, 1, 1.0, 0.0);
    for (int k = 2; k <= Spectrum::kMaxHarmonic; ++k)
        partial(s, k, (k % 2 == 0 ? pos : 1.0 - pos) / k, 0.0);
}

void spectralComb(int, double pos, Spectrum& s)
{
    sawPartials(s, 1.0, 0.0);
    const double d = 0.02 + 0.48 * pos;
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k) {
        // The gain lies between 0.15 and 1. At d = 0.5 odd harmonics drop to 0.15 and even ones
        // keep their level; scaling re and im alike leaves the phases unchanged.
        const double g = 0.15 + 0.85 * std::fabs(std::cos(kPi * k * d));
        s.re[static_cast<std::size_t>(k)] *= g;
        s.im[static_cast<std::size_t>(k)] *= g;
    }
}

void bitcrush(int, double pos, Spectrum& s)
{
    // The steps per unit of level fall from 128 to 2, where the sine takes only the values -1,
    // -0.5, 0, 0.5 and 1.
    const double a = std::pow(2.0, 7.0 - 6.0 * pos);
    s.fromTime([a](double t) { return nearest(a * std::sin(kTwoPi * t)) / a; });
}

void rateCrush(int, double pos, Spectrum& s)
{
    // Rounding to a whole number makes the held steps divide the cycle evenly: 96 at the start, 20
    // halfway, 4 at the end.
    const double c = nearest(96.0 * std::pow(1.0 / 24.0, pos));
    s.fromTime([c](double t) {
        const double h = std::floor(t * c) / c;
        return 0.4 * (2.0 * frac(h) - 1.0) + 0.6 * std::sin(kTwoPi * h);
    });
}

// The first half of the cosine is read in the first fraction a of the cycle.
void phaseDistortion(int, double pos, Spectrum& s)
{
    const double a = 0.5 - 0.49 * pos;
    s.fromTime([a](double t) {
        // Both branches meet at u = 0.5 when t = a, so the phase bends but never jumps; at a =
        // 0.5, u is simply t.
        const double u = t < a ? (0.5 * t) / a : (0.5 * (t - a)) / (1.0 - a) + 0.5;
        return -std::cos(kTwoPi * u);
    });
}

void czResoSaw(int, double pos, Spectrum& s)
{
    const double a = std::pow(18.0, pos);
    // The factor 1 - t reaches 0 at the wrap, so a fractional a leaves no jump there.
    s.fromTime([a](double t) { return (1.0 - t) * std::sin(t * (kTwoPi * a)) * 1.4; });
}

void czResoPulse(int, double pos, Spectrum& s)
{
    const double a = std::pow(2.0, 4.0 * pos);
    s.fromTime([a](double t) { return std::sin(t * (kTwoPi * a)) * (1.0 - std::fabs(2.0 * t - 1.0)) * 1.5; });
}

// Chebyshev polynomials of orders b and b + 1 applied to the cosine, crossfaded, over a fixed
// 0.3 of the cosine.
void chebyshev(int, double pos, Spectrum& s)
{
    const double a = 1.0 + 11.0 * pos;
    const double b = std::trunc(a);
    const double f = a - b;
    s.fromTime([b, f](double t) {
        // cos(b acos(c)) is the polynomial of order b; the clamp keeps acos inside its domain,
        // outside which it gives NaN.
        const double c = std::clamp(std::cos(kTwoPi * t), -1.0, 1.0);
        const double theta = std::acos(c);
        return (1.0 - f) * std::cos(b * theta) + f * std::cos((b + 1.0) * theta) + 0.3 * c;
    });
}

void walsh(int j, double, Spectrum& s)
{
    const auto m = static_cast<std::uint32_t>(3 * j + 1);
    s.fromTime([m](double t) {
        const auto n = static_cast<std::uint32_t>(64.0 * t);
        unsigned count = 0;
        // Bit r of m selects bit 5 - r of n, and the parity of the selected bits sets the sign: m
        // = 1 gives one square per cycle, m = 4 gives four.
        for (unsigned r = 0; r < 6; ++r)
            count += ((m >> r) & 1u) & ((n >> (5 - r)) & 1u);
        const double w = count % 2 == 0 ? 1.0 : -1.0;
        return (t < 0.5 ? 0.3 : -0.3) + 0.7 * w;
    });
}

// Four pulse duties, three equal frames each, then a triangle quantised to 8, 4, 2 and 1 levels.
void chipConsole(int j, double, Spectrum& s)
{
    static constexpr double duty[4] = { 0.125, 0.25, 0.5, 0.75 };
    if (j < 12) {
        const double d = duty[j / 3];
        s.fromTime([d](double t) { return frac(t) < d ? 1.0 : -1.0; });
        return;
    }
    const double levels = (16 >> std::min(j - 12, 4)) * 0.5;
    s.fromTime([levels](double t) { return nearest(triangleShape(t) * levels) / levels; });
}

// Sixteen flat steps of seeded random height, gliding through six seeded sets.
void glitchSteps(int, double pos, Spectrum& s)
{
    const SeedMorph m(5, pos);
    // m is captured by reference and ends with this call, so the function must not be kept for
    // later use.
    s.fromTime([&m](double t) {
        const auto step = static_cast<std::uint32_t>(16.0 * t);
        return 2.0 * m(step, 99) - 1.0;
    });
}

void spectralPairs(int, double pos, Spectrum& s)
{
    const double c1 = 28.0 - 19.0 * pos;
    const double c2 = 3.0 + 17.0 * pos;
    for (int n = 1; n <= 64; ++n) {
        const double y1 = (n - c1) / 1.2;
        const double y2 = (n - c2) / 1.2;
        const double f = 0.25 / n + 0.8 * std::exp(-(y1 * y1)) + std::exp(-(y2 * y2));
        partial(s, n, f, ((n * -kPi) * n) / 64.0);
    }
}

// The 64-partial ramp series moved up by a harmonics, split between the two neighbouring
// harmonics for fractional a.
void spectralShift(int, double pos, Spectrum& s)
{
    partial(s, 1, 0.5, 0.0);
    const double a = 24.0 * pos;
    const int b = static_cast<int>(a);
    const double f = a - b;
    for (int i = 0; i < 64; ++i) {
        // At pos = 0.1, a is 2.4: the ramp's first level, 0.637, is split into 0.382 on harmonic 3
        // and 0.255 on harmonic 4.
        const double c = 2.0 / ((i + 1) * kPi);
        if (b + i + 1 <= Spectrum::kMaxHarmonic)
            partial(s, b + i + 1, (1.0 - f) * c, 0.0);
        if (b + i + 2 <= Spectrum::kMaxHarmonic)
            partial(s, b + i + 2, f * c, 0.0);
    }
}

void bitRotation(int j, double, Spectrum& s)
{
    const auto d = static_cast<std::uint32_t>(j % 12);
    s.fromTime([d](double t) {
        const auto n = static_cast<std::uint32_t>(4096.0 * t);
        // Rotates the 12-bit n left by d + 1 places: with d = 0, 2048 becomes 1. At d = 11 the
        // turn is complete and n comes back unchanged.
        const std::uint32_t r = ((n << (d + 1)) & 4095u) | (n >> (11 - d));
        return 0.5 * (2.0 * frac(t) - 1.0) + 0.5 * (static_cast<double>(r) / 2047.5 - 1.0);
    });
    onePoleRollOff(s, 120.0);
}

void fractalSine(int, double pos, Spectrum& s)
{
    const double c = 0.15 + 0.6 * pos;
    for (int n = 0; n <= 8; ++n)
        partial(s, 1 << n, std::pow(c, n), 0.0);
    for (int n = 0; n <= 7; ++n)
        partial(s, 3 << n, 0.5 * pos * std::pow(c, n), 0.0);
}

void moduloRamps(int, double pos, Spectrum& s)
{
    const double h = nearest(1.0 + 6.0 * pos);
    s.fromTime([h](double t) {
        const double o = frac(h * t);
        // The first factor reduces to o, so the main ramp is scaled from 0 to 1 h times per cycle;
        // a whole h lets the last of these finish at the wrap.
        return (0.5 + 0.5 * (2.0 * o - 1.0)) * (2.0 * frac(t) - 1.0) + 0.3 * std::sin(kTwoPi * t);
    });
}

void vectorShape(int shape, Spectrum& s)
{
    switch (shape) {
        case 0: sawPartials(s, 1.0, 0.0); break;
        case 1: squarePartials(s, 1.0); break;
        case 2:
            partial(s, 1, 1.0, 0.0);
            partial(s, 3, 0.2, 0.0);
            break;
        default: trianglePartials(s, 1.0); break;
    }
}

// Saw, square, sine with a fifth of its third harmonic, triangle and back to the saw.
void vectorScan(int, double pos, Spectrum& s)
{
    const double scan = 4.0 * pos;
    // The cap at 3 turns pos = 1 into b = 3, e = 1, which ends on the saw; without it b would be 4
    // and the table would end on the triangle.
    const int b = std::min(static_cast<int>(scan), 3);
    const double e = scan - b;
    Spectrum first {};
    Spectrum second {};
    vectorShape(b, first);
    vectorShape((b + 1) % 4, second);
    for (std::size_t k = 0; k < s.re.size(); ++k) {
        s.re[k] = (1.0 - e) * first.re[k] + e * second.re[k];
        s.im[k] = (1.0 - e) * first.im[k] + e * second.im[k];
    }
}

} // namespace

// Frame counts matter to the index-driven waves: 24 gives the scan its three groups of eight, and
// 16 gives the console twelve pulse and four triangle frames. Bit rotation repeats after 12, so
// its last four frames equal its first four.
void addDigitalWaves(Builder& b)
{
    constexpr const char* kCategory = "Digital";
    b.add("digital/ppg_scan",         "Stepped Wave Scan",  kCategory, 24, ppgScan);
    b.add("digital/bitwise",          "Bitwise Logic",      kCategory, 16, bitwise);
    b.add("digital/harmonic_ladder",  "Harmonic Ladder",    kCategory, 24, harmonicLadder);
    b.add("digital/odd_even",         "Odd to Even",        kCategory, 16, oddEven);
    b.add("digital/spectral_comb",    "Spectral Comb",      kCategory, 24, spectralComb);
    b.add("digital/bitcrush",         "Bitcrush Sine",      kCategory, 16, bitcrush);
    b.add("digital/rate_crush",       "Sample Rate Crush",  kCategory, 16, rateCrush);
    b.add("digital/phase_distortion", "Phase Distortion",   kCategory, 24, phaseDistortion);
    b.add("digital/cz_reso_saw",      "PD Resonance Saw",   kCategory, 24, czResoSaw);
    b.add("digital/cz_reso_pulse",    "PD Resonance Pulse", kCategory, 16, czResoPulse);
    b.add("digital/chebyshev",        "Chebyshev Sweep",    kCategory, 16, chebyshev);
    b.add("digital/walsh",            "Walsh Functions",    kCategory, 16, walsh);
    b.add("digital/chip_console",     "8-Bit Console",      kCategory, 16, chipConsole);
    b.add("digital/glitch_steps",     "Glitch Steps",       kCategory, 24, glitchSteps);
    b.add("digital/spectral_pairs",   "Spectral Pairs",     kCategory, 16, spectralPairs);
    b.add("digital/spectral_shift",   "Spectral Shift",     kCategory, 24, spectralShift);
    b.add("digital/bit_rotation",     "Bit Rotation",       kCategory, 16, bitRotation);
    b.add("digital/fractal_sine",     "Fractal Sine",       kCategory, 16, fractalSine);
    b.add("digital/modulo_ramps",     "Modulo Ramps",       kCategory, 16, moduloRamps);
    b.add("digital/vector_scan",      "Vector Scan",        kCategory, 24, vectorScan);
}

} // namespace orrery::dsp::detail
