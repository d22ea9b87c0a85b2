// The delay units measured from outside, created through the registry as the racks create
// them: where the first echo lands (free and tempo-synced times), how fast the repeats decay,
// and the behaviour that sets each unit apart (ping-pong sides, tape heads, tap patterns,
// reversed playback, pitch-shifted repeats).
#include "tests/fx/FxUnitRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace orrery::fx::test {
namespace {

constexpr double kRate = 48000.0;

// ---- Where the first echo lands -------------------------------------------------------------

struct EchoCase {
    const char* label;
    const char* id;
    std::vector<Setting> settings;
    double bpm;
    double expectLeft;   // samples; -1: no echo in this channel
    double expectRight;
    double rate = kRate;
};

void PrintTo(const EchoCase& c, std::ostream* os)
{
    *os << c.label;
}

// Wet only, no feedback, tone filters as open as the unit allows and no delay modulation, so the
// first sample of the echo is the delay itself: the filters answer in their first sample and a
// whole-sample delay reads one sample. Tempo-synced rows run with a playing host.
const EchoCase kEchoCases[] = {
    { "StereoOffsetMinus50", "stereo_delay",
      { { "Time", 250 }, { "Offset", -50 }, { "Feedback", 0 }, { "Low Cut", 20 }, { "High Cut", 20000 }, { "Mix", 100 } },
      120, 12000, 6000 },
    { "StereoOffsetPlus50", "stereo_delay",
      { { "Time", 250 }, { "Offset", 50 }, { "Feedback", 0 }, { "Low Cut", 20 }, { "High Cut", 20000 }, { "Mix", 100 } },
      120, 12000, 18000 },
    { "StereoSyncEighthAt100Bpm", "stereo_delay",
      { { "Sync", 8 }, { "Offset", 0 }, { "Feedback", 0 }, { "Low Cut", 20 }, { "High Cut", 20000 }, { "Mix", 100 } },
      100, 14400, 14400 },
    { "StereoSyncDottedQuarterAt120Bpm", "stereo_delay",
      { { "Sync", 12 }, { "Offset", 0 }, { "Feedback", 0 }, { "Low Cut", 20 }, { "High Cut", 20000 }, { "Mix", 100 } },
      120, 36000, 36000 },
    { "StereoAt44k1", "stereo_delay",
      { { "Time", 250 }, { "Offset", 0 }, { "Feedback", 0 }, { "Low Cut", 20 }, { "High Cut", 20000 }, { "Mix", 100 } },
      120, 11025, 11025, 44100.0 },
    { "StereoAt96k", "stereo_delay",
      { { "Time", 1999 }, { "Offset", 0 }, { "Feedback", 0 }, { "Low Cut", 20 }, { "High Cut", 20000 }, { "Mix", 100 } },
      120, 191904, 191904, 96000.0 },
    // Feedback 0: only the first echo, on the left (the mono sum enters the left line only).
    { "PingPongFirstEchoLeftOnly", "ping_pong_delay",
      { { "Time", 300 }, { "Feedback", 0 }, { "Low Cut", 20 }, { "High Cut", 20000 }, { "Mix", 100 } }, 120, 14400, -1 },
    { "PingPongSyncQuarterAt90Bpm", "ping_pong_delay",
      { { "Sync", 11 }, { "Feedback", 0 }, { "Low Cut", 20 }, { "High Cut", 20000 }, { "Mix", 100 } }, 90, 32000, -1 },
    { "AnalogBbdRightTwoPercentLonger", "analog_bbd_delay",
      { { "Time", 25 }, { "Feedback", 0 }, { "Tone", 100 }, { "Mod Depth", 0 }, { "Mix", 100 } }, 120, 1200, 1224 },
    { "AnalogBbdSyncSixteenthAt120Bpm", "analog_bbd_delay",
      { { "Sync", 5 }, { "Feedback", 0 }, { "Tone", 100 }, { "Mod Depth", 0 }, { "Mix", 100 } }, 120, 6000, 6120 },
    { "RetroMod", "retro_mod_delay",
      { { "Time", 300 }, { "Feedback", 0 }, { "Tone", 100 }, { "Mod Depth", 0 }, { "Mix", 100 } }, 120, 14400, 14400 },
    { "RetroModSyncHalfAt120Bpm", "retro_mod_delay",
      { { "Sync", 14 }, { "Feedback", 0 }, { "Tone", 100 }, { "Mod Depth", 0 }, { "Mix", 100 } }, 120, 48000, 48000 },
    { "MultiModeDigital", "multi_mode_delay",
      { { "Mode", 0 }, { "Time", 300 }, { "Feedback", 0 }, { "Tone", 100 }, { "Mod", 0 }, { "Spread", 0 }, { "Mix", 100 } },
      120, 14400, 14400 },
    { "MultiModeAnalog", "multi_mode_delay",
      { { "Mode", 1 }, { "Time", 300 }, { "Feedback", 0 }, { "Tone", 100 }, { "Mod", 0 }, { "Spread", 0 }, { "Mix", 100 } },
      120, 14400, 14400 },
    { "MultiModeTape", "multi_mode_delay",
      { { "Mode", 2 }, { "Time", 300 }, { "Feedback", 0 }, { "Tone", 100 }, { "Mod", 0 }, { "Spread", 0 }, { "Mix", 100 } },
      120, 14400, 14400 },
    { "MultiModeDualSpread100", "multi_mode_delay",
      { { "Mode", 4 }, { "Time", 300 }, { "Feedback", 0 }, { "Tone", 100 }, { "Mod", 0 }, { "Spread", 100 }, { "Mix", 100 } },
      120, 14400, 28800 },
    // "Dual" at its longest: the right head asks for 4 s, still inside the line.
    { "MultiModeDualLongest", "multi_mode_delay",
      { { "Mode", 4 }, { "Time", 2000 }, { "Feedback", 0 }, { "Tone", 100 }, { "Mod", 0 }, { "Spread", 100 }, { "Mix", 100 } },
      120, 96000, 192000 },
    { "MultiModeSyncQuarterAt120Bpm", "multi_mode_delay",
      { { "Mode", 0 }, { "Sync", 11 }, { "Feedback", 0 }, { "Tone", 100 }, { "Mod", 0 }, { "Spread", 0 }, { "Mix", 100 } },
      120, 24000, 24000 },
    // Diffusion lets part of the input through each allpass at once, so the echo starts at the
    // delay; the right echo is 1.3 % longer.
    { "Prism", "prism_delay", { { "Time", 500 }, { "Feedback", 0 }, { "Smear", 0 }, { "Tone", 100 }, { "Mix", 100 } },
      120, 24000, 24312 },
    // Diffusion 0: the input allpasses are pure delays of 148 + 225 (left) and 172 + 254 samples.
    { "PrismWithoutDiffusion", "prism_delay",
      { { "Time", 500 }, { "Feedback", 0 }, { "Smear", 0 }, { "Diffusion", 0 }, { "Tone", 100 }, { "Mix", 100 } }, 120,
      24000 + 373, 24312 + 426 },
    { "PrismSyncQuarterAt120Bpm", "prism_delay",
      { { "Sync", 11 }, { "Feedback", 0 }, { "Smear", 0 }, { "Tone", 100 }, { "Mix", 100 } }, 120, 24000, 24312 },
    { "Diffused", "diffused_delay", { { "Time", 500 }, { "Feedback", 0 }, { "Mod", 0 }, { "Tone", 100 }, { "Mix", 100 } },
      120, 24000, 24408 },
    { "DiffusedSyncHalfAt120Bpm", "diffused_delay",
      { { "Sync", 14 }, { "Feedback", 0 }, { "Mod", 0 }, { "Tone", 100 }, { "Mix", 100 } }, 120, 48000, 48816 },
    { "TapeHead1", "tape_echo",
      { { "Time", 250 }, { "Heads", 0 }, { "Intensity", 0 }, { "Wow & Flutter", 0 }, { "Tone", 100 }, { "Mix", 100 } }, 120,
      12000, 12000 },
    { "TapeHead2", "tape_echo",
      { { "Time", 250 }, { "Heads", 1 }, { "Intensity", 0 }, { "Wow & Flutter", 0 }, { "Tone", 100 }, { "Mix", 100 } }, 120,
      23280, 23280 },
    { "TapeHead3", "tape_echo",
      { { "Time", 250 }, { "Heads", 2 }, { "Intensity", 0 }, { "Wow & Flutter", 0 }, { "Tone", 100 }, { "Mix", 100 } }, 120,
      34440, 34440 },
    { "TapeSyncEighthAt120Bpm", "tape_echo",
      { { "Sync", 8 }, { "Heads", 0 }, { "Intensity", 0 }, { "Wow & Flutter", 0 }, { "Tone", 100 }, { "Mix", 100 } }, 120,
      12000, 12000 },
    { "MultiTapOneTap", "multi_tap_delay",
      { { "Time", 500 }, { "Taps", 0 }, { "Feedback", 0 }, { "Spread", 0 }, { "Tone", 100 }, { "Mix", 100 } }, 120, 24000,
      24000 },
    // Four even taps: the first at a quarter of the time, on the left (the second is the first
    // on the right).
    { "MultiTapFourEven", "multi_tap_delay",
      { { "Time", 500 }, { "Taps", 3 }, { "Pattern", 0 }, { "Feedback", 0 }, { "Spread", 100 }, { "Tone", 100 }, { "Mix", 100 } },
      120, 6000, 6000 },
    { "MultiTapSyncHalfAt120Bpm", "multi_tap_delay",
      { { "Sync", 14 }, { "Taps", 0 }, { "Feedback", 0 }, { "Spread", 0 }, { "Tone", 100 }, { "Mix", 100 } }, 120, 48000,
      48000 },
};

class DelayEcho : public testing::TestWithParam<EchoCase> {};

TEST_P(DelayEcho, FirstEchoLandsWithinOneSampleOfTheSetTime)
{
    const EchoCase& c = GetParam();
    UnitRig rig(c.id, c.settings, c.rate);
    const double longest = std::max(c.expectLeft, c.expectRight);
    Signal io = impulse(static_cast<int>(longest) + 4000);
    FxContext ctx { .bpm = c.bpm, .ppqPosition = 0.0, .isPlaying = true };
    rig.render(io, ctx);
    const double expect[2] = { c.expectLeft, c.expectRight };
    const std::vector<float>* channel[2] = { &io.left, &io.right };
    for (int ch = 0; ch < 2; ++ch) {
        const int at = onset(*channel[ch]);
        if (expect[ch] < 0.0) {
            EXPECT_EQ(peak(*channel[ch]), 0.0f) << (ch == 0 ? "left" : "right") << " should stay silent";
            continue;
        }
        EXPECT_NEAR(at, expect[ch], 1.0) << (ch == 0 ? "left" : "right");
    }
}

std::string echoName(const testing::TestParamInfo<EchoCase>& info)
{
    return info.param.label;
}

INSTANTIATE_TEST_SUITE_P(Delays, DelayEcho, testing::ValuesIn(kEchoCases), echoName);

// ---- How fast the repeats decay -------------------------------------------------------------

struct DecayCase {
    const char* label;
    const char* id;
    std::vector<Setting> settings;
    int period;          // samples between repeats
    double expectRatio;  // level of each repeat against the one before
    int periodRight = 0; // when the right echo runs on its own period
};

void PrintTo(const DecayCase& c, std::ostream* os)
{
    *os << c.label;
}

// A quiet 1 kHz burst, where the tone filters pass unchanged and the saturating write is linear:
// each repeat comes back at the feedback factor (0.97 x Feedback, less the trim that offsets a
// bell boost in the loop).
const DecayCase kDecayCases[] = {
    { "Stereo", "stereo_delay",
      { { "Time", 250 }, { "Offset", 0 }, { "Feedback", 50 }, { "Low Cut", 20 }, { "High Cut", 20000 }, { "Mix", 100 } },
      12000, 0.97 * 0.5 },
    { "StereoFull", "stereo_delay",
      { { "Time", 250 }, { "Offset", 0 }, { "Feedback", 100 }, { "Low Cut", 20 }, { "High Cut", 20000 }, { "Mix", 100 } },
      12000, 0.97 },
    { "PingPong", "ping_pong_delay",
      { { "Time", 250 }, { "Feedback", 60 }, { "Low Cut", 20 }, { "High Cut", 20000 }, { "Mix", 100 } }, 12000, 0.97 * 0.6 },
    // The +1 dB bell at 110 Hz is given back by a feedback trim of -1 dB.
    { "AnalogBbd", "analog_bbd_delay",
      { { "Time", 250 }, { "Feedback", 50 }, { "Tone", 100 }, { "Mod Depth", 0 }, { "Drive", 0 }, { "Mix", 100 } }, 12000,
      0.97 * 0.5 * 0.8912509, 12240 },
    { "RetroMod", "retro_mod_delay",
      { { "Time", 250 }, { "Feedback", 50 }, { "Tone", 100 }, { "Mod Depth", 0 }, { "Mix", 100 } }, 12000,
      0.97 * 0.5 * 0.8413951 },
    { "MultiModeDigital", "multi_mode_delay",
      { { "Mode", 0 }, { "Time", 250 }, { "Feedback", 50 }, { "Tone", 100 }, { "Mod", 0 }, { "Spread", 0 }, { "Mix", 100 } },
      12000, 0.97 * 0.5 },
    { "MultiModeTape", "multi_mode_delay",
      { { "Mode", 2 }, { "Time", 250 }, { "Feedback", 80 }, { "Tone", 100 }, { "Mod", 0 }, { "Spread", 0 }, { "Mix", 100 } },
      12000, 0.97 * 0.8 * 0.7079458 },
    // Intensity 100: 0.97 x 10^(-3.5/20) before the head bump, whose skirt adds 0.5 % at 1 kHz.
    { "TapeEcho", "tape_echo",
      { { "Time", 250 }, { "Heads", 0 }, { "Intensity", 100 }, { "Wow & Flutter", 0 }, { "Tone", 100 }, { "Mix", 100 } },
      12000, 0.97 * 0.6683439 * 1.005 },
    { "MultiTap", "multi_tap_delay",
      { { "Time", 250 }, { "Taps", 0 }, { "Feedback", 50 }, { "Spread", 0 }, { "Tone", 100 }, { "Mix", 100 } }, 12000,
      0.97 * 0.5 },
};

class DelayDecay : public testing::TestWithParam<DecayCase> {};

TEST_P(DelayDecay, EachRepeatReturnsAtTheFeedbackFactor)
{
    const DecayCase& c = GetParam();
    UnitRig rig(c.id, c.settings);
    constexpr int kBurst = 480;
    Signal io = sine(5 * std::max(c.period, c.periodRight), 1000.0, kRate, 0.02f, 0, kBurst);
    rig.render(io);
    // Each repeat's level over a window that holds it and its filter ring-out.
    const int periodRight = c.periodRight > 0 ? c.periodRight : c.period;
    auto level = [&](int k) {
        const int from = k * c.period - 200, fromRight = k * periodRight - 200, span = kBurst + 600;
        return std::hypot(rms(io.left, from, from + span), rms(io.right, fromRight, fromRight + span));
    };
    for (int k = 1; k < 4; ++k)
        EXPECT_NEAR(level(k + 1) / level(k), c.expectRatio, 0.02 * c.expectRatio) << "repeat " << k + 1;
}

std::string decayName(const testing::TestParamInfo<DecayCase>& info)
{
    return info.param.label;
}

INSTANTIATE_TEST_SUITE_P(Delays, DelayDecay, testing::ValuesIn(kDecayCases), decayName);

// Prism and Diffused Delay cross-feed the sides (0.15 and 0.22) ahead of their feedback
// diffusers: with Diffusion 0 the diffusers are pure delays, so the second left echo holds
// (1 - cross) of the first left echo, one loop later. Long times keep the side echoes apart.
TEST(DelayDecay, DiffusingDelaysReturnTheirOwnSideAtFeedbackTimesStraightShare)
{
    struct Case { const char* id; float cross; int loopLeft; int firstLeft; };
    // Prism: input allpasses 148 + 225, feedback 350 + 561 samples. Diffused (Size 50, lengths
    // x 1.15 plus 2): input 128.96 + 327.68, feedback 228.3 + 371.8 + 515.4 + 725.1.
    const Case kCases[] = { { "prism_delay", 0.15f, 48000 + 911, 48000 + 373 },
                            { "diffused_delay", 0.22f, 48000 + 1841, 48000 + 457 } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const bool prism = std::string(c.id) == "prism_delay";
        UnitRig rig(c.id, { { "Time", 1000 }, { "Feedback", 50 }, { "Diffusion", 0 }, { prism ? "Smear" : "Mod", 0 },
                            { "Tone", 100 }, { "Mix", 100 } });
        constexpr int kBurst = 240;
        Signal io = sine(c.firstLeft + 2 * c.loopLeft + 2000, 1000.0, kRate, 0.02f, 0, kBurst);
        rig.render(io);
        const double first = rms(io.left, c.firstLeft - 50, c.firstLeft + kBurst + 150);
        const double second = rms(io.left, c.firstLeft + c.loopLeft - 50, c.firstLeft + c.loopLeft + kBurst + 150);
        // One more pass through the 70 or 80 Hz low cut costs 0.3 %.
        EXPECT_NEAR(second / first, 0.97 * 0.5 * (1.0 - c.cross) * 0.997, 0.03 * 0.97 * 0.5);
    }
}

TEST(DelayDecay, PingPongEchoesAlternateSides)
{
    UnitRig rig("ping_pong_delay", { { "Time", 250 }, { "Feedback", 60 }, { "Mix", 100 } });
    Signal io = impulse(5 * 12000);
    rig.render(io);
    for (int k = 1; k <= 4; ++k) {
        const int from = k * 12000 - 10, to = k * 12000 + 300;
        const double l = rms(io.left, from, to), r = rms(io.right, from, to);
        if (k % 2 == 1)
            EXPECT_GT(l, 100.0 * r) << "echo " << k << " should be on the left";
        else
            EXPECT_GT(r, 100.0 * l) << "echo " << k << " should be on the right";
    }
}

TEST(DelayDecay, TapeHeadsTogetherShareTheLoopAndTheOutput)
{
    // "Heads 1+2+3": three first echoes at 1, 1.94 and 2.87 times the time, each at its pan
    // gains times 1.2 x sqrt(1/3).
    UnitRig rig("tape_echo", { { "Time", 200 }, { "Heads", 6 }, { "Intensity", 0 }, { "Wow & Flutter", 0 }, { "Tone", 100 },
                               { "Mix", 100 } });
    Signal io = sine(60000, 1000.0, kRate, 0.02f, 0, 480);
    rig.render(io);
    const double y = 1.2 * std::sqrt(1.0 / 3.0);
    struct Head { int at; double gainL, gainR; };
    const Head kHeads[] = { { 9600, 0.85, 0.45 }, { 18624, 0.45, 0.85 }, { 27552, 0.68, 0.68 } };
    const double input = rms(sine(480, 1000.0, kRate, 0.02f).left, 0, 480);
    for (const Head& h : kHeads) {
        EXPECT_NEAR(rms(io.left, h.at, h.at + 480) / input, h.gainL * y, 0.03 * h.gainL * y) << h.at;
        EXPECT_NEAR(rms(io.right, h.at, h.at + 480) / input, h.gainR * y, 0.03 * h.gainR * y) << h.at;
    }
}

TEST(DelayTime, TapeTimeChangeGlidesAtAQuarterSamplePerSample)
{
    // 1000 ms to 100 ms: the tape speeds up by at most 1.25, so a 1 kHz tone on the tape comes
    // back at 1.25 kHz while the delay shrinks.
    UnitRig rig("tape_echo", { { "Time", 1000 }, { "Heads", 0 }, { "Intensity", 0 }, { "Wow & Flutter", 0 }, { "Tone", 100 },
                               { "Mix", 100 } });
    Signal io = sine(4 * 48000, 1000.0, kRate, 0.1f);
    FxContext ctx;
    rig.render(io, ctx, 512, 0, 96000);
    rig.set("Time", 100);
    rig.render(io, ctx, 512, 96000, io.size());
    EXPECT_NEAR(dominantFrequency(io.left, 110000, 158000, kRate, 500.0, 2000.0), 1250.0, 3.0);
}

TEST(DelayTime, MultiModeDigitalCrossfadesToANewTimeWithoutBendingThePitch)
{
    UnitRig rig("multi_mode_delay", { { "Mode", 0 }, { "Time", 500 }, { "Feedback", 0 }, { "Tone", 100 }, { "Mod", 0 },
                                      { "Mix", 100 } });
    Signal io = sine(3 * 48000, 1000.0, kRate, 0.1f);
    FxContext ctx;
    rig.render(io, ctx, 512, 0, 48000);
    rig.set("Time", 250);
    rig.render(io, ctx, 512, 48000, io.size());
    // Within 45 ms the crossfade is done; the echo is the unbent tone at once.
    EXPECT_NEAR(dominantFrequency(io.left, 48000 + 2400, 48000 + 26400, kRate, 500.0, 2000.0), 1000.0, 1.0);
}

// ---- Multi-Tap patterns ---------------------------------------------------------------------

TEST(MultiTapDelay, TapsSitWhereTheirPatternPutsThem)
{
    struct Case { int pattern; int taps; std::vector<double> positions; };
    const Case kCases[] = {
        { 0, 4, { 0.25, 0.5, 0.75, 1.0 } },          // Even
        { 1, 3, { 0.443333, 0.666667, 1.0 } },       // Swing
        { 3, 8, { 0.015625, 0.0625, 0.140625, 0.25, 0.390625, 0.5625, 0.765625, 1.0 } }, // Decelerate
        { 4, 4, { 0.375, 0.5, 0.875, 1.0 } },        // Dotted
        { 5, 4, { 0.13 / 0.46, 0.21 / 0.46, 0.37 / 0.46, 1.0 } }, // Random
    };
    constexpr double kTime = 48000.0; // 1 s
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << ", " << c.taps << " taps");
        UnitRig rig("multi_tap_delay", { { "Time", 1000 }, { "Pattern", static_cast<float>(c.pattern) },
                                         { "Taps", static_cast<float>(c.taps - 1) }, { "Feedback", 0 }, { "Spread", 0 },
                                         { "Tone", 100 }, { "Mix", 100 } });
        Signal io = impulse(50000);
        rig.render(io);
        int from = 0;
        for (double p : c.positions) {
            const int expect = static_cast<int>(std::max(p * kTime, 3.0));
            const int at = onset(io.left, 1e-2f, from);
            EXPECT_NEAR(at, expect, 1.0) << "tap at " << p;
            from = at + 200;
        }
    }
}

