#include "params/ParamStore.h"

#include "params/ParamLayout.h"

#include <algorithm>
#include <cmath>

namespace orrery {

ParamStore::ParamStore()
    : storage(new float[kNumParams]())
    , values(storage.get())
{
}

void ParamStore::set(int index, float value) noexcept
{
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kNumParams))
        return;
    const ParamDef& d = ParamLayout::get().def(index);

    float v = value;
    if (d.kind == ParamKind::FxValue) {
        // Raw unit values have their range in the effect registry, not here: kept unchanged.
        // A non-finite one would reach the unit as garbage, so the last good value stays.
        if (!std::isfinite(v))
            return;
    } else {
        if (!std::isfinite(v))
            v = d.defaultValue;
        if (v < d.min)
            v = d.min;
        else if (v > d.max)
            v = d.max;
        if (!ParamKind::keepsFractions(d.kind))
            v = roundParamValue(v);
    }
    std::atomic_ref<float>(values[index]).store(v, std::memory_order_relaxed);
    changeCount.fetch_add(1, std::memory_order_release);  // after the values it announces
}

void ParamStore::resetRange(int first, int end) noexcept
{
    const ParamLayout& layout = ParamLayout::get();
    const int lo = std::clamp(first, 0, kNumParams);
    const int hi = std::clamp(end, lo, kNumParams);
    for (int i = lo; i < hi; ++i)
        std::atomic_ref<float>(values[i]).store(layout.def(i).defaultValue, std::memory_order_relaxed);
    changeCount.fetch_add(1, std::memory_order_release);  // after the values it announces
}

} // namespace orrery
