/*
 * Drives PatchLibrary over real files and checks what it lists, stores and refuses. A test puts
 * patch files or a Browser.xml into a temporary application-support folder, builds a library
 * there, hands it factory patches, usually rescans the user folder, and then asserts on entries by
 * index. Those indices rest on one order: factory entries first, in the order given, then user
 * entries. Persistence is checked by building another library over the same folder, and lookups by
 * saving patches first and searching for them afterwards.
 */
#include "engine/library/PatchLibrary.h"

#include "dsp/Fnv1a.h"
#include "engine/multi/Multi.h"
#include "engine/patch/OutsideFile.h"
#include "engine/patch/PatchFile.h"
#include "tests/engine/library/LibraryTestKit.h"
#include "tests/support/LogRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

namespace orrery {
namespace {

using test::makePatch;

// Googletest makes a new fixture for each test, so the base folders point at an empty place before
// the body starts and are reset only after the libraries local to the body are gone.
class PatchLibraryTest : public testing::Test {
protected:
    // Built on the first call and kept for the rest of the process, so the tests share one Multi.
    // A test that changed it would hand the change on to those that run later.
    static Multi& engine()
    {
        static Multi multi;
        return multi;
    }
    juce::File patches() const { return folders.product().getChildFile("Patches"); }
    // ASSERT_TRUE leaves only the function it stands in, which is why this returns void: a failed
    // save marks the test as failed, but the calling test body continues.
    void writePatch(const juce::File& file, const PatchData& p) { ASSERT_TRUE(PatchIO::saveToFile(p, engine(), file)); }
    std::vector<std::string> names(const PatchLibrary& lib) const
    {
        std::vector<std::string> out;
        for (const PatchData& p : lib.entries())
            out.push_back(p.name);
        return out;
    }

