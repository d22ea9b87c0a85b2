/*
 * Checks the effect registry as a lookup table and as a factory. One group of tests pins what
 * stored data depends on: the index, id, name and category order of the types. Another walks the
 * registered types and checks rules that their parameter rows must keep, such as default within
 * range and choice values counted from 0. The last ones call createFx to see that real types build
 * a unit and that index 0 and indices out of range do not. The tests share no state and can run in
 * any order.
 */
#include "fx/FxRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace orrery::fx {
namespace {

// The count includes the "none" entry at index 0, so real types occupy 1 to 92 and loops over them
// start at 1.
TEST(FxRegistry, HoldsNoneAndNinetyTwoTypes)
{
    EXPECT_EQ(fxTypeCount(), 93);
    EXPECT_STREQ(getFxTypeInfo(0).id, "none");
    EXPECT_STREQ(getFxTypeInfo(0).name, "None");
    EXPECT_STREQ(getFxTypeInfo(0).category, "Utility");
    EXPECT_EQ(getFxTypeInfo(0).numParams, 0);
}

TEST(FxRegistry, OutOfRangeIndicesGiveNone)
{
    for (int index : { -1, 93, 1000, -1000 }) {
        const FxTypeInfo& info = getFxTypeInfo(index);
        // Compares addresses, not contents: the fallback has to be the kNoneInfo object itself, so
        // a copy with equal fields would fail.
        EXPECT_EQ(&info, &kNoneInfo) << index;
        EXPECT_EQ(info.numParams, 0);
    }
}

// Indices are stored by racks and menus: every category boundary pinned, plus a few inside.
TEST(FxRegistry, IndicesAreFixed)
{
    // A type inserted in the middle shifts the pins after it: one added at 30 would move
    // "stereo_chorus_echo" from 35 to 36 and fail here. New types therefore can't be slotted in
    // without breaking stored indices.
    struct Pin { int index; const char* id; const char* name; };
    constexpr Pin kPins[] = {
        { 1, "grand_verb", "Grand Verb" },           { 10, "convolution_space", "Convolution Space" },
        { 11, "ambience", "Ambience" },              { 12, "prism_delay", "Prism Delay" },
        { 21, "diffused_delay", "Diffused Delay" },  { 22, "pitch_drift", "Pitch Drift" },
        { 35, "stereo_chorus_echo", "Stereo Chorus Echo" },
        { 36, "opto_leveler", "Opto Leveler" },      { 45, "envelope_follower_ducker", "Envelope Follower Ducker" },
        { 46, "channel_strip_eq", "Channel Strip EQ" }, { 54, "tilt_eq", "Tilt EQ" },
        { 55, "synth_filter", "Synth Filter" },      { 61, "lo_fi_radio", "Lo-Fi Radio" },
        { 62, "multiband_distortion", "Multiband Distortion" }, { 69, "foldback", "Foldback" },
        { 70, "tape_machine", "Tape Machine" },      { 75, "cassette", "Cassette" },
        { 76, "guitar_amp", "Guitar Amp" },          { 78, "organ_amp", "Organ Amp" },
        { 79, "reverse_slicer", "Reverse Slicer" },  { 85, "stutter_glitch", "Stutter/Glitch" },
        { 88, "granular_cloud", "Granular Cloud FX" }, { 89, "stereo_imager", "Stereo Imager" },
        { 92, "clean_up", "Clean Up" },
    };
    for (const Pin& pin : kPins) {
        EXPECT_STREQ(getFxTypeInfo(pin.index).id, pin.id) << pin.index;
        EXPECT_STREQ(getFxTypeInfo(pin.index).name, pin.name) << pin.index;
    }
}

TEST(FxRegistry, CategoriesRunInTableOrder)
{
    // First index of each category, closed by 93 as an end mark. Category c covers kFirstIndex[c]
    // up to but not including kFirstIndex[c + 1], so the first runs from 1 to 11 and the second
    // from 12 to 21.
    constexpr int kFirstIndex[kNumFxCategories + 1] = { 1, 12, 22, 36, 46, 55, 62, 70, 76, 79, 89, 93 };
    for (int c = 0; c < kNumFxCategories; ++c)
        for (int i = kFirstIndex[c]; i < kFirstIndex[c + 1]; ++i)
            EXPECT_STREQ(getFxTypeInfo(i).category, kFxCategories[c]) << i;
}

// Display names, trailing spaces, the empty string and null all have to give -1, which stays
// distinct from 0, the valid index of "none".
TEST(FxRegistry, FindsIdsByExactComparison)
{
    EXPECT_EQ(findFxTypeIndex("guitar_amp"), 76);
    EXPECT_EQ(findFxTypeIndex("none"), 0);
    EXPECT_EQ(findFxTypeIndex("Guitar Amp"), -1);
    EXPECT_EQ(findFxTypeIndex("guitar_amp "), -1);
    EXPECT_EQ(findFxTypeIndex(""), -1);
    EXPECT_EQ(findFxTypeIndex(nullptr), -1);
    // The round trip includes index 0. If two types shared an id, the lookup could return only one
    // of their indices and the other would fail.
    for (int i = 0; i < fxTypeCount(); ++i)
        EXPECT_EQ(findFxTypeIndex(getFxTypeInfo(i).id), i) << getFxTypeInfo(i).id;
}

TEST(FxRegistry, IdsAndNamesAreUnique)
{
    std::set<std::string> ids, names;
    for (int i = 0; i < fxTypeCount(); ++i) {
        const FxTypeInfo& info = getFxTypeInfo(i);
        // insert().second is false when the set already holds the string, which is how a duplicate
        // shows up.
        EXPECT_TRUE(ids.insert(info.id).second) << info.id;
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        // Digits, capitals, spaces and hyphens are rejected, so "Lo-Fi Radio" has to have an id
        // like "lo_fi_radio".
        for (const char* c = info.id; *c != '\0'; ++c)
            EXPECT_TRUE((*c >= 'a' && *c <= 'z') || *c == '_') << info.id;
    }
}

// Every parameter must make sense to the rack runtime, the skew rule and the editor.
TEST(FxRegistry, EveryParameterIsSane)
{
    // Starts at 1 because "none" has no parameters and would fail the minimum of one.
    for (int i = 1; i < fxTypeCount(); ++i) {
        const FxTypeInfo& info = getFxTypeInfo(i);
        SCOPED_TRACE(info.id);
        ASSERT_GE(info.numParams, 1);
        ASSERT_LE(info.numParams, kMaxFxParams);
        std::set<std::string> names;
        // Runs over the whole array, not just numParams, so that leftover entries past the count
        // are found too.
        for (int j = 0; j < kMaxFxParams; ++j) {
            const FxParamInfo& p = info.params[j];
            if (j >= info.numParams) {
                EXPECT_EQ(p.name, nullptr) << "entry beyond numParams must be empty";
                continue;
            }
            ASSERT_NE(p.name, nullptr) << j;
            SCOPED_TRACE(p.name);
            // Names need only be unique within one type. A lookup by display name that stops at
            // the first match could never reach a second parameter of the same name.
            EXPECT_TRUE(names.insert(p.name).second) << "duplicate parameter name";
            EXPECT_LT(p.min, p.max);
            EXPECT_GE(p.def, p.min);
            EXPECT_LE(p.def, p.max);
            EXPECT_NE(p.unit, nullptr);
            // Zero means linear. Other values have to lie strictly inside the range, so a centre
            // equal to min or max is refused too.
            EXPECT_TRUE(p.skewCentre == 0.0f || (p.skewCentre > p.min && p.skewCentre < p.max))
                << "a skew centre outside the range would silently mean linear";
            if (p.numChoices > 0) {
                // A choice parameter's value is the index of its choice: 5 choices need min 0 and
                // max 4, a whole-number default, and no skew.
                EXPECT_EQ(p.min, 0.0f);
                EXPECT_EQ(static_cast<float>(p.numChoices), p.max + 1.0f);
                EXPECT_EQ(p.def, std::round(p.def));
                EXPECT_EQ(p.skewCentre, 0.0f);
                ASSERT_NE(p.choices, nullptr);
                for (int k = 0; k < p.numChoices; ++k)
                    EXPECT_GT(std::strlen(p.choices[k]), 0u) << k;
            } else {
                // Together with the branch above this ties the two fields: choices is non-null
                // exactly when numChoices is above 0.
                EXPECT_EQ(p.choices, nullptr);
            }
        }
    }
}

TEST(FxRegistry, SyncParametersShareTheNoteValueList)
{
    int syncParams = 0;
    for (int i = 1; i < fxTypeCount(); ++i) {
        const FxTypeInfo& info = getFxTypeInfo(i);
        for (int j = 0; j < info.numParams; ++j) {
            if (std::strcmp(info.params[j].name, "Sync") != 0)
                continue;
            // The total matters because the loop matches the exact name "Sync"; a renamed
            // parameter would be skipped without any failure inside the loop.
            ++syncParams;
            EXPECT_EQ(info.params[j].numChoices, 17) << info.id;
            EXPECT_STREQ(info.params[j].choices[0], "Off") << info.id;
            EXPECT_STREQ(info.params[j].choices[16], "1 Bar") << info.id;
        }
    }
    // Ten delays, five creative units, seven modulation units and three filters.
    EXPECT_EQ(syncParams, 25);
}

// The part ambience finds its unit by id and drives parameters it finds by name.
TEST(FxRegistry, AmbienceTypesCarryTheDrivenParameters)
{
    // An unknown id gives -1, which getFxTypeInfo turns into the "none" entry, so a renamed type
    // fails the parameter count below.
    const FxTypeInfo& ambience = getFxTypeInfo(findFxTypeIndex("ambience"));
    ASSERT_EQ(ambience.numParams, 5);
    EXPECT_STREQ(ambience.params[0].name, "Size");
    EXPECT_STREQ(ambience.params[1].name, "Decay");
    EXPECT_FLOAT_EQ(ambience.params[1].max, 2.5f);
    EXPECT_STREQ(ambience.params[4].name, "Mix");
    EXPECT_FLOAT_EQ(ambience.params[4].def, 25.0f);
    const FxTypeInfo& room = getFxTypeInfo(findFxTypeIndex("room_reverb"));
    EXPECT_EQ(room.numParams, 8);
    EXPECT_STREQ(room.params[0].name, "Size");
    EXPECT_STREQ(room.params[1].name, "Decay");
    EXPECT_STREQ(room.params[7].name, "Mix");
}

// Index 0 is valid for getFxTypeInfo but still has no unit, so callers must expect null for an
// empty slot. 93 is the first index past the end.
TEST(FxRegistry, IndexZeroAndOutOfRangeCreateNothing)
{
    EXPECT_EQ(createFx(0), nullptr);
    EXPECT_EQ(createFx(-1), nullptr);
    EXPECT_EQ(createFx(93), nullptr);
}

// Every registered type builds a unit: a row whose factory is missing would leave its slot
// silent in racks and patches that name it.
TEST(FxRegistry, EveryTypeHasAUnit)
{
    // Collects the ids instead of stopping at the first null, so one failure names all the types
    // affected. The units are destroyed at once and never prepared.
    std::string missing;
    for (int i = 1; i < fxTypeCount(); ++i) {
        if (createFx(i) == nullptr) {
            missing += missing.empty() ? "" : ", ";
            missing += getFxTypeInfo(i).id;
        }
    }
    EXPECT_EQ(missing, "") << "types without a unit";
}

} // namespace
} // namespace orrery::fx
