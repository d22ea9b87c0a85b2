#pragma once
// The name the dynamics, EQ, filter and utility units use for the shared non-finite guard of
// fx/NonFiniteGuard.h: whenever it returns true the unit resets its state, so a NaN that
// slipped in (or an overflow inside) cannot live on in a filter or envelope tail.
#include "fx/NonFiniteGuard.h"

namespace orrery::fx::detail {

inline bool replaceNonFinite(float* left, float* right, int numSamples) noexcept
{
    return silenceNonFinite(left, right, numSamples);
}

} // namespace orrery::fx::detail
