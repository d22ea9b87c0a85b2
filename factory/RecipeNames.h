#pragma once
// Names in which factory category files can write their recipes: the layer offsets, patch-level
// indices and arpeggiator settings and steps that recipes set by hand, and effect parameters as
// modulation targets (layers, sources and layer targets are named beside the builder).
//
// The offsets are the parameter model's row order, a file format that never changes; the names
// only keep the recipes readable. Layer rows the voice already names (layerparam) are reused;
// the envelope, LFO and filter-1 side rows are spelled out here as the recipes address them.
#include "engine/voice/LayerOffsets.h"
#include "factory/PatchBuilder.h"
#include "params/ModTargetDef.h"
#include "params/ParamIndex.h"

namespace orrery::factory {

namespace recipe {

using namespace layerparam;

// Filter 1's rows, for single writes and modulation targets (filter writes the first five).
inline constexpr int f1Type = 103, f1Cutoff = 104, f1Resonance = 105, f1Variant = 107, f1KeyTrack = 108,
                     f1EnvAmount = 109, f1EnvVelocity = 110;
// Filter 2's cutoff, and its envelope rows for a patch that puts the envelope on filter 2.
inline constexpr int f2Cutoff = 112, f2EnvAmount = 117, f2EnvVelocity = 118;

// The envelope stages recipes set: amp (121..), filter (185..) and mod (249..) envelope blocks.
inline constexpr int ampAttack = 123, ampDecay = 125, ampSustain = 126, ampRelease = 127;
inline constexpr int filtAttack = 187, filtDecay = 189, filtSustain = 190, filtRelease = 191;
inline constexpr int modAttack = 251, modDecay = 253, modSustain = 254, modRelease = 255;

// LFO 1 (313..) and LFO 2 (323..) of a layer.
inline constexpr int lfo1Wave = 313, lfo1Rate = 314, lfo1Sync = 315, lfo1Delay = 317, lfo1Fade = 318,
                     lfo1Trigger = 320;
inline constexpr int lfo2Wave = 323, lfo2Rate = 324, lfo2Sync = 325, lfo2Delay = 327, lfo2Fade = 328,
                     lfo2Trigger = 330;

// LFO 2's unipolar switch.
inline constexpr int lfo2Unipolar = 332;

// Patch-level indices within the part block.
inline constexpr int patchLevel = kPatchParamBase + 0, patchVoices = kPatchParamBase + 2,
                     voiceMode = kPatchParamBase + 3;

// The arpeggiator's settings within the part block.
inline constexpr int arpOn = kArpBase + 0, arpMode = kArpBase + 1, arpRate = kArpBase + 2,
                     arpOctaves = kArpBase + 3, arpGate = kArpBase + 4, arpSwing = kArpBase + 5,
                     arpLength = kArpBase + 7, arpHumanity = kArpBase + 8, arpLife = kArpBase + 9,
                     arpStrum = kArpBase + 10, arpChord = kArpBase + 11, arpVelMode = kArpBase + 13,
                     arpGroove = kArpBase + 14;

// Step n (1..32) of the arpeggiator pattern: type, velocity, ratchet, slide and transpose in
// five consecutive indices from arpStep(n).
constexpr int arpStep(int n)
{
    return kArpBase + 18 + 5 * (n - 1);
}

// The step types, as the pattern stores them.
inline constexpr int stepNote = 0, stepRest = 1, stepTie = 2, stepChord = 3, stepOctaveUp = 4, stepOctaveDown = 5,
                     stepFifth = 6, stepRandom = 7;

// The arpeggiator switched on with its main settings, written as one block in this order.
inline void arpeggiator(PatchBuilder& b, int mode, int rate, int octaves, float gate, int length, float swing)
{
    b.set(arpOn, 1);
    b.set(arpMode, static_cast<float>(mode));
    b.set(arpRate, static_cast<float>(rate));
    b.set(arpOctaves, static_cast<float>(octaves));
    b.set(arpGate, gate);
    b.set(arpLength, static_cast<float>(length));
    b.set(arpSwing, swing);
}

// All five values of step n of the pattern.
inline void arpStepValues(PatchBuilder& b, int n, int type, float velocity, int ratchet, int slide, int transpose)
{
    const int base = arpStep(n);
    b.set(base + 0, static_cast<float>(type));
    b.set(base + 1, velocity);
    b.set(base + 2, static_cast<float>(ratchet));
    b.set(base + 3, static_cast<float>(slide));
    b.set(base + 4, static_cast<float>(transpose));
}

} // namespace recipe

// Parameter `param` of the unit in slot `slot` of the patch Common rack, as a modulation target.
inline int commonFxTarget(int slot, int param)
{
    constexpr int kTargetsPerSlot = 8, kTargetsPerRack = kFxSlotsPerRack * kTargetsPerSlot;
    return modTarget(ModTargetKind::Fx, 0, PatchBuilder::kCommonRack * kTargetsPerRack + slot * kTargetsPerSlot + param);
}

} // namespace orrery::factory
