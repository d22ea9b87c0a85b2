// The MIXER page's multi and part actions inside the real editor, with the editor's windows
// answered by stand-ins: INIT MULTI, SAVE MULTI..., LOAD MULTI..., COPY PART and PASTE PART.
#include "engine/patch/PatchIO.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/pages/fx/FxPage.h"
#include "ui/pages/mixer/MultiPage.h"

namespace orrery::test {
namespace {

// Gives the flat store index of one of a part's mixer values. Parts count from 0 here and from 1
// in the texts, so mix(3, 0) belongs to part 4. Offset 0 goes back to 0.0 on a reset, which lets a
// test tell a reset value from one it wrote itself.
int mix(int part, int offset)
{
    return part * kParamsPerPart + kPartMixBase + offset;
}

class MultiActions : public EditorFixture {
protected:
    MultiActions() { editor->showPage("MIXER"); }

    // Looks the page up through the editor on each call, so it can't be used once a test has
    // called editor.reset().
    ui::MultiPage& page() { return *dynamic_cast<ui::MultiPage*>(editor->page("MIXER")); }
    void click(juce::Component& c) { Mouse(c).click(10, 10); }
    juce::String status() { return editor->statusLine.getText(); }
    void set(int index, float v) { store().set(index, v); }
};

TEST_F(MultiActions, InitMultiAsksFirstAndResetsOnlyWhenConfirmed)
{
    set(mix(3, 0), -9.0f);
    // The name is a second witness beside the value: a reset has to replace the part's record as
    // well as its parameters, and a Cancel has to leave both.
    proc->partRecords[3].name = "Kept";
    click(page().initMultiButton);
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions[0], "Init Multi: Reset all 8 parts, the mixer and the multi effects? [Init/Cancel]");
    // Answer 0 is Cancel and 1 is the action's own button, in this question and in the Replace
    // question further down.
    dialogs.answerConfirm(0);
    EXPECT_EQ(value(mix(3, 0)), -9.0f);
    EXPECT_EQ(proc->partRecords[3].name, "Kept");

    click(page().initMultiButton);
    dialogs.answerConfirm(1);
    EXPECT_EQ(value(mix(3, 0)), 0.0f);
    EXPECT_EQ(proc->partRecords[3].name, "Init Patch");
    EXPECT_EQ(status(), "Multi initialised");

