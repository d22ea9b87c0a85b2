// The editor's 30 Hz tick: the status line's life, following the edited part and a restored state
// (and what the editor's actions read before the tick that shows it), MIDI-learn reports, the
// keyboard's channel and the audition chord, whose notes are never left hanging.
#include "tests/ui/pages/layer/LayerTestKit.h"
#include "tests/ui/shell/EditorTestKit.h"

#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/PluginState.h"
#include "engine/patch/XmlFile.h"
#include "engine/voice/LayerOffsets.h"
#include "params/ParamLayout.h"
#include "ui/pages/browser/BrowserPage.h"
#include "ui/pages/mixer/MultiPage.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace orrery::test {
namespace {

constexpr int kMidiChannel = kPartMixBase + 4;
constexpr int kShape = layerparam::shape;  // part 1's layer A: a mark of the sound a part plays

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
    // The MIDI the editor queued for the audio thread since the last call, all of it. The
    // processor's collector drops what arrived more than 32 drained block lengths ago by the
    // clock: a test's 256-sample blocks lose what the editor queued 171 ms before, which a busy
    // machine can take between two of them; a drain of 2^20 samples keeps the last eleven
    // minutes, longer than any test runs.
    std::vector<juce::MidiMessage> queuedMidi()
    {
        juce::MidiBuffer buffer;
        proc->uiMidi.removeNextBlockOfMessages(buffer, 1 << 20);
        std::vector<juce::MidiMessage> out;
        for (const auto m : buffer)
            out.push_back(m.getMessage());
        return out;
    }

    void setChannel(int part, float value) { proc->uiSetParam(part * kParamsPerPart + kMidiChannel, value); }

    // The library's patches 0 and 1: "Restored Glass" (shape 0.9), the sound of the state a host
    // restores, and "Later Stone" (shape 0.2), loaded after it; with `third`, "Third Wood" (0.4).
    void offerRestoredAndLaterSounds(bool third = false)
    {
        std::vector<PatchData> patches { makePatch("Restored Glass", "Pads", "User", {}, { { kShape, 0.9f } }),
                                         makePatch("Later Stone", "Keys", "User", {}, { { kShape, 0.2f } }) };
        if (third)
            patches.push_back(makePatch("Third Wood", "Keys", "User", {}, { { kShape, 0.4f } }));
        proc->library->setFactoryPatches(patches);
    }
};

