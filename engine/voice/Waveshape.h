#pragma once
// The layer waveshaper's eight curves ("Shaper Type": "Soft Clip", "Hard Clip", "Wavefold",
// "Asymmetric", "Tube", "Rectify", "Sine Fold", "Bitwise"), one sample at a time.
//
// Everything that depends only on the amount (drive, normalisation, bias, bit mask) is worked
// out once in ShapeParams, so a block loop pays for the curve alone. Audio thread safe: no
// allocation, no state.
#include <algorithm>
#include <cmath>
#include <numbers>

namespace orrery {

inline constexpr int kNumWaveshapes = 8;

namespace detail {

// A rational approximation of tanh, exact enough within +-4.5, where callers clamp it.
inline float tanhRational(float v) noexcept { return v * (v * v + 27.0f) / (27.0f + 9.0f * v * v); }

} // namespace detail

struct ShapeParams {
    float amount = 0.0f;
    float drive = 1.0f;         // 1 + 15 amount^2
    float softNorm = 1.0f;      // soft clip: 1 / T(drive), so that x = 1 stays 1
    float bias = 0.0f;          // asymmetric: 0.4 amount
    float biasOffset = 0.0f;    // asymmetric: T(bias), removed so silence stays silent
    int mask = 0;               // bitwise: XOR mask

    explicit ShapeParams(float shapeAmount) noexcept
    {
        amount = std::isfinite(shapeAmount) ? shapeAmount : 0.0f;
        drive = 1.0f + 15.0f * amount * amount;
        softNorm = 1.0f / detail::tanhRational(std::clamp(drive, -4.5f, 4.5f));
        bias = 0.4f * amount;
        biasOffset = detail::tanhRational(std::clamp(bias, -4.5f, 4.5f));
        mask = static_cast<int>(std::clamp(amount, -1.0f, 1.0f) * 32767.0f) & 0x5a5a;
    }
};

namespace shapes {

inline float softClip(float x, const ShapeParams& p) noexcept
{
    return detail::tanhRational(std::clamp(p.drive * x, -4.5f, 4.5f)) * p.softNorm;
}
inline float hardClip(float x, const ShapeParams& p) noexcept { return std::clamp(p.drive * x, -1.0f, 1.0f); }
// A triangle fold of period 4: 1 stays 1, 2 folds to 0, 3 to -1.
inline float wavefold(float x, const ShapeParams& p) noexcept
{
    float r = std::fmod(p.drive * x - 1.0f, 4.0f);
    if (r < 0.0f)
        r += 4.0f;
    return std::fabs(r - 2.0f) - 1.0f;
}
inline float asymmetric(float x, const ShapeParams& p) noexcept
{
    return detail::tanhRational(std::clamp(p.drive * x + p.bias, -4.5f, 4.5f)) - p.biasOffset;
}
inline float tube(float x, const ShapeParams& p) noexcept
{
    const float v = p.drive * x;
    return v >= 0.0f ? 1.0f - std::exp(-v) : -0.85f * (1.0f - std::exp(1.2f * v));
}
inline float rectify(float x, const ShapeParams& p) noexcept
{
    return x + p.amount * ((2.0f * std::fabs(x) - 0.63f) - x);
}
inline float sineFold(float x, const ShapeParams& p) noexcept
{
    return std::sin(p.drive * x * (0.5f * std::numbers::pi_v<float>));
}
// 16-bit quantisation with some bits flipped by the amount's mask.
inline float bitwise(float x, const ShapeParams& p) noexcept
{
    const float c = std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f;
    const auto i = static_cast<int>(c * 32767.0f);
    return static_cast<float>(i ^ p.mask) * (1.0f / 32768.0f);
}

} // namespace shapes

using ShapeFn = float (*)(float, const ShapeParams&) noexcept;

struct WaveshapeType {
    ShapeFn shape;
    bool blocksDc;  // the curve leaves a DC offset, so the voice follows it with a DC blocker
};

inline constexpr WaveshapeType kWaveshapeTypes[kNumWaveshapes] = {
    { &shapes::softClip, false }, { &shapes::hardClip, false }, { &shapes::wavefold, false },
    { &shapes::asymmetric, true }, { &shapes::tube, false },    { &shapes::rectify, true },
    { &shapes::sineFold, false },  { &shapes::bitwise, true },
};

// One sample of curve `type` at `amount` (0..1); types outside 0..7 pass x unchanged.
inline float waveshape(float x, int type, float amount) noexcept
{
    if (type < 0 || type >= kNumWaveshapes)
        return x;
    return kWaveshapeTypes[type].shape(x, ShapeParams(amount));
}

} // namespace orrery
