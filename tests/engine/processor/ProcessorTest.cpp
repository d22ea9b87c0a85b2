/*
 * Drives a real processor the way a host, an editor and a timer would, and checks what comes back
 * through its host parameters, the engine's parameter store and the rendered buffers. Most tests
 * share a fixture that builds a fresh processor. Those that render call prepareToPlay first, then
 * send blocks through run(), which passes a copy of the MIDI to processBlock. A probe placed in
 * the master rack records each sub-block from inside the render, so block splitting, transport and
 * part events can be checked while they are current. Timer passes are triggered by hand, except in
 * the destruction test, which needs a running message loop.
 */
#include "engine/processor/OrreryProcessor.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "tests/engine/EngineTestKit.h"
#include "tests/engine/library/LibraryTestKit.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/HostDestruction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <utility>

namespace orrery {
namespace {

using namespace test;

// The same number is written to the master slot's parameter and handed to installProbe, so the
// parameter and the installed unit agree on the type.
constexpr int kProbeType = 89;

// Reports whatever the test last stored in info. While info is unset, the processor gets an empty
// Optional, which means the host has no position to give.
class TestPlayHead : public juce::AudioPlayHead {
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    juce::Optional<PositionInfo> info;
};

// SetUp leaves the processor unprepared, so a test that renders must call prepareToPlay itself
// with the rate and block size it wants to examine.
class Processor : public ::testing::Test {
protected:
    void SetUp() override { proc = std::make_unique<OrreryProcessor>(); }
    // A test's play head is a local of its body and is gone by now, so the processor's pointer to
    // it is cleared before the processor is destroyed.
    void TearDown() override { proc->setPlayHead(nullptr); }

    Multi& multi() { return proc->multi; }

    // A probe in the master rack sees every sub-block: its length, transport and events.
    ProbeUnit* probeMaster(std::size_t reserved = 64)
    {
        multi().params.set(multiFxParamIndex(kMasterRack, 0, 0), static_cast<float>(kProbeType));
        return installProbe(multi().multiRacks[kMasterRack].slots[0], kProbeType, reserved);
    }

    void run(int numSamples, const juce::MidiBuffer& midi = {})
    {
        // The channel count follows the current bus layout. The old contents are neither kept nor
        // cleared, so a sample read after run() counts as output only if processBlock wrote it.
        buffer.setSize(proc->getTotalNumOutputChannels(), numSamples, false, false, true);
        // processBlock takes a buffer it may change, so it gets a copy and the caller's events
        // stay intact.
        juce::MidiBuffer m(midi);
        proc->processBlock(buffer, m);
    }

