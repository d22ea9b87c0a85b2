#pragma once
// Reads of ParamStore values by threads other than the writer's. The store writes each value
// with one relaxed atomic store; reading through the same atomic view keeps the pairing
// well-defined (and visible to the thread sanitizer) at the cost of a plain load.
#include "params/ParamStore.h"

#include <atomic>

namespace orrery {

inline float loadParam(const ParamStore& store, int index) noexcept
{
    return store.load(index);
}

inline void loadParams(const ParamStore& store, int first, int count, float* out) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = store.load(first + i);
}

} // namespace orrery
