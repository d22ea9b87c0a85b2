// The message thread resets the multi, swaps effect units, edits parameters, MIDI learn and
// automation bindings, saves and restores whole states, or reads what the editor shows, while the
// audio thread renders blocks of every size with MIDI and a host thread automates. Run under the
// thread sanitizer (a second build with -DORRERY_SANITIZER=thread) this proves the hand-over
// between the threads is clean.
// ORRERY_STRESS_SECONDS sets the run time (default: a short run for CTest).
#include "engine/processor/OrreryProcessor.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <thread>

namespace orrery {
namespace {

using namespace test;

double stressSeconds()
{
    if (const char* env = std::getenv("ORRERY_STRESS_SECONDS"))
        return std::max(0.1, std::atof(env));
    return 0.5;
}

// Audio blocks a run waits for besides its time and passes, however slowly the audio thread is
// scheduled (one slow core, a sanitizer), so the message thread's work always meets audio.
constexpr long kBlocksNeeded = 11;

// The audio thread (blocks of every size with notes and controllers, so learned controllers
// fire) and a host thread moving the 80 host parameters, running until stop().
class AudioAndHost {
public:
    explicit AudioAndHost(OrreryProcessor& processor) : proc(processor)
    {
        audio = std::thread([this] { renderLoop(); });
        host = std::thread([this] { automateLoop(); });
    }
    ~AudioAndHost() { stop(); }

    void stop()
    {
        stopping = true;
        if (audio.joinable())
            audio.join();
        if (host.joinable())
            host.join();
    }

    std::atomic<long> blocks { 0 };
    std::atomic<bool> finite { true };

private:
    void renderLoop()
    {
        std::mt19937 rng(7);
        juce::AudioBuffer<float> buffer(2, 1024);
        juce::MidiBuffer midi;
        midi.ensureSize(4096);
        const int sizes[] = { 1, 13, 64, 256, 600, 1024 };
        while (!stopping.load()) {
            const int n = sizes[rng() % std::size(sizes)];
            buffer.setSize(2, n, false, false, true);
            midi.clear();
            for (int i = 0; i < 8; ++i) {
                const int note = 36 + static_cast<int>(rng() % 48);
                const int ch = 1 + static_cast<int>(rng() % 16);
                midi.addEvent(juce::MidiMessage::noteOn(ch, note, 0.8f), static_cast<int>(rng() % n));
                midi.addEvent(juce::MidiMessage::noteOff(ch, note), static_cast<int>(rng() % n));
                midi.addEvent(juce::MidiMessage::controllerEvent(ch, static_cast<int>(rng() % 128), 64),
                              static_cast<int>(rng() % n));
            }
            proc.processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    if (!std::isfinite(buffer.getSample(c, i)))
                        finite = false;
            blocks.fetch_add(1);
        }
    }

