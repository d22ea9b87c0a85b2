// The scans of the user folders as a user meets them: Rescan User Patches, the header's multi
// arrows and the side panel's multi list on the multi pages, and a new instance's start. Files
// whose extension is written in capitals are listed; a folder link back up, to a sibling, into
// another user folder or out of the user folders is passed by, every file is listed once under its
// real folder, and the status line names on one line what was left out and why (at start, once, in
// the first editor); an unreadable multi is stepped past. Also Open User Folder when the desktop's
// file browser is to be started.
#include "tests/ui/shell/EditorTestKit.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchIO.h"
#include "tests/support/FolderPermissions.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"
#include "ui/pages/mixer/MultiPage.h"
#include "ui/pages/system/SystemPage.h"

#include <dirent.h>
#include <sys/stat.h>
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
    // The file of the user entry of that name.
    juce::String pathOf(const std::string& name) const
    {
        for (const PatchData& p : proc->library->entries())
            if (!p.factory && p.name == name)
                return juce::String::fromUTF8(p.filePath.c_str());
        return {};
    }
    // A new instance on the same user folders, as a host starts one, and its first editor.
    void restart()
    {
        editor.reset();
        proc = std::make_unique<OrreryProcessor>();
        reopen();
    }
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

// Bytes of a name that the framework's strings cannot hold, inside a folder.
std::string rawPath(const juce::File& folder, const char* name)
{
    return folder.getFullPathName().toStdString() + "/" + name;
}

