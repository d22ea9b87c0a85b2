// The user acts on a part while a state the host restores on its thread still reads its files: the
// action applies at once and, once the restore applies, is replayed as it was asked: into the part
// the user acted on, not the one the restored state edits, and under the action's own condition.
// A multi load the restore overtakes says so.
#include "tests/ui/shell/EditorTestKit.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchFile.h"
#include "engine/voice/LayerOffsets.h"
#include "tests/engine/processor/HeldChange.h"
#include "ui/pages/mixer/MultiPage.h"

#include <algorithm>
#include <thread>

namespace orrery::test {
namespace {

constexpr int kShape = layerparam::shape;  // layer A's shape: a mark of the sound a part plays
constexpr int kLead = 0, kPad = 1, kBell = 2;  // the library's patches
constexpr int kActedOn = 2;                    // part 3; the restored state edits part 1
constexpr int kActedShape = kActedOn * kParamsPerPart + kShape;

class ActionsBehindARestore : public EditorFixture {
protected:
    // "Lead" (shape 0.2), "Pad X" (0.9) and "Bell" (0.4). The state restored has parts 1 and 3
    // playing "Pad X" and shows part 1.
    ActionsBehindARestore()
    {
        proc->library->setFactoryPatches({ makePatch("Lead", "Keys", "User", {}, { { kShape, 0.2f } }),
                                           makePatch("Pad X", "Pads", "User", {}, { { kShape, 0.9f } }),
                                           makePatch("Bell", "Bells", "User", {}, { { kShape, 0.4f } }) });
        proc->loadPatch(0, kPad);
        proc->loadPatch(kActedOn, kPad);
        proc->getStateInformation(state);
    }

    // Parts 1 and 3 play "Lead"; the user shows part 3.
    void leadOnPartThreeShown()
    {
        proc->loadPatch(0, kLead);
        proc->loadPatch(kActedOn, kLead);
        editor->showPage("MAIN");
        Mouse(*editor->topBar->partButtons[kActedOn]).click(5, 5);
        ticks(1);
        editor->notify({});
        ASSERT_EQ(proc->editedPart.load(), kActedOn);
    }
    void menu(const juce::String& item)
    {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
    }
    void vary(const char* item, const char* path = "")
    {
        Mouse(editor->patchPanel->varyButton).click(5, 5);
        menus.chooseText(item, path);
    }
    ui::MultiPage& mixer() { return *dynamic_cast<ui::MultiPage*>(editor->page("MIXER")); }
    std::function<void()> restoring()
    {
        return [this] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); };
    }
    juce::String status() const { return editor->statusLine.getText(); }
    const std::string& name(int part) const { return proc->partRecords[static_cast<std::size_t>(part)].name; }

    // The restored state as it shows once it applied: part 1 edited, playing "Pad X".
    void expectRestoredPartOne()
    {
        EXPECT_EQ(proc->editedPart.load(), 0);
        EXPECT_TRUE(editor->topBar->partButtons[0]->on);
        EXPECT_EQ(name(0), "Pad X");
        EXPECT_FLOAT_EQ(value(kShape), 0.9f);
    }

    juce::MemoryBlock state;
    HeldChange held { *proc };
};

