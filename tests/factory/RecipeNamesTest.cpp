#include "factory/RecipeNames.h"

#include <gtest/gtest.h>

#include <string>

namespace orrery::factory {
namespace {

// The names the category files write resolve to the positions files and the matrix store:
// sources by their list text, targets by kind, layer and parameter.
TEST(RecipeNames, SourcesResolveByTheirListText)
{
    struct Case { const char* name; int index; };
    const Case cases[] = { { "None", 0 },       { "LFO 1 (A)", 1 },   { "LFO 2 (A)", 2 },     { "A Mod Env", 11 },
                           { "B Mod Env", 14 }, { "Velocity", 21 },   { "Mod Wheel", 23 },    { "Aftertouch", 25 },
                           { "Vortex Angle", 45 } };
    for (const Case& c : cases)
        EXPECT_EQ(modSource(c.name), c.index) << c.name;
}

TEST(RecipeNames, UnknownSourceIsReportedAndGivesNone)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(modSource("Velocty"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("[factory] ", 0), 0u) << err;
    EXPECT_NE(err.find("Velocty"), std::string::npos) << err;
}

TEST(RecipeNames, TargetsResolveByKindLayerAndParameter)
{
    using namespace recipe;
    struct Case { int target; int expected; const char* what; };
    const Case cases[] = {
        { layerTarget(A, shape), 6, "A: Shape" },
        { layerTarget(B, level), 61, "B: Level" },
        { layerTarget(B, fmDepth), 67, "B: FM Depth" },
        { layerTarget(A, amplitude), 3, "A: Amplitude" },
        { allLayersTarget(pitch), 229, "All: Pitch" },
        { allLayersTarget(f1Cutoff), 262, "All: Filter 1 Cutoff" },
        { commonFxTarget(0, 0), 466, "FX Patch Common 1: Param 1" },
        { commonFxTarget(1, 0), 474, "FX Patch Common 2: Param 1" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.target, c.expected) << c.what;
}

} // namespace
} // namespace orrery::factory
