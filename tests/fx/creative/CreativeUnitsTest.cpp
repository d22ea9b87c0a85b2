// The creative units measured from outside, created through the registry as the racks create
// them: gate, pump and splitter timing against the host tempo, the slicers' replay, pitch
// ratios by frequency measurement, and the ring modulator's sidebands.
#include "tests/fx/FxUnitRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace orrery::fx::test {
namespace {

constexpr double kRate = 48000.0;
constexpr int kBeat = 24000;      // samples per beat at 120 BPM
constexpr int kSixteenth = 6000;  // samples per 1/16 at 120 BPM

// Sync choices used below.
constexpr float kSyncOff = 0, kSync16th = 5, kSyncQuarter = 11;

// Rising crossings of `level` in [from, to).
std::vector<int> risingCrossings(const std::vector<float>& x, float level, int from = 1, int to = -1)
{
    if (to < 0)
        to = static_cast<int>(x.size());
    std::vector<int> at;
    for (int i = std::max(from, 1); i < to; ++i)
        if (x[static_cast<std::size_t>(i - 1)] < level && x[static_cast<std::size_t>(i)] >= level)
            at.push_back(i);
    return at;
}

// ---- Trance Gate --------------------------------------------------------------------------

constexpr const char* kPatterns[13] = {
    "xxxxxxxxxxxxxxxx", "x.x.x.x.x.x.x.x.", "..x...x...x...x.", "x.xx.xx.x.xx.xx.", "xx.xx.x.xx.xx.x.",
    "x.xxx.xxx.xxx.xx", "x..x..x..x..x.x.", "x..x..x...x..x..", "xxxx....xx..x...", "x...x...x.x.xxxx",
    "x.x..x.xx..x.x.x", "x...x...x...x...", "x.......x.......",
};

// Gate level 40 % into each 1/16 step of one bar (steps open for the first half: Length 50).
::testing::AssertionResult playsPattern(const Signal& io, int barStart, const char* steps)
{
    for (int k = 0; k < 16; ++k) {
        const float g = io.left[static_cast<std::size_t>(barStart + k * kSixteenth + 2400)];
        const bool open = steps[k] == 'x';
        if (open ? g < 0.99f : g > 0.01f)
            return ::testing::AssertionFailure() << "step " << k << " is " << (open ? "closed" : "open") << " (gate " << g
                                                 << "), expected " << steps;
    }
    return ::testing::AssertionSuccess();
}

// The chosen pattern plays from the first bar after the unit is created, prepared and reset (the
// way a rack slot receives it) and again after a later reset: a reset must not leave a random
// pattern behind that no parameter change would clear.
TEST(TranceGate, PlaysTheChosenPatternAfterCreationAndReset)
{
    for (int p = 0; p < 13; ++p) {
        SCOPED_TRACE(kPatterns[p]);
        UnitRig rig("trance_gate", { { "Pattern", static_cast<float>(p) }, { "Sync", kSync16th }, { "Length", 50 },
                                     { "Attack", 0.1f }, { "Release", 1 }, { "Depth", 100 } });
        Signal io = constant(2 * 16 * kSixteenth, 1.0f);
        FxContext ctx { .bpm = 120.0, .ppqPosition = 0.0, .isPlaying = true };
        rig.render(io, ctx, 512, 0, 16 * kSixteenth);
        EXPECT_TRUE(playsPattern(io, 0, kPatterns[p]));
        rig.unit->reset();
        rig.render(io, ctx, 512, 16 * kSixteenth, io.size());
        EXPECT_TRUE(playsPattern(io, 16 * kSixteenth, kPatterns[p])) << "after a reset";
    }
}

TEST(TranceGate, DefaultPatternPlaysWithoutAnyParameterChange)
{
    // Only the defaults ("Trance 1", Length 75): create, prepare, reset, hand over the defaults
    // (none differs from the stored values, so nothing marks the unit changed).
    UnitRig rig("trance_gate");
    for (int j = 0; j < rig.info->numParams; ++j)
        rig.unit->setParam(j, rig.info->params[j].def);
    Signal io = constant(16 * kSixteenth, 1.0f);
    FxContext ctx { .bpm = 120.0, .ppqPosition = 0.0, .isPlaying = true };
    rig.render(io, ctx);
    for (int k = 0; k < 16; ++k) {
        const float g = io.left[static_cast<std::size_t>(k * kSixteenth + 2400)];
        EXPECT_EQ(g > 0.5f, kPatterns[3][k] == 'x') << "step " << k << " gate " << g;
    }
}

TEST(TranceGate, StepsFollowTheHostTempoAndPosition)
{
    struct Case { double bpm; double startPpq; std::vector<int> opens; };
    // "Quarters" at 1/16: open on every beat. From beat 0.5 at 120 BPM the first open step is
    // beat 1, 12000 samples in; at 90 BPM a beat is 32000 samples.
    const Case kCases[] = { { 120.0, 0.5, { 12000, 36000, 60000 } }, { 90.0, 0.0, { 32000, 64000 } } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bpm);
        UnitRig rig("trance_gate", { { "Pattern", 11 }, { "Sync", kSync16th }, { "Attack", 0.1f }, { "Release", 1 } });
        Signal io = constant(c.opens.back() + 4000, 1.0f);
        FxContext ctx { .bpm = c.bpm, .ppqPosition = c.startPpq, .isPlaying = true };
        rig.render(io, ctx, 441);
        const std::vector<int> rises = risingCrossings(io.left, 0.5f, 100);
        ASSERT_EQ(rises.size(), c.opens.size());
        for (std::size_t i = 0; i < rises.size(); ++i)
            EXPECT_NEAR(rises[i], c.opens[i] + 3, 3) << "open " << i; // 0.1 ms attack: half open after 3.3 samples
    }
}