TEST_F(EditorTimer, StatusMessagesStaySixSecondsAndEmptyTextHidesAtOnce)
{
    // The status line's clock, moved by hand; each case starts just before the 32-bit millisecond
    // counter wraps, or far from it.
    juce::uint32 now = 0;
    editor->statusClock = [&] { return now; };
    for (const juce::uint32 start : { 1000u, 0xffffffffu - 3000u }) {
        SCOPED_TRACE(start);
        now = start;
        editor->context.notify("Saved");
        EXPECT_TRUE(editor->statusLine.isVisible());
        EXPECT_EQ(editor->statusLine.getText(), "Saved");

        now += 6000;
        ticks(1);
        EXPECT_TRUE(editor->statusLine.isVisible());
        now += 1;
        ticks(1);
        EXPECT_FALSE(editor->statusLine.isVisible());

        // A new message restarts the six seconds; an empty one hides the line at once.
        editor->context.notify("One");
        now += 5000;
        editor->context.notify("Two");
        now += 5000;
        ticks(1);
        EXPECT_TRUE(editor->statusLine.isVisible());
        EXPECT_EQ(editor->statusLine.getText(), "Two");
        editor->context.notify({});
        EXPECT_FALSE(editor->statusLine.isVisible());
    }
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

// A host thread restores a state; before the next tick hands it to the editor, the user saves,
// exports, copies or varies. Each reads the sound the engine plays with that sound's own names.
TEST_F(EditorTimer, ActionsBeforeTheTickPairTheSoundAHostThreadRestoredWithItsNames)
{
    offerRestoredAndLaterSounds();
    proc->loadPatch(0, 0);
    proc->multiName = "Restored Multi";
    juce::MemoryBlock state;
    proc->getStateInformation(state);

    auto menu = [&](const char* item) {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
    };
    auto mixer = [&]() -> ui::MultiPage& { return *dynamic_cast<ui::MultiPage*>(editor->page("MIXER")); };
    // Part 1 of a multi file as it reads back.
    auto firstPartOf = [&](const juce::File& file) {
        juce::String error;
        const auto xml = parseXmlFile(file, PatchIO::kMaxMultiFileBytes, error);
        const juce::XmlElement* part = xml != nullptr ? firstChild(*xml, "Part") : nullptr;
        const juce::XmlElement* patch = part != nullptr ? firstChild(*part, PatchIO::kPatchTag) : nullptr;
        return patch != nullptr ? PatchIO::fromXml(*patch, proc->multi) : PatchData {};
    };
    struct Case {
        const char* action;
        bool keepsTheValues;             // a variation changes them
        std::function<PatchData()> act;  // what the action wrote, copied or made
    };
    const Case cases[] = {
        { "Save Multi from the menu", true,
          [&] {
              const juce::File file = folders.root.getChildFile("Menu.orrmulti");
              dialogs.queuedFiles.push_back(file);
              menu("Save Multi...");
              EXPECT_EQ(dialogs.fileRequests.back().initial.getFileName(), "Restored Multi.orrmulti");
              return firstPartOf(file);
          } },
        { "SAVE MULTI on MIXER", true,
          [&] {
              const juce::File file = folders.root.getChildFile("Mixer.orrmulti");
              dialogs.queuedFiles.push_back(file);
              Mouse(mixer().saveMultiButton).click(10, 10);
              return firstPartOf(file);
          } },
        { "Export Patch File", true,
          [&] {
              const juce::File file = folders.root.getChildFile("Exported.orrpatch");
              dialogs.queuedFiles.push_back(file);
              menu("Export Patch File...");
              PatchData back;
              EXPECT_TRUE(PatchIO::loadFromFile(file, proc->multi, back));
              return back;
          } },
        { "Save Patch As", true,
          [&] {
              menu("Save Patch As...");
              EXPECT_TRUE(dialogs.formOpen);
              dialogs.answerForm(1, dialogs.form);  // the name and category it proposes
              PatchData back;
              EXPECT_TRUE(PatchIO::loadFromFile(PatchIO::userPatchFolder().getChildFile("Pads/Restored Glass.orrpatch"),
                                                proc->multi, back));
              return back;
          } },
        { "Copy Patch", true,
          [&] {
              menu("Copy Patch");
              return editor->patchClipboard != nullptr ? *editor->patchClipboard : PatchData {};
          } },
        { "COPY PART on MIXER, then PASTE PART", true,
          [&] {
              Mouse(mixer().copyPartButton).click(10, 10);
              Mouse(mixer().pastePartButton).click(10, 10);
              PatchData pasted = proc->partRecords[0];
              pasted.set(kShape, value(kShape));
              return pasted;
          } },
        { "a variation", false,
          [&] {
              Mouse(editor->patchPanel->varyButton).click(5, 5);
              menus.chooseText("Subtle Variation");
              return proc->variations.empty() ? PatchData {} : proc->variations.back();
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        proc->loadPatch(0, 1);
        proc->multiName = "Later Multi";
        editor->showPage("MIXER");
        ticks(1);
        std::thread([&] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); }).join();
        ASSERT_EQ(value(kShape), 0.9f);  // the engine plays the restored sound at once

        const PatchData made = c.act();
        EXPECT_TRUE(juce::String(made.name).startsWith("Restored Glass")) << made.name;
        if (c.keepsTheValues) {
            EXPECT_EQ(made.get(kShape), 0.9f);
        }
        proc->timerCallback();
    }
}

// Saves and variations read the session, write their file, then name the multi or the part after
// what they wrote. A host thread restores a state while the file is written: the restored state
// keeps its sound and its own names, and the file holds what was saved.
TEST_F(EditorTimer, AStateRestoredWhileAnActionWritesItsFileKeepsItsOwnNames)
{
    offerRestoredAndLaterSounds();
    editor->showPage("MIXER");
    proc->loadPatch(0, 0);
    proc->multiName = "Restored Multi";
    juce::MemoryBlock state;
    proc->getStateInformation(state);

    bool armed = false;
    proc->afterFileWork = [&] {
        if (std::exchange(armed, false))
            std::thread([&] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); }).join();
    };
    auto menu = [&](const char* item) {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
    };
    // Part 1 of a multi file, by name.
    auto firstPartOf = [&](const juce::File& file) {
        juce::String error;
        const auto xml = parseXmlFile(file, PatchIO::kMaxMultiFileBytes, error);
        const juce::XmlElement* part = xml != nullptr ? firstChild(*xml, "Part") : nullptr;
        const juce::XmlElement* patch = part != nullptr ? firstChild(*part, PatchIO::kPatchTag) : nullptr;
        return patch != nullptr ? patch->getStringAttribute("name") : juce::String();
    };
    struct Case {
        const char* action;
        std::function<juce::String()> act;  // the name of what it wrote
    };
    const Case cases[] = {
        { "Save Multi from the menu",
          [&] {
              const juce::File file = folders.root.getChildFile("Menu.orrmulti");
              dialogs.queuedFiles.push_back(file);
              menu("Save Multi...");
              return firstPartOf(file);
          } },
        { "SAVE MULTI on MIXER",
          [&] {
              const juce::File file = folders.root.getChildFile("Mixer.orrmulti");
              dialogs.queuedFiles.push_back(file);
              Mouse(dynamic_cast<ui::MultiPage*>(editor->page("MIXER"))->saveMultiButton).click(10, 10);
              return firstPartOf(file);
          } },
        { "Save Patch As",
          [&] {
              menu("Save Patch As...");
              dialogs.answerForm(1, dialogs.form);  // the name and category it proposes
              PatchData back;
              EXPECT_TRUE(PatchIO::loadFromFile(PatchIO::userPatchFolder().getChildFile("Keys/Later Stone.orrpatch"),
                                                proc->multi, back));
              return juce::String(back.name);
          } },
        { "a variation",
          [&] {
              Mouse(editor->patchPanel->varyButton).click(5, 5);
              menus.chooseText("Subtle Variation");
              return proc->variations.empty() ? juce::String() : juce::String(proc->variations.back().name);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        proc->loadPatch(0, 1);
        proc->multiName = "Later Multi";
        ticks(1);
        armed = true;
        const juce::String written = c.act();
        EXPECT_FALSE(armed);
        EXPECT_TRUE(written.startsWith("Later Stone")) << written;
        proc->timerCallback();

        EXPECT_EQ(proc->multiName, "Restored Multi");
        EXPECT_EQ(proc->multiFile, juce::File());
        EXPECT_EQ(proc->partRecords[0].name, "Restored Glass");
        EXPECT_EQ(value(kShape), 0.9f);
        juce::MemoryBlock saved;
        proc->getStateInformation(saved);
        EXPECT_TRUE(saved == state);
    }
}

// Export Patch File takes the part's sound and names when its chooser opens: a state a host thread
// restores while the chooser is open does not slip its sound under the names.
TEST_F(EditorTimer, ExportPatchFileWritesTheSoundAndNamesOfTheMomentItOpened)
{
    offerRestoredAndLaterSounds();
    proc->loadPatch(0, 0);
    juce::MemoryBlock state;
    proc->getStateInformation(state);
    proc->loadPatch(0, 1);
    ticks(1);

    Mouse(editor->topBar->menuButton).click(5, 5);
    menus.chooseText("Export Patch File...");  // the chooser stays open
    ASSERT_EQ(dialogs.fileRequests.back().initial.getFileName(), "Later Stone.orrpatch");
    std::thread([&] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); }).join();
    const juce::File file = folders.root.getChildFile("Exported.orrpatch");
    dialogs.answerFile(file);

    PatchData back;
    ASSERT_TRUE(PatchIO::loadFromFile(file, proc->multi, back));
    EXPECT_EQ(back.name, "Later Stone");
    EXPECT_EQ(back.get(kShape), 0.2f);
    EXPECT_EQ(value(kShape), 0.9f);  // the engine plays the restored sound meanwhile
}

