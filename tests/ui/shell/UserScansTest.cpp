// The scans of the user folders as a user meets them: Rescan User Patches, the header's multi
// arrows and the side panel's multi list on the multi pages. Files whose extension is written in
// capitals are listed; a folder link back up lists every file once, the scan ends and the status
// line says what it left out; an unreadable multi is stepped past. Also Open User Folder when the
// desktop's file browser is to be started.
#include "tests/ui/shell/EditorTestKit.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchIO.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"
#include "ui/pages/mixer/MultiPage.h"
#include "ui/pages/system/SystemPage.h"

#include <unistd.h>

namespace orrery::test {
namespace {

constexpr int kMasterVolume = kGlobalBase;

class UserScans : public EditorFixture {
protected:
    void menu(const juce::String& item)
    {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
    }
    void savePatch(const juce::String& relativePath, const std::string& name)
    {
        PatchData p;
        p.name = name;
        p.category = "Keys";
        ASSERT_TRUE(PatchIO::saveToFile(p, proc->multi, PatchIO::userPatchFolder().getChildFile(relativePath)));
    }
    void saveMulti(const juce::String& fileName, float masterDb)
    {
        proc->uiSetParam(kMasterVolume, masterDb);
        ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords,
                                             PatchIO::userMultiFolder().getChildFile(fileName)));
    }
    // A link inside a user folder to another place (".." leads back up).
    static void link(const juce::File& where, const char* target)
    {
        ASSERT_TRUE(linkTo(where, target)) << where.getFullPathName();
    }
    // User entries read from files, by name.
    int entriesNamed(const std::string& name) const
    {
        int n = 0;
        for (const PatchData& p : proc->library->entries())
            n += !p.factory && p.name == name ? 1 : 0;
        return n;
    }
    // The upper (-1) or lower (+1) arrow at the right of the header's multi name box.
    void arrow(int step)
    {
        const auto box = editor->topBar->multiBox;
        Mouse(*editor->topBar).click(static_cast<float>(box.getRight() - 10),
                                     static_cast<float>(step < 0 ? box.getY() + 3 : box.getBottom() - 3));
    }
    juce::StringArray multiRows()
    {
        juce::StringArray rows;
        for (int r = 0; r < editor->patchPanel->getNumRows(); ++r)
            rows.add(editor->patchPanel->rowText(r));
        return rows;
    }
    juce::String status() const { return editor->statusLine.getText(); }
    // A multi file that cannot be read at `file`: a FIFO with a multi's text behind it (returned:
    // it tells whether it was opened), or a damaged file.
    static std::unique_ptr<FeedingFifo> unreadableMulti(const juce::File& file, bool fifo)
    {
        (void) file.deleteFile();
        if (fifo)
            return std::make_unique<FeedingFifo>(file, "<OrreryMulti/>");
        (void) file.replaceWithText("<OrreryMulti><Part index=\"0\"");
        return nullptr;
    }
};

TEST_F(UserScans, FilesWithTheExtensionInCapitalsAreListed)
{
    savePatch("Keys/Lead.ORRPATCH", "Lead");
    savePatch("Keys/Soft.OrrPatch", "Soft");
    menu("Rescan User Patches");
    EXPECT_EQ(entriesNamed("Lead"), 1);
    EXPECT_EQ(entriesNamed("Soft"), 1);

    saveMulti("A.orrmulti", -10.0f);
    saveMulti("X.ORRMULTI", -20.0f);
    proc->multiName = "A";
    arrow(+1);
    EXPECT_EQ(proc->multiName, "X");
    EXPECT_FLOAT_EQ(value(kMasterVolume), -20.0f);

    editor->showPage("MIXER");
    EXPECT_EQ(multiRows(), juce::StringArray({ "A", "X" }));
}