    // Declared before proc, so the temporary folders are in place when SetUp builds the processor
    // and outlive it, as members are destroyed in reverse order.
    TempUserFolders folders;  // no user patch of this machine enters the library
    std::unique_ptr<OrreryProcessor> proc;
    juce::AudioBuffer<float> buffer;
};

// The index equal to the library size is one past the last patch. It is named "Init" and selecting
// it leaves the current program at 0. With an empty library that index is 0 itself, and the host
// still sees one program.
TEST_F(Processor, AnswersTheHostsFixedQuestions)
{
    EXPECT_EQ(proc->getName(), "Tessella");
    EXPECT_EQ(proc->getTailLengthSeconds(), 8.0);
    EXPECT_TRUE(proc->acceptsMidi());
    EXPECT_FALSE(proc->producesMidi());
    EXPECT_FALSE(proc->isMidiEffect());
    EXPECT_TRUE(proc->hasEditor());
    const int patches = proc->library->size();
    EXPECT_EQ(proc->getNumPrograms(), std::max(1, patches));
    EXPECT_EQ(proc->getCurrentProgram(), 0);
    EXPECT_EQ(proc->getProgramName(patches), "Init");
    proc->setCurrentProgram(patches);
    EXPECT_EQ(proc->getCurrentProgram(), 0);
}

TEST_F(Processor, HasNoInputAMainOutputAndSevenOptionalOutputs)
{
    EXPECT_EQ(proc->getBusCount(true), 0);
    ASSERT_EQ(proc->getBusCount(false), 8);
    EXPECT_EQ(proc->getBus(false, 0)->getName(), "Main");
    EXPECT_TRUE(proc->getBus(false, 0)->isEnabled());
    EXPECT_EQ(proc->getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    // A disabled bus has no current channels, so the optional outputs are checked by their default
    // layout, the one they would take when enabled.
    for (int k = 1; k < 8; ++k) {
        EXPECT_EQ(proc->getBus(false, k)->getName(), "Out " + juce::String(k + 1));
        EXPECT_FALSE(proc->getBus(false, k)->isEnabled());
        EXPECT_EQ(proc->getBus(false, k)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    }
}

struct LayoutCase {
    const char* name;
    juce::AudioChannelSet main;
    // Counts buses as the host names them, with the main output as 1, so 3 means "Out 3". 0 leaves
    // all the optional outputs disabled.
    int enabledOut;  // 2..8, or 0
    juce::AudioChannelSet outSet;
    bool withInput;
    bool supported;
};

// The main output may be mono or stereo, an optional output must be stereo or disabled, and no
// input is accepted. The "mono Out 3" row also has a mono main, but the row above it shows that a
// mono main alone passes, so the refusal comes from the optional output.
TEST_F(Processor, BusLayoutRule)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const LayoutCase cases[] = {
        { "stereo main", stereo, 0, {}, false, true },
        { "mono main, others disabled", mono, 0, {}, false, true },
        { "stereo Out 3", stereo, 3, stereo, false, true },
        { "mono Out 3", mono, 3, mono, false, false },
        { "quad main", juce::AudioChannelSet::quadraphonic(), 0, {}, false, false },
        { "disabled main", juce::AudioChannelSet::disabled(), 0, {}, false, false },
        { "with an input", stereo, 0, {}, true, false },
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add(c.main);
        // The layout has eight outputs in each row, with the unused ones present but disabled, so
        // a refusal can't come from a wrong bus count.
        for (int k = 2; k <= 8; ++k)
            layout.outputBuses.add(k == c.enabledOut ? c.outSet : juce::AudioChannelSet::disabled());
        if (c.withInput)
            layout.inputBuses.add(juce::AudioChannelSet::stereo());
        EXPECT_EQ(proc->checkBusesLayoutSupported(layout), c.supported);
    }
    // A layout without any bus has no main output to inspect and must be refused as well.
    juce::AudioProcessor::BusesLayout none;
    EXPECT_FALSE(proc->checkBusesLayoutSupported(none));
}

// Hosts find saved automation by parameter ID and order, so both are pinned here. Volume and pan
// alternate in the first 16 places, with IDs counted from 1: the third part (p = 2) has indices 4
// and 5 and IDs "fixed5" and "fixed6". The 64 automation slots follow from index 16.
TEST_F(Processor, EightyHostParametersWithTheirIdsAndNames)
{
    const auto& params = proc->getParameters();
    ASSERT_EQ(params.size(), 80);
    for (int p = 0; p < 8; ++p) {
        auto* volume = dynamic_cast<juce::HostedAudioProcessorParameter*>(params[2 * p]);
        auto* pan = dynamic_cast<juce::HostedAudioProcessorParameter*>(params[2 * p + 1]);
        ASSERT_NE(volume, nullptr);
        ASSERT_NE(pan, nullptr);
        EXPECT_EQ(volume->getParameterID(), "fixed" + juce::String(2 * p + 1));
        EXPECT_EQ(pan->getParameterID(), "fixed" + juce::String(2 * p + 2));
        EXPECT_EQ(volume->getName(100), "Part " + juce::String(p + 1) + " Volume");
        EXPECT_EQ(pan->getName(100), "Part " + juce::String(p + 1) + " Pan");
        const ParamDef& d = ParamLayout::get().def(mixParamIndex(p, mix::volume));
        EXPECT_FLOAT_EQ(volume->getDefaultValue(), d.toNormalised(0.0f));
        EXPECT_FLOAT_EQ(volume->getValue(), d.toNormalised(0.0f));
        EXPECT_FLOAT_EQ(pan->getValue(), 0.5f);
    }
    for (int i = 0; i < 64; ++i) {
        auto* slot = dynamic_cast<juce::HostedAudioProcessorParameter*>(params[16 + i]);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getParameterID(), "auto" + juce::String(i + 1));
        EXPECT_EQ(slot->getName(100), "Auto " + juce::String(i + 1));
        EXPECT_EQ(slot->getValue(), 0.0f);
        EXPECT_EQ(slot->getDefaultValue(), 0.0f);
        EXPECT_TRUE(slot->isAutomatable());
    }
}

TEST_F(Processor, AutomationSlotTextFollowsItsBinding)
{
    // Array positions count from 0 and names from 1, so element 6 is "Auto 7". Cut to four
    // characters, that name becomes "Auto".
    BridgeParam& slot = *proc->autoParams[6];
    EXPECT_EQ(slot.getText(0.5f, 100), "0.500");
    EXPECT_EQ(slot.getName(4), "Auto");
    // Parsing reads the leading number and ignores the text after it. Text without a number gives
    // 0.
    EXPECT_FLOAT_EQ(slot.getValueForText("0.25 of it"), 0.25f);
    EXPECT_EQ(slot.getValueForText("loud"), 0.0f);
    EXPECT_EQ(slot.getValueForText("1e3080001191"), 1.0e30f);  // past any double: not wrapped to 0

    const int cutoff = layerParamIndex(1, 0, 104);
    // Binding is just this index. From here on the slot takes its name, text and default from the
    // bound parameter's definition, and its normalised value is converted to the plain one before
    // formatting.
    slot.boundIndex = cutoff;
    const std::string name = ParamLayout::get().displayName(cutoff);
    EXPECT_EQ(slot.getName(200), "Auto 7: " + juce::String(name));
    const ParamDef& d = ParamLayout::get().def(cutoff);
    EXPECT_EQ(slot.getText(0.3f, 100), juce::String(d.format(d.fromNormalised(0.3f))));
    EXPECT_FLOAT_EQ(slot.getDefaultValue(), d.toNormalised(d.defaultValue));

    // The range is enforced here and not by the text parser, which returned 1.0e30 above: 7 is
    // clamped to 1, and NaN, which compares false with any bound, becomes 0.
    slot.setValue(7.0f);
    EXPECT_EQ(slot.getValue(), 1.0f);
    slot.setValue(std::nanf(""));
    EXPECT_EQ(slot.getValue(), 0.0f);
}

// A host that runs no block while it is idle included: the engine has the value as the host sets it.
TEST_F(Processor, HostAutomationReachesTheEngineAsItArrivesAndIsNotEchoedBack)
{
    proc->prepareToPlay(48000.0, 512);
    BridgeParam& volume = *proc->fixedParams[0];
    const ParamDef& d = ParamLayout::get().def(mixParamIndex(0, mix::volume));
    volume.setValue(0.3f);
    // No block has run since setValue, so the value must have been written to the engine directly
    // by that call.
    EXPECT_FLOAT_EQ(multi().params.values[mixParamIndex(0, mix::volume)], d.fromNormalised(0.3f));
    proc->timerCallback();  // the host's own value: no echo
    EXPECT_FLOAT_EQ(volume.getValue(), 0.3f);
    // -1 lies outside the normalised range 0..1, so it still being there shows that the timer pass
    // sent nothing to the host.
    EXPECT_EQ(volume.lastSent, -1.0f);
    run(64);
    EXPECT_FLOAT_EQ(multi().params.values[mixParamIndex(0, mix::volume)], d.fromNormalised(0.3f));

    // An unbound slot's value is kept for the host to read and reaches no parameter.
    const int changes = multi().params.changeCount.load();
    proc->autoParams[0]->setValue(0.9f);
    run(64);
    EXPECT_FLOAT_EQ(proc->autoParams[0]->getValue(), 0.9f);
    EXPECT_EQ(multi().params.changeCount.load(), changes);
}

TEST_F(Processor, EditorEditsGoToTheBoundHostParameter)
{
    proc->prepareToPlay(48000.0, 512);
    const int volumeIndex = mixParamIndex(0, mix::volume);
    const ParamDef& d = ParamLayout::get().def(volumeIndex);
    BridgeParam& fixed = *proc->fixedParams[0];

    // An edit travels through the bound host parameter in normalised form and is converted back
    // for the engine, which is why the stored value is compared with a tolerance.
    proc->uiSetParam(volumeIndex, -6.0f);
    EXPECT_FLOAT_EQ(fixed.getValue(), d.toNormalised(-6.0f));
    run(64);
    EXPECT_NEAR(multi().params.values[volumeIndex], -6.0f, 1e-4f);

    // With an automation slot on the same parameter the slot is told; the fixed parameter
    // catches up at the next timer tick.
    BridgeParam& slot = *proc->autoParams[3];
    slot.boundIndex = volumeIndex;
    proc->uiSetParam(volumeIndex, -12.0f);
    EXPECT_FLOAT_EQ(slot.getValue(), d.toNormalised(-12.0f));
    EXPECT_FLOAT_EQ(fixed.getValue(), d.toNormalised(-6.0f));
    run(64);
    proc->timerCallback();
    EXPECT_NEAR(fixed.getValue(), d.toNormalised(-12.0f), 1e-6f);
    // The timer records what it sent, so a later pass can tell a value the host already knows from
    // a new one.
    EXPECT_NEAR(fixed.lastSent, d.toNormalised(-12.0f), 1e-6f);

    // Indices without a host parameter are plain stores; out-of-range ones change nothing.
    proc->uiSetParam(mixParamIndex(2, mix::send1), 0.5f);
    EXPECT_FLOAT_EQ(multi().params.values[mixParamIndex(2, mix::send1)], 0.5f);
    // -1 and kNumParams are the nearest indices on either side of the valid range 0 to kNumParams
    // - 1.
    proc->uiSetParam(-1, 0.5f);
    proc->uiSetParam(kNumParams, 0.5f);
}

// Keeps the start and end flags in order of arrival, so a missing, doubled or swapped gesture call
// shows up in the comparison.
struct GestureListener : juce::AudioProcessorParameter::Listener {
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool starting) override { log.push_back(starting); }
    std::vector<bool> log;
};

TEST_F(Processor, GesturesBracketTheBoundHostParameter)
{
    GestureListener listener;
    // Part 2's pan is fixed parameter 3: part index 1 gives 2 * 1 + 1. The listener is a local, so
    // it is removed again before it goes out of scope.
    proc->fixedParams[3]->addListener(&listener);
    proc->uiGesture(mixParamIndex(1, mix::pan), true);
    proc->uiGesture(mixParamIndex(1, mix::pan), false);
    proc->uiGesture(mixParamIndex(1, mix::send1), true);  // no host parameter: nothing
    proc->fixedParams[3]->removeListener(&listener);
    EXPECT_EQ(listener.log, (std::vector<bool> { true, false }));
}

// Removing a listener during a pass must not make the pass skip or repeat another one. In the
// first pass the first listener leaves and the other two still tick. In the second, the second
// listener has ticked before the third removes it, so it ends at 2 while the third reaches 3. The
// third pass repeats that removal, which must do no harm.
TEST_F(Processor, TicksItsListenersAfterEachPassAndEachListenerMayLeaveDuringIt)
{
    struct Counting : TickListener {
        std::function<void()> onTick;
        int ticks = 0;
        void processorTicked() override
        {
            ++ticks;
            if (onTick)
                onTick();
        }
    };
    Counting first, second, third;
    proc->addTickListener(&first);
    proc->addTickListener(&second);
    proc->addTickListener(&second);  // added once only
    proc->addTickListener(&third);
    first.onTick = [&] { proc->removeTickListener(&first); };  // leaves during its own tick
    proc->timerCallback();
    EXPECT_EQ(first.ticks, 1);
    EXPECT_EQ(second.ticks, 1);
    EXPECT_EQ(third.ticks, 1);
    third.onTick = [&] { proc->removeTickListener(&second); };  // an earlier one leaves
    proc->timerCallback();
    proc->timerCallback();
    EXPECT_EQ(first.ticks, 1);
    EXPECT_EQ(second.ticks, 2);
    EXPECT_EQ(third.ticks, 3);
    // The processor outlives these locals, so the last one still registered has to leave before
    // the body ends.
    proc->removeTickListener(&third);
}

// A plug-in wrapper runs the timer on a message thread of its own while the host destroys the
// instance on its thread. Here the test's thread runs the message loop; a tick listener holds the
// timer's first pass open and the processor is destroyed on another thread meanwhile: the
// destruction ends only after the pass (whose remaining steps still use the processor) has.
TEST(ProcessorTimer, AProcessorDestroyedOnAHostThreadWaitsForThePassInProgress)
{
    // Declared before the processor, so the message manager exists when the processor is built and
    // is still there when it is destroyed. That order is why this test does not use the fixture.
    const juce::ScopedJuceInitialiser_GUI gui;
    // A processor made earlier in this process, before there was a message manager, left the
    // framework's timer thread unstarted: start it (the framework's remedy for a restarted loop).
    juce::Timer::callPendingTimersSynchronously();
    auto proc = std::make_unique<OrreryProcessor>();
    struct Holding : TickListener {
        std::function<void()> onTick;
        void processorTicked() override { onTick(); }
    };
    Holding holding;
    HostDestruction destruction;
    bool held = false;
    bool destroyedDuringThePass = false;
    holding.onTick = [&] {
        // The exchange lets just the first tick start the destruction. A later tick would find
        // held already true and do nothing.
        if (!std::exchange(held, true))
            destroyedDuringThePass = destruction.startInsideThePass([&] { proc.reset(); });
    };
    proc->addTickListener(&holding);
    // Runs the message loop in 10 ms slices until the timer has delivered its first pass. By the
    // time held is seen here, that pass has returned to the loop.
    while (!held)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    // Joining comes before both checks, so the destroying thread has finished when its flag is
    // read.
    destruction.join();
    EXPECT_FALSE(destroyedDuringThePass);
    EXPECT_TRUE(destruction.destroyed.load());
}

TEST_F(Processor, WithoutAPlayHeadAnInternalPositionAdvances)
{
    proc->prepareToPlay(48000.0, 512);
    ProbeUnit* probe = probeMaster();
    run(512);
    EXPECT_NEAR(proc->internalPpq, 512.0 / 48000.0 * 2.0, 1e-12);
    ASSERT_EQ(probe->calls.size(), 1u);
    // The internal position moves on before the racks run, so the first block already shows its
    // own length: 512 / 48000 s at 2 quarter notes per second is 0.02133, not 0.
    EXPECT_NEAR(probe->calls[0].context.ppqPosition, 0.0213333333, 1e-9);
    EXPECT_FALSE(probe->calls[0].context.isPlaying);
    EXPECT_EQ(proc->hostBpm.load(), 120.0);
}

TEST_F(Processor, HostTransportAndSubBlockPositions)
{
    proc->prepareToPlay(48000.0, 256);
    TestPlayHead head;
    proc->setPlayHead(&head);
    ProbeUnit* probe = probeMaster();

    juce::AudioPlayHead::PositionInfo info;
    info.setBpm(10.0);
    info.setPpqPosition(4.0);
    info.setIsPlaying(true);
    head.info = info;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 700);
    int eventOffsetSeen = -1;
    probe->duringProcess = [&] {
        // callCount includes the call in progress, so 3 is the sub-block starting at sample 512.
        // The note at 700 must appear there with offset 700 - 512 = 188. The events are read
        // during the call because they belong to the current sub-block.
        if (probe->callCount == 3 && multi().partEventCount[0] == 1)
            eventOffsetSeen = multi().partEvents[0][0].offset;
    };
    run(1000, midi);