TEST(MultiTapDelay, TapsPanAlternatelyAndFade)
{
    // Four even taps at Spread 100: pans -0.55, +0.7, -0.85, +1; levels 0.6 x (1, 0.875, 0.75,
    // 0.625).
    UnitRig rig("multi_tap_delay", { { "Time", 1000 }, { "Taps", 3 }, { "Feedback", 0 }, { "Spread", 100 }, { "Tone", 100 },
                                     { "Mix", 100 } });
    Signal io = sine(50000, 1000.0, kRate, 0.02f, 0, 480);
    rig.render(io);
    const double input = rms(sine(480, 1000.0, kRate, 0.02f).left, 0, 480);
    const double kPan[4] = { -0.55, 0.7, -0.85, 1.0 };
    for (int k = 0; k < 4; ++k) {
        const int at = 12000 * (k + 1);
        const double level = 0.6 * (1.0 - 0.5 * k / 4.0);
        const double gl = level * std::min(std::sqrt((1.0 - kPan[k]) / 2.0) * std::sqrt(2.0), 1.0);
        const double gr = level * std::min(std::sqrt((1.0 + kPan[k]) / 2.0) * std::sqrt(2.0), 1.0);
        EXPECT_NEAR(rms(io.left, at, at + 480) / input, gl, 0.03 * level) << "tap " << k;
        EXPECT_NEAR(rms(io.right, at, at + 480) / input, gr, 0.03 * level) << "tap " << k;
    }
}

