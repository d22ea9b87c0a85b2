/*
 * Each mode becomes one or two decaying sines summed in a scratch buffer, which then gets its
 * attack ramp, then the filtered noise burst, and last is scaled and added to the caller's
 * samples. Working in a separate buffer keeps the ramp off whatever the output already holds, so
 * several strikes can be layered in one output.
 */
#include "dsp/factory/kit/Modal.h"

#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/Biquad.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace orrery::dsp::detail {

namespace {

// trunc(x) as a sample count, 0 for a negative or non-finite x.
std::int64_t countOf(double x) noexcept
{
    if (!(x > 0.0))
        return 0;
    return static_cast<std::int64_t>(std::min(x, 9.0e15));
}

void addPartial(std::vector<double>& b, double f, double amplitude, double decay, double brightness)
{
    // Written as negated comparisons so that a NaN frequency or amplitude is skipped too.
    if (!(f >= 15.0 && f <= 21600.0) || !(amplitude > 0.0))
        return;
    const auto n = static_cast<std::int64_t>(b.size());
    const double r = std::exp(-6.907755 / (std::max(decay, 0.002) * kFactoryRate));
    const double w = 2.0 * std::numbers::pi * f / kFactoryRate;
    // The unlimited decay sets the length: a partial of decay 0 still lasts 16 samples.
    const double cut = decay * kFactoryRate * 1.8;
    const std::int64_t whole = std::isnan(cut) ? -16 : (cut < 0.0 ? -countOf(-cut) : countOf(cut));
    // A decay of 1 s gives 86400 + 16 = 86416 samples, by which point the partial is 108 dB down;
    // a NaN decay gives -16 + 16 = 0. The clamp to n keeps the writes inside b.
    const std::int64_t len = std::clamp<std::int64_t>(whole + 16, 0, n);
    const double weighted = amplitude / (1.0 + (f / brightness) * (f / brightness));
    if (!std::isfinite(weighted))
        return;
    // Each sample turns the phasor by w and shrinks it by r; its imaginary part starts at 0, so a
    // partial enters without a step.
    const std::complex<double> step = r * std::complex<double>(std::cos(w), std::sin(w));
    std::complex<double> phasor(weighted, 0.0);
    for (std::int64_t i = 0; i < len; ++i) {
        b[static_cast<std::size_t>(i)] += phasor.imag();
        phasor *= step;
    }
}

} // namespace

void addModal(double* out, std::int64_t n, double f0, const std::vector<Mode>& modes, const Strike& strike, Rng& rng,
              double gain)
{
    if (n <= 0)
        return;
    std::vector<double> b(static_cast<std::size_t>(n), 0.0);
    for (const Mode& m : modes) {
        const double f = f0 * m.ratio;
        if (m.beat > 0.0) {
            // With f = 440 and beat = 2 the pair lies at 439 and 441 Hz. The shares add up to the
            // mode's full amplitude, and the upper one dies sooner, so the beating fades as the
            // note rings.
            addPartial(b, f - m.beat / 2.0, 0.55 * m.amp, m.decay, strike.brightness);
            addPartial(b, f + m.beat / 2.0, 0.45 * m.amp, 0.92 * m.decay, strike.brightness);
        } else {
            addPartial(b, f, m.amp, m.decay, strike.brightness);
        }
    }

    // An attackMs of 3 gives a time constant of 48 samples and a ramp over the first 384.
    const double attackSamples = strike.attackMs * 0.001 * kFactoryRate / 3.0;
    const double tau = attackSamples > 1.0 ? attackSamples : 1.0;
    const std::int64_t attack = std::min<std::int64_t>(n, countOf(8.0 * tau));
    for (std::int64_t i = 0; i < attack; ++i)
        b[static_cast<std::size_t>(i)] *= 1.0 - std::exp(-static_cast<double>(i) / tau);

    // Added after the attack shaping, so the click of the burst is not slowed by it.
    if (strike.noise > 0.0) {
        Biquad band = Biquad::bandPass(std::clamp(strike.noiseFreq, 1.0, 23520.0), strike.noiseQ);
        const double decaySamples = strike.noiseDecayMs * 0.001 * kFactoryRate;
        const double tauN = decaySamples > 1e-9 ? decaySamples : 1e-9;
        // A noiseDecayMs of 10 gives tauN = 480 and 3841 draws unless n is smaller, so a shorter
        // buffer can also leave rng at a different place.
        const std::int64_t burst = std::min<std::int64_t>(countOf(8.0 * tauN) + 1, n);
        for (std::int64_t i = 0; i < burst; ++i) {
            const double v = 2.0 * rng.uniform() - 1.0;
            const double y = band.process(v);
            const double t = static_cast<double>(i);
            b[static_cast<std::size_t>(i)] += 3.0 * strike.noise * (1.0 - std::exp(-t / 6.0)) * std::exp(-t / tauN) * y;
        }
    }

    for (std::int64_t i = 0; i < n; ++i)
        out[i] += gain * b[static_cast<std::size_t>(i)];
}

} // namespace orrery::dsp::detail
