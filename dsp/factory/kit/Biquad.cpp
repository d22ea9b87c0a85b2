/*
 * Turns a frequency plus a Q, gain or decay time into the coefficients of a second-order section.
 * Every design takes its angle from omegaOf, which keeps it strictly between 0 and pi, and the
 * Q-based ones bound Q through qOf. Dividing by a0 gives the leading 1 that process() leaves out.
 */
#include "dsp/factory/kit/Biquad.h"

#include "dsp/factory/ZoneBuilder.h"

#include <cmath>
#include <numbers>

namespace orrery::dsp::detail {

namespace {

constexpr double kMinHz = 1.0;
constexpr double kMaxHz = 23520.0;   // 0.49 of the factory rate
constexpr double kMinQ = 0.01;

double omegaOf(double hz) noexcept
{
    // Negated so that NaN, which fails the comparison, also becomes kMinHz.
    if (!(hz >= kMinHz))
        hz = kMinHz;
    if (hz > kMaxHz)
        hz = kMaxHz;
    return 2.0 * std::numbers::pi * hz / kFactoryRate;
}

double qOf(double q) noexcept { return q >= kMinQ ? q : kMinQ; }

} // namespace

Biquad Biquad::lowPass(double hz, double q) noexcept
{
    const double w = omegaOf(hz);
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * qOf(q));
    const double a0 = 1.0 + alpha;
    Biquad s;
    s.b0 = (1.0 - c) / (2.0 * a0);
    s.b1 = (1.0 - c) / a0;
    s.b2 = s.b0;
    s.a1 = -2.0 * c / a0;
    s.a2 = (1.0 - alpha) / a0;
    return s;
}

Biquad Biquad::highPass(double hz, double q) noexcept
{
    const double w = omegaOf(hz);
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * qOf(q));
    const double a0 = 1.0 + alpha;
    Biquad s;
    s.b0 = (1.0 + c) / (2.0 * a0);
    s.b1 = -(1.0 + c) / a0;
    s.b2 = s.b0;
    s.a1 = -2.0 * c / a0;
    s.a2 = (1.0 - alpha) / a0;
    return s;
}

Biquad Biquad::bandPass(double hz, double q) noexcept
{
    const double w = omegaOf(hz);
    const double alpha = std::sin(w) / (2.0 * qOf(q));
    const double a0 = 1.0 + alpha;
    Biquad s;
    s.b0 = alpha / a0;
    s.b1 = 0.0;
    s.b2 = -alpha / a0;
    s.a1 = -2.0 * std::cos(w) / a0;
    s.a2 = (1.0 - alpha) / a0;
    return s;
}

Biquad Biquad::peaking(double hz, double q, double gainDb) noexcept
{
    const double w = omegaOf(hz);
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * qOf(q));
    // The gain at the centre is a * a, hence 40 rather than 20: 12 dB gives a = 1.995 and a gain
    // of 3.98.
    const double a = std::pow(10.0, (std::isfinite(gainDb) ? gainDb : 0.0) / 40.0);
    const double a0 = 1.0 + alpha / a;
    Biquad s;
    s.b0 = (1.0 + alpha * a) / a0;
    s.b1 = -2.0 * c / a0;
    s.b2 = (1.0 - alpha * a) / a0;
    s.a1 = -2.0 * c / a0;
    s.a2 = (1.0 - alpha / a) / a0;
    return s;
}

Biquad Biquad::resonator(double hz, double decaySeconds) noexcept
{
    const double c = std::cos(omegaOf(hz));
    // 6.907755 is ln 1000, so r raised to the decay's sample count is 0.001, or -60 dB: 0.5 s is
    // 24000 samples and r = 0.999712.
    const double r = decaySeconds > 0.0 ? std::exp(-6.907755 / (decaySeconds * kFactoryRate)) : 0.0;
    Biquad s;
    // Half of 1 - a2, as in bandPass, which holds the peak gain at 1.
    s.b0 = (1.0 - r * r) / 2.0;
    s.b1 = 0.0;
    s.b2 = -s.b0;
    s.a1 = -2.0 * r * c;
    s.a2 = r * r;
    return s;
}

} // namespace orrery::dsp::detail
