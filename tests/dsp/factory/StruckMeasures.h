#pragma once
// Measurements of struck, decaying one-shots (keys, mallets, bells): a partial's level and its
// decay time, its frequency, and where a zone's energy sits in the spectrum. Shared by the Keys
// and Mallets & Bells tests.
#include "dsp/Fft.h"
#include "dsp/sample/SampleZone.h"
#include "tests/dsp/factory/kit/KitTestTools.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace orrery::test::factory::struck {

constexpr double kRate = 48000.0;

// The zone as doubles: left, or the mean of both channels.
inline std::vector<double> monoOf(const dsp::SampleZone& z)
{
    std::vector<double> x(z.left.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = z.right.empty() ? z.left[i] : 0.5 * (double(z.left[i]) + z.right[i]);
    return x;
}

inline std::vector<double> channelOf(const std::vector<float>& ch) { return { ch.begin(), ch.end() }; }

// The amplitude of a sine at hz in a Hann window of `seconds` centred at `atSeconds` (a unit
// sine reads 1). The window must fit after the start: atSeconds >= seconds / 2.
inline double amplitudeAt(const std::vector<double>& x, double hz, double atSeconds, double seconds = 0.25)
{
    const auto len = static_cast<std::size_t>(seconds * kRate);
    const auto centre = static_cast<std::size_t>(atSeconds * kRate);
    const std::size_t from = centre > len / 2 ? centre - len / 2 : 0;
    std::complex<double> sum;
    double weights = 0.0;
    for (std::size_t i = 0; i < len && from + i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(len));
        const double t = static_cast<double>(from + i);
        sum += w * x[from + i] * std::polar(1.0, -2.0 * std::numbers::pi * hz * t / kRate);
        weights += w;
    }
    return weights > 0.0 ? 2.0 * std::abs(sum) / weights : 0.0;
}

// The time a partial at hz takes to fall by 60 dB, from its levels at t1 and t2.
inline double decaySeconds(const std::vector<double>& x, double hz, double t1, double t2)
{
    const double db = 20.0 * std::log10(amplitudeAt(x, hz, t2) / amplitudeAt(x, hz, t1));
    return -60.0 * (t2 - t1) / db;
}

// The frequency of the partial near `guess`, measured over [fromSeconds, toSeconds).
// Windows of 0.1 s: partials a few tens of Hz apart stay apart.
inline double partialHz(const std::vector<double>& x, double guess, double fromSeconds, double toSeconds)
{
    const auto to = std::min(x.size(), static_cast<std::size_t>(toSeconds * kRate));
    return dsp::detail::kittest::toneHz(x, static_cast<std::size_t>(fromSeconds * kRate), to, guess, 4800);
}

inline double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

// The share of the power of x[from, from + 8192) (Hann-windowed) that lies above aboveHz.
inline double powerShareAbove(const std::vector<double>& x, double fromSeconds, double aboveHz)
{
    constexpr std::size_t kLen = 8192;
    const auto from = static_cast<std::size_t>(fromSeconds * kRate);
    std::vector<std::complex<double>> bins(kLen);
    for (std::size_t i = 0; i < kLen; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / kLen);
        bins[i] = w * (from + i < x.size() ? x[from + i] : 0.0);
    }
    dsp::detail::FFT::get(static_cast<int>(kLen))->transform(bins.data(), false);
    double above = 0.0, total = 0.0;
    for (std::size_t k = 1; k < kLen / 2; ++k) {
        const double p = std::norm(bins[k]);
        above += static_cast<double>(k) * kRate / kLen > aboveHz ? p : 0.0;
        total += p;
    }
    return total > 0.0 ? above / total : 0.0;
}

} // namespace orrery::test::factory::struck
