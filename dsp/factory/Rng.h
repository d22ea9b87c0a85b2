#pragma once
// The random generator of one factory zone. Every random value a factory renderer uses is a
// draw from its zone's Rng, in an order the renderer fixes, so a source renders the same samples
// on every run, machine and thread count.
#include "dsp/XorShift32.h"

namespace orrery::dsp::detail {

struct Rng : XorShift32 {
    using XorShift32::XorShift32;

    // 24 random bits in [0, 1), as a double.
    constexpr double uniform() noexcept { return static_cast<double>(next() >> 8) / 16777216.0; }
};

} // namespace orrery::dsp::detail
