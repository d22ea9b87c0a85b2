// The utility menu's patch and multi actions and the save-patch dialog, through the menu, the
// file choosers and the form as a user answers them.
#include "tests/ui/shell/EditorTestKit.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/voice/LayerOffsets.h"
#include "tests/support/SpecialFiles.h"
#include "ui/pages/arp/ArpIO.h"
#include "ui/pages/arp/ArpPage.h"
#include "ui/pages/mixer/MultiPage.h"

namespace orrery::test {
namespace {

// A marker in the oscillator group (which the patch lock's `src` flag protects) and the level.
constexpr int kShape = layerparam::shape;
constexpr int kLevel = layerparam::level;

juce::MemoryBlock bytesOf(const juce::File& f)
{
    juce::MemoryBlock b;
    return f.loadFileAsData(b) ? b : juce::MemoryBlock();
}

// The files in `folder` of that name, letter case ignored, in name order.
juce::StringArray filesNamedLike(const juce::File& folder, const juce::String& name)
{
    juce::StringArray found;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFiles, false))
        if (f.getFileName().equalsIgnoreCase(name))
            found.add(f.getFileName());
    found.sort(false);
    return found;
}

class PatchActions : public EditorFixture {
protected:
    int at(int part, int offset) const { return part * kParamsPerPart + offset; }
    void menu(const juce::String& item)
    {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
    }
    PatchData& record(int part) { return proc->partRecords[static_cast<std::size_t>(part)]; }
    juce::StringArray panelRows() const
    {
        juce::StringArray rows;
        for (int r = 0; r < editor->patchPanel->getNumRows(); ++r)
            rows.add(editor->patchPanel->rowText(r));
        return rows;
    }
    // The names the ARP page's pattern menu lists under "User Patterns".
    juce::StringArray userPatternNames()
    {
        Mouse(*dynamic_cast<ui::ArpPage*>(editor->page("ARP"))->patternsButton).click(5, 5);
        juce::StringArray names;
        for (const MenuEntry& e : menus.entries())
            if (e.path == "User Patterns")
                names.add(e.text);
        menus.dismiss();
        return names;
    }
};

TEST_F(PatchActions, InitPatchResetsOnlyTheEditedPart)
{
    proc->uiSetParam(at(2, kShape), 0.8f);
    proc->uiSetParam(at(0, kShape), 0.7f);
    record(2).name = "Something";
    proc->editedPart.store(2);
    menu("Init Patch");
    EXPECT_FLOAT_EQ(value(at(2, kShape)), ParamLayout::get().def(at(2, kShape)).defaultValue);
    EXPECT_FLOAT_EQ(value(at(0, kShape)), 0.7f);
    EXPECT_EQ(record(2).name, "Init Patch");
    EXPECT_EQ(record(2).category, "Uncategorized");
    EXPECT_EQ(record(2).library, "User");
}

TEST_F(PatchActions, CopyAndPasteCarrySoundAndNameWhateverTheLock)
{
    proc->uiSetParam(at(0, kShape), 0.8f);
    proc->uiSetParam(at(0, kLevel), -20.0f);
    record(0).name = "Warm Pad";
    record(0).category = "Pads";
    record(0).tags = { "warm" };
    menu("Copy Patch");

    proc->soundLock.src = true;  // set in the side panel; paste ignores it
    proc->editedPart.store(2);
    menu("Paste Patch");
    EXPECT_FLOAT_EQ(value(at(2, kShape)), 0.8f);
    EXPECT_FLOAT_EQ(value(at(2, kLevel)), -20.0f);
    EXPECT_EQ(record(2).name, "Warm Pad");
    EXPECT_EQ(record(2).category, "Pads");
    EXPECT_EQ(record(2).tags, std::vector<std::string> { "warm" });
    EXPECT_TRUE(record(2).values.empty());
    EXPECT_FLOAT_EQ(value(at(0, kShape)), 0.8f);  // the source part is unchanged
    // The clipboard stays for other parts.
    proc->editedPart.store(5);
    menu("Paste Patch");
    EXPECT_FLOAT_EQ(value(at(5, kShape)), 0.8f);
}

TEST_F(PatchActions, ImportLandsInThePartEditedWhenTheActionBegan)
{
    PatchData patch;
    patch.name = "Imported";
    patch.category = "Keys";
    patch.set(kShape, 0.9f);
    const juce::File file = folders.root.getChildFile("Imported.orrpatch");
    ASSERT_TRUE(PatchIO::saveToFile(patch, proc->multi, file));

    proc->soundLock.src = true;
    proc->editedPart.store(1);
    menu("Import Patch File...");
    ASSERT_EQ(dialogs.fileRequests.back().title, "Import Patch");
    EXPECT_EQ(dialogs.fileRequests.back().initial, PatchIO::userPatchFolder());
    EXPECT_EQ(dialogs.fileRequests.back().pattern, "*.orrpatch");
    EXPECT_FALSE(dialogs.fileRequests.back().save);
    proc->editedPart.store(3);  // the user switches parts while the chooser is open
    dialogs.answerFile(file);
    EXPECT_FLOAT_EQ(value(at(1, kShape)), 0.9f);
    EXPECT_EQ(record(1).name, "Imported");
    EXPECT_EQ(record(1).category, "Keys");
    EXPECT_TRUE(record(1).values.empty());
    EXPECT_NE(record(3).name, "Imported");

    // A file that is not a patch changes nothing and says why.
    const juce::File foreign = folders.root.getChildFile("foreign.orrpatch");
    ASSERT_TRUE(foreign.replaceWithText("<OrreryMulti/>"));
    dialogs.queuedFiles.push_back(foreign);
    menu("Import Patch File...");
    EXPECT_EQ(record(3).name, "Init Patch");
    EXPECT_TRUE(editor->statusLine.getText().isNotEmpty());
    // Cancelled: nothing.
    dialogs.queuedFiles.push_back({});
    menu("Import Patch File...");
    EXPECT_EQ(record(3).name, "Init Patch");
}

