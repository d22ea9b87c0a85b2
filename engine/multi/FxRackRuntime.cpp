/*
 * Runs a rack's effects one after another over the same stereo buffers, reading their settings
 * from a flat parameter array on every call. process picks the slots that can run, hands each
 * parameter to the unit, bent by modulateFxParam where there is modulation, and then lets the unit
 * work on the buffers.
 */
#include "engine/multi/FxRackRuntime.h"

#include "fx/FxRegistry.h"
#include "fx/FxSkew.h"

#include <algorithm>
#include <cmath>

namespace orrery {

bool FxRackRuntime::anySlotInUse(const float* params) noexcept
{
    for (int s = 0; s < kRackSlots; ++s)
        if (static_cast<int>(params[s * kSlotValues]) > 0)
            return true;
    return false;
}

void FxRackRuntime::process(float* left, float* right, int numSamples, const float* params, const float* mod,
                            const fx::FxContext& context) noexcept
{
    for (int s = 0; s < kRackSlots; ++s) {
        const float* slotParams = params + s * kSlotValues;
        const int type = static_cast<int>(slotParams[0]);
        if (type < 1 || slotParams[1] >= 0.5f)
            continue;
        FxUnitHolder* held = slots[s].holder.load(std::memory_order_seq_cst);
        // Until the unit for a newly chosen type has been swapped in, the slot is skipped and the
        // audio passes through unchanged.
        if (held == nullptr || held->typeIndex != type || held->unit == nullptr)
            continue;

        const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
        for (int j = 0; j < info.numParams; ++j) {
            float value = slotParams[2 + j];
            if (mod != nullptr) {
                // The modulation array has no type or bypass entries: for slot 2, parameter 3 the
                // value is params[25] but the amount is mod[19].
                const float m = mod[s * fx::kMaxFxParams + j];
                if (m != 0.0f)
                    value = modulateFxParam(info.params[j], value, m);
            }
            held->unit->setParam(j, value);
        }
        held->unit->process(left, right, numSamples, context);
    }
}

float FxRackRuntime::modulateFxParam(const fx::FxParamInfo& p, float value, float mod) noexcept
{
    const float range = p.max - p.min;
    if (!(range > 0.0f))
        return value;
    // With a range of 0 to 100 and exponent 0.5, value 25 normalises to 0.25 and skews to 0.5;
    // adding 0.25 gives 0.75, which maps back to 0.5625, so the result is 56.25.
    const float e = fx::skewExponent(p);
    float n = std::clamp((value - p.min) / range, 0.0f, 1.0f);
    if (!(n == n))
        n = 0.0f;  // a NaN value sits at the bottom of the range
    if (e != 1.0f && n > 0.0f)
        n = std::pow(n, e);
    float x = std::clamp(n + mod, 0.0f, 1.0f);
    if (!(x == x))
        x = n;  // a NaN amount modulates nothing
    if (e != 1.0f && x > 0.0f)
        x = std::pow(x, 1.0f / e);
    float result = p.min + range * x;
    if (p.numChoices > 0)
        result = std::round(result);
    return result;
}

} // namespace orrery
