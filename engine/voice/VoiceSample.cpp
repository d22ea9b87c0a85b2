// The sample stage of a voice layer: plain playback through the layer's sample players, the
// four-source zone morph, and the ring modulation of the sample path. The granular cloud lives in
// VoiceGrains.cpp; this stage works out the playback frequency and hands it over.
//
// A plain one-shot layer ends here: once no player of any oscillator voice has anything left to
// play, the layer goes inactive even if its amp envelope still sustains.
#include "engine/voice/LayerOffsets.h"
#include "engine/part/PartContext.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace orrery {

namespace {

constexpr float kMinWeightSum = 0.000001f;

inline float finiteOr(float x, float fallback) noexcept { return std::isfinite(x) ? x : fallback; }

// The modulator waves of the ring (and FM) stages, for a phase in [0, 1).
using ModWaveFn = float (*)(double) noexcept;
float sineWave(double y) noexcept { return static_cast<float>(std::sin(2.0 * std::numbers::pi * y)); }
float triangleWave(double y) noexcept { return static_cast<float>(y < 0.5 ? 4.0 * y - 1.0 : 3.0 - 4.0 * y); }
float sawWave(double y) noexcept { return static_cast<float>(2.0 * y - 1.0); }
float squareWave(double y) noexcept { return y < 0.5 ? 1.0f : -1.0f; }
constexpr ModWaveFn kModWaveFns[] = { &sineWave, &triangleWave, &sawWave, &squareWave };

// Ring modulation of the layer buffers by the ring wave at F x ratio.
void applySampleRing(double& phase, double increment, int wave, float depth, float* left, float* right,
                     int n) noexcept
{
    const ModWaveFn fn = kModWaveFns[std::clamp(wave, 0, static_cast<int>(std::size(kModWaveFns)) - 1)];
    double p = phase;
    for (int k = 0; k < n; ++k) {
        p += increment;
        if (p >= 1.0)
            p -= std::floor(p);
        const float m = (1.0f - depth) + depth * fn(p);
        left[k] *= m;
        right[k] *= m;
    }
    phase = p;
}

} // namespace

bool Voice::renderSamples(int layerIndex, const PartContext& ctx, const LayerFrame& frame, float* left,
                          float* right, int n) noexcept
{
    Layer& layer = layers[layerIndex];
    const float* values = ctx.snapshot + layerIndex * kParamsPerLayer;

    // A source still loading when the note began: start the players the moment it is
    // published. The envelopes have been running since the note began, so a late source
    // enters mid-envelope rather than with a fresh attack.
    if (layer.sources[0] == nullptr) {
        if (ctx.sources[layerIndex][0] == nullptr)
            return true;
        startSamplePlayers(layerIndex, ctx);
        if (layer.sources[0] == nullptr)
            return true;
    }
    const dsp::SoundSource& source = *layer.sources[0];

    // Playback frequency. A keytracked, pitched source follows the layer's pitch; otherwise the
    // zone keeps its recorded pitch and moves only with bend, vibrato, tuning, transpose and
    // pitch modulation (everything in P but the key).
    double playback = frame.frequency;
    if (!(values[layerparam::smpKeyTrack] >= 0.5f && source.pitched)) {
        const int velocityKey = static_cast<int>(127.0f * std::clamp(finiteOr(velocity, 0.0f), 0.0f, 1.0f));
        const int timbre = static_cast<int>(std::clamp(finiteOr(values[layerparam::smpTimbre], 0.0f), -48.0f, 48.0f));
        const dsp::SampleZone* zone = source.findZone(note, velocityKey, timbre);
        const double rootPitch
            = zone != nullptr ? zone->rootNote + 0.01 * static_cast<double>(finiteOr(zone->fineCents, 0.0f)) : 60.0;
        const double key = values[layerparam::keyTrack] >= 0.5f ? static_cast<double>(layer.pitch) : 60.0;
        playback = ctx.referenceFrequency
                 * std::exp2((rootPitch + static_cast<double>(frame.pitch) - key - 69.0) / 12.0);
    }

    if (values[layerparam::granOn] >= 0.5f) {
        renderGrains(layerIndex, ctx, frame, static_cast<float>(playback), left, right, n);
    } else {
        // Zone weights: bilinear over the X/Y square, missing sources dropped and the rest
        // renormalised so the morph keeps its level.
        float weight[kLayerZones] { 1.0f, 0.0f, 0.0f, 0.0f };
        if (layer.zoneMorph) {
            const float x = std::clamp(finiteOr(eff(layerIndex, values, layerparam::qzX), 0.0f), 0.0f, 1.0f);
            const float y = std::clamp(finiteOr(eff(layerIndex, values, layerparam::qzY), 0.0f), 0.0f, 1.0f);
            weight[0] = (1.0f - x) * (1.0f - y);
            weight[1] = x * (1.0f - y);
            weight[2] = (1.0f - x) * y;
            weight[3] = x * y;
            float sum = 0.0f;
            for (int z = 0; z < kLayerZones; ++z) {
                if (layer.sources[z] == nullptr)
                    weight[z] = 0.0f;
                sum += weight[z];
            }
            if (sum > kMinWeightSum) {
                for (float& w : weight)
                    w /= sum;
            } else {
                weight[0] = 1.0f;
                weight[1] = weight[2] = weight[3] = 0.0f;
            }
        }

        float* scratchLeft = scratch[0];
        float* scratchRight = scratch[1];
        const int voices = std::clamp(layer.numOscVoices, 0, kPlayersPerZone0);
        bool anyRendered = false;
        for (int i = 0; i < voices; ++i) {
            std::fill_n(scratchLeft, n, 0.0f);
            std::fill_n(scratchRight, n, 0.0f);
            const double frequency = playback * std::exp2(static_cast<double>(frame.offset[i]) / 12.0);
            bool rendered = false;
            dsp::SamplePlayer& own = layer.players[i];
            if (!own.done) {
                own.render(scratchLeft, scratchRight, n, frequency, weight[0]);
                rendered = true;
            }
            if (layer.zoneMorph && i < kPlayersPerMorphZone) {
                for (int z = 1; z < kLayerZones; ++z) {
                    dsp::SamplePlayer& player = layer.players[kPlayersPerZone0 + (z - 1) * kPlayersPerMorphZone + i];
                    if (layer.sources[z] != nullptr && !player.done) {
                        player.render(scratchLeft, scratchRight, n, frequency, weight[z]);
                        rendered = true;
                    }
                }
            }
            if (!rendered)
                continue;
            anyRendered = true;
            const float gl = frame.gainLeft[i];
            const float gr = frame.gainRight[i];
            for (int k = 0; k < n; ++k) {
                left[k] += gl * scratchLeft[k];
                right[k] += gr * scratchRight[k];
            }
        }
        if (!anyRendered) {
            layer.active = false;
            return false;
        }
    }

    if (values[layerparam::ringOn] >= 0.5f) {
        double increment
            = static_cast<double>(frame.frequency) * static_cast<double>(values[layerparam::ringRatio]) / sampleRate;
        if (!std::isfinite(increment) || increment < 0.0)
            increment = 0.0;
        const float depth = finiteOr(eff(layerIndex, values, layerparam::ringDepth), 0.0f);
        applySampleRing(layer.sampleRingPhase, increment,
            static_cast<int>(finiteOr(values[layerparam::ringWave], 0.0f)), depth, left, right, n);
    }
    return true;
}

} // namespace orrery
