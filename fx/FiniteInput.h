#pragma once
// Input guard of the effect units: a NaN or an infinity at the input becomes silence before it
// can reach a filter state, a delay line or the dry path, so a fault never lives on in a tail.
#include <cmath>

namespace orrery::fx::detail {

inline float finiteOrZero(float x) noexcept
{
    return std::isfinite(x) ? x : 0.0f;
}

} // namespace orrery::fx::detail
