// The part's processing chain, seen from its racks and ambience: the clock factor, sub-blocks
// cut at events, when the racks and the ambience run, the fade of a cut voice, sleep, and the
// Vortex motion. A probe unit in a rack slot records every call the chain makes.
#include "fx/FxRegistry.h"
#include "tests/engine/part/PartTestKit.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <numbers>

namespace orrery {
namespace {

using namespace test;

constexpr int kCommonRack = 5;
constexpr int kAuxRack = 4;

class PartProcess : public PartRig {
protected:
    // A probe in slot 0 of the part rack, with the slot's type parameter naming it.
    ProbeUnit* probeIn(int rack, std::size_t reserve = 256)
    {
        const int type = fx::findFxTypeIndex("utility");
        setPartParam(kFxRackBase + rack * kRackValues, static_cast<float>(type));
        return installProbe(part().racks[rack].slots[0], type, reserve);
    }
    // Wakes the part without a voice, as a note that has just ended would leave it.
    void wake() { part().silentSamples = 0; }
};

TEST_F(PartProcess, ClockSpeedScalesTempoAndPositionForRacksAndArpeggiator)
{
    struct Case {
        float choice;
        double factor;
    };
    for (const Case& c : { Case { 0.0f, 0.5 }, Case { 1.0f, 1.0 }, Case { 2.0f, 2.0 } }) {
        SetUp();
        ProbeUnit* probe = probeIn(kCommonRack);
        setPatch(patch::clockSpeed, c.choice);
        wake();
        render({}, kBlock, 0, false, 0.0f, HostInfo { 120.0, 8.0, true });
        ASSERT_EQ(probe->calls.size(), 2u);
        EXPECT_DOUBLE_EQ(probe->calls[0].context.bpm, 120.0 * c.factor);
        EXPECT_DOUBLE_EQ(probe->calls[0].context.ppqPosition, 8.0 * c.factor);
        EXPECT_TRUE(probe->calls[0].context.isPlaying);
        // The second sub-block's position moves on by 64 samples at the scaled tempo.
        const double beatsPer64 = 64.0 / (kRate * 60.0 / (120.0 * c.factor));
        EXPECT_NEAR(probe->calls[1].context.ppqPosition, 8.0 * c.factor + beatsPer64, 1e-9);
        EXPECT_DOUBLE_EQ(part().context.tempo, 120.0 * c.factor);
    }
}

TEST_F(PartProcess, EventsCutTheSubBlocksOfSixtyFourSamples)
{
    struct Case {
        std::vector<int> offsets;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        { {}, { 64, 64 } },
        { { 10 }, { 10, 64, 54 } },
        { { 10, 10, 100 }, { 10, 64, 26, 28 } },
        { { 0, 127 }, { 64, 63, 1 } },
    };
    for (const Case& c : cases) {
        SetUp();
        ProbeUnit* probe = probeIn(kCommonRack);
        wake();
        std::vector<PartEvent> events;
        for (int o : c.offsets)
            events.push_back({ PartEvent::controller, o, 1, 7, 0.5f });
        part().process(events.data(), static_cast<int>(events.size()), kBlock, HostInfo {}, 440.0f, 0.0f, false,
                       left.data(), right.data());
        std::vector<int> blocks;
        for (const ProbeCall& call : probe->calls)
            blocks.push_back(call.numSamples);
        EXPECT_EQ(blocks, c.blocks);
    }
}

TEST_F(PartProcess, RacksRunOnlyWithEffectsOnAndAnEffectInASlot)
{
    ProbeUnit* common = probeIn(kCommonRack);
    wake();
    setPatch(patch::fxOn, 0.0f);
    render();
    EXPECT_EQ(common->callCount, 0);
    setPatch(patch::fxOn, 1.0f);
    render();
    EXPECT_EQ(common->callCount, 2);

    // The aux rack runs when a layer sends to it even while it is empty of effects: its
    // probe adds a constant that comes back at the aux return level.
    ProbeUnit* aux = probeIn(kAuxRack);
    aux->addLeft = 1.0f;
    setPatch(patch::auxReturn, 0.5f);
    common->addLeft = 0.0f;
    render();
    EXPECT_EQ(aux->callCount, 2);
    EXPECT_NEAR(left[kBlock - 1], 0.5f, 1e-5f);
    EXPECT_NEAR(right[kBlock - 1], 0.0f, 1e-6f);
}

TEST_F(PartProcess, AuxSendsReturnOnlyWhenEffectsRun)
{
    struct Case {
        const char* what;
        bool effects;
        bool slotInUse;   // a probe (adding nothing) in the silent layer B's rack
        double expected;  // output over the dry layer: the aux comes back at "Aux Return" 0.7
    };
    const Case cases[] = {
        { "effects on, no effect in any slot: the sends are dropped", true, false, 1.0 },
        { "effects off: the sends are dropped", false, true, 1.0 },
        { "effects running: the sends return", true, true, 1.7 },
    };
    auto renderNote = [&](float send, const Case& c) {
        SetUp();
        while (multi->waveBank->getTable(2) == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        setLayer(0, layer::auxSend, send);
        setPatch(patch::fxOn, c.effects ? 1.0f : 0.0f);
        if (c.slotInUse)
            probeIn(1);
        render({ { PartEvent::noteOn, 0, 1, 57, 0.8f } });
        double energy = 0.0;
        for (int b = 0; b < 8; ++b) {
            render();
            for (float x : left)
                energy += double(x) * x;
        }
        return std::sqrt(energy);
    };
    for (const Case& c : cases) {
        const double dry = renderNote(0.0f, c);
        ASSERT_GT(dry, 0.0) << c.what;
        EXPECT_NEAR(renderNote(1.0f, c) / dry, c.expected, 1e-4) << c.what;
    }
}

TEST_F(PartProcess, ArpeggiatorNotesPlayAtTheirOffsetsAndReachTheCapture)
{
    struct Captured {
        int note;
        bool on;
        long at;  // samples from the first call
    };
    std::vector<Captured> captured;
    long blockStart = 0;  // start of the current call, from the key-down call
    part().captureCallback = [&](int note, float, bool on, int offset) {
        captured.push_back({ note, on, blockStart + offset });
    };
    setPartParam(kArpBase, 1.0f);  // on; "1/16" at 120 BPM: a step every 6000 samples, gate 0.8
    render();
    render({ { PartEvent::noteOn, 0, 1, 60, 0.8f } });  // time 0: the key-down call
    // The key went to the arpeggiator, whose first step plays it at once.
    ASSERT_FALSE(captured.empty());
    EXPECT_EQ(part().arp.heldCount(), 1);
    ASSERT_NE(voicePlaying(60), nullptr);
    EXPECT_EQ(voicePlaying(60)->channel, 1);
    for (int b = 0; b < 100; ++b) {
        blockStart += kBlock;
        render();
    }
    ASSERT_GE(captured.size(), 4u);
    const Captured expected[] = { { 60, true, 0 }, { 60, false, 4800 }, { 60, true, 6000 }, { 60, false, 10800 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(captured[static_cast<std::size_t>(i)].note, expected[i].note) << i;
        EXPECT_EQ(captured[static_cast<std::size_t>(i)].on, expected[i].on) << i;
        EXPECT_EQ(captured[static_cast<std::size_t>(i)].at, expected[i].at) << i;
    }

    // Turning the arpeggiator off lets go of its voices.
    setPartParam(kArpBase, 0.0f);
    render();
    for (Voice* v : voicesOf())
        EXPECT_TRUE(v->released);
}

TEST_F(PartProcess, AmbienceIdlesAtOrBelowOneThousandth)
{
    const int type = fx::findFxTypeIndex("utility");
    ProbeUnit* probe = installProbe(part().ambience, type);
    part().ambienceMixParam = 0;
    part().ambienceSizeParam = 1;
    part().ambienceDecayParam = 2;
    part().ambienceMixPercent = true;
    wake();
    setPatch(patch::ambience, 0.001f);
    render();
    EXPECT_EQ(probe->callCount, 0);

    setPatch(patch::ambience, 0.5f);
    render();
    EXPECT_EQ(probe->callCount, 2);
    EXPECT_FLOAT_EQ(probe->params[0], 30.0f);          // mix 0.5 x 60 %
    EXPECT_FLOAT_EQ(probe->params[1], 25.0f + 32.5f);  // size
    EXPECT_FLOAT_EQ(probe->params[2], 0.2f + 2.2f * 0.4f);  // decay from "Ambience Length" 0.4
}

TEST_F(PartProcess, ACutVoiceFadesForFourMillisecondsThenFrees)
{
    Voice& v = holdVoice(3);
    render();
    EXPECT_TRUE(v.active);
    render({ { PartEvent::controller, 0, 1, 120, 0.0f } });  // 4 ms is 192 samples
    render({}, 191 - kBlock);
    EXPECT_TRUE(v.active);
    EXPECT_TRUE(v.fading);
    EXPECT_NEAR(v.fadeGain, 1.0f / 192.0f, 1e-4f);
    render({}, 1);
    EXPECT_FALSE(v.active);
    EXPECT_FALSE(part().owns(&v));
    render({}, 1);
    EXPECT_EQ(part().activeVoiceCount.load(), 0);
}

TEST_F(PartProcess, APartWithRacksSleepsTwelveSecondsAfterItsLastVoice)
{
    ProbeUnit* probe = probeIn(kCommonRack, 0);
    Voice& v = holdVoice(0);
    render();
    v.stop();
    const int blocks = static_cast<int>(12.0 * kRate) / kBlock;
    for (int i = 0; i < blocks - 1; ++i)
        render();
    EXPECT_FALSE(part().isAsleep());
    EXPECT_EQ(probe->callCount, 2 * blocks);  // the racks ring on meanwhile
    render();
    EXPECT_TRUE(part().isAsleep());
    const int callsAwake = probe->callCount;
    render();
    EXPECT_EQ(probe->callCount, callsAwake);  // asleep: no rack runs
    for (float s : left)
        EXPECT_EQ(s, 0.0f);
}

TEST(VortexAngleSource, GoesOnceAroundThePadAndHoldsTheCentreWhateverTheSignsOfItsZeros)
{
    struct Case { float x, y, expect; };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.5f }, { -0.0f, -0.0f, 0.5f }, { 0.0f, -0.0f, 0.5f }, { -0.0f, 0.0f, 0.5f },
        { 1.0f, 0.0f, 0.5f }, { 0.0f, 1.0f, 0.75f }, { 0.0f, -1.0f, 0.25f }, { -1.0f, -0.5f, 0.0738f },
        // The negative x axis is the end of the turn on either zero of y.
        { -1.0f, 0.0f, 1.0f }, { -1.0f, -0.0f, 1.0f }, { -0.25f, -0.0f, 1.0f },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(vortexAngleSource(c.x, c.y), c.expect, 1e-4f) << c.x << " " << c.y;
}

TEST_F(PartProcess, VortexGlidesToItsPuckAndPlaysItsPath)
{
    setPartParam(kVortexBase + 1, 0.6f);  // X
    setPartParam(kVortexBase + 2, -0.8f); // Y
    render({}, 64);
    // One 64-sample step of the 30 ms glide.
    const float c = static_cast<float>(std::exp(-64.0 / (0.03 * kRate)));
    EXPECT_NEAR(part().vortexXY[0], 0.6f * (1.0f - c), 1e-6f);
    for (int i = 0; i < 200; ++i)
        render();
    const float* s = part().context.partSources;
    EXPECT_NEAR(s[42], 0.6f, 1e-4f);
    EXPECT_NEAR(s[43], -0.8f, 1e-4f);
    EXPECT_NEAR(s[44], 1.0f, 1e-4f);  // radius, at most 1
    EXPECT_NEAR(s[45], (std::atan2(-0.8, 0.6) + std::numbers::pi) / (2.0 * std::numbers::pi), 1e-4);

    // A recorded path of two points plays at 30 points per second.
    setPartParam(kVortexBase + 5, 1.0f);  // play motion
    setPartParam(kVortexBase + 6, 2.0f);  // two points
    multi->params.values[vortexParamIndex(0, 55)] = -1.0f;  // (-1, 0) to (1, 0)
    multi->params.values[vortexParamIndex(0, 57)] = 1.0f;
    multi->params.values[vortexParamIndex(0, 58)] = 0.0f;
    render({}, 80);  // 80 samples: 0.05 of a point
    EXPECT_NEAR(part().motionPosition, 80.0 / kRate * 30.0, 1e-9);
}

} // namespace
} // namespace orrery

namespace orrery {
namespace {

using namespace test;

// A tempo-synced part LFO reads the transport at its own sub-block, so it moves inside a host
// block instead of holding the block's first value and jumping at the next block.
TEST_F(PartRig, SyncedPartLfoFollowsTheTransportWithinTheBlock)
{
    constexpr int kLfo1 = 313;
    setLayer(0, kLfo1 + 0, 2.0f);  // Saw Up
    setLayer(0, kLfo1 + 2, 8.0f);  // sync "1/4": one cycle per beat
    setLayer(0, kLfo1 + 7, 0.0f);  // trigger "Free": locked to the song position
    part().silentSamples = 0;
    const double start = 0.25;
    render({}, kBlock, 0, false, 0.0f, HostInfo { 120.0, start, true });
    // The last LFO tick is the second 64-sample sub-block's, 64 samples into the call.
    const double beat = start + 64.0 / (kRate * 60.0 / 120.0);
    EXPECT_NEAR(part().lfos[0].output, 2.0 * beat - 1.0, 1e-5);
}

} // namespace
} // namespace orrery