// ---- Backward Echo --------------------------------------------------------------------------

TEST(BackwardEcho, PlaysEachChunkBackwardsAtNormalSpeed)
{
    // 250 ms: the second head restarts after 12000 samples and plays the audio before its start
    // in reverse (input sample n comes out at about 23995 - n), so two clicks come out in
    // swapped order, as far apart as they went in.
    UnitRig rig("backward_echo", { { "Time", 250 }, { "Feedback", 0 }, { "Low Cut", 20 }, { "High Cut", 20000 },
                                   { "Mix", 100 } });
    Signal io(40000);
    io.left[2000] = io.right[2000] = 1.0f;
    io.left[5000] = io.right[5000] = -0.5f;
    rig.render(io);
    const int later = peakIndex(io.left, 12000, 20500);  // the click at 5000
    const int earlier = peakIndex(io.left, 20500, 24000); // the click at 2000
    EXPECT_NEAR(later, 23995 - 5000, 64);
    EXPECT_NEAR(earlier - later, 3000, 8) << "reversed at normal speed";
    EXPECT_NEAR(io.left[static_cast<std::size_t>(earlier)] / io.left[static_cast<std::size_t>(later)], -2.0f, 0.4f);
    EXPECT_LT(peak(io.left, 0, 12000), 1e-6f) << "nothing before the first head restart";
}