TEST_F(PatchActions, ExportWritesThePartAsItWasWhenTheActionBegan)
{
    proc->uiSetParam(at(1, kShape), 0.6f);
    record(1).name = "Warm Pad";
    record(1).category = "Pads";
    proc->editedPart.store(1);
    menu("Export Patch File...");
    const auto& request = dialogs.fileRequests.back();
    EXPECT_EQ(request.title, "Export Patch");
    EXPECT_EQ(request.initial, PatchIO::userPatchFolder().getChildFile("Warm Pad.orrpatch"));
    EXPECT_TRUE(request.save);
    proc->editedPart.store(4);
    dialogs.answerFile(folders.root.getChildFile("my.txt"));

    // The name typed is kept whole: ".txt" is part of it.
    const juce::File written = folders.root.getChildFile("my.txt.orrpatch");
    ASSERT_TRUE(written.existsAsFile());
    EXPECT_FALSE(folders.root.getChildFile("my.txt").exists());
    PatchData back;
    ASSERT_TRUE(PatchIO::loadFromFile(written, proc->multi, back));
    EXPECT_EQ(back.name, "Warm Pad");
    EXPECT_EQ(back.category, "Pads");
    EXPECT_FLOAT_EQ(back.get(kShape), 0.6f);
}

TEST_F(PatchActions, MultisAreSavedLoadedAndReset)
{
    proc->uiSetParam(kGlobalBase, -7.0f);
    menu("Save Multi...");
    EXPECT_EQ(dialogs.fileRequests.back().initial, PatchIO::userMultiFolder().getChildFile("New Multi.orrmulti"));
    dialogs.answerFile(PatchIO::userMultiFolder().getChildFile("Live Set"));
    EXPECT_TRUE(PatchIO::userMultiFolder().getChildFile("Live Set.orrmulti").existsAsFile());
    EXPECT_EQ(proc->multiName, "Live Set");

    menu("Init Multi");
    EXPECT_EQ(proc->multiName, "New Multi");
    for (const PatchData& r : proc->partRecords)
        EXPECT_EQ(r.name, "Init Patch");
    EXPECT_FLOAT_EQ(value(kGlobalBase), 0.0f);

    menu("Load Multi...");
    dialogs.answerFile(PatchIO::userMultiFolder().getChildFile("Live Set.orrmulti"));
    EXPECT_EQ(proc->multiName, "Live Set");
    EXPECT_FLOAT_EQ(value(kGlobalBase), -7.0f);

    // A write that fails keeps the name and says so.
    const juce::File blocked = folders.root.getChildFile("blocked");
    ASSERT_TRUE(blocked.replaceWithText("a file, not a folder"));
    menu("Save Multi...");
    dialogs.answerFile(blocked.getChildFile("Other.orrmulti"));
    EXPECT_EQ(proc->multiName, "Live Set");
    EXPECT_EQ(editor->statusLine.getText(),
              "Could not save the multi to \"Other.orrmulti\" in \"blocked\": a file stands where its folder should be");
}

// "Live Set" typed without its extension names an existing "Live Set.orrmulti" once the extension
// is added: the editor asks first. Cancel leaves the file byte for byte and says so, an answer
// after the editor closed writes nothing, Replace writes it.
TEST_F(PatchActions, SavingOverAnotherFileByItsBareNameAsksFirst)
{
    struct Case {
        const char* item;
        const char* title;
        juce::File folder;
        const char* extension;
    };
    const Case cases[] = { { "Save Multi...", "Save Multi", PatchIO::userMultiFolder(), ".orrmulti" },
                           { "Export Patch File...", "Export Patch", PatchIO::userPatchFolder(), ".orrpatch" } };
    const char kept[] = "kept\r\n\x01 as it was";
    const juce::MemoryBlock keptBytes(kept, sizeof(kept));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const juce::File existing = c.folder.getChildFile(juce::String("Live Set") + c.extension);
        ASSERT_TRUE(existing.getParentDirectory().createDirectory());
        ASSERT_TRUE(existing.replaceWithData(kept, sizeof(kept)));
        proc->multiName = "Evening";

        menu(c.item);
        dialogs.answerFile(c.folder.getChildFile("Live Set"));
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_EQ(dialogs.questions[0], juce::String(c.title) + ": \"Live Set" + c.extension + "\" in \"" + c.folder.getFileName()
                                            + "\" already exists. Replace it? [Replace/Cancel]");
        dialogs.questions.clear();
        const juce::String statusBefore = editor->statusLine.getText();
        dialogs.answerConfirm(0);
        EXPECT_EQ(bytesOf(existing), keptBytes);
        EXPECT_EQ(editor->statusLine.getText(), statusBefore) << "Cancel is the user's own choice: nothing is said";
        EXPECT_EQ(proc->multiName, "Evening");

        // An answer after the editor closed writes nothing.
        menu(c.item);
        dialogs.answerFile(c.folder.getChildFile("Live Set"));
        auto late = std::exchange(dialogs.confirmAnswer, nullptr);
        dialogs.questions.clear();
        reopen();
        late(1);
        EXPECT_EQ(bytesOf(existing), keptBytes);

        // Replace: the file is written.
        menu(c.item);
        dialogs.answerFile(c.folder.getChildFile("Live Set"));
        ASSERT_EQ(dialogs.questions.size(), 1);
        dialogs.questions.clear();
        dialogs.answerConfirm(1);
        PatchData back;
        EXPECT_TRUE(c.extension == juce::String(".orrmulti") ? juce::XmlDocument::parse(existing)->hasTagName("OrreryMulti")
                                                             : PatchIO::loadFromFile(existing, proc->multi, back));

        // The file picked with its extension is asked about the same way; a name no file has is not.
        menu(c.item);
        dialogs.answerFile(existing);
        ASSERT_EQ(dialogs.questions.size(), 1);
        dialogs.questions.clear();
        dialogs.answerConfirm(1);
        menu(c.item);
        dialogs.answerFile(c.folder.getChildFile("Dawn"));
        EXPECT_TRUE(dialogs.questions.isEmpty());
        EXPECT_TRUE(c.folder.getChildFile(juce::String("Dawn") + c.extension).existsAsFile());
    }
}

TEST_F(PatchActions, RescanOpenFolderAndAbout)
{
    PatchData p;
    p.name = "From Outside";
    ASSERT_TRUE(PatchIO::saveToFile(p, proc->multi, PatchIO::userPatchFolder().getChildFile("Keys/From Outside.orrpatch")));
    EXPECT_EQ(proc->library->findByName("From Outside"), -1);
    menu("Rescan User Patches");
    EXPECT_GE(proc->library->findByName("From Outside"), 0);

    menu("Open User Folder");
    ASSERT_EQ(dialogs.revealed.size(), 1);
    EXPECT_EQ(dialogs.revealed[0], PatchIO::userDataFolder());

    menu("About Tessella");
    ASSERT_EQ(dialogs.messages.size(), 1);
    const juce::String about = dialogs.messages[0];
    EXPECT_TRUE(about.startsWith("Tessella: Tessella 1.0.3\n")) << about;
    EXPECT_TRUE(about.contains("Hybrid synthesizer / sampler ")) << about;
    EXPECT_TRUE(about.contains(juce::String(proc->library->size()) + " patches, 644 DSP waveforms, ")) << about;
    EXPECT_TRUE(about.contains(" sample sources, 92 FX units, 68 filter types.")) << about;
}

