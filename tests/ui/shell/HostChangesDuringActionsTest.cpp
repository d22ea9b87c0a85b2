// The user, a host's automation or a host's restore or program change acts while the user is in
// the middle of an editor action: a save dialog open, a chooser open, a saved patch being read.
// A save writes what the user hears when they answer, edits made while its dialog was open
// included, and for Save Multi a patch loaded into one of its parts is such an edit. When what it
// saves was replaced while the dialog was open (a part by a state restored or a program chosen, the
// multi by a state restored, another multi loaded or a new one), it writes what its dialog was
// opened for, under the names it showed, names nothing after it that plays something else by
// then, and says so. An action that loads into a
// part acts on nothing, and says so, when the part changed under it; and the editor's own loads
// take their place among the host's.
#include "tests/ui/shell/EditorTestKit.h"

#include "tests/engine/processor/HeldChange.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchFile.h"
#include "engine/voice/LayerOffsets.h"
#include "params/ParamLayout.h"
#include "ui/pages/mixer/MultiPage.h"

#include <algorithm>
#include <array>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace orrery::test {
namespace {

constexpr int kShape = layerparam::shape;  // part 1's layer A: a mark of the sound a part plays
constexpr int kVolume = kPartMixBase + 0;  // part 1's level in the mixer, in dB
constexpr int kMasterVolume = kGlobalBase;  // "Master Volume", dB
constexpr int kLead = 0, kPad = 1, kBell = 2;  // the library's patches

class HostChangesDuringActions : public EditorFixture {
protected:
    // "Lead" (Keys, shape 0.2), "Pad X" (Pads, 0.9) and "Bell" (Bells, 0.4).
    HostChangesDuringActions()
    {
        proc->library->setFactoryPatches({ makePatch("Lead", "Keys", "User", {}, { { kShape, 0.2f } }),
                                           makePatch("Pad X", "Pads", "User", {}, { { kShape, 0.9f } }),
                                           makePatch("Bell", "Bells", "User", {}, { { kShape, 0.4f } }) });
    }

    void menu(const juce::String& item)
    {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
    }
    ui::MultiPage& mixer() { return *dynamic_cast<ui::MultiPage*>(editor->page("MIXER")); }
    juce::String status() const { return editor->statusLine.getText(); }

    // A state in which part 1, the part the editor edits, plays "Pad X".
    juce::MemoryBlock padState()
    {
        proc->loadPatch(0, kPad);
        juce::MemoryBlock state;
        proc->getStateInformation(state);
        return state;
    }
    // The two ways to open Save Multi, each with the file its chooser proposes for a multi loaded
    // from `loaded`: the menu's proposes where the multi came from, MIXER's "My Multi".
    struct SaveMultiEntry {
        const char* what;
        std::function<void()> open;
        juce::File proposed;
    };
    std::vector<SaveMultiEntry> saveMultiEntries(const juce::File& loaded)
    {
        return { { "Save Multi from the menu", [this] { menu("Save Multi..."); }, loaded },
                 { "SAVE MULTI on MIXER",
                   [this] {
                       editor->showPage("MIXER");
                       Mouse(mixer().saveMultiButton).click(10, 10);
                   },
                   PatchIO::userMultiFolder().getChildFile("My Multi.orrmulti") } };
    }
    void onAHostThread(const std::function<void()>& change) { std::thread(change).join(); }
    std::function<void()> restoring(const juce::MemoryBlock& state)
    {
        return [this, state] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); };
    }
    std::function<void()> choosingProgram(int index)
    {
        return [this, index] { proc->setCurrentProgram(index); };
    }

    // A value as a second instance reads it from a file: a parameter of a multi file, or of a
    // patch file.
    static float inMulti(const juce::File& file, int index)
    {
        OrreryProcessor reader;
        PatchIO::ReadReport report;
        return reader.loadMultiFile(file, report) ? loadParam(reader.multi.params, index) : -1000.0f;
    }
    static float inPatch(const juce::File& file, int index)
    {
        OrreryProcessor reader;
        PatchData back;
        return PatchIO::loadFromFile(file, reader.multi, back) ? back.get(index) : -1000.0f;
    }

    // An edit of one parameter while a dialog is open: in the editor, or by the host's automation
    // on a thread of its own (an automation slot bound to the parameter), which the next audio
    // block takes into the engine.
    struct Edit {
        const char* how;
        std::function<void(int index, float plain)> make;
    };
    std::vector<Edit> edits()
    {
        proc->prepareToPlay(48000.0, 256);
        return { { "in the editor", [this](int index, float plain) { proc->uiSetParam(index, plain); } },
                 { "by the host's automation",
                   [this](int index, float plain) {
                       BridgeParam& slot = *proc->autoParams[0];
                       slot.boundIndex.store(index);
                       const float normalised = ParamLayout::get().def(index).toNormalised(plain);
                       onAHostThread([&slot, normalised] { slot.setValue(normalised); });
                       juce::AudioBuffer<float> buffer(proc->getTotalNumOutputChannels(), 256);
                       juce::MidiBuffer midi;
                       proc->processBlock(buffer, midi);
                       slot.boundIndex.store(-1);
                   } } };
    }
};

