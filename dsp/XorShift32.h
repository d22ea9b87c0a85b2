#pragma once
// The 32-bit xorshift generator (shifts 13, 17, 5) used by every seeded random process:
// voices, effect units and the factory-source renderers. A zero seed would stick at zero,
// so it becomes 2654435769.
#include <cstdint>

namespace orrery::dsp {

struct XorShift32 {
    static constexpr std::uint32_t kZeroSeedReplacement = 2654435769u;

    std::uint32_t state = kZeroSeedReplacement;

    constexpr XorShift32() noexcept = default;
    constexpr explicit XorShift32(std::uint32_t seed) noexcept { setSeed(seed); }

    constexpr void setSeed(std::uint32_t seed) noexcept { state = seed != 0 ? seed : kZeroSeedReplacement; }

    constexpr std::uint32_t next() noexcept
    {
        std::uint32_t x = state;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        state = x;
        return x;
    }

    // Uniform in [0, 1): the top 24 bits of the next state.
    constexpr float nextUnit() noexcept { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

    // Uniform in [-1, 1).
    constexpr float nextBipolar() noexcept { return nextUnit() * 2.0f - 1.0f; }
};

} // namespace orrery::dsp