// ---- names typed in a save chooser -------------------------------------------------------------

// Every save through a chooser (Save Multi in the utility menu and on MIXER, Export Patch File,
// the ARP pattern save) keeps the name typed: a dot is part of it, the extension is added unless
// the name already ends with it (typed in any letter case, it is written in lower case), trailing
// spaces and dots go, in front of a typed extension too. A file that would be replaced is asked
// about once, by exactly its name and the name of its folder (these lie outside the user
// folders), never its full path; Cancel keeps it and says so in the same words. A name as long as
// a file system allows (255 bytes) saves; one byte more is refused before anything is written.
TEST_F(PatchActions, SavesThroughAChooserKeepTheNameTypedAndAskAboutTheFileWritten)
{
    struct Action {
        const char* what;
        const char* title;
        const char* extension;
        std::function<void()> start;
        std::function<juce::String()> nameKept;  // the multi's or the pattern's name; null for an export
    };
    auto* arp = dynamic_cast<ui::ArpPage*>(editor->page("ARP"));
    auto* mixer = dynamic_cast<ui::MultiPage*>(editor->page("MIXER"));
    const Action actions[] = {
        { "Save Multi...", "Save Multi", ".orrmulti", [this] { menu("Save Multi..."); }, [this] { return proc->multiName; } },
        { "SAVE MULTI...", "Save Multi", ".orrmulti",
          [this, mixer] {
              editor->showPage("MIXER");
              Mouse(mixer->saveMultiButton).click(10, 10);
          },
          [this] { return proc->multiName; } },
        { "Export Patch File...", "Export Patch", ".orrpatch", [this] { menu("Export Patch File..."); }, nullptr },
        { "Save Pattern...", "Save Arp Pattern", ".xml",
          [this, arp] {
              editor->showPage("ARP");
              Mouse(*arp->saveButton).click(5, 5);
          },
          [arp] { return arp->patternName; } },
    };
    // "@" stands for the action's extension, "^" for it in capitals.
    struct Case {
        const char* typed;
        const char* present;  // a file there before, or null
        const char* written;
        const char* name;
        bool asks;
    };
    const Case cases[] = {
        { "Set v1.2", nullptr, "Set v1.2@", "Set v1.2", false },
        { "Mix 2.5", "Mix 2@", "Mix 2.5@", "Mix 2.5", false },
        { "X@.bak", nullptr, "X@.bak@", "X@.bak", false },
        { "X^", nullptr, "X@", "X", false },
        { "Dots. . ..", nullptr, "Dots@", "Dots", false },
        { "Live Set ", "Live Set@", "Live Set@", "Live Set", true },
        { "Mix 2@", "Mix 2@", "Mix 2@", "Mix 2", true },  // an existing file picked in the chooser
        // Only the name in front of the proposed extension edited.
        { "Live Set @", "Live Set@", "Live Set@", "Live Set", true },
        { "Live Set.@", "Live Set@", "Live Set@", "Live Set", true },
        { "Live Set. .^", "Live Set@", "Live Set@", "Live Set", true },
        { "Late . ^ ", nullptr, "Late@", "Late", false },
    };
    const char kept[] = "kept\r\n\x01 as it was";
    const juce::MemoryBlock keptBytes(kept, sizeof(kept));
    int folderNumber = 0;
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        const juce::String extension(a.extension);
        const auto expand = [&extension](const char* text) {
            return juce::String(text).replace("@", extension).replace("^", extension.toUpperCase());
        };
        const juce::File folder = folders.root.getChildFile("saves " + juce::String(++folderNumber));
        ASSERT_TRUE(folder.createDirectory());
        juce::StringArray expectedFiles;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            const juce::File written = folder.getChildFile(expand(c.written));
            if (c.present != nullptr) {
                ASSERT_TRUE(folder.getChildFile(expand(c.present)).replaceWithData(kept, sizeof(kept)));
                expectedFiles.addIfNotAlreadyThere(expand(c.present));
            }
            expectedFiles.addIfNotAlreadyThere(expand(c.written));
            dialogs.questions.clear();
            if (c.asks) {
                // Cancel: the file stays byte for byte, and nothing is said of the user's own
                // choice; the question named the file with its folder, which lies outside the user
                // folders.
                const juce::String nameBefore = a.nameKept ? a.nameKept() : juce::String();
                const juce::String shown = "\"" + written.getFileName() + "\" in \"" + folder.getFileName() + "\"";
                dialogs.queuedFiles.push_back(folder.getChildFile(expand(c.typed)));
                a.start();
                ASSERT_EQ(dialogs.questions.size(), 1);
                EXPECT_EQ(dialogs.questions[0],
                          juce::String(a.title) + ": " + shown + " already exists. Replace it? [Replace/Cancel]");
                dialogs.questions.clear();
                const juce::String statusBefore = editor->statusText;
                dialogs.answerConfirm(0);
                EXPECT_EQ(bytesOf(written), keptBytes);
                EXPECT_EQ(editor->statusText, statusBefore);
                if (a.nameKept) {
                    EXPECT_EQ(a.nameKept(), nameBefore);
                }
            }
            dialogs.queuedFiles.push_back(folder.getChildFile(expand(c.typed)));
            a.start();
            ASSERT_EQ(dialogs.questions.size(), c.asks ? 1 : 0);
            if (c.asks)
                dialogs.answerConfirm(1);
            EXPECT_TRUE(written.existsAsFile());
            EXPECT_NE(bytesOf(written), keptBytes);
            if (a.nameKept) {
                EXPECT_EQ(a.nameKept(), expand(c.name));
            }
        }
        // A name with nothing left once trimmed, or nothing but the extension, writes nothing.
        for (const juce::String& typed : { juce::String(". ."), expand("@"), expand(". .^") }) {
            dialogs.questions.clear();
            dialogs.queuedFiles.push_back(folder.getChildFile(typed));
            a.start();
            EXPECT_TRUE(dialogs.questions.isEmpty());
            EXPECT_EQ(editor->statusText, "Not saved: \"" + typed + "\" cannot be made a file name");
        }
        // Names of two-byte letters: the file name is counted in bytes of UTF-8, extension included.
        const auto nameOfBytes = [](int bytes) {
            return juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), bytes / 2) + (bytes % 2 != 0 ? "a" : "");
        };
        const int room = 255 - extension.length();
        const juce::String longest = nameOfBytes(room);
        dialogs.queuedFiles.push_back(folder.getChildFile(longest));
        a.start();
        EXPECT_TRUE(folder.getChildFile(longest + extension).existsAsFile());
        expectedFiles.add(longest + extension);
        if (a.nameKept) {
            EXPECT_EQ(a.nameKept(), longest);
        }
        const juce::String tooLong = nameOfBytes(room + 1);
        dialogs.queuedFiles.push_back(folder.getChildFile(tooLong));
        a.start();
        EXPECT_TRUE(dialogs.questions.isEmpty());
        EXPECT_EQ(editor->statusText, "Not saved: \"" + tooLong.substring(0, 40) + "...\" is too long for a file name (256 bytes, at most 255)");
        if (a.nameKept) {
            EXPECT_EQ(a.nameKept(), longest);
        }
        // The folder holds the expected files and no file of any other name.
        juce::StringArray onDisk;
        for (const juce::File& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false))
            onDisk.add(f.getFileName());
        onDisk.sort(false);
        expectedFiles.sort(false);
        EXPECT_EQ(onDisk, expectedFiles);
    }
}

