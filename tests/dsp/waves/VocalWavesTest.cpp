#include "dsp/filter/Vowels.h"
#include "dsp/waves/Formants.h"
#include "dsp/waves/WaveBlocks.h"

#include "tests/dsp/waves/WaveTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orrery::dsp::detail;
using namespace orrery::test;

namespace {

// The five-formant envelope written out directly from a table entry.
double envelope(const Vowel& v, double hz, double bandwidthScale = 1.0)
{
    double e = 0.0;
    for (int i = 0; i < 5; ++i) {
        const double y = (hz - v.freq[i]) / (bandwidthScale * v.bandwidth[i] / 2.0);
        e += std::pow(10.0, v.gainDb[i] / 20.0) / std::sqrt(1.0 + y * y);
    }
    return e;
}

} // namespace

TEST(Formants, BlendIsGeometricInFrequencyAndLinearInLevelAndWidth)
{
    const Vowel& a = kVowels[1][1];
    const Vowel& b = kVowels[1][2];
    const Vowel mid = blendVowels(a, b, 0.5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(mid.freq[i], std::sqrt(a.freq[i] * b.freq[i]), 1e-9);
        EXPECT_NEAR(mid.gainDb[i], 0.5 * (a.gainDb[i] + b.gainDb[i]), 1e-12);
        EXPECT_NEAR(mid.bandwidth[i], 0.5 * (a.bandwidth[i] + b.bandwidth[i]), 1e-12);
        EXPECT_EQ(blendVowels(a, b, 0.0).freq[i], a.freq[i]);
        EXPECT_NEAR(blendVowels(a, b, 1.0).freq[i], b.freq[i], 1e-9);
    }
    // Along a sequence the morph dwells on each vowel: the smoothstep of the segment position.
    constexpr int kSeq[] = { 0, 3, 4 };
    const Vowel quarter = vowelMorph(2, kSeq, 0.25); // halfway through a -> o
    EXPECT_NEAR(quarter.gainDb[1], 0.5 * (kVowels[2][0].gainDb[1] + kVowels[2][3].gainDb[1]), 1e-12);
    const Vowel early = vowelMorph(2, kSeq, 0.05); // u = 0.1: smoothstep 0.028
    EXPECT_NEAR(early.bandwidth[2], 120.0 + (100.0 - 120.0) * 0.028, 1e-9);
    EXPECT_NEAR(vowelMorph(2, kSeq, 1.0).freq[0], 325.0, 1e-9);
    EXPECT_EQ(vowelMorph(2, kSeq, -3.0).freq[0], 800.0); // x is clamped to 0..1
}

// Frame 0 of the bass, worked by hand: harmonic 6 of 100 Hz sits on F1 of bass "a" (600 Hz),
// where the envelope E is 1.0618; its amplitude is E / 6 x (1 - 0.5 x 600 / 9000) = 0.1711, in
// the dispersed phase of harmonic 6 of 90 (-pi x 36 / 90).
TEST(VocalWaves, BassAeiouFrameZeroPutsHarmonicSixOnTheFirstFormant)
{
    const Spectrum s = frame("vocal/bass_aeiou", 0);
    EXPECT_NEAR(envelope(kVowels[0][0], 600.0), 1.0618, 1e-4);
    EXPECT_NEAR(level(s, 6), 0.1711, 1e-4);
    EXPECT_NEAR(s.re[6], -0.1627, 1e-4);
    EXPECT_NEAR(s.im[6], 0.0529, 1e-4);
}

