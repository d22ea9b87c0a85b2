// The instrument as a host drives it from threads of its own while the user works in the open
// editor: an audio thread plays blocks with notes on four parts; a host thread saves, restores one
// of two states, changes the program and prepares again at another rate and block size (between
// blocks, audio held off as a host does); the message thread keeps the real editor open in a window
// on the virtual display (the test runs under xvfb-run), cycles its pages, drags a fader, loads
// patches and a multi, saves a capture and runs the processor's timer. Last, while the editor only ticks and
// paints, the host restores the two states in turn and saves after each editor pass: it saves what
// it restored. Run under the thread sanitizer (a build with -DORRERY_SANITIZER=thread) this proves
// the hand-over between the three threads is clean. ORRERY_STRESS_SECONDS keeps it running longer
// (default: a short run for CTest).
#include "tests/support/WindowManagerAtoms.h"
#include "tests/ui/shell/EditorTestKit.h"

#include "engine/patch/MultiFile.h"
#include "ui/pages/mixer/MultiPage.h"
#include "ui/pages/mixer/PartStrip.h"
#include "ui/shell/PageTable.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace orrery::test {
namespace {

constexpr int kPassesAtLeast = 6;
constexpr int kLastRestores = 40;  // restores the host saves back while the editor only ticks
constexpr int kPlayedParts = 4;  // parts 1..4 listen on MIDI channels 1..4

double extraSeconds()
{
    const char* env = std::getenv("ORRERY_STRESS_SECONDS");
    return env != nullptr ? std::max(0.0, std::atof(env)) : 0.0;
}

int partFxType(int rack, int slot)
{
    return kFxRackBase + rack * kFxParamsPerRack + slot * kFxSlotParams;
}

// Six patches that differ in layers, filters and effects, so loads swap effect units.
void stressPatches(std::vector<PatchData>& out, Multi&)
{
    const char* effects[] = { "utility", "stereo_imager", "utility" };
    for (int k = 0; k < 6; ++k) {
        PatchData p = makePatch("Stress " + std::to_string(k + 1), k % 2 == 0 ? "Pads" : "Keys");
        p.set(kParamsPerLayer, k % 2 == 0 ? 1.0f : 0.0f);  // layer B on or off
        p.set(103, static_cast<float>(1 + k));             // layer A's first filter type
        p.set(partFxType(k % kFxRacksPerPart, 0), static_cast<float>(fx::findFxTypeIndex(effects[k % 3])));
        out.push_back(std::move(p));
    }
}

constexpr FactoryPatches::Category kStressCategories[] = { &stressPatches };

// Blocks of 1 to 480 samples with notes starting and ending on the first four parts, until told to
// stop. Each block holds `callback`, as a host's audio callback holds its own lock, so a host
// thread that takes it runs between two blocks.
class AudioThread {
public:
    explicit AudioThread(OrreryProcessor& processor) : proc(processor) { thread = std::thread([this] { run(); }); }
    ~AudioThread() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    std::mutex callback;
    std::atomic<long> blocks { 0 };
    std::atomic<bool> finite { true };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(proc.getTotalNumOutputChannels(), 480);
        juce::MidiBuffer midi;
        midi.ensureSize(4096);
        const int sizes[] = { 1, 64, 100, 256, 480 };
        for (long b = 0; !stopping.load(); ++b) {
            const int n = sizes[b % std::size(sizes)];
            buffer.setSize(buffer.getNumChannels(), n, false, false, true);
            midi.clear();
            for (int p = 0; p < kPlayedParts; ++p) {
                const int note = 48 + static_cast<int>((b * 5 + p * 7) % 24);
                if ((b + p) % 3 == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(p + 1, note, 0.8f), 0);
                else if ((b + p) % 3 == 2)
                    midi.addEvent(juce::MidiMessage::allNotesOff(p + 1), n - 1);
            }
            {
                const std::lock_guard<std::mutex> hold(callback);
                proc.processBlock(buffer, midi);
            }
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < n; ++i)
                    if (!std::isfinite(buffer.getSample(c, i)))
                        finite = false;
            blocks.fetch_add(1);
            // A device's next callback comes some time later: room for the host to take the lock.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    OrreryProcessor& proc;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

class HostThreadsStress : private WindowManagerAtomsFirst, public ::testing::Test {
protected:
    HostThreadsStress()
        : proc(std::make_unique<OrreryProcessor>(kStressCategories))
    {
        editor = std::make_unique<ui::OrreryEditor>(*proc);
        dialogs.install(editor->dialogs);
        menus.install(editor->context);
    }
    ~HostThreadsStress() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(onDisplayWithWindowManagerAtoms()) << "no X display: run this on a virtual display (xvfb-run -a)";
        editor->addToDesktop(juce::ComponentPeer::windowHasDropShadow);
        editor->setVisible(true);
    }

    // A whole setup of the instrument, saved as a host saves it: patches in the first parts, a page,
    // patch lock flags, the keyboard and the multi's name.
    juce::MemoryBlock makeState(int first, const juce::String& page, bool lockSources, const juce::String& name)
    {
        for (int p = 0; p < kPlayedParts; ++p)
            proc->loadPatch(p, (first + p) % proc->library->size());
        editor->showPage(page);
        proc->soundLock.src = lockSources;
        proc->soundLock.fx = !lockSources;
        proc->keyboardVisible = lockSources;
        proc->multiName = name;
        juce::MemoryBlock state;
        proc->getStateInformation(state);
        return state;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    TempUserFolders folders;
    std::unique_ptr<OrreryProcessor> proc;
    std::unique_ptr<ui::OrreryEditor> editor;
    MenuPicker menus;
    DialogStandIns dialogs;
};

TEST_F(HostThreadsStress, SavingRestoringAndPreparingWhileAudioPlaysAndTheEditorWorksIsClean)
{
    ASSERT_GE(proc->library->size(), 6);
    proc->prepareToPlay(48000.0, 256);
    const juce::MemoryBlock states[2] = { makeState(0, "ARP", true, "Alpha"), makeState(3, "MIXER", false, "Beta") };
    const juce::File multiFile = PatchIO::userMultiFolder().getChildFile("Stress.orrmulti");
    ASSERT_TRUE(multiFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords, multiFile));

