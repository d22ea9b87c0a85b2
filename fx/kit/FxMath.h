#pragma once
// Small per-sample arithmetic shared by the effect units: denormal flushing and the
// parabolic sine that stands in for std::sin on the audio path.
#include <cmath>

namespace orrery::fx::detail {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 6.2831855f;

// Recursive states below this magnitude are stored as exact zero, so decaying tails end in
// zeros instead of denormals.
// One comparison on the magnitude (no short-circuit branch), so loops over several channels or
// lines that flush their states still vectorise.
inline float flush(float x) noexcept
{
    return std::fabs(x) < 1e-20f ? 0.0f : x;
}

inline double flush(double x) noexcept
{
    return std::fabs(x) < 1e-30 ? 0.0 : x;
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

// parabolicSine for a phase known to lie in [0, 2), term for term the same value: the floor is
// a comparison there, so loops over many phases vectorise.
inline float parabolicSineBelowTwo(float u) noexcept
{
    float t = u >= 1.0f ? u - 1.0f : u;
    if (!(t < 0.5f))
        t -= 1.0f;
    const float x = t * kTwoPi;
    const float ax = x < 0.0f ? -x : x;
    const float y = 1.2732395f * x - 0.4052847f * x * ax;
    const float ay = y < 0.0f ? -y : y;
    return y + 0.225f * (y * ay - y);
}

} // namespace orrery::fx::detail
