/*
 * Checks the mixing stage of a Multi by feeding it constant signals in place of rendered parts and
 * reading what lands in the main outputs, extra outputs and peak meters. Each sub-block runs in a
 * fixed order: beginMix, then for each part a fill of the shared part buffer followed by mixPart,
 * then finishMix. Gains ramp across a sub-block, so tests of settled levels go through mixSteady
 * and tests of the ramp itself through mixOnce. Engine, buffers and outputs live in the fixture
 * and keep their state from one mix to the next within a test.
 */
#include "engine/multi/Multi.h"
#include "fx/FxRegistry.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace orrery {
namespace {

using namespace test;

constexpr int kN = 64;
// The two sides differ, so a swap or an unintended sum of the channels changes the result.
constexpr float kInL = 0.5f;
constexpr float kInR = 0.25f;
const float kSqrt2 = std::sqrt(2.0f);

// A multi prepared for 64-sample sub-blocks, host outputs of one sub-block, and a way to mix a
// known signal as if part p had rendered it.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override
    {
        multi = std::make_unique<Multi>();
        multi->prepare(48000.0, kN);
        for (auto& ch : extra)
            ch.assign(kN, 0.0f);
        // The outputs hold raw pointers into these vectors, so none of them may be resized once
        // the pointers are taken.
        outs.mainLeft = mainL.data();
        outs.mainRight = mainR.data();
    }

    void enableOutput(int number)  // "Out 2".."Out 8"
    {
        // Each output owns two consecutive buffers: number 3 gives index 1 and so extra[2] and
        // extra[3]. Numbers below 2 would index before the arrays.
        outs.left[number - 2] = extra[static_cast<std::size_t>(2 * (number - 2))].data();
        outs.right[number - 2] = extra[static_cast<std::size_t>(2 * (number - 2) + 1)].data();
    }

    // One sub-block in which only `part` plays (constant left/right), all others silent.
    void mixOnce(int part, float left = kInL, float right = kInR)
    {
        // Only the extra buffers are cleared. The main buffers keep the last mix, so a test that
        // expects silence there also proves that the mix overwrites them.
        for (auto& ch : extra)
            std::fill(ch.begin(), ch.end(), 0.0f);
        multi->beginMix(kN);
        for (int p = 0; p < kNumParts; ++p) {
            // All parts share one stereo buffer, so each part must be mixed before the next fill
            // overwrites it.
            std::fill_n(multi->partBuffer[0].data(), kN, p == part ? left : 0.0f);
            std::fill_n(multi->partBuffer[1].data(), kN, p == part ? right : 0.0f);
            multi->mixPart(p, kN, 0, outs);
        }
        multi->finishMix(kN, 0, HostInfo {}, outs);
    }

    // Steady state: the first sub-block ramps every gain from where it was.
    void mixSteady(int part, float left = kInL, float right = kInR)
    {
        // One sub-block for the ramp and three at the settled gain. The master rack test counts on
        // exactly four.
        for (int i = 0; i < 4; ++i)
            mixOnce(part, left, right);
    }

    std::unique_ptr<Multi> multi;
    std::vector<float> mainL = std::vector<float>(kN), mainR = std::vector<float>(kN);
    std::vector<float> extra[2 * kNumExtraOutputs];
    OutputBuses outs;
};

struct GainCase {
    const char* name;
    std::function<void(Multi&)> setup;
    float left;   // steady main output for part 1 playing (0.5, 0.25)
    float right;
};

const float kMinus6 = std::pow(10.0f, -6.0f / 20.0f);

// Pan follows cosine and sine of (pan + 1) x pi/4, scaled by sqrt 2 so that the centre has gain 1.
// At -0.5 the angle is pi/8: left 0.5 x 0.924 x 1.414 = 0.653, right 0.25 x 0.383 x 1.414 = 0.135.
// The bottom of a volume range has to be true silence: a plain -60 dB would leave 0.0005, well
// above the tolerance of 1e-5.
const GainCase kGainCases[] = {
    { "0 dB centred passes unchanged", [](Multi&) {}, kInL, kInR },
    { "-60 dB is silent", [](Multi& m) { setMix(m, 0, mix::volume, -60); }, 0, 0 },
    { "-6 dB", [](Multi& m) { setMix(m, 0, mix::volume, -6); }, kInL * kMinus6, kInR * kMinus6 },
    { "pan hard left: left x sqrt 2, right silent", [](Multi& m) { setMix(m, 0, mix::pan, -1); }, kInL * kSqrt2, 0 },
    { "pan hard right", [](Multi& m) { setMix(m, 0, mix::pan, 1); }, 0, kInR * kSqrt2 },
    { "pan half left keeps constant power",
      [](Multi& m) { setMix(m, 0, mix::pan, -0.5f); },
      kInL * std::cos(0.125f * 3.14159265f) * kSqrt2, kInR * std::sin(0.125f * 3.14159265f) * kSqrt2 },
    { "mute", [](Multi& m) { setMix(m, 0, mix::mute, 1); }, 0, 0 },
    { "another part soloed", [](Multi& m) { setMix(m, 3, mix::solo, 1); }, 0, 0 },
    { "soloed with another", [](Multi& m) { setMix(m, 0, mix::solo, 1); setMix(m, 3, mix::solo, 1); }, kInL, kInR },
    { "soloed but muted", [](Multi& m) { setMix(m, 0, mix::solo, 1); setMix(m, 0, mix::mute, 1); }, 0, 0 },
    { "master -6 dB", [](Multi& m) { setGlobal(m, global::masterVol, -6); }, kInL * kMinus6, kInR * kMinus6 },
    { "master at the bottom is silent", [](Multi& m) { setGlobal(m, global::masterVol, -60); }, 0, 0 },
};

