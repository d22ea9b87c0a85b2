#include "engine/patch/PatchIO.h"

#include "engine/multi/Multi.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"

#include <atomic>

namespace orrery::PatchIO {

PatchData capture(Multi& multi, int part)
{
    PatchData patch;
    if (part < 0 || part >= kNumParts)
        return patch;
    const ParamLayout& layout = ParamLayout::get();
    const int base = part * kParamsPerPart;
    for (int i = 0; i < kPatchParamEnd; ++i)
        if (const float v = loadParam(multi.params, base + i); v != layout.def(i).defaultValue)
            patch.values.emplace_back(i, v);
    for (int l = 0; l < kNumLayers; ++l)
        for (int z = 0; z < kLayerZones; ++z)
            patch.sources[l][z] = multi.getLayerSourceId(part, l, z);
    return patch;
}

void apply(Multi& multi, int part, const PatchData& patch, const SoundLock& lock)
{
    if (part < 0 || part >= kNumParts)
        return;
    const ParamLayout& layout = ParamLayout::get();
    const int base = part * kParamsPerPart;

    // The audio thread fades the part's voices and forgets its held notes at its next block.
    multi.parts[static_cast<std::size_t>(part)]->requestSilence();

    // Defaults straight into the array: a reset is not an edit, so the change counter moves
    // once, below, not 2556 times. Each is one atomic store, as the store's own writes are,
    // because the audio thread reads these values meanwhile.
    for (int i = 0; i < kPatchParamEnd; ++i)
        if (!lock.protects(i))
            std::atomic_ref<float>(multi.params.values[base + i])
                .store(layout.def(i).defaultValue, std::memory_order_relaxed);

    for (const auto& [i, v] : patch.values)
        if (i >= 0 && i < kPatchParamEnd && !lock.protects(i))
            multi.params.set(base + i, v);

    if (!lock.src)
        for (int l = 0; l < kNumLayers; ++l)
            for (int z = 0; z < kLayerZones; ++z)
                multi.setLayerSourceById(part, l, patch.sources[l][z], z);

    // Readers watching the change counter must see the load even when the patch held no values.
    multi.params.set(base, loadParam(multi.params, base));
    multi.syncResources();
}

} // namespace orrery::PatchIO