    // PatchIO's base folders are set through a static call, so a second object of this type alive
    // in the same test would redirect this one's folders too.
    test::TempUserFolders folders;
};

TEST_F(PatchLibraryTest, FactoryEntriesComeFirstThenTheUserFiles)
{
    // The file claims the library "Factory", but a user file may not: it is listed as "User"
    // below.
    writePatch(patches().getChildFile("Pads/Mine.orrpatch"), makePatch("Mine", "Pads", "Factory"));
    // Two levels under Variations, and with another library stored in it: the top folder decides
    // the label at this depth too, so "Bundle" gives way to "Variations".
    writePatch(patches().getChildFile("Variations/Deep/Below/Varied.orrpatch"), makePatch("Varied", "Keys", "Bundle"));
    writePatch(patches().getChildFile("Keys/Other.orrpatch"), makePatch("Other", "Keys", "Bundle"));
    ASSERT_TRUE(patches().getChildFile("Keys/Broken.orrpatch").replaceWithText("<not a patch"));
    // Well-formed XML this time, but with the root element of a multi. Neither this file nor the
    // malformed one before it becomes an entry.
    ASSERT_TRUE(patches().getChildFile("Keys/Foreign.orrpatch").replaceWithText("<OrreryMulti version=\"1\"/>"));

    PatchLibrary lib(engine());
    // Both "User" and an empty library name turn into "Factory" for patches handed in this way;
    // "Bundled" is kept.
    lib.setFactoryPatches({ makePatch("Velvet Horizon", "Pads", "User"), makePatch("Second", "Keys", ""),
                            makePatch("Third", "Keys", "Bundled") });
    lib.rescanUser();

    // Three factory patches plus the three readable files; the two bad files add nothing. It is an
    // ASSERT because the loops below index up to 5.
    ASSERT_EQ(lib.size(), 6);
    EXPECT_EQ(lib[0].name, "Velvet Horizon");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lib[i].factory) << i;
    EXPECT_EQ(lib[0].library, "Factory");
    EXPECT_EQ(lib[1].library, "Factory");
    EXPECT_EQ(lib[2].library, "Bundled") << "other library names stay as written";
    for (int i = 3; i < 6; ++i) {
        EXPECT_FALSE(lib[i].factory) << i;
        EXPECT_TRUE(juce::File(lib[i].filePath).existsAsFile()) << i;
        const std::string& n = lib[i].name;
        // The order among the user files is not part of the check, so the expected library is
        // picked by the entry's name rather than its index.
        const std::string expected = n == "Mine" ? "User" : n == "Varied" ? "Variations" : "Bundle";
        EXPECT_EQ(lib[i].library, expected) << n;
    }
}

// A damaged user patch whose name carries a terminal's commands (a new title, colours, a C1 CSI):
// the line the scan tells on stderr names the file with them escaped, so the terminal shows the
// name and obeys none of it.
TEST_F(PatchLibraryTest, ADamagedFileIsToldOnStderrWithItsNamesControlsEscaped)
{
    // The literal is split before "0m" because a hex escape swallows each hex digit that follows:
    // joined up, \x9b0 would be read as one escape. The bytes C2 9B are the UTF-8 form of U+009B.
    const char name[] = "\x1b]0;owned\x07\x1b[41mLoud\xc2\x9b" "0m.orrpatch";
    ASSERT_TRUE(patches().createDirectory().wasOk());
    ASSERT_TRUE(patches().getChildFile(juce::String::fromUTF8(name)).replaceWithText("<OrreryPatch"));
    PatchLibrary lib(engine());
    const LogRecorder log;
    lib.rescanUser();
    const std::string told = log.bytes();
    EXPECT_NE(told.find("\"\\x1B]0;owned\\x07\\x1B[41mLoud\\u009B0m.orrpatch\" cannot be read"), std::string::npos) << told;
    // Guards the next line: back() on an empty string is undefined.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), '\n');
    // Stops one byte short of the end, which leaves out the closing newline, itself below 0x20,
    // and keeps told[i + 1] inside the text. U+0080 to U+009F are encoded as C2 80 to C2 9F, so C2
    // counts as a control only when the next byte is below A0.
    for (std::size_t i = 0; i + 1 < told.size(); ++i) {
        const auto c = static_cast<unsigned char>(told[i]);
        EXPECT_FALSE(c < 0x20 || c == 0x7f || (c == 0xc2 && static_cast<unsigned char>(told[i + 1]) < 0xa0)) << "at " << i;
    }
}

TEST_F(PatchLibraryTest, RatingsAndHiddenFlagsSurviveARestart)
{
    const std::vector<PatchData> factory { makePatch("A"), makePatch("B"), makePatch("A") };  // two share a key
    {
        PatchLibrary lib(engine());
        lib.setFactoryPatches(factory);
        lib.rescanUser();
        // Ratings set through the library are clamped to 0..5: 7 is kept as 5, and the -1 further
        // down as 0.
        EXPECT_TRUE(lib.setRating(0, 7));
        EXPECT_EQ(lib.getRating(0), 5);
        EXPECT_EQ(lib.getRating(2), 5) << "entries with equal keys share their rating";
        EXPECT_TRUE(lib.setRating(1, -1));
        EXPECT_EQ(lib.getRating(1), 0);
        // Set through index 2 and read through index 0: the flag belongs to the key
        // "Factory/Pads/A", which both entries carry, not to the position.
        EXPECT_TRUE(lib.setHidden(2, true));
        EXPECT_TRUE(lib.isHidden(0));
    }
    // The first library has gone out of scope, so from here on the values have to come from the
    // file.
    const std::unique_ptr<juce::XmlElement> xml = juce::parseXML(folders.product().getChildFile("Browser.xml"));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "OrreryBrowser");
    // Two ratings and one hidden flag: the two entries named A share one key and so give one
    // Rating element, not two.
    EXPECT_EQ(xml->getNumChildElements(), 3);
    EXPECT_EQ(xml->getChildElement(0)->getStringAttribute("key"), "Factory/Pads/A");
    // The fallback of -1 tells a missing attribute from a written 0.
    EXPECT_EQ(xml->getChildElement(1)->getIntAttribute("stars", -1), 0) << "a rating of 0 is written too";
    EXPECT_EQ(xml->getChildElement(2)->getTagName(), "Hidden");

    PatchLibrary again(engine());
    again.setFactoryPatches(factory);
    again.rescanUser();
    EXPECT_EQ(again.getRating(0), 5);
    EXPECT_EQ(again.getRating(1), 0);
    EXPECT_TRUE(again.isHidden(0));
    EXPECT_FALSE(again.isHidden(1));
    // Clearing follows the key as well: index 0 is cleared and index 2 is visible again.
    EXPECT_TRUE(again.setHidden(0, false));
    EXPECT_FALSE(again.isHidden(2));
}

