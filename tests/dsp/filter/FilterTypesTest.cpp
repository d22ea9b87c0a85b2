/*
 * Checks the filter type table and the lookups that read it, without rendering any audio. Lookup
 * tests pin ids and indices to known rows, while the sweeps over kTypeDefs hold the rules between
 * rows and within each one. The retired-id tests first drive the hash path with a small local
 * alias table, then check the real alias table against the current rows. No test leaves state for
 * another, so they can run in any order.
 */
#include "dsp/filter/FilterTypes.h"

#include "dsp/Fnv1a.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

using orrery::dsp::EngineKind;
using orrery::dsp::findFilterTypeById;
using orrery::dsp::detail::kNumFilterTypes;
using orrery::dsp::detail::kTypeDefs;

struct IdCase {
    const char* id;
    int expect;
};

TEST(FilterTypes, FindsRowsByExactId)
{
    // A miss is -1, distinct from 0, which is the valid row "off". Case, a trailing space and a
    // bare prefix such as "classic_lp" all count as misses.
    constexpr IdCase kCases[] = {
        { "classic_lp12", 2 }, { "off", 0 },   { "lofi", 68 },           { "vowel_soprano", 67 },
        { "Classic_lp12", -1 }, { "CLASSIC_LP12", -1 }, { "classic_lp12 ", -1 }, { "classic_lp", -1 },
        { "", -1 },
    };
    for (const auto& c : kCases)
        EXPECT_EQ(findFilterTypeById(c.id), c.expect) << '"' << c.id << '"';
    EXPECT_EQ(findFilterTypeById(nullptr), -1);
}

TEST(FilterTypes, EveryRowIsWellFormedAndFoundByItsId)
{
    std::set<std::string> ids;
    for (int i = 0; i < kNumFilterTypes; ++i) {
        const auto& row = kTypeDefs[i];
        EXPECT_EQ(row.index, i);
        EXPECT_EQ(findFilterTypeById(row.id), i) << row.id;
        EXPECT_TRUE(ids.insert(row.id).second) << "duplicate id " << row.id;
        for (const char* c = row.id; *c != '\0'; ++c)
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(*c)) || std::isdigit(static_cast<unsigned char>(*c)) || *c == '_')
                << row.id;
        // Comparing two booleans checks both directions: row 0 must have an empty label, and a
        // later row must not.
        EXPECT_EQ(std::strlen(row.variantLabel) == 0, i == 0) << row.id;
        EXPECT_EQ(row.kind == EngineKind::Off, i == 0) << row.id;
    }
}

// Menus group rows by family, so each family must be one contiguous run.
TEST(FilterTypes, FamiliesAreContiguous)
{
    std::set<std::string> seen;
    for (int i = 0; i < kNumFilterTypes; ++i) {
        // Only the first row of a run reaches the insert. With families A, A, B, A the second A is
        // skipped and the last one fails, because A is already in the set.
        if (i > 0 && std::strcmp(kTypeDefs[i].family, kTypeDefs[i - 1].family) == 0)
            continue;
        EXPECT_TRUE(seen.insert(kTypeDefs[i].family).second) << kTypeDefs[i].family << " is split";
    }
    EXPECT_EQ(seen.size(), 24u);
}

// Rows of one kind and kind parameter share a state layout; the engines rely on these values.
TEST(FilterTypes, KindParametersFitTheirEngines)
{
    for (const auto& row : kTypeDefs) {
        const int kp = row.kindParam;
        switch (row.kind) {
        case EngineKind::TwoPole: EXPECT_EQ(kp, std::strcmp(row.id, "classic_lp18") == 0 ? 1 : 0) << row.id; break;
        case EngineKind::SallenKey: EXPECT_TRUE(kp == 0 || kp == 1) << row.id; break;
        case EngineKind::AllpassChain: EXPECT_TRUE(kp == 2 || kp == 4 || kp == 6 || kp == 8) << row.id; break;
        case EngineKind::DelayComb: EXPECT_TRUE(kp == 0 || kp == 3) << row.id; break;
        case EngineKind::ResonatorBank: EXPECT_TRUE(kp == 5 || kp == 6) << row.id; break;
        // A new engine kind lands here and must keep parameter 0 until it gets a case of its own.
        default: EXPECT_EQ(kp, 0) << row.id; break;
        }
    }
}

TEST(FilterTypes, OutOfRangeIndicesReadAsOff)
{
    using orrery::dsp::detail::filterTypeAt;
    // -1 and 69 lie just outside the table and 68 is its last row, so these literals move when
    // rows are added.
    EXPECT_STREQ(filterTypeAt(-1).id, "off");
    EXPECT_STREQ(filterTypeAt(69).id, "off");
    EXPECT_STREQ(filterTypeAt(68).id, "lofi");
}

// The retired texts are not kept, so the hash path is driven through an alias table of our own.
TEST(FilterTypes, RetiredIdsResolveThroughTheirHash)
{
    using orrery::legacy::FilterIdAlias;
    const FilterIdAlias aliases[] = {
        { orrery::dsp::fnv1a64("old_two_pole_multi"), "pole2_multi" },
        { orrery::dsp::fnv1a64("old_off"), "off" },
    };
    using orrery::dsp::detail::findFilterTypeById;
    // The text's hash selects the alias, whose current id then gives the row: "pole2_multi" is row
    // 26.
    EXPECT_EQ(findFilterTypeById("old_two_pole_multi", aliases), 26);
    EXPECT_EQ(findFilterTypeById("old_off", aliases), 0);
    EXPECT_EQ(findFilterTypeById("Old_off", aliases), -1);
    EXPECT_EQ(findFilterTypeById("", aliases), -1);
    EXPECT_EQ(findFilterTypeById("classic_lp12", aliases), 2);
}

TEST(FilterTypes, RetiredTableNamesCurrentRows)
{
    std::set<std::uint64_t> hashes;
    EXPECT_EQ(std::size(orrery::legacy::kFilterIds), 19u);
    for (const auto& alias : orrery::legacy::kFilterIds) {
        // At least 1 rules out both a miss and a retired id that turns the filter off.
        EXPECT_GE(findFilterTypeById(alias.currentId), 1) << alias.currentId;
        EXPECT_TRUE(hashes.insert(alias.hash).second);
        // A shared hash would give one id text two meanings, a current row and an alias.
        for (const auto& row : kTypeDefs)
            EXPECT_NE(alias.hash, orrery::dsp::fnv1a64(row.id)) << "retired hash shadows " << row.id;
    }
}

} // namespace
