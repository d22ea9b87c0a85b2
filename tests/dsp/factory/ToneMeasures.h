#pragma once
// Measurements of rendered factory zones for the category tests: the level of one frequency
// in a stretch of samples, the whole level of a harmonic with its vibrato sidebands over a
// loop, the level of a narrow band, and the correlation of two channels.
#include "dsp/sample/SampleZone.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

namespace orrery::test::factory {

// The amplitude of a sine at hz in x[from, from + count), Hann-windowed when `hann` (for a
// stretch that does not hold whole cycles), rectangular otherwise (a whole loop, where every
// component that repeats with the loop falls on its own line).
inline double toneLevel(const std::vector<float>& x, std::int64_t from, std::int64_t count, double hz, bool hann = true)
{
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * hz / 48000.0);
    std::complex<double> rot(1.0, 0.0), sum;
    double weight = 0.0;
    for (std::int64_t i = 0; i < count; ++i) {
        const double w = hann ? 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / static_cast<double>(count))
                              : 1.0;
        sum += w * static_cast<double>(x[static_cast<std::size_t>(from + i)]) * rot;
        weight += w;
        rot *= step;
        if ((i & 1023) == 1023)
            rot /= std::abs(rot);   // keep the rotation on the unit circle
    }
    return 2.0 * std::abs(sum) / weight;
}

// The level of a harmonic at hz over a zone's whole loop (mono: the left channel, or the mean
// of both), its vibrato and tremolo sidebands at multiples of sidebandHz included.
inline double harmonicLevel(const dsp::SampleZone& z, double hz, double sidebandHz, int sidebands = 6)
{
    const std::int64_t count = z.loopEnd - z.loopStart;
    std::vector<float> mono(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(z.loopStart + i);
        mono[static_cast<std::size_t>(i)] = z.right.empty() ? z.left[k] : 0.5f * (z.left[k] + z.right[k]);
    }
    double power = 0.0;
    for (int j = -sidebands; j <= sidebands; ++j) {
        const double a = toneLevel(mono, 0, count, hz + j * sidebandHz, false);
        power += a * a;
    }
    return std::sqrt(power);
}

// The root-sum-square of the one-second lines within relativeWidth of centreHz, over
// x[from, from + 48000).
inline double bandLevel(const std::vector<float>& x, std::int64_t from, std::int64_t count, double centreHz,
                        double relativeWidth)
{
    const double binHz = 48000.0 / static_cast<double>(count);
    double power = 0.0;
    const auto lo = static_cast<std::int64_t>(std::ceil(centreHz * (1.0 - relativeWidth) / binHz));
    const auto hi = static_cast<std::int64_t>(std::floor(centreHz * (1.0 + relativeWidth) / binHz));
    for (std::int64_t k = lo; k <= hi; ++k) {
        const double a = toneLevel(x, from, count, static_cast<double>(k) * binHz, false);
        power += a * a;
    }
    return std::sqrt(power);
}

// The correlation coefficient of two channels over [from, to).
inline double correlation(const std::vector<float>& a, const std::vector<float>& b, std::int64_t from, std::int64_t to)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::int64_t i = from; i < to; ++i) {
        const double x = a[static_cast<std::size_t>(i)], y = b[static_cast<std::size_t>(i)];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return ab / std::sqrt(aa * bb + 1e-300);
}

} // namespace orrery::test::factory