    const int expectedSizes[] = { 256, 256, 256, 232 };
    ASSERT_EQ(probe->calls.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // 1000 samples split at the prepared size of 256 leave 232 for the last call. At 20 BPM a
        // quarter note lasts 3 s, or 144000 samples, so the second call sits at 4 + 256 / 144000 =
        // 4.00178.
        EXPECT_EQ(probe->calls[static_cast<std::size_t>(i)].numSamples, expectedSizes[i]);
        // Positions spaced as at 20 BPM (the floor), while the tempo itself stays 10.
        EXPECT_NEAR(probe->calls[static_cast<std::size_t>(i)].context.ppqPosition, 4.0 + i * 256 / (48000.0 * 3.0),
                    1e-9);
        EXPECT_EQ(probe->calls[static_cast<std::size_t>(i)].context.bpm, 10.0);
        EXPECT_TRUE(probe->calls[static_cast<std::size_t>(i)].context.isPlaying);
    }
    EXPECT_EQ(eventOffsetSeen, 188);
    // While the host plays, its position at the block's start is stored, without the sub-block
    // offsets.
    EXPECT_EQ(proc->internalPpq, 4.0);
    EXPECT_EQ(proc->hostBpm.load(), 10.0);

    // A position without tempo: 120 BPM. Stopped: the internal position moves on.
    juce::AudioPlayHead::PositionInfo stopped;
    stopped.setPpqPosition(8.0);
    head.info = stopped;
    probe->calls.clear();
    run(256);
    EXPECT_EQ(probe->calls[0].context.bpm, 120.0);
    EXPECT_FALSE(probe->calls[0].context.isPlaying);
    // The stopped host's position of 8 is ignored. Counting goes on from the stored 4.0 at the
    // default tempo: 4 + 256 / 48000 * 2 = 4.01067.
    EXPECT_NEAR(probe->calls[0].context.ppqPosition, 4.0 + 256.0 / 48000.0 * 2.0, 1e-9);

