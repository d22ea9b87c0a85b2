#include "engine/voice/LayerOffsets.h"
#include "engine/part/PartContext.h"
#include "engine/voice/Voice.h"
#include "params/ParamLayout.h"

#include <algorithm>
#include <cmath>

// The layer's control signals, advanced once per chunk before anything else renders: three
// envelopes (classic stages or breakpoints) and two LFOs. Every later stage of the layer reads
// the values they hold for the whole chunk.

namespace orrery {

namespace {

constexpr int kMaxSegmentsPerTick = 32;  // bounds the breakpoint walk when segments are tiny

int wholePart(float v) noexcept
{
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0;
}

float clamp01(float v) noexcept { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// A segment's shape at position x (0..1): straight for a curve near 0, else exponential with
// steepness k (k > 0 starts slowly, k < 0 moves fast first).
float shape(float x, float curve, float k) noexcept
{
    if (std::abs(curve) < 0.01f)
        return x;
    return std::expm1(k * x) / std::expm1(k);
}

// The envelope's stage times and sustain for this chunk, after modulation and macros.
struct EnvSettings {
    float delay, attack, hold, decay, sustain, release;
};

// Patch-level macro offsets (attack, decay, sustain, release) of the amp and filter envelopes.
constexpr int kMacroBase[3] = { patchparam::ampA, patchparam::filtA, -1 };

void advanceClassic(LayerEnvelope& env, const float* block, const EnvSettings& set, double scale, int n) noexcept
{
    env.time += n / env.sampleRate;
    const double t = env.time;
    switch (env.stage) {
    case Delay:
        if (t >= scale * set.delay) {
            env.time = 0.0;
            env.stageStartLevel = env.level;
            env.stage = Attack;
        }
        break;
    case Attack: {
        const double d = std::max(scale * set.attack, 0.0005);
        const float x = static_cast<float>(std::clamp(t / d, 0.0, 1.0));
        const float c = block[envparam::attackCurve];
        env.level = env.stageStartLevel + shape(x, c, 7.0f * c) * (1.0f - env.stageStartLevel);
        if (t >= d) {
            env.level = 1.0f;
            env.time = 0.0;
            env.stage = set.hold > 0.0f ? Hold : Decay;
        }
        break;
    }
    case Hold:
        env.level = 1.0f;
        if (t >= scale * set.hold) {
            env.time = 0.0;
            env.stage = Decay;
        }
        break;
    case Decay: {
        const double d = std::max(scale * set.decay, 0.001);
        const float x = static_cast<float>(std::clamp(t / d, 0.0, 1.0));
        const float c = block[envparam::decayCurve];
        env.level = 1.0f + shape(x, c, -7.0f * c) * (clamp01(set.sustain) - 1.0f);
        if (t >= d) {
            env.time = 0.0;
            env.stage = Sustain;
        }
        break;
    }
    case Sustain: {
        // A one-pole glide per chunk, so sustain changes (and modulation of it) stay smooth.
        const float s = clamp01(set.sustain);
        env.level += (s - env.level) * 0.2f;
        if (s <= 0.0001f && env.level < 0.0001f) {
            env.level = 0.0f;
            env.stage = Done;
        }
        break;
    }
    case Release: {
        const double d = std::max(scale * set.release, 0.002);
        const float x = static_cast<float>(std::clamp(t / d, 0.0, 1.0));
        const float c = block[envparam::releaseCurve];
        env.level = env.stageStartLevel * (1.0f - shape(x, c, -7.0f * c));
        if (t >= d) {
            env.level = 0.0f;
            env.stage = Done;
        }
        break;
    }
    default:
        break;
    }
}

// Breakpoint envelope: segment i runs from the previous point's level to point i over T[i].
// While the key is held the walk stops at point N - 2 (the sustain point) or cycles the loop;
// the last segment, to point N - 1, plays after note-off.
void advanceBreakpoint(LayerEnvelope& env, const float* block, double scale, int n) noexcept
{
    const float* points = block + envparam::firstPoint;  // T, L, C per point
    const int numPoints = std::clamp(wholePart(block[envparam::numPoints]), 2, 16);
    const int loopStart = std::max(wholePart(block[envparam::loopStart]), 0);
    const int loopEnd = std::min(wholePart(block[envparam::loopEnd]), numPoints - 1);
    const bool looping = env.gate && loopStart < loopEnd;

    if (env.stage == Release && env.releasePending) {
        env.bpIndex = numPoints - 1;
        env.releasePending = false;
        env.time = 0.0;
    }
    env.time += n / env.sampleRate;

    for (int walked = 0; walked < kMaxSegmentsPerTick; ++walked) {
        const int i = env.bpIndex;
        if (i >= numPoints) {
            env.level = clamp01(points[3 * (numPoints - 1) + 1]);
            env.stage = Done;
            return;
        }
        if (env.stage != Release && env.gate && i >= numPoints - 1) {
            env.level = clamp01(points[3 * (numPoints - 2) + 1]);
            env.stage = Sustain;
            return;
        }
        const float target = clamp01(points[3 * i + 1]);
        const double d = std::max(scale * points[3 * i], 0.0005);
        if (env.time < d) {
            const float x = static_cast<float>(std::clamp(env.time / d, 0.0, 1.0));
            const float c = points[3 * i + 2];
            env.level = env.bpStartLevel + shape(x, c, -7.0f * c) * (target - env.bpStartLevel);
            return;
        }
        env.time -= d;
        env.bpStartLevel = target;
        env.level = target;
        env.bpIndex = looping && i >= loopEnd ? loopStart + 1 : i + 1;
    }
}

} // namespace

void Voice::tickControls(int layerIndex, const PartContext& ctx, int n) noexcept
{
    Layer& layer = layers[layerIndex];
    const float* values = ctx.snapshot + layerIndex * kParamsPerLayer;

    for (int e = 0; e < 3; ++e) {
        LayerEnvelope& env = layer.env[e];
        if (env.finished()) {
            layer.envOut[e] = 0.0f;
            continue;
        }
        const int base = kEnvBlockBase + envparam::blockSize * e;
        const float* block = values + base;
        const double scale = static_cast<double>(e < 2 ? envTimeScale : 1.0f) * env.timeScale;

        if (env.breakpointMode) {
            advanceBreakpoint(env, block, scale, n);
        } else {
            // Only the current stage's settings are read: a modulated read costs two powers.
            const int stage = env.stage;
            const auto read = [&](int member, bool needed) {
                return needed ? eff(layerIndex, values, base + member) : 0.0f;
            };
            EnvSettings set { block[envparam::delay],
                              read(envparam::attack, stage == Attack),
                              block[envparam::hold],
                              read(envparam::decay, stage == Decay),
                              read(envparam::sustain, stage == Decay || stage == Sustain),
                              read(envparam::release, stage == Release) };
            if (kMacroBase[e] >= 0) {
                const float* macro = ctx.patchValues + kMacroBase[e];
                const float attackOffset = macro[0];
                if (attackOffset != 0.0f || macro[1] != 0.0f || macro[2] != 0.0f || macro[3] != 0.0f) {
                    set.attack *= std::exp2(4.0f * attackOffset);
                    set.decay *= std::exp2(4.0f * macro[1]);
                    set.sustain = std::clamp(set.sustain + macro[2], 0.0f, 1.0f);
                    set.release *= std::exp2(4.0f * macro[3]);
                    // A positive attack offset must lengthen even a zero attack.
                    if (attackOffset > 0.0f && set.attack < 0.0005f)
                        set.attack = 0.002f * std::exp2(8.0f * attackOffset);
                }
            }
            advanceClassic(env, block, set, scale, n);
        }
        layer.envOut[e] = env.level * env.velScale;
    }

    // LFOs: modulation of the rate scales the stored rate; depth modulation adds to the depth.
    const ParamLayout& layout = ParamLayout::get();
    for (int l = 0; l < 2; ++l) {
        const int base = l == 0 ? layeroffset::lfo1 : layeroffset::lfo2;
        const float storedRate = values[base + lfoparam::rate];
        const float rateFactor = storedRate > 0.0f ? eff(layerIndex, values, base + lfoparam::rate) / storedRate : 1.0f;
        const int depthSlot = layout.layerTargetIndex[static_cast<std::size_t>(base + lfoparam::depth)];
        const float depthMod = depthSlot >= 0 ? modSums[layerIndex * kNumLayerModSlots + depthSlot] : 0.0f;
        layer.lfo[l].tick(n, values + base, ctx.tempo, rateFactor, depthMod, ctx.playing ? &ctx.position : nullptr);
    }
}

} // namespace orrery
