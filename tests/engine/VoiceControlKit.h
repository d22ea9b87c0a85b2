#pragma once
// A voice on the bench: one pool voice, a part snapshot at the layout's defaults and the
// PartContext the part would hand it, with helpers that start, tick and release the voice the
// way the part does. Shared by the voice start, state, envelope and LFO tests.
#include "engine/PartContext.h"
#include "engine/Voice.h"
#include "params/ParamLayout.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orrery::test {

struct VoiceRig {
    explicit VoiceRig(double sampleRate = 48000.0) : snapshot(kParamsPerPart, 0.0f), voice(std::make_unique<Voice>())
    {
        const ParamLayout& layout = ParamLayout::get();
        for (int l = 0; l < kNumLayers; ++l)
            for (int o = 0; o < kParamsPerLayer; ++o)
                snapshot[static_cast<std::size_t>(l * kParamsPerLayer + o)] = layout.layerDefs[static_cast<std::size_t>(o)].defaultValue;
        for (int k = 0; k < kNumPatchParams; ++k) {
            const float v = layout.patchDefs[static_cast<std::size_t>(k)].defaultValue;
            snapshot[static_cast<std::size_t>(kPatchParamBase + k)] = v;
            ctx.patchValues[k] = v;
        }
        ctx.snapshot = snapshot.data();
        ctx.sampleRate = sampleRate;
        ctx.layerActive[0] = true;
        voice->prepare(sampleRate);
    }

    float& param(int layer, int offset) { return snapshot[static_cast<std::size_t>(layer * kParamsPerLayer + offset)]; }
    float& env(int layer, int envelope, int member)
    {
        return param(layer, kEnvBlockBase + envparam::blockSize * envelope + member);
    }
    float& modSum(int layer, int slot) { return voice->modSums[layer * kNumLayerModSlots + slot]; }

    // What the part does for a new note: the voice's note fields, per-layer seeds and pitch,
    // then every layer's start and the first source refresh.
    void start(int note = 60, float velocity = 0.8f, std::uint32_t seed = 1234u)
    {
        Voice& v = *voice;
        v.note = note;
        v.velocity = velocity;
        v.keytrack = static_cast<float>(note - 60) / 60.0f;
        v.active = true;
        v.released = false;
        v.fading = false;
        v.fadeGain = 1.0f;
        v.sustained = false;
        for (float& s : v.modSums)
            s = 0.0f;
        for (int l = 0; l < kNumLayers; ++l) {
            std::uint32_t s = seed * 0x9E3779B1u + 40503u * static_cast<std::uint32_t>(l + 1);
            v.layers[l].rng = s != 0 ? s : 0x9E3779B9u;
            v.layers[l].pitch = static_cast<float>(note);
            v.layers[l].glideTarget = static_cast<float>(note);
            v.layers[l].glideTime = 0.0;
            v.startLayer(l, ctx, false);
        }
        v.computeSources(ctx);
    }

    // Ticks the controls of every active layer for `samples` samples in chunks of `chunk`.
    void run(int samples, int chunk = 32)
    {
        for (int done = 0; done < samples; done += chunk) {
            const int n = samples - done < chunk ? samples - done : chunk;
            for (int l = 0; l < kNumLayers; ++l)
                if (voice->layers[l].active)
                    voice->tickControls(l, ctx, n);
        }
    }

    // Seconds to samples at the rig's rate.
    int samples(double seconds) const { return static_cast<int>(seconds * ctx.sampleRate + 0.5); }

    std::vector<float> snapshot;
    PartContext ctx;
    std::unique_ptr<Voice> voice;
};

} // namespace orrery::test
