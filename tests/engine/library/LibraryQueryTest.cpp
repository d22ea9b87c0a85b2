/*
 * Exercises queries, feature vectors and similarity ranking on a small library whose contents are
 * known by position. Query results come back as indices, which the fixture turns into names;
 * filter tests sort those names first, while the sort tests compare them as delivered. The feature
 * test recomputes the expected numbers by hand, and the ranking test builds a separate library
 * with near twins of its reference.
 */
#include "engine/library/PatchLibrary.h"

#include "engine/multi/Multi.h"
#include "tests/engine/library/LibraryTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orrery {
namespace {

using test::makePatch;
using Names = std::vector<std::string>;

// Each test gets a fresh fixture. The folders are declared before the library, so they exist when
// SetUp creates it and go away after it.
class LibraryQueryTest : public testing::Test {
protected:
    static Multi& engine()
    {
        static Multi multi;
        return multi;
    }
    void SetUp() override
    {
        lib = std::make_unique<PatchLibrary>(engine());
        // The position in this list is the index that setRating and setHidden take in the tests,
        // so new patches belong at the end.
        lib->setFactoryPatches({
            makePatch("Warm Pad Deluxe", "Keys"),                                    // 0: both words in the name
            makePatch("Soft Blanket", "Pads", "Factory", { "Warm", "Lush" }),       // 1: tag and category
            makePatch("bright bell", "Bells", "Factory", { "Bright" }),             // 2
            makePatch("Cold Pad", "Pads", "Extra", { "Cold" }),                     // 3
            makePatch("Amber", "Leads"),                                            // 4
            makePatch("Beacon", "Leads"),                                           // 5
        });
        lib->rescanUser();
    }
    Names names(const std::vector<int>& indices) const { return test::namesOf(lib->entries(), indices); }
    Names sorted(Names n) const
    {
        std::sort(n.begin(), n.end());
        return n;
    }
    // Sorts by plain character order, so filter tests do not depend on the query's own order;
    // capitals come before small letters.
    Names run(PatchLibrary::Query q) const { return sorted(names(lib->query(q))); }

