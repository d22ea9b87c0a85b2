// The pitch stage of a voice layer, once per chunk: glide, glissando, auto-bend, pitch bend,
// vibrato, MPE bend, tuning scale and pitch modulation give the layer's pitch P and frequency F;
// analog drift, unison detune and spread and the harmony voices give every oscillator voice its
// pitch offset and its left and right gains. The oscillator, sample and filter stages read the
// result (LayerFrame) for the whole chunk, so pitch moves in steps of one chunk.
#include "dsp/XorShift32.h"
#include "engine/voice/LayerOffsets.h"
#include "engine/part/PartContext.h"
#include "engine/voice/Voice.h"
#include "params/ChoiceLists.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orrery {

namespace {

namespace lp = layerparam;
namespace pp = patchparam;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kSqrt2 = std::numbers::sqrt2_v<float>;

// The integer part of a choice or switch value; out-of-range and non-finite values cannot
// overflow the conversion (they read as a value no table holds, or as 0).
inline int wholePart(float v) noexcept
{
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0;
}

enum GlideMode { Linear = 0, Exponential = 1, ConstantRate = 2, SCurve = 3 };

// Moves layer.pitch one chunk along its glide.
void advanceGlide(Voice::Layer& layer, int mode, double dt) noexcept
{
    if (layer.glideTime <= 0.0) {
        layer.pitch = layer.glideTarget;
        return;
    }
    if (layer.pitch == layer.glideTarget)
        return;
    layer.glideElapsed += dt;
    const double x = std::min(layer.glideElapsed / layer.glideTime, 1.0);
    const float span = layer.glideTarget - layer.glideStart;
    switch (mode) {
    case SCurve:
        layer.pitch = layer.glideStart + static_cast<float>(x * x * (3.0 - 2.0 * x)) * span;
        break;
    case ConstantRate: {
        // 12 semitones per glide time, whatever the interval: a wide interval takes longer than
        // the glide time, so the elapsed time does not end this mode (it would jump).
        const float step = static_cast<float>(12.0 * dt / layer.glideTime);
        const float distance = layer.glideTarget - layer.pitch;
        layer.pitch = std::fabs(distance) <= step ? layer.glideTarget : layer.pitch + std::copysign(step, distance);
        return;
    }
    case Exponential:
        layer.pitch = layer.glideTarget
                      + (layer.pitch - layer.glideTarget)
                            * static_cast<float>(std::exp(-dt / (0.3 * layer.glideTime)));
        if (std::fabs(layer.pitch - layer.glideTarget) <= 0.001f)
            layer.pitch = layer.glideTarget;
        return;
    default:
        layer.pitch = layer.glideStart + static_cast<float>(x) * span;
        break;
    }
    if (x >= 1.0)
        layer.pitch = layer.glideTarget;
}

} // namespace