// Live/Set (master volume -24 dB) or Keys/Lead (shape 0.3) plays when a save's dialog opens; while
// it is open the value moves on (-27 dB, shape 0.35), in the editor or by the host's automation.
// The answer writes what plays then, as a second instance reads the file back, and the multi or
// the part is named after the file; Save Multi says where it saved, from the menu and from MIXER
// alike.
TEST_F(HostChangesDuringActions, ASaveWritesTheEditsMadeWhileItsDialogWasOpen)
{
    const juce::File live = PatchIO::userMultiFolder().getChildFile("Live/Set.orrmulti");
    const juce::File lead = PatchIO::userPatchFolder().getChildFile("Keys/Lead.orrpatch");
    const juce::File exported = folders.root.getChildFile("Exported.orrpatch");
    auto loadLive = [&] {
        proc->uiSetParam(kMasterVolume, -24.0f);
        ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords, live));
        PatchIO::ReadReport report;
        ASSERT_TRUE(proc->loadMultiFile(live, report));
    };
    auto loadLead = [&] {
        proc->loadPatch(0, kLead);
        proc->uiSetParam(kShape, 0.3f);
    };
    auto replace = [&] {
        ASSERT_EQ(dialogs.questions.size(), 1);
        dialogs.answerConfirm(1);
    };
    const juce::String savedLive = "Saved the multi to \"Live/Set.orrmulti\"";
    auto namedLive = [&] {
        EXPECT_EQ(proc->multiName, "Set");
        EXPECT_EQ(proc->multiFile.getFullPathName(), live.getFullPathName());
    };
    struct Action {
        const char* what;
        std::function<void()> load, open, answer;
        int index;
        float edited;
        std::function<float()> saved;
        std::function<void()> named;
        juce::String said;
    };
    const Action actions[] = {
        { "Save Multi from the menu", loadLive, [&] { menu("Save Multi..."); },
          [&] {
              dialogs.answerFile(live);
              replace();
          },
          kMasterVolume, -27.0f, [&] { return inMulti(live, kMasterVolume); }, namedLive, savedLive },
        { "SAVE MULTI on MIXER", loadLive,
          [&] {
              editor->showPage("MIXER");
              Mouse(mixer().saveMultiButton).click(10, 10);
          },
          [&] {
              dialogs.answerFile(live);
              replace();
          },
          kMasterVolume, -27.0f, [&] { return inMulti(live, kMasterVolume); }, namedLive, savedLive },
        { "Save Patch As", loadLead, [&] { menu("Save Patch As..."); }, [&] { dialogs.answerForm(1, dialogs.form); }, kShape,
          0.35f, [&] { return inPatch(lead, kShape); },
          [&] {
              EXPECT_EQ(proc->partRecords[0].name, "Lead");
              EXPECT_EQ(juce::File(juce::String::fromUTF8(proc->partRecords[0].filePath.c_str())), lead);
          },
          "" },
        { "Export Patch File", loadLead, [&] { menu("Export Patch File..."); }, [&] { dialogs.answerFile(exported); }, kShape,
          0.35f, [&] { return inPatch(exported, kShape); }, [&] { EXPECT_EQ(proc->partRecords[0].name, "Lead"); }, "" },
    };
    for (const Edit& edit : edits())
        for (const Action& action : actions) {
            SCOPED_TRACE(juce::String(action.what) + ", edited " + edit.how);
            (void) exported.deleteFile();
            action.load();
            ticks(1);
            dialogs.questions.clear();
            editor->notify({});

            action.open();
            edit.make(action.index, action.edited);
            ASSERT_NEAR(value(action.index), action.edited, 1e-3f);
            action.answer();
            proc->timerCallback();

            EXPECT_FLOAT_EQ(action.saved(), value(action.index)) << "what plays at the answer";
            action.named();
            EXPECT_EQ(status(), action.said);
        }
}

