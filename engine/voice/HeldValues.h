#pragma once
// Values worked out once per chunk from one float argument (a gain from a level, a pan law from
// a pan position, a frequency ratio from a pitch), kept with the argument's bit pattern: while
// the argument holds, as it does under held knobs and a steady pitch, the chunk reuses them
// instead of calling the maths library again. What it returns is always the function's own
// result for that very argument, so the output is the same as computing it every time.
#include <bit>
#include <cstdint>

namespace orrery {

template <int N>
struct HeldValues {
    float value[N] {};
    std::uint32_t key = 0;
    bool held = false;

    // compute(argument, value) fills the N values; it runs only when the argument changed.
    template <typename Compute>
    const float* get(float argument, Compute&& compute) noexcept
    {
        const auto bits = std::bit_cast<std::uint32_t>(argument);
        if (!held || bits != key) {
            compute(argument, value);
            key = bits;
            held = true;
        }
        return value;
    }
};

} // namespace orrery
