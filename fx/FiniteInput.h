#pragma once
// Per-sample form of the shared non-finite guard (fx/NonFiniteGuard.h): a NaN or an infinity
// at the input becomes silence before it can reach a filter state, a delay line or the dry path.
#include "fx/NonFiniteGuard.h"

namespace orrery::fx::detail {

inline float finiteOrZero(float x) noexcept
{
    return isNonFinite(x) ? 0.0f : x;
}

} // namespace orrery::fx::detail
