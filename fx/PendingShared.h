#pragma once
// TEMPORARY mirror of the shared effect helpers until they land on main. Deleted at merge.
#include <cmath>
#include <cstdint>
// Small per-sample arithmetic shared by the effect units: denormal flushing and the
// parabolic sine that stands in for std::sin on the audio path.
#include <cmath>

namespace orrery::fx::detail {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 6.2831855f;

// Recursive states below this magnitude are stored as exact zero, so decaying tails end in
// zeros instead of denormals.
inline float flush(float x) noexcept
{
    return (x < 1e-20f && x > -1e-20f) ? 0.0f : x;
}

inline double flush(double x) noexcept
{
    return (x < 1e-30 && x > -1e-30) ? 0.0 : x;
}

// sin(2 pi u) by a parabola with one correction step (error below 0.001); any u.
inline float parabolicSine(float u) noexcept
{
    float t = u - std::floor(u);
    if (!(t < 0.5f))
        t -= 1.0f;
    const float x = t * kTwoPi;
    const float ax = x < 0.0f ? -x : x;
    const float y = 1.2732395f * x - 0.4052847f * x * ax;
    const float ay = y < 0.0f ? -y : y;
    return y + 0.225f * (y * ay - y);
}

} // namespace orrery::fx::detail
// The saturation curves shared by the effect units; all per sample, branch-light, no
// transcendental library calls except solidCurve's fourth root.
#include <cmath>

namespace orrery::fx::detail {

// Pade approximant of tanh on [-4.97, 4.97], clamped outside; at the clamp it is within a hair
// of +-1, so the curve stays continuous. NaN in gives NaN out: callers guard their input.
inline float tanhApprox(float x) noexcept
{
    x = x < -4.97f ? -4.97f : (x > 4.97f ? 4.97f : x);
    const float s = x * x;
    return x * (135135.0f + s * (17325.0f + s * (378.0f + s))) / (135135.0f + s * (62370.0f + s * (3150.0f + 28.0f * s)));
}

// Softer on the negative side, like a single-ended triode stage.
inline float tubeCurve(float x) noexcept
{
    return x >= 0.0f ? tanhApprox(x) : tanhApprox(0.6f * x) / 0.6f;
}

// x / (1 + x^4)^(1/4): a harder knee than tanh.
inline float solidCurve(float x) noexcept
{
    const float x2 = x * x;
    return x / std::sqrt(std::sqrt(1.0f + x2 * x2));
}

// x - 4/27 x^3 on [-1.5, 1.5]: reaches exactly +-1 at the clamp.
inline float cubicClip(float x) noexcept
{
    x = x < -1.5f ? -1.5f : (x > 1.5f ? 1.5f : x);
    return x - (4.0f / 27.0f) * x * x * x;
}

} // namespace orrery::fx::detail
// One-pole parameter smoother: current moves towards target by a fixed fraction per step and
// lands on it exactly once within 1e-7 (or once a step is too small to change a float). A unit sets targets in onParamsChanged and, while its
// fresh flag is set, snaps current to target so a new unit starts at its settings.
#include <cmath>

namespace orrery::fx::detail {

struct Smoother {
    float current = 0.0f;
    float target = 0.0f;
    float coefficient = 1.0f;

    // a = 1 - exp(-1 / (tau * rate)); call from onPrepare (rate is the step rate, usually the
    // sample rate, or the sample rate divided by the sub-block length for per-block steps).
    void setTimeConstant(float seconds, float rate) noexcept
    {
        const float steps = seconds * rate;
        coefficient = steps > 0.0f ? 1.0f - std::exp(-1.0f / steps) : 1.0f;
    }

    void setTarget(float value, bool snap) noexcept
    {
        target = value;
        if (snap)
            current = value;
    }

    void snap() noexcept { current = target; }

    float next() noexcept
    {
        const float d = target - current;
        if (d < 1e-7f && d > -1e-7f) {
            current = target;
        } else {
            // Far from zero a float cannot resolve 1e-7: once a step no longer moves the value,
            // land on the target instead of stalling a few ulps short of it for ever.
            const float moved = current + coefficient * d;
            current = moved == current ? target : moved;
        }
        return current;
    }

    // n steps at once (units that smooth per sub-block advance by the sub-block length).
    float advance(int steps) noexcept
    {
        for (int i = 0; i < steps; ++i)
            next();
        return current;
    }

    bool settled() const noexcept { return current == target; }
};

} // namespace orrery::fx::detail
// The effect LFO: a plain record its owner sets up field by field and steps once per sample
// (or per control tick). Seven shapes; the random shapes draw one value per cycle, at the wrap.
// Audio thread; no transcendental library calls (the sine is the parabolic approximation).

#include <cmath>
#include <cstdint>

namespace orrery::fx::detail {

struct Lfo {
    float phase = 0.0f;        // [0, 1)
    float increment = 0.0f;    // frequency / sample rate
    float current = 0.0f;      // random value of this cycle, [-1, 1)
    float previous = 0.0f;     // random value of the cycle before
    int shape = 0;             // 0 sine, 1 triangle, 2 saw up, 3 saw down, 4 square, 5 S&H, 6 smooth random
    std::uint32_t rng = 2654435769u; // xorshift32 state, never 0

