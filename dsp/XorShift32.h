#pragma once
// The 32-bit xorshift generator (shifts 13, 17, 5) used by every seeded random process:
// voices, effect units and the factory-source renderers. A zero seed would stick at zero,
// so it becomes 2654435769.
#include <cstdint>

namespace orrery::dsp {

// One step of the generator on a raw state, for code that keeps its state as a plain integer
// (no zero-seed replacement: callers that can hold 0 replace it themselves).
constexpr std::uint32_t xorshift32(std::uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// The top 24 bits of a state as a value in [0, 1).
constexpr float unitOf(std::uint32_t x) noexcept { return static_cast<float>(x >> 8) * (1.0f / 16777216.0f); }

// Advances a raw state by one step and returns the new state's value in [0, 1).
constexpr float drawUnit(std::uint32_t& state) noexcept
{
    state = xorshift32(state);
    return unitOf(state);
}

struct XorShift32 {
    static constexpr std::uint32_t kZeroSeedReplacement = 2654435769u;

    std::uint32_t state = kZeroSeedReplacement;

    constexpr XorShift32() noexcept = default;
    constexpr explicit XorShift32(std::uint32_t seed) noexcept { setSeed(seed); }

    constexpr void setSeed(std::uint32_t seed) noexcept { state = seed != 0 ? seed : kZeroSeedReplacement; }

    constexpr std::uint32_t next() noexcept
    {
        state = xorshift32(state);
        return state;
    }

    // Uniform in [0, 1): the top 24 bits of the next state.
    constexpr float nextUnit() noexcept { return unitOf(next()); }

    // Uniform in [-1, 1).
    constexpr float nextBipolar() noexcept { return nextUnit() * 2.0f - 1.0f; }
};

} // namespace orrery::dsp
