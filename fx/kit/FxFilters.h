#pragma once
// Filter sections shared by the effect units. Each is a plain struct with its coefficients and
// state: design functions run in onPrepare/onParamsChanged (they call tan, sin, cos, pow),
// process runs per sample on the audio thread. Stored states below 1e-20 (1e-30 in double
// precision) become exact zero so silent tails never turn denormal.
#include "fx/kit/FxMath.h"

#include <cmath>

namespace orrery::fx::detail {

// Topology-preserving state-variable filter section; one channel. Constructed as a pass-through.
struct SvfSection {
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f;
    float k = 1.4142135f;
    float ic1 = 0.0f, ic2 = 0.0f;

    // g = tan(pi f / sampleRate) with f held to [5 Hz, 0.497 sampleRate].
    static float warp(float sampleRate, float hz) noexcept
    {
        const float top = 0.497f * sampleRate;
        const float f = hz < 5.0f ? 5.0f : (hz > top ? top : hz);
        return std::tan(kPi * f / sampleRate);
    }

    void setCoefficients(float g, float damping, float mix0, float mix1, float mix2) noexcept
    {
        k = damping;
        a1 = 1.0f / (1.0f + g * (g + damping));
        a2 = g * a1;
        a3 = g * a2;
        m0 = mix0;
        m1 = mix1;
        m2 = mix2;
    }

    void setPassThrough() noexcept
    {
        a1 = 1.0f;
        a2 = a3 = 0.0f;
        m0 = 1.0f;
        m1 = m2 = 0.0f;
    }

    // Low-pass with the damping k given directly (cascades use Butterworth k values).
    void lowpassDamped(float sampleRate, float hz, float damping) noexcept
    {
        setCoefficients(warp(sampleRate, hz), damping, 0.0f, 0.0f, 1.0f);
    }
    void lowpass(float sampleRate, float hz, float q) noexcept { lowpassDamped(sampleRate, hz, 1.0f / q); }
    void highpass(float sampleRate, float hz, float q) noexcept
    {
        const float d = 1.0f / q;
        setCoefficients(warp(sampleRate, hz), d, 1.0f, -d, -1.0f);
    }
    void bell(float sampleRate, float hz, float q, float gainDb) noexcept
    {
        const float a = std::pow(10.0f, gainDb / 40.0f);
        const float d = 1.0f / (q * a);
        setCoefficients(warp(sampleRate, hz), d, 1.0f, d * (a * a - 1.0f), 0.0f);
    }
    void lowShelf(float sampleRate, float hz, float q, float gainDb) noexcept
    {
        const float a = std::pow(10.0f, gainDb / 40.0f);
        const float d = 1.0f / q;
        setCoefficients(warp(sampleRate, hz) / std::sqrt(a), d, 1.0f, d * (a - 1.0f), a * a - 1.0f);
    }
    void highShelf(float sampleRate, float hz, float q, float gainDb) noexcept
    {
        const float a = std::pow(10.0f, gainDb / 40.0f);
        const float d = 1.0f / q;
        setCoefficients(warp(sampleRate, hz) * std::sqrt(a), d, a * a, d * (1.0f - a) * a, 1.0f - a * a);
    }

    void reset() noexcept { ic1 = ic2 = 0.0f; }

    float process(float x) noexcept
    {
        const float w3 = x - ic2;
        const float w1 = a1 * ic1 + a2 * w3;
        const float w2 = ic2 + a2 * ic1 + a3 * w3;
        ic1 = flush(2.0f * w1 - ic1);
        ic2 = flush(2.0f * w2 - ic2);
        return m0 * x + m1 * w1 + m2 * w2;
    }
};

// One-pole low-pass of the same topology; its high-pass output is x minus the low-pass.
struct OnePole {
    float G = 0.5f;
    float s = 0.0f;

    // Corner held to [0, 0.49 rate]; pass the oversampled rate when running oversampled.
    void setCutoff(float rate, float hz) noexcept
    {
        const float top = 0.49f * rate;
        const float f = hz > 0.0f ? (hz < top ? hz : top) : 0.0f;
        const float g = std::tan(kPi * f / rate);
        G = g / (1.0f + g);
    }

    void reset() noexcept { s = 0.0f; }

