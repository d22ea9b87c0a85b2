#pragma once
// Measurements that check a rendered factory source against what its design states: sources
// rendered once per test process and shared, a mean power spectrum with the power of a band and
// its strongest line, the pitch of a moving or steady tone, and where a source's noise comes
// from in its zone's generator.
#include "dsp/Fft.h"
#include "dsp/factory/Rng.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/sample/SampleZone.h"
#include "dsp/sample/SoundSource.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <deque>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orrery::test::factory::measure {

constexpr double kRate = 48000.0;

// A source rendered through its registered build function, once per process: the checks that
// measure the same source share one rendering. The last eight sources are kept; a reference
// stays valid until a ninth is rendered.
inline const dsp::SoundSource& renderedSource(std::string_view id)
{
    static std::deque<std::pair<std::string, dsp::SoundSource>> cache;
    for (const auto& [cachedId, source] : cache)
        if (cachedId == id)
            return source;
    if (cache.size() == 8)
        cache.pop_front();
    cache.emplace_back(std::string(id), renderFactorySource(id, 5));
    return cache.back().second;
}

// The zone of a source at a root, or null.
inline const dsp::SampleZone* zoneAtRoot(const dsp::SoundSource& s, int root)
{
    for (const dsp::SampleZone& z : s.zones)
        if (z.rootNote == root)
            return &z;
    return nullptr;
}

inline std::vector<double> samplesOf(const std::vector<float>& ch) { return { ch.begin(), ch.end() }; }