// A save's file is written after the answer: what the host puts in while it is written does not
// get into the file, which holds what played at the answer, edits made while the dialog was open
// included. A program the host chooses into part 1 meanwhile is an edit of the multi, which takes
// the file's name; the patch Save Patch As wrote was replaced, and a state the host restores
// replaces the multi: what plays then keeps its own names, and the status line says so.
TEST_F(HostChangesDuringActions, WhatTheHostPutsInWhileASaveIsWrittenStaysOutOfTheFile)
{
    const juce::MemoryBlock state = padState();
    const juce::File live = PatchIO::userMultiFolder().getChildFile("Live/Set.orrmulti");
    const juce::File lead = PatchIO::userPatchFolder().getChildFile("Keys/Lead.orrpatch");
    struct Action {
        const char* what;
        std::function<void()> open, answer, change;
        std::function<float()> saved;
        const char* multiName;
        juce::String said;
    };
    const Action actions[] = {
        { "Save Multi, a program chosen", [&] { menu("Save Multi..."); }, [&] { dialogs.answerFile(live); },
          choosingProgram(kPad), [&] { return inMulti(live, kShape); }, "Set", "Saved the multi to \"Live/Set.orrmulti\"" },
        { "Save Multi, a state restored", [&] { menu("Save Multi..."); }, [&] { dialogs.answerFile(live); }, restoring(state),
          [&] { return inMulti(live, kShape); }, "New Multi",
          "Saved \"Live/Set.orrmulti\" as the multi was before another multi replaced it; the multi playing now keeps its own "
          "name" },
        { "Save Patch As, a program chosen", [&] { menu("Save Patch As..."); }, [&] { dialogs.answerForm(1, dialogs.form); },
          choosingProgram(kPad), [&] { return inPatch(lead, kShape); }, "New Multi",
          "Saved \"Keys/Lead.orrpatch\" as Part 1 was before a program change replaced it; what plays now keeps its own name" },
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.what);
        (void) live.deleteFile();
        proc->resetMulti();
        proc->loadPatch(0, kLead);
        proc->uiSetParam(kShape, 0.3f);
        ticks(1);

        action.open();
        proc->uiSetParam(kShape, 0.35f);
        proc->afterFileWork = [this, change = action.change, armed = true]() mutable {
            if (std::exchange(armed, false))
                onAHostThread(change);
        };
        action.answer();
        proc->afterFileWork = nullptr;
        proc->timerCallback();

        EXPECT_FLOAT_EQ(action.saved(), 0.35f);
        EXPECT_EQ(proc->partRecords[0].name, "Pad X");
        EXPECT_EQ(proc->multiName, action.multiName);
        EXPECT_FLOAT_EQ(value(kShape), 0.9f);
        EXPECT_EQ(status(), action.said);
    }
}