TEST(TranceGate, SwingStretchesTheFirstStepOfEachPair)
{
    // Swing 100: the first step of each pair lasts 1.5 units, the second 0.5.
    UnitRig rig("trance_gate", { { "Pattern", 0 }, { "Sync", kSync16th }, { "Length", 50 }, { "Attack", 0.1f },
                                 { "Release", 1 }, { "Swing", 100 } });
    Signal io = constant(4 * kSixteenth + 1000, 1.0f);
    FxContext ctx { .bpm = 120.0, .ppqPosition = 0.0, .isPlaying = true };
    rig.render(io, ctx);
    const std::vector<int> rises = risingCrossings(io.left, 0.5f, 0);
    const int kExpect[] = { 0, 9000, 12000, 21000, 24000 };
    ASSERT_GE(rises.size(), std::size(kExpect));
    for (std::size_t i = 0; i < std::size(kExpect); ++i)
        EXPECT_NEAR(rises[i], kExpect[i] + 3, 3);
}

TEST(TranceGate, PausedHostRunsFreelyAtRate)
{
    // Playing but not moving counts as stopped once the position has been seen twice: from the
    // second block on the gate steps at "Rate" (8 Hz, 6000 samples), not at the note value of
    // the 60 BPM tempo.
    UnitRig rig("trance_gate", { { "Pattern", 0 }, { "Sync", kSync16th }, { "Rate", 8 }, { "Length", 50 },
                                 { "Attack", 0.1f }, { "Release", 1 } });
    Signal io = constant(5 * 6000, 1.0f);
    const FxContext paused { .bpm = 60.0, .ppqPosition = 7.0, .isPlaying = true };
    for (int pos = 0; pos < io.size(); pos += 500)
        rig.unit->process(io.left.data() + pos, io.right.data() + pos, 500, paused);
    const std::vector<int> rises = risingCrossings(io.left, 0.5f, 500);
    ASSERT_GE(rises.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(rises[i] - rises[i - 1], 6000, 1);
}

TEST(TranceGate, RandomPatternDrawsANewBarEveryBarWithItsFirstStepOn)
{
    UnitRig rig("trance_gate", { { "Pattern", 13 }, { "Sync", kSync16th }, { "Length", 50 }, { "Attack", 0.1f },
                                 { "Release", 1 } });
    constexpr int kBars = 4;
    Signal io = constant(kBars * 16 * kSixteenth, 1.0f);
    FxContext ctx { .bpm = 120.0, .ppqPosition = 0.0, .isPlaying = true };
    rig.render(io, ctx);
    std::vector<std::string> bars;
    for (int b = 0; b < kBars; ++b) {
        std::string steps;
        for (int k = 0; k < 16; ++k)
            steps += io.left[static_cast<std::size_t>((b * 16 + k) * kSixteenth + 2400)] > 0.5f ? 'x' : '.';
        EXPECT_EQ(steps[0], 'x') << "bar " << b;
        bars.push_back(steps);
    }
    EXPECT_TRUE(bars[0] != bars[1] || bars[1] != bars[2] || bars[2] != bars[3]) << "every bar the same";
}

// ---- Sidechain Pump ---------------------------------------------------------------------------

TEST(SidechainPump, DucksOnEveryBeatOfTheHost)
{
    // 1/4 at 120 BPM, Depth 70, Attack 5 ms: deepest 5 ms after each beat (plus the 0.4 ms gain
    // smoothing), down to 0.3, and back to 1 before the next beat.
    UnitRig rig("sidechain_pump", { { "Sync", kSyncQuarter } });
    Signal io = constant(4 * kBeat, 1.0f);
    FxContext ctx { .bpm = 120.0, .ppqPosition = 0.0, .isPlaying = true };
    rig.render(io, ctx);
    for (int b = 0; b < 4; ++b) {
        const int start = b * kBeat;
        int lowest = start;
        for (int i = start; i < start + kBeat; ++i)
            if (io.left[static_cast<std::size_t>(i)] < io.left[static_cast<std::size_t>(lowest)])
                lowest = i;
        EXPECT_GE(lowest - start, 240) << "beat " << b;
        EXPECT_LE(lowest - start, 300) << "beat " << b;
        EXPECT_NEAR(io.left[static_cast<std::size_t>(lowest)], 0.3f, 0.03f) << "beat " << b;
        EXPECT_NEAR(io.left[static_cast<std::size_t>(start + 22000)], 1.0f, 0.01f) << "recovered before beat " << b + 1;
    }
}

TEST(SidechainPump, FreeRateSetsThePeriod)
{
    UnitRig rig("sidechain_pump", { { "Sync", kSyncOff }, { "Rate", 2 } });
    Signal io = constant(4 * kBeat, 1.0f);
    rig.render(io);
    std::vector<int> lows;
    for (int b = 0; b < 4; ++b) {
        int lowest = b * kBeat;
        for (int i = b * kBeat; i < (b + 1) * kBeat; ++i)
            if (io.left[static_cast<std::size_t>(i)] < io.left[static_cast<std::size_t>(lowest)])
                lowest = i;
        lows.push_back(lowest);
    }
    for (std::size_t i = 1; i < lows.size(); ++i)
        EXPECT_NEAR(lows[i] - lows[i - 1], kBeat, 1);
}

// ---- Pulse Splitter ---------------------------------------------------------------------------

TEST(PulseSplitter, ThrowsStepsToTheirSidesOnTheHostGrid)
{
    struct Case { float pattern; const char* sides; };
    const Case kCases[] = { { 0, "LRLRLRLR" }, { 1, "RLRLRLRL" }, { 2, "LCRCLCRC" }, { 3, "LLRRLLRR" }, { 4, "LRCLRCLR" } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sides);
        UnitRig rig("pulse_splitter", { { "Sync", kSync16th }, { "Pattern", c.pattern }, { "Width", 50 }, { "Smooth", 0.5f } });
        Signal io = constant(8 * kSixteenth, 1.0f);
        FxContext ctx { .bpm = 120.0, .ppqPosition = 0.0, .isPlaying = true };
        rig.render(io, ctx);
        for (int k = 0; k < 8; ++k) {
            const std::size_t on = static_cast<std::size_t>(k * kSixteenth + 1500);
            const std::size_t off = static_cast<std::size_t>(k * kSixteenth + 4500);
            // Left: the left channel plus 0.7 of the right, the right silent; centre: both as is.
            const float expectL = c.sides[k] == 'L' ? 1.7f : (c.sides[k] == 'R' ? 0.0f : 1.0f);
            const float expectR = c.sides[k] == 'R' ? 1.7f : (c.sides[k] == 'L' ? 0.0f : 1.0f);
            EXPECT_NEAR(io.left[on], expectL, 0.01f) << "step " << k;
            EXPECT_NEAR(io.right[on], expectR, 0.01f) << "step " << k;
            EXPECT_NEAR(io.left[off], 0.0f, 0.01f) << "gate closed in the second half of step " << k;
            EXPECT_NEAR(io.right[off], 0.0f, 0.01f) << "gate closed in the second half of step " << k;
        }
    }
}