// Left, or the mean of both channels.
inline std::vector<double> monoOf(const dsp::SampleZone& z)
{
    std::vector<double> x(z.left.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = z.right.empty() ? z.left[i] : 0.5 * (double(z.left[i]) + z.right[i]);
    return x;
}

// Where a zone's loop holds the sample at position p of its cycle: a loop made from a cycle
// tiled from sample 0 (or made periodic over it) holds position p at every p + k length, once
// within [loopStart, loopEnd).
inline std::size_t loopIndex(const dsp::SampleZone& z, std::int64_t p)
{
    const std::int64_t length = z.loopEnd - z.loopStart;
    return static_cast<std::size_t>(z.loopStart + ((p - z.loopStart) % length + length) % length);
}

// The normalised correlation of `shape` with a channel's loop from cycle position `at` on.
template <typename Sample>
double loopMatch(const std::vector<Sample>& channel, const dsp::SampleZone& z, std::int64_t at, const std::vector<double>& shape)
{
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (std::size_t j = 0; j < shape.size(); ++j) {
        const double x = static_cast<double>(channel[loopIndex(z, at + static_cast<std::int64_t>(j))]);
        xy += x * shape[j];
        xx += x * x;
        yy += shape[j] * shape[j];
    }
    return xy / std::sqrt(xx * yy + 1e-300);
}

// The mean power spectrum of x[from, to) in Hann windows of n points (a power of two),
// half overlapping; a stretch shorter than one window is zero-padded.
struct Spectrum {
    std::vector<double> power;
    double binHz = 1.0;

    double bin(double hz) const { return hz / binHz; }

    // The summed power of the bins in [loHz, hiHz].
    double band(double loHz, double hiHz) const
    {
        const auto lo = static_cast<std::size_t>(std::max(0.0, std::ceil(bin(loHz))));
        const auto hi = std::min(power.size() - 1, static_cast<std::size_t>(std::floor(bin(hiHz))));
        double sum = 0.0;
        for (std::size_t k = lo; k <= hi; ++k)
            sum += power[k];
        return sum;
    }

    double bandDb(double loHz, double hiHz) const { return 10.0 * std::log10(band(loHz, hiHz) + 1e-300); }

    // The frequency of the largest bin in [loHz, hiHz], refined by a parabola through the log
    // powers around it.
    double peakHz(double loHz, double hiHz) const
    {
        const auto lo = static_cast<std::size_t>(std::max(1.0, std::ceil(bin(loHz))));
        const auto hi = std::min(power.size() - 2, static_cast<std::size_t>(std::floor(bin(hiHz))));
        std::size_t best = lo;
        for (std::size_t k = lo; k <= hi; ++k)
            if (power[k] > power[best])
                best = k;
        const double a = std::log(power[best - 1] + 1e-300), b = std::log(power[best] + 1e-300),
                     c = std::log(power[best + 1] + 1e-300);
        const double den = a - 2.0 * b + c;
        const double delta = std::abs(den) > 1e-12 ? std::clamp(0.5 * (a - c) / den, -0.5, 0.5) : 0.0;
        return (static_cast<double>(best) + delta) * binHz;
    }
};

inline Spectrum spectrumOf(const std::vector<double>& x, std::size_t from, std::size_t to, int n)
{
    const dsp::detail::FFT* fft = dsp::detail::FFT::get(n);
    Spectrum s;
    s.binHz = kRate / n;
    s.power.assign(static_cast<std::size_t>(n / 2), 0.0);
    std::vector<std::complex<double>> bins(static_cast<std::size_t>(n));
    int windows = 0;
    for (std::size_t start = from; windows == 0 || start + static_cast<std::size_t>(n) <= to; start += static_cast<std::size_t>(n / 2)) {
        for (int i = 0; i < n; ++i) {
            const std::size_t k = start + static_cast<std::size_t>(i);
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
            bins[static_cast<std::size_t>(i)] = k < to ? w * x[k] : 0.0;
        }
        fft->transform(bins.data(), false);
        for (std::size_t k = 0; k < s.power.size(); ++k)
            s.power[k] += std::norm(bins[k]);
        ++windows;
    }
    for (double& p : s.power)
        p /= windows;
    return s;
}

inline double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

// x through `passes` Butterworth low-passes at hz.
inline std::vector<double> lowPassed(std::vector<double> x, double hz, int passes = 2)
{
    for (int p = 0; p < passes; ++p) {
        dsp::detail::Biquad f = dsp::detail::Biquad::lowPass(hz, std::numbers::sqrt2 / 2.0);
        for (double& v : x)
            v = f.process(v);
    }
    return x;
}

// The times (seconds, interpolated) at which x rises through zero in [fromSeconds, toSeconds).
inline std::vector<double> risingZeros(const std::vector<double>& x, double fromSeconds, double toSeconds)
{
    std::vector<double> t;
    const auto from = std::max<std::size_t>(static_cast<std::size_t>(fromSeconds * kRate), 1);
    const auto to = std::min(x.size(), static_cast<std::size_t>(toSeconds * kRate));
    for (std::size_t i = from; i < to; ++i)
        if (x[i - 1] < 0.0 && x[i] >= 0.0)
            t.push_back((static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i])) / kRate);
    return t;
}

// The mean frequency of a tone whose pitch moves, counted over whole cycles: from the first to
// the last rising zero in [fromSeconds, toSeconds), and the design's mean over the same span from
// its phase in cycles.
struct MeanPitch {
    double measuredHz = 0.0;
    double designHz = 0.0;
};

template <typename Phase>
MeanPitch meanPitch(const std::vector<double>& x, double fromSeconds, double toSeconds, Phase cyclesAt)
{
    const std::vector<double> t = risingZeros(x, fromSeconds, toSeconds);
    if (t.size() < 2)
        return {};
    const double span = t.back() - t.front();
    return { static_cast<double>(t.size() - 1) / span, (cyclesAt(t.back()) - cyclesAt(t.front())) / span };
}

