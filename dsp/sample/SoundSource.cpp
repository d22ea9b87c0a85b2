#include "dsp/sample/SoundSource.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace orrery::dsp {

namespace {

// 64-bit: zone fields come from imported files too and may hold any int.
long long velocityDistance(const SampleZone& z, int v) noexcept
{
    if (v < z.loVel)
        return static_cast<long long>(z.loVel) - v;
    if (v > z.hiVel)
        return static_cast<long long>(v) - z.hiVel;
    return 0;
}

} // namespace

const SampleZone* SoundSource::findZone(int note, int velocity, int keyOffset) const noexcept
{
    if (zones.empty())
        return nullptr;

    const int v = std::clamp(velocity, 0, 127);
    long long nearest = std::numeric_limits<long long>::max();
    for (const SampleZone& z : zones)
        nearest = std::min(nearest, velocityDistance(z, v));

    // 64-bit sum: a caller's offset cannot overflow the key before it is clamped.
    const int k = static_cast<int>(std::clamp<long long>(static_cast<long long>(note) + keyOffset, 0, 127));

    const SampleZone* choice = nullptr;
    bool choiceIn = false;
    long long choiceDist = 0;
    for (const SampleZone& z : zones) {
        if (velocityDistance(z, v) != nearest)
            continue;
        const bool in = z.loKey <= k && k <= z.hiKey;
        const long long d = std::llabs(static_cast<long long>(z.rootNote) - k);
        if (choice == nullptr || (!choiceIn && in) || (in == choiceIn && d < choiceDist)) {
            choice = &z;
            choiceIn = in;
            choiceDist = d;
        }
    }
    return choice;
}

} // namespace orrery::dsp
