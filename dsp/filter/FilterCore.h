#pragma once
// The heap state of one voice filter and the numerics every engine shares: the knob clamp,
// the frequency warping, the cached drive gains and the cubic saturation stage.
//
// Coefficients live in three parallel arrays: `target` is what the engine's coefficient routine
// wrote for this block, `current` what the previous block ended on, and `step` the per-sample
// increment that carries one to the other across the block, so knob sweeps stay click-free.
// Every engine's coefficient list ends with the five saturation coefficients.
#include "dsp/filter/FilterTypes.h"

#include <vector>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace orrery::dsp {

struct FilterCore {
    static constexpr int kMaxCoeffs = 64;
    static constexpr int kMaxState = 24;

    float sampleRate = 48000.0f;
    const detail::TypeDef* type = &detail::kTypeDefs[0];
    int numCoeffs = 0; // coefficients that glide for this kind
    int numState = 0;  // state values per channel that the frame inspects after each block

    // Knob block, written by the voice once per block.
    float cutoff = 1000.0f; // Hz
    float resonance = 0.0f; // 0..1
    float drive = 0.0f;     // 0..1
    float variant = 0.0f;   // 0..1, the type's VARIANT knob

    bool fresh = true; // the next coefficient update snaps instead of gliding

    float current[kMaxCoeffs] {};
    float target[kMaxCoeffs] {};
    float step[kMaxCoeffs] {};
    float state[2][kMaxState] {}; // left, right; each engine defines its layout
    float sharedState = 0.0f;     // one value for both channels (the lo-fi hold phase)

    float satKey[3] { -1.0f, -1.0f, -1.0f }; // knee, bias, hardness of satCoeffs
    float satCoeffs[5] {};
    float driveKey[4] { -1.0f, -1.0f, -1.0f, -1.0f }; // drive, range dB, compensation, offset dB
    float driveIn = 1.0f;
    float driveOut = 1.0f;

    std::vector<float> delayL, delayR; // the comb kind's lines
    int delayLength = 0;
    int delayPos = 0; // shared write position; non-zero once a comb has run
};

namespace detail {

// The clamped knob block handed to every coefficient routine.
struct Ctx {
    float sampleRate;
    float cutoff;
    float resonance;
    float drive;
    float variant;
    FilterCore* core;
};

// Per-kind constants of the frame, indexed by EngineKind.
struct KindLayout {
    int numCoeffs;
    int numState;
    int hardnessIndex; // the fourth saturation coefficient
};

inline constexpr KindLayout kKindLayouts[kNumEngineKinds] = {
    { 0, 0, 0 },   { 28, 4, 26 }, { 44, 6, 42 }, { 24, 4, 22 }, { 47, 5, 45 },
    { 9, 3, 7 },   { 18, 9, 16 }, { 11, 4, 9 },  { 62, 18, 60 }, { 17, 4, 15 },
};

constexpr const KindLayout& kindLayout(EngineKind kind) noexcept { return kKindLayouts[static_cast<int>(kind)]; }

inline constexpr float kOutputLimit = 7.5f;
inline constexpr float kStateLimit = 32.0f;
inline constexpr float kDbToLog = 0.115129255f; // ln(10) / 20

// A clamp that maps NaN to the lower bound, so a stray NaN cannot pass through a limiter.
constexpr float clampSafe(float x, float lo, float hi) noexcept { return x > lo ? (x < hi ? x : hi) : lo; }

// The same clamp (NaN to the lower bound) without branches for the per-sample paths, where
// heavily driven signals would make a compare-and-jump mispredict.
inline float clampFast(float x, float lo, float hi) noexcept
{
#if defined(__SSE__) || defined(_M_X64)
    // MAXSS returns its second operand when either is NaN.
    return _mm_cvtss_f32(_mm_min_ss(_mm_max_ss(_mm_set_ss(x), _mm_set_ss(lo)), _mm_set_ss(hi)));
#else
    return clampSafe(x, lo, hi);
#endif
}

// The limiter's extra damping: amount x (level / threshold - 1), 0 below the threshold, at most 0.75.
inline float limiterDamping(float level, float invThreshold, float amount) noexcept
{
    return clampFast(amount * (level * invThreshold - 1.0f), 0.0f, 0.75f);
}

// Turns a frequency into the one-pole gain tan(pi f / sr) by a rational approximation; the
// frequency is limited to 5 Hz .. 0.47 x the sample rate.
float warpGain(float hz, float sampleRate) noexcept;

// Updates core.driveIn / core.driveOut for the key, reusing them when the key is unchanged.
void driveGains(FilterCore& core, float drive, float rangeDb, float comp, float offsetDb) noexcept;

// Writes the five saturation coefficients [inScale, bias, offset, hardness, outScale] for knee a,
// bias b and hardness c into dest, reusing the cached block when the key is unchanged.
void writeSat(FilterCore& core, float* dest, float a, float b, float c) noexcept;

// The block for knee a with no bias and no hardness, written as the constants [1/a, 0, 0, 0, a]
// (the kinds whose saturation never changes); it also becomes the cached block for (a, 0, 0).
void writeSatConstant(FilterCore& core, float* dest, float a) noexcept;

// The saturation stage: a cubic soft clip (optionally blended towards a hard clip) normalised to
// unit small-signal gain and no DC offset at its bias point. s points at the five coefficients.
template <bool Hard>
inline float saturate(float x, const float* s) noexcept
{
    const float u = x * s[0] + s[1];
    const float v = clampFast(u, -1.5f, 1.5f);
    float y = v - 0.14814815f * v * v * v;
    if constexpr (Hard)
        y += s[3] * (clampFast(u, -1.0f, 1.0f) - y);
    return (y - s[2]) * s[4];
}

// Local copies of a run of coefficients and their steps, advanced once per sample.
template <int N>
struct Ramp {
    float c[N];
    float d[N];

    void load(const FilterCore& core, int first = 0) noexcept
    {
        for (int i = 0; i < N; ++i) {
            c[i] = core.current[first + i];
            d[i] = core.step[first + i];
        }
    }

    void advance() noexcept
    {
        for (int i = 0; i < N; ++i)
            c[i] += d[i];
    }

    float operator[](int i) const noexcept { return c[i]; }
};

// Keeps NaN, so the frame's state check after the block still sees a blown-up state.
constexpr float limitState(float x, float limit = kStateLimit) noexcept
{
    return x < -limit ? -limit : (x > limit ? limit : x);
}

} // namespace detail

} // namespace orrery::dsp
