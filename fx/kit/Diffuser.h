#pragma once
// The allpass step of the delay units' diffusers: a Schroeder allpass on one DelayLine.
// With gain 0 it is a pure delay of its length; the delay's energy is kept at any gain.
#include "fx/kit/DelayLine.h"
#include "fx/kit/FxMath.h"

#include <cstddef>

namespace orrery::fx::detail {

// Whole-sample length: the read sits (int)length samples back, held to [1, mask].
inline float allpassStep(DelayLine& line, float length, float gain, float x) noexcept
{
    int d = static_cast<int>(length);
    d = d < 1 ? 1 : (d > line.mask ? line.mask : d);
    const float y = line.buffer[static_cast<std::size_t>((line.writeIndex - d) & line.mask)];
    const float v = x + gain * y;
    line.write(flush(v));
    return y - gain * v;
}

// Fractional length read linearly, so a length that moves (modulated or resized) glides.
inline float allpassStepLinear(DelayLine& line, float length, float gain, float x) noexcept
{
    const float y = line.linear(length);
    const float v = x + gain * y;
    line.write(flush(v));
    return y - gain * v;
}

} // namespace orrery::fx::detail