    AudioThread audio(*proc);
    std::atomic<int> messagePasses { 0 };
    std::atomic<int> hostPasses { 0 };
    std::atomic<bool> editorOnlyTicks { false };
    std::atomic<bool> hostDone { false };
    int savedOtherThanRestored = 0;  // host thread, read after it is joined
    int lastRestored = -1;
    const auto runUntil = std::chrono::steady_clock::now() + std::chrono::duration<double>(extraSeconds());

    // Before it restores and before it prepares, the host waits for a block and a pass of the
    // editor, so its calls keep meeting both other threads at work.
    std::thread host([&] {
        struct Setting {
            double rate;
            int block;
        };
        const Setting settings[] = { { 44100.0, 480 }, { 48000.0, 128 } };
        auto waitForTheOthers = [&] {
            const long blocks = audio.blocks.load() + 1;
            const int passes = messagePasses.load() + 1;
            while (audio.blocks.load() < blocks || messagePasses.load() < passes)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        };
        juce::MemoryBlock saved;
        for (int pass = 0; pass < kPassesAtLeast || std::chrono::steady_clock::now() < runUntil; ++pass) {
            saved.reset();
            proc->getStateInformation(saved);
            waitForTheOthers();
            const juce::MemoryBlock& state = states[pass % 2];
            proc->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            saved.reset();
            proc->getStateInformation(saved);
            if (proc->getNumPrograms() > 0) {
                const int program = pass % proc->getNumPrograms();
                (void) proc->getProgramName(program);
                proc->setCurrentProgram(program);
                (void) proc->getCurrentProgram();
            }
            waitForTheOthers();
            {
                const Setting s = settings[pass % 2];
                const std::lock_guard<std::mutex> between(audio.callback);
                proc->prepareToPlay(s.rate, s.block);
            }
            hostPasses.fetch_add(1);
        }

        // The user stops working (after the pass under way) and the editor keeps ticking: each
        // restore meets the processor's take-over and the editor's tick, and what the host saves
        // after the next pass is what it restored.
        editorOnlyTicks = true;
        waitForTheOthers();
        waitForTheOthers();
        for (int k = 0; k < kLastRestores; ++k) {
            lastRestored = k % 2;
            const juce::MemoryBlock& state = states[lastRestored];
            proc->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            waitForTheOthers();
            saved.reset();
            proc->getStateInformation(saved);
            if (saved != state)
                ++savedOtherThanRestored;
        }
        hostDone = true;
    });

    std::vector<juce::String> pages;
    for (const ui::PageRow& row : ui::pageTable())
        pages.emplace_back(row.key);
    // The user drags part 1's fader on MIXER (a host parameter of its own) across the host's
    // restores: the editor's tick ends a drag whose multi a restore replaced, and its gesture.
    ui::ParamFader& fader = *dynamic_cast<ui::MultiPage*>(editor->page("MIXER"))->strips[0]->fader;
    Mouse hand(fader);
    const juce::Point<float> grip = fader.getLocalBounds().getCentre().toFloat();
    for (int i = 0; !hostDone.load(); ++i) {
        if (!editorOnlyTicks.load()) {
            if (i % 4 == 0)
                hand.press(grip.x, grip.y);
            else if (i % 4 == 3)
                hand.release(grip.x, grip.y - 6.0f);
            else
                hand.drag(grip.x, grip.y - 3.0f * static_cast<float>(i % 4));
            editor->showPage(pages[static_cast<std::size_t>(i) % pages.size()]);
            if (i % 3 == 0)
                proc->loadPatch(i % kNumParts, i % proc->library->size());
            if (i % 5 == 1 && !editor->openMultiFile(multiFile)) {
                // Only a restore that arrived while the file was read and applied first stops it.
                EXPECT_TRUE(editor->statusLine.getText().startsWith("Not loaded: the multi changed while"));
            }
            if (i % 7 == 2)
                editor->topBar->exportCapture();
        }
        proc->timerCallback();  // the processor's tick: resources, capture, host echo, the editor's tick
        if (i % 4 == 3)
            (void) editor->createComponentSnapshot(editor->getLocalBounds());  // every part of the window paints
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        messagePasses.fetch_add(1);
    }
    host.join();
    audio.stop();
    proc->timerCallback();

    EXPECT_GE(hostPasses.load(), kPassesAtLeast);
    EXPECT_GT(audio.blocks.load(), 0);
    EXPECT_TRUE(audio.finite.load());
    // What was restored last is what is saved, and the editor shows its page.
    EXPECT_EQ(savedOtherThanRestored, 0);
    ASSERT_GE(lastRestored, 0);
    juce::MemoryBlock saved;
    proc->getStateInformation(saved);
    EXPECT_TRUE(saved == states[lastRestored]);
    EXPECT_EQ(editor->currentPage, lastRestored == 0 ? "ARP" : "MIXER");
    EXPECT_EQ(proc->pageName, editor->currentPage);
}

} // namespace
} // namespace orrery::test