// ---- Reverse Slicer ---------------------------------------------------------------------------

TEST(ReverseSlicer, AlternateSlicesOnTheBeatPlayForwardsThenBackwards)
{
    // A ramp shows the direction: forwards the output climbs one input step per sample,
    // backwards it falls. The first slice after a reset plays forwards (the slice it replaces
    // counts as reversed); slices start on every beat of the host.
    UnitRig rig("reverse_slicer", { { "Sync", kSyncQuarter }, { "Smooth", 0 }, { "Mode", 1 }, { "Mix", 100 } });
    constexpr float kStep = 1e-5f;
    Signal io(4 * kBeat);
    for (int i = 0; i < io.size(); ++i)
        io.left[static_cast<std::size_t>(i)] = io.right[static_cast<std::size_t>(i)] = kStep * static_cast<float>(i);
    FxContext ctx { .bpm = 120.0, .ppqPosition = 0.0, .isPlaying = true };
    rig.render(io, ctx);
    auto slope = [&](int at) { return io.left[static_cast<std::size_t>(at + 1)] - io.left[static_cast<std::size_t>(at)]; };
    // Slice 2 (beat 1, backwards): input 23998 - c at c samples into it.
    EXPECT_NEAR(slope(kBeat + 12000), -kStep, 0.01f * kStep);
    EXPECT_NEAR(io.left[static_cast<std::size_t>(kBeat + 12000)], kStep * (23998 - 12000), 1e-4f);
    // Slice 3 (beat 2, forwards): the beat before, replayed.
    EXPECT_NEAR(slope(2 * kBeat + 12000), kStep, 0.01f * kStep);
    EXPECT_NEAR(io.left[static_cast<std::size_t>(2 * kBeat + 12000)], kStep * (2 * kBeat + 12000 - 24001), 1e-4f);
    // Slice 4 (beat 3, backwards).
    EXPECT_NEAR(slope(3 * kBeat + 12000), -kStep, 0.01f * kStep);
}