// Whether the file system lists `first` before `second` in the folder.
bool listedBefore(const juce::File& folder, const juce::String& first, const juce::String& second)
{
    int at = 0, a = -1, b = -1;
    DIR* dir = ::opendir(folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return false;
    while (const dirent* e = ::readdir(dir)) {
        a = first == e->d_name ? at : a;
        b = second == e->d_name ? at : b;
        ++at;
    }
    ::closedir(dir);
    return a >= 0 && b >= 0 && a < b;
}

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

// A link to a folder outside the user folders (one with many folders of patches) is passed by: at
// Rescan, and in a new instance, whose first editor says so once.
TEST_F(UserScans, AFolderLinkOutOfTheUserFoldersIsPassedByAtRescanAndAtStart)
{
    const juce::File outside = folders.root.getChildFile("Elsewhere");
    PatchData far;
    far.name = "Outside";
    far.category = "Keys";
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(PatchIO::saveToFile(far, proc->multi, outside.getChildFile("F" + juce::String(i) + "/Deep/P.orrpatch")));
    savePatch("Keys/A.orrpatch", "A");
    link(PatchIO::userPatchFolder().getChildFile("bigusr"), outside.getFullPathName().toRawUTF8());
    const juce::String passedBy = "skipped the folder \"bigusr\" (it leads out of the user folders)";

    menu("Rescan User Patches");
    EXPECT_EQ(entriesNamed("A"), 1);
    EXPECT_EQ(entriesNamed("Outside"), 0);
    EXPECT_EQ(status(), "User patches rescanned - " + passedBy);

    restart();
    EXPECT_EQ(entriesNamed("A"), 1);
    EXPECT_EQ(entriesNamed("Outside"), 0);
    EXPECT_EQ(status(), "At start: " + passedBy);
    reopen();
    EXPECT_EQ(status(), "") << "said once";
}

// A link from one user folder into another (Patches to Multis, up to the user folder itself, Multis
// to a folder of Patches or to a former product folder) is passed by and named by where it leads,
// at Rescan and in the side panel's multi list: it does not lead out of the user folders.
TEST_F(UserScans, ALinkIntoAnotherUserFolderIsNamedByWhereItLeads)
{
    savePatch("Keys/A.orrpatch", "A");
    saveMulti("One.orrmulti", -10.0f);
    const juce::String product = PatchIO::userDataFolder().getFileName();
    const juce::File former = PatchIO::applicationSupportFolder().getChildFile(PatchIO::kFormerProductFolder);
    ASSERT_TRUE(former.getChildFile("Patches").createDirectory());
    const auto rescan = [this] {
        menu("Rescan User Patches");
        return status();
    };
    const auto listMultis = [this] {
        editor->showPage("MAIN");
        editor->showPage("MIXER");
        return status();
    };
    struct Case {
        const char* what;
        juce::File link;
        juce::String target;
        std::function<juce::String()> scan;
        juce::String said;
    };
    const Case cases[] = {
        { "Patches to Multis", PatchIO::userPatchFolder().getChildFile("m"), PatchIO::userMultiFolder().getFullPathName(),
          rescan, "User patches rescanned - skipped the folder \"m\" (it leads out of \"Patches\" to \"" + product + "/Multis\")" },
        { "Patches up to the user folder", PatchIO::userPatchFolder().getChildFile("Keys/top"), "../..", rescan,
          "User patches rescanned - skipped the folder \"top\" (it leads out of \"Patches\" to \"" + product + "\")" },
        { "Multis to a folder of Patches", PatchIO::userMultiFolder().getChildFile("p"), "../Patches/Keys", listMultis,
          "Multis listed - skipped the folder \"p\" (it leads out of \"Multis\" to \"" + product + "/Patches/Keys\")" },
        { "Multis to a former product folder", PatchIO::userMultiFolder().getChildFile("old"),
          former.getChildFile("Patches").getFullPathName(), listMultis,
          "Multis listed - skipped the folder \"old\" (it leads out of \"Multis\" to \"" + juce::String(PatchIO::kFormerProductFolder)
              + "/Patches\")" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link(c.link, c.target.toRawUTF8());
        editor->notify({});
        EXPECT_EQ(c.scan(), c.said);
        EXPECT_EQ(entriesNamed("A"), 1);
        editor->showPage("MIXER");
        EXPECT_EQ(multiRows(), juce::StringArray("One"));
        ASSERT_TRUE(c.link.deleteFile());
    }
}

// A folder and a link to it side by side, in either order the file system lists them: the patch
// is listed once, under the real folder, and the status line names the link.
TEST_F(UserScans, ASiblingLinkListsItsPatchesOnceUnderTheRealFolderAndNamesTheLink)
{
    for (const bool linkListedFirst : { true, false }) {
        SCOPED_TRACE(linkListedFirst ? "link listed first" : "folder listed first");
        ASSERT_TRUE(PatchIO::userPatchFolder().deleteRecursively());
        // Names (made in either order) until the file system lists the pair as wanted.
        juce::String real, alias;
        for (int attempt = 0; attempt < 64 && alias.isEmpty(); ++attempt) {
            const juce::String keys = "Keys " + juce::String(attempt), other = "Alias " + juce::String(attempt);
            if (attempt % 2 == 0)
                link(PatchIO::userPatchFolder().getChildFile(other), keys.toRawUTF8());
            savePatch(keys + "/A.orrpatch", "A");
            if (attempt % 2 != 0)
                link(PatchIO::userPatchFolder().getChildFile(other), keys.toRawUTF8());
            if (listedBefore(PatchIO::userPatchFolder(), other, keys) == linkListedFirst) {
                real = keys;
                alias = other;
            } else {
                ASSERT_TRUE(PatchIO::userPatchFolder().deleteRecursively());
            }
        }
        ASSERT_TRUE(alias.isNotEmpty());

        menu("Rescan User Patches");
        EXPECT_EQ(entriesNamed("A"), 1);
        EXPECT_EQ(pathOf("A"), PatchIO::userPatchFolder().getChildFile(real + "/A.orrpatch").getFullPathName());
        EXPECT_EQ(status(), "User patches rescanned - skipped the folder \"" + alias + "\" (it leads to a folder already listed)");
    }
}

// What cannot be listed is counted and named, on one line: a folder that cannot be read, names
// that are not valid UTF-8 (shown with U+FFFD for the bytes that are not), a patch file that does
// not read, names with a line break.
TEST_F(UserScans, WhatCannotBeListedIsNamedOnOneLine)
{
    const juce::String unknown = juce::String::charToString(0xfffd);
    const juce::File outside = folders.root.getChildFile("Elsewhere");
    ASSERT_TRUE(outside.createDirectory());
    PatchData patch;
    patch.category = "Keys";
    auto put = [&](const std::string& path, const std::string& name) {
        patch.name = name;
        const std::unique_ptr<juce::XmlElement> xml = PatchIO::toXml(patch, proc->multi);
        const std::string text = xml->toString().toStdString();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    };
    const auto locked = [] { return PatchIO::userPatchFolder().getChildFile("Locked"); };
    struct Case {
        const char* what;
        std::function<void(const juce::File& patches)> make;
        juce::String said;
    };
    const Case cases[] = {
        { "a folder that cannot be read",
          [&](const juce::File&) {
              savePatch("Locked/L.orrpatch", "L");
              ASSERT_EQ(::chmod(locked().getFullPathName().toRawUTF8(), 0), 0);
          },
          "skipped the folder \"Locked\" (it cannot be read)" },
        { "a folder name that is not UTF-8",
          [&](const juce::File& patches) {
              ASSERT_EQ(::mkdir(rawPath(patches, "Dir\xfe").c_str(), 0755), 0);
              put(rawPath(patches, "Dir\xfe/In.orrpatch"), "L");
          },
          "skipped the folder \"Dir" + unknown + "\" (its name is not valid UTF-8)" },
        { "a file name that is not UTF-8", [&](const juce::File& patches) { put(rawPath(patches, "Bad\xff.orrpatch"), "L"); },
          "skipped the patch file \"Bad" + unknown + ".orrpatch\" (its name is not valid UTF-8)" },
        { "a damaged file with a line break in its name",
          [&](const juce::File& patches) {
              ASSERT_TRUE(patches.getChildFile("Broken\nPatch.orrpatch").replaceWithText("<OrreryPatch"));
          },
          "skipped the patch file \"Broken" + unknown + "Patch.orrpatch\" (it cannot be read as a patch)" },
        { "a link out with a line break in its name",
          [&](const juce::File& patches) { link(patches.getChildFile("Out\nside"), outside.getFullPathName().toRawUTF8()); },
          "skipped the folder \"Out" + unknown + "side\" (it leads out of the user folders)" },
        { "a folder and a file",
          [&](const juce::File& patches) {
              savePatch("Locked/L.orrpatch", "L");
              ASSERT_EQ(::chmod(locked().getFullPathName().toRawUTF8(), 0), 0);
              ASSERT_TRUE(patches.getChildFile("Keys/Broken.orrpatch").replaceWithText("<OrreryPatch"));
          },
          "skipped the folder \"Locked\" (it cannot be read); skipped the patch file \"Broken.orrpatch\" (it cannot be "
          "read as a patch)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void) ::chmod(locked().getFullPathName().toRawUTF8(), 0755);
        ASSERT_TRUE(PatchIO::userPatchFolder().deleteRecursively());
        savePatch("Keys/A.orrpatch", "A");
        c.make(PatchIO::userPatchFolder());
        {
            const FolderPermissionsHold bound;
            if (locked().exists()) {
                DIR* opened = ::opendir(locked().getFullPathName().toRawUTF8());
                ASSERT_EQ(opened, nullptr) << "the folder can be read";
            }
            menu("Rescan User Patches");
        }
        EXPECT_EQ(entriesNamed("A"), 1);
        EXPECT_EQ(entriesNamed("L"), 0);
        EXPECT_EQ(status(), "User patches rescanned - " + c.said);
    }
    (void) ::chmod(locked().getFullPathName().toRawUTF8(), 0755);
}

// A damaged patch file and a damaged "Browser.xml" at start: the first editor of the new instance
// says once what it set aside.
TEST_F(UserScans, WhatWasSetAsideAtStartIsSaidOnceInTheFirstEditor)
{
    savePatch("Keys/A.orrpatch", "A");
    ASSERT_TRUE(PatchIO::userPatchFolder().getChildFile("Keys/Broken.orrpatch").replaceWithText("<OrreryPatch"));
    ASSERT_TRUE(PatchIO::userDataFolder().getChildFile("Browser.xml").replaceWithText("<OrreryBrowser><Rating"));
    restart();
    EXPECT_EQ(entriesNamed("A"), 1);
    const juce::String said = status();
    EXPECT_TRUE(said.startsWith("At start: ratings and hidden patches not read (\"Browser.xml\"")) << said;
    EXPECT_TRUE(said.endsWith("); skipped the patch file \"Broken.orrpatch\" (it cannot be read as a patch)")) << said;
    reopen();
    EXPECT_EQ(status(), "") << "said once";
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

// An opener that starts but fails (xdg-open ends with status 3 when it finds no method to open a
// folder) is reported as when none can be started, once it has ended; the menu does not wait for
// it, and it leaves no process of ours behind.
TEST_F(UserScans, OpenUserFolderSaysSoWhenTheOpenerFails)
{
    editor->dialogs.reveal = nullptr;
    const juce::File bin = uniqueTempFolder("orrery-path");
    ASSERT_TRUE(bin.createDirectory());
    ScopedPath path(bin);
    const juce::File opener = bin.getChildFile("xdg-open");
    ASSERT_TRUE(opener.replaceWithText("#!/bin/sh\n/bin/sleep 0.2\nexit 3\n", false, false, "\n"));
    ASSERT_TRUE(opener.setExecutePermission(true));

    menu("Open User Folder");
    EXPECT_EQ(status(), "") << "the menu waited for the opener";
    const juce::String failed = "No file browser could be started to show the folder \"Tessella\"";
    // A hang guard: the message loop runs until the opener's end is reported, at most this long.
    const juce::uint32 until = juce::Time::getMillisecondCounter() + 30000;
    while (status() != failed && juce::Time::getMillisecondCounter() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(status(), failed);
    EXPECT_EQ(openerChildren(), juce::StringArray()) << "a child process is left behind";
    bin.deleteRecursively();
}

} // namespace
} // namespace orrery::test