TEST_F(PatchLibraryTest, MetadataIsReadAsWrittenFromTheFirstFolderHoldingIt)
{
    // A current folder exists, so the former one stays and is read only when the current one
    // has no metadata file.
    ASSERT_TRUE(folders.product().createDirectory());
    const juce::File former = folders.appSupport.getChildFile("Brocatel/Browser.xml");
    ASSERT_TRUE(former.getParentDirectory().createDirectory());
    // The reader accepts a different root name and element names in any of these spellings. The
    // key of A appears twice, with 9 and then 3 stars, and ends at 3; the last element has no key
    // and disturbs neither entry.
    ASSERT_TRUE(former.replaceWithText("<Whatever><RATING key=\"Factory/Pads/A\" stars=\"9\"/><rating key=\"Factory/Pads/A\" stars=\"3\"/>"
                                       "<Hidden key=\"Factory/Pads/B\"/><Rating stars=\"2\"/></Whatever>"));
    PatchLibrary lib(engine());
    lib.setFactoryPatches({ makePatch("A"), makePatch("B") });
    // No rescan has run: ratings and hidden flags are there for factory entries without one.
    EXPECT_EQ(lib.getRating(0), 3) << "a later element for the same key wins";
    EXPECT_TRUE(lib.isHidden(1));

    // Clamping belongs to setRating, not to reading, so 9 comes through unchanged. Each version of
    // the file gets a newly built library, which starts from what is on disk.
    ASSERT_TRUE(former.replaceWithText("<Whatever><Rating key=\"Factory/Pads/A\" stars=\"9\"/></Whatever>"));
    PatchLibrary taken(engine());
    taken.setFactoryPatches({ makePatch("A") });
    EXPECT_EQ(taken.getRating(0), 9) << "stars are taken as written until set again";

    // The former folder's file still gives A 9 stars, so the 0 below shows that an unreadable
    // current file does not send the reader back to it.
    ASSERT_TRUE(folders.product().getChildFile("Browser.xml").replaceWithText("not xml at all"));
    PatchLibrary broken(engine());
    broken.setFactoryPatches({ makePatch("A") });
    EXPECT_EQ(broken.getRating(0), 0) << "the current folder's file decides, even unreadable";
}

TEST_F(PatchLibraryTest, AFailedMetadataWriteIsReportedAndTheRatingStaysInMemory)
{
    PatchLibrary lib(engine());
    lib.setFactoryPatches({ makePatch("A") });
    // A folder in the place of the file makes the write fail without relying on access rights.
    ASSERT_TRUE(folders.product().getChildFile("Browser.xml").createDirectory());
    // The result tells whether the change reached the disk, not whether it took effect: after
    // false the new rating still counts in memory.
    EXPECT_FALSE(lib.setRating(0, 4));
    EXPECT_EQ(lib.getRating(0), 4);
    EXPECT_FALSE(lib.setHidden(0, true));
    EXPECT_TRUE(lib.isHidden(0));

    // The library holds one entry, so index 1 is just past the end. Here false means that nothing
    // was stored at all, unlike the failed writes above.
    EXPECT_FALSE(lib.setRating(1, 3)) << "an index outside the library stores nothing";
    EXPECT_EQ(lib.getRating(-1), 0);
    EXPECT_FALSE(lib.isHidden(1));
}

TEST_F(PatchLibraryTest, RescanFollowsFilesRemovedFromDisk)
{
    writePatch(patches().getChildFile("Pads/One.orrpatch"), makePatch("One"));
    writePatch(patches().getChildFile("Pads/Two.orrpatch"), makePatch("Two"));
    writePatch(patches().getChildFile("Pads/Three.orrpatch"), makePatch("Three"));
    PatchLibrary lib(engine());
    lib.setFactoryPatches({ makePatch("F") });
    lib.rescanUser();
    ASSERT_EQ(lib.size(), 4);
    const int two = lib.findByName("Two");
    // Index 0 is the factory patch, so a user file must be above it; this also rules out -1 before
    // the index is used.
    ASSERT_GT(two, 0);
    // The scan order is not assumed, so the follower's name is noted first. If Two stands at index
    // 2, the entry at 3 must be at 2 after the rescan; if Two is last, the name stays empty and
    // that check is skipped.
    const std::string after = two + 1 < lib.size() ? lib[two + 1].name : "";

    ASSERT_TRUE(juce::File(lib[two].filePath).deleteFile());
    lib.rescanUser();
    EXPECT_EQ(lib.size(), 3);
    EXPECT_EQ(lib.findByName("Two"), -1);
    if (!after.empty()) {
        EXPECT_EQ(lib.findByName(after), two) << "later user entries move down by one";
    }
    EXPECT_EQ(lib[0].name, "F");
}

