/*
 * Checks the assembled parameter layout: the row tables, the flat index that strings them
 * together, and the modulation source and target lists derived from them. Sizes and literal
 * indices pin the order, because a flat index means something only while each block keeps its
 * place and length. Other tests walk whole tables and check rules that a new row has to meet as
 * well. Everything reads the one shared instance from ParamLayout::get, and the last test has
 * several threads ask for it at once.
 */
#include "params/ParamLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <thread>

namespace orrery {
namespace {

// Returns a reference into the shared instance, so addresses of its rows can be compared between
// calls.
const ParamLayout& L() { return ParamLayout::get(); }

// Points at a table owned by the shared layout; the name serves to label failures.
struct NamedTable {
    const char* name;
    const std::vector<ParamDef>* defs;
};

// The fx table appears once, although the part racks and the multi racks both use its rows. A new
// table has to be added here, or the rule tests below will skip it.
std::vector<NamedTable> allTables()
{
    const ParamLayout& l = L();
    return { { "layer", &l.layerDefs }, { "patch", &l.patchDefs }, { "mod", &l.modDefs },
             { "fx", &l.fxDefs },       { "arp", &l.arpDefs },     { "vortex", &l.vortexDefs },
             { "mix", &l.mixDefs },     { "global", &l.globalDefs } };
}

// Names the kinds that must come with a list of texts. RowsAreWellFormed checks this both ways, so
// a new list kind has to be added here too.
bool isChoiceLike(std::uint8_t kind)
{
    return kind == ParamKind::Choice || kind == ParamKind::FilterType || kind == ParamKind::FxType
        || kind == ParamKind::ModSource || kind == ParamKind::ModTarget;
}

// The sizes add up to the flat count: 4 * 333 + 47 + 48 * 8 + 24 * 10 + 242 + 311 + 17 = 2573 per
// part. Eight parts, 13 global rows and 20 multi FX units of 10 rows then make 20797.
TEST(ParamLayout, TablesHaveTheirSizes)
{
    const ParamLayout& l = L();
    EXPECT_EQ(l.layerDefs.size(), 333u);
    EXPECT_EQ(l.patchDefs.size(), 47u);
    EXPECT_EQ(l.modDefs.size(), 8u);
    EXPECT_EQ(l.fxDefs.size(), 10u);
    EXPECT_EQ(l.arpDefs.size(), 242u);
    EXPECT_EQ(l.vortexDefs.size(), 311u);
    EXPECT_EQ(l.mixDefs.size(), 17u);
    EXPECT_EQ(l.globalDefs.size(), 13u);
    EXPECT_EQ(l.modSourceNames.size(), 46u);
    EXPECT_EQ(l.modTargetNames.size(), 498u);
    EXPECT_EQ(l.filterTypeNames.size(), 69u);
    EXPECT_EQ(l.fxTypeNames.size(), 93u);
    EXPECT_EQ(l.modTargets.size(), 498u);
    EXPECT_EQ(l.layerTargets.size(), 57u);
    EXPECT_EQ(l.layerTargetIndex.size(), 333u);
    EXPECT_EQ(l.fullIds.size(), 20797u);
    // ASSERT, because the next lines dereference the pointer.
    ASSERT_NE(l.lookup, nullptr);
    // As many map entries as ids means that no two ids collapsed into one.
    EXPECT_EQ(l.lookup->map.size(), 20797u);
    EXPECT_LE(l.lookup->map.load_factor(), 1.0f);
}

// The maximum of a list row is its length less one: 93 effect names give 92 and 69 filter names
// give 68. The filter default 2 is thus an index into the names and selects "Classic LP 12".
TEST(ParamLayout, NamesComeFromTheFilterTableAndTheEffectRegistry)
{
    EXPECT_EQ(L().filterTypeNames[0], "Off");
    EXPECT_EQ(L().filterTypeNames[2], "Classic LP 12");
    EXPECT_EQ(L().fxTypeNames[0], "None");
    EXPECT_EQ(L().fxDefs[0].max, 92.0f);
    EXPECT_EQ(L().layerDefs[103].max, 68.0f);
    EXPECT_EQ(L().layerDefs[103].defaultValue, 2.0f);
}

// Boundary indices of the flat layout resolve to the right row of the right table.
TEST(ParamLayout, DefResolvesGroupBoundaries)
{
    const ParamLayout& l = L();
    struct Probe {
        int index;
        const std::vector<ParamDef>* table;
        int row;
    };
    // Picks the first and last index of neighbouring blocks, where an off-by-one would show: 332
    // is the last row of layer A and 333 wraps to row 0 for layer B.
    const Probe probes[] = {
        { 0, &l.layerDefs, 0 },          { 332, &l.layerDefs, 332 },     { 333, &l.layerDefs, 0 },
        { 1331, &l.layerDefs, 332 },     { 2573, &l.layerDefs, 0 },      { 1332, &l.patchDefs, 0 },
        { 1378, &l.patchDefs, 46 },      { 1379, &l.modDefs, 0 },        { 1762, &l.modDefs, 7 },
        { 1763, &l.fxDefs, 0 },          { 2002, &l.fxDefs, 9 },         { 2003, &l.arpDefs, 0 },
        { 2244, &l.arpDefs, 241 },       { 2245, &l.vortexDefs, 0 },     { 2555, &l.vortexDefs, 310 },
        { 2556, &l.mixDefs, 0 },         { 2572, &l.mixDefs, 16 },       { 20583, &l.mixDefs, 16 },
        { 20584, &l.globalDefs, 0 },     { 20596, &l.globalDefs, 12 },   { 20597, &l.fxDefs, 0 },
        { 20636, &l.fxDefs, 9 },         { 20757, &l.fxDefs, 0 },        { 20796, &l.fxDefs, 9 },
    };
    // Compares addresses, not contents, so a copied row would fail even if it were equal.
    for (const Probe& p : probes)
        EXPECT_EQ(&l.def(p.index), &(*p.table)[static_cast<std::size_t>(p.row)]) << "index " << p.index;

    EXPECT_EQ(l.def(1378).id, "QzFader");
    EXPECT_EQ(l.def(20583).id, "FadeHi");
    EXPECT_EQ(l.def(20596).id, "MaxVoices");
    EXPECT_EQ(l.def(20796).id, "P7");
}

// Parts must share the very same row objects; a separate copy per part would fail this address
// check.
TEST(ParamLayout, EveryPartSharesOneDefinitionPerOffset)
{
    const ParamLayout& l = L();
    for (int o = 0; o < kParamsPerPart; ++o)
        for (int p = 1; p < kNumParts; ++p)
            ASSERT_EQ(&l.def(p * kParamsPerPart + o), &l.def(o)) << "offset " << o << " part " << p;
}

TEST(ParamLayout, DecodingAgreesWithDef)
{
    const ParamLayout& l = L();
    for (int i = 0; i < kNumParams; ++i) {
        const ParamAddress a = decodeParamIndex(i);
        // Indexed by the numeric value of the group, so the order must follow the ParamGroup
        // enumerators. fxDefs stands here twice, as part racks and multi racks are separate groups
        // using the same rows.
        const std::vector<ParamDef>* tables[] = { &l.layerDefs, &l.patchDefs, &l.modDefs, &l.fxDefs, &l.arpDefs,
                                                  &l.vortexDefs, &l.mixDefs, &l.globalDefs, &l.fxDefs };
        ASSERT_EQ(&l.def(i), &(*tables[static_cast<int>(a.group)])[static_cast<std::size_t>(a.member)]) << i;
    }
    // 20796 is 199 past the first multi FX index 20597. With 40 rows per rack and 10 per unit that
    // is rack 4, unit 3, row 9, all counted from 0.
    const ParamAddress master = decodeParamIndex(20796);
    EXPECT_EQ(master.group, ParamGroup::multiFx);
    EXPECT_EQ(master.instance, 4);
    EXPECT_EQ(master.slot, 3);
    // Within the part, 2002 - 1763 = 239 = 5 * 40 + 3 * 10 + 9, which gives instance 5, slot 3 and
    // member 9.
    const ParamAddress common = decodeParamIndex(2 * kParamsPerPart + 2002);
    EXPECT_EQ(common.group, ParamGroup::partFx);
    EXPECT_EQ(common.part, 2);
    EXPECT_EQ(common.instance, 5);
    EXPECT_EQ(common.slot, 3);
    EXPECT_EQ(common.member, 9);
}

TEST(ParamLayout, RowsAreWellFormed)
{
    for (const NamedTable& t : allTables()) {
        // Starts afresh for each table, since ids need to be unique just within one: the patch and
        // global tables both have an MpeBend.
        std::set<std::string> ids;
        for (const ParamDef& d : *t.defs) {
            SCOPED_TRACE(std::string(t.name) + " row " + d.id);
            EXPECT_FALSE(d.id.empty());
            EXPECT_FALSE(d.name.empty());
            // insert reports false in second when the id is already in the set.
            EXPECT_TRUE(ids.insert(d.id).second) << "duplicate id";
            EXPECT_LE(d.kind, ParamKind::Data);
            // Strictly less, because an empty range normalises every value to 0.
            EXPECT_LT(d.min, d.max);
            EXPECT_GE(d.defaultValue, d.min);
            EXPECT_LE(d.defaultValue, d.max);
            // Kinds that round need whole limits and defaults. A maximum of 2.5, for example,
            // would round to 3 and leave the range.
            if (!ParamKind::keepsFractions(d.kind)) {
                EXPECT_EQ(d.defaultValue, std::round(d.defaultValue));
                EXPECT_EQ(d.min, std::round(d.min));
                EXPECT_EQ(d.max, std::round(d.max));
            }
            // A choice-like row shows exactly its list: 0 .. length - 1.
            EXPECT_EQ(isChoiceLike(d.kind), d.choices != nullptr);
            if (d.choices != nullptr) {
                EXPECT_EQ(d.min, 0.0f);
                EXPECT_EQ(d.max, static_cast<float>(d.choices->size() - 1));
            }
            // A symmetric range puts zero at the middle of a linear control.
            if (d.bipolar) {
                EXPECT_EQ(d.min, -d.max);
            }
            if (d.kind == ParamKind::Data) {
                // Named by the id, except that envelope points leave out the envelope prefix.
                EXPECT_TRUE(d.id.ends_with(d.name)) << d.name;
                EXPECT_TRUE(d.unit.empty());
                EXPECT_EQ(d.skew, 1.0f);
            }
            if (d.kind == ParamKind::Toggle) {
                EXPECT_EQ(d.min, 0.0f);
                EXPECT_EQ(d.max, 1.0f);
            }
        }
    }
}

// The stored exponent and the stored centre describe the same curve: ln 0.5 / ln of the centre's
// linear position, and the centre really sits at mid travel.
TEST(ParamLayout, SkewExponentsMatchTheirCentres)
{
    // Counted so that the test cannot pass merely because no row has a curve.
    int skewed = 0;
    for (const NamedTable& t : allTables())
        for (const ParamDef& d : *t.defs) {
            // A linear row stores centre 0, which here means that no centre is set.
            if (d.skew == 1.0f) {
                EXPECT_EQ(d.skewCentre, 0.0f) << d.id;
                continue;
            }
            ++skewed;
            // Worked out in double, so that the check adds little rounding of its own to the
            // stored float exponent.
            const double lin = (static_cast<double>(d.skewCentre) - d.min) / (static_cast<double>(d.max) - d.min);
            EXPECT_NEAR(d.skew, std::log(0.5) / std::log(lin), 2e-6 * d.skew) << d.id;
            // The tolerance scales with the range, since a fixed one would be too strict for wide
            // ranges and too loose for narrow ones.
            EXPECT_NEAR(d.fromNormalised(0.5f), d.skewCentre, 1e-5 * (d.max - d.min)) << d.id;
            EXPECT_NEAR(d.toNormalised(d.skewCentre), 0.5f, 1e-5f) << d.id;
        }
    EXPECT_GT(skewed, 20);
}

// On a straight scale from -60 to 6 dB, 0 dB would sit at 60 / 66, about 0.909. The expected
// 0.8127 is lower, so the curve leaves more travel above 0 dB. The rows with a +12 dB top have it
// lower still, at 0.7322.
TEST(ParamLayout, LevelCurvesPlaceZeroDecibels)
{
    EXPECT_NEAR(L().def(kPatchParamBase).toNormalised(0.0f), 0.8127f, 5e-4f);   // patch Level, +6 dB top
    EXPECT_NEAR(L().def(kPartMixBase).toNormalised(0.0f), 0.7322f, 5e-4f);      // part Volume, +12 dB top
    EXPECT_NEAR(L().def(kGlobalBase).toNormalised(0.0f), 0.7322f, 5e-4f);       // master Volume
    EXPECT_EQ(L().def(99).fromNormalised(0.0f), -60.0f);
    EXPECT_EQ(L().def(99).fromNormalised(1.0f), 6.0f);
}

TEST(ParamLayout, ChoiceMaximaFollowTheirLists)
{
    const ParamLayout& l = L();
    struct Probe {
        int index;
        float max;
    };
    // Indices count from 0, so the maximum is one less than the number of entries: 17 channel
    // texts give 16 and 498 modulation targets give 497. Adding an entry to a list has to move its
    // maximum here.
    const Probe probes[] = {
        { kArpBase + 1, 10 },        // Mode
        { kArpBase + 2, 14 },        // Rate
        { kPartMixBase + 4, 16 },    // MIDI Channel
        { 313, 17 },                 // LFO Wave
        { 315, 18 },                 // LFO Sync
        { kPatchParamBase + 42, 9 }, // Scale
        { kPatchParamBase + 39, 1 }, // Master Filter
        { kModMatrixBase + 0, 45 },  // Source
        { kModMatrixBase + 3, 497 }, // Target
        { kVortexBase + 8, 497 },    // Slot 1 Target
        { kFxRackBase, 92 },         // FX Type
        { 3, 1 },                    // Osc Mode
    };
    for (const Probe& p : probes)
        EXPECT_EQ(l.def(p.index).max, p.max) << l.def(p.index).id;
    // With "Omni" at index 0 and "16" at index 16, the last value equals its channel number.
    EXPECT_EQ(kChannels.size(), 17u);
    EXPECT_EQ(kChannels.front(), "Omni");
    EXPECT_EQ(kChannels.back(), "16");
}

// The composed rows: their ids and names follow the block they sit in.
TEST(ParamLayout, RepeatedBlocksComposeTheirIds)
{
    const ParamLayout& l = L();
    struct Probe {
        int index;
        const char* id;
        const char* name;
    };
    // Offsets follow from the block lengths. Envelopes start at 121, 185 and 249 with 64 rows
    // each, so the sustain rows 126 and 190 lie 64 apart. Breakpoints take three rows from 137 on,
    // and arp steps five from 18 on, which puts the last row of step 32 at 18 + 31 * 5 + 4 = 177.
    const Probe probes[] = {
        { 57, "QzFaderIn", "Fader Zone In" },   { 65, "QzVeloIn", "Velo Zone In" },
        { 68, "QzVeloOut", "Velo Zone Out" },   { 103, "F1Type", "Filter Type" },
        { 111, "F2Type", "Filter Type" },       { 118, "F2VelSens", "Env Velocity" },
        { 126, "EAmpSustain", "Sustain" },      { 137, "EAmpP0T", "P0T" },
        { 190, "EFiltSustain", "Sustain" },     { 251, "EModAttack", "Attack" },
        { 312, "EModP15C", "P15C" },            { 322, "Lfo1Uni", "Unipolar" },
        { 323, "Lfo2Wave", "LFO Wave" },        { 332, "Lfo2Uni", "Unipolar" },
        { kFxRackBase + 2, "P0", "Param 1" },   { kFxRackBase + 9, "P7", "Param 8" },
        { kArpBase + 18, "S1Type", "Step Type" }, { kArpBase + 177, "S32Transp", "Transpose" },
        { kArpBase + 178, "GrooveT0", "GrooveT0" }, { kArpBase + 241, "GrooveV31", "GrooveV31" },
        { kVortexBase + 7, "Slot1Axis", "Axis" }, { kVortexBase + 54, "Slot16Depth", "Depth" },
        { kVortexBase + 55, "Path0X", "Path0X" }, { kVortexBase + 310, "Path127Y", "Path127Y" },
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(l.def(p.index).id, p.id) << p.index;
        EXPECT_EQ(l.def(p.index).name, p.name) << p.index;
    }
}

TEST(ParamLayout, RepeatedBlocksDifferOnlyInTheirDefaults)
{
    const ParamLayout& l = L();
    // Filter 1 / 2: type and cutoff defaults.
    EXPECT_EQ(l.layerDefs[103].defaultValue, 2.0f);
    // Index 0 in the filter names is "Off", so the second filter starts switched off.
    EXPECT_EQ(l.layerDefs[111].defaultValue, 0.0f);
    EXPECT_EQ(l.layerDefs[104].defaultValue, 12000.0f);
    EXPECT_EQ(l.layerDefs[112].defaultValue, 2000.0f);
    // Envelopes: decay, sustain, release; the breakpoint defaults stop at point 4.
    EXPECT_EQ(l.layerDefs[126].defaultValue, 1.0f);
    EXPECT_EQ(l.layerDefs[190].defaultValue, 0.0f);
    EXPECT_EQ(l.layerDefs[127].defaultValue, 0.25f);
    EXPECT_EQ(l.layerDefs[255].defaultValue, 0.5f);
    // Three rows per breakpoint: 137 + 3 * 4 is the first row of point 4, and adding 1 reaches the
    // L row of a point.
    EXPECT_EQ(l.layerDefs[137 + 3 * 4].defaultValue, 0.5f);   // EAmpP4T
    EXPECT_EQ(l.layerDefs[137 + 3 * 5].defaultValue, 0.25f);  // EAmpP5T
    EXPECT_EQ(l.layerDefs[137 + 3 * 1 + 1].defaultValue, 1.0f);  // EAmpP1L
    // LFOs: rate.
    EXPECT_EQ(l.layerDefs[314].defaultValue, 5.0f);
    EXPECT_EQ(l.layerDefs[324].defaultValue, 0.5f);
    // Arpeggiator step accents: steps 1, 5, ..., 29.
    int accents = 0;
    for (int n = 0; n < 32; ++n) {
        // Step n, counted from 0, begins at row 18 + 5 * n, and the accent is its second row.
        const float v = l.arpDefs[static_cast<std::size_t>(19 + 5 * n)].defaultValue;
        EXPECT_EQ(v, n % 4 == 0 ? 1.0f : 0.75f) << "step " << n + 1;
        accents += v == 1.0f;
    }
    EXPECT_EQ(accents, 8);
    // The two filter blocks lie 8 rows apart, so row r of one is compared with row r of the other.
    for (std::size_t r = 0; r < 8; ++r)
        if (r > 1) {  // rows 0 and 1: type and cutoff
            EXPECT_EQ(l.layerDefs[103 + r].defaultValue, l.layerDefs[111 + r].defaultValue) << r;
        }
}

// layerTargets leads from a list position to a layer offset and layerTargetIndex leads back, with
// -1 for rows that cannot be modulated. The first three positions hold special codes instead of
// offsets, which is why the loop starts at 3.
TEST(ParamLayout, LayerTargetListAndItsReverseIndexAgree)
{
    const ParamLayout& l = L();
    EXPECT_EQ(l.layerTargets[0], kLayerTargetPitch);
    EXPECT_EQ(l.layerTargets[1], kLayerTargetFinePitch);
    EXPECT_EQ(l.layerTargets[2], kLayerTargetAmplitude);
    std::set<int> offsets;
    for (int k = 3; k < kNumLayerTargets; ++k) {
        const int o = l.layerTargets[static_cast<std::size_t>(k)];
        // The bounds are asserted because the offset is used as an index just below.
        ASSERT_GE(o, 0);
        ASSERT_LT(o, kParamsPerLayer);
        EXPECT_TRUE(offsets.insert(o).second) << "offset " << o << " twice";
        EXPECT_EQ(l.layerTargetIndex[static_cast<std::size_t>(o)], k);
        // A kind that rounds would turn smooth modulation into steps.
        EXPECT_TRUE(ParamKind::keepsFractions(l.layerDefs[static_cast<std::size_t>(o)].kind)) << o;
    }
    int mapped = 0;
    for (int v : l.layerTargetIndex)
        mapped += v >= 0;
    // 57 list positions less the 3 special ones. Together with the loop above, this count shows
    // that no other offset claims a position.
    EXPECT_EQ(mapped, 54);
    EXPECT_EQ(l.layerTargetIndex[104], 33);
    EXPECT_EQ(l.layerTargetIndex[0], -1);
    EXPECT_EQ(l.layerTargetIndex[103], -1);
    EXPECT_EQ(l.layerTargetIndex[126], 49);
    EXPECT_EQ(l.layerTargetIndex[190], -1);
    // Positions do not follow row order: offset 120 holds 41 and the lower offset 102 holds 42.
    // Sorting the list by offset would therefore renumber the targets.
    EXPECT_EQ(l.layerTargetIndex[102], 42);
    EXPECT_EQ(l.layerTargetIndex[120], 41);
}

TEST(ParamLayout, ModulationSourcesAreNamedByLayer)
{
    // LFOs come two to a layer, so LFO 3 belongs to B. Envelopes come three to a layer from index
    // 9: B's filter envelope is 9 + 3 + 1 = 13 and D's mod envelope 9 + 3 * 3 + 2 = 20.
    const auto& s = L().modSourceNames;
    EXPECT_EQ(s[0], "None");
    EXPECT_EQ(s[1], "LFO 1 (A)");
    EXPECT_EQ(s[3], "LFO 3 (B)");
    EXPECT_EQ(s[8], "LFO 8 (D)");
    EXPECT_EQ(s[9], "A Amp Env");
    EXPECT_EQ(s[13], "B Filter Env");
    EXPECT_EQ(s[20], "D Mod Env");
    EXPECT_EQ(s[21], "Velocity");
    EXPECT_EQ(s[33], "CC A");
    EXPECT_EQ(s[45], "Vortex Angle");
    // Putting the names in a set drops duplicates, so equal sizes mean that each name is unique.
    EXPECT_EQ(std::set<std::string>(s.begin(), s.end()).size(), s.size());
}

TEST(ParamLayout, ModulationTargetsAreNumberedByBlock)
{
    const ParamLayout& l = L();
    const auto& t = l.modTargets;
    EXPECT_EQ(t[0].kind, ModTargetKind::None);
    EXPECT_EQ(t[0].name, "None");
    EXPECT_TRUE(t[0].group.empty());
    EXPECT_EQ(t[0].targetIndex, -1);

    // For layer kinds, param is a layer offset or a negative special code, and targetIndex is the
    // position in layerTargets. For patch targets param is a patch row. Kinds that do not use the
    // layer list have targetIndex -1.
    struct Probe {
        int index;
        std::uint8_t kind;
        int layer, param, targetIndex;
        const char* name;
        const char* group;
    };
    // A layer target's number is 1 + 57 * layer + targetIndex, so D's last is 1 + 171 + 56 = 228.
    // The same 57 follow for all layers from 229, then 20 patch targets from 286. FX targets start
    // at 306 and count 8 parameters per unit and 4 units per rack: 5 * 32 + 3 * 8 + 7 = 191 is the
    // last one.
    const Probe probes[] = {
        { 1, ModTargetKind::Layer, 0, -1, 0, "A: Pitch", "Layer A" },
        { 4, ModTargetKind::Layer, 0, 99, 3, "A: Level", "Layer A" },
        { 34, ModTargetKind::Layer, 0, 104, 33, "A: Filter 1 Cutoff", "Layer A" },
        { 57, ModTargetKind::Layer, 0, 255, 56, "A: Mod Env Release", "Layer A" },
        { 58, ModTargetKind::Layer, 1, -1, 0, "B: Pitch", "Layer B" },
        { 228, ModTargetKind::Layer, 3, 255, 56, "D: Mod Env Release", "Layer D" },
        { 229, ModTargetKind::AllLayers, 0, -1, 0, "All: Pitch", "All Layers" },
        { 285, ModTargetKind::AllLayers, 0, 255, 56, "All: Mod Env Release", "All Layers" },
        { 286, ModTargetKind::Patch, 0, 0, -1, "Patch Level", "Patch" },
        { 295, ModTargetKind::Patch, 0, 46, -1, "Zone Mix Fader", "Patch" },
        { 305, ModTargetKind::Patch, 0, 33, -1, "Ambience Length", "Patch" },
        { 306, ModTargetKind::Fx, 0, 0, -1, "FX Layer A 1: Param 1", "FX Layer A" },
        { 497, ModTargetKind::Fx, 0, 191, -1, "FX Patch Common 4: Param 8", "FX Patch Common" },
    };
    for (const Probe& p : probes) {
        const ModTargetDef& d = t[static_cast<std::size_t>(p.index)];
        EXPECT_EQ(d.kind, p.kind) << p.index;
        EXPECT_EQ(d.layer, p.layer) << p.index;
        EXPECT_EQ(d.param, p.param) << p.index;
        EXPECT_EQ(d.targetIndex, p.targetIndex) << p.index;
        EXPECT_EQ(d.name, p.name) << p.index;
        EXPECT_EQ(d.group, p.group) << p.index;
    }

    // The names shown in the choice list must stay in step with the records, because the same
    // number selects from both.
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(l.modTargetNames[i], t[i].name);
        if (t[i].kind == ModTargetKind::Layer || t[i].kind == ModTargetKind::AllLayers) {
            EXPECT_EQ(t[i].param, l.layerTargets[static_cast<std::size_t>(t[i].targetIndex)]) << i;
        }
        if (t[i].kind == ModTargetKind::Patch) {
            EXPECT_GE(t[i].param, 0);
            EXPECT_LT(t[i].param, kNumPatchParams);
            EXPECT_TRUE(ParamKind::keepsFractions(l.patchDefs[static_cast<std::size_t>(t[i].param)].kind)) << i;
        }
    }

