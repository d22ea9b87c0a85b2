#include "engine/library/UserFolders.h"
#include "engine/patch/PluginState.h"
#include "engine/processor/OrreryProcessor.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/ReadBounds.h"
#include "tests/support/ThreadTime.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace orrery {
namespace {

// Every test gets an empty application-support and music folder of its own.
class UserFoldersTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = juce::File::createTempFile("orrery-folders");
        ASSERT_TRUE(root.createDirectory());
        appSupport = root.getChildFile("Application Support");
        ASSERT_TRUE(appSupport.createDirectory());
        PatchIO::setBaseFolders(appSupport, root.getChildFile("Music"));
    }
    void TearDown() override
    {
        PatchIO::setBaseFolders({}, {});
        root.deleteRecursively();
    }
    juce::File put(const juce::String& relativePath, const juce::String& text = "x")
    {
        const juce::File f = appSupport.getChildFile(relativePath);
        EXPECT_TRUE(f.getParentDirectory().createDirectory());
        EXPECT_TRUE(f.replaceWithText(text));
        return f;
    }
    juce::StringArray relativeNames(const juce::Array<juce::File>& files) const
    {
        juce::StringArray names;
        for (const juce::File& f : files)
            names.add(f.getRelativePathFrom(appSupport).replaceCharacter('\\', '/'));
        names.sort(false);
        return names;
    }

    juce::File root, appSupport;
};

TEST_F(UserFoldersTest, FreshMachineGetsAnEmptyProductFolder)
{
    const juce::File data = PatchIO::userDataFolder();
    EXPECT_EQ(data, appSupport.getChildFile("Tessella"));
    EXPECT_TRUE(data.isDirectory());
    EXPECT_TRUE(PatchIO::userPatchFolder().isDirectory());
    EXPECT_TRUE(PatchIO::userMultiFolder().isDirectory());
    EXPECT_EQ(PatchIO::userFolders("").getFirst(), data);
    EXPECT_EQ(PatchIO::userFolders("Patches").size(), 1);
}

TEST_F(UserFoldersTest, FormerProductFolderIsMovedIntoPlace)
{
    put("Brocatel/Patches/Pads/Old.orrpatch", "old");
    const juce::File data = PatchIO::userDataFolder();
    EXPECT_EQ(data.getChildFile("Patches/Pads/Old.orrpatch").loadFileAsString(), "old");
    EXPECT_FALSE(appSupport.getChildFile("Brocatel").exists());
}

TEST_F(UserFoldersTest, WithBothFormerFoldersTheProductOneMovesAndTheCodeNameOneIsStillRead)
{
    put("Brocatel/Patches/A.orrpatch");
    put("Orrery/Patches/B.orrpatch");
    const juce::Array<juce::File> folders = PatchIO::userFolders("Patches");
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0], appSupport.getChildFile("Tessella/Patches"));
    EXPECT_EQ(folders[1], appSupport.getChildFile("Orrery/Patches"));
    EXPECT_FALSE(appSupport.getChildFile("Brocatel").exists());
    EXPECT_EQ(relativeNames(PatchIO::findUserFiles("Patches", "*.orrpatch", true)),
              juce::StringArray({ "Orrery/Patches/B.orrpatch", "Tessella/Patches/A.orrpatch" }));
}

TEST_F(UserFoldersTest, CodeNameFolderMovesWhenItIsTheOnlyOne)
{
    put("Orrery/Multis/M.orrmulti");
    EXPECT_TRUE(PatchIO::userDataFolder().getChildFile("Multis/M.orrmulti").existsAsFile());
    EXPECT_FALSE(appSupport.getChildFile("Orrery").exists());
}

