/*
 * Layers decaying noise and pitch-bent sines into double buffers, shapes whole buffers in place
 * and copies them into a zone. addNoise and addDrumModes add to what the buffer already holds and
 * stay within its size, while saturate and dcBlock rewrite it, so these two belong after the
 * layers they are to cover. Filters, phases and envelopes start afresh in each call; only the Rng
 * carries state from one noise layer to the next.
 */
#include "dsp/factory/percussion/PercussionKit.h"

#include "dsp/SinTable.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/DcBlocker.h"
#include "dsp/factory/kit/KitMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orrery::dsp::detail::percussion {

namespace {

// trunc(x) as a sample count: 0 for a negative or non-finite x.
std::int64_t samplesOf(double x) noexcept
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(x > 0.0))
        return 0;
    // The cap keeps the cast inside the int64 range; callers then cut the count to the buffer.
    return static_cast<std::int64_t>(std::min(x, 9.0e15));
}

} // namespace

void addNoise(std::vector<double>& buffer, Rng& rng, std::int64_t start, double decay, double amp, double bandHz,
              double bandQ, double highPassHz, double attackMs)
{
    const bool highPassed = highPassHz > 0.0;
    const bool bandPassed = bandHz > 0.0;
    Biquad highPass = highPassed ? Biquad::highPass(highPassHz, 0.7) : Biquad {};
    Biquad bandPass = bandPassed ? Biquad::bandPass(bandHz, bandQ) : Biquad {};
    // The band's loudness follows the Q the band-pass is designed with, which is never below
    // 0.01, so a zero or negative Q cannot turn the gain into NaN.
    const double bandGain = std::sqrt(std::max(bandQ, 0.01)) * 1.5;

    const double e = std::exp(-1.0 / (decay * kFactoryRate));
    const double a = std::exp(-1.0 / (attackMs * 0.001 * kFactoryRate));
    const auto size = static_cast<std::int64_t>(buffer.size());
    // After nine time constants the envelope is at e^-9, about -78 dB. A decay of 0.006 s gives
    // about 2593 samples unless the buffer ends sooner.
    const std::int64_t n = std::min(samplesOf(decay * kFactoryRate * 9.0) + 1, size - start);
    // A negative start can still give a positive n, so it needs its own test before the pointer is
    // formed.
    if (n <= 0 || start < 0)
        return;

    double env = 1.0, att = 1.0;
    double* out = buffer.data() + start;
    for (std::int64_t k = 0; k < n; ++k) {
        double x = 2.0 * rng.uniform() - 1.0;
        if (highPassed)
            x = highPass.process(x);
        if (bandPassed)
            x = bandPass.process(x) * bandGain;
        // att starts at 1, so the first sample adds nothing and the burst begins without a step.
        out[k] += amp * env * (1.0 - att) * x;
        env *= e;
        att *= a;
    }
}

void addDrumModes(std::vector<double>& buffer, const DrumHead& head)
{
    const auto size = static_cast<std::int64_t>(buffer.size());
    const double bendFactor = std::exp(-1.0 / (head.bendMs * 48.0));
    const double attackFactor = std::exp(-1.0 / (head.attackMs * 48.0));
    for (const DrumMode& m : head.modes) {
        const double f = m.ratio * head.baseHz;
        if (f > 21600.0)
            continue;
        // 6.907755 is ln 1000, so the amplitude falls to a thousandth, 60 dB, over m.decay
        // seconds. The cut at 1.6 decays therefore comes at -96 dB.
        const double k = std::exp(-6.907755 / (m.decay * kFactoryRate));
        const std::int64_t n = std::min(size, samplesOf(m.decay * kFactoryRate * 1.6));
        if (n < 1)
            continue;
        double a = m.amp, phase = 0.0, bend = 1.0, s = 1.0;
        for (std::int64_t i = 0; i < n; ++i) {
            buffer[static_cast<std::size_t>(i)] += (1.0 - s) * a * fastSinCycles(phase);
            // With f = 100 Hz and bendDepth 0.5 the mode starts at 150 Hz and is near 118 Hz after
            // one bendMs.
            phase = wrapPhase(phase + f * (1.0 + head.bendDepth * bend) / kFactoryRate);
            a *= k;
            bend *= bendFactor;
            s *= attackFactor;
        }
    }
}

void saturate(std::vector<double>& buffer, double drive) noexcept
{
    for (double& x : buffer)
        x = softClip(x * drive);
}

void dcBlock(std::vector<double>& buffer) noexcept
{
    // A fresh blocker per call keeps the left and right channels from sharing filter state.
    DcBlocker blocker;   // 0.9995
    for (double& x : buffer)
        x = blocker.process(x);
}

double onePoleCoefficient(double hz) noexcept
{
    return 1.0 - std::exp(-2.0 * std::numbers::pi * hz / kFactoryRate);
}

void monoOutput(SampleZone& zone, const std::vector<double>& buffer)
{
    zone.left.assign(buffer.begin(), buffer.end());
    // Clearing matters when the zone already held a right channel, which would otherwise stay
    // beside the new left one.
    zone.right.clear();
}

void stereoOutput(SampleZone& zone, const std::vector<double>& left, const std::vector<double>& right)
{
    zone.left.assign(left.begin(), left.end());
    zone.right.assign(right.begin(), right.end());
}

} // namespace orrery::dsp::detail::percussion