// The four voices sing a at the first frame and u at the last, with as many harmonics as fit
// below 9 kHz, each at E(k f0) / k times the tilt, in the dispersed phase of that count.
TEST(VocalWaves, FormantVoicesRunFromAToU)
{
    struct Voice { const char* id; int voice; double f0; int count; };
    const Voice kVoices[] = { { "vocal/bass_aeiou", 0, 100.0, 90 }, { "vocal/tenor_aeiou", 1, 140.0, 64 },
                              { "vocal/alto_aeiou", 2, 210.0, 42 }, { "vocal/soprano_aeiou", 3, 280.0, 32 } };
    for (const Voice& v : kVoices) {
        for (const auto& [j, vowel] : { std::pair { 0, 0 }, std::pair { 23, 4 } }) {
            const Spectrum s = frame(v.id, j);
            ASSERT_EQ(harmonicsAbove(s).size(), static_cast<std::size_t>(v.count)) << v.id;
            ASSERT_EQ(harmonicsAbove(s).back(), v.count) << v.id;
            for (int k = 1; k <= v.count; ++k) {
                const double f = k * v.f0;
                const double want = envelope(kVowels[v.voice][vowel], f) / k * (1.0 - 0.5 * f / 9000.0);
                ASSERT_NEAR(level(s, k), want, 1e-12 * (1.0 + want)) << v.id << " frame " << j << " k " << k;
                ASSERT_NEAR(std::remainder(phaseOf(s, k) + M_PI * k * k / v.count, 2.0 * M_PI), 0.0, 1e-9) << v.id << " k " << k;
            }
        }
        // Inner frames blend two vowels: none equals either end.
        EXPECT_GT(maxDifference(frame(v.id, 1), frame(v.id, 0)), 1e-6) << v.id;
    }
}

// Harmonic counts of the fixed-fundamental waves (the highest harmonic each writes, every frame).
TEST(VocalWaves, EachWaveWritesItsHarmonicRange)
{
    struct Range { const char* id; int top; };
    const Range kRanges[] = { { "vocal/glass_vowels", 46 }, { "vocal/choir_aah_ooh", 45 }, { "vocal/throat_singer", 100 },
                              { "vocal/whisper", 120 },     { "vocal/talkbox", 76 },       { "vocal/yoi_diphthong", 60 },
                              { "vocal/om_chant", 94 },     { "vocal/breathy_female", 30 }, { "vocal/vocoder_saw", 70 },
                              { "vocal/formant_sweep", 80 }, { "vocal/nasal_drone", 80 },  { "vocal/robot_voice", 97 } };
    for (const Range& r : kRanges)
        for (int j = 0; j < def(r.id).frames; ++j)
            ASSERT_EQ(harmonicsAbove(frame(r.id, j)).back(), r.top) << r.id << " frame " << j;
}

TEST(VocalWaves, SawAndOddSeriesKeepTheirSigns)
{
    for (int j : { 0, 9, 23 }) {
        const Spectrum talk = frame("vocal/talkbox", j);
        const Spectrum vocoder = frame("vocal/vocoder_saw", j);
        for (int k = 1; k <= 76; ++k) {
            ASSERT_EQ(talk.re[static_cast<std::size_t>(k)], 0.0);
            ASSERT_LT(talk.im[static_cast<std::size_t>(k)], 0.0) << k;
        }
        for (int k = 1; k <= 70; ++k) {
            ASSERT_EQ(vocoder.re[static_cast<std::size_t>(k)], 0.0);
            ASSERT_GT(vocoder.im[static_cast<std::size_t>(k)], 0.0) << k;
        }
    }
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(largestWhere(frame("vocal/robot_voice", j), isEven), 0.0) << j;
}

// A whisper keeps each harmonic's phase on every frame and draws new levels on every frame.
TEST(VocalWaves, WhisperKeepsPhasesAndRedrawsLevels)
{
    const Spectrum first = frame("vocal/whisper", 0);
    for (int j = 1; j < 16; ++j) {
        const Spectrum s = frame("vocal/whisper", j);
        int changed = 0;
        for (int k = 1; k <= 120; ++k) {
            ASSERT_NEAR(phaseOf(s, k), phaseOf(first, k), 1e-9) << j << " " << k;
            changed += std::fabs(level(s, k) / level(first, k) - 1.0) > 1e-3 ? 1 : 0;
        }
        EXPECT_GT(changed, 100) << j;
    }
    // Harmonic 1 (80 Hz) is thinned to 80/600 of its formant level, before the hashed factor.
    const double e = envelope(kVowels[1][0], 80.0);
    EXPECT_GE(level(first, 1), 0.4 * e * 80.0 / 600.0 - 1e-12);
    EXPECT_LT(level(first, 1), e * 80.0 / 600.0);
}

