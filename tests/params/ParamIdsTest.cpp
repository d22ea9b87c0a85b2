/*
 * Checks the text id and the display name that the layout gives to a flat parameter index, and the
 * way back from id to index. Ids must be unique and match exactly, since they are looked up;
 * display names are for reading and are tested in one direction. The literal indices fix the
 * position of each group, so a row inserted into a table shifts them and fails these tests.
 */
#include "params/ParamLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace orrery {
namespace {

// Each call returns the same shared instance, so the tests read it and never change it.
const ParamLayout& L() { return ParamLayout::get(); }

// Also proves that ids are unique: if two indices shared one, the lookup could return just one of
// them and the other would fail. ASSERT stops at the first mismatch, so a shifted table does not
// flood the log.
TEST(ParamIds, EveryIndexRoundTripsThroughItsTextId)
{
    const ParamLayout& l = L();
    for (int i = 0; i < kNumParams; ++i)
        ASSERT_EQ(l.findByFullId(l.fullId(i)), i) << l.fullId(i);
}

TEST(ParamIds, IdsFollowTheGroupPatterns)
{
    struct Probe {
        int index;
        const char* id;
    };
    // Indices are sums of block sizes. A part spans 2573 indices and a layer 333, so layer D
    // starts at 3 * 333 = 999 and the patch rows at 4 * 333 = 1332. Mod slots take 8 rows each, FX
    // units 10, and a rack has 4 units, so the Aux rack lies 4 * 40 = 160 past the first rack.
    // Parts count from 1 in the text but from 0 in the index.
    const Probe probes[] = {
        { 0, "p1.LA.On" },
        { 333, "p1.LB.On" },
        { 999, "p1.LD.On" },
        { 2573, "p2.LA.On" },
        { 1332, "p1.P.Level" },
        { 1332 + 2573, "p2.P.Level" },
        { 7 * 2573 + 1378, "p8.P.QzFader" },
        { 1379, "p1.M1.Src" },
        { 1379 + 47 * 8, "p1.M48.Src" },
        { 1762, "p1.M48.On" },
        { 1763, "p1.FXA.1.Type" },
        { 1923, "p1.FXAux.1.Type" },
        { 1963, "p1.FXCom.1.Type" },
        { 2002, "p1.FXCom.4.P7" },
        { 2003, "p1.Arp.On" },
        { 2004, "p1.Arp.Mode" },
        { 2180, "p1.Arp.S32Transp" },
        { 2181, "p1.Arp.GrooveT0" },
        { 2244, "p1.Arp.GrooveV31" },
        { 2246, "p1.Vortex.X" },
        { 2249, "p1.Vortex.Depth" },
        { 2254, "p1.Vortex.Slot1Depth" },
        { 2298, "p1.Vortex.Slot16Target" },
        { 2555, "p1.Vortex.Path127Y" },
        { 2556, "p1.Mix.Volume" },
        { 20583, "p8.Mix.FadeHi" },
        { 20584, "g.MasterVol" },
        { 20594, "g.MpeBend" },
        { 20596, "g.MaxVoices" },
        { 20597, "MFXAux1.1.Type" },
        { 20636, "MFXAux1.4.P7" },
        { 20757, "MFXMaster.1.Type" },
        { 20796, "MFXMaster.4.P7" },
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(L().fullId(p.index), p.id);
        EXPECT_EQ(L().findByFullId(p.id), p.index) << p.id;
    }
    // The patch-level and the global MPE bend share a row id; their groups keep them apart.
    EXPECT_EQ(L().findByFullId("p1.P.MpeBend"), 1332 + 17);
}

// Matching is exact: a missing or out-of-range part, other letter case, a trailing space and a
// leading zero all fail. So do numbers past a block's end, such as mod slot 49 of 48, and row ids
// placed in the wrong group.
TEST(ParamIds, UnknownTextsAreNotFound)
{
    const char* unknown[] = { "",           "P.Level",      "p9.P.Level", "p0.P.Level",      "p1.p.level",
                              "p1.P.Level ", "p01.P.Level", "p1.M49.Src", "p1.M01.Src",      "p1.FXA.5.Type",
                              "g.Level",    "MFXAux5.1.Type", "p1.LE.On", "p1.Mix.MasterVol" };
    for (const char* text : unknown)
        EXPECT_EQ(L().findByFullId(text), -1) << '"' << text << '"';
}

// -1 is also what findByFullId returns for an unknown text, so a failed lookup passed on to these
// calls gives an empty text.
TEST(ParamIds, IndicesOutsideTheLayoutHaveNoIdOrName)
{
    EXPECT_EQ(L().fullId(-1), "");
    EXPECT_EQ(L().fullId(kNumParams), "");
    EXPECT_EQ(L().displayName(-1), "");
    EXPECT_EQ(L().displayName(kNumParams), "");
}

TEST(ParamDisplayNames, SayWhichPartLayerSlotOrRack)
{
    struct Probe {
        int index;
        const char* name;
    };
    // Rows that repeat need their section in the name: 110 and 118 are both "Env Velocity" and
    // differ by "Filter 1" and "Filter 2". The section goes before the row's own name unchanged,
    // hence "Amp Env Env Mode". Global rows carry no part prefix.
    const Probe probes[] = {
        { 0, "Part 1 Layer A Layer On" },
        { 333, "Part 1 Layer B Layer On" },
        { 2573, "Part 2 Layer A Layer On" },
        { 104, "Part 1 Layer A Filter 1 Cutoff" },
        { 110, "Part 1 Layer A Filter 1 Env Velocity" },
        { 118, "Part 1 Layer A Filter 2 Env Velocity" },
        { 119, "Part 1 Layer A Filter Routing" },
        { 121, "Part 1 Layer A Amp Env Env Mode" },
        { 312, "Part 1 Layer A Mod Env P15C" },
        { 313, "Part 1 Layer A LFO 1 LFO Wave" },
        { 323, "Part 1 Layer A LFO 2 LFO Wave" },
        { 1332, "Part 1 Patch Level" },
        { 1340, "Part 1 Filter" },
        { 1379, "Part 1 Mod 1 Source" },
        { 1756, "Part 1 Mod 48 Morph To" },
        { 1763, "Part 1 FX Layer A 1 FX Type" },
        { 1923, "Part 1 FX Patch Aux 1 FX Type" },
        { 2004, "Part 1 Arp Mode" },
        { 2021, "Part 1 Arp Step Type" },
        { 2181, "Part 1 Arp GrooveT0" },
        { 2246, "Part 1 Vortex X" },
        { 2248, "Part 1 Inertia" },
        { 2300, "Part 1 Path0X" },
        { 2556, "Part 1 Part Volume" },
        { 7 * 2573 + 2560, "Part 8 MIDI Channel" },
        { 20584, "Master Volume" },
        { 20590, "Focus Part" },
        { 20596, "Max Voices" },
        { 20597, "Multi FX Aux1 1 FX Type" },
        { 20757, "Multi FX Master 1 FX Type" },
        { 20796, "Multi FX Master 4 Param 8" },
    };
    for (const Probe& p : probes)
        EXPECT_EQ(L().displayName(p.index), p.name) << p.index;
}

} // namespace
} // namespace orrery
