/*
 * Turns simple shape parameters into sine and cosine coefficients of a Spectrum, where re[k]
 * weighs the cosine and im[k] the sine of harmonic k. The partial builders add to what is already
 * there, so calls stack and can cancel. The roll-offs multiply the current content, so they must
 * follow the partials they shape; anything added later stays unfiltered.
 */
#include "dsp/waves/WaveBlocks.h"

#include <cmath>

namespace orrery::dsp::detail {

void partial(Spectrum& s, int k, double amplitude, double phase)
{
    if (k < 1 || k > Spectrum::kMaxHarmonic)
        return;
    s.re[static_cast<std::size_t>(k)] += amplitude * std::sin(phase);
    s.im[static_cast<std::size_t>(k)] += amplitude * std::cos(phase);
}

// The count must not be 0, as it divides.
double dispersedPhase(int k, int count) noexcept { return (-kPi * (k * k)) / count; }

void sawPartials(Spectrum& s, double level, double shift)
{
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k)
        partial(s, k, -2.0 * level / (kPi * k), kTwoPi * k * shift);
}

void squarePartials(Spectrum& s, double level)
{
    for (int k = 1; k <= Spectrum::kMaxHarmonic - 1; k += 2)
        partial(s, k, 4.0 * level / (kPi * k), 0.0);
}

void trianglePartials(Spectrum& s, double level)
{
    // The series alternates in sign: harmonics 1, 5, 9 add, 3, 7, 11 subtract.
    for (int k = 1; k <= Spectrum::kMaxHarmonic - 1; k += 2) {
        const double a = 8.0 * level / (kPi * kPi * k * k);
        if (k % 4 == 1)
            s.im[static_cast<std::size_t>(k)] += a;
        else
            s.im[static_cast<std::size_t>(k)] -= a;
    }
}

void pulsePartials(Spectrum& s, double width, double level, int topHarmonic)
{
    const int top = topHarmonic < Spectrum::kMaxHarmonic ? topHarmonic : Spectrum::kMaxHarmonic;
    for (int k = 1; k <= top; ++k) {
        // At width 0.5 the angle is pi * k: even harmonics vanish and odd ones get 4L / (pi k),
        // the square.
        const double angle = kTwoPi * k * width;
        s.re[static_cast<std::size_t>(k)] += 2.0 * level * std::sin(angle) / (kPi * k);
        s.im[static_cast<std::size_t>(k)] += 2.0 * level * (1.0 - std::cos(angle)) / (kPi * k);
    }
}

void onePoleRollOff(Spectrum& s, double corner)
{
    weightHarmonics(s, [corner](int k) {
        const double y = k / corner;
        return 1.0 / std::sqrt(1.0 + y * y);
    });
}

void twoPoleRollOff(Spectrum& s, double corner)
{
    weightHarmonics(s, [corner](int k) {
        const double y = k / corner;
        return 1.0 / std::sqrt(1.0 + y * y * y * y);
    });
}

void resonantRollOff(Spectrum& s, double corner)
{
    weightHarmonics(s, [corner](int k) {
        const double y = k / corner;
        // At the corner d is 0 and q is 1/4, so the gain peaks near 16.
        const double d = 1.0 - y * y;
        const double q = y / 4.0;
        return 1.0 / (d * d + q * q);
    });
}

double frac(double x) noexcept { return x - std::floor(x); }

double triangleShape(double p) noexcept
{
    const double q = frac(p + 0.25);
    return q < 0.5 ? 4.0 * q - 1.0 : 3.0 - 4.0 * q;
}

double nearest(double x) noexcept { return std::round(x); }

double smoothstep(double u) noexcept { return u * u * (3.0 - 2.0 * u); }

double gaussian(double x) noexcept { return std::exp(-(x * x)); }

double foldShape(double u) noexcept { return u < 0.5 ? 4.0 * u - 1.0 : 3.0 - 4.0 * u; }

double hashValue(std::uint32_t seed, std::uint32_t n, std::uint32_t salt) noexcept
{
    // Unsigned arithmetic wraps by definition, which keeps the result repeatable.
    std::uint32_t x = seed ^ (n * 0x85EBCA77u) ^ salt;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    // The top 24 bits over 2^24 convert exactly and stay below 1.
    return static_cast<double>(x >> 8) * (1.0 / 16777216.0);
}

SeedMorph::SeedMorph(int segments, double pos) noexcept
{
    const double s = segments * pos;
    int seg = static_cast<int>(s);
    // With 5 segments, pos = 1 gives s = 5; seg is held at 4, so e becomes 1 and only seedB
    // counts.
    if (seg > segments - 1)
        seg = segments - 1;
    if (seg < 0)
        seg = 0;
    // The zero slope at both ends avoids a kink where segments meet.
    e = smoothstep(s - seg);
    seedA = static_cast<std::uint32_t>(seg) * 0x9E3779B1u;
    seedB = static_cast<std::uint32_t>(seg + 1) * 0x9E3779B1u;
}

double SeedMorph::operator()(std::uint32_t n, std::uint32_t salt) const noexcept
{
    return hashValue(seedA, n, salt) * (1.0 - e) + hashValue(seedB, n, salt) * e;
}

} // namespace orrery::dsp::detail