void Voice::computeFrame(int layerIndex, const PartContext& ctx, int n, LayerFrame& frame) noexcept
{
    Layer& layer = layers[layerIndex];
    const float* v = ctx.snapshot + layerIndex * kParamsPerLayer;
    const float* pv = ctx.patchValues;
    const float* sums = modSums + layerIndex * kNumLayerModSlots;
    const double dt = n / (sampleRate > 0.0 ? sampleRate : 48000.0);

    // 1-2. Glide, then the base pitch (optionally stepped in semitones while gliding).
    advanceGlide(layer, wholePart(v[lp::glideMode]), dt);
    float base = v[lp::keyTrack] >= 0.5f ? layer.pitch : 60.0f;
    if (layer.glideTime > 0.0 && wholePart(v[lp::gliss]) == 1)
        base = std::round(base);

    // 3. Auto-bend: the note starts AutoBend semitones away and slides linearly to its pitch.
    float autoBend = 0.0f;
    const float bendTime = v[lp::autoBendTime];
    if (layer.autoBend != 0.0f && layer.autoBendElapsed < bendTime) {
        autoBend = layer.autoBend
                   * (1.0f - static_cast<float>(layer.autoBendElapsed) / std::max(bendTime, 0.001f));
        layer.autoBendElapsed += dt;
    }

    // 4. Pitch bend with separate up and down ranges.
    const float bend = ctx.pitchBend * (ctx.pitchBend >= 0.0f ? v[lp::bendUp] : v[lp::bendDown]);

    // 5. Vibrato, shared by all layers: the first layer rendered in a chunk takes its step.
    if (age != vibratoChunkAge || (age == 0.0 && vibratoPhase == 0.0)) {
        vibratoChunkAge = age;
        vibratoChunkPhase = vibratoPhase;
        const double rate = std::max(8.0 * pv[pp::vibRate] + 2.0, 0.0);
        if (std::isfinite(rate)) {
            vibratoPhase += dt * rate;
            vibratoPhase -= std::floor(vibratoPhase);
        }
    }
    float vibrato = 0.0f;
    const float vibratoDepth = pv[pp::vibrato] * 0.6f * static_cast<float>(std::min(age / 0.6, 1.0));
    if (vibratoDepth > 0.0f)
        vibrato = vibratoDepth * static_cast<float>(std::sin(kTwoPi * vibratoChunkPhase));

    // 6. MPE per-note bend: the global range, unless it is left at its default of 48, in which
    // case the patch's own range applies.
    const float mpeRange = std::fabs(ctx.mpeBendRange - 48.0f) <= 0.25f ? pv[pp::mpeBend] : ctx.mpeBendRange;
    const float mpe = mpeRange * mpeBend;

    // 7. Tuning scale by pitch class of the (rounded) base pitch.
    float scaleOffset = 0.0f;
    const int scale = wholePart(pv[pp::scale]);
    if (scale >= 1 && scale < kNumScales) {
        const long rounded = std::lround(std::clamp(base, -1.0e6f, 1.0e6f));
        const int pitchClass = static_cast<int>(((rounded % 12) + 12) % 12);
        scaleOffset = 0.01f * kScales[scale].cents[static_cast<std::size_t>(pitchClass)];
    }

    // 8-9. Total pitch and frequency.
    const float pitch = base + sums[1] + scaleOffset + vibrato + autoBend + bend + v[lp::coarse]
                        + 12.0f * v[lp::octave] + 0.01f * v[lp::fine] + ctx.transpose + 24.0f * sums[0] + mpe;
    frame.pitch = pitch;
    frame.frequency = ctx.referenceFrequency
                      * layer.pitchRatio.get(pitch, [](float p, float* out) { out[0] = std::exp2((p - 69.0f) / 12.0f); })[0];

    // Unison and harmony settings.
    const float unisonMacro = pv[pp::unison];
    const bool unisonOn = v[lp::uniOn] >= 0.5f;
    const float detune = unisonOn ? eff(layerIndex, v, lp::uniDetune) : (unisonMacro > 0.02f ? 15.0f : 0.0f);
    const float totalDetune = (unisonMacro + 1.0f) * detune * (2.0f * pv[pp::uniDetune] + 1.0f);
    const float spread = unisonOn ? std::min(eff(layerIndex, v, lp::uniSpread) + 0.3f * unisonMacro, 1.0f)
                                  : std::min(0.3f * unisonMacro + 0.6f, 1.0f);
    const float mix = unisonOn ? v[lp::uniMix] : 1.0f;
    const float analog = unisonOn ? v[lp::uniAnalog] : 0.2f;

    float interval[4] { 0.0f, 0.0f, 0.0f, 0.0f };
    float harmonyLevel[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    float harmonyDetune = 0.0f;
    float harmonySpread = 0.0f;
    if (v[lp::harmOn] >= 0.5f) {
        for (int i = 0; i < 3; ++i) {
            interval[i + 1] = v[lp::harmInt1 + i];
            harmonyLevel[i + 1] = std::clamp(eff(layerIndex, v, lp::harmLvl1 + i), 0.0f, 1.0f);
        }
        harmonyDetune = v[lp::harmDetune];
        harmonySpread = v[lp::harmSpread];
    }

    // Drift: a damped random walk per oscillator slot, all 16 whether laid out or not.
    const float dl = static_cast<float>(n / (layer.sampleRate > 0.0 ? layer.sampleRate : 48000.0));
    const float driftAmount = (v[lp::drift] + 0.25f * analog) * 8.0f;
    // The draws come first so the walk itself, slot by slot independent, runs as vector code.
    float draws[kMaxOscVoices];
    for (float& u : draws)
        u = dsp::drawUnit(layer.rng);
    for (int i = 0; i < kMaxOscVoices; ++i) {
        const float vel = layer.driftVel[i]
                          + dl * (-0.8f * layer.driftPos[i] + 6.0f * (2.0f * draws[i] - 1.0f) - 1.5f * layer.driftVel[i]);
        const float moved = layer.driftPos[i] + 4.0f * vel * dl;
        const float pos = moved < -1.5f ? -1.5f : (1.5f < moved ? 1.5f : moved);  // std::clamp, branch-free
        layer.driftVel[i] = vel;
        layer.driftPos[i] = pos;
        layer.driftCents[i] = driftAmount * pos;
    }

    // Offsets and gains of the laid-out voices.
    const int count = std::clamp(layer.numOscVoices, 0, kMaxOscVoices);
    int firstHarmonyCount = 0;
    for (int i = 0; i < count; ++i)
        firstHarmonyCount += layer.harmonyIndex[i] == 0 ? 1 : 0;
    const bool evenUnison = firstHarmonyCount >= 2 && firstHarmonyCount % 2 == 0;

    float sumSquares = 0.0f;
    float gain[kMaxOscVoices] {};
    for (int i = 0; i < count; ++i) {
        const int h = std::clamp(layer.harmonyIndex[i], 0, 3);
        const float hd = h == 0 ? 0.0f : (h % 2 == 1 ? harmonyDetune : -harmonyDetune);
        const float pos = layer.unisonPos[i];
        frame.offset[i] = interval[h]
                          + 0.01f * (layer.driftCents[i] + hd + layer.randomDetune[i] * analog * 8.0f
                                     + pos * totalDetune);

        float g = 1.0f;
        if (std::fabs(pos) >= 0.0001f && firstHarmonyCount >= 2)
            g = mix;
        if (evenUnison)
            g = 0.5f + 0.5f * mix;
        g *= harmonyLevel[h];
        gain[i] = g;
        sumSquares += g * g;

        float p = spread * pos;
        if (h >= 1)
            p += 0.7f * (h % 2 == 0 ? harmonySpread : -harmonySpread);
        p = std::clamp(p, -1.0f, 1.0f);
        const float* law = layer.voicePan[i].get(p, [](float q, float* out) {
            const float theta = (q + 1.0f) * std::numbers::pi_v<float> / 4.0f;
            out[0] = std::cos(theta) * kSqrt2;
            out[1] = std::sin(theta) * kSqrt2;
        });
        frame.gainLeft[i] = law[0];
        frame.gainRight[i] = law[1];
    }

    // The layer's loudness does not grow with its number of voices: sum(gL^2 + gR^2) = 2.
    const float norm = sumSquares > 0.000001f ? 1.0f / std::sqrt(sumSquares) : 1.0f;
    for (int i = 0; i < count; ++i) {
        frame.gainLeft[i] *= gain[i] * norm;
        frame.gainRight[i] *= gain[i] * norm;
    }
    for (int i = count; i < kMaxOscVoices; ++i) {
        frame.offset[i] = 0.0f;
        frame.gainLeft[i] = 0.0f;
        frame.gainRight[i] = 0.0f;
    }
}

} // namespace orrery
