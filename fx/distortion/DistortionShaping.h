#pragma once
// Shaping curves and gain rules shared by the distortion units.
#include "fx/kit/SaturationCurves.h"

#include <cmath>

namespace orrery::fx::detail {

// Full height and soft for positive input; a softer knee and 0.75 of the height for negative
// input, the asymmetry that gives the overdrive units their even harmonics. Continuous at 0.
inline float overdriveCurve(float u) noexcept
{
    if (u >= 0.0f)
        return tanhApprox(u);
    return 0.75f * tanhApprox(1.333f * u * (1.0f + 0.25f * u * u));
}

// Make-up gain for a drive gain g: the level a·g reaches through the tanh curve is brought back
// to b·a. Unity drive needs no make-up (and must not divide by a vanishing curve value).
inline float driveMakeup(float g, float a, float b) noexcept
{
    return g > 1.0001f ? b * a / tanhApprox(a * g) : b;
}

// Dry/wet with the wet path's output gain; tiny results are flushed so feedback-free tails
// cannot leave denormals behind.
inline float mixOutput(float dry, float wet, float gain, float mix) noexcept
{
    const float y = dry + mix * (gain * wet - dry);
    return std::fabs(y) < 1e-20f ? 0.0f : y;
}

} // namespace orrery::fx::detail