TEST(ReverseSlicer, FreeSlicesFollowLength)
{
    // 250 ms slices, always reversed: slice k starts at 12000 k and plays the audio before it
    // backwards.
    UnitRig rig("reverse_slicer", { { "Length", 250 }, { "Smooth", 0 }, { "Mode", 0 }, { "Mix", 100 } });
    constexpr float kStep = 1e-5f;
    Signal io(5 * 12000);
    for (int i = 0; i < io.size(); ++i)
        io.left[static_cast<std::size_t>(i)] = io.right[static_cast<std::size_t>(i)] = kStep * static_cast<float>(i);
    rig.render(io);
    for (int k = 1; k < 5; ++k) {
        const int at = 12000 * k + 6000;
        EXPECT_NEAR(io.left[static_cast<std::size_t>(at)], kStep * (12000 * k - 6000 - 2), 1e-4f) << "slice " << k;
    }
}

// ---- Stutter/Glitch ---------------------------------------------------------------------------

TEST(StutterGlitch, RepeatsTheFirstSliceOfEachIntervalOnTheHostGrid)
{
    // Chance 100, interval 1/4, slices of 1/16 at 120 BPM, the host starting at beat 0.5: every
    // beat records its first sixteenth and repeats it three times. Beat 1 is 12000 samples in.
    UnitRig rig("stutter_glitch", { { "Sync", kSync16th }, { "Interval", 0 }, { "Chance", 100 }, { "Mix", 100 } });
    const Signal input = sine(3 * kBeat, 441.0, kRate, 0.5f);
    Signal io = input;
    FxContext ctx { .bpm = 120.0, .ppqPosition = 0.5, .isPlaying = true };
    rig.render(io, ctx);
    const int beat1 = 12000;
    double worst = 0.0;
    for (int pass = 1; pass <= 3; ++pass)
        for (int j = 1000; j < 5700; ++j)
            worst = std::max(worst, std::fabs(double(io.left[static_cast<std::size_t>(beat1 + pass * kSixteenth + j)]) -
                                              input.left[static_cast<std::size_t>(beat1 + j)]));
    EXPECT_LT(worst, 2e-3);
    // The wet level falls with a 2.5 ms time constant as the new interval starts recording.
    for (int j = 1500; j < kSixteenth; ++j)
        ASSERT_NEAR(io.left[static_cast<std::size_t>(beat1 + kBeat + j)], input.left[static_cast<std::size_t>(beat1 + kBeat + j)], 1e-4f)
            << "the first slice of beat 2 passes dry while it is recorded";
}

