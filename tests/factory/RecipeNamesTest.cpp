/*
 * Holds the integer constants that recipes use against the tables of ParamLayout. Each test walks
 * a list of cases, uses a constant as an index into one table and compares the id or name found
 * there with the expected text. A row inserted, removed or moved without its constant following
 * therefore fails here, instead of making a recipe set a neighbouring parameter. The tests share
 * only the layout from ParamLayout::get() and need no particular order.
 */
#include "factory/RecipeNames.h"

#include "params/ParamLayout.h"

#include <gtest/gtest.h>

namespace orrery::factory {
namespace {

// The names the category files write by are the rows of the parameter table they mean: each
// name is checked against the persistent id of its row.
TEST(RecipeNames, OffsetNamesAreTheirParameterRows)
{
    using namespace recipe;
    struct Case { int offset; const char* id; };
    const Case layerCases[] = {
        { f1Type, "F1Type" },            { f1Cutoff, "F1Cutoff" },        { f1Resonance, "F1Res" },
        { f1Variant, "F1Variant" },      { f1KeyTrack, "F1KeyTrack" },    { f1EnvAmount, "F1EnvAmt" },
        { f1EnvVelocity, "F1VelSens" },  { f2Cutoff, "F2Cutoff" },        { f2EnvAmount, "F2EnvAmt" },
        { f2EnvVelocity, "F2VelSens" },  { ampAttack, "EAmpAttack" },     { ampDecay, "EAmpDecay" },
        { ampSustain, "EAmpSustain" },   { ampRelease, "EAmpRelease" },   { filtAttack, "EFiltAttack" },
        { filtDecay, "EFiltDecay" },     { filtSustain, "EFiltSustain" }, { filtRelease, "EFiltRelease" },
        { modAttack, "EModAttack" },     { modDecay, "EModDecay" },       { modSustain, "EModSustain" },
        { modRelease, "EModRelease" },   { lfo1Wave, "Lfo1Wave" },        { lfo1Rate, "Lfo1Rate" },
        { lfo1Sync, "Lfo1Sync" },        { lfo1Delay, "Lfo1Delay" },      { lfo1Fade, "Lfo1Fade" },
        { lfo1Trigger, "Lfo1Retrig" },   { lfo2Wave, "Lfo2Wave" },        { lfo2Rate, "Lfo2Rate" },
        { lfo2Sync, "Lfo2Sync" },        { lfo2Delay, "Lfo2Delay" },      { lfo2Fade, "Lfo2Fade" },
        { lfo2Trigger, "Lfo2Retrig" },   { lfo2Unipolar, "Lfo2Uni" },
    };
    const ParamLayout& layout = ParamLayout::get();
    // A layer constant is already the row number within one layer, so it indexes layerDefs as it
    // stands; the patch and arpeggiator constants below count from the start of the whole patch
    // and lose their base first.
    for (const Case& c : layerCases)
        EXPECT_EQ(layout.layerDefs[static_cast<std::size_t>(c.offset)].id, c.id) << c.offset;

    const Case patchCases[] = { { patchLevel, "Level" }, { patchVoices, "Voices" }, { voiceMode, "VoiceMode" } };
    for (const Case& c : patchCases)
        EXPECT_EQ(layout.patchDefs[static_cast<std::size_t>(c.offset - kPatchParamBase)].id, c.id) << c.offset;

    // Steps 1, 2 and 32 are enough to pin both the start and the spacing of the step rows: with
    // five rows to a step from row 18, arpStep(32) + 4 is row 18 + 5 * 31 + 4 = 177.
    const Case arpCases[] = {
        { arpOn, "On" },           { arpMode, "Mode" },       { arpRate, "Rate" },         { arpOctaves, "Octaves" },
        { arpGate, "Gate" },       { arpSwing, "Swing" },     { arpLength, "Length" },     { arpHumanity, "Humanity" },
        { arpLife, "Life" },       { arpStrum, "Strum" },     { arpChord, "Chord" },       { arpVelMode, "VelMode" },
        { arpGroove, "Groove" },   { arpStep(1), "S1Type" },  { arpStep(1) + 4, "S1Transp" },
        { arpStep(2), "S2Type" },  { arpStep(32) + 1, "S32Vel" }, { arpStep(32) + 4, "S32Transp" },
    };
    for (const Case& c : arpCases)
        EXPECT_EQ(layout.arpDefs[static_cast<std::size_t>(c.offset - kArpBase)].id, c.id) << c.offset;
}

// The step types are the positions of their names in a step's type choices.
TEST(RecipeNames, StepTypesAreTheStepChoices)
{
    using namespace recipe;
    const ParamDef& type = ParamLayout::get().arpDefs[static_cast<std::size_t>(arpStep(1) - kArpBase)];
    // Fatal, because the loop below dereferences the list of choices.
    ASSERT_NE(type.choices, nullptr);
    struct Case { int value; const char* name; };
    const Case cases[] = { { stepNote, "Note" },        { stepRest, "Rest" },          { stepTie, "Tie" },
                           { stepChord, "Chord" },      { stepOctaveUp, "Oct +1" },    { stepOctaveDown, "Oct -1" },
                           { stepFifth, "+5th" },       { stepRandom, "Random" } };
    for (const Case& c : cases) {
        // Checked before the lookup, so a constant past the end of the list ends the test instead
        // of reading outside it.
        ASSERT_LT(static_cast<std::size_t>(c.value), type.choices->size());
        EXPECT_EQ((*type.choices)[static_cast<std::size_t>(c.value)], c.name);
    }
}

TEST(RecipeNames, CommonRackParametersAreEffectTargets)
{
    const ParamLayout& layout = ParamLayout::get();
    struct Case { int slot; int param; const char* name; };
    const Case cases[] = { { 0, 0, "FX Patch Common 1: Param 1" },
                           { 1, 0, "FX Patch Common 2: Param 1" },
                           { 3, 7, "FX Patch Common 4: Param 8" } };
    for (const Case& c : cases) {
        // Slot and parameter count from 0 while the target names count from 1: (3, 7) is "Common
        // 4: Param 8".
        const int target = commonFxTarget(c.slot, c.param);
        ASSERT_GT(target, 0) << c.name;
        EXPECT_EQ(layout.modTargets[static_cast<std::size_t>(target)].name, c.name);
    }
    // Pins the number itself, not just the name: modulation slots store a target by number, so a
    // shift would make stored patches modulate something else.
    EXPECT_EQ(commonFxTarget(0, 0), 466);
}

} // namespace
} // namespace orrery::factory
