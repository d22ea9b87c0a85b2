#pragma once
// The one guard against non-finite audio, shared by the voice DSP and every effect unit: a NaN
// or an infinity must never reach a filter state, where it would live on in the tail, nor the
// output.
#include <bit>
#include <cstdint>

namespace orrery::dsp {

inline bool isNonFinite(float v) noexcept
{
    return (std::bit_cast<std::uint32_t>(v) & 0x7f800000u) == 0x7f800000u;
}

// Per-sample form: a NaN or an infinity becomes silence before it can reach a filter state, a
// delay line or the dry path.
inline float finiteOrZero(float x) noexcept
{
    return isNonFinite(x) ? 0.0f : x;
}

// Whether a block of samples is all finite, cheaply enough to ask once per block on the audio
// thread: x * 0 is 0 for every finite x and NaN otherwise, so the sums stay exactly 0 unless a
// sample was not finite. Eight independent sums let the compiler vectorise without reassociating.
inline bool allFinite(const float* x, int n) noexcept
{
    float acc[8] {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
            acc[j] += x[i + j] * 0.0f;
    for (; i < n; ++i)
        acc[0] += x[i] * 0.0f;
    float sum = 0.0f;
    for (float a : acc)
        sum += a;
    return sum == 0.0f;
}

// Turns every non-finite sample of a stereo chunk into silence; true when it found any, so the
// caller can reset its state and the fault cannot live on in a filter or envelope tail.
inline bool silenceNonFinite(float* left, float* right, int numSamples) noexcept
{
    bool found = false;
    for (int i = 0; i < numSamples; ++i) {
        if (isNonFinite(left[i])) {
            left[i] = 0.0f;
            found = true;
        }
        if (isNonFinite(right[i])) {
            right[i] = 0.0f;
            found = true;
        }
    }
    return found;
}

// Runs one chunk through a unit's DSP (`unit.render`) between two guards: non-finite input is
// silenced and clears the unit's state first, so it cannot live on in a filter's tail; output
// that went bad anyway (a finite but enormous input overflowing a state) is silenced and
// clears the state too.
template <class Unit>
inline void guardedBlock(Unit& unit, float* left, float* right, int numSamples) noexcept
{
    if (silenceNonFinite(left, right, numSamples))
        unit.reset();
    unit.render(left, right, numSamples);
    if (silenceNonFinite(left, right, numSamples))
        unit.reset();
}

} // namespace orrery::dsp
