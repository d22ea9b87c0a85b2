// The writer of users' files: on a disk with too little room (a file size limit stands in for it)
// the old file stays byte for byte, nothing is left beside it and the write reports failure; with
// room the file is the whole new one. What cannot be replaced is left alone, a replaced file keeps
// its permissions, and a stream lent to a writer that seeks back (as an audio writer completes its
// header) ends as the bytes it was given. A write that fails says why in a user's words. A
// process that ends mid-write leaves no temporary: one ended by a signal removes it, and one
// killed outright leaves one that a later start clears, never touching a live writer's.
#include "engine/patch/WholeFileWriter.h"
#include "engine/patch/XmlFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderPermissions.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orrery::test {
namespace {

juce::MemoryBlock bytesOf(const juce::File& f)
{
    juce::MemoryBlock b;
    return f.loadFileAsData(b) ? b : juce::MemoryBlock();
}

// `size` bytes of a pattern that differs with `seed`, so a cut or shifted file never matches.
juce::MemoryBlock pattern(std::size_t size, int seed)
{
    juce::MemoryBlock b(size);
    for (std::size_t i = 0; i < size; ++i)
        static_cast<char*>(b.getData())[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 13 + i / 251) & 0xff);
    return b;
}

mode_t permissionsOf(const juce::File& f)
{
    struct stat info {};
    return ::stat(f.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// One way of writing the whole content of a file.
struct Way {
    const char* name;
    std::function<bool(const juce::File&, const juce::MemoryBlock&)> write;
};

// An XML document whose text is exactly `content`: the text of one element, with no markup
// characters in it (the pattern is written as hex digits).
std::unique_ptr<juce::XmlElement> documentOf(const juce::MemoryBlock& content)
{
    auto root = std::make_unique<juce::XmlElement>("Doc");
    root->addTextElement(juce::String::toHexString(content.getData(), static_cast<int>(content.getSize()), 0));
    return root;
}

const Way kWays[] = {
    { "one block", [](const juce::File& f, const juce::MemoryBlock& b) { return writeWholeFile(f, b.getData(), b.getSize()); } },
    { "small pieces",
      [](const juce::File& f, const juce::MemoryBlock& b) {
          WholeFileWriter out(f);
          for (std::size_t at = 0; at < b.getSize(); at += 100)
              out.write(static_cast<const char*>(b.getData()) + at, std::min<std::size_t>(100, b.getSize() - at));
          return out.openedOk() && out.commit();
      } },
    // The first 64 bytes written last, after a seek back, through a lent stream that goes first.
    { "a lent stream seeking back",
      [](const juce::File& f, const juce::MemoryBlock& b) {
          WholeFileWriter out(f);
          {
              std::unique_ptr<juce::OutputStream> lent = out.lend();
              const juce::MemoryBlock blank(64, true);
              lent->write(blank.getData(), blank.getSize());
              lent->write(static_cast<const char*>(b.getData()) + 64, b.getSize() - 64);
              lent->setPosition(0);
              lent->write(b.getData(), 64);
              lent->setPosition(static_cast<juce::int64>(b.getSize()));
          }
          return out.openedOk() && out.commit();
      } },
};

// The two ways a writer makes its temporary: without a name, named once locked (where the file
// system can), and under a name of its own first (where it cannot: NFS, FUSE, ...).
struct Making {
    const char* name;
    bool named;
};
constexpr Making kMakings[] = { { "made without a name", false }, { "made under a name", true } };

// While alive, writers make their temporaries under a name, as where unnamed ones are refused.
struct NamedTemporaries {
    explicit NamedTemporaries(bool on) { forceNamedTemporaries(on); }
    ~NamedTemporaries() { forceNamedTemporaries(false); }
    NamedTemporaries(const NamedTemporaries&) = delete;
    NamedTemporaries& operator=(const NamedTemporaries&) = delete;
};

class WholeFileWriterTest : public ::testing::Test {
protected:
    WholeFileWriterTest() { EXPECT_TRUE(folder.createDirectory().wasOk()); }
    ~WholeFileWriterTest() override { (void) folder.deleteRecursively(); }

    juce::File folder = uniqueTempFolder("tessella-whole-file");
};

// The buffer holds 32 KB: a small file goes to disk only as it is committed (where the framework's
// stream lost the error of its last write), a large one on the way.
TEST_F(WholeFileWriterTest, TooLittleRoomKeepsTheOldFileAndLeavesNothingBesideIt)
{
    const juce::File file = folder.getChildFile("Set.orrmulti");
    for (const std::size_t size : { std::size_t { 6519 }, std::size_t { 100'000 } }) {
        const juce::MemoryBlock old = pattern(4000, 1);
        const juce::MemoryBlock fresh = pattern(size, 2);
        for (const Way& way : kWays)
            for (const bool hadOne : { true, false })
                for (const rlim_t room : { rlim_t { 0 }, rlim_t { 4096 }, rlim_t { size - 1 }, rlim_t { size }, rlim_t { 1 << 24 } }) {
                    SCOPED_TRACE(juce::String(way.name) + ", " + juce::String(size) + " bytes in " + juce::String(room)
                                 + " of room, " + (hadOne ? "over an old file" : "a new file"));
                    (void) file.deleteFile();
                    if (hadOne) {
                        ASSERT_TRUE(file.replaceWithData(old.getData(), old.getSize()));
                    }
                    bool written = false;
                    {
                        const FileSizeLimit limit(room);
                        ASSERT_TRUE(limit.applied);
                        written = way.write(file, fresh);
                    }
                    const bool fits = room >= size;
                    EXPECT_EQ(written, fits);
                    if (fits) {
                        EXPECT_TRUE(bytesOf(file) == fresh) << "the whole new file";
                    } else if (hadOne) {
                        EXPECT_TRUE(bytesOf(file) == old) << "the old file, byte for byte";
                    } else {
                        EXPECT_FALSE(file.exists());
                    }
                    EXPECT_EQ(folderEntries(folder), fits || hadOne ? juce::StringArray("Set.orrmulti") : juce::StringArray());
                }
    }
}

TEST_F(WholeFileWriterTest, AnXmlFileIsWrittenWholeOrNotAtAll)
{
    const juce::File file = folder.getChildFile("Browser.xml");
    const juce::MemoryBlock old = pattern(3000, 3);
    ASSERT_TRUE(file.replaceWithData(old.getData(), old.getSize()));
    // Smaller than the framework's stream buffer: a writer on that stream sends all of it in its
    // last write, whose short count that stream does not check.
    const auto doc = documentOf(pattern(3200, 4));
    {
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(writeXmlFile(*doc, file));
    }
    EXPECT_TRUE(bytesOf(file) == old);
    EXPECT_EQ(folderEntries(folder), juce::StringArray("Browser.xml"));

    ASSERT_TRUE(writeXmlFile(*doc, file));
    juce::String error;
    const auto back = parseXmlFile(file, 1 << 20, error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_TRUE(back->isEquivalentTo(doc.get(), false));
}

TEST_F(WholeFileWriterTest, AReplacedFileKeepsItsPermissionsAndANewOneTakesTheUsualOnes)
{
    const juce::MemoryBlock fresh = pattern(500, 5);
    for (const mode_t mode : { mode_t { 0600 }, mode_t { 0640 }, mode_t { 0444 } }) {
        SCOPED_TRACE(mode);
        const juce::File file = folder.getChildFile("kept.orrpatch");
        (void) file.deleteFile();
        ASSERT_TRUE(file.replaceWithText("old"));
        ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), mode), 0);
        ASSERT_TRUE(writeWholeFile(file, fresh.getData(), fresh.getSize()));
        EXPECT_EQ(permissionsOf(file), mode);
        EXPECT_TRUE(bytesOf(file) == fresh);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const juce::File made = folder.getChildFile("new.orrpatch");
    ASSERT_TRUE(writeWholeFile(made, fresh.getData(), fresh.getSize()));
    EXPECT_EQ(permissionsOf(made), static_cast<mode_t>(0644 & ~mask));
}

// A folder at the path, a folder that is not there, a lent stream still alive at the commit (an
// audio writer that has not completed its header): refused, and nothing changes on disk.
TEST_F(WholeFileWriterTest, WhatCannotBeReplacedWholeIsLeftAsItWas)
{
    const juce::MemoryBlock fresh = pattern(500, 6);

    const juce::File busy = folder.getChildFile("Busy.orrmulti");
    ASSERT_TRUE(busy.getChildFile("inside").create().wasOk());
    EXPECT_FALSE(writeWholeFile(busy, fresh.getData(), fresh.getSize()));
    EXPECT_TRUE(busy.getChildFile("inside").existsAsFile());

    const juce::File nowhere = folder.getChildFile("missing").getChildFile("A.orrpatch");
    EXPECT_FALSE(writeWholeFile(nowhere, fresh.getData(), fresh.getSize()));
    EXPECT_FALSE(nowhere.getParentDirectory().exists());

    const juce::File capture = folder.getChildFile("Capture.wav");
    ASSERT_TRUE(capture.replaceWithText("old"));
    {
        WholeFileWriter out(capture);
        std::unique_ptr<juce::OutputStream> lent = out.lend();
        EXPECT_TRUE(lent->write(fresh.getData(), fresh.getSize()));
        EXPECT_FALSE(out.commit());
        EXPECT_FALSE(lent->write(fresh.getData(), 1)) << "nothing more is taken";
    }
    EXPECT_EQ(capture.loadFileAsString(), "old");
    EXPECT_EQ(folderEntries(folder), juce::StringArray("Busy.orrmulti", "Capture.wav"));
}

// Each thing that stops a save, and what the status line then says after the file's name.
TEST_F(WholeFileWriterTest, AFailedWriteSaysWhyInAUsersWords)
{
    const auto doc = documentOf(pattern(3000, 7));
    const juce::File locked = folder.getChildFile("Locked");
    ASSERT_TRUE(locked.createDirectory().wasOk());
    ASSERT_TRUE(folder.getChildFile("Busy.orrmulti").getChildFile("inside").create().wasOk());
    ASSERT_TRUE(folder.getChildFile("Pads").replaceWithText("a file, not a folder"));
    struct Case {
        const char* what;
        juce::File file;
        rlim_t room;
        const char* why;
    };
    const Case cases[] = {
        { "too little room", folder.getChildFile("Set.orrmulti"), 64, "there is no room left on the disk" },
        { "a folder of the file's name", folder.getChildFile("Busy.orrmulti"), RLIM_INFINITY, "a folder of that name is in the way" },
        { "a file where its folder goes", folder.getChildFile("Pads/Night Drive.orrpatch"), RLIM_INFINITY,
          "a file stands where its folder should be" },
        { "a read-only folder", locked.getChildFile("Set.orrmulti"), RLIM_INFINITY, "the folder cannot be written" },
        { "a folder to make in a read-only one", locked.getChildFile("Live/Set.orrmulti"), RLIM_INFINITY,
          "the folder cannot be written" },
    };
    ASSERT_EQ(::chmod(locked.getFullPathName().toRawUTF8(), 0555), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const juce::StringArray before = folderEntries(c.file.getParentDirectory());
        juce::String why;
        {
            const FolderPermissionsHold bound;
            const FileSizeLimit limit(c.room);
            EXPECT_FALSE(writeXmlFile(*doc, c.file, &why));
        }
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(folderEntries(c.file.getParentDirectory()), before);
    }
    ASSERT_EQ(::chmod(locked.getFullPathName().toRawUTF8(), 0755), 0);

    // Its temporary taken away by another program in the middle of the save: the words say so, not
    // that the folder is missing.
    const juce::File file = folder.getChildFile("Set.orrmulti");
    WholeFileWriter out(file);
    ASSERT_TRUE(out.write("<multi/>", 8));
    for (const juce::String& name : folderEntries(folder)) {
        if (name.startsWith(".tessella-")) {
            ASSERT_TRUE(folder.getChildFile(name).deleteFile());
        }
    }
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(whyNotWritten(out.error()), "another program removed it while it was written");
    EXPECT_FALSE(file.exists());
}

// The path given is what is replaced: a link there gives way to the file, and the file it led to
// stays (a caller that keeps the link writes to that file itself).
TEST_F(WholeFileWriterTest, ALinkAtThePathGivesWayToTheFile)
{
    const juce::File led = folder.getChildFile("elsewhere.xml");
    ASSERT_TRUE(led.replaceWithText("kept"));
    const juce::File link = folder.getChildFile("Browser.xml");
    ASSERT_TRUE(led.createSymbolicLink(link, false));
    const juce::MemoryBlock fresh = pattern(100, 7);
    ASSERT_TRUE(writeWholeFile(link, fresh.getData(), fresh.getSize()));
    EXPECT_FALSE(link.isSymbolicLink());
    EXPECT_TRUE(bytesOf(link) == fresh);
    EXPECT_EQ(led.loadFileAsString(), "kept");
}

// The writer's temporaries in `folder`.
juce::StringArray temporariesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const juce::String& name : folderEntries(folder))
        if (name.startsWith(".tessella-") && name.endsWith(".tmp"))
            names.add(name);
    return names;
}

// In a child process: a writer of `target` that writes `bytes`, then tells the parent through
// `ready` and waits for a byte from `go`; then commits (`commit`) or is killed outright. Its exit
// status says whether the commit held.
pid_t childWriter(const juce::File& target, const juce::MemoryBlock& bytes, int ready, int go, bool commit)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    WholeFileWriter out(target);
    const bool wrote = out.openedOk() && out.write(bytes.getData(), bytes.getSize());
    out.flush();
    const char one = wrote ? 1 : 0;
    (void) !::write(ready, &one, 1);
    char ignored = 0;
    (void) !::read(go, &ignored, 1);
    if (!commit)
        (void) ::raise(SIGKILL);
    ::_exit(out.commit() ? 0 : 1);
}

