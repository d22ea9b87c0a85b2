// Both plug-ins made and dropped as a host does, again and again, with their editors open in
// between. Each round, two host threads create an instrument and an FX Rack at once while the
// message thread runs its loop (the timers of everything alive tick there); the message thread
// opens both editors in windows on the virtual display (the test runs under xvfb-run); host
// threads prepare, play, save and restore each instance while its editor paints and ticks; the
// editors close, and two more host threads destroy the instances while the loop goes on. Nothing
// either processor runs on the message thread may outlive it or meet it half built. Run under the
// thread sanitizer (a build with -DORRERY_SANITIZER=thread) this proves creation and destruction
// on host threads are clean. ORRERY_STRESS_INSTANCES sets how many times each plug-in is made
// (default: a few rounds for CTest).
#include "tests/support/WindowManagerAtoms.h"
#include "tests/ui/shell/EditorTestKit.h"

#include "rack/FxRackEditor.h"
#include "rack/FxRackProcessor.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

namespace orrery::test {
namespace {

constexpr int kDefaultRounds = 4;
constexpr int kBlocks = 24;        // played by each instance while its editor is open
constexpr int kPassesOpen = 6;     // message-loop passes each editor stays open at least
constexpr int kBlockSize = 256;

int rounds()
{
    const char* env = std::getenv("ORRERY_STRESS_INSTANCES");
    return env != nullptr ? std::max(1, std::atoi(env)) : kDefaultRounds;
}

void soakPatches(std::vector<PatchData>& out, Multi&)
{
    for (int k = 0; k < 3; ++k) {
        PatchData p = makePatch("Soak " + std::to_string(k + 1), "Keys");
        p.set(103, static_cast<float>(1 + k));  // layer A's first filter type
        out.push_back(std::move(p));
    }
}

constexpr FactoryPatches::Category kSoakCategories[] = { &soakPatches };

juce::AudioProcessorEditor* makeInstrumentEditor(OrreryProcessor& p)
{
    return new ui::OrreryEditor(p);
}

// What a host thread does with an instance while its editor is open: prepares it, plays blocks
// (notes for the instrument, noise for the rack), saves, restores what it saved and saves again
// (the rack saves at once what it restored; the instrument's editor takes a restore over first).
struct HostWork {
    bool finite = true;
    bool savedWhatItRestored = true;  // the rack's

    void run(juce::AudioProcessor& proc, bool instrument)
    {
        proc.prepareToPlay(48000.0, kBlockSize);
        juce::AudioBuffer<float> buffer(std::max(proc.getTotalNumInputChannels(), proc.getTotalNumOutputChannels()),
                                        kBlockSize);
        juce::MidiBuffer midi;
        juce::Random noise(11);
        for (int b = 0; b < kBlocks; ++b) {
            midi.clear();
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < kBlockSize; ++i)
                    buffer.setSample(c, i, instrument ? 0.0f : noise.nextFloat() - 0.5f);
            if (instrument)
                midi.addEvent(b % 4 == 0 ? juce::MidiMessage::noteOn(1, 60 + b % 12, 0.8f)
                                         : juce::MidiMessage::allNotesOff(1),
                              b % kBlockSize);
            proc.processBlock(buffer, midi);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < kBlockSize; ++i)
                    finite = finite && std::isfinite(buffer.getSample(c, i));
            if (b == kBlocks / 2) {
                juce::MemoryBlock state;
                proc.getStateInformation(state);
                proc.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
                juce::MemoryBlock again;
                proc.getStateInformation(again);
                savedWhatItRestored = savedWhatItRestored && (instrument || again == state);
            }
        }
        proc.releaseResources();
    }
};

class PluginLifetimeSoak : private WindowManagerAtomsFirst, public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onDisplayWithWindowManagerAtoms()) << "no X display: run this on a virtual display (xvfb-run -a)";
    }

    // Runs `work` on a thread of its own while the message loop goes on; returns when it has ended.
    void onHostThreads(const std::vector<std::function<void()>>& work)
    {
        std::atomic<int> running { static_cast<int>(work.size()) };
        std::vector<std::thread> threads;
        for (const auto& w : work)
            threads.emplace_back([&running, w] {
                w();
                running.fetch_sub(1);
            });
        while (running.load() > 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        for (std::thread& t : threads)
            t.join();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    TempUserFolders folders;
};

TEST_F(PluginLifetimeSoak, BothPluginsMadeAndDroppedOnHostThreadsWithTheirEditorsOpen)
{
    const int count = rounds();
    int editorsShown = 0;
    HostWork instrumentWork, rackWork;
    for (int round = 0; round < count; ++round) {
        std::unique_ptr<OrreryProcessor> instrument;
        std::unique_ptr<FxRackProcessor> rack;
        onHostThreads({ [&] { instrument = std::make_unique<OrreryProcessor>(kSoakCategories, &makeInstrumentEditor); },
                        [&] { rack = std::make_unique<FxRackProcessor>(); } });
        ASSERT_NE(instrument, nullptr);
        ASSERT_NE(rack, nullptr);

        // The wrapper opens the views on the message thread and owns them.
        std::unique_ptr<juce::AudioProcessorEditor> editors[] = { std::unique_ptr<juce::AudioProcessorEditor>(
                                                                      instrument->createEditorIfNeeded()),
                                                                  std::unique_ptr<juce::AudioProcessorEditor>(
                                                                      rack->createEditorIfNeeded()) };
        ASSERT_NE(dynamic_cast<ui::OrreryEditor*>(editors[0].get()), nullptr);
        ASSERT_NE(dynamic_cast<FxRackEditor*>(editors[1].get()), nullptr);
        for (auto& editor : editors) {
            editor->addToDesktop(juce::ComponentPeer::windowHasDropShadow);
            editor->setVisible(true);
        }

        std::atomic<int> hostsWorking { 2 };
        std::thread hosts[] = { std::thread([&] {
                                   instrumentWork.run(*instrument, true);
                                   hostsWorking.fetch_sub(1);
                               }),
                                std::thread([&] {
                                    rackWork.run(*rack, false);
                                    hostsWorking.fetch_sub(1);
                                }) };
        for (int pass = 0; pass < kPassesOpen || hostsWorking.load() > 0; ++pass)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        for (std::thread& t : hosts)
            t.join();
        for (auto& editor : editors) {
            editorsShown += editor->isShowing() ? 1 : 0;
            editor->removeFromDesktop();
            editor.reset();
        }

        onHostThreads({ [&] { instrument.reset(); }, [&] { rack.reset(); } });
    }
    // What the last instances left for the message thread (their timers' last hand-over) goes too.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);

    EXPECT_EQ(editorsShown, 2 * count);
    EXPECT_TRUE(instrumentWork.finite);
    EXPECT_TRUE(rackWork.finite);
    EXPECT_TRUE(rackWork.savedWhatItRestored);
}

} // namespace
} // namespace orrery::test
