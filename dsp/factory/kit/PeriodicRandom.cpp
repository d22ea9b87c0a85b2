#include "dsp/factory/kit/PeriodicRandom.h"

#include "dsp/factory/kit/KitMath.h"

#include <algorithm>

namespace orrery::dsp::detail {

PeriodicRandom::PeriodicRandom(std::int64_t periodSamples, int count, Rng& rng)
    : period(std::max<std::int64_t>(periodSamples, 1))
{
    const int n = std::max(count, 4);
    points.reserve(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        points.push_back(static_cast<float>(2.0 * rng.uniform() - 1.0));
}

float PeriodicRandom::at(std::int64_t i) const noexcept
{
    const int n = static_cast<int>(points.size());
    if (n == 0)
        return 0.0f;
    // Renderers call this once per sample: the index wraps by comparison where it can (the
    // index within the first two periods, the neighbours of a control point), not by division.
    std::int64_t r = i;
    if (r >= period)
        r = r - period < period ? r - period : r % period;
    if (r < 0) {
        r %= period;
        if (r < 0)
            r += period;
    }
    const double p = (static_cast<double>(n) / static_cast<double>(period)) * static_cast<double>(r);
    const int k = std::min(static_cast<int>(p), n - 1);
    const float t = static_cast<float>(p - static_cast<double>(k));
    // j runs from k - 1 to k + 2, so one step wraps it (callers read this per sample; no division).
    const auto at = [&](int j) {
        if (n >= 3)
            j = j < 0 ? j + n : (j >= n ? j - n : j);
        else
            j = ((j % n) + n) % n;
        return points[static_cast<std::size_t>(j)];
    };
    return catmullRom(at(k - 1), at(k), at(k + 1), at(k + 2), t);
}

} // namespace orrery::dsp::detail
