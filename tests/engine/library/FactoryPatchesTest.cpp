/*
 * Checks a table of level trims keyed by patch name, the step that adds them to a patch list, and
 * the build that fills a list from category functions before trimming it. The patches made here
 * carry sparse index/value lists, so a level can be missing, stored once or stored twice. The
 * build test passes in small categories of its own, which keeps it independent of the real
 * library; the last test compares the real category list entry by entry.
 */
#include "engine/library/FactoryPatches.h"

#include "engine/multi/Multi.h"
#include "factory/FactoryCategories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace orrery {
namespace {

constexpr int kLevel = 1332;

PatchData named(const char* name, std::vector<std::pair<int, float>> values = {})
{
    PatchData p;
    p.name = name;
    p.values = std::move(values);
    return p;
}

// The first entry wins when the level is stored twice, and null means there is no entry. The
// pointer leads into p.values, so it must not outlive the patch or a change to its list.
const float* levelOf(const PatchData& p)
{
    const auto it = std::find_if(p.values.begin(), p.values.end(), [](const auto& v) { return v.first == kLevel; });
    return it != p.values.end() ? &it->second : nullptr;
}

TEST(FactoryPatches, TrimTableHoldsEveryListedPatchOnce)
{
    const auto& trims = FactoryPatches::trims();
    EXPECT_EQ(trims.size(), 116u);
    // The two boosts are Stage Square Lead at +5 and Quad Texture Engine, whose +4 shows in the
    // next test as -3 becoming 1.
    EXPECT_EQ(std::count_if(trims.begin(), trims.end(), [](const auto& t) { return t.second > 0.0f; }), 2);
    EXPECT_EQ(trims.at("Cinematic Impact Boom"), -10.5f);
    EXPECT_EQ(trims.at("Stage Square Lead"), 5.0f);
    EXPECT_EQ(trims.at("Formant Brass Pad"), -0.5f);
    EXPECT_EQ(trims.count("cinematic impact boom"), 0u) << "names compare exactly";
}

TEST(FactoryPatches, TrimsAddToTheStoredLevelWithinTheirLimits)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> values;
        float expected;
        // Where the level entry must sit afterwards: its old place if it had one, otherwise the
        // end of the list.
        std::size_t levelPosition;
    };
    const Case cases[] = {
        { "Cinematic Impact Boom", {}, -10.5f, 0 },                            // appended to an empty list
        { "Stage Square Lead", { { 5, 0.5f }, { kLevel, 2.0f } }, 6.0f, 1 },    // +2 + 5 held at +6
        { "Cinematic Impact Boom", { { kLevel, -35.0f }, { 7, 1.0f } }, -40.0f, 0 },  // held at -40, not -60
        { "Quad Texture Engine", { { 5, 0.5f }, { kLevel, -3.0f }, { kLevel, -9.0f } }, 1.0f, 1 },  // first entry
        { "Chorus Dawn", { { 99, -3.0f } }, -1.0f, 1 },                         // appended at the end
    };
    for (const Case& c : cases) {
        // named() works on a copy, so c.values keeps its old size for the length check below.
        // Without a stored level the trim itself becomes the value, as if added to 0; -35 - 10.5
        // would be -45.5 and stops at -40.
        std::vector<PatchData> list { named(c.name, c.values) };
        FactoryPatches::applyTrims(list);
        ASSERT_NE(levelOf(list[0]), nullptr) << c.name;
        EXPECT_EQ(*levelOf(list[0]), c.expected) << c.name;
        EXPECT_EQ(list[0].values[c.levelPosition].first, kLevel) << c.name;
        // Only a missing level adds an entry: Chorus Dawn grows from 1 to 2, while Quad Texture
        // Engine stays at 3.
        EXPECT_EQ(list[0].values.size(), std::max<std::size_t>(c.values.size(), c.levelPosition + 1)) << c.name;
    }

    std::vector<PatchData> untouched { named("Not A Listed Patch", { { 5, 0.5f } }) };
    FactoryPatches::applyTrims(untouched);
    EXPECT_EQ(untouched[0].values, (std::vector<std::pair<int, float>> { { 5, 0.5f } }));
}

// Injected categories, each appending patches whose names say where they came from.
void addFirst(std::vector<PatchData>& out, Multi&)
{
    out.push_back(named("Velvet Horizon"));
    out.push_back(named("Sci-Fi Computer", { { kLevel, -1.0f } }));
}
void addSecond(std::vector<PatchData>& out, Multi&)
{
    out.push_back(named("Second One"));
}
void addNothing(std::vector<PatchData>&, Multi&) {}

TEST(FactoryPatches, BuildRunsTheCategoriesInOrderAndTrimsAfterwards)
{
    Multi multi;
    const std::array<FactoryPatches::Category, 3> categories { &addFirst, &addNothing, &addSecond };
    const std::vector<PatchData> list = FactoryPatches::build(multi, categories);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Velvet Horizon");
    EXPECT_EQ(list[1].name, "Sci-Fi Computer");
    EXPECT_EQ(list[2].name, "Second One");
    // -1 with a trim of -3.5. A second pass over the same patch would give -8, so this also shows
    // that the trim ran once.
    EXPECT_EQ(*levelOf(list[1]), -4.5f);
    EXPECT_EQ(levelOf(list[0]), nullptr);
    EXPECT_GE(list.capacity(), 400u);
}

TEST(FactoryPatches, LibraryOrderStartsWithPadsAndEndsWithTheShowcase)
{
    const auto categories = factory::libraryCategories();
    // Must stop the test on a mismatch: std::equal below takes its length from categories alone
    // and would read past the end of expected if there were more than 24.
    ASSERT_EQ(categories.size(), 24u);
    const FactoryPatches::Category expected[] = {
        &factory::addPads,    &factory::addAtmospheres, &factory::addTextures, &factory::addKeys,    &factory::addPianos,
        &factory::addOrgans,  &factory::addBass,        &factory::addLeads,    &factory::addPlucks,  &factory::addBells,
        &factory::addMallets, &factory::addStrings,     &factory::addBrass,    &factory::addWinds,   &factory::addChoirs,
        &factory::addArps,    &factory::addPulsing,     &factory::addPercussive, &factory::addFx,    &factory::addCinematic,
        &factory::addEdm,     &factory::addClassics,    &factory::addLive,     &factory::addQuadzone,
    };
    EXPECT_TRUE(std::equal(categories.begin(), categories.end(), std::begin(expected)));
}

} // namespace
} // namespace orrery
