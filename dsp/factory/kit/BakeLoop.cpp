/*
 * Makes a loop seamless in place by fading the samples that lead into s over the loop's end, then
 * copying the finished loop past e.
 */
#include "dsp/factory/kit/BakeLoop.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orrery::dsp::detail {

void bakeLoop(std::vector<float>& x, std::int64_t s, std::int64_t e, std::int64_t crossfade, bool equalPower,
              std::int64_t tail)
{
    const std::int64_t size = static_cast<std::int64_t>(x.size());
    if (s < 0 || s >= e || e > size)
        return;   // no loop fits: nothing to bake
    const std::int64_t len = e - s;
    // Capping at s keeps the reads from going below x[0]; capping at len keeps the writes inside
    // the loop, so the two ranges never overlap.
    const std::int64_t m = std::min({ s, crossfade, len });
    if (m > 1) {
        constexpr double kHalfPi = std::numbers::pi / 2.0;
        for (std::int64_t j = 0; j < m; ++j) {
            const double t = static_cast<double>(j + 1) / static_cast<double>(m + 1);
            const double gIn = equalPower ? std::sin(t * kHalfPi) : t;
            const double gOut = equalPower ? std::cos(t * kHalfPi) : 1.0 - t;
            float& out = x[static_cast<std::size_t>(e - m + j)];
            const double in = x[static_cast<std::size_t>(s - m + j)];
            out = static_cast<float>(static_cast<double>(out) * gOut + in * gIn);
        }
    }
    // Runs after the blend so that the tail repeats the faded samples.
    for (std::int64_t i = 0; i < tail && e + i < size; ++i)
        x[static_cast<std::size_t>(e + i)] = x[static_cast<std::size_t>(s + i % len)];
}

} // namespace orrery::dsp::detail
