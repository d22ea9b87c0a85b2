/*
 * Checks the table of factory sources that makeFactoryDefs returns: its order, ids, categories,
 * pitched flags and builders, without rendering any of the listed sources. The expected layout is
 * a table of contiguous index blocks, and several tests address definitions by position, so
 * inserting or moving a source shifts the numbers they use. The last test leaves the list aside
 * and turns hand-made rows into definitions with a stub renderer, to see which zones a plan
 * yields.
 */
#include "dsp/factory/FactoryDef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace orrery::dsp::detail {
namespace {

// One category's run in the list: indices first up to, but not including, first + count.
struct CategoryBlock {
    const char* name;
    const char* group;   // short ids start with it
    int first;
    int count;
};

// Each first is the sum of the counts before it, e.g. Mallets & Bells at 12 + 16 = 28. Changing a
// count moves every later block.
constexpr CategoryBlock kBlocks[] = {
    { "Keys", "keys/", 0, 12 },           { "Plucked", "plucked/", 12, 16 }, { "Mallets & Bells", "mallet/", 28, 15 },
    { "Bowed", "bowed/", 43, 8 },          { "Vocal", "vocal/", 51, 9 },      { "Winds", "winds/", 60, 10 },
    { "Brass", "brass/", 70, 6 },          { "Organ", "organ/", 76, 9 },      { "Percussion", "perc/", 85, 22 },
    { "Textures", "textures/", 107, 12 }, { "Noise", "noise/", 119, 9 },     { "Atmospheres", "atmos/", 128, 14 },
    { "Hits & FX", "fx/", 142, 14 },
};

TEST(FactoryDefs, CategoriesInOrderWithTheirGroupWords)
{
    const auto defs = makeFactoryDefs();
    // Stops the test on a wrong size, since the loops below index up to 155.
    ASSERT_EQ(defs.size(), 156u);
    EXPECT_EQ(defs.front().id, "factory:keys/tine_ep");
    EXPECT_EQ(defs.back().id, "factory:fx/thunder");
    int next = 0;
    for (const CategoryBlock& b : kBlocks) {
        // Catches a gap or overlap in kBlocks itself, before its indices are trusted.
        EXPECT_EQ(b.first, next) << b.name;
        for (int i = b.first; i < b.first + b.count; ++i) {
            const FactoryDef& d = defs[static_cast<std::size_t>(i)];
            EXPECT_EQ(d.category, b.name) << d.id;
            // rfind with position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(d.id.rfind(std::string("factory:") + b.group, 0), 0u) << d.id;
            EXPECT_FALSE(d.name.empty()) << d.id;
            EXPECT_FALSE(d.description.empty()) << d.id;
        }
        next = b.first + b.count;
    }
    EXPECT_EQ(next, 156);
}

TEST(FactoryDefs, IdsAreUnique)
{
    const auto defs = makeFactoryDefs();
    std::set<std::string> ids;
    for (const FactoryDef& d : defs)
        EXPECT_TRUE(ids.insert(d.id).second) << d.id;
}

TEST(FactoryDefs, ExactlyTheSingleZoneSourcesAreUnpitched)
{
    const auto defs = makeFactoryDefs();
    std::set<std::string> unpitched;
    for (const FactoryDef& d : defs)
        if (!d.pitched)
            unpitched.insert(d.id);
    // 21 percussion + 9 noise + 14 hits + the 4 named below. With the total fixed, finding all of
    // these leaves no room for another unpitched source.
    EXPECT_EQ(unpitched.size(), 48u);
    for (int i = 85; i <= 105; ++i)   // percussion but the timpani
        EXPECT_TRUE(unpitched.count(defs[static_cast<std::size_t>(i)].id)) << i;
    for (int i = 119; i <= 127; ++i)
        EXPECT_TRUE(unpitched.count(defs[static_cast<std::size_t>(i)].id)) << i;
    for (int i = 142; i <= 155; ++i)
        EXPECT_TRUE(unpitched.count(defs[static_cast<std::size_t>(i)].id)) << i;
    for (const char* id : { "factory:textures/bubbles", "factory:textures/granular_breath", "factory:textures/ice_field",
                            "factory:vocal/whisper" })
        EXPECT_TRUE(unpitched.count(id)) << id;
    EXPECT_FALSE(unpitched.count("factory:perc/timpani"));
    EXPECT_EQ(defs[86].id, "factory:perc/kick_boom");
    EXPECT_EQ(defs[86].name, "Long Boom");
    EXPECT_FALSE(defs[86].pitched);
}

TEST(FactoryDefs, BuildingTheListTwiceGivesTheSameList)
{
    const auto a = makeFactoryDefs();
    const auto b = makeFactoryDefs();
    // The loop indexes both lists by the size of the first.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].id, b[i].id);
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].category, b[i].category);
        EXPECT_EQ(a[i].description, b[i].description);
        EXPECT_EQ(a[i].pitched, b[i].pitched);
        // Callables can't be compared for equality, only for being set.
        EXPECT_EQ(static_cast<bool>(a[i].build), static_cast<bool>(b[i].build));
    }
}

TEST(FactoryDefs, EverySourceHasARenderer)
{
    for (const FactoryDef& d : makeFactoryDefs())
        EXPECT_TRUE(static_cast<bool>(d.build)) << d.id;
}

TEST(FactoryDefs, PlannedBuildsFollowTheirPlan)
{
    // Ignores root and layer, so the zone layout checked below comes from the plan alone.
    ZoneRenderer render = [](SampleZone& z, int, int, Rng&) { z.left.assign(64, 0.5f); };
    const FactoryRow layered { .shortId = "test/layered", .name = "Layered",
                               .plan = { .rootLo = 28, .rootHi = 100, .rootStep = 9, .layers = 2 }, .description = "d" };
    const FactoryDef a = makePlannedDef(layered, "Keys", render);
    EXPECT_EQ(a.id, "factory:test/layered");
    EXPECT_TRUE(a.pitched);
    EXPECT_EQ(a.plan.rootStep, 9);
    SoundSource s;
    s.id = a.id;
    a.build(s);
    // Roots 28, 37, ... 100 are (100 - 28) / 9 + 1 = 9. Zones run through all roots of the soft
    // layer first, so index 8 is its top root and index 9 opens the hard layer.
    EXPECT_EQ(s.zones.size(), 18u);   // 9 roots in a soft and a hard layer
    EXPECT_EQ(s.zones[8].rootNote, 100);
    EXPECT_EQ(s.zones[9].loVel, 90);

    const FactoryRow single { .shortId = "test/single", .name = "Single", .plan = kSingleZone, .description = "d" };
    const FactoryDef b = makePlannedDef(single, "Noise", render);
    EXPECT_FALSE(b.pitched);
    SoundSource t;
    t.id = b.id;
    b.build(t);
    ASSERT_EQ(t.zones.size(), 1u);
    EXPECT_EQ(t.zones[0].rootNote, 60);

    // An empty renderer leaves build empty instead of wrapping it, which is what lets
    // EverySourceHasARenderer notice a missing one.
    EXPECT_FALSE(static_cast<bool>(makePlannedDef(single, "Noise", {}).build));
}

} // namespace
} // namespace orrery::dsp::detail
