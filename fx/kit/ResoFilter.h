#pragma once
// The resonant filter core of the Synth, Auto and Envelope Filters and the Wah-Wah: a
// state-variable filter of one or two second-order stages whose integrators saturate softly
// (3 tanh(s / 3)), so even a self-oscillating setting stays bounded. One channel per object;
// the owner sets the coefficients directly (per control tick) and calls process per sample.
#include "fx/kit/FxMath.h"
#include "fx/kit/SaturationCurves.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {

struct ResoStage {
    float g = 0.0f, k = 1.4142135f;
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1 = 0.0f, ic2 = 0.0f;
    float low = 0.0f, band = 0.0f, high = 0.0f; // the latest outputs

    // g = tan(pi f / rate), k = 1 / Q.
    void set(float newG, float newK) noexcept
    {
        g = newG;
        k = newK;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    void clear() noexcept { ic1 = ic2 = low = band = high = 0.0f; }

    // Runs one sample and stores the low, band and high outputs.
    void tick(float x) noexcept
    {
        const float v = x - ic2;
        band = a1 * ic1 + a2 * v;
        low = ic2 + a2 * ic1 + a3 * v;
        ic1 = flush(3.0f * tanhApprox((2.0f * band - ic1) * (1.0f / 3.0f)));
        ic2 = flush(3.0f * tanhApprox((2.0f * low - ic2) * (1.0f / 3.0f)));
        high = x - k * band - low;
    }

    // The stage's output in a mode: 0 low-pass, 1 high-pass, 2 band-pass (unity at the
    // centre), 3 notch.
    float output(int mode, float x) const noexcept
    {
        switch (mode) {
        case 1: return high;
        case 2: return k * band;
        case 3: return x - k * band;
        default: return low;
        }
    }
};

struct ResoFilter {
    enum Mode : int { lowpassMode = 0, highpassMode = 1, bandpassMode = 2, notchMode = 3 };

    ResoStage stage1;
    ResoStage stage2;
    int mode = lowpassMode;
    bool fourPole = false;

    void clear() noexcept
    {
        stage1.clear();
        stage2.clear();
    }

    // Two-pole: one stage with the resonance. Four-pole: a Butterworth stage (k = sqrt 2)
    // followed by the resonant one.
    void setCoefficients(float g, float k) noexcept
    {
        if (fourPole) {
            stage1.set(g, 1.4142135f);
            stage2.set(g, k);
        } else {
            stage1.set(g, k);
        }
    }

    float process(float x) noexcept
    {
        stage1.tick(x);
        float y = stage1.output(mode, x);
        if (fourPole) {
            stage2.tick(y);
            y = stage2.output(mode, y);
        }
        return y;
    }
};

// Resonance law of the Synth and Auto Filters: Q = 0.55 80^r (0.55 at 0 %, 44 at 100 %);
// returns the damping k = 1 / max(Q, 0.3).
inline float resonanceDamping(float r) noexcept
{
    const float q = 0.55f * std::pow(80.0f, std::min(r, 1.0f));
    return 1.0f / std::max(q, 0.3f);
}

} // namespace orrery::fx::detail