// "o" reaches "u" at two thirds of the table; the hum enters only after 0.6.
TEST(VocalWaves, OmChantClosesToUAndHums)
{
    for (int j : { 10, 12, 15 }) {
        const double pos = j / 15.0;
        const double voiceLevel = 1.0 - 0.6 * (pos - 0.6);
        const double hum = 1.5 * (pos - 0.6);
        const Spectrum s = frame("vocal/om_chant", j);
        for (int k = 1; k <= 94; ++k) {
            const double f = 95.0 * k;
            const double a = voiceLevel * envelope(kVowels[0][4], f) * std::pow(k, -1.2) * (1.0 - 0.5 * f / 9000.0);
            const double phase = -M_PI * k * k / 94.0;
            double re = a * std::sin(phase), im = a * std::cos(phase);
            if (k <= 4) {
                re += hum / (k * k) * std::sin(-M_PI * k * k / 60.0);
                im += hum / (k * k) * std::cos(-M_PI * k * k / 60.0);
            }
            ASSERT_NEAR(s.re[static_cast<std::size_t>(k)], re, 1e-12) << j << " " << k;
            ASSERT_NEAR(s.im[static_cast<std::size_t>(k)], im, 1e-12) << j << " " << k;
        }
    }
    // Up to pos = 0.6 (frame 9) the wave is the voice alone, still blending o towards u.
    const Spectrum nine = frame("vocal/om_chant", 9);
    const double x = 1.5 * 0.6 * 1.0; // the morph position, s = 0.9
    const Vowel v = blendVowels(kVowels[0][3], kVowels[0][4], smoothstep(x));
    const double a1 = envelope(v, 95.0) * (1.0 - 0.5 * 95.0 / 9000.0);
    EXPECT_NEAR(level(nine, 1), a1, 1e-12);
}

// The nasal drone blends tenor e to i linearly in pos, no smoothstep.
TEST(VocalWaves, NasalDroneBlendsLinearly)
{
    const Vowel v = blendVowels(kVowels[1][1], kVowels[1][2], 8.0 / 15.0);
    const Spectrum s = frame("vocal/nasal_drone", 8);
    for (int k : { 2, 5, 9, 20 }) {
        const double f = 120.0 * k;
        const double notch = (f - 1000.0) / 200.0, boost = (f - 260.0) / 80.0;
        const double want = envelope(v, f) * (1.0 - 0.9 * std::exp(-notch * notch)) * (1.0 + 1.5 * std::exp(-boost * boost)) / k;
        EXPECT_NEAR(level(s, k), want, 1e-12) << k;
    }
    // Frame 0 is tenor e exactly: harmonic 8 (960 Hz) sits in the notch.
    const Spectrum first = frame("vocal/nasal_drone", 0);
    EXPECT_NEAR(level(first, 8), envelope(kVowels[1][1], 960.0) * (1.0 - 0.9 * std::exp(-0.04)) / 8.0, 1e-12);
}

// The throat singer's overtone peak walks from harmonic 6 to 14 over a fixed bass "o".
TEST(VocalWaves, ThroatSingerPeakWalks)
{
    for (int j = 0; j < 24; ++j) {
        const double peak = 6.0 + 8.0 * j / 23.0;
        const Spectrum s = frame("vocal/throat_singer", j);
        int loudest = 4;
        for (int k = 4; k <= 20; ++k)
            if (level(s, k) > level(s, loudest))
                loudest = k;
        EXPECT_LE(std::fabs(loudest - peak), 1.0) << j;
    }
}