    // Garbage from the host never sticks in the position.
    juce::AudioPlayHead::PositionInfo bad;
    bad.setBpm(std::nan(""));
    bad.setPpqPosition(std::numeric_limits<double>::infinity());
    bad.setIsPlaying(true);
    head.info = bad;
    run(256);
    EXPECT_TRUE(std::isfinite(proc->internalPpq));
    EXPECT_EQ(proc->hostBpm.load(), 120.0);
}

// The sub-block limit is the prepared size but at least 64. With 32 prepared, 100 samples become
// 64 and 36 rather than 32, 32, 32 and 4, while a block of 32 stays whole.
TEST_F(Processor, SmallPreparedBlocksStillMixInSubBlocksOfAtLeast64)
{
    proc->prepareToPlay(48000.0, 32);
    ProbeUnit* probe = probeMaster();
    run(32);
    run(100);
    ASSERT_EQ(probe->calls.size(), 3u);
    EXPECT_EQ(probe->calls[0].numSamples, 32);
    EXPECT_EQ(probe->calls[1].numSamples, 64);
    EXPECT_EQ(probe->calls[2].numSamples, 36);
}

TEST_F(Processor, OutputChannelsFollowTheBusLayout)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add(juce::AudioChannelSet::mono());
    for (int k = 2; k <= 8; ++k)
        layout.outputBuses.add(k == 4 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
    ASSERT_TRUE(proc->setBusesLayout(layout));
    proc->prepareToPlay(48000.0, 128);
    juce::AudioBuffer<float> buf(proc->getTotalNumOutputChannels(), 128);
    // One channel for the mono main and two for the stereo "Out 4". Disabled buses take up no
    // channels, so "Out 4" starts at channel 1.
    ASSERT_EQ(buf.getNumChannels(), 3);
    const OutputBuses outs = proc->outputBusesFor(buf);
    EXPECT_EQ(outs.mainLeft, buf.getWritePointer(0));
    // A null right pointer marks a mono main. In the optional outputs, a null left pointer marks a
    // disabled bus, and index 0 stands for "Out 2".
    EXPECT_EQ(outs.mainRight, nullptr);
    EXPECT_EQ(outs.left[2], buf.getWritePointer(1));   // "Out 4"
    EXPECT_EQ(outs.right[2], buf.getWritePointer(2));
    for (int k : { 0, 1, 3, 4, 5, 6 })
        EXPECT_EQ(outs.left[k], nullptr);

    // The master rack's output reaches the mono main as the mean of left and right.
    ProbeUnit* probe = probeMaster();
    // The probe adds 0.5 on the left and nothing on the right, so the mono main gets (0.5 + 0) / 2
    // = 0.25. Channel 1 belongs to "Out 4" and must stay silent.
    probe->addLeft = 0.5f;
    run(128);
    EXPECT_NEAR(buffer.getSample(0, 100), 0.25f, 1e-6f);
    EXPECT_EQ(buffer.getSample(1, 100), 0.0f);
}

