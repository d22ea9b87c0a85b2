#pragma once
// A voice on the bench: one pool voice, a part snapshot at the layout's defaults and the
// PartContext the part would hand it, with helpers that start, tick and release the voice the
// way the part does. Shared by the voice start, state, envelope and LFO tests.
#include "tests/engine/voice/VoiceRigBase.h"

#include <cstdint>

namespace orrery::test {

struct VoiceRig : VoiceRigBase {
    explicit VoiceRig(double sampleRate = 48000.0) : VoiceRigBase(sampleRate) { ctx.layerActive[0] = true; }

    float& env(int layer, int envelope, int member)
    {
        return param(layer, kEnvBlockBase + envparam::blockSize * envelope + member);
    }
    float& modSum(int layer, int slot) { return voice->modSums[layer * kNumLayerModSlots + slot]; }

    // What the part does for a new note: the voice's note fields, per-layer seeds and pitch,
    // then every layer's start and the first source refresh.
    void start(int note = 60, float velocity = 0.8f, std::uint32_t seed = 1234u)
    {
        setNote(note, velocity);
        Voice& v = *voice;
        v.fading = false;
        v.fadeGain = 1.0f;
        v.sustained = false;
        for (float& s : v.modSums)
            s = 0.0f;
        for (int l = 0; l < kNumLayers; ++l) {
            v.layers[l].rng = layerSeed(seed, l);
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
};

} // namespace orrery::test