// A process killed while it wrote (SIGKILL: no handler runs) leaves its temporary; a start clears
// it, and only it: the temporary of a writer still writing, in another process or in this one,
// stays and is committed whole; names that only look like the writer's, a folder and a link of its
// names, stay too. Either way a temporary is made. A writer killed as it made its temporary under
// a name first leaves that name; a start clears it only once it is a day old, since a live writer
// holds it unlocked for a moment.
TEST_F(WholeFileWriterTest, AStartClearsTheTemporariesOfKilledWritersOnly)
{
    for (const Making& making : kMakings) {
        SCOPED_TRACE(making.name);
        const NamedTemporaries forced(making.named);
        ASSERT_TRUE(folder.deleteRecursively());
        ASSERT_TRUE(folder.createDirectory().wasOk());
        const juce::File killedTarget = folder.getChildFile("Tessella.settings");
        const juce::File liveTarget = folder.getChildFile("Tessella FX Rack.settings");
        const juce::File ownTarget = folder.getChildFile("Set.orrmulti");
        const juce::MemoryBlock old = pattern(3000, 8), fresh = pattern(200'000, 9), own = pattern(5000, 10);
        ASSERT_TRUE(killedTarget.replaceWithData(old.getData(), old.getSize()));
        const char* lookalikes[] = { ".tessella-0123abcd.tmp.keep", "tessella-0123abcd.tmp", ".tessella-0123ABCD.tmp",
                                     ".tessella-0123abc.tmp", ".tessella-0123abcdef.tmp", ".tessella-0123abcd.new.keep",
                                     ".tessella-0123abcd.nev" };
        for (const char* name : lookalikes)
            ASSERT_TRUE(folder.getChildFile(name).replaceWithText("someone's"));
        ASSERT_TRUE(folder.getChildFile(".tessella-00000000.tmp").createDirectory().wasOk());
        ASSERT_TRUE(killedTarget.createSymbolicLink(folder.getChildFile(".tessella-11111111.tmp"), false));
        // Made under a name first: one a killed writer left two days ago, one just made.
        const juce::File abandoned = folder.getChildFile(".tessella-2222abcd.new");
        const juce::File justMade = folder.getChildFile(".tessella-3333abcd.new");
        ASSERT_TRUE(abandoned.create().wasOk());
        ASSERT_TRUE(justMade.create().wasOk());
        ASSERT_TRUE(abandoned.setLastModificationTime(juce::Time::getCurrentTime() - juce::RelativeTime::days(2)));

        // One killed mid-write, one writing on in another process.
        int killedReady[2], killedGo[2], liveReady[2], liveGo[2];
        ASSERT_EQ(::pipe(killedReady), 0);
        ASSERT_EQ(::pipe(killedGo), 0);
        ASSERT_EQ(::pipe(liveReady), 0);
        ASSERT_EQ(::pipe(liveGo), 0);
        const pid_t killed = childWriter(killedTarget, fresh, killedReady[1], killedGo[0], false);
        const pid_t live = childWriter(liveTarget, fresh, liveReady[1], liveGo[0], true);
        ASSERT_GT(killed, 0);
        ASSERT_GT(live, 0);
        char wrote = 0;
        ASSERT_EQ(::read(killedReady[0], &wrote, 1), 1);
        EXPECT_EQ(wrote, 1);
        ASSERT_EQ(::read(liveReady[0], &wrote, 1), 1);
        EXPECT_EQ(wrote, 1);
        ASSERT_EQ(::write(killedGo[1], "k", 1), 1);
        int status = 0;
        ASSERT_EQ(::waitpid(killed, &status, 0), killed);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const juce::StringArray left = temporariesIn(folder);

        // One writing on in this process.
        WholeFileWriter ownWriter(ownTarget);
        ASSERT_TRUE(ownWriter.write(own.getData(), own.getSize()));
        ownWriter.flush();
        const juce::StringArray before = temporariesIn(folder);
        ASSERT_EQ(before.size(), left.size() + 1);

        EXPECT_EQ(clearStaleTemporaries(folder), 2) << "the killed writer's temporary and the abandoned name";
        juce::StringArray after = temporariesIn(folder);
        EXPECT_EQ(after.size(), before.size() - 1);
        for (const char* name : lookalikes)
            EXPECT_EQ(folder.getChildFile(name).loadFileAsString(), "someone's") << name;
        EXPECT_TRUE(folder.getChildFile(".tessella-00000000.tmp").isDirectory());
        EXPECT_TRUE(folder.getChildFile(".tessella-11111111.tmp").isSymbolicLink());
        EXPECT_FALSE(abandoned.exists());
        EXPECT_TRUE(justMade.existsAsFile());
        EXPECT_TRUE(bytesOf(killedTarget) == old) << "the killed writer's target stays as it was";

        // The live writers commit whole, and nothing of theirs is left.
        ASSERT_EQ(::write(liveGo[1], "c", 1), 1);
        ASSERT_EQ(::waitpid(live, &status, 0), live);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's commit held";
        EXPECT_TRUE(bytesOf(liveTarget) == fresh);
        EXPECT_TRUE(ownWriter.commit());
        EXPECT_TRUE(bytesOf(ownTarget) == own);
        juce::StringArray othersOnly { ".tessella-0123ABCD.tmp", ".tessella-0123abc.tmp", ".tessella-0123abcdef.tmp",
                                       ".tessella-00000000.tmp", ".tessella-11111111.tmp" };
        othersOnly.sort(false);
        after = temporariesIn(folder);
        after.sort(false);
        EXPECT_EQ(after, othersOnly);
        EXPECT_EQ(clearStaleTemporaries(folder), 0);
        EXPECT_TRUE(justMade.existsAsFile());
        for (int* ends : { killedReady, killedGo, liveReady, liveGo })
            for (int i : { 0, 1 })
                ::close(ends[i]);
    }
}

// A start clearing the folder (two programs sharing the settings folder, one quitting as the
// other starts) at each moment a live writer's temporary passes through: as it is about to be
// locked, once it has its name, as it is about to take the target's. With its temporary made
// either way, over an old file or as a new one, the save holds whole, and the clearing never
// removes a temporary (nor says it removed one), which a live writer holds from before it has the
// name a start clears.
std::atomic<int> clearedAtSeam { 0 };
std::atomic<unsigned> stepsMet { 0 };
juce::File* folderAtSeam = nullptr;

void clearAtSeam(TemporaryStep step)
{
    stepsMet |= 1u << static_cast<unsigned>(step);
    clearedAtSeam += clearStaleTemporaries(*folderAtSeam);
}

struct TemporarySeam {
    explicit TemporarySeam(juce::File& folder)
    {
        folderAtSeam = &folder;
        clearedAtSeam = 0;
        stepsMet = 0;
        setTemporarySeam(&clearAtSeam);
    }
    ~TemporarySeam() { setTemporarySeam(nullptr); }
    TemporarySeam(const TemporarySeam&) = delete;
    TemporarySeam& operator=(const TemporarySeam&) = delete;
};

TEST_F(WholeFileWriterTest, ALiveWriterLosesNoSaveToAStartClearingItsFolder)
{
    constexpr unsigned kEveryStep = (1u << static_cast<unsigned>(TemporaryStep::locking))
                                    | (1u << static_cast<unsigned>(TemporaryStep::named))
                                    | (1u << static_cast<unsigned>(TemporaryStep::renaming));
    const juce::File file = folder.getChildFile("Tessella.settings");
    for (const Making& making : kMakings)
        for (const bool hadOne : { false, true }) {
            SCOPED_TRACE(juce::String(making.name) + (hadOne ? ", over an old file" : ", a new file"));
            const NamedTemporaries forced(making.named);
            (void) file.deleteFile();
            if (hadOne) {
                ASSERT_TRUE(file.replaceWithData(pattern(300, 13).getData(), 300));
            }
            const juce::MemoryBlock bytes = pattern(5000, 14);
            juce::String why;
            bool written = false;
            {
                const TemporarySeam seam(folder);
                written = writeWholeFile(file, bytes.getData(), bytes.getSize(), &why);
            }
            EXPECT_TRUE(written) << why;
            EXPECT_EQ(stepsMet.load(), kEveryStep) << "a start cleared the folder at every step";
            EXPECT_EQ(clearedAtSeam.load(), 0);
            EXPECT_TRUE(bytesOf(file) == bytes);
            EXPECT_EQ(folderEntries(folder), juce::StringArray("Tessella.settings"));
        }
}

// A process that a signal ends in the middle of writes removes their temporaries first, as its
// handler does: none is left, the targets stay as they were, and the writers' commits fail. Many
// saves before them, committed or not, leave their places free for the writers after them.
TEST_F(WholeFileWriterTest, TheTemporariesBeingWrittenAreRemovedForAProcessThatEndsAtOnce)
{
    const juce::File first = folder.getChildFile("Tessella.settings");
    const juce::File second = folder.getChildFile("Set.orrmulti");
    const juce::MemoryBlock old = pattern(3000, 11), fresh = pattern(100'000, 12);
    const juce::File earlier = folder.getChildFile("Earlier.orrmulti");
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(writeWholeFile(earlier, fresh.getData(), 100));
        WholeFileWriter dropped(earlier);
        ASSERT_TRUE(dropped.write(fresh.getData(), 100));
    }
    ASSERT_TRUE(earlier.deleteFile());
    ASSERT_TRUE(first.replaceWithData(old.getData(), old.getSize()));
    WholeFileWriter a(first), b(second);
    ASSERT_TRUE(a.write(fresh.getData(), fresh.getSize()));
    ASSERT_TRUE(b.write(fresh.getData(), 10));
    EXPECT_EQ(temporariesIn(folder).size(), 2);

    removeTemporariesNow();
    EXPECT_EQ(temporariesIn(folder), juce::StringArray());
    EXPECT_FALSE(a.commit());
    EXPECT_FALSE(b.commit());
    EXPECT_TRUE(bytesOf(first) == old);
    EXPECT_FALSE(second.exists());

    // The writers after them are kept apart from them: the next one is removed alone.
    WholeFileWriter c(second);
    ASSERT_TRUE(c.write(fresh.getData(), 10));
    EXPECT_TRUE(writeWholeFile(first, fresh.getData(), fresh.getSize()));
    removeTemporariesNow();
    EXPECT_EQ(folderEntries(folder), juce::StringArray("Tessella.settings"));
    EXPECT_TRUE(bytesOf(first) == fresh);
}

} // namespace
} // namespace orrery::test