// Keys/Lead loaded and edited from 0.2 to 0.3, Save Patch As opened; while the form is open the
// user moves it to 0.35, then the host puts "Pad X" (0.9) into the part. Saved as proposed:
// Keys/Lead holds 0.3, what the form was opened for, listed in the library; the part keeps playing
// and naming "Pad X", and the status line says what the file holds. Export Patch File the same,
// into the file chosen. Import Patch File, whose chooser was opened for what the part played
// before, imports nothing and says why.
TEST_F(HostChangesDuringActions, APartChangedWhileItsDialogIsOpenKeepsWhatTheHostPutIn)
{
    const juce::MemoryBlock state = padState();
    const juce::File lead = PatchIO::userPatchFolder().getChildFile("Keys/Lead.orrpatch");
    const juce::File exported = folders.root.getChildFile("Exported.orrpatch");
    const juce::File imported = folders.root.getChildFile("Imported.orrpatch");
    ASSERT_TRUE(PatchIO::saveToFile(makePatch("Imported", "Keys", "User", {}, { { kShape, 0.6f } }), proc->multi, imported));

    struct Change {
        const char* what;
        std::function<void()> act;
        juce::String replaced;  // how the status line names it
    };
    const Change changes[] = { { "a state restored", restoring(state), "a restore" },
                               { "a program chosen", choosingProgram(kPad), "a program change" } };
    const Change* change = nullptr;
    struct Action {
        const char* what;
        std::function<void()> open;
        std::function<void()> answer;
        std::function<void()> check;
    };
    const Action actions[] = {
        { "Save Patch As", [&] { menu("Save Patch As..."); },
          [&] {
              ASSERT_TRUE(dialogs.formOpen);
              EXPECT_EQ(dialogs.form.name, "Lead");
              EXPECT_EQ(dialogs.form.category, "Keys");
              dialogs.answerForm(1, dialogs.form);  // as proposed
          },
          [&] {
              PatchData back;
              ASSERT_TRUE(PatchIO::loadFromFile(lead, proc->multi, back));
              EXPECT_EQ(back.name, "Lead");
              EXPECT_FLOAT_EQ(back.get(kShape), 0.3f) << "the sound the form was opened on";
              EXPECT_GE(proc->library->indexOf(back), 0) << "listed";
              EXPECT_TRUE(lead.deleteFile());
              EXPECT_EQ(status(), "Saved \"Keys/Lead.orrpatch\" as Part 1 was before " + change->replaced
                                      + " replaced it; what plays now keeps its own name");
          } },
        { "Export Patch File", [&] { menu("Export Patch File..."); }, [&] { dialogs.answerFile(exported); },
          [&] {
              EXPECT_FLOAT_EQ(inPatch(exported, kShape), 0.3f) << "the sound the chooser was opened on";
              EXPECT_TRUE(exported.deleteFile());
              EXPECT_EQ(status(), "Saved \"Exported.orrpatch\" in " + ("\"" + folders.root.getFileName() + "\"")
                                      + " as Part 1 was before " + change->replaced + " replaced it");
          } },
        { "Import Patch File", [&] { menu("Import Patch File..."); }, [&] { dialogs.answerFile(imported); },
          [&] { EXPECT_EQ(status(), "Not imported: Part 1 changed while the file was chosen"); } },
    };
    for (const Action& action : actions)
        for (const Change& c : changes) {
            change = &c;
            SCOPED_TRACE(juce::String(action.what) + ", " + c.what);
            proc->loadPatch(0, kLead);
            proc->uiSetParam(kShape, 0.3f);
            ticks(1);
            editor->notify({});

            action.open();
            proc->uiSetParam(kShape, 0.35f);
            onAHostThread(c.act);
            action.answer();
            proc->timerCallback();

            action.check();
            EXPECT_EQ(proc->partRecords[0].name, "Pad X");
            EXPECT_TRUE(proc->partRecords[0].filePath.empty());
            EXPECT_FLOAT_EQ(value(kShape), 0.9f);
        }
}

// A variation is written to its file before it plays; a program the host chooses into the part
// meanwhile stays, and the variation goes to the history and the Variations folder alone, as the
// status line says.
TEST_F(HostChangesDuringActions, AProgramChosenWhileAVariationIsWrittenStays)
{
    proc->loadPatch(0, kLead);
    ticks(1);
    proc->afterFileWork = [this, armed = true]() mutable {
        if (std::exchange(armed, false))
            onAHostThread(choosingProgram(kPad));
    };
    Mouse(editor->patchPanel->varyButton).click(5, 5);
    menus.chooseText("Subtle Variation");
    proc->afterFileWork = nullptr;
    proc->timerCallback();

    ASSERT_EQ(proc->variations.size(), 1u);
    EXPECT_EQ(proc->variations[0].name, "Lead (Subtle Variation)");
    EXPECT_TRUE(juce::File(juce::String::fromUTF8(proc->variations[0].filePath.c_str())).existsAsFile());
    EXPECT_EQ(proc->partRecords[0].name, "Pad X");
    EXPECT_FLOAT_EQ(value(kShape), 0.9f);
    EXPECT_EQ(status(), "Not varied: Part 1 changed while \"Lead (Subtle Variation)\" was written; it is in the history");
}