// An extension typed in capitals is written in lower case, where the lists of its kind find it:
// the side panel's multi list, the library after a rescan, the ARP pattern menu. Saved again under
// the name the chooser lists (and proposes), that one file is asked about and replaced: no second
// file appears beside it.
TEST_F(PatchActions, AnExtensionTypedInCapitalsIsWrittenInLowerCaseAndListed)
{
    auto* arp = dynamic_cast<ui::ArpPage*>(editor->page("ARP"));
    auto* mixer = dynamic_cast<ui::MultiPage*>(editor->page("MIXER"));
    record(0).name = "Lead";
    struct Action {
        const char* what;
        juce::File folder;
        const char* typed;
        const char* written;
        bool proposesIt;  // the chooser proposes the file saved last
        std::function<void()> start;
        std::function<juce::StringArray()> listed;  // the names listed where a user looks for it
    };
    const Action actions[] = {
        { "Save Multi...", PatchIO::userMultiFolder(), "X.ORRMULTI", "X.orrmulti", true, [this] { menu("Save Multi..."); },
          [&] {
              editor->showPage("MIXER");
              return panelRows();
          } },
        { "SAVE MULTI...", PatchIO::userMultiFolder(), "Y.OrrMulti", "Y.orrmulti", false,
          [this, mixer] {
              editor->showPage("MIXER");
              Mouse(mixer->saveMultiButton).click(10, 10);
          },
          [&] {
              editor->showPage("MIXER");
              return panelRows();
          } },
        { "Export Patch File...", PatchIO::userPatchFolder(), "Lead.ORRPATCH", "Lead.orrpatch", true,
          [this] { menu("Export Patch File..."); },
          [&] {
              menu("Rescan User Patches");
              editor->showPage("MAIN");
              return panelRows();
          } },
        { "Save Pattern...", ui::ArpIO::patternFolder(), "Groove.XML", "Groove.xml", true,
          [this, arp] {
              editor->showPage("ARP");
              Mouse(*arp->saveButton).click(5, 5);
          },
          [this] { return userPatternNames(); } },
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        const juce::String written(a.written);
        const juce::String name = written.upToLastOccurrenceOf(".", false, false);
        dialogs.questions.clear();
        dialogs.queuedFiles.push_back(a.folder.getChildFile(a.typed));
        a.start();
        EXPECT_TRUE(dialogs.questions.isEmpty());
        EXPECT_EQ(filesNamedLike(a.folder, written), juce::StringArray(written));
        const juce::StringArray listed = a.listed();
        int times = 0;
        for (const juce::String& shown : listed)
            times += shown == name ? 1 : 0;
        EXPECT_EQ(times, 1) << listed.joinIntoString(", ");

        // Again, picking the file listed: one question, and still one file.
        a.start();
        const juce::File again = a.proposesIt ? dialogs.fileRequests.back().initial : a.folder.getChildFile(written);
        EXPECT_EQ(again, a.folder.getChildFile(written));
        dialogs.answerFile(again);
        ASSERT_EQ(dialogs.questions.size(), 1);
        dialogs.answerConfirm(1);
        EXPECT_EQ(filesNamedLike(a.folder, written), juce::StringArray(written));
    }
}