// Two folders that each lead back up to the patch folder, and one in the multi folder: every file
// once, in a scan that ends, and the status line names the link it did not follow.
TEST_F(UserScans, AFolderLinkBackUpListsEveryFileOnceAndIsNamedInTheStatusLine)
{
    savePatch("Keys/A.orrpatch", "A");
    savePatch("Pads/B.orrpatch", "B");
    link(PatchIO::userPatchFolder().getChildFile("Keys/up"), "..");
    link(PatchIO::userPatchFolder().getChildFile("Pads/up"), "..");
    menu("Rescan User Patches");
    EXPECT_EQ(entriesNamed("A"), 1);
    EXPECT_EQ(entriesNamed("B"), 1);
    EXPECT_EQ(status(), "User patches rescanned - skipped 2 folders, the first \"up\" (it leads to a folder already listed)");
    editor->showPage("SYSTEM");
    auto* system = dynamic_cast<ui::SystemPage*>(editor->page("SYSTEM"));
    ASSERT_NE(system, nullptr);
    Mouse(system->rescanButton).click(5.0f, 5.0f);
    EXPECT_EQ(entriesNamed("A"), 1);
    EXPECT_EQ(status(), "User library rescanned: " + juce::String(proc->library->size())
                            + " patches - skipped 2 folders, the first \"up\" (it leads to a folder already listed)");

    saveMulti("One.orrmulti", -10.0f);
    saveMulti("Two.orrmulti", -20.0f);
    link(PatchIO::userMultiFolder().getChildFile("Live/again"), "..");
    editor->notify({});
    editor->showPage("MIXER");
    EXPECT_EQ(multiRows(), juce::StringArray({ "One", "Two" }));
    EXPECT_EQ(status(), "Multis listed - skipped the folder \"again\" (it leads to a folder already listed)");
    // Said once for the list, not at every rebuild of it.
    editor->notify("Other news");
    editor->refreshAll();
    EXPECT_EQ(status(), "Other news");

    proc->multiName = "One";
    arrow(+1);
    EXPECT_EQ(proc->multiName, "Two");
    arrow(+1);
    EXPECT_EQ(proc->multiName, "One");
    EXPECT_EQ(status(), "Multis listed - skipped the folder \"again\" (it leads to a folder already listed)");
}

// A damaged multi and a FIFO in the multi folder: the arrow says it cannot be loaded and keeps the
// multi; the next press goes on past it, either way, as the side panel's Next and Previous do.
TEST_F(UserScans, TheHeaderArrowsStepPastAMultiThatCannotBeRead)
{
    saveMulti("A.orrmulti", -10.0f);
    saveMulti("C.orrmulti", -30.0f);
    const juce::File pipe = PatchIO::userMultiFolder().getChildFile("B Pipe.orrmulti");
    for (const bool fifo : { false, true }) {
        SCOPED_TRACE(fifo ? "FIFO" : "damaged file");
        const std::unique_ptr<FeedingFifo> fed = unreadableMulti(pipe, fifo);
        ASSERT_TRUE(fed != nullptr ? fed->exists() : pipe.existsAsFile());
        proc->multiName = "A";
        proc->uiSetParam(kMasterVolume, 0.0f);
        arrow(+1);
        EXPECT_EQ(proc->multiName, "A");
        EXPECT_TRUE(status().startsWith("\"B Pipe.orrmulti\"")) << status();
        arrow(+1);
        EXPECT_EQ(proc->multiName, "C");
        EXPECT_FLOAT_EQ(value(kMasterVolume), -30.0f);

        arrow(-1);
        EXPECT_EQ(proc->multiName, "C");
        arrow(-1);
        EXPECT_EQ(proc->multiName, "A");
        EXPECT_FLOAT_EQ(value(kMasterVolume), -10.0f);
        if (fed != nullptr) {
            EXPECT_FALSE(fed->wasOpened());
        }
    }
}

