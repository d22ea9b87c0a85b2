// Voice::renderLayer: one chunk of one layer, stage by stage.
//
//   1. envelopes and layer LFOs          (VoiceControls.cpp)
//   2. end check: a finished amp envelope ends the layer
//   3. glide, pitch, drift, unison and harmony spread (VoicePitch.cpp)
//   4. the oscillator: wavetable voices for a synth layer (VoiceOscillator.cpp), players or
//      grains with their ring modulation for a sample layer (VoiceSample.cpp, VoiceGrains.cpp);
//      a one-shot sample whose players have all finished ends the layer here
//   5. noise, waveshaper, crusher, frequency shifters (VoiceColour.cpp)
//   6. filters, zone-mix fade, amp and pan (VoiceAmp.cpp)
//
// Control values (envelopes, LFOs, pitch, modulated parameters) are computed once per call, so
// the part calls with chunks of at most kVoiceChunk samples; a longer call is cut into such
// chunks here, since the voice's scratch buffers hold no more.
#include "dsp/NonFinite.h"
#include "engine/voice/LayerOffsets.h"
#include "engine/part/PartContext.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <cmath>

namespace orrery {

void Voice::renderLayer(int layerIndex, const PartContext& ctx, float* left, float* right, int n) noexcept
{
    if (layerIndex < 0 || layerIndex >= kNumLayers || ctx.snapshot == nullptr || left == nullptr
        || right == nullptr)
        return;
    while (n > kVoiceChunk) {
        renderLayer(layerIndex, ctx, left, right, kVoiceChunk);
        left += kVoiceChunk;
        right += kVoiceChunk;
        n -= kVoiceChunk;
    }
    if (n < 1)
        return;

    Layer& layer = layers[layerIndex];
    tickControls(layerIndex, ctx, n);
    if (layer.env[0].finished()) {
        layer.active = false;
        return;
    }

    LayerFrame frame;
    computeFrame(layerIndex, ctx, n, frame);

    const float* values = ctx.snapshot + layerIndex * kParamsPerLayer;
    if (values[layerparam::mode] < 0.5f) {
        renderOscillator(layerIndex, ctx, frame, left, right, n);
    } else if (!renderSamples(layerIndex, ctx, frame, left, right, n)) {
        layer.active = false;
        return;
    }

    applyColour(layerIndex, ctx, left, right, n);
    applyFiltersAndAmp(layerIndex, ctx, frame, left, right, n);

    // Last line of defence: whatever a stage let through, the part never receives NaN or inf.
    if (!dsp::allFinite(left, n) || !dsp::allFinite(right, n)) {
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
    }
}

} // namespace orrery
