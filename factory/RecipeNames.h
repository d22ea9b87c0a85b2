#pragma once
// Names in which the factory category files write their recipes: layers, the layer offsets and
// patch-level indices that recipes set by hand, modulation sources by their text in the source
// list, and the three kinds of modulation target the factory patches aim at.
//
// The offsets are the parameter model's row order, a file format that never changes; the names
// only keep the recipes readable. Layer rows the voice already names (layerparam) are reused;
// the envelope, LFO and filter-1 side rows are spelled out here as the recipes address them.
#include "engine/voice/LayerOffsets.h"
#include "factory/PatchBuilder.h"
#include "params/ModTargetDef.h"
#include "params/ParamIndex.h"

#include <string_view>

namespace orrery::factory {

namespace recipe {

using namespace layerparam;

inline constexpr int A = 0, B = 1, C = 2, D = 3;

// Filter 1's rows, for single writes and modulation targets (filter writes the first five).
inline constexpr int f1Type = 103, f1Cutoff = 104, f1Resonance = 105, f1Variant = 107, f1KeyTrack = 108,
                     f1EnvAmount = 109, f1EnvVelocity = 110;

// The envelope stages recipes set: amp (121..), filter (185..) and mod (249..) envelope blocks.
inline constexpr int ampAttack = 123, ampDecay = 125, ampSustain = 126, ampRelease = 127;
inline constexpr int filtAttack = 187, filtDecay = 189, filtSustain = 190, filtRelease = 191;
inline constexpr int modAttack = 251, modDecay = 253, modSustain = 254, modRelease = 255;

// LFO 1 (313..) and LFO 2 (323..) of a layer.
inline constexpr int lfo1Wave = 313, lfo1Rate = 314, lfo1Sync = 315, lfo1Delay = 317, lfo1Fade = 318,
                     lfo1Trigger = 320;
inline constexpr int lfo2Wave = 323, lfo2Rate = 324, lfo2Sync = 325, lfo2Delay = 327, lfo2Fade = 328,
                     lfo2Trigger = 330;

// Patch-level indices within the part block.
inline constexpr int patchLevel = kPatchParamBase + 0, patchVoices = kPatchParamBase + 2,
                     voiceMode = kPatchParamBase + 3;

// Pseudo-parameters of the layer target list.
inline constexpr int pitch = kLayerTargetPitch, amplitude = kLayerTargetAmplitude;

} // namespace recipe

// The position of `name` in the parameter model's modulation-source list ("Velocity",
// "LFO 2 (A)", "B Mod Env", ...). An unknown name is reported with a "[factory] " line and
// gives 0, "None".
int modSource(std::string_view name);

// Modulation targets as the recipes name them: one layer's parameter, a parameter of all
// layers, and parameter `param` of effect slot `slot` in the patch Common rack.
inline int layerTarget(int layer, int param) { return modTarget(ModTargetKind::Layer, layer, param); }
inline int allLayersTarget(int param) { return modTarget(ModTargetKind::AllLayers, 0, param); }
inline int commonFxTarget(int slot, int param)
{
    constexpr int kTargetsPerSlot = 8, kTargetsPerRack = kFxSlotsPerRack * kTargetsPerSlot;
    return modTarget(ModTargetKind::Fx, 0, PatchBuilder::kCommonRack * kTargetsPerRack + slot * kTargetsPerSlot + param);
}

} // namespace orrery::factory