TEST_F(Processor, ProcessBlockAllocatesNothingForAnyBlockSizeWithOrWithoutMidi)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    proc->prepareToPlay(48000.0, 512);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
    midi.addEvent(juce::MidiMessage::controllerEvent(2, 1, 64), 0);
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 9000), 0);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    const juce::uint8 sysex[] = { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xF7 };
    midi.addEvent(sysex, sizeof(sysex), 0);

    // The sizes run from a single sample to four times the prepared 512, so both very short blocks
    // and splitting into sub-blocks are covered.
    for (int size : { 1, 17, 64, 512, 2048 }) {
        juce::AudioBuffer<float> buf(2, size);
        for (bool withMidi : { false, true }) {
            juce::MidiBuffer blockMidi;
            blockMidi.ensureSize(1024);
            // The template's events all sit at 0 and are shifted to the middle of the block:
            // sample 256 for a size of 512, and 0 for a size of 1.
            if (withMidi)
                blockMidi.addEvents(midi, 0, -1, size / 2);
            // Counting starts after the audio and MIDI buffers have been built, so their own
            // allocations are left out.
            AllocScope scope;
            proc->processBlock(buf, blockMidi);
            EXPECT_EQ(scope.count(), 0u) << size << (withMidi ? " with MIDI" : "");
        }
    }

    // Notes from the on-screen keyboard and the editor's collector are merged without
    // allocating either.
    juce::AudioBuffer<float> buf(2, 256);
    juce::MidiBuffer empty;
    proc->keyboardState.noteOn(1, 64, 0.7f);
    // The collector places messages by time stamp, in seconds of the high-resolution counter, so
    // the note is stamped with the present moment to fall into the next block.
    proc->uiMidi.addMessageToQueue(juce::MidiMessage::noteOn(1, 67, 0.7f).withTimeStamp(
        juce::Time::getMillisecondCounterHiRes() * 0.001));
    AllocScope scope;
    proc->processBlock(buf, empty);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(multi().keyHeld[64].load(), 1);
    EXPECT_EQ(multi().keyHeld[67].load(), 1);
}