// Live/Set (master -24 dB, part 1 "Lead" moved to shape 0.3) loaded and Save Multi opened; while
// its chooser is open the user sets -27 dB, a patch goes into one part, and the user sets -30 dB.
// The patch comes from the host's program change on its thread, or from the editor, which the
// chooser leaves live: Init Patch, a paste, a row of the side panel, a variation, Revert, a patch
// into part 3. Answered Live/Set and Replace, the file holds the multi as it plays then, -30 dB and
// the new patch, as a second instance reads it back: the load is an edit of the multi, as a knob
// is. The multi is Live/Set, and the status line says so, from the menu and from MIXER alike.
TEST_F(HostChangesDuringActions, SaveMultiWritesAPatchLoadedIntoAPartWhileItsChooserWasOpen)
{
    const juce::File live = PatchIO::userMultiFolder().getChildFile("Live/Set.orrmulti");
    constexpr int kPartThree = 2;
    // Bell in the clipboard.
    proc->loadPatch(0, kBell);
    menu("Copy Patch");
    auto libraryRow = [&](int index) {
        const auto& rows = editor->patchPanel->rows;
        return static_cast<int>(std::find(rows.begin(), rows.end(), index) - rows.begin());
    };

    // The master volume and each part's patch name and shape, as an instance plays them.
    struct Heard {
        float master = 0.0f;
        std::array<std::string, kNumParts> names;
        std::array<float, kNumParts> shapes {};
    };
    auto heard = [](OrreryProcessor& p) {
        Heard h;
        h.master = loadParam(p.multi.params, kMasterVolume);
        for (int part = 0; part < kNumParts; ++part) {
            h.names[static_cast<std::size_t>(part)] = p.partRecords[static_cast<std::size_t>(part)].name;
            h.shapes[static_cast<std::size_t>(part)] = loadParam(p.multi.params, part * kParamsPerPart + kShape);
        }
        return h;
    };

    struct Load {
        const char* what;
        std::function<void()> make;
        int part;          // the part it goes into
        const char* name;  // what that part plays then
    };
    const Load loads[] = {
        { "a program the host chose", [&] { onAHostThread(choosingProgram(kBell)); }, 0, "Bell" },
        { "Init Patch", [&] { menu("Init Patch"); }, 0, "Init Patch" },
        { "Paste Patch", [&] { menu("Paste Patch"); }, 0, "Bell" },
        { "a row of the side panel", [&] { editor->patchPanel->loadRow(libraryRow(kBell)); }, 0, "Bell" },
        { "a variation",
          [&] {
              Mouse(editor->patchPanel->varyButton).click(5, 5);
              menus.chooseText("Subtle Variation");
          },
          0, "Lead (Subtle Variation)" },
        { "Revert", [&] { Mouse(editor->patchPanel->revertButton).click(5, 5); }, 0, "Lead" },
        { "a patch into part 3",
          [&] {
              Mouse(*editor->topBar->partButtons[kPartThree]).click(5, 5);
              editor->patchPanel->loadRow(libraryRow(kBell));
          },
          kPartThree, "Bell" },
    };
    for (const SaveMultiEntry& entry : saveMultiEntries(live))
        for (const Load& load : loads) {
            SCOPED_TRACE(juce::String(entry.what) + ", " + load.what);
            proc->resetMulti();
            proc->loadPatch(0, kLead);
            proc->uiSetParam(kMasterVolume, -24.0f);
            ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords, live));
            PatchIO::ReadReport report;
            ASSERT_TRUE(proc->loadMultiFile(live, report));
            proc->uiSetParam(kShape, 0.3f);
            editor->showPage("MAIN");
            Mouse(*editor->topBar->partButtons[0]).click(5, 5);
            ticks(1);
            dialogs.questions.clear();
            editor->notify({});

            const Heard opened = heard(*proc);
            entry.open();
            EXPECT_EQ(dialogs.fileRequests.back().initial, entry.proposed);
            editor->showPage("MAIN");
            proc->uiSetParam(kMasterVolume, -27.0f);
            load.make();
            proc->uiSetParam(kMasterVolume, -30.0f);
            dialogs.answerFile(live);
            ASSERT_EQ(dialogs.questions.size(), 1);
            dialogs.answerConfirm(1);  // Replace
            proc->timerCallback();

            const Heard plays = heard(*proc);
            const auto acted = static_cast<std::size_t>(load.part);
            ASSERT_EQ(plays.names[acted], load.name);
            ASSERT_TRUE(plays.names[acted] != opened.names[acted] || plays.shapes[acted] != opened.shapes[acted])
                << "the part took another sound";
            OrreryProcessor reader;
            ASSERT_TRUE(reader.loadMultiFile(live, report)) << report.error;
            const Heard saved = heard(reader);
            EXPECT_FLOAT_EQ(saved.master, -30.0f);
            for (std::size_t part = 0; part < kNumParts; ++part) {
                EXPECT_EQ(saved.names[part], plays.names[part]) << "part " << part + 1;
                EXPECT_FLOAT_EQ(saved.shapes[part], plays.shapes[part]) << "part " << part + 1;
            }
            EXPECT_EQ(proc->multiName, "Set");
            EXPECT_EQ(proc->multiFile.getFullPathName(), live.getFullPathName());
            EXPECT_EQ(status(), "Saved the multi to \"Live/Set.orrmulti\"");
        }
}