// The frequency of the periodic tone around sample `centre`, near guessHz: the lag, within 15 %
// of the guessed period, at which a 0.1 s stretch best matches itself, refined by a parabola.
inline double periodicHz(const std::vector<double>& x, std::size_t centre, double guessHz)
{
    constexpr std::size_t kHalf = 2400;
    auto match = [&](int lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t i = centre - kHalf; i < centre + kHalf; ++i) {
            const double a = x[i], b = x[i + static_cast<std::size_t>(lag)];
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        return xy / std::sqrt(xx * yy + 1e-300);
    };
    const int lo = static_cast<int>(kRate / guessHz / 1.15), hi = static_cast<int>(kRate / guessHz * 1.15);
    int best = lo;
    double bestMatch = -2.0;
    for (int lag = lo; lag <= hi; ++lag)
        if (const double m = match(lag); m > bestMatch) {
            bestMatch = m;
            best = lag;
        }
    const double a = match(best - 1), c = match(best + 1);
    const double den = a - 2.0 * bestMatch + c;
    const double delta = std::abs(den) > 1e-12 ? std::clamp(0.5 * (a - c) / den, -0.5, 0.5) : 0.0;
    return kRate / (static_cast<double>(best) + delta);
}

// ---- where a source's noise comes from ------------------------------------------------------------

// The generator after `draws` more draws.
inline dsp::detail::Rng advanced(dsp::detail::Rng rng, std::int64_t draws)
{
    for (std::int64_t i = 0; i < draws; ++i)
        rng.next();
    return rng;
}

// `count` bipolar draws, as floats, after skipping `skip` draws of rng.
inline std::vector<float> drawnNoise(dsp::detail::Rng rng, std::int64_t skip, std::int64_t count)
{
    rng = advanced(rng, skip);
    std::vector<float> w(static_cast<std::size_t>(count));
    for (float& v : w)
        v = static_cast<float>(2.0 * rng.uniform() - 1.0);
    return w;
}

// How a channel follows a table of noise that is read at sample i as table[i mod size]: the
// correlation of the channel's second difference with the table at lags 0 and -1, and the
// spread of that correlation at acausal lags, where the table cannot reach the channel. The
// second difference takes out most of the channel's tones and rumble but keeps the noise's
// direct path (the first sample of the response of the filters it goes through), so a channel
// made from this table follows it at lag 0 and not at lag -1. Had the channel's noise been
// drawn one draw later, the correlation would move to lag -1; one draw earlier, it would be
// gone from lag 0.
struct NoiseFollow {
    double atZero = 0.0;
    double atMinusOne = 0.0;
    double spread = 0.0;   // RMS over lags -400 ... -200

    double zeroScore() const { return std::abs(atZero) / spread; }
    double minusOneScore() const { return std::abs(atMinusOne) / spread; }
};

inline NoiseFollow noiseFollow(const std::vector<float>& channel, const std::vector<float>& table, std::int64_t from,
                               std::int64_t count, const std::vector<double>& linesHz = {})
{
    const auto size = static_cast<std::int64_t>(table.size());
    std::vector<double> d(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const auto n = static_cast<std::size_t>(from + i);
        d[static_cast<std::size_t>(i)] = double(channel[n]) - 2.0 * channel[n - 1] + channel[n - 2];
    }
    // Steady lines that make whole cycles in the stretch: taken out whole.
    for (const double hz : linesHz) {
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * hz / kRate);
        std::complex<double> a, rot = 1.0;
        for (std::int64_t i = 0; i < count; ++i, rot *= step)
            a += d[static_cast<std::size_t>(i)] * rot;
        a *= 2.0 / static_cast<double>(count);
        rot = 1.0;
        for (std::int64_t i = 0; i < count; ++i, rot *= step)
            d[static_cast<std::size_t>(i)] -= std::real(a * std::conj(rot));
    }
    auto at = [&](std::int64_t lag) {
        double sum = 0.0;
        for (std::int64_t i = 0; i < count; ++i)
            sum += d[static_cast<std::size_t>(i)] * table[static_cast<std::size_t>(((from + i - lag) % size + size) % size)];
        return sum;
    };
    NoiseFollow f;
    f.atZero = at(0);
    f.atMinusOne = at(-1);
    double sq = 0.0;
    int lags = 0;
    for (std::int64_t lag = -400; lag < -200; lag += 4, ++lags) {
        const double c = at(lag);
        sq += c * c;
    }
    f.spread = std::sqrt(sq / lags);
    return f;
}

} // namespace orrery::test::factory::measure
