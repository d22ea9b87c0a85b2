#pragma once
// One Vortex slot as the factory recipes write it: the Vortex switched on again each time, then
// the slot's axis, target and depth. (The arpeggiator's blocks are in factory/RecipeNames.h.)
#include "factory/PatchBuilder.h"
#include "params/ParamIndex.h"

namespace orrery::factory {

// Vortex on, then slot `slot` (1..16): its axis (0 X, 1 Y, 2 Radius, 3 Angle), target and depth.
inline void vortexSlot(PatchBuilder& p, int slot, int axis, int target, float depth)
{
    constexpr int kOn = 0, kFirstSlot = 7, kSlotFields = 3;
    const int base = kVortexBase + kFirstSlot + kSlotFields * (slot - 1);
    p.set(kVortexBase + kOn, 1);
    p.set(base + 0, static_cast<float>(axis));
    p.set(base + 1, static_cast<float>(target));
    p.set(base + 2, depth);
}

} // namespace orrery::factory