TEST(StutterGlitch, EachRepeatRisesByPitchAndEndsEarlier)
{
    // Pitch +12: the first repeat plays an octave up and ends after half its pass, the second
    // two octaves up for a quarter.
    UnitRig rig("stutter_glitch", { { "Sync", kSync16th }, { "Interval", 0 }, { "Chance", 100 }, { "Pitch", 12 },
                                    { "Mix", 100 } });
    Signal io = sine(kBeat, 440.0, kRate, 0.5f);
    FxContext ctx { .bpm = 120.0, .ppqPosition = 0.0, .isPlaying = true };
    rig.render(io, ctx);
    EXPECT_NEAR(dominantFrequency(io.left, kSixteenth + 300, kSixteenth + 2900, kRate, 200.0, 3000.0), 880.0, 4.0);
    EXPECT_LT(peak(io.left, kSixteenth + 3200, 2 * kSixteenth), 1e-3f) << "silent once the faster slice has played";
    EXPECT_NEAR(dominantFrequency(io.left, 2 * kSixteenth + 300, 2 * kSixteenth + 1400, kRate, 200.0, 3000.0), 1760.0, 8.0);
}

TEST(StutterGlitch, ChanceZeroNeverStutters)
{
    UnitRig rig("stutter_glitch", { { "Interval", 0 }, { "Chance", 0 }, { "Mix", 100 } });
    const Signal input = sine(4 * kBeat, 440.0, kRate, 0.5f);
    Signal io = input;
    FxContext ctx { .bpm = 120.0, .ppqPosition = 0.0, .isPlaying = true };
    rig.render(io, ctx);
    EXPECT_EQ(io.left, input.left);
    EXPECT_EQ(io.right, input.right);
}

// ---- Pitch ratios by frequency measurement ----------------------------------------------------

struct PitchCase {
    const char* label;
    const char* id;
    std::vector<Setting> settings;
    double ratio;
};

void PrintTo(const PitchCase& c, std::ostream* os)
{
    *os << c.label;
}