TEST_F(Mixer, VolumeMuteSoloPanAndMasterVolume)
{
    for (const GainCase& c : kGainCases) {
        SCOPED_TRACE(c.name);
        // Without this reset the settings of earlier cases, such as a solo on another part, would
        // add up.
        multi->initMulti();
        c.setup(*multi);
        mixSteady(0);
        EXPECT_NEAR(mainL[10], c.left, 1e-5f);
        EXPECT_NEAR(mainR[10], c.right, 1e-5f);
    }
}

struct FadeCase {
    int fadeLo;
    int fadeHi;
    int wheel;  // controller 1 value
    float gain;
};

// The expected gain is the square root of the share of the 16 steps still left. With a window from
// 64, wheel 56 lies 8 steps outside: sqrt(1 - 8/16) = 0.707; wheel 48 lies 16 outside and is
// silent.
const FadeCase kFadeCases[] = {
    { 64, 127, 48, 0.0f }, { 64, 127, 56, std::sqrt(0.5f) }, { 64, 127, 64, 1.0f },  { 64, 127, 127, 1.0f },
    { 0, 100, 100, 1.0f }, { 0, 100, 108, std::sqrt(0.5f) }, { 0, 100, 116, 0.0f }, { 0, 127, 0, 1.0f },
};

TEST_F(Mixer, ModWheelWindowFadesOverSixteenStepsOutsideIt)
{
    for (const FadeCase& c : kFadeCases) {
        SCOPED_TRACE(testing::Message() << c.fadeLo << ".." << c.fadeHi << " wheel " << c.wheel);
        setMix(*multi, 0, mix::fadeLo, static_cast<float>(c.fadeLo));
        setMix(*multi, 0, mix::fadeHi, static_cast<float>(c.fadeHi));
        // Written straight into the part as a normalised value, so no MIDI routing is involved.
        // Each case sets both window ends and the wheel, which is why no reset is needed between
        // them.
        multi->parts[0]->ccValues[1] = static_cast<float>(c.wheel) / 127.0f;
        mixSteady(0);
        EXPECT_NEAR(mainL[10], kInL * c.gain, 1e-5f);
    }
}

TEST_F(Mixer, GainChangesRampAcrossOneSubBlock)
{
    // The first sub-block after construction fades every part in from silence.
    mixOnce(0);
    // Sample i has gain (i + 1)/64: 0.0078 at sample 0, 0.25 at sample 31 and the full 0.5 at
    // sample 63.
    for (int i : { 0, 31, 63 })
        EXPECT_NEAR(mainL[static_cast<std::size_t>(i)], kInL * static_cast<float>(i + 1) / kN, 1e-6f);

    setMix(*multi, 0, mix::volume, -60);
    // The gain must have settled at zero first, or the next ramp would not start from silence.
    mixSteady(0);
    setMix(*multi, 0, mix::volume, 0);
    mixOnce(0);
    EXPECT_NEAR(mainL[0], kInL / kN, 1e-6f);
    EXPECT_FLOAT_EQ(mainL[kN - 1], kInL);  // reaches the target on the last sample
}

TEST_F(Mixer, SeparateOutputsFallBackToMainWhenDisabled)
{
    // The parameter value is one less than the output's number: 2 selects "Out 3", whose buffers
    // sit at index 1.
    setMix(*multi, 0, mix::output, 2);  // "3"
    mixSteady(0);
    EXPECT_NEAR(mainL[5], kInL, 1e-6f);

    enableOutput(3);
    mixSteady(0);
    EXPECT_EQ(mainL[5], 0.0f);
    EXPECT_NEAR(outs.left[1][5], kInL, 1e-6f);
    EXPECT_NEAR(outs.right[1][5], kInR, 1e-6f);
    EXPECT_EQ(extra[0][5], 0.0f);  // "Out 2" untouched
}