    // Unison and granular spread share a name; the records differ by parameter.
    EXPECT_EQ(t[17].name, "A: Spread");
    // A target name is therefore no unique key; the number or the parameter has to identify the
    // target.
    EXPECT_EQ(t[30].name, "A: Spread");
    EXPECT_EQ(t[17].param, 34);
    EXPECT_EQ(t[30].param, 79);
}

// layerTargetName takes a layer offset or a negative special code, not a position in the target
// list. It also names rows that are no targets, such as 103, and returns an empty text just past
// either end: -4 and 333.
TEST(ParamLayout, LayerTargetNamesCarryTheirSection)
{
    const ParamLayout& l = L();
    struct Probe {
        int k;
        const char* name;
    };
    const Probe probes[] = {
        { -3, "Amplitude" },          { -2, "Fine Pitch" },        { -1, "Pitch" },
        { 99, "Level" },              { 102, "Aux Send" },         { 103, "Filter 1 Filter Type" },
        { 104, "Filter 1 Cutoff" },   { 110, "Filter 1 Env Velocity" }, { 111, "Filter 2 Filter Type" },
        { 118, "Filter 2 Env Velocity" }, { 119, "Filter Routing" }, { 120, "Balance" },
        { 121, "Amp Env Env Mode" },  { 122, "Amp Env Delay" },    { 184, "Amp Env P15C" },
        { 185, "Filter Env Env Mode" }, { 249, "Mod Env Env Mode" }, { 312, "Mod Env P15C" },
        { 313, "LFO 1 LFO Wave" },    { 314, "LFO 1 Rate" },       { 323, "LFO 2 LFO Wave" },
        { 332, "LFO 2 Unipolar" },    { -4, "" },                  { 333, "" },
    };
    for (const Probe& p : probes)
        EXPECT_EQ(layerTargetName(l, p.k), p.name) << p.k;
}

TEST(ParamLayout, ConcurrentFirstCallsShareOneInstance)
{
    const ParamLayout* seen[4] = {};
    std::vector<std::thread> threads;
    // Each thread writes to its own array element, so the writes need no lock. The array outlives
    // the threads, which are joined below.
    for (auto& s : seen)
        threads.emplace_back([&s] { s = &ParamLayout::get(); });
    // The join makes the written pointers visible to this thread, and destroying a thread that is
    // still joinable would end the program.
    for (auto& t : threads)
        t.join();
    for (const ParamLayout* s : seen) {
        EXPECT_EQ(s, seen[0]);
        // A full id table shows that each thread was given a finished layout and not one still
        // being filled.
        EXPECT_EQ(s->fullIds.size(), 20797u);
    }
}

} // namespace
} // namespace orrery
