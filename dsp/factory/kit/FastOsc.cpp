/*
 * Picks a mip level from the phase increment, then reads the table and advances the phase, keeping
 * the choice between samples.
 */
#include "dsp/factory/kit/FastOsc.h"

#include <cmath>

namespace orrery::dsp::detail {

MipChoice chooseMipLevel(double increment) noexcept
{
    const float e = static_cast<float>(std::abs(increment) * 512.0);
    MipChoice c;
    if (!(e > 0.45f))   // also a non-finite increment: the fullest level
        return c;
    const int level = static_cast<int>(std::ceil(std::log2(e / 0.45f)));
    if (level >= kMipLevels) {
        c.level = kMipLevels - 1;
        return c;
    }
    c.level = level;
    // At e = 0.46, level is 1 and x = 0.8, mostly the richer level 0; the blend ends at 0.5.
    const float x = (0.5f - e / static_cast<float>(1 << (level - 1))) * 20.0f;
    c.crossfade = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
    return c;
}

float FastOsc::tick(double increment) noexcept
{
    // The initial lastIncrement of -1 makes this threshold negative, so even a zero first
    // increment chooses a level.
    if (std::abs(increment - lastIncrement) > lastIncrement * 0.004) {
        const MipChoice c = chooseMipLevel(increment);
        level = c.level;
        crossfade = c.crossfade;
        lastIncrement = increment;
    }
    const float s = readMip(table, MipChoice { level, crossfade }, phase);
    phase += increment;
    if (phase >= 1.0)
        phase -= std::floor(phase);
    return s;
}

} // namespace orrery::dsp::detail