const PitchCase kPitchCases[] = {
    { "ShifterFifthUp", "pitch_shifter", { { "Pitch", 7 } }, 1.4983071 },
    { "ShifterOctaveUp", "pitch_shifter", { { "Pitch", 12 } }, 2.0 },
    { "ShifterOctaveDown", "pitch_shifter", { { "Pitch", -12 } }, 0.5 },
    { "ShifterTwoOctavesUpDense", "pitch_shifter", { { "Pitch", 24 }, { "Mode", 2 } }, 4.0 },
    { "ShifterFineSmooth", "pitch_shifter", { { "Pitch", 3 }, { "Fine", 50 }, { "Mode", 1 } }, 1.2240535 },
    { "ShifterWithPreDelay", "pitch_shifter", { { "Pitch", -5 }, { "Delay", 100 } }, 0.7491535 },
    { "HalfSpeedHalf", "half_speed", { { "Speed", 0 }, { "Wobble", 0 }, { "Drive", 0 }, { "Tone", 20000 } }, 0.5 },
    { "HalfSpeedQuarter", "half_speed", { { "Speed", 1 }, { "Wobble", 0 }, { "Drive", 0 }, { "Tone", 20000 } }, 0.25 },
    { "HalfSpeedDouble", "half_speed", { { "Speed", 2 }, { "Wobble", 0 }, { "Drive", 0 }, { "Tone", 20000 } }, 2.0 },
    { "GrainShifterFifth", "grain_shifter", { { "Pitch", 7 }, { "Warp", 0 }, { "Feedback", 0 }, { "Mix", 100 } }, 1.4983071 },
    { "GrainShifterFineDown", "grain_shifter", { { "Pitch", -7 }, { "Fine", -50 }, { "Warp", 0 }, { "Feedback", 0 }, { "Mix", 100 } },
      0.6484197 },
    { "CloudOctaveUp", "granular_cloud", { { "Pitch", 12 }, { "Spray", 0 }, { "Reverse", 0 }, { "Mix", 100 } }, 2.0 },
    { "CloudOctaveDownReversed", "granular_cloud", { { "Pitch", -12 }, { "Spray", 0 }, { "Reverse", 100 }, { "Mix", 100 } }, 0.5 },
};

class PitchRatio : public testing::TestWithParam<PitchCase> {};

TEST_P(PitchRatio, ShiftedToneSitsAtTheRatio)
{
    const PitchCase& c = GetParam();
    UnitRig rig(c.id, c.settings);
    constexpr double kIn = 440.0;
    Signal io = sine(72000, kIn, kRate, 0.3f);
    rig.render(io);
    const double f = kIn * c.ratio;
    EXPECT_NEAR(spectralCentroid(io.left, 24000, 72000, kRate, 0.8 * f, 1.2 * f), f, 0.005 * f) << "left";
    EXPECT_NEAR(spectralCentroid(io.right, 24000, 72000, kRate, 0.8 * f, 1.2 * f), f, 0.005 * f) << "right";
}

std::string pitchName(const testing::TestParamInfo<PitchCase>& info)
{
    return info.param.label;
}

INSTANTIATE_TEST_SUITE_P(Creative, PitchRatio, testing::ValuesIn(kPitchCases), pitchName);

TEST(HalfSpeed, RampGlidesThroughTheSpeedsInTheLogDomain)
{
    // "Half" to "Double" with Ramp 2000 ms: an 800 ms time constant on log2 of the ratio, so
    // 800 ms after the switch the ratio is 2^(-1 + 2 (1 - 1/e)) = 1.55.
    UnitRig rig("half_speed", { { "Speed", 0 }, { "Ramp", 2000 }, { "Wobble", 0 }, { "Drive", 0 }, { "Tone", 20000 } });
    Signal io = sine(4 * 48000, 440.0, kRate, 0.3f);
    FxContext ctx;
    rig.render(io, ctx, 512, 0, 48000);
    rig.set("Speed", 2);
    rig.render(io, ctx, 512, 48000, io.size());
    const double expect = 440.0 * std::exp2(-1.0 + 2.0 * (1.0 - std::exp(-1.0)));
    // A short window around 800 ms after the switch, where the ratio moves by about 2 %.
    EXPECT_NEAR(spectralCentroid(io.left, 48000 + 38400 - 1200, 48000 + 38400 + 1200, kRate, 0.7 * expect, 1.3 * expect),
                expect, 0.03 * expect);
}

