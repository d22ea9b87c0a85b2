#pragma once
// What every voice fixture starts from: one prepared pool voice, a part snapshot at the parameter
// defaults (the init patch) and the PartContext the part fills from it. The fixtures add their own
// ways of starting and running the voice on top.
#include "engine/part/PartContext.h"
#include "engine/voice/Voice.h"
#include "params/ParamLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orrery::test {

struct VoiceRigBase {
    explicit VoiceRigBase(double sampleRate) : snapshot(kParamsPerPart, 0.0f), voice(std::make_unique<Voice>())
    {
        const ParamLayout& layout = ParamLayout::get();
        for (int l = 0; l < kNumLayers; ++l)
            for (int o = 0; o < kParamsPerLayer; ++o)
                param(l, o) = layout.layerDefs[static_cast<std::size_t>(o)].defaultValue;
        for (int k = 0; k < kNumPatchParams; ++k) {
            const float v = layout.patchDefs[static_cast<std::size_t>(k)].defaultValue;
            snapshot[static_cast<std::size_t>(kPatchParamBase + k)] = v;
            ctx.patchValues[k] = v;
        }
        ctx.snapshot = snapshot.data();
        ctx.sampleRate = sampleRate;
        voice->prepare(sampleRate);
    }

    float& param(int layer, int offset) { return snapshot[static_cast<std::size_t>(layer * kParamsPerLayer + offset)]; }

    // The note fields the part sets on a voice it starts; each fixture resets what else it needs.
    void setNote(int note, float velocity)
    {
        Voice& v = *voice;
        v.note = note;
        v.velocity = velocity;
        v.keytrack = static_cast<float>(note - 60) / 60.0f;
        v.active = true;
        v.released = false;
    }

    // A layer's random seed derived from a note seed as the part derives it (never the stuck zero).
    static std::uint32_t layerSeed(std::uint32_t seed, int layer)
    {
        const std::uint32_t s = seed * 0x9E3779B1u + 40503u * static_cast<std::uint32_t>(layer + 1);
        return s != 0 ? s : 0x9E3779B9u;
    }

    std::vector<float> snapshot;
    PartContext ctx;
    std::unique_ptr<Voice> voice;
};

} // namespace orrery::test
