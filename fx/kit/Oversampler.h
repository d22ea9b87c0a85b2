#pragma once
// Oversampling for the distortion units: one 2x half-band stage (an up- and a down-sampler
// sharing one coefficient set) and the 4x oversampler made of two such stages.
//
// The nonlinearity runs between the up- and the down-sampler; the half-band low-passes keep
// the harmonics it creates above the base band's Nyquist frequency from folding back.
// State lives in the object; nothing allocates.
#include "fx/kit/Halfband.h"

namespace orrery::fx::detail {

// One 2x stage. The coefficients do not depend on the sample rate, so they are designed once.
template <int N = 8>
struct HalfbandStage {
    static_assert(N == 8, "the half-band samplers run eight allpass coefficients");

    float coeffs[N] = {};
    HalfbandUpsampler up;
    HalfbandDownsampler down;

    HalfbandStage() noexcept
    {
        halfband::design(coeffs, N, 0.04);
        up.setCoefficients(coeffs);
        down.setCoefficients(coeffs);
    }

    void upsample(float x, float& first, float& second) noexcept { up.process(x, first, second); }
    float downsample(float s0, float s1) noexcept { return down.process(s0, s1); }

    // 2x around a shaper: both new samples pass it in time order.
    template <class Shaper>
    float process(float x, Shaper&& shaper) noexcept
    {
        float b0, b1;
        upsample(x, b0, b1);
        const float y0 = shaper(b0);
        const float y1 = shaper(b1);
        return downsample(y0, y1);
    }

    void reset() noexcept
    {
        up.reset();
        down.reset();
    }
};

// 4x: base rate -> 2x (stage1) -> 4x (stage2) and back. The shaper sees the four samples of
// each base-rate sample in time order, which matters for shapers that keep state.
template <int N>
class Oversampler4x {
public:
    template <class Shaper>
    float process(float x, Shaper&& shaper) noexcept
    {
        float a0, a1;
        stage1.upsample(x, a0, a1);
        const float c0 = stage2.process(a0, shaper);
        const float c1 = stage2.process(a1, shaper);
        return stage1.downsample(c0, c1);
    }

    void reset() noexcept
    {
        stage1.reset();
        stage2.reset();
    }

    HalfbandStage<N> stage1;
    HalfbandStage<N> stage2;
};

} // namespace orrery::fx::detail