TEST_F(Mixer, AuxSendsReturnOnlyThroughARackThatHoldsAnEffect)
{
    // With the dry part on output 3, the main mix holds nothing but what the aux racks return.
    setMix(*multi, 0, mix::output, 2);
    enableOutput(3);
    setMix(*multi, 0, mix::send1, 0.5f);
    setMix(*multi, 0, mix::send1 + 1, 0.5f);  // aux 2 stays empty: its send is lost
    setGlobal(*multi, global::aux1Return, 0.8f);
    mixSteady(0);
    EXPECT_EQ(mainL[5], 0.0f);

    const int type = fx::findFxTypeIndex("utility");
    multi->params.set(multiFxParamIndex(0, 0, 0), static_cast<float>(type));
    // The parameter names the effect and the slot holds the probe; both use the same type index.
    ProbeUnit* probe = installProbe(multi->multiRacks[0].slots[0], type);
    mixSteady(0);
    EXPECT_GT(probe->callCount, 0);
    // The dry part plays on output 3; the aux return (post volume and pan) on the main mix.
    EXPECT_NEAR(outs.left[1][5], kInL, 1e-6f);
    // Left is 0.5 x send 0.5 x return 0.8 = 0.2, and right is 0.1. Aux 2, sent the same amount,
    // adds nothing.
    EXPECT_NEAR(mainL[5], kInL * 0.5f * 0.8f, 1e-6f);
    EXPECT_NEAR(mainR[5], kInR * 0.5f * 0.8f, 1e-6f);
}

TEST_F(Mixer, MasterRackRunsOnlyWhenASlotHoldsAnEffect)
{
    const int type = fx::findFxTypeIndex("utility");
    // The probe sits in the slot while the type parameter is still unset, which shows that the
    // parameter decides whether the rack runs.
    ProbeUnit* probe = installProbe(multi->multiRacks[kMasterRack].slots[2], type);
    probe->addLeft = 0.125f;
    mixSteady(0);
    EXPECT_EQ(probe->callCount, 0);
    EXPECT_NEAR(mainL[5], kInL, 1e-6f);

    multi->params.set(multiFxParamIndex(kMasterRack, 2, 0), static_cast<float>(type));
    mixSteady(0);
    EXPECT_EQ(probe->callCount, 4);
    EXPECT_NEAR(mainL[5], kInL + 0.125f, 1e-6f);

    // A count that stays at 4 shows the bypassed unit is not called at all, rather than called and
    // its result dropped.
    multi->params.set(multiFxParamIndex(kMasterRack, 2, 1), 1.0f);  // bypass
    mixSteady(0);
    EXPECT_EQ(probe->callCount, 4);
}

TEST_F(Mixer, MonoMainGetsTheMeanWhileMetersShowBothSides)
{
    outs.mainRight = nullptr;
    mixSteady(0);
    // The main output gets (0.5 + 0.25)/2 = 0.375, while the meters keep 0.5 and 0.25, the levels
    // before the fold to mono.
    EXPECT_NEAR(mainL[5], (kInL + kInR) * 0.5f, 1e-6f);
    EXPECT_NEAR(multi->outputPeakLeft.load(), kInL, 1e-6f);
    EXPECT_NEAR(multi->outputPeakRight.load(), kInR, 1e-6f);
}

TEST_F(Mixer, MetersDecayPerSubBlock)
{
    mixSteady(0);
    mixOnce(0, 0.0f, 0.0f);  // the part's gain ramp ends at its target; the signal is silent
    // One silent sub-block takes the peak from 0.5 to 0.46.
    EXPECT_NEAR(multi->outputPeakLeft.load(), kInL * 0.92f, 1e-6f);
}

TEST_F(Mixer, NonFiniteSamplesNeverReachTheHost)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mixSteady(0, nan, std::numeric_limits<float>::infinity());
    for (int i = 0; i < kN; ++i) {
        ASSERT_EQ(mainL[static_cast<std::size_t>(i)], 0.0f);
        ASSERT_EQ(mainR[static_cast<std::size_t>(i)], 0.0f);
        // The internal mix is checked too, since cleaning only the host's copy would leave bad
        // values in the engine.
        ASSERT_EQ(multi->mixBuffer[0][static_cast<std::size_t>(i)], 0.0f);
    }
    // Value 1 is "Out 2". A separate output bypasses the main mix, so it needs its own check.
    setMix(*multi, 0, mix::output, 1);
    enableOutput(2);
    mixSteady(0, nan, nan);
    EXPECT_EQ(outs.left[0][5], 0.0f);
    EXPECT_EQ(outs.right[0][5], 0.0f);
}

} // namespace
} // namespace orrery
