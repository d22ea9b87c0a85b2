#pragma once
// Rules every delay unit shares: the saturating write into its lines, the delay-time rule
// (free time or a tempo-synced note value) and the dry/wet output stage with stereo width.
#include "fx/FxSync.h"
#include "fx/kit/SaturationCurves.h"

#include <cmath>

namespace orrery::fx::detail {

// The value written into a delay line: softly saturated by `drive`, and never a denormal,
// an infinity or a NaN, so a fault at the input cannot live on in the feedback loop.
template <class Saturator>
inline float saturateWrite(float x, float drive, Saturator&& saturator, int channel = 0) noexcept
{
    if (!std::isfinite(x))
        return 0.0f; // an infinite input would otherwise saturate into a full-scale echo
    const float d = drive > 1e-6f ? drive : 1e-6f;
    const float y = saturator(channel, x * d) / d;
    if (!(std::fabs(y) >= 1e-20f) || !std::isfinite(y))
        return 0.0f;
    return y;
}

inline float saturateWrite(float x, float drive) noexcept
{
    return saturateWrite(x, drive, [](int, float v) noexcept { return tanhApprox(v); });
}

// Delay time in seconds: the free time (ms) when the sync choice rounds below 1, else the
// note value at the host tempo.
inline double delayTimeSeconds(float timeMs, float sync, double bpm) noexcept
{
    const int k = static_cast<int>(sync + 0.5f);
    return k < 1 ? static_cast<double>(timeMs) * 0.001 : syncSeconds(k, bpm);
}

// Dry/wet with width on the wet pair; mix and width are 0..1 (smoothed by the unit).
// The dry signal stays at full level up to mix 0.5, the wet from mix 0.5 on.
inline void delayOutput(float inL, float inR, float wetL, float wetR, float mix, float width, float& outL,
                        float& outR) noexcept
{
    const float dry = 2.0f - 2.0f * mix < 1.0f ? 2.0f - 2.0f * mix : 1.0f;
    const float wet = 2.0f * mix < 1.0f ? 2.0f * mix : 1.0f;
    const float mid = 0.5f * (wetL + wetR);
    const float side = 0.5f * (wetL - wetR) * width;
    outL = inL * dry + wet * (mid + side);
    outR = inR * dry + wet * (mid - side);
}

} // namespace orrery::fx::detail
