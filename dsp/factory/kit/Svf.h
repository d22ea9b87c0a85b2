#pragma once
// The state-variable filter of the factory renderers (trapezoidal integrators): one state
// pair, a low-pass and a band-pass output. Renderers that sweep the cutoff recompute the
// coefficients every 16 samples and keep the state running.
#include <cmath>
#include <numbers>

namespace orrery::dsp::detail {

struct Svf {
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;   // all zero until set: the filter passes nothing
    double ic1 = 0.0, ic2 = 0.0;

    struct Out {
        double low;
        double band;
    };

    // The integrator gain of a cutoff at the factory rate: tan(pi fc / 48000) with fc limited
    // to 5 .. 23520 Hz (non-finite counts as 5 Hz). Callers with a lower ceiling clamp first.
    static double gainFor(double cutoffHz) noexcept
    {
        if (!(cutoffHz >= 5.0))
            cutoffHz = 5.0;
        if (cutoffHz > 23520.0)
            cutoffHz = 23520.0;
        return std::tan(std::numbers::pi * cutoffHz / 48000.0);
    }

    // g from gainFor, k = 1 / Q (the damping).
    void set(double g, double k) noexcept
    {
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    void setCutoff(double cutoffHz, double k) noexcept { set(gainFor(cutoffHz), k); }

    Out process(double x) noexcept
    {
        const double d = x - ic2;
        const double band = a1 * ic1 + a2 * d;
        const double low = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0 * band - ic1;
        ic2 = 2.0 * low - ic2;
        return { low, band };
    }
};

} // namespace orrery::dsp::detail