// A multi that cannot be read, damaged or a FIFO, is worded alike wherever a multi is read: the
// header's arrow, the side panel's list, Load Multi in the utility menu and on the MIXER page.
TEST_F(UserScans, AMultiThatCannotBeReadIsWordedAlikeWhereverItIsRead)
{
    const juce::File bad = PatchIO::userMultiFolder().getChildFile("B.orrmulti");
    using Read = std::function<void()>;
    const std::pair<const char*, Read> places[] = {
        { "header arrow", [this] { arrow(+1); } },
        { "side panel",
          [this] {
              editor->showPage("MIXER");
              editor->patchPanel->loadRow(0);
          } },
        { "Load Multi...",
          [this, bad] {
              menu("Load Multi...");
              dialogs.answerFile(bad);
          } },
        { "LOAD MULTI...",
          [this, bad] {
              editor->showPage("MIXER");
              dialogs.queuedFiles.push_back(bad);
              Mouse(dynamic_cast<ui::MultiPage*>(editor->page("MIXER"))->loadMultiButton).click(10, 10);
          } },
    };
    for (const bool fifo : { false, true }) {
        SCOPED_TRACE(fifo ? "FIFO" : "damaged file");
        const std::unique_ptr<FeedingFifo> fed = unreadableMulti(bad, fifo);
        ASSERT_TRUE(fed != nullptr ? fed->exists() : bad.existsAsFile());
        juce::StringArray said;
        for (const auto& [where, read] : places) {
            SCOPED_TRACE(where);
            editor->notify({});
            read();
            EXPECT_EQ(proc->multiName, "New Multi");
            said.add(status());
        }
        for (const juce::String& text : said)
            EXPECT_EQ(text, said[0]);
        if (fifo) {
            EXPECT_EQ(said[0], "\"B.orrmulti\" cannot be read");
        } else {
            EXPECT_TRUE(said[0].startsWith("\"B.orrmulti\" cannot be read: ")) << said[0];
        }
        if (fed != nullptr) {
            EXPECT_FALSE(fed->wasOpened());
        }
    }
}

// The children of this process (running or ended, not yet reaped) that started the opener: a copy
// of this program that has not become another (a go-between), the opener, or a shell running it.
// The framework's own look-ups of desktop settings are children too, and left out.
juce::StringArray openerChildren()
{
    const juce::String self = juce::File("/proc/self/comm").loadFileAsString().trim();
    juce::StringArray found;
    for (const juce::File& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false)) {
        juce::StringArray pids;
        pids.addTokens(task.getChildFile("children").loadFileAsString(), " \n", "");
        pids.removeEmptyStrings();
        for (const juce::String& pid : pids) {
            const juce::String command = juce::File("/proc/" + pid + "/comm").loadFileAsString().trim();
            if (command == self || command == "xdg-open" || command == "sh")
                found.add(command);
        }
    }
    return found;
}

// PATH for the life of the object.
class ScopedPath {
public:
    explicit ScopedPath(const juce::File& folder)
    {
        if (const char* was = std::getenv("PATH"))
            previous = was;
        ::setenv("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", previous.c_str(), 1); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::string previous;
};

// With the desktop's opener on PATH it is started with the user folder and leaves no process of
// ours behind; without one the status line says the folder could not be shown, by its name.
TEST_F(UserScans, OpenUserFolderStartsTheFileBrowserOrSaysItCannot)
{
    editor->dialogs.reveal = nullptr;
    const juce::File bin = uniqueTempFolder("orrery-path");
    ASSERT_TRUE(bin.createDirectory());
    ScopedPath path(bin);

    menu("Open User Folder");
    EXPECT_EQ(status(), "No file browser could be started to show the folder \"Tessella\"");

    // The stand-in opener writes the folder it was given into a FIFO this test reads, which waits
    // for it to run.
    const juce::File shown = bin.getChildFile("shown");
    ASSERT_EQ(::mkfifo(shown.getFullPathName().toRawUTF8(), 0600), 0);
    const juce::File opener = bin.getChildFile("xdg-open");
    ASSERT_TRUE(opener.replaceWithText("#!/bin/sh\nprintf '%s' \"$1\" > '" + shown.getFullPathName() + "'\n", false,
                                       false, "\n"));
    ASSERT_TRUE(opener.setExecutePermission(true));
    editor->notify({});
    menu("Open User Folder");
    EXPECT_EQ(status(), "");
    EXPECT_EQ(openerChildren(), juce::StringArray()) << "a child process is left behind";
    if (status().isEmpty()) {
        EXPECT_EQ(shown.loadFileAsString(), PatchIO::userDataFolder().getFullPathName());
    }
    bin.deleteRecursively();
}

} // namespace
} // namespace orrery::test