TEST_F(UserFoldersTest, ExistingProductFolderKeepsFormerFoldersWhereTheyAre)
{
    put("Tessella/Patches/Pads/Same.orrpatch", "current");
    put("Brocatel/Patches/Pads/Same.orrpatch", "former");
    put("Brocatel/Patches/Keys/Only.orrpatch");
    put("Brocatel/Patches/Keys/.hidden.orrpatch");
    put("Brocatel/Patches/Keys/notes.txt");
    const juce::Array<juce::File> folders = PatchIO::userFolders("Patches");
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[1], appSupport.getChildFile("Brocatel/Patches"));

    const juce::Array<juce::File> files = PatchIO::findUserFiles("Patches", "*.orrpatch", true);
    EXPECT_EQ(relativeNames(files), juce::StringArray({ "Brocatel/Patches/Keys/.hidden.orrpatch",
                                                         "Brocatel/Patches/Keys/Only.orrpatch",
                                                         "Tessella/Patches/Pads/Same.orrpatch" }));
    EXPECT_EQ(files.getFirst().getParentDirectory().getParentDirectory(), folders[0]) << "current folder first";
    EXPECT_TRUE(PatchIO::findUserFiles("Patches", "*.orrpatch", false).isEmpty()) << "no files at the top level";
}

TEST_F(UserFoldersTest, AFileInTheWayIsNotReplaced)
{
    put("Tessella", "not a folder");
    put("Brocatel/Patches/A.orrpatch");
    EXPECT_TRUE(PatchIO::userDataFolder().existsAsFile());
    EXPECT_TRUE(appSupport.getChildFile("Brocatel").isDirectory());
    EXPECT_TRUE(PatchIO::findUserFiles("Patches", "*.orrpatch", true).size() == 1);
}