// A file whose extension is in capitals ("X.ORRMULTI") is the file of its name to the user: loaded
// and saved again under its name, or saved under that name, it is the one file asked about, by its
// own name; Cancel keeps it byte for byte, Replace writes over it, and no second file appears
// beside it. Where a second spelling lies beside it already, the two are two files: the question
// names the one picked (or, for a name typed, the one spelled as typed), Replace writes
// that one alone and the other keeps its bytes; an answer that comes after the editor closed
// writes nothing.
TEST_F(PatchActions, AFileWithItsExtensionInCapitalsIsTheFileOfThatNameWhenSaving)
{
    record(0).name = "Lead";
    const auto pageOf = [this](const char* key) { return editor->page(key); };
    const auto multiRows = [&] {
        editor->showPage("MIXER");
        return panelRows();
    };
    const auto writeMulti = [this](const juce::File& f) {
        ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords, f));
    };
    struct Action {
        const char* what;
        const char* title;
        juce::File folder;
        const char* existing;  // the file there, its extension in capitals
        const char* typed;     // the name typed in the chooser; null: the name it proposes
        std::function<void(const juce::File&)> make;
        std::function<void(const juce::File&)> load;  // loads the file where the action saves from
        std::function<void()> start;
        std::function<juce::StringArray()> listed;  // the names listed where a user looks for it
    };
    const Action actions[] = {
        { "Save Multi...", "Save Multi", PatchIO::userMultiFolder(), "X.ORRMULTI", nullptr, writeMulti,
          [this](const juce::File& f) {
              menu("Load Multi...");
              dialogs.answerFile(f);
          },
          [this] { menu("Save Multi..."); }, multiRows },
        { "SAVE MULTI...", "Save Multi", PatchIO::userMultiFolder(), "Y.ORRMULTI", "Y", writeMulti, nullptr,
          [this, pageOf] {
              editor->showPage("MIXER");
              Mouse(dynamic_cast<ui::MultiPage*>(pageOf("MIXER"))->saveMultiButton).click(10, 10);
          },
          multiRows },
        { "Export Patch File...", "Export Patch", PatchIO::userPatchFolder(), "Lead.ORRPATCH", nullptr,
          [this](const juce::File& f) {
              PatchData p;
              p.name = "Lead";
              ASSERT_TRUE(PatchIO::saveToFile(p, proc->multi, f));
          },
          nullptr, [this] { menu("Export Patch File..."); },
          [&] {
              menu("Rescan User Patches");
              editor->showPage("MAIN");
              return panelRows();
          } },
        { "Save Pattern...", "Save Arp Pattern", ui::ArpIO::patternFolder(), "Loud.XML", nullptr,
          [](const juce::File& f) { ASSERT_TRUE(f.replaceWithText("<OrreryArpPattern name=\"Loud\"/>")); },
          [this, pageOf](const juce::File& f) {
              editor->showPage("ARP");
              Mouse(*dynamic_cast<ui::ArpPage*>(pageOf("ARP"))->loadButton).click(5, 5);
              dialogs.answerFile(f);
          },
          [this, pageOf] {
              editor->showPage("ARP");
              Mouse(*dynamic_cast<ui::ArpPage*>(pageOf("ARP"))->saveButton).click(5, 5);
          },
          [this] { return userPatternNames(); } },
    };
    const char kept[] = "kept\r\n\x01 as it was";
    const juce::MemoryBlock keptBytes(kept, sizeof(kept));
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        const juce::File existing = a.folder.getChildFile(a.existing);
        const juce::String name = existing.getFileNameWithoutExtension();
        const auto listedOnce = [&] {
            const juce::StringArray listed = a.listed();
            int times = 0;
            for (const juce::String& shown : listed)
                times += shown == name ? 1 : 0;
            EXPECT_EQ(times, 1) << listed.joinIntoString(", ");
        };
        a.make(existing);
        if (a.load)
            a.load(existing);
        proc->uiSetParam(kGlobalBase, value(kGlobalBase) - 1.0f);  // the multi saved now differs from the file
        const juce::MemoryBlock before = bytesOf(existing);
        for (const int answer : { 0, 1 }) {
            SCOPED_TRACE(answer == 1 ? "Replace" : "Cancel");
            dialogs.questions.clear();
            a.start();
            dialogs.answerFile(a.typed != nullptr ? a.folder.getChildFile(a.typed) : dialogs.fileRequests.back().initial);
            EXPECT_EQ(dialogs.questions, juce::StringArray(juce::String(a.title) + ": \"" + a.existing + "\" in \""
                                                           + a.folder.getFileName() + "\" already exists. Replace it? [Replace/Cancel]"));
            dialogs.answerConfirm(answer);
            EXPECT_EQ(filesNamedLike(a.folder, a.existing), juce::StringArray(a.existing));
            EXPECT_EQ(bytesOf(existing) == before, answer == 0);
        }
        listedOnce();

        // Both spellings there: two files, which may hold different things.
        const juce::File lower = existing.withFileExtension(existing.getFileExtension().toLowerCase());
        const auto question = [&](const juce::File& named) {
            return juce::StringArray(juce::String(a.title) + ": \"" + named.getFileName() + "\" in \"" + a.folder.getFileName()
                                     + "\" already exists. Replace it? [Replace/Cancel]");
        };
        const juce::StringArray both(juce::String(a.existing), lower.getFileName());
        struct Pick {
            const char* what;
            juce::File answer;  // what the chooser gives back
            juce::File named;   // the file asked about and written
            juce::File other;   // the other spelling, kept
        };
        const Pick picks[] = {
            { "the lower-case file picked", lower, lower, existing },
            { "the capital file picked", existing, existing, lower },
            { "the name typed", a.folder.getChildFile(name), lower, existing },
        };
        for (const Pick& p : picks) {
            SCOPED_TRACE(p.what);
            ASSERT_TRUE(p.named.replaceWithData(kept, sizeof(kept)));
            const juce::MemoryBlock otherBytes = bytesOf(p.other);
            dialogs.questions.clear();
            a.start();
            dialogs.answerFile(p.answer);
            EXPECT_EQ(dialogs.questions, question(p.named));
            dialogs.answerConfirm(1);
            EXPECT_NE(bytesOf(p.named), keptBytes);
            EXPECT_EQ(bytesOf(p.other), otherBytes);
            EXPECT_EQ(filesNamedLike(a.folder, a.existing), both);
        }
        {
            SCOPED_TRACE("answered after the editor closed");
            ASSERT_TRUE(lower.replaceWithData(kept, sizeof(kept)));
            const juce::MemoryBlock otherBytes = bytesOf(existing);
            dialogs.questions.clear();
            a.start();
            dialogs.answerFile(lower);
            EXPECT_EQ(dialogs.questions, question(lower));
            auto answer = std::exchange(dialogs.confirmAnswer, nullptr);
            reopen();
            answer(1);
            EXPECT_EQ(bytesOf(lower), keptBytes);
            EXPECT_EQ(bytesOf(existing), otherBytes);
            EXPECT_EQ(filesNamedLike(a.folder, a.existing), both);
        }
        ASSERT_TRUE(lower.deleteFile());
        listedOnce();
    }
}

// ---- files that are not regular files ----------------------------------------------------------

