#pragma once
// The one-pole DC blocker of the factory renderers.
namespace orrery::dsp::detail {

// y = x - x[-1] + coefficient * y[-1]: removes the offset a shaper or a loop builds up.
struct DcBlocker {
    double coefficient = 0.9995;
    double x1 = 0.0, y1 = 0.0;

    double process(double x) noexcept
    {
        const double y = x - x1 + coefficient * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

} // namespace orrery::dsp::detail
