#pragma once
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