    // The value at the current phase; then the phase advances.
    float next() noexcept
    {
        const float f = phase - std::floor(phase);
        float value = 0.0f;
        switch (shape) {
        case 0: value = parabolicSine(f); break;
        case 1: value = f < 0.5f ? 4.0f * f - 1.0f : 3.0f - 4.0f * f; break;
        case 2: value = 2.0f * f - 1.0f; break;
        case 3: value = 1.0f - 2.0f * f; break;
        case 4: value = f < 0.5f ? 1.0f : -1.0f; break;
        case 5: value = current; break;
        case 6: value = previous + (current - previous) * f * f * (3.0f - 2.0f * f); break;
        default: break;
        }
        phase += increment;
        if (phase >= 1.0f) {
            phase -= std::floor(phase);
            previous = current;
            rng ^= rng << 13;
            rng ^= rng >> 17;
            rng ^= rng << 5;
            current = static_cast<float>(rng >> 8) * (1.0f / 16777216.0f) * 2.0f - 1.0f;
        }
        return value;
    }
};

} // namespace orrery::fx::detail
// Filter sections shared by the effect units. Each is a plain struct with its coefficients and
// state: design functions run in onPrepare/onParamsChanged (they call tan, sin, cos, pow),
// process runs per sample on the audio thread. Stored states below 1e-20 (1e-30 in double
// precision) become exact zero so silent tails never turn denormal.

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
// Polyphase IIR half-band filters for 2x oversampling: the coefficient design and the
// up-/down-sampler pair built from 8 coefficients as two chains of four first-order allpass
// sections (even chain c0 c2 c4 c6, odd chain c1 c3 c5 c7).
//
// design runs once in a unit's constructor (the coefficients do not depend on the sample
// rate); the samplers run per sample on the audio thread and hold one input and one output
// memory per section, cleared by the owning unit's reset.

namespace orrery::fx::detail {

namespace halfband {

// Writes n allpass coefficients of a half-band filter whose transition band is `transition`
// (a fraction of the sampling rate, 0 < transition < 0.5). Elliptic-function design, double
// precision; uses pow, sin, cos and tan, so keep it off the audio path.


} // namespace halfband

inline constexpr int kHalfbandCoeffs = 8;

namespace halfband_detail {

// Four first-order allpass sections in series: y = xm + (u - ym) a; xm = u; ym = y.
// The output memory is flushed, the input memory and the value passed on are not.
struct AllpassChain {
    float a[4] = {};
    float xm[4] = {};
    float ym[4] = {};

    float process(float u) noexcept
    {
        for (int i = 0; i < 4; ++i) {
            const float y = xm[i] + (u - ym[i]) * a[i];
            xm[i] = u;
            ym[i] = flush(y);
            u = y;
        }
        return u;
    }

    void clear() noexcept
    {
        for (int i = 0; i < 4; ++i)
            xm[i] = ym[i] = 0.0f;
    }
};

} // namespace halfband_detail

// One input sample -> two samples at twice the rate.
struct HalfbandUpsampler {
    halfband_detail::AllpassChain even, odd;

    void setCoefficients(const float* c) noexcept
    {
        for (int i = 0; i < 4; ++i) {
            even.a[i] = c[2 * i];
            odd.a[i] = c[2 * i + 1];
        }
    }
    void reset() noexcept
    {
        even.clear();
        odd.clear();
    }
    void process(float x, float& first, float& second) noexcept
    {
        first = flush(even.process(x));
        second = flush(odd.process(x));
    }
};

// Two samples at twice the rate -> one sample.
struct HalfbandDownsampler {
    halfband_detail::AllpassChain even, odd;

    void setCoefficients(const float* c) noexcept
    {
        for (int i = 0; i < 4; ++i) {
            even.a[i] = c[2 * i];
            odd.a[i] = c[2 * i + 1];
        }
    }
    void reset() noexcept
    {
        even.clear();
        odd.clear();
    }
    float process(float first, float second) noexcept
    {
        const float o = odd.process(first);
        const float e = even.process(second);
        return flush(0.5f * (e + o));
    }
};

} // namespace orrery::fx::detail
namespace orrery::fx::detail::halfband {
inline void design(float* coeffs, int n, double transition)
{
    constexpr double pi = 3.14159265358979323846;
    const double k = std::pow(std::tan((1.0 - 2.0 * transition) * pi / 4.0), 2.0);
    const double s = std::pow(1.0 - k * k, 0.25);
    const double e = (1.0 - s) / (2.0 * (1.0 + s));
    const double e4 = e * e * e * e;
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));
    const int order = 2 * n + 1;

    for (int i = 0; i < n; ++i) {
        const double c = i + 1;

        // Both series converge fast (q is small); each stops after its first negligible term.
        double numerator = 0.0;
        for (int j = 0; j < 100; ++j) {
            const double term = ((j & 1) ? -1.0 : 1.0) * std::pow(q, j * (j + 1.0))
                                * std::sin((2.0 * j + 1.0) * c * pi / order);
            numerator += term;
            if (!(std::fabs(term) > 1e-100))
                break;
        }
        double denominator = 0.0;
        for (int j = 1; j < 100; ++j) {
            const double term = ((j & 1) ? -1.0 : 1.0) * std::pow(q, static_cast<double>(j) * j)
                                * std::cos(2.0 * j * c * pi / order);
            denominator += term;
            if (!(std::fabs(term) > 1e-100))
                break;
        }

        const double w = std::pow(q, 0.25) * numerator / (denominator + 0.5);
        const double w2 = w * w;
        const double x = std::sqrt((1.0 - w2 * k) * (1.0 - w2 / k)) / (1.0 + w2);
        coeffs[i] = static_cast<float>((1.0 - x) / (1.0 + x));
    }
}
}