// A chooser's answer may be a FIFO (opening it waits for a writer), a device that never ends or a
// folder. Load Multi (the utility menu's and MIXER's) and Import Patch refuse them at once,
// without opening them, and say so; nothing changes.
TEST_F(PatchActions, ChosenFilesThatAreNoRegularFilesAreRefusedUnopened)
{
    // What waits behind a FIFO is a valid file of its kind, so code that opened it would take it.
    proc->uiSetParam(kGlobalBase, -7.0f);
    const std::string multiText = PatchIO::multiToXml(proc->multi, proc->partRecords)->toString().toStdString();
    proc->uiSetParam(kGlobalBase, 0.0f);
    PatchData patch;
    patch.name = "From A Fifo";
    const std::string patchText = PatchIO::toXml(patch, proc->multi)->toString().toStdString();
    proc->multiName = "Evening";
    const std::string partName = record(0).name;
    editor->showPage("MIXER");
    auto& mixer = *dynamic_cast<ui::MultiPage*>(editor->page("MIXER"));

    struct Entry {
        const char* what;
        const char* extension;
        std::function<void()> start;
        bool folderToo;  // a chooser answering with a folder is refused with a message here
    };
    const Entry entries[] = {
        { "Load Multi...", ".orrmulti", [this] { menu("Load Multi..."); }, true },
        { "LOAD MULTI...", ".orrmulti", [&mixer] { Mouse(mixer.loadMultiButton).click(10, 10); }, false },
        { "Import Patch File...", ".orrpatch", [this] { menu("Import Patch File..."); }, false },
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.what);
        const juce::File dir = folders.root.getChildFile("odd");
        FeedingFifo fifo(dir.getChildFile(juce::String("Fifo") + e.extension),
                         juce::String(e.extension) == ".orrpatch" ? patchText : multiText);
        ASSERT_TRUE(fifo.exists());
        const juce::File zero = dir.getChildFile(juce::String("Zero") + e.extension);
        ASSERT_TRUE(linkTo(zero, "/dev/zero"));
        const juce::File folder = dir.getChildFile(juce::String("Folder") + e.extension);
        ASSERT_TRUE(folder.createDirectory());

        std::vector<juce::File> answers = { fifo.file, zero };
        if (e.folderToo)
            answers.push_back(folder);
        for (const juce::File& answer : answers) {
            SCOPED_TRACE(answer.getFileName());
            const int edits = store().changeCount.load();
            dialogs.queuedFiles.push_back(answer);
            e.start();
            EXPECT_EQ(editor->statusLine.getText(), "\"" + answer.getFileName() + "\" cannot be read");
            EXPECT_EQ(store().changeCount.load(), edits);
            EXPECT_EQ(proc->multiName, "Evening");
            EXPECT_EQ(record(0).name, partName);
            editor->notify({});
        }
        EXPECT_FALSE(fifo.wasOpened());
        ASSERT_TRUE(zero.deleteFile());
        ASSERT_TRUE(folder.deleteRecursively());
    }
}

// A FIFO, a link to a device or a folder named like a patch in the user patch folder, or a FIFO
// where the library's metadata file belongs: the rescan and the start-up scan pass them by
// without opening them and list every patch file there is.
TEST_F(PatchActions, TheFolderScanSkipsWhatIsNoRegularFileWithoutOpeningIt)
{
    PatchData real;
    real.name = "Real";
    real.category = "Keys";
    ASSERT_TRUE(PatchIO::saveToFile(real, proc->multi, PatchIO::userPatchFolder().getChildFile("Keys/Real.orrpatch")));
    PatchData fed;
    fed.name = "Fifo";
    FeedingFifo fifo(PatchIO::userPatchFolder().getChildFile("Keys/Fifo.orrpatch"),
                     PatchIO::toXml(fed, proc->multi)->toString().toStdString());
    ASSERT_TRUE(fifo.exists());
    ASSERT_TRUE(linkTo(PatchIO::userPatchFolder().getChildFile("Keys/Zero.orrpatch"), "/dev/zero"));
    ASSERT_TRUE(PatchIO::userPatchFolder().getChildFile("Keys/Folder.orrpatch").createDirectory());
    FeedingFifo meta(PatchIO::userDataFolder().getChildFile("Browser.xml"),
                     "<OrreryBrowser><Hidden key=\"User/Keys/Real\"/></OrreryBrowser>");
    ASSERT_TRUE(meta.exists());

    menu("Rescan User Patches");
    const int listed = proc->library->findByName("Real");
    EXPECT_GE(listed, 0);
    EXPECT_EQ(proc->library->findByName("Fifo"), -1);
    for (const PatchData& p : proc->library->entries())
        EXPECT_FALSE(juce::String(p.filePath).contains("Zero") || juce::String(p.filePath).contains("Folder")) << p.filePath;

    // Start-up: the metadata file is looked for first, then the user folder is scanned.
    OrreryProcessor fresh;
    const int again = fresh.library->findByName("Real");
    EXPECT_GE(again, 0);
    EXPECT_FALSE(fresh.library->isHidden(again));
    EXPECT_EQ(fresh.library->findByName("Fifo"), -1);
    EXPECT_FALSE(fifo.wasOpened());
    EXPECT_FALSE(meta.wasOpened());
}

// ---- save patch -------------------------------------------------------------------------------------

class SavePatch : public PatchActions {
protected:
    void save(const juce::String& name, const juce::String& category, const juce::String& tags)
    {
        menu("Save Patch As...");
        ASSERT_TRUE(dialogs.formOpen);
        ui::Dialogs::PatchForm filled = dialogs.form;
        filled.name = name;
        filled.category = category;
        filled.tags = tags;
        dialogs.answerForm(1, filled);
    }
    // User entries of the library, read from files, by name.
    int userEntriesNamed(const std::string& name) const
    {
        int n = 0;
        for (const PatchData& p : proc->library->entries())
            n += !p.factory && p.name == name ? 1 : 0;
        return n;
    }
    // Writes a patch of that name and category, with a marker value, to `file`.
    void writePatch(const juce::File& file, const std::string& name, const std::string& category, float shape)
    {
        PatchData p;
        p.name = name;
        p.category = category;
        p.set(kShape, shape);
        ASSERT_TRUE(PatchIO::saveToFile(p, proc->multi, file));
    }
    float shapeIn(const juce::File& file)
    {
        PatchData back;
        return PatchIO::loadFromFile(file, proc->multi, back) ? back.get(kShape) : -1.0f;
    }
};

TEST_F(SavePatch, FormShowsThePartsRecord)
{
    record(2).name = "Old Name";
    record(2).category = "Live Stage";
    record(2).tags = { "a", "b" };
    proc->editedPart.store(2);
    menu("Save Patch As...");
    ASSERT_TRUE(dialogs.formOpen);
    EXPECT_EQ(dialogs.form.title, "Save Patch");
    EXPECT_EQ(dialogs.form.message, "Save the patch of Part 3 to your user library.");
    EXPECT_EQ(dialogs.form.name, "Old Name");
    EXPECT_EQ(dialogs.form.category, "Live Stage");
    EXPECT_EQ(dialogs.form.tags, "a, b");
    ASSERT_EQ(dialogs.form.categories.size(), 20);
    EXPECT_EQ(dialogs.form.categories[0], "Pads");
    EXPECT_EQ(dialogs.form.categories[19], "Synth Classics");
    dialogs.answerForm(0, dialogs.form);  // Cancel
    EXPECT_EQ(record(2).name, "Old Name");
}