TEST_F(Processor, ResetMultiRestoresChannelsAndSilencesThroughTheAudioThread)
{
    proc->prepareToPlay(48000.0, 256);
    multi().params.set(mixParamIndex(2, mix::channel), 9.0f);
    // Builds a sounding voice by hand: the voice, a layer and its envelope are made active, and
    // both the pool's owner entry and the part's active list point to it. These must agree, as the
    // part reaches its voices through its list.
    Voice& v = multi().voicePool.voices[5];
    v.active = true;
    v.layers[0].active = true;  // holding its sustain, so only a fade or a cut can end it
    v.layers[0].env[0].stage = Sustain;
    v.layers[0].env[0].level = 1.0f;
    v.layers[0].env[0].gate = true;
    multi().voicePool.owners[5] = multi().parts[2].get();
    multi().parts[2]->activeVoices[multi().parts[2]->numActiveVoices++] = &v;

    proc->resetMulti();
    for (int p = 0; p < kNumParts; ++p) {
        // Part p listens to channel p + 1 by default, so the third part goes from 9 back to 3.
        EXPECT_EQ(multi().params.values[mixParamIndex(p, mix::channel)], p + 1);
        EXPECT_TRUE(multi().parts[static_cast<std::size_t>(p)]->silencePending());
    }
    EXPECT_FALSE(v.fading);  // the message thread left the voice alone
    // At 48 kHz the 192-sample fade fits into this one block of 256, so the voice has ended and
    // the pending requests are cleared when it returns.
    run(256);
    // Faded out over 4 ms (192 samples), then stopped: not cut while sounding.
    EXPECT_FALSE(v.active);
    EXPECT_EQ(v.fadeGain, 0.0f);
    for (const std::unique_ptr<Part>& part : multi().parts)
        EXPECT_FALSE(part->silencePending());
}