    void automateLoop()
    {
        std::mt19937 rng(11);
        const auto& params = proc.getParameters();
        while (!stopping.load()) {
            params[static_cast<int>(rng() % 80)]->setValue(static_cast<float>(rng() % 1000) / 999.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    OrreryProcessor& proc;
    std::atomic<bool> stopping { false };
    std::thread audio, host;
};

// MIDI learn as the editor's menus set it: a request the audio thread takes, and a mapping placed
// in the table, which the audio thread then reads whole.
void learn(Multi& multi, std::mt19937& rng, int paramIndex)
{
    multi.learnRequest.store(static_cast<int>(rng() % kNumParams));
    const auto entry = static_cast<std::size_t>(rng() % kNumMidiMappings);
    const int cc = static_cast<int>(rng() % 128);
    multi.midiLearn.edit([&](LearnLayout& table) { return table[entry] = { cc, 0, paramIndex, 0.0f, 1.0f }; });
    multi.learnedIndex.exchange(-1);
    multi.learnFullIndex.exchange(-1);
}

TEST(EngineStress, ResettingTheMultiWhileAudioRunsIsClean)
{
    auto proc = std::make_unique<OrreryProcessor>();
    proc->prepareToPlay(48000.0, 256);
    Multi& multi = proc->multi;
    const int effectTypes[] = { 0, fx::findFxTypeIndex("utility"), fx::findFxTypeIndex("stereo_imager") };
    AudioAndHost running(*proc);

    std::mt19937 rng(3);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(stressSeconds());
    int passes = 0;
    while (std::chrono::steady_clock::now() < end || passes < 20 || running.blocks.load() < kBlocksNeeded) {
        ++passes;
        const int type = effectTypes[rng() % 3];
        proc->uiSetParam(multiFxParamIndex(static_cast<int>(rng() % kNumMultiRacks), static_cast<int>(rng() % 4), 0),
                         static_cast<float>(type));
        proc->uiSetParam(partFxParamIndex(static_cast<int>(rng() % 8), static_cast<int>(rng() % 6), 0, 0),
                         static_cast<float>(type));
        proc->uiSetParam(mixParamIndex(static_cast<int>(rng() % 8), static_cast<int>(rng() % kNumMixParams)),
                         static_cast<float>(rng() % 16));
        proc->uiSetParam(globalParamIndex(static_cast<int>(rng() % 12)), static_cast<float>(rng() % 4));

        learn(multi, rng, mixParamIndex(0, mix::pan));

        // Automation bindings.
        proc->autoParams[rng() % 64]->boundIndex.store(rng() % 2 == 0 ? -1 : static_cast<int>(rng() % kNumParams));

        proc->keyboardState.noteOn(1, 60, 0.5f);
        proc->keyboardState.noteOff(1, 60, 0.0f);
        if (passes % 4 == 0)
            proc->resetMulti();
        proc->timerCallback();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    running.stop();
    proc->timerCallback();

    EXPECT_TRUE(running.finite.load());
}

TEST(EngineStress, RestoringStatesWhileAudioMidiLearnAndAutomationRunIsClean)
{
    auto proc = std::make_unique<OrreryProcessor>();
    proc->prepareToPlay(48000.0, 256);
    Multi& multi = proc->multi;
    std::mt19937 rng(5);

    // Three states that differ in their sounds, mix, automation bindings and learned
    // controllers, saved before anything runs.
    std::vector<juce::MemoryBlock> states(3);
    for (std::size_t k = 0; k < states.size(); ++k) {
        proc->resetMulti();
        for (int e = 0; e < 12; ++e) {
            proc->uiSetParam(mixParamIndex(static_cast<int>(rng() % 8), static_cast<int>(rng() % kNumMixParams)),
                             static_cast<float>(rng() % 16));
            proc->autoParams[rng() % 64]->boundIndex.store(static_cast<int>(rng() % kNumParams));
            learn(multi, rng, static_cast<int>(rng() % kNumParams));
        }
        proc->uiSetParam(partFxParamIndex(static_cast<int>(k), 0, 0, 0),
                         static_cast<float>(fx::findFxTypeIndex(k == 1 ? "stereo_imager" : "utility")));
        proc->timerCallback();
        proc->getStateInformation(states[k]);
    }

    AudioAndHost running(*proc);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(stressSeconds());
    int passes = 0;
    juce::MemoryBlock saved;
    while (std::chrono::steady_clock::now() < end || passes < 20 || running.blocks.load() < kBlocksNeeded) {
        ++passes;
        const juce::MemoryBlock& state = states[rng() % states.size()];
        proc->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        learn(multi, rng, static_cast<int>(rng() % kNumParams));
        proc->autoParams[rng() % 64]->boundIndex.store(rng() % 2 == 0 ? -1 : static_cast<int>(rng() % kNumParams));
        proc->timerCallback();
        saved.reset();
        proc->getStateInformation(saved);
        EXPECT_GT(saved.getSize(), 8u);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    running.stop();
    proc->timerCallback();

    EXPECT_TRUE(running.finite.load());
}

// The editor's MOD rows and knob rings read each part's live modulation, and the VORTEX pad
// the position the engine plays, while the audio thread writes both every block. The path runs
// along y = -x, so a position read half from one block and half from the next leaves the line.
TEST(EngineStress, TheEditorReadsLiveModulationAndTheVortexWhileAudioRuns)
{
    auto proc = std::make_unique<OrreryProcessor>();
    proc->prepareToPlay(48000.0, 256);
    const auto& targets = ParamLayout::get().modTargets;
    const auto panTarget = std::find_if(targets.begin(), targets.end(), [](const ModTargetDef& t) {
        return t.kind == ModTargetKind::Patch && t.param == 1;  // the patch's pan
    });
    ASSERT_NE(panTarget, targets.end());
    const auto pan = static_cast<float>(panTarget - targets.begin());
    constexpr float kVortexXSource = 42.0f;
    // Slot 0: Vortex X at depth 0.5 to the pan, no morph, via, smoothing or inversion.
    const float slot[kModSlotFields] = { kVortexXSource, 0, 0, pan, 0.5f, 0, 0, 1 };
    for (int p = 0; p < kNumParts; ++p) {
        for (int f = 0; f < kModSlotFields; ++f)
            proc->uiSetParam(modSlotParamIndex(p, 0, f), slot[f]);
        // Play a path of 12 points (0.4 s) between (-0.9, 0.9) and (0.9, -0.9).
        for (int i = 0; i < 12; ++i) {
            const auto x = static_cast<float>(0.9 * std::cos(i * std::numbers::pi / 6.0));
            proc->uiSetParam(vortexParamIndex(p, 55 + 2 * i), x);
            proc->uiSetParam(vortexParamIndex(p, 56 + 2 * i), -x);
        }
        proc->uiSetParam(vortexParamIndex(p, 6), 12.0f);
        proc->uiSetParam(vortexParamIndex(p, 5), 1.0f);
    }

    AudioAndHost running(*proc);
    long reads = 0, offTheLine = 0, outOfRange = 0;
    float widest = 0.0f;
    while (running.blocks.load() < 100) {
        for (const auto& part : proc->multi.parts) {
            const float live = std::atomic_ref<float>(part->liveMod[0]).load(std::memory_order_relaxed);
            const auto [x, y] = part->shownVortex();
            ++reads;
            offTheLine += y != -x ? 1 : 0;
            outOfRange += !(std::abs(live) <= 0.5f) || !(std::abs(x) <= 0.9f) ? 1 : 0;
            widest = std::max(widest, std::abs(x));
        }
        std::this_thread::yield();
    }
    running.stop();

    EXPECT_GT(reads, 0);
    EXPECT_EQ(offTheLine, 0);
    EXPECT_EQ(outOfRange, 0);
    EXPECT_GT(widest, 0.5f);  // the pads moved
}

} // namespace
} // namespace orrery
