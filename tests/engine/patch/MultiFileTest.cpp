/*
 * Writes an engine and its parts' records as a multi, in memory or to a file, and checks what
 * reading it gives back, also after the text has been altered. The fixture gives each test a fresh
 * engine, fresh records and a path to use as a folder. Reading fills the engine and records it is
 * handed, so a test reads into others to compare, or seeds its own to see what is kept. Values are
 * compared by flat index: part p begins at p * kParamsPerPart, the globals at kGlobalBase.
 */
#include "engine/multi/Multi.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchIO.h"
#include "params/ParamLayout.h"
#include "tests/engine/library/LibraryTestKit.h"
#include "tests/engine/patch/PatchTestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace orrery {
namespace {

using namespace test;

constexpr int kMpeBend = kGlobalBase + 10;
constexpr int kMasterVol = kGlobalBase;

using Records = std::array<PatchData, kNumParts>;

// dir only supplies a unique path, used as a folder. Nothing exists there at first:
// saveMultiToFile makes the missing folder itself, while a test that writes text into it must call
// createDirectory first.
class MultiFileTest : public ::testing::Test {
protected:
    std::unique_ptr<Multi> multi = std::make_unique<Multi>();
    Records records;
    juce::TemporaryFile dir;
};

TEST_F(MultiFileTest, SaveAndLoadReproduceTheWholeEngine)
{
    const std::string user = addUserSource(*multi, "/tmp/multi-file-test.wav");
    randomize(*multi, 0, kNumParams, 51);
    for (int p = 0; p < kNumParts; ++p) {
        // Spreads the one user source over different layers and zones, so a mixed-up index shows:
        // with four layers, part 5 uses layer 1.
        multi->setLayerSourceById(p, p % kNumLayers, user, p % kLayerZones);
        records[static_cast<std::size_t>(p)].name = "Part Patch " + std::to_string(p);
        records[static_cast<std::size_t>(p)].category = "Pads";
        records[static_cast<std::size_t>(p)].tags = { "Wide" };
        records[static_cast<std::size_t>(p)].factory = true;
        // The file a part's patch came from travels with the part; a part may have none.
        if (p % 2 == 0)
            records[static_cast<std::size_t>(p)].filePath = "/Users/Ann/Patches/Pads/Patch \"" + std::to_string(p) + "\".orrpatch";
    }
    const juce::File file = dir.getFile().getChildFile("Live Set.orrmulti");
    ASSERT_TRUE(PatchIO::saveMultiToFile(*multi, records, file));

    auto other = std::make_unique<Multi>();
    Records read;
    PatchIO::ReadReport report;
    ASSERT_TRUE(PatchIO::loadMultiFromFile(file, *other, read, &report)) << report.error;
    EXPECT_TRUE(report.unknownIds.isEmpty());
    EXPECT_EQ(firstDifference(*multi, *other, 0, kNumParams), -1);
    for (int p = 0; p < kNumParts; ++p) {
        expectSameSources(*multi, p, *other, p);
        const PatchData& r = read[static_cast<std::size_t>(p)];
        EXPECT_EQ(r.name, records[static_cast<std::size_t>(p)].name);
        EXPECT_EQ(r.tags, records[static_cast<std::size_t>(p)].tags);
        // The flag was set before saving and does not come back: what is read from a file is not a
        // factory patch.
        EXPECT_FALSE(r.factory);
        EXPECT_EQ(r.filePath, records[static_cast<std::size_t>(p)].filePath);
        // The saved records had no values of their own, so these were taken from the engine on
        // saving.
        EXPECT_FALSE(r.values.empty());
    }
}

// A global at its default leaves no trace in the file, so the reader must take an absent one as
// the default and not as the engine's present value. The second engine starts from random globals
// to tell the two apart.
TEST_F(MultiFileTest, GlobalsAtTheirDefaultsWriteNothingAndAreResetOnReading)
{
    auto e = PatchIO::multiToXml(*multi, records);
    ASSERT_EQ(e->getNumChildElements(), kNumParts + 1);
    const auto* global = e->getChildElement(kNumParts);
    EXPECT_EQ(global->getTagName(), "Global");
    EXPECT_EQ(global->getNumChildElements(), 0);
    EXPECT_FALSE(global->hasAttribute("mpeBendLive"));
    const auto* mix = e->getChildElement(0)->getChildByName("Mix");
    ASSERT_NE(mix, nullptr);
    // Unlike the globals, a part's mix is written in full, even for an untouched engine.
    EXPECT_EQ(mix->getNumAttributes(), kNumMixParams);
    EXPECT_EQ(mix->getAttributeName(0), "Volume");
    EXPECT_EQ(mix->getAttributeName(16), "FadeHi");

    auto other = std::make_unique<Multi>();
    randomize(*other, kGlobalBase, kNumParams, 52);
    PatchIO::multiFromXml(*other, *e, records);
    for (int i = kGlobalBase; i < kNumParams; ++i)
        ASSERT_EQ(other->params.values[i], ParamLayout::get().def(i).defaultValue) << i;
}

// The bend range counts only with mpeBendLive beside it. Writing a range off its default sets the
// flag; an element that has the value without the flag reads as the default range.
TEST_F(MultiFileTest, MpeBendRangeNeedsItsLiveFlag)
{
    multi->params.set(kMpeBend, 12.0f);
    multi->params.set(kMasterVol, -6.0f);
    auto e = PatchIO::multiToXml(*multi, records);
    auto* global = e->getChildByName("Global");
    EXPECT_EQ(global->getIntAttribute("mpeBendLive"), 1);

    auto other = std::make_unique<Multi>();
    PatchIO::multiFromXml(*other, *e, records);
    EXPECT_EQ(other->params.values[kMpeBend], 12.0f);
    // The same element is read again into the engine that now holds 12. The bend must go back to
    // its default, not merely be left alone, while the master volume next to it still loads as -6.
    global->removeAttribute("mpeBendLive");
    PatchIO::multiFromXml(*other, *e, records);
    EXPECT_EQ(other->params.values[kMpeBend], ParamLayout::get().def(kMpeBend).defaultValue);
    EXPECT_EQ(other->params.values[kMasterVol], -6.0f);
}

// A repeated index is read again, so the later Part wins: part 2 ends as Second at -20. Indexes 8
// and -1 and a Part without one are passed over; taking a missing index as 0 would rename part 0,
// which the last loop would catch. The lower-case part element still counts.
TEST_F(MultiFileTest, PartElementsAreTakenInOrderAndBadOnesIgnored)
{
    const int level = kPatchParamBase;  // "Patch Level"
    auto e = juce::parseXML(
        "<OrreryMulti>"
        "<Part index=\"2\"><OrreryPatch name=\"First\"><Values><V i=\"P.Level\" v=\"-10\"/></Values></OrreryPatch></Part>"
        "<Part index=\"2\"><OrreryPatch name=\"Second\"><Values><V i=\"P.Level\" v=\"-20\"/></Values></OrreryPatch>"
        "<Mix Volume=\"-4\"/></Part>"
        "<Part index=\"8\"><OrreryPatch name=\"Eight\"/></Part>"
        "<Part index=\"-1\"><OrreryPatch name=\"Minus\"/></Part>"
        "<Part><OrreryPatch name=\"NoIndex\"/></Part>"
        "<part index=\"3\"><Mix Pan=\"0.5\"/></part>"
        "</OrreryMulti>");
    ASSERT_NE(e, nullptr);
    randomizePatch(*multi, 3, 53);
    const PatchData part3 = PatchIO::capture(*multi, 3);
    records[3].name = "Kept";
    records[2].filePath = "/Patches/Keys/Old.orrpatch";
    const float volume3 = multi->params.values[3 * kParamsPerPart + kPartMixBase];

    PatchIO::multiFromXml(*multi, *e, records);
    EXPECT_EQ(records[2].name, "Second");
    EXPECT_TRUE(records[2].filePath.empty()) << "a part written without a path has none, not the one before";
    EXPECT_EQ(multi->params.values[2 * kParamsPerPart + level], -20.0f);
    EXPECT_EQ(multi->params.values[2 * kParamsPerPart + kPartMixBase], -4.0f);
    // A part without a patch keeps its patch and record and takes the mix values present.
    EXPECT_EQ(records[3].name, "Kept");
    EXPECT_EQ(PatchIO::capture(*multi, 3).values, part3.values);
    // Pan is the value after Volume in the mix. Only Pan was in the element, so Volume keeps what
    // it was.
    EXPECT_EQ(multi->params.values[3 * kParamsPerPart + kPartMixBase + 1], 0.5f);
    EXPECT_EQ(multi->params.values[3 * kParamsPerPart + kPartMixBase], volume3);
    for (int p : { 0, 1, 4, 5, 6, 7 })
        EXPECT_EQ(records[static_cast<std::size_t>(p)].name, "Init") << p;
}

// A part's patch file inside the user patch folder is kept relative to it, so the multi finds the
// patch in another user's folder (another machine, another account) and names no home folder;
// a file elsewhere keeps its whole path.
TEST_F(MultiFileTest, PatchPathsInsideTheUserFolderTravelWithTheMulti)
{
    std::unique_ptr<juce::XmlElement> e;
    {
        test::TempUserFolders here;
        records[0].filePath = PatchIO::userPatchFolder().getChildFile("Keys/Deep.orrpatch").getFullPathName().toStdString();
        records[1].filePath = "/Volumes/Sounds/Bass/Sub.orrpatch";
        e = PatchIO::multiToXml(*multi, records);
    }
    auto pathOf = [&](int part) { return e->getChildByAttribute("index", juce::String(part))->getStringAttribute("path"); };
    EXPECT_EQ(pathOf(0), "Keys/Deep.orrpatch");
    EXPECT_EQ(pathOf(1), "/Volumes/Sounds/Bass/Sub.orrpatch");

    // Must be in place before reading: the relative path is resolved against the patch folder in
    // force at that moment, here the Patches folder under elsewhere.product().
    test::TempUserFolders elsewhere;
    Records read;
    PatchIO::multiFromXml(*multi, *e, read);
    EXPECT_EQ(juce::File(read[0].filePath), elsewhere.product().getChildFile("Patches/Keys/Deep.orrpatch"));
    EXPECT_EQ(read[1].filePath, "/Volumes/Sounds/Bass/Sub.orrpatch");
}

// A multi file whose part holds a patch name or a path of 3 MB of '"' (six bytes each as the
// framework's writer writes them, 18 MB in all, past the 16 MB a multi file may hold): saved
// again, it reads back, and is saved the same. The name keeps its first 256 bytes; a path no file
// system holds is no path.
TEST_F(MultiFileTest, WhatAFileKeepsItSavesAsAFileItReads)
{
    const std::string quotes(3 << 20, '"');
    struct Case {
        bool ofThePatch;  // else of the part
        const char* attribute;
        std::string given;
        std::string kept;
    };
    const Case cases[] = {
        { true, "name", quotes, quotes.substr(0, 256) },
        { false, "path", "/" + quotes, "" },
    };
    const juce::File folder = dir.getFile();
    folder.createDirectory();
    const juce::File given = folder.getChildFile("given.orrmulti");
    const juce::File saved = folder.getChildFile("saved.orrmulti");
    const juce::File again = folder.getChildFile("again.orrmulti");
    // Each case on its own: an assertion ends only its case.
    auto check = [&](const Case& c) {
        // The attribute gets a marker, which withRawValue replaces by the long text in the written
        // XML. The quotes then stand there as single bytes, and the file, some 3 MB, is within the
        // cap for the first read.
        auto e = PatchIO::multiToXml(*multi, Records {});
        // This finds the first Part, index 0, which is why records[0] is looked at below.
        juce::XmlElement* part = e->getChildByName("Part");
        (c.ofThePatch ? part->getChildByName(PatchIO::kPatchTag) : part)->setAttribute(c.attribute, kRawValue);
        const std::string text = withRawValue(*e, c.given);
        ASSERT_TRUE(given.replaceWithData(text.data(), text.size()));
        PatchIO::ReadReport report;
        ASSERT_TRUE(PatchIO::loadMultiFromFile(given, *multi, records, &report)) << c.attribute << ": " << report.error;
        ASSERT_TRUE(PatchIO::saveMultiToFile(*multi, records, saved));
        EXPECT_LE(saved.getSize(), PatchIO::kMaxMultiFileBytes) << c.attribute;
        ASSERT_TRUE(PatchIO::loadMultiFromFile(saved, *multi, records, &report)) << c.attribute << ": " << report.error;
        ASSERT_TRUE(PatchIO::saveMultiToFile(*multi, records, again));
        // Equal bytes on the second save show that cutting is stable: a text already cut is not
        // cut further.
        EXPECT_TRUE(again.hasIdenticalContentTo(saved)) << c.attribute;
        const PatchData& kept = records[0];
        EXPECT_TRUE((c.ofThePatch ? kept.name : kept.filePath) == c.kept) << c.attribute;
    };
    for (const Case& c : cases)
        check(c);
}

// A bad file must be refused before anything is applied. The twin engine is filled with the same
// last argument, hence the same values, and one engine goes through all the cases, so the first
// case to alter it is named.
TEST_F(MultiFileTest, ForeignAndBrokenFilesChangeNothing)
{
    randomize(*multi, 0, kNumParams, 54);
    auto before = std::make_unique<Multi>();
    randomize(*before, 0, kNumParams, 54);
    records[0].name = "Kept";

    const juce::File folder = dir.getFile();
    folder.createDirectory();
    // Cutting 40 characters below takes the closing root tag, 14 characters, with it, so the text
    // is no longer well-formed.
    const juce::String valid = PatchIO::multiToXml(*multi, records)->toString();
    const std::pair<const char*, juce::String> cases[] = {
        { "patch.orrmulti", PatchIO::toXml(PatchData {}, *multi)->toString() },
        { "state.orrmulti", "<OrreryState version=\"1\"/>" },
        { "cut.orrmulti", valid.substring(0, valid.length() - 40) },
        { "empty.orrmulti", "" },
    };
    for (const auto& [name, text] : cases) {
        const juce::File file = folder.getChildFile(name);
        ASSERT_TRUE(file.replaceWithText(text));
        PatchIO::ReadReport report;
        EXPECT_FALSE(PatchIO::loadMultiFromFile(file, *multi, records, &report)) << name;
        EXPECT_TRUE(report.error.isNotEmpty()) << name;
        EXPECT_EQ(firstDifference(*multi, *before, 0, kNumParams), -1) << name;
        EXPECT_EQ(records[0].name, "Kept");
    }
}

} // namespace
} // namespace orrery
