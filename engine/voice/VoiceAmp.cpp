// The last stages of a voice layer: its two filters (series or parallel with a balance), driven
// by key tracking, the filter envelope and the patch's global filter macros; then the amplitude
// (amp envelope, velocity, level, the Amplitude modulation slot, the patch zone-mix fade) and a
// constant-power pan. The gain ramps linearly across the chunk from the previous chunk's value,
// so a note fades in over its first chunk and level changes never click.
#include "engine/voice/LayerOffsets.h"
#include "engine/part/PartContext.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numbers>

namespace orrery {

namespace {

namespace lp = layerparam;
namespace fp = filterparam;
namespace pp = patchparam;

constexpr int kAmplitudeSlot = 2;
constexpr int kFilterEnv = 1;

// The integer part of a choice or switch value; out-of-range and non-finite values cannot
// overflow the conversion (they read as a value no table holds, or as 0).
inline int wholePart(float v) noexcept
{
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0;
}

// The zone-mix fade of a value on one of the three 0..127 ramps (In, Full, End, Out).
float zoneFade(float value, const float* corners) noexcept
{
    const float in = corners[0], full = corners[1], end = corners[2], out = corners[3];
    if (value < in || value > out)
        return 0.0f;
    float fade = 1.0f;
    if (value < full)
        fade = (value - in) / std::max(full - in, 1.0f);
    else if (value > end)
        fade = (out - value) / std::max(out - end, 1.0f);
    return std::clamp(fade, 0.0f, 1.0f);
}

bool filterOn(const dsp::VoiceFilter& filter) noexcept { return filter.typeIndex != 0; }

} // namespace

void Voice::applyFiltersAndAmp(int layerIndex, const PartContext& ctx, const LayerFrame& frame, float* left,
                               float* right, int n) noexcept
{
    Layer& layer = layers[layerIndex];
    const float* v = ctx.snapshot + layerIndex * kParamsPerLayer;
    const float* pv = ctx.patchValues;
    dsp::VoiceFilter* filters[2] = { &layer.filter1, &layer.filter2 };

    // Filter set-up: the envelope reaches up to 7 octaves, the Filter macro 3, Tone half of one.
    const float filterEnv =
        layer.envOut[kFilterEnv] * v[lp::envBase + kFilterEnv * lp::envStride + envparam::depth];
    float octaves = 0.0f, resOffset = 0.0f, envOffset = 0.0f;
    if (pv[pp::gFilterOn] >= 0.5f) {
        octaves = 3.0f * pv[pp::filterMacro];
        resOffset = pv[pp::gFilterRes];
        envOffset = pv[pp::gFilterEnv];
    }
    octaves += 0.5f * pv[pp::tone];

    for (int f = 0; f < 2; ++f) {
        const int base = lp::filterBase[f];
        dsp::VoiceFilter& filter = *filters[f];
        const int type = wholePart(v[base + fp::type]);
        if (type != layer.filterType[f]) {
            const dsp::EngineKind oldKind = filter.impl != nullptr ? filter.impl->type->kind : dsp::EngineKind::Off;
            filter.setType(type);
            layer.filterType[f] = type;
            // A new kind starts from zero state: its coefficients start on the new knobs too.
            if (filter.impl != nullptr && filter.impl->type->kind != oldKind)
                filter.impl->fresh = true;
        }
        if (!filterOn(filter))
            continue;
        // After a silent chunk (a new note starts from gain 0) the coefficients jump to the new
        // note's values instead of gliding from the previous note's; nobody can hear the jump.
        if (layer.previousGain == 0.0f && filter.impl != nullptr)
            filter.impl->fresh = true;
        const float envDepth = std::clamp(v[base + fp::envAmount] + envOffset, -1.0f, 1.0f);
        const float envShare = 1.0f - v[base + fp::envVelocity] * (1.0f - velocity);
        const float exponent = octaves + v[base + fp::keyTrack] * (frame.pitch - 60.0f) / 12.0f
                               + 7.0f * filterEnv * envDepth * envShare;
        const float ratio = layer.cutoffRatio[f].get(exponent, [](float e, float* out) { out[0] = std::exp2(e); })[0];
        const float cutoff = std::clamp(eff(layerIndex, v, base + fp::cutoff) * ratio, 20.0f, 20000.0f);
        const float resonance = std::clamp(eff(layerIndex, v, base + fp::resonance) + resOffset, 0.0f, 1.0f);
        const float drive = std::clamp(eff(layerIndex, v, base + fp::drive), 0.0f, 1.0f);
        const float variant = std::clamp(eff(layerIndex, v, base + fp::variant), 0.0f, 1.0f);
        // Writes only the finite knobs, recomputes the targets and snaps them in after a reset.
        // Knobs bit for bit as last time, on a filter not about to snap, would recompute the
        // targets it already holds (a type change in between computed them from these knobs).
        const std::uint32_t knobs[4] = { std::bit_cast<std::uint32_t>(cutoff), std::bit_cast<std::uint32_t>(resonance),
                                         std::bit_cast<std::uint32_t>(drive), std::bit_cast<std::uint32_t>(variant) };
        std::uint32_t* last = layer.filterKnobs[f];
        if (filter.impl != nullptr && !filter.impl->fresh && std::equal(knobs, knobs + 4, last))
            continue;
        filter.setParams(cutoff, resonance, drive, variant);
        std::copy(knobs, knobs + 4, last);
    }
    const float balance = std::clamp(eff(layerIndex, v, lp::filterBalance), 0.0f, 1.0f);

    // Filtering. A filter that is off passes its input.
    const bool on1 = filterOn(layer.filter1);
    const bool on2 = filterOn(layer.filter2);
    float* copyLeft = scratch[0];
    float* copyRight = scratch[1];
    if (wholePart(v[lp::filterRouting]) == 1) {
        std::copy(left, left + n, copyLeft);
        std::copy(right, right + n, copyRight);
        if (on1)
            layer.filter1.process(left, right, n);
        if (on2)
            layer.filter2.process(copyLeft, copyRight, n);
        for (int k = 0; k < n; ++k) {
            left[k] += balance * (copyLeft[k] - left[k]);
            right[k] += balance * (copyRight[k] - right[k]);
        }
    } else {
        if (on1)
            layer.filter1.process(left, right, n);
        if (on2) {
            std::copy(left, left + n, copyLeft);
            std::copy(right, right + n, copyRight);
            layer.filter2.process(copyLeft, copyRight, n);
            const float k2 = on1 ? balance : 1.0f;
            for (int k = 0; k < n; ++k) {
                left[k] += k2 * (copyLeft[k] - left[k]);
                right[k] += k2 * (copyRight[k] - right[k]);
            }
        }
    }

    // Amplitude.
    float amplitude = std::max(1.0f + modSums[layerIndex * kNumLayerModSlots + kAmplitudeSlot], 0.0f);
    if (pv[pp::qzOn] >= 0.5f) {
        const int mode = std::clamp(wholePart(pv[pp::qzMode]), 0, 2);
        const float value = mode == 0 ? pv[pp::qzFader] : mode == 1 ? static_cast<float>(note) : 127.0f * velocity;
        amplitude *= zoneFade(value, v + lp::qzCorners + 4 * mode);
    }
    const float levelDb = eff(layerIndex, v, lp::level);
    const float levelGain = layer.levelGain.get(levelDb, [](float db, float* out) {
        out[0] = db <= -59.999f ? 0.0f : std::pow(10.0f, db / 20.0f);
    })[0];
    float gain = amplitude * (1.0f - (1.0f - velocity) * v[lp::velSens]) * levelGain * layer.envOut[0];
    if (!std::isfinite(gain))
        gain = 0.0f;

    const float panValue = eff(layerIndex, v, lp::pan);
    const float pan = std::isfinite(panValue) ? std::clamp(panValue, -1.0f, 1.0f) : 0.0f;
    const float* panLaw = layer.layerPan.get(pan, [](float p, float* out) {
        const float theta = (p + 1.0f) * std::numbers::pi_v<float> / 4.0f;
        out[0] = std::cos(theta) * std::numbers::sqrt2_v<float>;
        out[1] = std::sin(theta) * std::numbers::sqrt2_v<float>;
    });
    const float panLeft = panLaw[0];
    const float panRight = panLaw[1];

    const float previous = std::isfinite(layer.previousGain) ? layer.previousGain : 0.0f;
    const float change = gain - previous;
    const float perSample = 1.0f / static_cast<float>(n);
    // The ramp's last sample lands exactly on the new gain; the others run as vector code.
    for (int k = 0; k + 1 < n; ++k) {
        const float g = previous + change * (static_cast<float>(k + 1) * perSample);
        left[k] *= g * panLeft;
        right[k] *= g * panRight;
    }
    left[n - 1] *= gain * panLeft;
    right[n - 1] *= gain * panRight;
    layer.previousGain = gain;
}

} // namespace orrery
