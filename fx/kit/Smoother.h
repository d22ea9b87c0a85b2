#pragma once
// One-pole parameter smoother: current moves towards target by a fixed fraction per step and
// lands on it exactly once within 1e-7 (or once a step is too small to change a float). A unit sets targets in onParamsChanged and, while its
// fresh flag is set, snaps current to target so a new unit starts at its settings.
#include <cmath>

namespace orrery::fx::detail {

struct Smoother {
    float current = 0.0f;
    float target = 0.0f;
    float coefficient = 1.0f;

    // a = 1 - exp(-1 / (tau * rate)); call from onPrepare (rate is the step rate, usually the
    // sample rate, or the sample rate divided by the sub-block length for per-block steps).
    void setTimeConstant(float seconds, float rate) noexcept
    {
        const float steps = seconds * rate;
        coefficient = steps > 0.0f ? 1.0f - std::exp(-1.0f / steps) : 1.0f;
    }

    void setTarget(float value, bool snap) noexcept
    {
        target = value;
        if (snap)
            current = value;
    }

    void snap() noexcept { current = target; }

    float next() noexcept
    {
        const float d = target - current;
        if (d < 1e-7f && d > -1e-7f) {
            current = target;
        } else {
            // Far from zero a float cannot resolve 1e-7: once a step no longer moves the value,
            // land on the target instead of stalling a few ulps short of it for ever.
            const float moved = current + coefficient * d;
            current = moved == current ? target : moved;
        }
        return current;
    }

    // n steps at once (units that smooth per sub-block advance by the sub-block length).
    float advance(int steps) noexcept
    {
        for (int i = 0; i < steps; ++i)
            next();
        return current;
    }

    bool settled() const noexcept { return current == target; }
};

} // namespace orrery::fx::detail
