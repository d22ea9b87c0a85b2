#pragma once
// The last line of defence of an effect unit against non-finite audio: a NaN or an infinity
// must never reach a filter state, where it would live on in the tail, nor the output.
#include <bit>
#include <cstdint>

namespace orrery::fx::detail {

inline bool isNonFinite(float v) noexcept
{
    return (std::bit_cast<std::uint32_t>(v) & 0x7f800000u) == 0x7f800000u;
}

// Turns every non-finite sample of a stereo chunk into silence; true when it found any.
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

} // namespace orrery::fx::detail

namespace orrery::fx::detail {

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

} // namespace orrery::fx::detail