    test::TempUserFolders folders;
    std::unique_ptr<PatchLibrary> lib;
};

TEST_F(LibraryQueryTest, SearchWordsMustAllOccurAnywhereInTheSearchText)
{
    PatchLibrary::Query q;
    q.search = "warm pad";
    EXPECT_EQ(run(q), (Names { "Soft Blanket", "Warm Pad Deluxe" }));
    // Two words, "pa" and "d", matched without regard to case and inside longer words. Amber has a
    // "d" in its category Leads but no "pa", so it drops out.
    q.search = "PA d";
    EXPECT_EQ(run(q), (Names { "Cold Pad", "Soft Blanket", "Warm Pad Deluxe" }));
    q.search = "   ";
    EXPECT_EQ(run(q).size(), 6u) << "only empty words: no condition";
    q.search = "extra";
    EXPECT_EQ(run(q), (Names { "Cold Pad" })) << "the library is part of the search text";
    q.search = "lush warm blanket";
    EXPECT_EQ(run(q), (Names { "Soft Blanket" }));
}

TEST_F(LibraryQueryTest, DirectoryTagRatingAndHiddenFilters)
{
    PatchLibrary::Query q;
    q.category = "Pads";
    EXPECT_EQ(run(q), (Names { "Cold Pad", "Soft Blanket" }));
    // The category is still set, so both conditions apply and Cold Pad, from Extra, falls away.
    q.library = "Factory";
    EXPECT_EQ(run(q), (Names { "Soft Blanket" }));
    q = {};
    // Both tags are required, and only real tags count: Warm Pad Deluxe has the word in its name
    // but no tags.
    q.tags = { "Warm", "Lush" };
    EXPECT_EQ(run(q), (Names { "Soft Blanket" }));
    q.tags = { "warm" };
    EXPECT_TRUE(run(q).empty()) << "tags compare exactly";

    lib->setRating(0, 5);
    lib->setRating(1, 4);
    lib->setRating(2, 3);
    q = {};
    // Of the ratings 5, 4 and 3, the first two count as favourites.
    q.favouritesOnly = true;
    EXPECT_EQ(run(q), (Names { "Soft Blanket", "Warm Pad Deluxe" }));
    q.minRating = 5;
    EXPECT_EQ(run(q), (Names { "Warm Pad Deluxe" }));

    lib->setHidden(0, true);
    q = {};
    EXPECT_EQ(run(q).size(), 5u);
    q.showHidden = true;
    EXPECT_EQ(run(q).size(), 6u);
}

TEST_F(LibraryQueryTest, SortOrders)
{
    lib->setRating(4, 5);  // Amber
    lib->setRating(2, 5);  // bright bell
    lib->setRating(5, 2);  // Beacon
    PatchLibrary::Query q;
    q.sort = 0;
    EXPECT_EQ(names(lib->query(q)), (Names { "Amber", "Beacon", "bright bell", "Cold Pad", "Soft Blanket", "Warm Pad Deluxe" }))
        << "names compare without regard to case";
    // Highest rating first, equal ratings by name: the two fives come as Amber, bright bell, then
    // Beacon with 2. The unrated rest is not compared.
    q.sort = 2;
    const Names byRating = names(lib->query(q));
    EXPECT_EQ(Names(byRating.begin(), byRating.begin() + 3), (Names { "Amber", "bright bell", "Beacon" }));
    // By category, then by name within it: Bells, Keys, Leads twice, Pads twice.
    q.sort = 1;
    EXPECT_EQ(names(lib->query(q)), (Names { "bright bell", "Warm Pad Deluxe", "Amber", "Beacon", "Cold Pad", "Soft Blanket" }));
    q.sort = 3;
    EXPECT_EQ(names(lib->query(q)).front(), "Cold Pad") << "\"Extra\" sorts before \"Factory\"";
    q.sort = 42;
    EXPECT_EQ(names(lib->query(q)).front(), "Amber");
}

TEST_F(LibraryQueryTest, FeatureVectorFollowsCategoryTagsAndLayerValues)
{
    const std::vector<float> pads = lib->features(makePatch("x", "Pads", "User", { "Warm", "Lush", "Unknown" }));
    ASSERT_EQ(pads.size(), 59u);
    EXPECT_EQ(pads[0], 3.0f);
    EXPECT_EQ(pads[24], 1.5f);
    EXPECT_EQ(pads[39], 1.5f);
    // Of the first 50 values only the category and the two known tags are set, leaving 47 zeros;
    // the tag "Unknown" adds nothing.
    EXPECT_EQ(std::count(pads.begin(), pads.begin() + 50, 0.0f), 47);

    PatchData silent = makePatch("x", "Nowhere");
    // Layer switches sit 333 apart. With all four off there is no layer to average over, and the
    // layer features must come out as 0 rather than 0/0.
    for (int l = 0; l < 4; ++l)
        silent.set(l * 333, 0.0f);
    silent.set(2003, 1.0f);
    const std::vector<float> none = lib->features(silent);
    EXPECT_TRUE(std::all_of(none.begin(), none.begin() + 58, [](float v) { return v == 0.0f; }));
    EXPECT_EQ(none[58], 2.0f);

    // Layers A (sample, granular, attack 0.99 s) and C (synth, unison, FM, cutoff 2560 Hz) on.
    PatchData two = makePatch("y", "FX");
    two.set(333, 0.0f);
    two.set(999, 0.0f);
    two.set(3, 1.0f);
    two.set(71, 1.0f);
    two.set(123, 0.99f);
    two.set(666 + 31, 1.0f);
    two.set(666 + 13, 1.0f);
    two.set(666 + 104, 2560.0f);
    two.set(666 + 127, 0.1f);
    const std::vector<float> f = lib->features(two);
    EXPECT_EQ(f[14], 3.0f);
    // Features 50 to 54 are shares of the layers that are on. Each of the five traits belongs to
    // one of the two layers, hence 1/2.
    EXPECT_FLOAT_EQ(f[50], 0.5f);
    EXPECT_FLOAT_EQ(f[51], 0.5f);
    EXPECT_FLOAT_EQ(f[52], 0.5f);
    EXPECT_FLOAT_EQ(f[53], 0.5f);
    EXPECT_FLOAT_EQ(f[54], 0.5f);
    const double attackC = std::log2(1.0 + 100.0 * 0.003);  // layer C keeps the default 3 ms
    // Layer A gives log2(1 + 100 * 0.99) = log2(100), about 6.64, and layer C about 0.38; their
    // mean times 0.4 is about 1.40.
    EXPECT_NEAR(f[55], 0.4 * (std::log2(100.0) + attackC) / 2.0, 1e-5);
    // Layer C's release of 0.1 gives log2(1 + 10 * 0.1) = 1. Layer A's is left unset and enters as
    // 1 + 2.5, a default of 0.25.
    EXPECT_NEAR(f[56], 0.5 * (std::log2(1.0 + 2.5) + std::log2(2.0)) / 2.0, 1e-5);
    // 2560 / 20 is 128, so layer C gives exactly 7 octaves above 20 Hz; layer A enters with the
    // default 12000 Hz.
    EXPECT_NEAR(f[57], 2.0 * ((std::log2(12000.0 / 20.0) + 7.0) / 2.0) / 10.0, 1e-5);
    EXPECT_EQ(f[58], 0.0f);
}

TEST_F(LibraryQueryTest, SoundMatchRanksBySimilarityAndLeavesOutTheReferenceAndHiddenEntries)
{
    PatchLibrary match(engine());
    match.setFactoryPatches({
        makePatch("Ref", "Pads", "Factory", { "Warm", "Lush" }),
        makePatch("Near", "Pads", "Factory", { "Warm", "Lush" }),
        makePatch("Ref", "Pads", "Factory", { "Warm" }),        // same name and library: never listed
        makePatch("Ref", "Pads", "Elsewhere", { "Warm" }),      // another library: listed
        makePatch("Far", "Bass", "Factory", { "Gritty" }),
        makePatch("Hidden Twin", "Pads", "Factory", { "Warm", "Lush" }),
    });
    // As close to the reference as Near, so only the hidden flag keeps it out of the ranking.
    match.setHidden(5, true);
    const PatchData reference = makePatch("Ref", "Pads", "Factory", { "Warm", "Lush" });
    const std::vector<int> all = match.soundMatch(reference, 0);
    EXPECT_EQ(test::namesOf(match.entries(), all), (Names { "Near", "Ref", "Far" }));
    EXPECT_EQ(match[all[1]].library, "Elsewhere");
    // The limit keeps the best match, index 1, which is Near. A limit above the three candidates,
    // or a negative one, returns them all.
    EXPECT_EQ(match.soundMatch(reference, 1), std::vector<int> { 1 });
    EXPECT_EQ(match.soundMatch(reference, 99).size(), 3u);
    EXPECT_EQ(match.soundMatch(reference, -3).size(), 3u);
}

} // namespace
} // namespace orrery