TEST_F(SavePatch, WritesTheFileAndListsTheEntryOnceItIsOnDisk)
{
    proc->uiSetParam(kShape, 0.42f);
    record(0).description = "was here";
    const int before = proc->library->size();
    menu("Save Patch As...");
    const juce::File file = PatchIO::userPatchFolder().getChildFile("Pads/Night Drive.orrpatch");
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(proc->library->size(), before);  // the open form has written nothing yet

    ui::Dialogs::PatchForm filled = dialogs.form;
    filled.name = "  Night Drive ";
    filled.category = "Pads";
    filled.tags = " warm , , dark ";
    dialogs.answerForm(1, filled);

    ASSERT_TRUE(file.existsAsFile());
    ASSERT_EQ(proc->library->size(), before + 1);
    const PatchData& entry = (*proc->library)[before];
    EXPECT_EQ(entry.name, "Night Drive");
    EXPECT_EQ(entry.library, "User");
    EXPECT_EQ(entry.tags, (std::vector<std::string> { "warm", "dark" }));
    EXPECT_EQ(juce::File(entry.filePath), file);
    PatchData back;
    ASSERT_TRUE(PatchIO::loadFromFile(file, proc->multi, back));
    EXPECT_FLOAT_EQ(back.get(kShape), 0.42f);

    EXPECT_EQ(record(0).name, "Night Drive");
    EXPECT_EQ(record(0).tags, (std::vector<std::string> { "warm", "dark" }));
    EXPECT_TRUE(record(0).description.empty());
    EXPECT_TRUE(record(0).values.empty());

    // Again under the same name and category: the same entry, in place.
    proc->uiSetParam(kShape, 0.5f);
    save("Night Drive", "Pads", "");
    EXPECT_EQ(proc->library->size(), before + 1);
    EXPECT_EQ(proc->library->findByName("Night Drive"), before);
    // Another category: a second file and entry.
    save("Night Drive", "Keys", "");
    EXPECT_EQ(proc->library->size(), before + 2);
    EXPECT_TRUE(PatchIO::userPatchFolder().getChildFile("Keys/Night Drive.orrpatch").existsAsFile());
}

TEST_F(SavePatch, NothingIsListedThatIsNotOnDisk)
{
    const int before = proc->library->size();
    save("   ", "Pads", "");
    EXPECT_EQ(proc->library->size(), before);
    EXPECT_EQ(record(0).name, "Init Patch");

    // The category's folder cannot be made (a file is in the way): nothing listed, the record
    // stays, the status line says so.
    ASSERT_TRUE(PatchIO::userPatchFolder().getChildFile("Bass").replaceWithText("in the way"));
    save("Lost", "Bass", "");
    EXPECT_EQ(proc->library->size(), before);
    EXPECT_EQ(proc->library->findByName("Lost"), -1);
    EXPECT_EQ(record(0).name, "Init Patch");
    EXPECT_EQ(editor->statusLine.getText(), "Could not save \"Lost\" in \"Bass\": a file stands where its folder should be");

    // A name or category with nothing legal in it has no file to go to.
    save("Fine", "..", "");
    EXPECT_EQ(editor->statusLine.getText(), "Could not save \"Fine\": \"..\" cannot be made a file name");
    save("?*", "Pads", "");
    EXPECT_EQ(proc->library->size(), before);
    EXPECT_EQ(record(0).name, "Init Patch");
}

TEST_F(SavePatch, OrdinaryNamesSaveUnderLegalFileNamesAndKeepTheirName)
{
    struct Case {
        const char* name;
        const char* category;
        float shape;
        const char* file;  // where it lands, inside the user patch folder
    };
    const Case cases[] = {
        { "Bass: Sub", "Bass", 0.11f, "Bass/Bass Sub.orrpatch" },
        { "Pad 1/2", "Pads", 0.22f, "Pads/Pad 12.orrpatch" },
        // The same legal file name as the patch before: a file of its own, the other one kept.
        { "Pad 12", "Pads", 0.33f, "Pads/Pad 12(2).orrpatch" },
        { "../Escape", "Pads", 0.44f, "Pads/Escape.orrpatch" },
    };
    const int before = proc->library->size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        proc->uiSetParam(kShape, c.shape);
        save(c.name, c.category, "");
        const PatchData& entry = (*proc->library)[proc->library->size() - 1];
        EXPECT_EQ(entry.name, c.name);
        EXPECT_EQ(juce::File(entry.filePath), PatchIO::userPatchFolder().getChildFile(c.file));
        EXPECT_EQ(record(0).name, c.name);
        EXPECT_EQ(record(0).filePath, entry.filePath);
    }
    ASSERT_EQ(proc->library->size(), before + 4);
    for (const juce::File& f : folders.root.findChildFiles(juce::File::findFiles, true, "*.orrpatch"))
        EXPECT_TRUE(f.isAChildOf(PatchIO::userPatchFolder())) << f.getFullPathName();

    // After a rescan the side panel lists them under their typed names, and each loads its sound.
    menu("Rescan User Patches");
    ui::PatchPanel& panel = *editor->patchPanel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int row = -1;
        for (int r = 0; r < panel.getNumRows(); ++r)
            if (panel.rowText(r) == c.name)
                row = r;
        ASSERT_GE(row, 0);
        proc->uiSetParam(kShape, 0.9f);
        panel.loadRow(row);
        EXPECT_FLOAT_EQ(value(kShape), c.shape);
        EXPECT_EQ(record(0).name, c.name);
    }
}

// Earlier versions kept the trailing dots of a patch's name or category in its file's name
// ("Keys/A..orrpatch", "Pads./Pad.orrpatch"). Loaded from the side panel and saved again as it is
// (the form's Save), such a patch replaces the file it was read from: no copy beside it, a rescan
// lists it once, and Revert brings back what was saved, also for a record that kept no file (as
// parts of older multis do).
TEST_F(SavePatch, SavedAgainAPatchReplacesTheFileItWasReadFromWhateverItsName)
{
    struct Case {
        const char* name;
        const char* category;
        const char* earlierFile;  // as an earlier version named it, in the user patch folder
        const char* trimmedFile;  // where a new patch of that name and category goes
    };
    const Case cases[] = {
        { "A.", "Keys", "Keys/A..orrpatch", "Keys/A.orrpatch" },
        { "Pad", "Pads.", "Pads./Pad.orrpatch", "Pads/Pad.orrpatch" },
    };
    ui::PatchPanel& panel = *editor->patchPanel;
    const auto entriesNamed = [this](const std::string& name) {
        int n = 0;
        for (const PatchData& p : proc->library->entries())
            n += p.name == name ? 1 : 0;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.earlierFile);
        const juce::File earlier = PatchIO::userPatchFolder().getChildFile(c.earlierFile);
        PatchData old;
        old.name = c.name;
        old.category = c.category;
        old.set(kShape, 0.2f);
        ASSERT_TRUE(PatchIO::saveToFile(old, proc->multi, earlier));

        menu("Rescan User Patches");
        int row = -1;
        for (int r = 0; r < panel.getNumRows(); ++r)
            if (panel.rowText(r) == c.name)
                row = r;
        ASSERT_GE(row, 0);
        panel.loadRow(row);
        ASSERT_EQ(juce::File(record(0).filePath), earlier);

        proc->uiSetParam(kShape, 0.6f);
        menu("Save Patch As...");
        ASSERT_TRUE(dialogs.formOpen);
        EXPECT_EQ(dialogs.form.name, c.name);
        EXPECT_EQ(dialogs.form.category, c.category);
        dialogs.answerForm(1, dialogs.form);

        EXPECT_FALSE(PatchIO::userPatchFolder().getChildFile(c.trimmedFile).exists());
        PatchData back;
        ASSERT_TRUE(PatchIO::loadFromFile(earlier, proc->multi, back));
        EXPECT_FLOAT_EQ(back.get(kShape), 0.6f);
        EXPECT_EQ(juce::File(record(0).filePath), earlier);
        EXPECT_EQ(entriesNamed(c.name), 1);
        menu("Rescan User Patches");
        EXPECT_EQ(entriesNamed(c.name), 1);

        proc->uiSetParam(kShape, 0.95f);
        Mouse(panel.revertButton).click(5, 5);
        EXPECT_FLOAT_EQ(value(kShape), 0.6f);
        record(0).filePath.clear();
        proc->uiSetParam(kShape, 0.95f);
        Mouse(panel.revertButton).click(5, 5);
        EXPECT_FLOAT_EQ(value(kShape), 0.6f) << editor->statusText;
    }
}