// A host thread restores a state that edits another part (part 4); before the tick hands it over,
// the user acts on the part the editor still shows, part 1. The action goes into part 1, the part
// shown when the user acted, and works on part 1 as the restored state left it ("Restored Glass"
// turned to 0.6): a copy copies that, a variation varies it, Revert goes back to its saved patch.
// Part 4 keeps its restored sound, and the tick then shows it, the part the restored state edits.
TEST_F(EditorTimer, AnActionBeforeTheTickActsOnThePartShownAsTheRestoredStateLeftIt)
{
    constexpr int kRestored = 3;
    const int restoredShape = kRestored * kParamsPerPart + kShape;
    offerRestoredAndLaterSounds(true);
    proc->loadPatch(0, 0);
    proc->uiSetParam(kShape, 0.6f);  // edited since it was loaded
    proc->loadPatch(kRestored, 0);
    proc->uiSetParam(restoredShape, 0.5f);
    proc->setEditedPart(kRestored);
    juce::MemoryBlock state;
    proc->getStateInformation(state);

    auto mixer = [&]() -> ui::MultiPage& { return *dynamic_cast<ui::MultiPage*>(editor->page("MIXER")); };
    auto varyMenu = [&](const char* item, const char* path = "") {
        Mouse(editor->patchPanel->varyButton).click(5, 5);
        menus.chooseText(item, path);
    };
    auto libraryRow = [&](int index) {
        const auto& rows = editor->patchPanel->rows;
        return static_cast<int>(std::find(rows.begin(), rows.end(), index) - rows.begin());
    };
    auto menu = [&](const char* item) {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
    };
    auto restoredPartOne = [](const PatchData* copied) {
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->name, "Restored Glass");
        EXPECT_FLOAT_EQ(copied->get(kShape), 0.6f);
    };
    struct Case {
        const char* action;
        const char* page;
        std::function<void()> before;  // on part 1, playing "Later Stone" (0.2), before the restore
        std::function<void()> act;
        const char* name;  // what part 1 then plays, by the start of its name
        float shape;       // and its mark, when known
    };
    const Case cases[] = {
        { "COPY PART on MIXER", "MIXER", [] {},
          [&] {
              Mouse(mixer().copyPartButton).click(10, 10);
              restoredPartOne(mixer().clipboard.get());
          },
          "Restored Glass", 0.6f },
        { "PASTE PART on MIXER", "MIXER", [&] { Mouse(mixer().copyPartButton).click(10, 10); },
          [&] { Mouse(mixer().pastePartButton).click(10, 10); }, "Later Stone", 0.2f },
        { "Copy Patch from the menu", "MAIN", [] {},
          [&] {
              menu("Copy Patch");
              restoredPartOne(editor->patchClipboard.get());
          },
          "Restored Glass", 0.6f },
        { "Paste Patch from the menu", "MAIN", [&] { menu("Copy Patch"); }, [&] { menu("Paste Patch"); }, "Later Stone", 0.2f },
        { "Init Patch from the menu", "MAIN", [] {}, [&] { menu("Init Patch"); }, "Init Patch",
          ParamLayout::get().def(kShape).defaultValue },
        { "a variation", "MAIN", [] {}, [&] { varyMenu("Subtle Variation"); }, "Restored Glass (Subtle Variation)", -1.0f },
        { "a variation from the history", "MAIN",
          [&] {
              varyMenu("Subtle Variation");
              proc->loadPatch(0, 1);
          },
          [&] { varyMenu("Later Stone (Subtle Variation)", "History"); }, "Later Stone (Subtle Variation)", -1.0f },
        { "a patch from the side panel", "MAIN", [] {}, [&] { editor->patchPanel->loadRow(libraryRow(2)); }, "Third Wood", 0.4f },
        { "Load on BROWSER", "BROWSER", [] {}, [&] { dynamic_cast<ui::BrowserPage*>(editor->page("BROWSER"))->load(2); },
          "Third Wood", 0.4f },
        { "Revert", "MAIN", [] {}, [&] { Mouse(editor->patchPanel->revertButton).click(5, 5); }, "Restored Glass", 0.9f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        proc->loadPatch(0, 1);
        proc->loadPatch(kRestored, 1);
        proc->setEditedPart(0);
        editor->showPage(c.page);
        ticks(1);
        c.before();
        ASSERT_EQ(proc->partRecords[0].name, "Later Stone");
        std::thread([&] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); }).join();

        c.act();
        EXPECT_TRUE(juce::String(proc->partRecords[0].name).startsWith(c.name)) << proc->partRecords[0].name;
        if (c.shape >= 0.0f) {
            EXPECT_EQ(value(kShape), c.shape);
        }
        EXPECT_EQ(proc->partRecords[kRestored].name, "Restored Glass");
        EXPECT_EQ(value(restoredShape), 0.5f);
        proc->timerCallback();
        EXPECT_EQ(proc->editedPart.load(), kRestored);
        EXPECT_TRUE(editor->topBar->partButtons[kRestored]->on);
    }
}

