// The user acts on a part, and the host chooses a program, while a state the host restores on its
// thread still reads its files: everything ends as if the changes had applied one at a time in
// the order they arrived. The user's action applies at once and, once the restore applies, again:
// into the part the user acted on, not the one the restored state edits, under the action's own
// condition, with the knobs turned after it; the host's program goes into the part the restored
// state edits. What cannot apply again says so in the status line. A multi load the restore
// overtakes says so.
#include "tests/ui/shell/BehindARestoreKit.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchFile.h"
#include "ui/pages/browser/BrowserPage.h"

#include <algorithm>
#include <thread>

namespace orrery::test {
namespace {

class ActionsBehindARestore : public BehindARestore {
protected:
    ui::BrowserPage& browser()
    {
        editor->showPage("BROWSER");
        return *dynamic_cast<ui::BrowserPage*>(editor->page("BROWSER"));
    }
    // A click on BROWSER's row of a library patch.
    void clickBrowserRow(int index)
    {
        ui::BrowserPage& page = browser();
        const auto at = std::find(page.rows.begin(), page.rows.end(), index);
        ASSERT_NE(at, page.rows.end());
        const int row = static_cast<int>(at - page.rows.begin());
        page.resultList.scrollToEnsureRowIsOnscreen(row);
        juce::Component* shown = page.resultList.getComponentForRowNumber(row);
        ASSERT_NE(shown, nullptr);
        Mouse(*shown).click(20.0f, 10.0f);
    }
};

// Init, a paste, a variation from the history or a patch from the side panel, made on part 3 while
// the restore reads its files: part 3 keeps what the user put in, over the restored "Pad X", and
// part 1 keeps its restored "Pad X".
TEST_F(ActionsBehindARestore, WhatTheUserPutInStaysOnThePartTheUserActedOn)
{
    const float variedShape = bellInTheClipboardsAndTheHistory();
    ASSERT_EQ(proc->variations.size(), 1u);
    const float initShape = ParamLayout::get().def(kShape).defaultValue;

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

// Paste, a variation from the history, a side-panel row (also under the oscillator lock, set on
// BROWSER), a patch clicked on BROWSER and MIXER's PASTE PART, on part 3 shown, while the restore
// reads its files: each goes into part 3, the part shown when the user clicked, under the lock the
// user saw, whether the restore applies after it or while it reads its own files (the restored
// state edits part 1 and locks nothing). A program the host chooses next goes into the part the
// restored state edits, part 1, and leaves what the user put into part 3.
TEST_F(ActionsBehindARestore, AnEditorLoadGoesIntoThePartShownWhenTheUserClicked)
{
    const float variedShape = bellInTheClipboardsAndTheHistory();
    struct Action {
        const char* what;
        std::function<void()> act;
        const char* name;
        float shape;
        const char* said;
    };
    const Action actions[] = {
        { "Paste Patch", [&] { menu("Paste Patch"); }, "Bell", 0.4f, "" },
        { "a variation from the history", [&] { vary("Bell (Subtle Variation)", "History"); }, "Bell (Subtle Variation)",
          variedShape, "" },
        { "a side-panel row", [&] { clickRow(kBell); }, "Bell", 0.4f, "" },
        { "a side-panel row under the oscillator lock",
          [&] {
              Mouse(*browser().lockToggles[0]).click(5.0f, 5.0f);
              ASSERT_TRUE(proc->soundLock.src);
              editor->showPage("MAIN");
              clickRow(kBell);
          },
          "Bell", 0.9f, "" },
        { "a patch clicked on BROWSER", [&] { clickBrowserRow(kBell); }, "Bell", 0.4f, "" },
        { "PASTE PART on MIXER",
          [&] {
              editor->showPage("MIXER");
              Mouse(mixer().pastePartButton).click(10, 10);
          },
          "Bell", 0.4f, "Pasted \"Bell\" into part 3" },
    };
    for (const bool duringItsFileWork : { false, true })
        for (const Action& a : actions) {
            SCOPED_TRACE(juce::String(a.what) + (duringItsFileWork ? ", the restore applying while it reads its files"
                                                                   : ", the restore applying after it"));
            leadOnPartThreeShown();
            Mouse(editor->patchPanel->lockButton).click(5, 5);
            menus.chooseText("Unlock All");

            held.hold(restoring());
            if (duringItsFileWork)
                held.atNextFileWork = [&] { held.letGo(); };
            a.act();
            held.atNextFileWork = nullptr;
            held.letGo();
            proc->timerCallback();

            EXPECT_EQ(name(kActedOn), a.name);
            EXPECT_FLOAT_EQ(value(kActedShape), a.shape);
            EXPECT_EQ(status(), a.said);
            expectRestoredPartOne();

            programFromAHostThread(kLead);
            proc->timerCallback();
            EXPECT_EQ(name(0), "Lead");
            EXPECT_EQ(proc->editedPart.load(), 0);
            EXPECT_EQ(name(kActedOn), a.name) << "the program leaves the part the user acted on";
            EXPECT_FLOAT_EQ(value(kActedShape), a.shape);
        }
}

// Import Patch File, a new variation and Revert act only while the part still plays what it played
// when the user asked: the restore replaced it, so once the restore applies the restored "Pad X"
// stays in part 3, as it would had the restore applied before them, and the status line says
// that what played for a while was taken back.
TEST_F(ActionsBehindARestore, ImportVariationAndRevertLeaveTheRestoredPart)
{
    const juce::File imported = folders.root.getChildFile("Imported.orrpatch");
    ASSERT_TRUE(PatchIO::saveToFile(makePatch("Imported", "Keys", "User", {}, { { kShape, 0.6f } }), proc->multi, imported));

    struct Case {
        const char* action;
        std::function<void()> act;  // the restore is held when it ends
        const char* firstPlayed;    // what part 3 played before the restore applied
        const char* said;
    };
    const Case cases[] = {
        { "Import Patch File, the restore arriving while the chooser is open",
          [&] {
              menu("Import Patch File...");
              held.hold(restoring());
              dialogs.answerFile(imported);
          },
          "Imported", "Not imported: a restore replaced Part 3 while the file was chosen" },
        { "Import Patch File, the chooser opened after the restore arrived",
          [&] {
              held.hold(restoring());
              dialogs.queuedFiles.push_back(imported);
              menu("Import Patch File...");
          },
          "Imported", "Not imported: a restore replaced Part 3 while the file was chosen" },
        { "a variation, the restore arriving while it is written",
          [&] {
              held.atNextFileWork = [&] { held.hold(restoring()); };
              vary("Subtle Variation");
          },
          "Lead (Subtle Variation)",
          "Not varied: a restore replaced Part 3 while \"Lead (Subtle Variation)\" was written; it is in the history" },
        { "Revert",
          [&] {
              proc->uiSetParam(kActedShape, 0.3f);
              held.hold(restoring());
              Mouse(editor->patchPanel->revertButton).click(5, 5);
              EXPECT_FLOAT_EQ(value(kActedShape), 0.2f);
          },
          "Lead", "Not reverted: a restore replaced Part 3 while its saved patch was read" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        leadOnPartThreeShown();

        c.act();
        EXPECT_EQ(name(kActedOn), c.firstPlayed);
        EXPECT_EQ(status(), "");
        held.letGo();
        proc->timerCallback();

        EXPECT_EQ(name(kActedOn), "Pad X");
        EXPECT_FLOAT_EQ(value(kActedShape), 0.9f);
        EXPECT_EQ(status(), c.said);
        expectRestoredPartOne();
    }
}

// The host restores a state, then chooses program "Bell" on another of its threads: Bell goes into
// the part the restored state edits (part 1, which the editor then shows, and whose program the
// host reads back), and part 3 keeps its restored "Pad X", whether the restore applied before
// Bell arrived or still read its files when Bell came.
TEST_F(ActionsBehindARestore, AProgramChosenAfterARestoreGoesIntoThePartTheRestoredStateShows)
{
    for (const bool stillReading : { false, true }) {
        SCOPED_TRACE(stillReading ? "the restore still reading its files" : "the restore applied before Bell arrived");
        leadOnPartThreeShown();

        if (stillReading)
            held.hold(restoring());
        else
            std::thread(restoring()).join();
        programFromAHostThread(kBell);
        held.letGo();
        proc->timerCallback();

        EXPECT_EQ(proc->editedPart.load(), 0);
        EXPECT_TRUE(editor->topBar->partButtons[0]->on);
        EXPECT_EQ(editor->shownRecord.name, "Bell");
        EXPECT_EQ(name(0), "Bell");
        EXPECT_FLOAT_EQ(value(kShape), 0.4f);
        EXPECT_EQ(proc->getCurrentProgram(), kBell);
        EXPECT_EQ(name(kActedOn), "Pad X");
        EXPECT_FLOAT_EQ(value(kActedShape), 0.9f);
        EXPECT_EQ(status(), "");
    }
}

// Two actions on part 3 behind one restore: a paste (of "Bell" turned to 0.6), Init, a side-panel
// row or the host's program change, then a variation, an import or Revert of what that put in. Once
// the restore applies, part 3 plays what the second action made of the first, as it did before the
// restore applied. Only the program, which the restored state sends to part 1, takes the second
// action's ground away: part 3 plays its restored "Pad X" and the status line says why.
TEST_F(ActionsBehindARestore, AnActionOnWhatAnEarlierActionPutInStaysAfterTheRestore)
{
    const juce::File imported = folders.root.getChildFile("Imported.orrpatch");
    ASSERT_TRUE(PatchIO::saveToFile(makePatch("Imported", "Keys", "User", {}, { { kShape, 0.65f } }), proc->multi, imported));
    // "Bell" at 0.6 in the clipboard: a paste that Revert takes back to the saved 0.4.
    proc->loadPatch(kActedOn, kBell);
    proc->setEditedPart(kActedOn);
    proc->uiSetParam(kActedShape, 0.6f);
    ticks(1);
    menu("Copy Patch");

    struct First {
        const char* action;
        std::function<void()> act;
        bool program;  // the host's, which the restored state sends to part 1
    };
    const First firsts[] = {
        { "Paste Patch", [&] { menu("Paste Patch"); }, false },
        { "Init Patch", [&] { menu("Init Patch"); }, false },
        { "a side-panel row", [&] { editor->patchPanel->loadRow(libraryRow(kBell)); }, false },
        { "a program from the host", [&] { programFromAHostThread(kBell); }, true },
    };
    struct Second {
        const char* action;
        std::function<void()> act;
        juce::String ifTakenBack;
    };
    const Second seconds[] = {
        { "Subtle Variation", [&] { vary("Subtle Variation"); },
          "Not varied: a restore replaced Part 3 while \"Bell (Subtle Variation)\" was written; it is in the history" },
        { "Import Patch File",
          [&] {
              menu("Import Patch File...");
              dialogs.answerFile(imported);
          },
          "Not imported: a restore replaced Part 3 while the file was chosen" },
        { "Revert", [&] { Mouse(editor->patchPanel->revertButton).click(5, 5); },
          "Not reverted: a restore replaced Part 3 while its saved patch was read" },
    };
    for (const First& first : firsts)
        for (const Second& second : seconds) {
            if (std::string(first.action) == "Init Patch" && std::string(second.action) == "Revert")
                continue;  // "Init Patch" has no saved patch to go back to
            SCOPED_TRACE(juce::String(first.action) + ", then " + second.action);
            leadOnPartThreeShown();

            held.hold(restoring());
            first.act();
            ticks(1);
            second.act();
            ASSERT_EQ(status(), "");
            const std::string made = name(kActedOn);
            const float madeShape = value(kActedShape);
            ASSERT_NE(made, "Lead");
            held.letGo();
            proc->timerCallback();

            if (first.program) {
                EXPECT_EQ(name(kActedOn), "Pad X");
                EXPECT_FLOAT_EQ(value(kActedShape), 0.9f);
                EXPECT_EQ(status(), second.ifTakenBack);
                EXPECT_EQ(name(0), "Bell");
            } else {
                EXPECT_EQ(name(kActedOn), made);
                EXPECT_FLOAT_EQ(value(kActedShape), madeShape);
                EXPECT_EQ(status(), "");
                expectRestoredPartOne();
            }
        }
}

// The user turns layer A's shape of what they just put into part 3 to 0.7 on its knob (on LAYER
// A); once the restore applies, part 3 plays what they put in at 0.7, not at the shape it came with.
TEST_F(ActionsBehindARestore, AKnobTurnedAfterAnActionStaysOnceTheRestoreApplies)
{
    proc->loadPatch(kActedOn, kBell);
    proc->setEditedPart(kActedOn);
    ticks(1);
    menu("Copy Patch");
    struct Case {
        const char* action;
        std::function<void()> act;
        const char* name;
    };
    const Case cases[] = {
        { "Paste Patch", [&] { menu("Paste Patch"); }, "Bell" },
        { "Init Patch", [&] { menu("Init Patch"); }, "Init Patch" },
        { "a side-panel row", [&] { editor->patchPanel->loadRow(libraryRow(kBell)); }, "Bell" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        leadOnPartThreeShown();

        held.hold(restoring());
        c.act();
        ticks(1);
        turn("LAYER A", kActedShape, 0.7f);
        held.letGo();
        proc->timerCallback();

        EXPECT_EQ(name(kActedOn), c.name);
        EXPECT_FLOAT_EQ(value(kActedShape), 0.7f);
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