// "Keys/Lead.ORRPATCH" (an earlier save, or a file copied in) is the patch file Lead of Keys: a
// part saved as Lead in Keys replaces it when it holds a patch of that name, and the library keeps
// one Lead. Holding another patch, it is kept, and the new patch goes to "Lead(2)". With
// "Keys/Lead.orrpatch" holding another patch beside it, the two are two files: Lead still replaces
// its own, and the other keeps its bytes.
TEST_F(SavePatch, AFileWithItsExtensionInCapitalsIsThePatchFileOfItsName)
{
    const juce::File keys = PatchIO::userPatchFolder().getChildFile("Keys");
    const juce::File lead = keys.getChildFile("Lead.ORRPATCH");
    writePatch(lead, "Lead", "Keys", 0.2f);
    writePatch(keys.getChildFile("Pluck.ORRPATCH"), "Other", "Keys", 0.3f);
    menu("Rescan User Patches");
    ASSERT_EQ(userEntriesNamed("Lead"), 1);

    proc->uiSetParam(kShape, 0.7f);
    save("Lead", "Keys", "");
    EXPECT_EQ(filesNamedLike(keys, "Lead.orrpatch"), juce::StringArray("Lead.ORRPATCH"));
    EXPECT_FLOAT_EQ(shapeIn(lead), 0.7f);
    EXPECT_EQ(juce::File(record(0).filePath), lead);
    EXPECT_EQ(userEntriesNamed("Lead"), 1);
    menu("Rescan User Patches");
    EXPECT_EQ(userEntriesNamed("Lead"), 1);

    save("Pluck", "Keys", "");
    EXPECT_FLOAT_EQ(shapeIn(keys.getChildFile("Pluck.ORRPATCH")), 0.3f);
    EXPECT_FLOAT_EQ(shapeIn(keys.getChildFile("Pluck(2).orrpatch")), 0.7f);
    EXPECT_EQ(filesNamedLike(keys, "Pluck.orrpatch"), juce::StringArray("Pluck.ORRPATCH"));

    const juce::File other = keys.getChildFile("Lead.orrpatch");
    writePatch(other, "Not Lead", "Keys", 0.4f);
    const juce::MemoryBlock otherBytes = bytesOf(other);
    proc->uiSetParam(kShape, 0.8f);
    save("Lead", "Keys", "");
    EXPECT_FLOAT_EQ(shapeIn(lead), 0.8f);
    EXPECT_EQ(bytesOf(other), otherBytes);
    EXPECT_EQ(filesNamedLike(keys, "Lead.orrpatch"), juce::StringArray("Lead.ORRPATCH", "Lead.orrpatch"));
    EXPECT_FALSE(keys.getChildFile("Lead(2).orrpatch").exists());
}

// Saved again, a patch replaces the file it was read from only when that is a user patch of the
// user patch folder. A patch imported from elsewhere (Downloads/Lead.orrpatch) or loaded from a
// variation (Patches/Variations/Lead.orrpatch), saved as it is (Lead in Keys), goes to
// Patches/Keys/Lead.orrpatch and leaves the file it came from byte for byte.
TEST_F(SavePatch, SavedAgainAPatchLeavesAnOutsideFileAndAVariationAsTheyWere)
{
    ui::PatchPanel& panel = *editor->patchPanel;
    const juce::File saved = PatchIO::userPatchFolder().getChildFile("Keys/Lead.orrpatch");
    struct Case {
        const char* what;
        juce::File from;
        std::function<void(const juce::File&)> load;
    };
    const Case cases[] = {
        { "imported from Downloads", folders.root.getChildFile("Downloads/Lead.orrpatch"),
          [this](const juce::File& f) {
              menu("Import Patch File...");
              dialogs.answerFile(f);
          } },
        { "a variation", PatchIO::userPatchFolder().getChildFile("Variations/Lead.orrpatch"),
          [&](const juce::File&) {
              menu("Rescan User Patches");
              for (int r = 0; r < panel.getNumRows(); ++r)
                  if (panel.rowText(r) == "Lead")
                      panel.loadRow(r);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writePatch(c.from, "Lead", "Keys", 0.2f);
        const juce::MemoryBlock before = bytesOf(c.from);
        c.load(c.from);
        ASSERT_EQ(juce::File(record(0).filePath), c.from);

        proc->uiSetParam(kShape, 0.6f);
        menu("Save Patch As...");
        ASSERT_TRUE(dialogs.formOpen);
        ASSERT_EQ(dialogs.form.name, "Lead");
        ASSERT_EQ(dialogs.form.category, "Keys");
        dialogs.answerForm(1, dialogs.form);

        EXPECT_EQ(bytesOf(c.from), before);
        EXPECT_FLOAT_EQ(shapeIn(saved), 0.6f);
        EXPECT_EQ(juce::File(record(0).filePath), saved);
        ASSERT_TRUE(c.from.deleteFile());
        ASSERT_TRUE(saved.deleteFile());
        menu("Rescan User Patches");
    }
}

} // namespace
} // namespace orrery::test