TEST(PitchShifter, FeedbackRepeatsClimbByPitchEachTime)
{
    // Delay 500 ms, Feedback 50 %: a short tone returns every 500 ms (plus the shifter's few
    // ms), a fifth higher each time; even the first return has passed the shifter once.
    UnitRig rig("pitch_shifter", { { "Pitch", 7 }, { "Delay", 500 }, { "Feedback", 50 }, { "Mix", 100 } });
    Signal io = sine(4 * 24000, 300.0, kRate, 0.3f, 0, 19200);
    rig.render(io);
    const double fifth = 1.4983071;
    for (int k = 1; k <= 3; ++k) {
        // Each pass through the shifter adds up to about 40 ms (its start delay at this ratio
        // plus the alignment offset), so the window starts 125 ms into the return.
        const int from = k * 24000 + 6000, to = from + 6000;
        const double f = 300.0 * std::pow(fifth, k);
        EXPECT_NEAR(spectralCentroid(io.left, from, to, kRate, 0.8 * f, 1.2 * f), f, 0.01 * f) << "repeat " << k;
    }
}

// ---- Ring Drive -------------------------------------------------------------------------------

TEST(RingDrive, RingModulationMovesTheToneToItsSidebands)
{
    // A quiet 1 kHz tone against a 300 Hz carrier, 0 dB drive: 700 and 1300 Hz, no 1 kHz.
    UnitRig rig("ring_drive", { { "Frequency", 300 }, { "Drive", 0 }, { "Spread", 0 }, { "Tone", 20000 }, { "Mix", 100 } });
    Signal io = sine(24000, 1000.0, kRate, 0.05f);
    rig.render(io);
    const double lower = tonePower(io.left, 4800, 24000, 700.0, kRate);
    const double upper = tonePower(io.left, 4800, 24000, 1300.0, kRate);
    const double carrierTone = tonePower(io.left, 4800, 24000, 1000.0, kRate);
    EXPECT_NEAR(10.0 * std::log10(lower / upper), 0.0, 0.5);
    EXPECT_GT(10.0 * std::log10(lower / carrierTone), 40.0);
    // Each sideband at half the input amplitude: 0.025 against 0.05.
    const double input = tonePower(sine(24000, 1000.0, kRate, 0.05f).left, 4800, 24000, 1000.0, kRate);
    EXPECT_NEAR(10.0 * std::log10(lower / input), -6.02, 0.5);
}

TEST(RingDrive, SpreadDetunesTheRightCarrier)
{
    // Spread 100: the right carrier runs 4 % faster (312 Hz), so its sidebands move apart.
    UnitRig rig("ring_drive", { { "Frequency", 300 }, { "Drive", 0 }, { "Spread", 100 }, { "Tone", 20000 }, { "Mix", 100 } });
    Signal io = sine(48000, 1000.0, kRate, 0.05f);
    rig.render(io);
    EXPECT_NEAR(dominantFrequency(io.left, 4800, 48000, kRate, 600.0, 800.0), 700.0, 0.5);
    EXPECT_NEAR(dominantFrequency(io.right, 4800, 48000, kRate, 600.0, 800.0), 688.0, 0.5);
}

TEST(RingDrive, MixZeroReturnsTheInput)
{
    UnitRig rig("ring_drive", { { "Mix", 0 } });
    const Signal input = sine(8000, 440.0, kRate, 0.5f);
    Signal io = input;
    rig.render(io);
    EXPECT_EQ(io.left, input.left);
    EXPECT_EQ(io.right, input.right);
}

// ---- Granular Cloud ---------------------------------------------------------------------------

TEST(GranularCloud, LevelFollowsTheExpectedOverlap)
{
    // Density 20 and Size 120 ms: about 2.4 grains overlap, each sin^2 windowed, and the level
    // 1.4 / sqrt(2.4) keeps the cloud near the input's loudness.
    UnitRig rig("granular_cloud", { { "Spray", 0 }, { "Reverse", 0 }, { "Mix", 100 } });
    Signal io = sine(5 * 48000, 440.0, kRate, 0.3f);
    rig.render(io);
    const double ratio = rms(io.left, 48000, io.size()) / (0.3 / std::sqrt(2.0));
    EXPECT_GT(ratio, 0.5);
    EXPECT_LT(ratio, 1.5);
}

} // namespace
} // namespace orrery::fx::test
