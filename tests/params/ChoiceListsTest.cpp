#include "params/ChoiceLists.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orrery {
namespace {

TEST(ChoiceLists, NameFunctionsFollowTheirTables)
{
    ASSERT_EQ(tuningScaleNames().size(), 10u);
    ASSERT_EQ(syncDivisionNames().size(), 19u);
    ASSERT_EQ(arpRateNames().size(), 15u);
    EXPECT_EQ(lfoWaveNames().size(), 18u);
    for (int i = 0; i < kNumScales; ++i)
        EXPECT_EQ(tuningScaleNames()[static_cast<std::size_t>(i)], kScales[i].name);
    for (int i = 0; i < kNumSyncDivs; ++i)
        EXPECT_EQ(syncDivisionNames()[static_cast<std::size_t>(i)], kSyncDivs[i].name);
    for (int i = 0; i < kNumArpRates; ++i)
        EXPECT_EQ(arpRateNames()[static_cast<std::size_t>(i)], kArpRates[i].name);
    EXPECT_EQ(&tuningScaleNames(), &tuningScaleNames());  // built once, one list
    EXPECT_EQ(lfoWaveNames().back(), "Heartbeat");
}

// The arpeggiator rates are the sync divisions from "1 Bar" on, the first renamed "1/1".
TEST(ChoiceLists, ArpRatesAreTheSyncDivisionsFromOneBar)
{
    EXPECT_EQ(syncDivisionNames()[0], "Off");
    EXPECT_EQ(syncDivisionNames()[4], "1 Bar");
    EXPECT_EQ(arpRateNames()[0], "1/1");
    EXPECT_EQ(arpRateNames()[10], "1/16");
    for (int i = 0; i < kNumArpRates; ++i) {
        EXPECT_EQ(kArpRates[i].beats, kSyncDivs[i + 4].beats) << i;
        if (i > 0) {
            EXPECT_STREQ(kArpRates[i].name, kSyncDivs[i + 4].name);
        }
    }
    EXPECT_EQ(kSyncDivs[0].beats, 0.0);
    EXPECT_EQ(kSyncDivs[1].beats, 32.0);
    EXPECT_EQ(kSyncDivs[6].beats, 4.0 / 3.0);  // the double nearest the triplet fraction
    EXPECT_EQ(kSyncDivs[17].beats, 1.0 / 12.0);
    EXPECT_EQ(kSyncDivs[18].beats, 0.0625);
    // Each dotted value is 1.5 times, each triplet 2/3 of its plain note value.
    EXPECT_DOUBLE_EQ(kSyncDivs[7].beats, 1.5 * kSyncDivs[8].beats);
    EXPECT_DOUBLE_EQ(kSyncDivs[15].beats, kSyncDivs[14].beats * 2.0 / 3.0);
}

TEST(ChoiceLists, ScalesAreOffsetsFromC)
{
    for (const TuningScale& s : kScales) {
        EXPECT_EQ(s.cents[0], 0.0f) << s.name;
        for (float c : s.cents)
            EXPECT_LE(std::fabs(c), 50.0f) << s.name;
    }
    for (float c : kScales[0].cents)
        EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(kScales[7].cents[4], -50.0f);  // Arabic Rast: E and B a quarter tone flat
    EXPECT_EQ(kScales[7].cents[11], -50.0f);
    EXPECT_FLOAT_EQ(kScales[9].cents[11], 3.3f);
    // Just major and minor differ only in the minor seventh.
    for (int k = 0; k < 12; ++k)
        if (k != 10) {
            EXPECT_EQ(kScales[1].cents[static_cast<std::size_t>(k)], kScales[2].cents[static_cast<std::size_t>(k)]);
        }
}

} // namespace
} // namespace orrery