// The edited part a host thread restores reaches the editor with the rest of the state, at the
// tick; a program the host chooses right after the restore goes into the restored part, and a part
// the user picks before the tick stays picked.
TEST_F(EditorTimer, TheEditedPartAHostThreadRestoresIsHandedOverWithTheRestOfTheState)
{
    proc->library->setFactoryPatches({ makePatch("Zero"), makePatch("Chosen") });
    proc->editedPart.store(3);
    juce::MemoryBlock state;
    proc->getStateInformation(state);
    auto restore = [&] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); };

    proc->editedPart.store(0);
    ticks(1);
    std::thread([&] {
        restore();
        proc->setCurrentProgram(1);
    }).join();
    EXPECT_EQ(proc->editedPart.load(), 0);  // the view and its part wait for the tick together
    EXPECT_EQ(savedUi(*proc, "part"), "3");
    proc->timerCallback();
    EXPECT_EQ(proc->editedPart.load(), 3);
    EXPECT_TRUE(editor->topBar->partButtons[3]->on);
    EXPECT_EQ(proc->partRecords[3].name, "Chosen");
    EXPECT_NE(proc->partRecords[0].name, "Chosen");

    editor->showPage("MAIN");
    Mouse(*editor->topBar->partButtons[0]).click(5, 5);
    std::thread(restore).join();
    Mouse(*editor->topBar->partButtons[5]).click(5, 5);  // after the restore: the user's choice
    proc->timerCallback();
    EXPECT_EQ(proc->editedPart.load(), 5);
    EXPECT_EQ(savedUi(*proc, "part"), "5");
}

