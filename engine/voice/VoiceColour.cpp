// The colour stages of a voice layer, run in place on the layer buffers after the oscillator or
// sample stage and before the filters: coloured noise, the waveshaper, the bit and rate crusher,
// and two frequency shifters in series or in parallel.
//
// Non-finite samples arriving here are turned into silence first, and every shaped or crushed
// sample is checked again, so nothing a stage does to an extreme input can send NaN or infinity
// on to the filters.
#include "engine/voice/LayerOffsets.h"
#include "engine/part/PartContext.h"
#include "engine/voice/Voice.h"
#include "engine/voice/Waveshape.h"

#include "dsp/XorShift32.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace orrery {

namespace {

constexpr float kNoiseFloor = 0.0001f;
constexpr float kDcPole = 0.9995f;
constexpr float kMinSeriesShiftHz = 0.01f;

inline float sane(float x) noexcept { return std::isfinite(x) ? x : 0.0f; }
inline float finiteOr(float x, float fallback) noexcept { return std::isfinite(x) ? x : fallback; }
inline bool isOn(float v) noexcept { return v >= 0.5f; }

void addNoise(Voice::Layer& layer, float amount, float colour, float* left, float* right, int n) noexcept
{
    const float c = std::clamp(finiteOr(colour, 0.0f), -1.0f, 1.0f);
    const float k = c >= 0.0f ? 0.6f : 0.5f * (c + 1.0f) + 0.02f;
    const float level = 0.5f * amount;
    dsp::XorShift32 rng(layer.rng);
    float lp = layer.noiseLp;
    float smooth = layer.noiseSmooth;
    for (int i = 0; i < n; ++i) {
        const float w = rng.nextBipolar();
        lp += k * (w - lp);
        // Positive colour takes the low part away (brighter); negative keeps only it, louder.
        const float value = c >= 0.0f ? w - c * lp : (1.0f - 1.5f * c) * lp;
        smooth = 0.5f * value + 0.5f * smooth;
        left[i] += level * value;
        // Bright noise gets a smoothed right channel, which widens it; dark noise stays mono.
        right[i] += c < 0.0f ? level * value : level * (0.1f * value + 0.9f * smooth);
    }
    layer.rng = rng.state;
    layer.noiseLp = lp;
    layer.noiseSmooth = smooth;
}

template <int Type>
void shapeChannel(float* x, int n, const ShapeParams& p, float mix) noexcept
{
    constexpr ShapeFn shape = kWaveshapeTypes[Type].shape;
    for (int i = 0; i < n; ++i)
        x[i] = sane(x[i] + mix * (sane(shape(x[i], p)) - x[i]));
}

using ShapeLoop = void (*)(float*, int, const ShapeParams&, float) noexcept;

template <std::size_t... I>
constexpr auto makeShapeLoops(std::index_sequence<I...>)
{
    return std::array<ShapeLoop, sizeof...(I)> { &shapeChannel<static_cast<int>(I)>... };
}
constexpr auto kShapeLoops = makeShapeLoops(std::make_index_sequence<kNumWaveshapes>());

// y = x - x[-1] + 0.9995 y[-1]: removes the offset the asymmetric curves leave.
void blockDc(float* x, int n, float& lastIn, float& lastOut) noexcept
{
    float xi = lastIn, yo = lastOut;
    for (int i = 0; i < n; ++i) {
        const float y = x[i] - xi + kDcPole * yo;
        xi = x[i];
        yo = y;
        x[i] = y;
    }
    lastIn = xi;
    lastOut = std::fabs(yo) < 1.0e-20f ? 0.0f : yo;
}

} // namespace

