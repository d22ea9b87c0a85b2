#pragma once
// Small numeric helpers shared by the factory renderers: the smoothstep, rounding, the
// Catmull-Rom cubic, the soft clip, decay factors and the whole-cycles-per-loop pitch snap.
// Everything is at the factory rate of 48 kHz.
#include "dsp/factory/ZoneBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace orrery::dsp::detail {

// x clamped to [0, 1], then x^2 (3 - 2x).
constexpr double smoothstep(double x) noexcept
{
    x = x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
    return x * x * (3.0 - 2.0 * x);
}

constexpr double clamp01(double x) noexcept { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

// x - floor(x) for |x| below 2^53, by truncation (no libm call in per-sample loops); 0 for
// larger or non-finite x.
inline double wrapPhase(double x) noexcept
{
    if (!(std::abs(x) < 9.0e15))
        return 0.0;
    double whole = static_cast<double>(static_cast<long long>(x));
    if (whole > x)
        whole -= 1.0;
    return x - whole;
}

// The nearest integer, halves away from zero.
inline std::int64_t nearest(double x) noexcept { return static_cast<std::int64_t>(std::llround(x)); }

// The Catmull-Rom cubic through ym, y0, y1, y2 at t in [0, 1) (between y0 and y1). The same
// arithmetic in float (table and curve reads) and double.
template <typename T>
constexpr T catmullRom(T ym, T y0, T y1, T y2, T t) noexcept
{
    const T c1 = T(0.5) * (y1 - ym);
    const T c2 = ym - T(2.5) * y0 + T(2) * y1 - T(0.5) * y2;
    const T c3 = T(1.5) * (y0 - y1) + T(0.5) * (y2 - ym);
    return ((c3 * t + c2) * t + c1) * t + y0;
}

// x (x^2 + 27) / (9 x^2 + 27) inside [-3, 3], +-1 outside: a smooth saturator with unit slope
// at zero that meets its limits with zero slope.
constexpr double softClip(double x) noexcept
{
    if (x > 3.0)
        return 1.0;
    if (x < -3.0)
        return -1.0;
    return x * (x * x + 27.0) / (9.0 * x * x + 27.0);
}

// The per-sample multiplier of an exponential decay that falls by 60 dB in `seconds`.
inline double decayFactor(double seconds, double rate = kFactoryRate) noexcept
{
    return std::exp(-6.907755 / (seconds * rate));
}

// The per-sample multiplier of an exponential envelope with time constant `seconds`.
inline double timeConstantFactor(double seconds, double rate = kFactoryRate) noexcept
{
    return std::exp(-1.0 / (seconds * rate));
}

inline double noteHz(double note) noexcept { return 440.0 * std::exp2((note - 69.0) / 12.0); }

// The frequency nearest to hz that makes a whole number (at least one) of cycles in
// `loopLength` samples, so an oscillator at it repeats exactly over the loop.
inline double snapToLoop(double hz, std::int64_t loopLength) noexcept
{
    const double len = static_cast<double>(std::max<std::int64_t>(loopLength, 1));
    return static_cast<double>(std::max<std::int64_t>(nearest(hz * len / kFactoryRate), 1)) * kFactoryRate / len;
}

// The pan angle (0 fully left .. pi/2 fully right) of place `place` of a section of `players`
// places: evenly from 0.15 to 0.85 of the way across, so the section sits centred and every
// player reaches both channels (hard-panned outer players leave the channels only the centre in
// common, and their detuned beating with each other can outweigh it). One player sits centred.
inline double sectionAngle(int place, int players) noexcept
{
    if (players < 2)
        return std::numbers::pi / 4.0;
    return (place * 0.7 / (players - 1) + 0.15) * std::numbers::pi / 2.0;
}

// How many cents `actualHz` lies above `nominalHz` (a zone's fineCents after snapping).
inline double centsAbove(double actualHz, double nominalHz) noexcept { return 1200.0 * std::log2(actualHz / nominalHz); }

} // namespace orrery::dsp::detail
