#pragma once
// Write blocks for the arpeggiator and the Vortex, in the order the factory recipes write them:
// the arpeggiator's settings, one step's five values, and one Vortex slot (which switches the
// Vortex on again each time).
#include "factory/PatchBuilder.h"
#include "params/ParamIndex.h"

namespace orrery::factory {

// Arpeggiator on, then mode, rate, octaves, gate, length and swing.
inline void arpSettings(PatchBuilder& p, int mode, int rate, int octaves, float gate, int length, float swing)
{
    constexpr int kOn = 0, kMode = 1, kRate = 2, kOctaves = 3, kGate = 4, kSwing = 5, kLength = 7;
    p.set(kArpBase + kOn, 1);
    p.set(kArpBase + kMode, static_cast<float>(mode));
    p.set(kArpBase + kRate, static_cast<float>(rate));
    p.set(kArpBase + kOctaves, static_cast<float>(octaves));
    p.set(kArpBase + kGate, gate);
    p.set(kArpBase + kLength, static_cast<float>(length));
    p.set(kArpBase + kSwing, swing);
}

// Step `step` (1..32) of the arpeggiator pattern: type, velocity, ratchet, slide, transpose.
inline void arpStep(PatchBuilder& p, int step, int type, float velocity, int ratchet, int slide, int transpose)
{
    constexpr int kFirstStep = 18, kStepFields = 5;
    const int base = kArpBase + kFirstStep + kStepFields * (step - 1);
    p.set(base + 0, static_cast<float>(type));
    p.set(base + 1, velocity);
    p.set(base + 2, static_cast<float>(ratchet));
    p.set(base + 3, static_cast<float>(slide));
    p.set(base + 4, static_cast<float>(transpose));
}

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