TEST_F(Processor, MalformedMidiFloodsLeaveNoNoteHanging)
{
    proc->prepareToPlay(48000.0, 128);
    multi().params.set(globalParamIndex(global::splitMode), 1.0f);  // every part takes every note
    // The probe gets a larger reserve than the default 64, since each 512-sample block is rendered
    // as several sub-blocks of at most 128.
    ProbeUnit* probe = probeMaster(1024);

    // Per part, per (channel, note): the note-ons it received minus the note-offs.
    std::map<int, int> held[kNumParts];
    probe->duringProcess = [&] {
        for (int p = 0; p < kNumParts; ++p)
            for (int i = 0; i < multi().partEventCount[p]; ++i) {
                const PartEvent& e = multi().partEvents[p][static_cast<std::size_t>(i)];
                // Packs channel and note into one key: channel 3, note 60 gives 3 * 128 + 60 =
                // 444, and 444 / 128 and 444 % 128 give them back for the failure message. The
                // cell holds 0 or 1, so the latest event for a note decides its state.
                const int cell = e.channel * 128 + e.number;
                if (e.kind == PartEvent::noteOn)
                    held[p][cell] = 1;
                else if (e.kind == PartEvent::noteOff)
                    held[p][cell] = 0;
            }
    };

    // The fixed seed gives the same byte stream on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int block = 0; block < 4; ++block) {
        juce::MidiBuffer midi;
        for (int i = 0; i < 5000; ++i) {
            juce::uint8 bytes[12];
            const int len = 1 + static_cast<int>(rng() % 12);
            for (auto& b : bytes)
                b = static_cast<juce::uint8>(rng());
            if (i % 3 == 0) {  // plenty of real notes among the garbage
                bytes[0] = static_cast<juce::uint8>((rng() % 2 == 0 ? 0x90 : 0x80) | (rng() % 16));
                bytes[1] &= 0x7F;
                bytes[2] &= 0x7F;
                // Offsets run from -40 to 559, so some notes are stamped before the block's start
                // and some past its 512 samples.
                midi.addEvent(bytes, 3, static_cast<int>(rng() % 600) - 40);
            } else {
                midi.addEvent(bytes, len, static_cast<int>(rng() % 512));
            }
        }
        run(512, midi);
    }

    // Release everything that is still down, then check nothing is left owned or held.
    juce::MidiBuffer offs;
    for (int ch = 1; ch <= 16; ++ch)
        for (int note = 0; note < 128; ++note)
            offs.addEvent(juce::MidiMessage::noteOff(ch, note), 0);
    // Sends 16 * 128 = 2048 note-offs at sample 0, whether or not the note is down, so a note-off
    // without a matching note must also be handled.
    run(512, offs);
    // The empty block gives note-offs that did not fit into the previous one a chance to be
    // delivered before the pending count is checked.
    run(512);

    for (int p = 0; p < kNumParts; ++p)
        for (const auto& [cell, on] : held[p])
            ASSERT_EQ(on, 0) << "part " << p << " channel " << cell / 128 << " note " << cell % 128;
    for (const auto& row : multi().noteOwners)
        for (std::uint8_t owners : row)
            ASSERT_EQ(owners, 0);
    EXPECT_EQ(multi().numPendingNoteOffs, 0);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE(std::isfinite(buffer.getSample(c, i)));
}

} // namespace
} // namespace orrery