// A load reads its files (a multi file, the user samples its patches name) before it holds the
// session, so a host saving on another thread meanwhile never waits for the disk. Here another
// thread holds the session while the load runs and watches for the sample to be read.
TEST_F(EditorTimer, LoadsReadTheirFilesBeforeTheyHoldTheSession)
{
    const TempAudioFolder audio;
    // The multi with part 1 playing `patch`.
    auto multiWith = [&](const PatchData& patch) {
        auto multi = PatchIO::multiToXml(proc->multi, proc->partRecords);
        juce::XmlElement* part = multi->getChildByName("Part");
        part->removeChildElement(part->getChildByName(PatchIO::kPatchTag), true);
        part->prependChildElement(PatchIO::toXml(patch, proc->multi).release());
        return multi;
    };
    auto multiFile = [&](const PatchData& patch, const char* name) {
        const juce::File file = audio.folder.getChildFile(name);
        EXPECT_TRUE(writeXmlFile(*multiWith(patch), file));
        return file;
    };

    // Each case readies the load (what may wait for the session) and gives its last step, the one
    // that reads the files.
    struct Case {
        const char* load;
        std::function<std::function<void()>(const PatchData&)> ready;
    };
    const Case cases[] = {
        { "a state a host restores on its thread",
          [&](const PatchData& sampled) {
              auto state = PluginState::toXml(*proc);
              state->replaceChildElement(state->getChildByName(PatchIO::kMultiTag), multiWith(sampled).release());
              auto chunk = std::make_shared<juce::MemoryBlock>();
              juce::AudioProcessor::copyXmlToBinary(*state, *chunk);
              return std::function<void()>([this, chunk] {
                  const int size = static_cast<int>(chunk->getSize());
                  std::thread([&] { proc->setStateInformation(chunk->getData(), size); }).join();
              });
          } },
        { "a program a host chooses on its thread",
          [&](const PatchData& sampled) {
              proc->library->setFactoryPatches({ sampled });
              return std::function<void()>([this] { std::thread([&] { proc->setCurrentProgram(0); }).join(); });
          } },
        { "Load Multi from the menu",
          [&](const PatchData& sampled) {
              const juce::File file = multiFile(sampled, "Menu.orrmulti");
              Mouse(editor->topBar->menuButton).click(5, 5);
              menus.chooseText("Load Multi...");  // the chooser stays open
              return std::function<void()>([this, file] { dialogs.answerFile(file); });
          } },
        { "LOAD MULTI on MIXER",
          [&](const PatchData& sampled) {
              const juce::File file = multiFile(sampled, "Mixer.orrmulti");
              editor->showPage("MIXER");
              Mouse(dynamic_cast<ui::MultiPage*>(editor->page("MIXER"))->loadMultiButton).click(10, 10);
              return std::function<void()>([this, file] { dialogs.answerFile(file); });
          } },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        const juce::File wav = audio.folder.getChildFile("Sample " + juce::String(++n) + ".wav");
        writeWav(wav, sine(220.0, 4800));
        PatchData sampled = makePatch("Sampled");
        sampled.sources[0][0] = "user:" + wav.getFullPathName().toStdString();
        const dsp::SoundSourceLibrary& sources = *proc->multi.sourceLibrary;
        auto read = [&] { return sources.findIndexById(sampled.sources[0][0]) >= 0; };

        const std::function<void()> readFiles = c.ready(sampled);
        std::atomic<bool> holding { false };
        bool readWhileHeld = false;
        std::thread holder([&] {
            const auto hold = proc->holdSession();
            holding = true;
            readWhileHeld = waitUntil(read, 20.0);
        });
        while (!holding.load())
            std::this_thread::yield();
        readFiles();
        holder.join();
        EXPECT_TRUE(readWhileHeld);

        proc->timerCallback();
        EXPECT_EQ(proc->partRecords[0].name, "Sampled");
        EXPECT_GE(proc->multi.requestedSource[0][0][0].load(), 0);
    }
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
    // A block that plays all the editor queued since the last one (see queuedMidi).
    auto block = [&] {
        juce::MidiBuffer midi;
        for (const juce::MidiMessage& m : queuedMidi())
            midi.addEvent(m, 0);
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
