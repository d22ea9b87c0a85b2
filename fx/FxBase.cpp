/*
 * Keeps an effect's parameter values and feeds audio to the unit's own hooks in bounded blocks.
 * setParam only stores a value and marks it dirty; the next process call runs onParamsChanged once
 * before any audio. prepare must come first, since process leaves the buffers untouched until
 * then.
 */
#include "fx/FxBase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace orrery::fx::detail {

FxBase::FxBase(const FxTypeInfo& typeInfo) noexcept : info(&typeInfo)
{
    for (int j = 0; j < kMaxFxParams; ++j)
        params[j] = j < typeInfo.numParams ? typeInfo.params[j].def : 0.0f;
}

void FxBase::prepare(double newSampleRate, int newMaxBlock)
{
    // NaN compares false both ways and would slip through a plain clamp.
    if (!(newSampleRate >= 8000.0))
        newSampleRate = 8000.0;
    sampleRate = std::min(newSampleRate, 384000.0);
    sampleRateF = static_cast<float>(sampleRate);
    maxBlock = newMaxBlock > 1 ? newMaxBlock : 1;
    onPrepare();
    reset();
    fresh = true;
    onParamsChanged();
    dirty = false;
    prepared = true;
}

void FxBase::setParam(int index, float value) noexcept
{
    if (index < 0)
        return;
    // Infinite or NaN: the magnitude bits exceed those of the largest finite float.
    if ((std::bit_cast<std::uint32_t>(value) & 0x7fffffffu) > 0x7f7fffffu)
        return;
    if (index >= info->numParams)
        return;
    const FxParamInfo& p = info->params[index];
    value = std::clamp(value, p.min, p.max);
    if (p.numChoices > 0)
        value = std::round(value); // halves away from zero
    // Compared after clamping and rounding, so a repeated or equally clamped value costs no
    // recalculation.
    if (value == params[index])
        return;
    params[index] = value;
    dirty = true;
}

void FxBase::process(float* left, float* right, int numSamples, const FxContext& ctx) noexcept
{
    if (numSamples < 1 || left == nullptr || right == nullptr || !prepared)
        return;
    if (dirty) {
        dirty = false;
        onParamsChanged();
    }
    for (int done = 0; done < numSamples;) {
        // With maxBlock 512, 1000 samples run as 512 and then 488; processBlock never gets more
        // than maxBlock.
        const int n = std::min(numSamples - done, maxBlock);
        processBlock(left + done, right + done, n, ctx);
        done += n;
    }
    // Cleared after the loop, so every block of the first call following prepare still counts as
    // fresh.
    fresh = false;
}

} // namespace orrery::fx::detail