TEST(BackwardEcho, RestartsInStepWithTheSongPosition)
{
    // Sync "1/4" at 120 BPM, the host playing from beat 0.25: a head restarts on every beat, so
    // a click before beat 1 comes back mirrored around it.
    UnitRig rig("backward_echo", { { "Sync", 11 }, { "Feedback", 0 }, { "Low Cut", 20 }, { "High Cut", 20000 },
                                   { "Mix", 100 } });
    Signal io(30000);
    io.left[15000] = io.right[15000] = 1.0f;
    FxContext ctx { .bpm = 120.0, .ppqPosition = 0.25, .isPlaying = true };
    rig.render(io, ctx);
    const int beat1 = 18000;
    EXPECT_NEAR(peakIndex(io.left, beat1, 30000), 2 * beat1 - 15000, 48);
}

TEST(BackwardEcho, MixZeroPassesTheInputUnchanged)
{
    UnitRig rig("backward_echo", { { "Mix", 0 } });
    const Signal input = sine(20000, 440.0, kRate, 0.5f);
    Signal io = input;
    rig.render(io);
    EXPECT_EQ(io.left, input.left);
    EXPECT_EQ(io.right, input.right);
}

// ---- Prism Delay: every repeat is shifted once more ------------------------------------------

TEST(PrismDelay, EachRepeatIsShiftedByPitch)
{
    struct Case { float pitch; double ratio; };
    for (const Case c : { Case { 12.0f, 2.0 }, Case { -12.0f, 0.5 }, Case { 7.0f, 1.4983071 } }) {
        SCOPED_TRACE(c.pitch);
        UnitRig rig("prism_delay", { { "Time", 1000 }, { "Feedback", 80 }, { "Pitch", c.pitch }, { "Smear", 0 },
                                     { "Diffusion", 0 }, { "Tone", 100 }, { "Mix", 100 } });
        // A 600 ms tone: the first echo is the tone itself, the second the tone shifted once.
        Signal io = sine(3 * 48000, 440.0, kRate, 0.1f, 0, 28800);
        rig.render(io);
        const int first = 48000 + 373, second = first + 48000 + 911;
        EXPECT_NEAR(dominantFrequency(io.left, first + 2400, first + 26400, kRate, 100.0, 2000.0), 440.0, 0.5);
        // The two-grain shifter restarts a 70 ms grain every 3360 / |ratio - 1| samples; its
        // output is a comb of lines that far apart around the shifted pitch, whose centre sits
        // within half a line of it.
        const double f = 440.0 * c.ratio;
        const double line = std::fabs(c.ratio - 1.0) * kRate / 3360.0;
        EXPECT_NEAR(spectralCentroid(io.left, second + 4800, second + 24000, kRate, 0.7 * f, 1.3 * f), f, 0.5 * line);
    }
}

} // namespace
} // namespace orrery::fx::test
