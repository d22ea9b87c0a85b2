#pragma once
// Keeps non-finite samples out of an effect unit's state and output. A unit calls
// replaceNonFinite on its input before processing and on its output after; whenever it
// returns true the unit resets its state, so a NaN that slipped in (or an overflow that
// happened inside) cannot live on in a filter or envelope tail.
#include <cmath>

namespace orrery::fx::detail {

// Replaces every NaN or infinite sample of both channels by 0; true when any was found.
inline bool replaceNonFinite(float* left, float* right, int numSamples) noexcept
{
    bool found = false;
    for (int i = 0; i < numSamples; ++i) {
        if (!std::isfinite(left[i])) {
            left[i] = 0.0f;
            found = true;
        }
        if (!std::isfinite(right[i])) {
            right[i] = 0.0f;
            found = true;
        }
    }
    return found;
}

} // namespace orrery::fx::detail
