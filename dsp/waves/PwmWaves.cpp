#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

#include <algorithm>
#include <cmath>

// Pulse-width waves: scanning one of these tables while a note plays gives pulse-width
// modulation and its relatives. Every generator depends only on (j, pos).
namespace orrery::dsp::detail {
namespace {

void classic(int, double pos, Spectrum& s) { pulsePartials(s, 0.03 + 0.94 * pos, 1.0); }

// The ramp minus the same ramp read at t + d: a pulse that is high during the last fraction d.
void sawPwm(int, double pos, Spectrum& s)
{
    sawPartials(s, 1.0, 0.0);
    sawPartials(s, -1.0, 0.02 + 0.48 * pos);
}

void pulseTriangle(int, double pos, Spectrum& s)
{
    const double w = 0.03 + 0.47 * pos;
    s.fromTime([w](double t) { return triangleShape(t) - triangleShape(w + t); });
}

void doublePulse(int, double pos, Spectrum& s)
{
    const double d = 0.12 + 0.38 * pos;
    s.fromTime([d](double t) { return std::min(frac(t), frac(t - d)) < 0.12 ? 1.0 : -0.6; });
}

void softPwm(int, double pos, Spectrum& s)
{
    pulsePartials(s, 0.5 - 0.44 * pos, 1.0);
    twoPoleRollOff(s, 24.0);
}

void sineWidth(int, double pos, Spectrum& s)
{
    const double a = 1.0 - 0.9 * pos;
    s.fromTime([a](double t) { return t < a ? std::sin(kTwoPi * t / a) : 0.0; });
}

// A pulse plus a second pulse one octave up, built at half the harmonics and moved onto the
// even ones.
void stacked(int, double pos, Spectrum& s)
{
    pulsePartials(s, 0.5 - 0.35 * pos, 0.7);
    Spectrum octave {};
    pulsePartials(octave, 0.3 + 0.2 * pos, 0.5, Spectrum::kMaxHarmonic / 2);
    for (int m = 1; m <= Spectrum::kMaxHarmonic / 2; ++m) {
        s.re[static_cast<std::size_t>(2 * m)] += octave.re[static_cast<std::size_t>(m)];
        s.im[static_cast<std::size_t>(2 * m)] += octave.im[static_cast<std::size_t>(m)];
    }
}

void narrowScan(int, double pos, Spectrum& s) { pulsePartials(s, 0.15 * std::pow(0.04, pos), 1.0); }

} // namespace

void addPwmWaves(Builder& b)
{
    constexpr const char* kCategory = "PWM";
    b.add("pwm/classic",        "Classic PWM",    kCategory, 24, classic);
    b.add("pwm/saw_pwm",        "Saw PWM",        kCategory, 16, sawPwm);
    b.add("pwm/pulse_triangle", "Pulse Triangle", kCategory, 16, pulseTriangle);
    b.add("pwm/double_pulse",   "Double Pulse",   kCategory, 16, doublePulse);
    b.add("pwm/soft_pwm",       "Soft PWM",       kCategory, 16, softPwm);
    b.add("pwm/sine_width",     "Sine Width",     kCategory, 16, sineWidth);
    b.add("pwm/stacked",        "Stacked PWM",    kCategory, 16, stacked);
    b.add("pwm/narrow_scan",    "Narrow Scan",    kCategory, 16, narrowScan);
}

} // namespace orrery::dsp::detail