    float lowpass(float x) noexcept
    {
        const float v = (x - s) * G;
        const float y = v + s;
        s = flush(y + v);
        return y;
    }
    float highpass(float x) noexcept { return x - lowpass(x); }
};

// First-order DC blocker: y = x - x1 + R y1.
struct DcBlocker {
    float R = 0.999f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    void setCorner(float sampleRate, float hz) noexcept { R = 1.0f - kTwoPi * hz / sampleRate; }
    void reset() noexcept { x1 = y1 = 0.0f; }

    float process(float x) noexcept
    {
        const float y = x - x1 + R * y1;
        x1 = x;
        y1 = flush(y);
        return y;
    }
};

// The Audio EQ Cookbook designs in double precision, transposed direct form II.
struct CookbookBiquad {
    enum Type { lowpass = 0, highpass, bandpass, notch, peaking, lowShelf, highShelf, allpass };

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;

    // f held to [1 Hz, 0.49 sampleRate]; Q to at least 0.01. An unknown type passes unchanged.
    void design(int type, double sampleRate, double hz, double q, double gainDb) noexcept
    {
        constexpr double pi = 3.14159265358979323846;
        const double top = 0.49 * sampleRate;
        const double f = hz < 1.0 ? 1.0 : (hz > top ? top : hz);
        const double w = 2.0 * pi * f / sampleRate;
        const double cw = std::cos(w);
        const double alpha = std::sin(w) / (2.0 * (q > 0.01 ? q : 0.01));
        const double A = std::pow(10.0, gainDb / 40.0);
        const double sqA2a = 2.0 * std::sqrt(A) * alpha;
        double n0 = 1.0, n1 = 0.0, n2 = 0.0, d0 = 1.0, d1 = 0.0, d2 = 0.0;
        switch (type) {
        case lowpass: n0 = n2 = (1.0 - cw) / 2.0; n1 = 1.0 - cw; d0 = 1.0 + alpha; d1 = -2.0 * cw; d2 = 1.0 - alpha; break;
        case highpass: n0 = n2 = (1.0 + cw) / 2.0; n1 = -(1.0 + cw); d0 = 1.0 + alpha; d1 = -2.0 * cw; d2 = 1.0 - alpha; break;
        case bandpass: n0 = alpha; n1 = 0.0; n2 = -alpha; d0 = 1.0 + alpha; d1 = -2.0 * cw; d2 = 1.0 - alpha; break;
        case notch: n0 = n2 = 1.0; n1 = -2.0 * cw; d0 = 1.0 + alpha; d1 = -2.0 * cw; d2 = 1.0 - alpha; break;
        case peaking:
            n0 = 1.0 + alpha * A; n1 = -2.0 * cw; n2 = 1.0 - alpha * A;
            d0 = 1.0 + alpha / A; d1 = -2.0 * cw; d2 = 1.0 - alpha / A;
            break;
        case lowShelf:
            n0 = A * ((A + 1.0) - (A - 1.0) * cw + sqA2a);
            n1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cw);
            n2 = A * ((A + 1.0) - (A - 1.0) * cw - sqA2a);
            d0 = (A + 1.0) + (A - 1.0) * cw + sqA2a;
            d1 = -2.0 * ((A - 1.0) + (A + 1.0) * cw);
            d2 = (A + 1.0) + (A - 1.0) * cw - sqA2a;
            break;
        case highShelf:
            n0 = A * ((A + 1.0) + (A - 1.0) * cw + sqA2a);
            n1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cw);
            n2 = A * ((A + 1.0) + (A - 1.0) * cw - sqA2a);
            d0 = (A + 1.0) - (A - 1.0) * cw + sqA2a;
            d1 = 2.0 * ((A - 1.0) - (A + 1.0) * cw);
            d2 = (A + 1.0) - (A - 1.0) * cw - sqA2a;
            break;
        case allpass: n0 = 1.0 - alpha; n1 = -2.0 * cw; n2 = 1.0 + alpha; d0 = 1.0 + alpha; d1 = -2.0 * cw; d2 = 1.0 - alpha; break;
        default: break;
        }
        b0 = n0 / d0;
        b1 = n1 / d0;
        b2 = n2 / d0;
        a1 = d1 / d0;
        a2 = d2 / d0;
    }

    void reset() noexcept { s1 = s2 = 0.0; }

    float process(float input) noexcept
    {
        const double x = input;
        const double y = b0 * x + s1;
        s1 = flush(s2 + b1 * x - a1 * y);
        s2 = flush(b2 * x - a2 * y);
        return static_cast<float>(y);
    }
};

} // namespace orrery::fx::detail
