#pragma once
// The effect LFO: a plain record its owner sets up field by field and steps once per sample
// (or per control tick). Seven shapes; the random shapes draw one value per cycle, at the wrap.
// Audio thread; no transcendental library calls (the sine is the parabolic approximation).
#include "dsp/XorShift32.h"
#include "fx/kit/FxMath.h"

#include <cmath>
#include <cstdint>

namespace orrery::fx::detail {

struct Lfo {
    float phase = 0.0f;        // [0, 1)
    float increment = 0.0f;    // frequency / sample rate
    float current = 0.0f;      // random value of this cycle, [-1, 1)
    float previous = 0.0f;     // random value of the cycle before
    int shape = 0;             // 0 sine, 1 triangle, 2 saw up, 3 saw down, 4 square, 5 S&H, 6 smooth random
    std::uint32_t rng = 2654435769u; // xorshift32 state, never 0

    // The value at the current phase; then the phase advances.
    float next() noexcept
    {
        const float f = phase - std::floor(phase);
        float value = 0.0f;
        switch (shape) {
        case 0: value = parabolicSine(f); break;
        case 1: value = f < 0.5f ? 4.0f * f - 1.0f : 3.0f - 4.0f * f; break;
        case 2: value = 2.0f * f - 1.0f; break;
        case 3: value = 1.0f - 2.0f * f; break;
        case 4: value = f < 0.5f ? 1.0f : -1.0f; break;
        case 5: value = current; break;
        case 6: value = previous + (current - previous) * f * f * (3.0f - 2.0f * f); break;
        default: break;
        }
        phase += increment;
        if (phase >= 1.0f) {
            phase -= std::floor(phase);
            previous = current;
            current = dsp::drawUnit(rng) * 2.0f - 1.0f;
        }
        return value;
    }
};

} // namespace orrery::fx::detail
