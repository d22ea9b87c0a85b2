#pragma once
// The skew rule of effect parameters: how a plain value maps onto the normalised 0..1 travel
// of a knob, a host parameter or a modulation sum. A parameter whose skew centre lies strictly
// inside its range puts that centre at mid travel; any other centre means linear.
//
// Shared by the rack runtime's modulation, the rack plug-in's host parameters and the editor,
// so all three agree on where a value sits. Real-time safe: no allocation, no state.
#include "fx/FxUnit.h"

#include <cmath>

namespace orrery::fx {

// e = ln 0.5 / ln((centre - min) / range) for a centre strictly inside (min, max), else 1.
inline float skewExponent(const FxParamInfo& p) noexcept
{
    const float range = p.max - p.min;
    if (!(p.skewCentre > p.min && p.skewCentre < p.max) || !(range > 0.0f))
        return 1.0f;
    return -0.6931472f / std::log((p.skewCentre - p.min) / range);
}

// Plain value -> 0..1. A parameter with an empty range, or a NaN value, sits at 0.
inline float normalisedFromPlain(const FxParamInfo& p, float value) noexcept
{
    const float range = p.max - p.min;
    if (!(range > 0.0f))
        return 0.0f;
    float n = (value - p.min) / range;
    if (!(n > 0.0f))
        return 0.0f; // also catches NaN
    if (n >= 1.0f)
        return 1.0f;
    const float e = skewExponent(p);
    return e == 1.0f ? n : std::pow(n, e);
}

// 0..1 -> plain value; choice parameters land on whole choices. A NaN position reads as 0.
inline float plainFromNormalised(const FxParamInfo& p, float normalised) noexcept
{
    const float range = p.max - p.min;
    if (!(range > 0.0f))
        return p.min;
    float n = normalised > 0.0f ? (normalised < 1.0f ? normalised : 1.0f) : 0.0f;
    const float e = skewExponent(p);
    if (e != 1.0f && n > 0.0f)
        n = std::pow(n, 1.0f / e);
    float value = p.min + range * n;
    if (value > p.max)
        value = p.max; // rounding of min + range * 1
    if (p.numChoices > 0)
        value = std::round(value);
    return value;
}

} // namespace orrery::fx
