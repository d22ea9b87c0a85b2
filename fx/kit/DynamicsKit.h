#pragma once
// The dynamics toolkit shared by the compressor, multiband, gate, shaper, limiter and ducker
// units: level in dB, time-constant coefficients, the envelope follower used both as a signal
// detector and as a gain-reduction smoother in dB, and the soft-knee gain computer (the valve
// stage lives in fx/kit/ValveStage.h). Everything here runs per sample on the audio thread (no allocation, no locks).
#include "fx/kit/FxMath.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/ValveStage.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail::dyn {

// 10^(db / 20) as one exp call.
inline float dbToGain(float db) noexcept
{
    return std::exp(db * 0.115129255f);
}

// 20 log10(max(x, 1e-12)), never below floorDb.
inline float levelDb(float x, float floorDb) noexcept
{
    const float db = 20.0f * std::log10(x > 1e-12f ? x : 1e-12f);
    return db > floorDb ? db : floorDb;
}

// One-pole coefficient for a time of `ms` milliseconds, with `ms` held at least at `minMs`.
inline float msCoefficient(float sampleRate, float ms, float minMs) noexcept
{
    const float t = ms > minMs ? ms : minMs;
    return 1.0f - std::exp(-1.0f / (sampleRate * t * 0.001f));
}

// The same, but a time of 0 or less means an instant coefficient of 1.
inline float msCoefficientOrInstant(float sampleRate, float ms) noexcept
{
    return ms > 0.0f ? 1.0f - std::exp(-1.0f / (sampleRate * ms * 0.001f)) : 1.0f;
}

// Attack/release follower. As a detector it rises with the attack coefficient; as a
// gain-reduction envelope (state in dB, 0 or negative) a deeper reduction takes the attack.
struct Envelope {
    float attack = 1.0f;
    float release = 1.0f;
    float state = 0.0f;

    void setTimes(float sampleRate, float attackMs, float releaseMs, float minAttackMs, float minReleaseMs) noexcept
    {
        attack = msCoefficient(sampleRate, attackMs, minAttackMs);
        release = msCoefficient(sampleRate, releaseMs, minReleaseMs);
    }

    // Signal detector (peak level, or mean square when fed x squared).
    float detect(float x) noexcept
    {
        state += (x > state ? attack : release) * (x - state);
        state = flush(state);
        return state;
    }

    // Gain-reduction envelope in dB; flushed to exact 0 dB within 1e-6.
    float follow(float gainDb) noexcept
    {
        state += (gainDb < state ? attack : release) * (gainDb - state);
        if (state < 1e-6f && state > -1e-6f)
            state = 0.0f;
        return state;
    }
};

// Soft-knee gain computer: gain change in dB (0 or negative) for an overshoot in dB over the
// threshold, a knee width in dB and a slope 1 - 1/ratio.
inline float softKnee(float overshoot, float kneeDb, float slope) noexcept
{
    const float twice = 2.0f * overshoot;
    if (twice <= -kneeDb)
        return 0.0f;
    if (twice >= kneeDb)
        return -slope * overshoot;
    const float x = overshoot + 0.5f * kneeDb;
    return -slope * x * x / (2.0f * kneeDb);
}

// The same, switching to a hard knee for knee widths near zero.
inline float softOrHardKnee(float overshoot, float kneeDb, float slope) noexcept
{
    if (kneeDb <= 0.01f)
        return overshoot > 0.0f ? -slope * overshoot : 0.0f;
    return softKnee(overshoot, kneeDb, slope);
}

inline float slopeOfRatio(float ratio) noexcept
{
    return 1.0f - 1.0f / std::max(ratio, 1.0f);
}

// What a stereo-linked detector hears: the louder channel's magnitude.
inline float linkedPeak(float left, float right) noexcept
{
    return std::max(std::fabs(left), std::fabs(right));
}

// Dry/wet blend: 0 gives dry, 1 gives wet.
inline float mixDryWet(float dry, float wet, float mix) noexcept
{
    return dry + mix * (wet - dry);
}

// One gain on both channels, blended against the dry signal.
inline void applyGainMixed(float& left, float& right, float gain, float mix) noexcept
{
    left = mixDryWet(left, left * gain, mix);
    right = mixDryWet(right, right * gain, mix);
}

} // namespace orrery::fx::detail::dyn
