/*
 * Checks the formant table that holds five formants for each of five vowels in four voices, and
 * holds its bass row equal to the resonator bank's own copy of those numbers. An edit to one of
 * the two bass sets therefore has to be made in the other as well.
 */
#include "dsp/filter/Vowels.h"

#include "dsp/filter/ResonatorBankEngine.h"

#include <gtest/gtest.h>

namespace {

using orrery::dsp::detail::kVowels;

TEST(Vowels, EveryEntryIsAWellFormedFormantSet)
{
    for (int voice = 0; voice < 4; ++voice) {
        for (int vowel = 0; vowel < 5; ++vowel) {
            const auto& v = kVowels[voice][vowel];
            // The first formant is the 0 dB reference, so the other levels are cuts at or below
            // it.
            EXPECT_EQ(v.gainDb[0], 0.0) << voice << ' ' << vowel;
            for (int i = 0; i < 5; ++i) {
                EXPECT_GT(v.bandwidth[i], 0.0);
                EXPECT_LE(v.gainDb[i], 0.0);
                if (i > 0) {
                    EXPECT_GT(v.freq[i], v.freq[i - 1]) << voice << ' ' << vowel << ' ' << i;
                }
            }
        }
    }
    EXPECT_EQ(kVowels[0][0].freq[0], 600.0);   // bass a
    EXPECT_EQ(kVowels[3][4].bandwidth[4], 200.0); // soprano u
}

// The filter's "Vowel" type sweeps the same bass formants that the table holds.
TEST(Vowels, BassRowMatchesTheVowelFilter)
{
    for (int vowel = 0; vowel < 5; ++vowel) {
        const auto& table = kVowels[0][vowel];
        const auto& filter = orrery::dsp::detail::kVowelBass[vowel];
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(table.freq[i], filter.freq[i]);
            EXPECT_EQ(table.gainDb[i], filter.levelDb[i]);
            EXPECT_EQ(table.bandwidth[i], filter.bandwidth[i]);
        }
    }
}

} // namespace