// Init, a paste, a variation from the history or a patch from the side panel, made on part 3 while
// the restore reads its files: part 3 keeps what the user put in, over the restored "Pad X", and
// part 1 keeps its restored "Pad X".
TEST_F(ActionsBehindARestore, WhatTheUserPutInStaysOnThePartTheUserActedOn)
{
    // Bell in both clipboards and in the history.
    proc->loadPatch(kActedOn, kBell);
    proc->setEditedPart(kActedOn);
    ticks(1);
    menu("Copy Patch");
    editor->showPage("MIXER");
    Mouse(mixer().copyPartButton).click(10, 10);
    editor->showPage("MAIN");
    vary("Subtle Variation");
    ASSERT_EQ(proc->variations.size(), 1u);
    const float variedShape = proc->variations[0].get(kShape);
    const float initShape = ParamLayout::get().def(kShape).defaultValue;
    auto libraryRow = [&](int index) {
        const auto& rows = editor->patchPanel->rows;
        return static_cast<int>(std::find(rows.begin(), rows.end(), index) - rows.begin());
    };

    struct Case {
        const char* action;
        std::function<void()> act;
        const char* name;
        float shape;
        const char* status;
    };
    const Case cases[] = {
        { "Init Patch", [&] { menu("Init Patch"); }, "Init Patch", initShape, "" },
        { "Paste Patch", [&] { menu("Paste Patch"); }, "Bell", 0.4f, "" },
        { "PASTE PART on MIXER",
          [&] {
              editor->showPage("MIXER");
              Mouse(mixer().pastePartButton).click(10, 10);
          },
          "Bell", 0.4f, "Pasted \"Bell\" into part 3" },
        { "a variation from the history", [&] { vary("Bell (Subtle Variation)", "History"); }, "Bell (Subtle Variation)",
          variedShape, "" },
        { "a patch from the side panel", [&] { editor->patchPanel->loadRow(libraryRow(kBell)); }, "Bell", 0.4f, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        leadOnPartThreeShown();

        held.hold(restoring());
        c.act();
        held.letGo();
        proc->timerCallback();

        EXPECT_EQ(name(kActedOn), c.name);
        EXPECT_FLOAT_EQ(value(kActedShape), c.shape);
        EXPECT_EQ(status(), c.status);
        expectRestoredPartOne();
    }
}

// Import Patch File, a new variation and Revert act only while the part still plays what it played
// when the user asked: the restore replaced it, so once the restore applies the restored "Pad X"
// stays in part 3, as it would had the restore applied before them.
TEST_F(ActionsBehindARestore, ImportVariationAndRevertLeaveTheRestoredPart)
{
    const juce::File imported = folders.root.getChildFile("Imported.orrpatch");
    ASSERT_TRUE(PatchIO::saveToFile(makePatch("Imported", "Keys", "User", {}, { { kShape, 0.6f } }), proc->multi, imported));

    struct Case {
        const char* action;
        std::function<void()> act;  // the restore is held when it ends
        const char* firstPlayed;    // what part 3 played before the restore applied
    };
    const Case cases[] = {
        { "Import Patch File, the restore arriving while the chooser is open",
          [&] {
              menu("Import Patch File...");
              held.hold(restoring());
              dialogs.answerFile(imported);
          },
          "Imported" },
        { "Import Patch File, the chooser opened after the restore arrived",
          [&] {
              held.hold(restoring());
              dialogs.queuedFiles.push_back(imported);
              menu("Import Patch File...");
          },
          "Imported" },
        { "a variation, the restore arriving while it is written",
          [&] {
              held.atNextFileWork = [&] { held.hold(restoring()); };
              vary("Subtle Variation");
          },
          "Lead (Subtle Variation)" },
        { "Revert",
          [&] {
              proc->uiSetParam(kActedShape, 0.3f);
              held.hold(restoring());
              Mouse(editor->patchPanel->revertButton).click(5, 5);
              EXPECT_FLOAT_EQ(value(kActedShape), 0.2f);
          },
          "Lead" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        leadOnPartThreeShown();

        c.act();
        EXPECT_EQ(name(kActedOn), c.firstPlayed);
        held.letGo();
        proc->timerCallback();

        EXPECT_EQ(name(kActedOn), "Pad X");
        EXPECT_FLOAT_EQ(value(kActedShape), 0.9f);
        expectRestoredPartOne();
    }
}

// A multi file chosen on MIXER or from the menu, overtaken by a state the host restores while the
// file is read: the restored state plays and keeps its name, and the status line says the multi
// was not loaded, not that it was.
TEST_F(ActionsBehindARestore, AMultiLoadTheRestoreOvertookIsNotReportedLoaded)
{
    proc->loadPatch(0, kBell);
    const juce::File file = PatchIO::userMultiFolder().getChildFile("Live/Set.orrmulti");
    ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords, file));

    struct Case {
        const char* entry;
        std::function<void()> open;
    };
    const Case cases[] = {
        { "LOAD MULTI on MIXER",
          [&] {
              editor->showPage("MIXER");
              Mouse(mixer().loadMultiButton).click(10, 10);
          } },
        { "Load Multi from the menu", [&] { menu("Load Multi..."); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        proc->loadPatch(0, kLead);
        ticks(1);
        editor->notify({});

        c.open();
        held.atNextFileWork = [&] { std::thread(restoring()).join(); };
        dialogs.answerFile(file);
        proc->timerCallback();

        EXPECT_EQ(status(), "Not loaded: the multi changed while \"Live/Set.orrmulti\" was read");
        EXPECT_EQ(name(0), "Pad X");
        EXPECT_FLOAT_EQ(value(kShape), 0.9f);
        EXPECT_EQ(proc->multiName, "New Multi");
    }
}

} // namespace
} // namespace orrery::test