// Live/Set (part 1 at -24 dB) loaded and its part 1 moved to -20 dB; Save Multi is opened, and
// while its chooser is open the user moves part 1 to -27 dB, then another multi replaces this one:
// the host restores a state of Studio/Set (-30 dB), the user loads Studio/Set from the side panel
// or starts a new multi. The user keeps the file proposed and answers Replace: Live/Set holds the
// multi of the moment the chooser opened, the multi playing keeps its name and its file, and the
// status line says what the file holds.
TEST_F(HostChangesDuringActions, SaveMultiWritesTheMultiOfTheMomentItsChooserOpened)
{
    const juce::File live = PatchIO::userMultiFolder().getChildFile("Live/Set.orrmulti");
    const juce::File studio = PatchIO::userMultiFolder().getChildFile("Studio/Set.orrmulti");
    auto writeMulti = [&](const juce::File& file, float db) {
        proc->uiSetParam(kVolume, db);
        ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords, file));
    };
    writeMulti(studio, -30.0f);
    PatchIO::ReadReport report;
    ASSERT_TRUE(proc->loadMultiFile(studio, report));
    juce::MemoryBlock studioState;
    proc->getStateInformation(studioState);
    // Part 1's level as the file reads back into an instance of its own.
    auto levelIn = [](const juce::File& file) {
        OrreryProcessor reader;
        PatchIO::ReadReport r;
        return reader.loadMultiFile(file, r) ? loadParam(reader.multi.params, kVolume) : 0.0f;
    };

    struct Change {
        const char* what;
        std::function<void()> make;
        float volume;
        const char* name;
        juce::File file;
    };
    const Change changes[] = {
        { "a state the host restored", [&] { onAHostThread(restoring(studioState)); }, -30.0f, "Set", studio },
        { "a multi from the side panel",
          [&] {
              editor->showPage("MIXER");
              editor->patchPanel->loadRow(editor->patchPanel->multiFiles.indexOf(studio));
          },
          -30.0f, "Set", studio },
        { "Init Multi", [&] { menu("Init Multi"); }, ParamLayout::get().def(kVolume).defaultValue, "New Multi", {} },
    };
    for (const SaveMultiEntry& entry : saveMultiEntries(live))
        for (const Change& change : changes) {
            SCOPED_TRACE(juce::String(entry.what) + ", " + change.what);
            writeMulti(live, -24.0f);
            ASSERT_TRUE(proc->loadMultiFile(live, report));
            proc->uiSetParam(kVolume, -20.0f);
            ticks(1);
            dialogs.questions.clear();

            entry.open();
            EXPECT_EQ(dialogs.fileRequests.back().initial, entry.proposed);
            proc->uiSetParam(kVolume, -27.0f);
            change.make();
            ASSERT_FLOAT_EQ(value(kVolume), change.volume);
            dialogs.answerFile(live);
            ASSERT_EQ(dialogs.questions.size(), 1);
            dialogs.answerConfirm(1);  // Replace
            proc->timerCallback();

            EXPECT_FLOAT_EQ(levelIn(live), -20.0f);
            EXPECT_FLOAT_EQ(value(kVolume), change.volume);
            EXPECT_EQ(proc->multiName, change.name);
            EXPECT_EQ(proc->multiFile.getFullPathName(), change.file.getFullPathName());
            EXPECT_EQ(status(), "Saved \"Live/Set.orrmulti\" as the multi was before another multi replaced it; the multi "
                                "playing now keeps its own name");
        }
}