// Each time a rescan opens a patch file, another thread (a host's program calls) asks for the
// entries. The rescan reads its files before it holds them, so the reader gets them at once.
struct ReaderDuringReads {
    // The state is static because ask is a static function, handed to the hook without an object.
    static inline const PatchLibrary* library = nullptr;
    static inline int reads = 0;
    static inline int served = 0;
    // The destructor of a future from std::async waits for its task. Destroyed inside ask, a
    // reader blocked by the rescan would stall the very thread that has to let it in; kept here,
    // ask can return after its timeout.
    static inline std::vector<std::future<void>> readers;

    // Runs on the rescanning thread in the middle of the scan and holds it up until the reader is
    // served or ten seconds have passed.
    static void ask(const juce::File&)
    {
        ++reads;
        // std::launch::async forces a thread of its own. A deferred task would not start under
        // wait_for and would never count as served.
        auto reader = std::async(std::launch::async, [] { const auto hold = library->holdEntries(); });
        // A hang guard: a reader kept out by the rescan gets the entries once it is over.
        if (reader.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            ++served;
        readers.push_back(std::move(reader));
    }
};

TEST_F(PatchLibraryTest, ARescanReadsTheFilesBeforeItHoldsTheEntries)
{
    writePatch(patches().getChildFile("Pads/One.orrpatch"), makePatch("One"));
    writePatch(patches().getChildFile("Keys/Two.orrpatch"), makePatch("Two", "Keys"));
    PatchLibrary lib(engine());
    lib.setFactoryPatches({ makePatch("F") });
    ReaderDuringReads::library = &lib;
    setBeforeOpenHook(&ReaderDuringReads::ask);
    lib.rescanUser();
    // Removed before the test ends, since the hook would otherwise outlive the library that ask
    // points to.
    setBeforeOpenHook(nullptr);
    // Waits for readers still under way, which use lib and so must finish while it exists.
    ReaderDuringReads::readers.clear();
    EXPECT_EQ(lib.size(), 3);
    // One opening for each of the two user files; the factory patch has no file to read.
    EXPECT_EQ(ReaderDuringReads::reads, 2);
    EXPECT_EQ(ReaderDuringReads::served, ReaderDuringReads::reads) << "a reader waited for the files to be read";
}

TEST_F(PatchLibraryTest, FormerNamesAreRecognisedThroughTheirHashes)
{
    // Each row pairs the hash of a former name with the current name. The tables are static, so
    // they outlast the library that is built with them.
    static constexpr legacy::Rename kLibraries[] = {
        { dsp::fnv1a64("Old Core"), "Tessella Core" },
        { dsp::fnv1a64("Spielarten"), "Variations" },
    };
    static constexpr legacy::Rename kPatches[] = { { dsp::fnv1a64("Old Horizon"), "Velvet Horizon" } };
    legacy::FormerNames former;
    former.libraries = kLibraries;
    former.patches = kPatches;

    const juce::File meta = folders.product().getChildFile("Browser.xml");
    ASSERT_TRUE(meta.getParentDirectory().createDirectory());
    // Once migrated, the first key reads "Tessella Core/Pads/Velvet Horizon", which is the key of
    // entry 0, so its 4 stars are found there.
    ASSERT_TRUE(meta.replaceWithText("<OrreryBrowser><Rating key=\"Old Core/Pads/Old Horizon\" stars=\"4\"/>"
                                     "<Hidden key=\"Old Core/Pads/Old Horizon/x\"/></OrreryBrowser>"));
    writePatch(patches().getChildFile("Spielarten/V.orrpatch"), makePatch("V", "Keys", "User"));

    PatchLibrary lib(engine(), former);
    lib.setFactoryPatches({ makePatch("Velvet Horizon", "Pads", "Tessella Core") });
    lib.rescanUser();
    EXPECT_EQ(lib.getRating(0), 4);
    // The first piece is looked up among the libraries and the third among the patches; the
    // category and whatever follows the third piece are kept.
    EXPECT_EQ(lib.migrateKey("Old Core/Pads/Old Horizon/x"), "Tessella Core/Pads/Velvet Horizon/x");
    EXPECT_EQ(lib.migrateKey("Old Core/Pads"), "Old Core/Pads") << "fewer than three pieces stay";
    // An empty category still counts as a piece and survives, and names that are not in the tables
    // stay as they are.
    EXPECT_EQ(lib.migrateKey("User//Plain"), "User//Plain");
    EXPECT_EQ(lib.findByName("Old Horizon"), 0);
    EXPECT_EQ(lib.findByName("Nobody"), -1);
    ASSERT_EQ(lib.size(), 2);
    EXPECT_EQ(lib[1].library, "Variations") << "a folder with the former name of the variations folder";
}

TEST_F(PatchLibraryTest, SavedUserPatchesAreListedOnlyOnceOnDisk)
{
    PatchLibrary lib(engine());
    lib.setFactoryPatches({ makePatch("F") });
    lib.rescanUser();

    // The patch arrives labelled "Factory", yet saving makes it a user patch: the entry's library
    // becomes "User", and it goes after the one factory entry, at index 1.
    const int first = lib.saveUserPatch(makePatch("Warm Thing", "Pads", "Factory"));
    ASSERT_EQ(first, 1);
    EXPECT_EQ(lib[1].library, "User");
    EXPECT_FALSE(lib[1].factory);
    EXPECT_EQ(juce::File(lib[1].filePath), patches().getChildFile("Pads/Warm Thing.orrpatch"));
    EXPECT_TRUE(juce::File(lib[1].filePath).existsAsFile());

    PatchData changed = makePatch("Warm Thing", "Pads", "User", { "Warm" });
    EXPECT_EQ(lib.saveUserPatch(changed), 1) << "the same file replaces its entry";
    EXPECT_EQ(lib.size(), 2);
    EXPECT_EQ(lib[1].tags, std::vector<std::string> { "Warm" });

    // Names with nothing legal in them: refused, nothing written anywhere, nothing listed.
    for (const auto& [name, category] : std::vector<std::pair<std::string, std::string>> {
             { "..", "Pads" }, { "///", "Pads" }, { "ok", ".." }, { "ok", "?*" }, { "", "Pads" } }) {
        EXPECT_EQ(lib.saveUserPatch(makePatch(name, category)), -1) << name << " in " << category;
    }
    EXPECT_EQ(lib.size(), 2);
    // Searches the whole application-support folder, not just the patch folder, so a refused name
    // that had written elsewhere in it would be counted. The one file is Warm Thing.
    EXPECT_EQ(folders.appSupport.findChildFiles(juce::File::findFiles, true, "*.orrpatch").size(), 1);

    // A write that fails (a file stands where the category folder should be) lists nothing.
    ASSERT_TRUE(patches().getChildFile("Blocked").replaceWithText("in the way"));
    EXPECT_EQ(lib.saveUserPatch(makePatch("Lost", "Blocked")), -1);
    EXPECT_EQ(lib.size(), 2);
    EXPECT_EQ(lib.findByName("Lost"), -1);
}

TEST_F(PatchLibraryTest, AnyTypedNameSavesInsideItsFolderAndNeverOverAnotherPatch)
{
    PatchLibrary lib(engine());
    lib.setFactoryPatches({});
    lib.rescanUser();
    struct Case {
        const char* name;
        const char* category;
        const char* file;  // relative to the patch folder
    };
    // File and folder names lose characters such as ':', '/' and '\', and the leading dots of a
    // path: "../../Escape" in "../Up" becomes Up/Escape. "Pad 1/2" shrinks to "Pad 12", so the
    // real "Pad 12" after it has to take the number (2).
    const Case cases[] = {
        { "Bass: Sub", "Bass", "Bass/Bass Sub.orrpatch" },
        { "Pad 1/2", "Pads", "Pads/Pad 12.orrpatch" },
        { "Pad 12", "Pads", "Pads/Pad 12(2).orrpatch" },  // same legal name, another patch: a file of its own
        { "../../Escape", "../Up", "Up/Escape.orrpatch" },
        { "x\\y", "A: B", "A B/xy.orrpatch" },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The value at offset 0 marks whose content a file holds. There are no factory patches, so
        // each new patch gets the next index; a case that replaced an earlier one would break the
        // sequence.
        const int index = lib.saveUserPatch(makePatch(c.name, c.category, "User", {}, { { 0, static_cast<float>(i) } }));
        ASSERT_EQ(index, static_cast<int>(i)) << c.name;
        EXPECT_EQ(lib[index].name, c.name);
        EXPECT_EQ(lib[index].category, c.category);
        EXPECT_EQ(juce::File(lib[index].filePath), patches().getChildFile(c.file)) << c.name;
    }
    // Saving again finds each patch's own file, also the numbered one.
    EXPECT_EQ(lib.saveUserPatch(makePatch("Pad 12", "Pads", "User", {}, { { 0, 7.0f } })), 2);
    EXPECT_EQ(lib.saveUserPatch(makePatch("Pad 1/2", "Pads", "User", {}, { { 0, 8.0f } })), 1);
    // A file that is no patch of that name is never written over.
    ASSERT_TRUE(patches().getChildFile("Keys").createDirectory());
    ASSERT_TRUE(patches().getChildFile("Keys/Odd.orrpatch").replaceWithText("not a patch"));
    const int odd = lib.saveUserPatch(makePatch("Odd", "Keys"));
    ASSERT_GE(odd, 0);
    // The file in the way holds no patch named Odd, so the new one steps aside to the next number
    // and the old text stays intact.
    EXPECT_EQ(juce::File(lib[odd].filePath), patches().getChildFile("Keys/Odd(2).orrpatch"));
    EXPECT_EQ(patches().getChildFile("Keys/Odd.orrpatch").loadFileAsString(), "not a patch");

    // Every file lies in the patch folder, and a rescan lists them under their typed names.
    for (const juce::File& f : folders.root.findChildFiles(juce::File::findFiles, true, "*.orrpatch"))
        EXPECT_TRUE(f.isAChildOf(patches())) << f.getFullPathName();
    lib.rescanUser();
    // The five cases and Odd; the unreadable Keys/Odd.orrpatch is not listed.
    ASSERT_EQ(lib.size(), static_cast<int>(std::size(cases)) + 1);
    for (const Case& c : cases)
        EXPECT_EQ(juce::File(lib[lib.findByName(c.name)].filePath), patches().getChildFile(c.file)) << c.name;
    // Read back from disk: had the second saves mixed up the two files with the same legal name, 7
    // and 8 would be swapped or one of them lost.
    EXPECT_EQ(lib[lib.findByName("Pad 12")].get(0), 7.0f);
    EXPECT_EQ(lib[lib.findByName("Pad 1/2")].get(0), 8.0f);
}

TEST_F(PatchLibraryTest, TheSavedPatchIsTheRecordsFileOrTheOnlyPatchOfItsNameLibraryAndCategory)
{
    PatchLibrary lib(engine());
    lib.setFactoryPatches({ makePatch("Twin", "Keys", "Factory"), makePatch("Solo", "Keys", "Factory"),
                            makePatch("Dup", "Keys", "Factory"), makePatch("Dup", "Keys", "Factory") });
    lib.rescanUser();
    // Saved before its namesake in Keys, so a search by name and library alone would stop at index
    // 4. The cases below expect 5.
    const int pads = lib.saveUserPatch(makePatch("Twin", "Pads"));
    const int keys = lib.saveUserPatch(makePatch("Twin", "Keys"));
    ASSERT_EQ(pads, 4);
    ASSERT_EQ(keys, 5);
    // Written after the rescan, so it is no entry; a lookup that names it has to open the file to
    // learn that it holds no patch.
    ASSERT_TRUE(patches().getChildFile("Keys/Broken.orrpatch").replaceWithText("<OrreryMulti version=\"1\"/>"));
    // Takes library before category, the reverse of makePatch, so the two are swapped in the call.
    auto record = [](const char* name, const char* library, const char* category, std::string path) {
        PatchData r = makePatch(name, category, library);
        r.filePath = std::move(path);
        return r;
    };
    using Outcome = PatchLibrary::Saved::Outcome;
    struct Case {
        const char* what;
        PatchData record;
        Outcome outcome;
        int entry;  // the entry found (and what indexOf answers), -1 for none
        // Counts entries that agree in name, library and category. It stays 0 when the record
        // names a file, because that path alone then decides.
        int matches;
    };
    // A record with a path is settled by the file, even if that means finding nothing; only an
    // empty path leads to the comparison by name, library and category. Two equal factory entries
    // named Dup then give ambiguous with 2 matches instead of the first one.
    const Case cases[] = {
        { "its file, though an earlier entry has its name and library", record("Twin", "User", "Keys", lib[keys].filePath),
          Outcome::found, keys, 0 },
        { "its file, whatever its name says now", record("Renamed", "Other", "Any", lib[keys].filePath), Outcome::found, keys,
          0 },
        { "its file, relative to the user patch folder", record("Twin", "User", "Keys", "Keys/Twin.orrpatch"), Outcome::found,
          keys, 0 },
        { "a file that is gone: never another of its name", record("Twin", "User", "Keys", "/gone/Twin.orrpatch"),
          Outcome::fileGone, -1, 0 },
        { "a file that holds no patch", record("Twin", "User", "Keys", "Keys/Broken.orrpatch"), Outcome::fileUnreadable, -1,
          0 },
        { "no file: name, library and category", record("Twin", "Factory", "Keys", ""), Outcome::found, 0, 1 },
        { "no file, as parts of older files: a user patch too", record("Twin", "User", "Keys", ""), Outcome::found, keys, 1 },
        { "no file: another category is another patch", record("Solo", "Factory", "Pads", ""), Outcome::noMatch, -1, 0 },
        { "no file: another library is another patch", record("Solo", "User", "Keys", ""), Outcome::noMatch, -1, 0 },
        { "no file: two of them is none", record("Dup", "Factory", "Keys", ""), Outcome::ambiguous, -1, 2 },
    };
    for (const Case& c : cases) {
        const PatchLibrary::Saved saved = lib.findSaved(c.record);
        EXPECT_EQ(saved.outcome, c.outcome) << c.what;
        EXPECT_EQ(saved.matches, c.matches) << c.what;
        EXPECT_EQ(lib.indexOf(c.record), c.entry) << c.what;
        // The patch is compared only when one was found; for the other outcomes entry is -1 and
        // must not be used as an index.
        if (c.outcome == Outcome::found) {
            const PatchData& entry = lib[c.entry];
            EXPECT_TRUE(saved.patch.isSamePatch(entry)) << c.what << ": " << saved.patch.key() << " " << saved.patch.filePath;
            EXPECT_EQ(saved.patch.factory, entry.factory) << c.what;
        }
    }
}

TEST_F(PatchLibraryTest, VariationsTakeFreeFileNamesAndAreListedUnderVariations)
{
    PatchLibrary lib(engine());
    lib.setFactoryPatches({});
    lib.rescanUser();
    // Saving the same name twice makes two entries here, whereas saveUserPatch would replace its
    // own. The second takes the numbered file name as its patch name too.
    const int a = lib.saveVariation(makePatch("Init Patch (Mild Variation)", "Pads", "User"));
    const int b = lib.saveVariation(makePatch("Init Patch (Mild Variation)", "Pads", "User"));
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    EXPECT_EQ(lib[0].name, "Init Patch (Mild Variation)");
    EXPECT_EQ(lib[1].name, "Init Patch (Mild Variation)(2)");  // the framework's numbering
    EXPECT_EQ(lib[1].library, "Variations");
    EXPECT_EQ(juce::File(lib[1].filePath).getParentDirectory(), patches().getChildFile("Variations"));

    // The path parts in the name are dropped, so the file still lands directly in the Variations
    // folder.
    const int escaped = lib.saveVariation(makePatch("../../Out", "Pads"));
    ASSERT_GE(escaped, 0);
    EXPECT_EQ(juce::File(lib[escaped].filePath).getParentDirectory(), patches().getChildFile("Variations"));

    ASSERT_TRUE(patches().getChildFile("Variations").deleteRecursively());
    // With a plain file in its place the folder cannot be created, so the next save fails.
    ASSERT_TRUE(patches().getChildFile("Variations").replaceWithText("in the way"));
    EXPECT_EQ(lib.saveVariation(makePatch("Lost")), -1);
    // The failed save adds nothing, and the three earlier variations stay listed although their
    // files are gone: entries follow the disk only at a rescan.
    EXPECT_EQ(lib.size(), 3);

    lib.rescanUser();
    EXPECT_EQ(lib.size(), 0) << "the blocked folder took the earlier variations with it";
}

} // namespace
} // namespace orrery
