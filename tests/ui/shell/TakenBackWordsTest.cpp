// What the status line says of the user's actions when a change that arrived before them applies
// after them: the change that took one back by name, one refused that applies after all once that
// change gives its part back, and a load refused while too many wait behind a change that still
// reads its files. Such words show while they are fresh: an editor opened long after does not
// show them.
#include "tests/ui/shell/BehindARestoreKit.h"

#include "engine/patch/PatchFile.h"
#include "engine/processor/ArrivalOrder.h"

namespace orrery::test {
namespace {

class TakenBackWords : public BehindARestore {};

// The host chooses program "Bell" on a thread of its own, which reads its files while the user
// makes a variation of part 3, imports a patch file into it or reverts it: the program arrived
// first, so once it applies it goes into part 3, the part the session edited where it arrived, and
// the user's action is taken back (a knob turned before Revert stays, on "Bell"). The status line
// names the program as what replaced the part.
TEST_F(TakenBackWords, AnActionTakenBackNamesTheChangeThatReplacedItsPart)
{
    const juce::File imported = folders.root.getChildFile("Imported.orrpatch");
    ASSERT_TRUE(PatchIO::saveToFile(makePatch("Imported", "Keys", "User", {}, { { kShape, 0.6f } }), proc->multi, imported));
    struct Case {
        const char* action;
        std::function<void()> act;
        const char* firstPlayed;  // what part 3 played until the program applied
        float shape;              // part 3's shape then: "Bell"'s, or the user's knob turned after the program
        const char* said;
    };
    const Case cases[] = {
        { "a variation", [&] { vary("Subtle Variation"); }, "Lead (Subtle Variation)", 0.4f,
          "Not varied: a program change replaced Part 3 while \"Lead (Subtle Variation)\" was written; it is in the "
          "history" },
        { "Import Patch File",
          [&] {
              dialogs.queuedFiles.push_back(imported);
              menu("Import Patch File...");
          },
          "Imported", 0.4f, "Not imported: a program change replaced Part 3 while the file was chosen" },
        { "Revert",
          [&] {
              turn("LAYER A", kActedShape, 0.3f);
              Mouse(editor->patchPanel->revertButton).click(5, 5);
              EXPECT_FLOAT_EQ(value(kActedShape), 0.2f);
          },
          "Lead", 0.3f, "Not reverted: a program change replaced Part 3 while its saved patch was read" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        leadOnPartThreeShown();

        held.hold([this] { proc->setCurrentProgram(kBell); });
        c.act();
        EXPECT_EQ(name(kActedOn), c.firstPlayed);
        EXPECT_EQ(status(), "");
        held.letGo();
        proc->timerCallback();

        EXPECT_EQ(name(kActedOn), "Bell");
        EXPECT_FLOAT_EQ(value(kActedShape), c.shape);
        EXPECT_EQ(proc->getCurrentProgram(), kBell);
        EXPECT_EQ(status(), c.said);
        EXPECT_EQ(name(0), "Lead");
    }
}

// While the restore reads its files the user resets part 3 (Init Patch) and makes a variation of
// it; while the variation is written the host chooses program "Bell", which goes into part 3, so
// the variation is refused. Once the restore applies, it sends the program to part 1, the part it
// edits, and part 3 plays "Init Patch" again: the variation applies after all, and the status line
// says so once the words said at the click had their time.
TEST_F(TakenBackWords, ARefusedActionAppliesAfterAllWhenTheRestoreGivesItsPartBack)
{
    useTestClock();
    leadOnPartThreeShown();
    held.hold(restoring());
    menu("Init Patch");
    ticks(1);
    held.atNextFileWork = [&] { programFromAHostThread(kBell); };
    vary("Subtle Variation");
    EXPECT_EQ(status(), "Not varied: Part 3 changed while \"Init Patch (Subtle Variation)\" was written; it is in the history");
    ticks(1);
    EXPECT_EQ(name(kActedOn), "Bell");
    held.letGo();
    proc->timerCallback();

    now += ui::OrreryEditor::kNoticeReadMs;  // the user's words had their time
    ticks(1);
    EXPECT_EQ(status(), "Varied after all: a restore put back what Part 3 played");
    EXPECT_EQ(name(kActedOn), "Init Patch (Subtle Variation)");
    EXPECT_EQ(name(0), "Bell");
    EXPECT_EQ(proc->editedPart.load(), 0);
}

// A variation of part 3 made while the restore reads its files; the editor is closed, and the
// restore applies and takes the variation back. An editor opened a second later says why; one
// opened a minute later shows nothing of it.
TEST_F(TakenBackWords, AnEditorOpenedLongAfterShowsNoOldWords)
{
    struct Case {
        const char* opened;
        bool late;
        const char* said;
    };
    const Case cases[] = {
        { "a second later", false,
          "Not varied: a restore replaced Part 3 while \"Lead (Subtle Variation)\" was written; it is in the history" },
        { "a minute later", true, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        useTestClock();
        leadOnPartThreeShown();
        held.hold(restoring());
        vary("Subtle Variation");
        ASSERT_EQ(name(kActedOn), "Lead (Subtle Variation)");
        editor.reset();

        // The words are made as the restore applies, at `now` on the test's clock.
        held.letGo();
        now += c.late ? 60000u : 1000u;
        reopen();
        useTestClock();
        proc->timerCallback();

        EXPECT_EQ(name(kActedOn), "Pad X");
        EXPECT_EQ(status(), c.said);
        EXPECT_EQ(editor->statusLine.isVisible(), !c.late);
    }
}

// While the restore reads its files, as many part loads as may wait behind it wait already (into
// part 2). The user's next load into part 3 (a side-panel row, a paste, MIXER's paste, Init Patch,
// a variation) is refused: part 3 keeps what it plays, and the status line says why. Once the
// restore is in, nothing waits, and the same action loads.
TEST_F(TakenBackWords, ALoadPastWhatMayWaitBehindARestoreIsRefusedInWords)
{
    bellInTheClipboardsAndTheHistory();
    const int bound = static_cast<int>(ArrivalOrder::kMaxKeptChanges);
    const juce::String waiting = " - " + juce::String(bound) + " changes already wait for one that arrived before them and still reads its files";
    struct Case {
        const char* action;
        std::function<void()> act;
        juce::String said;
        const char* loaded;  // what part 3 plays when the action is made again with nothing waiting
    };
    const Case cases[] = {
        { "a side-panel row", [&] { clickRow(kBell); }, "Not loaded: Part 3" + waiting, "Bell" },
        { "Paste Patch", [&] { menu("Paste Patch"); }, "Not loaded: Part 3" + waiting, "Bell" },
        { "PASTE PART on MIXER",
          [&] {
              editor->showPage("MIXER");
              Mouse(mixer().pastePartButton).click(10, 10);
          },
          "Not loaded: Part 3" + waiting, "Bell" },
        { "Init Patch", [&] { menu("Init Patch"); }, "Not reset: Part 3" + waiting, "Init Patch" },
        { "a variation", [&] { vary("Subtle Variation"); }, "Not varied: Part 3" + waiting, "Pad X (Subtle Variation)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        leadOnPartThreeShown();

        held.hold(restoring());
        for (int i = 0; i < bound; ++i)
            proc->loadPatch(1, i % 2 == 0 ? kBell : kLead);
        c.act();
        ticks(1);
        EXPECT_EQ(status(), c.said);
        EXPECT_EQ(name(kActedOn), "Lead");
        EXPECT_FLOAT_EQ(value(kActedShape), 0.2f);
        held.letGo();
        proc->timerCallback();

        EXPECT_EQ(name(kActedOn), "Pad X");
        EXPECT_EQ(name(1), "Lead") << "the loads that waited are in";
        editor->notify({});
        Mouse(*editor->topBar->partButtons[kActedOn]).click(5, 5);
        c.act();
        ticks(1);
        EXPECT_EQ(name(kActedOn), c.loaded);
        EXPECT_EQ(status(), c.action == std::string("PASTE PART on MIXER") ? juce::String("Pasted \"Bell\" into part 3") : "");
    }
}

} // namespace
} // namespace orrery::test
