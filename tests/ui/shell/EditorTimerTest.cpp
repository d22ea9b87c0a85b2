// The editor's 30 Hz tick: the status line's life, following the edited part and a restored state,
// MIDI-learn reports, the keyboard's channel and the audition chord, whose notes are never left
// hanging.
#include "tests/ui/shell/EditorTestKit.h"

#include "params/ParamLayout.h"

#include <thread>

namespace orrery::test {
namespace {

constexpr int kMidiChannel = kPartMixBase + 4;

// Ticked with the processor's other listeners: when armed, restores a state on a host thread of
// its own. Added before the editor opens, it is ticked before the editor: its restore lands after
// the processor took over what was parked and before the editor's tick.
class RestoreOnAHostThread : public TickListener {
public:
    explicit RestoreOnAHostThread(OrreryProcessor& p) : proc(p) { proc.addTickListener(this); }
    ~RestoreOnAHostThread() override { proc.removeTickListener(this); }
    void arm(const juce::MemoryBlock& state) { armed = state; }

private:
    void processorTicked() override
    {
        if (armed.getSize() == 0)
            return;
        std::thread([this] { proc.setStateInformation(armed.getData(), static_cast<int>(armed.getSize())); }).join();
        armed.reset();
    }

    OrreryProcessor& proc;
    juce::MemoryBlock armed;
};

// The "UI" element of a saved state.
juce::String savedUi(OrreryProcessor& proc, const char* attribute)
{
    juce::MemoryBlock saved;
    proc.getStateInformation(saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    const juce::XmlElement* ui = xml != nullptr ? xml->getChildByName("UI") : nullptr;
    return ui != nullptr ? ui->getStringAttribute(attribute) : juce::String("(no state)");
}

class EditorTimer : public EditorFixture {
protected:
    // The MIDI the editor queued for the audio thread since the last call.
    std::vector<juce::MidiMessage> queuedMidi()
    {
        juce::MidiBuffer buffer;
        proc->uiMidi.removeNextBlockOfMessages(buffer, 4096);
        std::vector<juce::MidiMessage> out;
        for (const auto m : buffer)
            out.push_back(m.getMessage());
        return out;
    }

    void setChannel(int part, float value) { proc->uiSetParam(part * kParamsPerPart + kMidiChannel, value); }
};

TEST_F(EditorTimer, StatusMessagesStaySixSecondsAndEmptyTextHidesAtOnce)
{
    editor->context.notify("Saved");
    EXPECT_TRUE(editor->statusLine.isVisible());
    EXPECT_EQ(editor->statusLine.getText(), "Saved");

    editor->statusTime = juce::Time::getMillisecondCounter() - 5900;
    ticks(1);
    EXPECT_TRUE(editor->statusLine.isVisible());
    editor->statusTime = juce::Time::getMillisecondCounter() - 6100;
    ticks(1);
    EXPECT_FALSE(editor->statusLine.isVisible());

    // A new message restarts the six seconds; an empty one hides the line at once.
    editor->context.notify("One");
    editor->statusTime -= 5000;
    editor->context.notify("Two");
    ticks(1);
    EXPECT_TRUE(editor->statusLine.isVisible());
    EXPECT_EQ(editor->statusLine.getText(), "Two");
    editor->context.notify({});
    EXPECT_FALSE(editor->statusLine.isVisible());
}

TEST_F(EditorTimer, FollowsAnEditedPartChangedElsewhere)
{
    ticks(1);
    EXPECT_TRUE(editor->topBar->partButtons[0]->on);
    proc->editedPart.store(3);  // the LIVE page or a host program change
    ticks(1);
    EXPECT_TRUE(editor->topBar->partButtons[3]->on);
    EXPECT_FALSE(editor->topBar->partButtons[0]->on);
    EXPECT_EQ(editor->lastEditedPart, 3);
}

// Hosts restore on the message thread or on a thread of their own; either way the open editor shows
// the restored page, keyboard, part names and patch lock at the processor's next tick, and a save
// made on that thread right after the restore saves exactly what was restored.
TEST_F(EditorTimer, AStateRestoredOnAnyThreadShowsAtTheNextTick)
{
    proc->library->setFactoryPatches({ makePatch("Restored Glass"), makePatch("Later Stone") });
    proc->loadPatch(0, 0);
    proc->editedPart.store(0);
    editor->showPage("ARP");
    proc->soundLock.filt = true;
    editor->utilityAction(42);  // Show Keyboard
    proc->multiName = "Restored Multi";
    juce::MemoryBlock state;
    proc->getStateInformation(state);

    for (const bool hostThread : { false, true }) {
        SCOPED_TRACE(hostThread ? "restored on a host thread" : "restored on the message thread");
        proc->loadPatch(0, 1);
        editor->showPage("MIXER");
        proc->soundLock = SoundLock {};
        editor->utilityAction(42);  // Hide Keyboard
        proc->multiName = "Later Multi";
        ticks(1);
        ASSERT_EQ(editor->shownRecord.name, "Later Stone");
        ASSERT_EQ(editor->keyboard, nullptr);

        juce::MemoryBlock savedRightAfter;
        auto restore = [&] {
            proc->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            proc->getStateInformation(savedRightAfter);
        };
        if (hostThread)
            std::thread(restore).join();
        else
            restore();
        EXPECT_TRUE(savedRightAfter == state);

        proc->timerCallback();
        EXPECT_EQ(editor->currentPage, "ARP");
        EXPECT_NE(editor->keyboard, nullptr);
        EXPECT_EQ(editor->shownRecord.name, "Restored Glass");
        EXPECT_EQ(proc->partRecords[0].name, "Restored Glass");
        EXPECT_TRUE(editor->patchPanel->lockButton.on);
        EXPECT_EQ(proc->multiName, "Restored Multi");
    }
}

// A host that restores on a thread of its own and opens the view at once (before the processor's
// next tick hands the state to the message thread) gets the view at the restored zoom and page.
TEST_F(EditorTimer, AnEditorOpenedBeforeTheNextTickOpensOnAStateRestoredOnAHostThread)
{
    editor->context.setZoom(1.3f);
    editor->showPage("ARP");
    juce::MemoryBlock state;
    proc->getStateInformation(state);
    editor->context.setZoom(1.0f);
    editor->showPage("MIXER");

    std::thread([&] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); }).join();
    reopen();
    EXPECT_EQ(editor->getWidth(), 1820);
    EXPECT_EQ(editor->currentPage, "ARP");
}

// The processor's tick takes over a state A that a host thread restored; before the editor's tick
// runs, the host restores B on its thread. The editor shows B's page, and B is what is saved.
TEST_F(EditorTimer, AStateRestoredBetweenTheProcessorsTakeOverAndTheEditorsTickShowsItsOwnPage)
{
    editor->showPage("ARP");
    proc->multiName = "A";
    juce::MemoryBlock a;
    proc->getStateInformation(a);
    editor->showPage("MIXER");
    proc->multiName = "B";
    juce::MemoryBlock b;
    proc->getStateInformation(b);
    editor->showPage("MAIN");

    RestoreOnAHostThread host(*proc);
    reopen();  // the editor ticks after the host's listener
    std::thread([&] { proc->setStateInformation(a.getData(), static_cast<int>(a.getSize())); }).join();
    host.arm(b);
    proc->timerCallback();
    EXPECT_EQ(editor->currentPage, "MIXER");
    EXPECT_EQ(proc->pageName, "MIXER");
    EXPECT_EQ(savedUi(*proc, "page"), "MIXER");
    EXPECT_EQ(savedUi(*proc, "multiName"), "B");

    proc->timerCallback();
    EXPECT_EQ(editor->currentPage, "MIXER");
    juce::MemoryBlock saved;
    proc->getStateInformation(saved);
    EXPECT_TRUE(saved == b);
}

TEST_F(EditorTimer, ReportsMidiLearnResultsOnceAndTheFullTableLast)
{
    const int index = 2 * kParamsPerPart + 99;
    const juce::String name(ParamLayout::get().displayName(index));
    proc->multi.learnedIndex.store(index);
    ticks(1);
    EXPECT_EQ(editor->statusLine.getText(), "MIDI learned: " + name);
    EXPECT_EQ(proc->multi.learnedIndex.load(), -1);

    editor->context.notify("other");
    ticks(1);
    EXPECT_EQ(editor->statusLine.getText(), "other");  // reported once only

    proc->multi.learnedIndex.store(index);
    proc->multi.learnFullIndex.store(index);
    ticks(1);
    EXPECT_EQ(editor->statusLine.getText(), "All 128 MIDI learn slots are full: " + name + " wasn't mapped");
    EXPECT_EQ(proc->multi.learnFullIndex.load(), -1);
}

TEST_F(EditorTimer, KeyboardPlaysOnThePartsChannelFromTheMomentItShows)
{
    setChannel(0, 10.0f);
    ticks(1);
    EXPECT_EQ(editor->keyboard, nullptr);  // hidden, there is none to follow anything
    editor->utilityAction(42);             // Show Keyboard
    ASSERT_NE(editor->keyboard, nullptr);
    EXPECT_EQ(editor->keyboard->getMidiChannel(), 10);
    setChannel(0, 0.0f);  // omni counts as the first channel
    ticks(1);
    EXPECT_EQ(editor->keyboard->getMidiChannel(), 1);
    editor->utilityAction(42);  // hidden and shown again: still the part's channel
    setChannel(0, 7.0f);
    editor->utilityAction(42);
    ASSERT_NE(editor->keyboard, nullptr);
    EXPECT_EQ(editor->keyboard->getMidiChannel(), 7);
}

TEST_F(EditorTimer, AuditionChordGoesOutAndEndsOnTheChannelItStartedOn)
{
    struct Case {
        float channelValue;
        juce::uint8 noteOff;
    };
    for (const Case c : { Case { 0.0f, 0x80 }, Case { 1.0f, 0x80 }, Case { 10.0f, 0x89 }, Case { 16.0f, 0x8f } }) {
        setChannel(0, c.channelValue);
        queuedMidi();
        Mouse(editor->patchPanel->auditionButton).click(10, 10);
        auto on = queuedMidi();
        ASSERT_EQ(on.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(on[i].getRawData()[0], c.noteOff + 0x10);
            EXPECT_EQ(on[i].getNoteNumber(), ui::Audition::kNotes[i]);
            EXPECT_EQ(on[i].getVelocity(), 96);
        }
        // The channel changes while the chord sounds: its note-offs still go where it plays.
        setChannel(0, 5.0f);
        ticks(44);
        EXPECT_TRUE(queuedMidi().empty());
        ticks(1);
        auto off = queuedMidi();
        ASSERT_EQ(off.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(off[i].getRawData()[0], c.noteOff);
            EXPECT_EQ(off[i].getNoteNumber(), ui::Audition::kNotes[i]);
            EXPECT_EQ(off[i].getRawData()[2], 0);
        }
        ticks(60);
        EXPECT_TRUE(queuedMidi().empty());
    }
}

TEST_F(EditorTimer, ASecondAuditionFirstReleasesTheFirst)
{
    setChannel(0, 1.0f);
    Mouse(editor->patchPanel->auditionButton).click(10, 10);
    ticks(20);
    setChannel(0, 3.0f);
    queuedMidi();
    Mouse(editor->patchPanel->auditionButton).click(10, 10);
    auto msgs = queuedMidi();
    ASSERT_EQ(msgs.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(msgs[i].isNoteOff() && msgs[i].getChannel() == 1);
        EXPECT_TRUE(msgs[i + 4].isNoteOn() && msgs[i + 4].getChannel() == 3);
    }
    EXPECT_EQ(editor->audition.ticksLeft(), 45);
}

TEST_F(EditorTimer, ClosingMidAuditionReleasesItsNotesInTheEngine)
{
    proc->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(proc->getTotalNumOutputChannels(), 256);
    auto block = [&] {
        juce::MidiBuffer midi;
        proc->processBlock(buffer, midi);
    };
    Mouse(editor->patchPanel->auditionButton).click(10, 10);
    ticks(10);
    block();
    for (const int note : ui::Audition::kNotes)
        EXPECT_EQ(proc->multi.keyHeld[note].load(), 1) << note;

    EXPECT_GT(proc->multi.voiceCount.load(), 0);

    editor.reset();
    block();
    for (const int note : ui::Audition::kNotes)
        EXPECT_EQ(proc->multi.keyHeld[note].load(), 0) << note;
    proc->multi.capture.drain();
    int offs = 0;
    for (const CapturedMidi& m : proc->multi.capture.midiHistory)
        offs += (m.bytes[0] & 0xf0) == 0x80 ? 1 : 0;
    EXPECT_EQ(offs, 4);
}

} // namespace
} // namespace orrery::test
