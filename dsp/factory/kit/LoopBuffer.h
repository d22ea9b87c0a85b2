#pragma once
// Events mixed into one loop cycle: a buffer of one loop's length that an event written past
// its end continues at its beginning, so the cycle stays seamless however the events fall.
#include <cstdint>
#include <vector>

namespace orrery::dsp::detail {

// Adds gain * event into `loop` from position p (0 <= p) on, wrapping at the loop's end.
inline void addWrapped(std::vector<double>& loop, std::int64_t p, const std::vector<double>& event, double gain)
{
    const auto size = static_cast<std::int64_t>(loop.size());
    if (size == 0)
        return;
    std::int64_t k = p % size;
    for (double e : event) {
        loop[static_cast<std::size_t>(k)] += e * gain;
        if (++k == size)
            k = 0;
    }
}

} // namespace orrery::dsp::detail
