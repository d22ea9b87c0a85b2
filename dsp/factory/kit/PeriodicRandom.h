#pragma once
// A smooth random curve that repeats exactly every `period` samples: signed control values
// drawn from the zone's Rng, spaced evenly over the period and joined by the Catmull-Rom cubic
// around the circle, so value and slope are continuous across the wrap. Modulation drawn from
// it (drift, wobble, sweeps, envelopes of partials, a player's bow and brightness wobble) loops
// seamlessly. It is the one smooth random curve of the factory renderers.
#include "dsp/factory/Rng.h"

#include <cstdint>
#include <vector>

namespace orrery::dsp::detail {

struct PeriodicRandom {
    std::vector<float> points;   // at least 4, each 2u - 1 of one draw
    std::int64_t period = 1;     // samples, at least 1

    PeriodicRandom() = default;
    // Draws max(count, 4) points in order; a period below 1 becomes 1.
    PeriodicRandom(std::int64_t period, int count, Rng& rng);

    // The value at sample index i (any i; the curve repeats every period).
    float at(std::int64_t i) const noexcept;
};

} // namespace orrery::dsp::detail