// The scan matches extensions in any letter case, enters each real folder once however it is
// reached (a link back up is passed by and counted), and goes no deeper than its limit.
TEST_F(UserFoldersTest, TheScanIgnoresCaseEntersEachFolderOnceAndStopsAtItsDepth)
{
    put("Tessella/Patches/Keys/Lead.ORRPATCH");
    put("Tessella/Patches/Keys/Soft.orrpatch");
    const juce::File patches = appSupport.getChildFile("Tessella/Patches");
    ASSERT_EQ(::symlink("..", patches.getChildFile("Keys/up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(::symlink("../Keys", patches.getChildFile("Keys/again").getFullPathName().toRawUTF8()), 0);
    juce::String deepest = "Tessella/Patches";
    for (int level = 1; level <= kMaxScanDepth + 1; ++level) {
        deepest += "/L" + juce::String(level);
        put(deepest + "/At" + juce::String(level) + ".orrpatch");
    }

    const FolderScan scan = PatchIO::scanUserFiles("Patches", "*.orrpatch", true);
    juce::StringArray names;
    for (const juce::File& f : scan.files)
        names.add(f.getFileNameWithoutExtension());
    names.sort(false);
    juce::StringArray expected { "Lead", "Soft" };
    for (int level = 1; level <= kMaxScanDepth; ++level)
        expected.add("At" + juce::String(level));
    expected.sort(false);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(scan.skipped(), 3);  // "up", "again" and the folder one level too deep
    const juce::String text = scan.skippedText();
    EXPECT_TRUE(text.startsWith("skipped 3 folders, the first ")) << text;
}

// The current and the former folders are walked before any link is looked at: a link from the
// current folder into a former one leaves the file under its real path, once, and is named.
TEST_F(UserFoldersTest, ALinkIntoAFormerFolderLeavesItsFilesUnderTheirRealPath)
{
    put("Tessella/Patches/Keys/Now.orrpatch");
    put("Orrery/Patches/Pads/Old.orrpatch");
    ASSERT_EQ(::symlink(appSupport.getChildFile("Orrery/Patches/Pads").getFullPathName().toRawUTF8(),
                        appSupport.getChildFile("Tessella/Patches/Old Pads").getFullPathName().toRawUTF8()),
              0);

    const FolderScan scan = PatchIO::scanUserFiles("Patches", "*.orrpatch", true);
    EXPECT_EQ(relativeNames(scan.files),
              juce::StringArray({ "Orrery/Patches/Pads/Old.orrpatch", "Tessella/Patches/Keys/Now.orrpatch" }));
    EXPECT_EQ(scan.skippedText(), "skipped the folder \"Old Pads\" (it leads to a folder already listed)");
}

// A multi path kept in a host's state names the file where the scan of the multi folders lists it:
// through a link to a folder listed already, that folder's file; through a link out of the multi
// folders (to another user folder, or out of them all), no file, though the file is there. A file
// not there (yet) is named where it would be listed; a folder, a path through a file or a dead
// link, a "." or ".." part and a path deeper than the scan goes name none. Nothing is created.
TEST_F(UserFoldersTest, AKeptMultiPathNamesTheFileWhereTheScanListsIt)
{
    EXPECT_EQ(PatchIO::resolveMultiPath("Live/Set.orrmulti").getFullPathName(),
              appSupport.getChildFile("Tessella/Multis/Live/Set.orrmulti").getFullPathName());
    EXPECT_FALSE(appSupport.getChildFile("Tessella").exists()) << "a path was resolved by creating a folder";

    put("Tessella/Multis/A.orrmulti");
    put("Tessella/Multis/Live/Set.orrmulti");
    put("Tessella/Patches/Keys/Set.orrmulti");
    put("Orrery/Multis/Old/Set.orrmulti");
    const juce::File outside = root.getChildFile("Outside/Set.orrmulti");
    ASSERT_TRUE(outside.getParentDirectory().createDirectory());
    ASSERT_TRUE(outside.replaceWithText("x"));
    const juce::File multis = appSupport.getChildFile("Tessella/Multis");
    const auto link = [&](const char* name, const juce::File& target) {
        const juce::String at = multis.getChildFile(name).getFullPathName();
        ASSERT_EQ(::symlink(target.getFullPathName().toRawUTF8(), at.toRawUTF8()), 0);
    };
    link("Alias", multis.getChildFile("Live"));
    link("Former", appSupport.getChildFile("Orrery/Multis/Old"));
    link("Keys", appSupport.getChildFile("Tessella/Patches/Keys"));
    link("Away", outside.getParentDirectory());
    link("Dead", root.getChildFile("nothing"));
    link("Up", multis.getChildFile("Alias/.."));
    juce::String deep = "Tessella/Multis";
    for (int level = 1; level <= kMaxScanDepth + 1; ++level)
        deep += "/L" + juce::String(level);
    put(deep + "/Set.orrmulti");
    put(deep.upToLastOccurrenceOf("/", false, false) + "/Set.orrmulti");

    struct Case {
        juce::String kept;
        juce::String place;  // below the application-support folder; empty: no file
    };
    const juce::String listedDeep = deep.upToLastOccurrenceOf("/", false, false) + "/Set.orrmulti";  // 16 folders
    const Case cases[] = {
        { "Live/Set.orrmulti", "Tessella/Multis/Live/Set.orrmulti" },
        { "Alias/Set.orrmulti", "Tessella/Multis/Live/Set.orrmulti" },
        { "Up/Live/Set.orrmulti", "Tessella/Multis/Live/Set.orrmulti" },
        { "Former/Set.orrmulti", "Orrery/Multis/Old/Set.orrmulti" },
        { "Live/Gone.orrmulti", "Tessella/Multis/Live/Gone.orrmulti" },
        { "Alias/New/Set.orrmulti", "Tessella/Multis/Live/New/Set.orrmulti" },
        { listedDeep.fromFirstOccurrenceOf("Tessella/Multis/", false, false), listedDeep },
        { deep.fromFirstOccurrenceOf("Tessella/Multis/", false, false) + "/Set.orrmulti", {} },
        { "Keys/Set.orrmulti", {} },
        { "Away/Set.orrmulti", {} },
        { "Dead/Set.orrmulti", {} },
        { "A.orrmulti/Set.orrmulti", {} },
        { "Live", {} },
        { "Alias", {} },
        { "Live/../Set.orrmulti", {} },
        { "Live/./Set.orrmulti", {} },
        { "Live//Set.orrmulti", {} },
        { "../Multis/Live/Set.orrmulti", {} },
        { "Live/../../../../Outside/Set.orrmulti", {} },
        { multis.getChildFile("Live/Set.orrmulti").getFullPathName(), {} },
        { "", {} },
    };
    const FolderScan scan = PatchIO::scanUserMultis();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        const juce::File place = PatchIO::resolveMultiPath(c.kept);
        if (c.place.isEmpty()) {
            EXPECT_EQ(place.getFullPathName(), "");
            continue;
        }
        EXPECT_EQ(place.getFullPathName(), appSupport.getChildFile(c.place).getFullPathName());
        if (place.existsAsFile()) {
            EXPECT_TRUE(scan.files.contains(place)) << "not where the scan lists it";
        }
    }
}

// A host state whose multi path is a path of 8 million parts (the state just under its 16 MB cap)
// restores at the cost of the same state with those bytes in an attribute nothing reads: no more
// allocations, no more held at once, about the same processor time. The path is no file, which its
// length tells before anything is made of its parts (a reader that split it first would hold some
// 35 bytes for each of its bytes, inside the session lock). A short path deeper than the scan
// goes, or a name no file system holds, is no file either.
TEST_F(UserFoldersTest, AMultiPathOfMillionsOfPartsRestoresAtTheCostOfItsBytes)
{
    EXPECT_TRUE(PatchIO::resolveMultiPath(juce::String::repeatedString("a/", kMaxScanDepth + 1) + "x.orrmulti").getFullPathName().isEmpty());
    EXPECT_TRUE(PatchIO::resolveMultiPath(juce::String::repeatedString("a", 5000) + ".orrmulti").getFullPathName().isEmpty());

    OrreryProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    const auto state = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_NE(state, nullptr);
    const juce::String path = juce::String::repeatedString("a/", 8'000'000) + "x.orrmulti";
    const auto stateWith = [&](const char* attribute) {
        juce::XmlElement copy(*state);
        copy.getChildByName("UI")->setAttribute(attribute, path);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(copy, block);
        return block;
    };
    const juce::MemoryBlock control = stateWith("notRead");
    const juce::MemoryBlock crafted = stateWith("multiFile");
    ASSERT_LT(crafted.getSize(), static_cast<std::size_t>(PluginState::kMaxStateBytes));

    struct Cost {
        std::size_t allocations;
        std::int64_t peakBytes;
        double seconds;
    };
    const auto restore = [&](const juce::MemoryBlock& block, const char* name) {
        const test::ReadBounds bounds(name, 10.0, 1024);
        const test::AllocScope allocations;
        const test::HeldBytesScope held;
        const double seconds = test::threadSecondsOf(
            [&] { processor.setStateInformation(block.getData(), static_cast<int>(block.getSize())); });
        return Cost { allocations.count(), held.peakGrowth(), seconds };
    };
    (void) restore(control, "a first restore");  // its one-time work is no part of either
    const Cost without = restore(control, "the path in an attribute nothing reads");
    const Cost with = restore(crafted, "the path as the multi's");
    // A split would take ten times the control's; a busy machine moves either by a third.
    EXPECT_LT(with.seconds, 3.0 * without.seconds + 0.1);
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    EXPECT_LT(with.allocations, without.allocations + 1000);
    EXPECT_LT(with.peakBytes, without.peakBytes + (1 << 20));
}

// Steps through the multi files go from the loaded multi's own file, listed or not: a file gone
// since steps from where it stood, wrapping at both ends; without a file of its own, from the
// last file of its name; with neither, nowhere.
TEST(LoadedMulti, StepsFromItsOwnFileWhereverItStood)
{
    const juce::File multis = juce::File::getCurrentWorkingDirectory().getChildFile("Multis");
    const auto at = [&](const char* path) { return multis.getChildFile(path); };
    const juce::Array<juce::File> files { at("B.orrmulti"), at("Live/Set.orrmulti"), at("M.orrmulti"), at("Studio/Set.orrmulti") };
    struct Case {
        const char* what;
        juce::String name;
        juce::File file;
        int down, up;  // the index each step goes to, -1: nowhere
    };
    const Case cases[] = {
        { "listed", "Set", at("Live/Set.orrmulti"), 2, 0 },
        { "listed, at the end", "Set", at("Studio/Set.orrmulti"), 0, 2 },
        { "gone, between two", "Set", at("Live/Z/Set.orrmulti"), 2, 1 },
        { "gone, before every file", "A", at("A.orrmulti"), 0, 3 },
        { "gone, after every file", "Z", at("Z.orrmulti"), 0, 3 },
        { "no file of its own", "Set", juce::File(), 0, 2 },
        { "renamed in the session", "Other", at("Live/Set.orrmulti"), -1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const juce::File from = PatchIO::loadedMultiPlace(files, c.name, c.file);
        EXPECT_EQ(PatchIO::steppedIndex(files, from, +1), c.down);
        EXPECT_EQ(PatchIO::steppedIndex(files, from, -1), c.up);
    }
    EXPECT_EQ(PatchIO::steppedIndex({}, at("B.orrmulti"), +1), -1);
}

} // namespace
} // namespace orrery