    // An answer after the editor closed does nothing.
    click(page().initMultiButton);
    // The callback is copied while the question is open, so that it can still be called after the
    // editor is destroyed. The -9 written next is the probe: a reset by the late answer would turn
    // it into 0.
    auto late = dialogs.confirmAnswer;
    set(mix(3, 0), -9.0f);
    editor.reset();
    late(1);
    EXPECT_EQ(value(mix(3, 0)), -9.0f);
}

TEST_F(MultiActions, SaveAddsTheExtensionAndLoadRestoresTheMulti)
{
    const juce::File dir = folders.root.getChildFile("multis");
    ASSERT_TRUE(dir.createDirectory());
    set(mix(1, 0), -6.0f);
    set(mix(1, 5), 36.0f);
    proc->partRecords[1].name = "Warm Keys";

    struct Case {
        const char* typed;
        const char* written;
    };
    // The extension is appended to any name that doesn't end in it, not swapped for the one typed:
    // "Night.txt" becomes "Night.txt.orrmulti", while "Dawn.orrmulti" doesn't get a second one.
    const Case cases[] = { { "Evening", "Evening.orrmulti" }, { "Night.txt", "Night.txt.orrmulti" },
                           { "Dawn.orrmulti", "Dawn.orrmulti" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.queuedFiles.push_back(dir.getChildFile(c.typed));
        click(page().saveMultiButton);
        EXPECT_TRUE(dir.getChildFile(c.written).existsAsFile());
        EXPECT_EQ(status(), "Saved the multi to \"" + juce::String(c.written) + "\" in \"multis\"");
    }
    EXPECT_FALSE(dir.getChildFile("Night.txt").exists());
    EXPECT_EQ(dialogs.fileRequests.back().title, "Save Multi");
    EXPECT_TRUE(dialogs.fileRequests.back().save);
    // This is the request of the third save. The suggested name is still "My Multi", although two
    // saves under other names came before it.
    EXPECT_EQ(dialogs.fileRequests.back().initial.getFileName(), "My Multi.orrmulti");

    // Cancelled: nothing written, nothing said.
    const juce::String before = status();
    dialogs.queuedFiles.push_back(juce::File());
    click(page().saveMultiButton);
    EXPECT_EQ(status(), before);

    // A place that cannot be written is reported.
    const juce::File blocker = dir.getChildFile("not a folder");
    // A plain file takes the place of the target's folder, so the save has to fail. The message
    // quotes the name with its extension already added.
    ASSERT_TRUE(blocker.replaceWithText("x"));
    dialogs.queuedFiles.push_back(blocker.getChildFile("Inside"));
    click(page().saveMultiButton);
    EXPECT_EQ(status(), "Could not save the multi to \"Inside.orrmulti\" in \"not a folder\": a file stands where its folder should be");

    // Without this reset the values set at the top would still be in the store, and the checks
    // after the load would pass even if it read nothing.
    proc->resetMulti();
    ASSERT_EQ(value(mix(1, 0)), 0.0f);
    dialogs.queuedFiles.push_back(dir.getChildFile("Evening.orrmulti"));
    click(page().loadMultiButton);
    EXPECT_EQ(dialogs.fileRequests.back().title, "Load Multi");
    EXPECT_EQ(value(mix(1, 0)), -6.0f);
    EXPECT_EQ(value(mix(1, 5)), 36.0f);
    EXPECT_EQ(proc->partRecords[1].name, "Warm Keys");
    for (const PatchData& record : proc->partRecords)
        EXPECT_TRUE(record.values.empty());
    EXPECT_EQ(status(), "Loaded multi \"Evening\"");
    // A load that succeeds marks each part for silencing; the test of refused files checks that
    // the mark stays off there.
    for (const auto& part : proc->multi.parts)
        EXPECT_TRUE(part->silencePending());
}

TEST_F(MultiActions, SaveAsksBeforeReplacingAFile)
{
    const juce::File dir = folders.root.getChildFile("multis");
    ASSERT_TRUE(dir.createDirectory());
    const juce::File existing = dir.getChildFile("Live Set.orrmulti");
    // This marker text has no Part element and a written multi does, so the file's content tells a
    // kept file from a replaced one.
    ASSERT_TRUE(existing.replaceWithText("<OrreryMulti kept=\"1\"/>"));
    // A name unlike the file's makes the rename visible: it stays "Evening" after Cancel and
    // becomes "Live Set", the file name without its extension, after Replace.
    proc->multiName = "Evening";

    // "Live Set" typed without the extension names the file once the extension is added: the page asks.
    dialogs.queuedFiles.push_back(dir.getChildFile("Live Set"));
    click(page().saveMultiButton);
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions[0],
              "Save Multi: \"Live Set.orrmulti\" in \"multis\" already exists. Replace it? [Replace/Cancel]");
    // Cancel: the file stays, and the user's own choice says nothing.
    const juce::String statusBefore = status();
    dialogs.answerConfirm(0);
    EXPECT_EQ(existing.loadFileAsString(), "<OrreryMulti kept=\"1\"/>");
    EXPECT_EQ(status(), statusBefore);
    EXPECT_EQ(proc->multiName, "Evening");

    dialogs.queuedFiles.push_back(dir.getChildFile("Live Set"));
    click(page().saveMultiButton);
    dialogs.answerConfirm(1);
    EXPECT_NE(juce::XmlDocument::parse(existing)->getChildByName("Part"), nullptr);
    EXPECT_EQ(status(), "Saved the multi to \"Live Set.orrmulti\" in \"multis\"");
    EXPECT_EQ(proc->multiName, "Live Set");
    // One question for each of the two saves: confirming the replacement doesn't lead to another.
    EXPECT_EQ(dialogs.questions.size(), 2);
}

// Files of one name read apart in the question before a save replaces one (a Cancel says
// nothing): a file in a user folder by its path below it and the user folder's name (at the top
// too), one elsewhere (beside the user folders too) by its name and its folder's.
TEST_F(MultiActions, SaveNamesTheFileItWouldReplaceByWhereItLies)
{
    struct Case {
        const char* what;
        juce::File file;
        const char* shown;
    };
    const juce::File multis = PatchIO::userMultiFolder();
    const Case cases[] = {
        { "in a subfolder", multis.getChildFile("Live/Set.orrmulti"), "\"Live/Set.orrmulti\" in \"Multis\"" },
        { "in a subfolder's subfolder", multis.getChildFile("Studio/Old/Set.orrmulti"), "\"Studio/Old/Set.orrmulti\" in \"Multis\"" },
        { "at the top", multis.getChildFile("Set.orrmulti"), "\"Set.orrmulti\" in \"Multis\"" },
        { "in the patch folder", PatchIO::userPatchFolder().getChildFile("Keys/Set.orrmulti"), "\"Keys/Set.orrmulti\" in \"Patches\"" },
        { "beside the user folders", folders.product().getChildFile("Set.orrmulti"), "\"Set.orrmulti\" in \"Tessella\"" },
        { "elsewhere", folders.root.getChildFile("Exports/Set.orrmulti"), "\"Set.orrmulti\" in \"Exports\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.file.getParentDirectory().createDirectory());
        ASSERT_TRUE(c.file.replaceWithText("<OrreryMulti kept=\"1\"/>"));
        // Emptied on each round, so that a size of 1 and questions[0] speak of this case's file
        // alone.
        dialogs.questions.clear();
        dialogs.queuedFiles.push_back(c.file);
        click(page().saveMultiButton);
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_EQ(dialogs.questions[0], "Save Multi: " + juce::String(c.shown) + " already exists. Replace it? [Replace/Cancel]");
        const juce::String statusBefore = status();
        dialogs.answerConfirm(0);
        EXPECT_EQ(status(), statusBefore);
        EXPECT_EQ(c.file.loadFileAsString(), "<OrreryMulti kept=\"1\"/>");
    }
}

// The two files fail at different stages: the first is well-formed XML with another root element,
// the second can't be parsed at all. Values, names and the silencing mark must come through both
// untouched, so a load has to check the file before it changes anything.
TEST_F(MultiActions, FilesThatAreNotMultisAreRefusedWithNothingChanged)
{
    const juce::File foreign = folders.root.getChildFile("foreign.orrmulti");
    const juce::File broken = folders.root.getChildFile("broken.orrmulti");
    ASSERT_TRUE(foreign.replaceWithText("<?xml version=\"1.0\"?>\n<OrreryPatch><Part index=\"0\"/></OrreryPatch>"));
    ASSERT_TRUE(broken.replaceWithText("not xml at all"));
    set(mix(0, 0), -3.0f);
    proc->partRecords[0].name = "Mine";
    for (const juce::File& f : { foreign, broken }) {
        SCOPED_TRACE(f.getFileName());
        dialogs.queuedFiles.push_back(f);
        click(page().loadMultiButton);
        EXPECT_TRUE(status().startsWith("\"" + f.getFileName() + "\" ")) << status();
        EXPECT_EQ(value(mix(0, 0)), -3.0f);
        EXPECT_EQ(proc->partRecords[0].name, "Mine");
        EXPECT_FALSE(proc->multi.parts[0]->silencePending());
    }
}

TEST_F(MultiActions, CopyPartAndPastePartIntoAnotherPartWhateverTheLock)
{
    const int verb = fx::findFxTypeIndex("grand_verb");
    // The type parameter of the first slot in the part's rack 5. The index for part 4 below has
    // the same form with only the part factor changed, and slots[0] of racks[5] is where the
    // engine should then hold the effect.
    const int commonType = 1 * kParamsPerPart + kFxRackBase + 5 * kFxParamsPerRack;
    set(commonType, static_cast<float>(verb));
    set(1 * kParamsPerPart + kPatchParamBase, -4.0f);  // Patch Level of part 2
    proc->partRecords[1].name = "Glass Pad";
    proc->partRecords[1].category = "Pads";
    proc->partRecords[1].author = "Someone";
    proc->partRecords[1].filePath = PatchIO::userPatchFolder().getChildFile("Pads/Glass Pad.orrpatch").getFullPathName().toStdString();

    EXPECT_FALSE(page().pastePartButton.isEnabled());
    proc->editedPart = 4;
    // Calls the method directly because the button is disabled, so the method's own handling of an
    // empty copy is what gets tested.
    page().pastePart();  // nothing copied yet: nothing happens
    EXPECT_EQ(proc->partRecords[4].name, "Init Patch");

    proc->editedPart = 1;
    click(page().copyPartButton);
    EXPECT_EQ(status(), "Copied part 2 (Glass Pad)");
    EXPECT_TRUE(page().pastePartButton.isEnabled());

    proc->soundLock.fx = true;  // the patch lock protects the racks of ordinary loads
    proc->editedPart = 4;
    click(page().pastePartButton);
    EXPECT_EQ(value(4 * kParamsPerPart + kFxRackBase + 5 * kFxParamsPerRack), static_cast<float>(verb));
    EXPECT_EQ(value(4 * kParamsPerPart + kPatchParamBase), -4.0f);
    EXPECT_EQ(proc->partRecords[4].name, "Glass Pad");
    EXPECT_EQ(proc->partRecords[4].author, "Someone");
    EXPECT_EQ(proc->partRecords[4].filePath, proc->partRecords[1].filePath);  // so Revert finds the patch
    EXPECT_TRUE(proc->partRecords[4].values.empty());
    EXPECT_EQ(status(), "Pasted \"Glass Pad\" into part 5");
    // A type number in the store isn't enough: the paste must also have put an effect into the
    // engine's slot.
    ASSERT_NE(proc->multi.parts[4]->racks[5].slots[0].holder.load(), nullptr);

    // The copy can be pasted again, into any part.
    proc->editedPart = 6;
    click(page().pastePartButton);
    EXPECT_EQ(proc->partRecords[6].name, "Glass Pad");
}

TEST_F(MultiActions, EditFxOpensTheFxPageOnThatMultiRack)
{
    struct Case {
        int button;  // 0..3 aux, 4 master
        int rack;
    };
    // Racks of the multi follow the buttons with an offset of 6: aux button 0 opens rack 6, button
    // 2 rack 8 and the master, button 4, rack 10.
    for (const Case c : { Case { 2, 8 }, Case { 0, 6 }, Case { 4, 10 } }) {
        SCOPED_TRACE(c.rack);
        editor->showPage("MIXER");
        // The casts give both arms of the conditional one type, a reference to juce::Component,
        // which is what Mouse is handed.
        Mouse(c.button < 4 ? static_cast<juce::Component&>(*page().editFxButtons[static_cast<std::size_t>(c.button)])
                           : static_cast<juce::Component&>(page().editMasterFxButton))
            .click(10, 5);
        EXPECT_EQ(editor->currentPage, "FX");
        ticks(1);
        auto* fx = editor->page("FX");
        ASSERT_NE(fx, nullptr);
        // The rack request is used up once the FX page has taken it; -1 means that none is
        // waiting.
        EXPECT_EQ(editor->context.pendingFxRack, -1);
        EXPECT_EQ(dynamic_cast<ui::FxPage*>(fx)->currentRack, c.rack);
    }
}

} // namespace
} // namespace orrery::test