void Voice::applyColour(int layerIndex, const PartContext& ctx, float* left, float* right, int n) noexcept
{
    Layer& layer = layers[layerIndex];
    const float* values = ctx.snapshot + layerIndex * kParamsPerLayer;

    const float noise = eff(layerIndex, values, layerparam::noise);
    const bool noiseOn = noise > kNoiseFloor;  // false for NaN too: draws nothing
    const bool shaperOn = isOn(values[layerparam::wsOn]);
    const bool crusherOn = isOn(values[layerparam::crushOn]);
    const bool shifterOn = isOn(values[layerparam::fsOn]);
    if (!noiseOn && !shaperOn && !crusherOn && !shifterOn)
        return;

    for (int i = 0; i < n; ++i) {
        left[i] = sane(left[i]);
        right[i] = sane(right[i]);
    }

    if (noiseOn)
        addNoise(layer, noise, values[layerparam::noiseColor], left, right, n);

    if (shaperOn) {
        const int type = static_cast<int>(finiteOr(values[layerparam::wsType], -1.0f));
        if (type >= 0 && type < kNumWaveshapes) {
            const ShapeParams params(
                std::clamp(finiteOr(eff(layerIndex, values, layerparam::wsAmount), 0.0f), 0.0f, 1.0f));
            const float mix = finiteOr(values[layerparam::wsMix], 0.0f);
            kShapeLoops[static_cast<std::size_t>(type)](left, n, params, mix);
            kShapeLoops[static_cast<std::size_t>(type)](right, n, params, mix);
            if (kWaveshapeTypes[type].blocksDc) {
                blockDc(left, n, layer.dcIn[0], layer.dcOut[0]);
                blockDc(right, n, layer.dcIn[1], layer.dcOut[1]);
            }
        }
    }

    if (crusherOn) {
        // Bits are continuous: 8 bits give steps of 1/128.
        const float bits = finiteOr(eff(layerIndex, values, layerparam::crushBits), 16.0f);
        const float levels = std::exp2(std::clamp(bits, 1.0f, 16.0f) - 1.0f);
        const double rate = finiteOr(eff(layerIndex, values, layerparam::crushRate), static_cast<float>(sampleRate));
        double step = rate / sampleRate;
        step = std::isfinite(step) ? std::clamp(step, 0.0, 1.0) : 1.0;
        const float mix = finiteOr(values[layerparam::crushMix], 0.0f);
        double phase = std::isfinite(layer.crushPhase) ? layer.crushPhase : 0.0;
        float heldLeft = layer.crushHeld[0];
        float heldRight = layer.crushHeld[1];
        for (int i = 0; i < n; ++i) {
            phase += step;
            if (phase >= 1.0) {
                phase -= 1.0;
                heldLeft = sane(std::round(levels * left[i]) / levels);
                heldRight = sane(std::round(levels * right[i]) / levels);
            }
            left[i] = sane(left[i] + mix * (heldLeft - left[i]));
            right[i] = sane(right[i] + mix * (heldRight - right[i]));
        }
        layer.crushPhase = phase;
        layer.crushHeld[0] = heldLeft;
        layer.crushHeld[1] = heldRight;
    }

    if (shifterOn) {
        const float shift1 = eff(layerIndex, values, layerparam::fs1);
        const float shift2 = eff(layerIndex, values, layerparam::fs2);
        const float mix = std::clamp(finiteOr(eff(layerIndex, values, layerparam::fsMix), 0.0f), 0.0f, 1.0f);
        if (static_cast<int>(finiteOr(values[layerparam::fsRouting], 0.0f)) == 1) {
            // Parallel: at mix 0 only shifter 1 is heard, fully shifted; at 1 the mean of both.
            float* copyLeft = scratch[0];
            float* copyRight = scratch[1];
            std::copy_n(left, n, copyLeft);
            std::copy_n(right, n, copyRight);
            layer.shifter1.process(left, right, n, shift1, 1.0f);
            layer.shifter2.process(copyLeft, copyRight, n, shift2, 1.0f);
            for (int i = 0; i < n; ++i) {
                left[i] += mix * (0.5f * (left[i] + copyLeft[i]) - left[i]);
                right[i] += mix * (0.5f * (right[i] + copyRight[i]) - right[i]);
            }
        } else {
            layer.shifter1.process(left, right, n, shift1, mix);
            if (std::fabs(shift2) > kMinSeriesShiftHz)  // false for NaN: skipped
                layer.shifter2.process(left, right, n, shift2, mix);
        }
        // A huge but finite sample can leave the all-pass network beyond the float range.
        for (int i = 0; i < n; ++i) {
            left[i] = sane(left[i]);
            right[i] = sane(right[i]);
        }
    }
}

} // namespace orrery
