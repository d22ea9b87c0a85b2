#include "engine/voice/Voice.h"
#include "engine/part/PartContext.h"
#include "params/ParamLayout.h"

#include <algorithm>

// The voice's modulated parameter reads and the source values it publishes to the part's
// voice routes.

namespace orrery {

namespace {

// The layout is built once and never changes; holding on to it here spares each of the many
// reads per chunk a call.
const ParamLayout& heldLayout() noexcept
{
    static const ParamLayout& layout = ParamLayout::get();
    return layout;
}

} // namespace

float Voice::eff(int layer, const float* values, int offset) const noexcept
{
    const ParamLayout& layout = heldLayout();
    if (offset < 0 || offset >= static_cast<int>(layout.layerTargetIndex.size()))
        return values[offset];
    const int slot = layout.layerTargetIndex[static_cast<std::size_t>(offset)];
    if (slot < 0)
        return values[offset];
    const float sum = modSums[layer * kNumLayerModSlots + slot];
    // Unmodulated parameters come back exactly as stored: no clamp, no rounding.
    if (sum == 0.0f)
        return values[offset];

    // Modulation moves the value along the knob's travel (normalised and skewed), so a sum of
    // +1 reaches the maximum from any base value and the same depth feels alike on every target.
    const ParamDef& def = layout.layerDefs[static_cast<std::size_t>(offset)];
    return def.fromNormalised(def.toNormalised(values[offset]) + sum);
}

void Voice::computeSources(const PartContext& ctx) noexcept
{
    std::copy(std::begin(ctx.partSources), std::end(ctx.partSources), std::begin(sourceValues));

    for (int l = 0; l < kNumLayers; ++l) {
        const Layer& layer = layers[l];
        float* lfoSources = sourceValues + 1 + 2 * l;
        float* envSources = sourceValues + 9 + 3 * l;
        if (!layer.active) {
            lfoSources[0] = lfoSources[1] = 0.0f;
            envSources[0] = envSources[1] = envSources[2] = 0.0f;
            continue;
        }
        lfoSources[0] = layer.lfo[0].output;
        lfoSources[1] = layer.lfo[1].output;
        const float* values = ctx.snapshot != nullptr ? ctx.snapshot + l * kParamsPerLayer : nullptr;
        for (int e = 0; e < 3; ++e) {
            const LayerEnvelope& env = layer.env[e];
            const float depth
                = values != nullptr ? values[kEnvBlockBase + envparam::blockSize * e + envparam::depth] : 1.0f;
            envSources[e] = env.level * env.velScale * depth;
        }
    }

    sourceValues[21] = velocity;
    sourceValues[22] = keytrack;
    sourceValues[26] = polyPressure;
    sourceValues[27] = mpePressure;
    sourceValues[28] = mpeSlide;
    sourceValues[29] = mpeBend;
    sourceValues[37] = random;
    sourceValues[38] = alternating;
    sourceValues[39] = threeStep;
    sourceValues[40] = 1.0f;
    sourceValues[41] = released ? 0.0f : 1.0f;
}

} // namespace orrery
