#pragma once
// Polyphase IIR half-band filters for 2x oversampling: the coefficient design and the
// up-/down-sampler pair built from 8 coefficients as two chains of four first-order allpass
// sections (even chain c0 c2 c4 c6, odd chain c1 c3 c5 c7).
//
// design runs once in a unit's constructor (the coefficients do not depend on the sample
// rate); the samplers run per sample on the audio thread and hold one input and one output
// memory per section, cleared by the owning unit's reset.
#include "fx/kit/FxMath.h"

namespace orrery::fx::detail {

namespace halfband {

// Writes n allpass coefficients of a half-band filter whose transition band is `transition`
// (a fraction of the sampling rate, 0 < transition < 0.5). Elliptic-function design, double
// precision; uses pow, sin, cos and tan, so keep it off the audio path.
void design(float* coeffs, int n, double transition);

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
