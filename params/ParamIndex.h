#pragma once
// The flat parameter index: every parameter of the instrument is one int from 0 to 20796.
//
// One block of 2573 indices per part (8 parts), then 13 globals, then the 5 multi racks.
// Inside a part block (offset o = index - part * 2573):
//
//      0 .. 1331  4 layers x 333            layer l = o / 333, member o % 333
//   1332 .. 1378  47 patch-level parameters
//   1379 .. 1762  48 mod slots x 8 fields   slot = (o - 1379) / 8
//   1763 .. 2002  6 racks x 4 slots x 10    rack = (o - 1763) / 40, slot = (o - 1763) / 10 % 4
//   2003 .. 2244  arpeggiator (242)
//   2245 .. 2555  Vortex (311)
//   2556 .. 2572  part mix (17)             not stored with a patch
//
// Repeated groups share one set of definitions, so a decoded address is (group, part,
// instance, slot, member) and the member alone selects the definition row.
#include <cstdint>

namespace orrery {

inline constexpr int kNumParts = 8;
inline constexpr int kParamsPerPart = 2573;
inline constexpr int kNumLayers = 4;
inline constexpr int kParamsPerLayer = 333;
inline constexpr int kPatchParamBase = 1332;
inline constexpr int kNumPatchParams = 47;
inline constexpr int kModMatrixBase = 1379;
inline constexpr int kModSlots = 48;
inline constexpr int kModSlotFields = 8;
inline constexpr int kFxRackBase = 1763;
inline constexpr int kFxRacksPerPart = 6;
inline constexpr int kFxSlotsPerRack = 4;
inline constexpr int kFxSlotParams = 10;
inline constexpr int kFxParamsPerRack = kFxSlotsPerRack * kFxSlotParams;
inline constexpr int kArpBase = 2003;
inline constexpr int kNumArpParams = 242;
inline constexpr int kVortexBase = 2245;
inline constexpr int kNumVortexParams = 311;
inline constexpr int kPartMixBase = 2556;
inline constexpr int kNumMixParams = 17;
inline constexpr int kGlobalBase = kNumParts * kParamsPerPart;
inline constexpr int kNumGlobals = 13;
inline constexpr int kMultiFxBase = kGlobalBase + kNumGlobals;
inline constexpr int kNumMultiRacks = 5;
inline constexpr int kNumParams = kMultiFxBase + kNumMultiRacks * kFxParamsPerRack;

// A patch holds part offsets 0 .. kPatchParamEnd - 1; the part mix belongs to the multi.
inline constexpr int kPatchParamEnd = kPartMixBase;

static_assert(kModMatrixBase == kPatchParamBase + kNumPatchParams);
static_assert(kFxRackBase == kModMatrixBase + kModSlots * kModSlotFields);
static_assert(kArpBase == kFxRackBase + kFxRacksPerPart * kFxParamsPerRack);
static_assert(kVortexBase == kArpBase + kNumArpParams);
static_assert(kPartMixBase == kVortexBase + kNumVortexParams);
static_assert(kParamsPerPart == kPartMixBase + kNumMixParams);
static_assert(kGlobalBase == 20584 && kMultiFxBase == 20597 && kNumParams == 20797);

// Group names inside text ids and display names.
inline constexpr const char* kLayerLetters[kNumLayers] = { "A", "B", "C", "D" };
inline constexpr const char* kRackNames[kFxRacksPerPart] = { "A", "B", "C", "D", "Aux", "Com" };
inline constexpr const char* kRackDisplay[kFxRacksPerPart] = { "Layer A", "Layer B", "Layer C",
                                                              "Layer D", "Patch Aux", "Patch Common" };
inline constexpr const char* kMultiRackNames[kNumMultiRacks] = { "Aux1", "Aux2", "Aux3", "Aux4", "Master" };

enum class ParamGroup : std::uint8_t { layer, patch, mod, partFx, arp, vortex, mix, global, multiFx };

// Where a flat index lives. `part` is 0 for globals and multi racks; `instance` is the layer,
// mod slot or rack (0 where the group has none); `slot` is the effect slot inside its rack;
// `member` is the row of the group's definition table.
struct ParamAddress {
    ParamGroup group = ParamGroup::layer;
    int part = 0;
    int instance = 0;
    int slot = 0;
    int member = 0;
};

// Constant time; the caller guarantees 0 <= index < kNumParams.
constexpr ParamAddress decodeParamIndex(int index) noexcept
{
    if (index >= kMultiFxBase) {
        const int r = index - kMultiFxBase;
        return { ParamGroup::multiFx, 0, r / kFxParamsPerRack, (r / kFxSlotParams) % kFxSlotsPerRack,
                 r % kFxSlotParams };
    }
    if (index >= kGlobalBase)
        return { ParamGroup::global, 0, 0, 0, index - kGlobalBase };

    const int part = index / kParamsPerPart;
    const int o = index % kParamsPerPart;
    if (o < kPatchParamBase)
        return { ParamGroup::layer, part, o / kParamsPerLayer, 0, o % kParamsPerLayer };
    if (o < kModMatrixBase)
        return { ParamGroup::patch, part, 0, 0, o - kPatchParamBase };
    if (o < kFxRackBase) {
        const int r = o - kModMatrixBase;
        return { ParamGroup::mod, part, r / kModSlotFields, 0, r % kModSlotFields };
    }
    if (o < kArpBase) {
        const int r = o - kFxRackBase;
        return { ParamGroup::partFx, part, r / kFxParamsPerRack, (r / kFxSlotParams) % kFxSlotsPerRack,
                 r % kFxSlotParams };
    }
    if (o < kVortexBase)
        return { ParamGroup::arp, part, 0, 0, o - kArpBase };
    if (o < kPartMixBase)
        return { ParamGroup::vortex, part, 0, 0, o - kVortexBase };
    return { ParamGroup::mix, part, 0, 0, o - kPartMixBase };
}

// Flat indices of common addresses (all numbers from 0).
constexpr int layerParamIndex(int part, int layer, int member) noexcept
{
    return part * kParamsPerPart + layer * kParamsPerLayer + member;
}
constexpr int patchParamIndex(int part, int member) noexcept
{
    return part * kParamsPerPart + kPatchParamBase + member;
}
constexpr int modSlotParamIndex(int part, int slot, int field) noexcept
{
    return part * kParamsPerPart + kModMatrixBase + slot * kModSlotFields + field;
}
constexpr int partFxParamIndex(int part, int rack, int slot, int field) noexcept
{
    return part * kParamsPerPart + kFxRackBase + rack * kFxParamsPerRack + slot * kFxSlotParams + field;
}
constexpr int arpParamIndex(int part, int member) noexcept { return part * kParamsPerPart + kArpBase + member; }
constexpr int vortexParamIndex(int part, int member) noexcept
{
    return part * kParamsPerPart + kVortexBase + member;
}
constexpr int mixParamIndex(int part, int member) noexcept { return part * kParamsPerPart + kPartMixBase + member; }
constexpr int globalParamIndex(int member) noexcept { return kGlobalBase + member; }
constexpr int multiFxParamIndex(int rack, int slot, int field) noexcept
{
    return kMultiFxBase + rack * kFxParamsPerRack + slot * kFxSlotParams + field;
}

} // namespace orrery