// Revert reads the saved patch of what the part plays; a state a host restores meanwhile (here it
// arrived while the file was read and applies as the revert is about to load) is not replaced by
// the saved patch of the sound it replaced: nothing changes, and the status line says why.
TEST_F(HostChangesDuringActions, RevertLoadsNothingIntoAPartThatChangedWhileItsPatchWasRead)
{
    const juce::MemoryBlock state = padState();
    proc->loadPatch(0, kLead);
    proc->uiSetParam(kShape, 0.3f);
    ticks(1);
    {
        HeldChange restore { *proc };
        restore.hold(restoring(state));
        restore.atNextFileWork = [&] { restore.letGo(); };
        Mouse(editor->patchPanel->revertButton).click(5, 5);
    }
    EXPECT_EQ(status(), "Not reverted: Part 1 changed while its saved patch was read");
    proc->timerCallback();
    EXPECT_EQ(proc->partRecords[0].name, "Pad X");
    EXPECT_FLOAT_EQ(value(kShape), 0.9f);

    // With nothing in between, the part goes back to its saved patch.
    proc->uiSetParam(kShape, 0.5f);
    Mouse(editor->patchPanel->revertButton).click(5, 5);
    EXPECT_FLOAT_EQ(value(kShape), 0.9f);
}

// A host restores a state that still reads its files when the user inits, pastes or applies a
// variation from the history: what the user did arrived after the restore and stays on top of it
// in the part, as a program the host chose after it would. (An import acts only on the part as it
// was when its chooser opened: see ActionsBehindARestoreTest.)
TEST_F(HostChangesDuringActions, TheEditorsLoadsStayOnTopOfARestoreThatArrivedBefore)
{
    // Bell in both clipboards and in the history.
    proc->loadPatch(0, kBell);
    menu("Copy Patch");
    editor->showPage("MIXER");
    Mouse(mixer().copyPartButton).click(10, 10);
    editor->showPage("MAIN");
    Mouse(editor->patchPanel->varyButton).click(5, 5);
    menus.chooseText("Subtle Variation");
    ASSERT_EQ(proc->variations.size(), 1u);
    const float variedShape = proc->variations[0].get(kShape);
    const float initShape = ParamLayout::get().def(kShape).defaultValue;
    const juce::MemoryBlock state = padState();

    struct Case {
        const char* action;
        std::function<void()> act;
        const char* name;
        float shape;
    };
    const Case cases[] = {
        { "Init Patch", [&] { menu("Init Patch"); }, "Init Patch", initShape },
        { "Paste Patch", [&] { menu("Paste Patch"); }, "Bell", 0.4f },
        { "PASTE PART on MIXER",
          [&] {
              editor->showPage("MIXER");
              Mouse(mixer().pastePartButton).click(10, 10);
              editor->showPage("MAIN");
          },
          "Bell", 0.4f },
        { "a variation from the history",
          [&] {
              Mouse(editor->patchPanel->varyButton).click(5, 5);
              menus.chooseText("Bell (Subtle Variation)", "History");
          },
          "Bell (Subtle Variation)", variedShape },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        proc->loadPatch(0, kLead);
        ticks(1);
        {
            HeldChange restore { *proc };
            restore.hold(restoring(state));
            c.act();
        }
        proc->timerCallback();
        EXPECT_EQ(proc->partRecords[0].name, c.name);
        EXPECT_FLOAT_EQ(value(kShape), c.shape);
    }
}

} // namespace
} // namespace orrery::test
