/*
 * Checks the patch file from single values up to whole files. toXml and encodeValue turn a record
 * into an element, fromXml and decodeValue turn it back, and saveToFile and loadFromFile put a
 * file, its size cap and the refusals around them. What is wrong with a file goes into a
 * ReadReport: an unknown id or a bad number costs that one value, while a refused file leaves the
 * record as it was. Reading keeps values beyond their range; apply clamps them. The last tests
 * cover file names and former names.
 */
#include "dsp/filter/FilterTypes.h"
#include "dsp/Fnv1a.h"
#include "engine/patch/LegacyNames.h"
#include "engine/patch/MultiFile.h"
#include "engine/multi/Multi.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/patch/XmlFile.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "tests/engine/patch/PatchTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace orrery {
namespace {

using namespace test;

// Offsets for the different ways of storing a value: the wave by the wave bank's id, the filter
// type by its table's id, the rack type by the effect's, kLevel as a number.
constexpr int kWave = 4;          // layer A "Wave"
constexpr int kFilter1Type = 103; // layer A "F1Type"
constexpr int kRackType = kFxRackBase;  // rack A slot 1 "Type"
constexpr int kLevel = 99;

// The matrix is laid out slot by slot, so field 1 of slot 2 is kModMatrixBase + 2 * kModSlotFields
// + 1.
int modSlotField(int slot, int field)
{
    return kModMatrixBase + slot * kModSlotFields + field;
}

// The first part offset whose definition has the kind.
int firstOfKind(std::uint8_t kind)
{
    for (int i = 0; i < kPatchParamEnd; ++i)
        if (ParamLayout::get().def(i).kind == kind)
            return i;
    // The layout has no parameter of that kind; a caller must test for this before using the
    // result as an index.
    return -1;
}

class PatchFileTest : public ::testing::Test {
protected:
    juce::File folder() { return dir.getFile(); }

    std::unique_ptr<Multi> multi = std::make_unique<Multi>();
    juce::TemporaryFile dir;
};

TEST_F(PatchFileTest, CaptureSaveLoadApplyIsExact)
{
    const std::string user = addUserSource(*multi, "/tmp/patch-file-test.wav");
    randomizePatch(*multi, 3, 41);
    // Values six decimals cannot hold still come back exactly.
    multi->params.set(3 * kParamsPerPart + kLevel, -7.123456789f);
    multi->params.set(3 * kParamsPerPart + 5, 0.0000123f);
    multi->setLayerSourceById(3, 1, user, 0);
    multi->setLayerSourceById(3, 2, user, 3);

    PatchData patch = PatchIO::capture(*multi, 3);
    patch.name = "Glass Über Bells";
    patch.category = "Keys";
    patch.tags = { "Bright", "Warm" };
    // A line break and markup characters have to be escaped in an attribute; a bare line break
    // there would be read back as a space.
    patch.description = "two\nlines & <marks>";
    const juce::File file = folder().getChildFile("sub/dir/Glass.orrpatch");
    ASSERT_TRUE(PatchIO::saveToFile(patch, *multi, file));  // creates the folders

    PatchData read;
    PatchIO::ReadReport report;
    ASSERT_TRUE(PatchIO::loadFromFile(file, *multi, read, &report)) << report.error;
    EXPECT_TRUE(report.unknownIds.isEmpty());
    EXPECT_EQ(report.droppedValues, 0);
    EXPECT_EQ(read.name, patch.name);
    EXPECT_EQ(read.category, "Keys");
    EXPECT_EQ(read.tags, patch.tags);
    EXPECT_EQ(read.description, patch.description);
    // Set by loading, from the file that was read; the patch that was saved had no path.
    EXPECT_EQ(read.filePath, file.getFullPathName().toStdString());
    EXPECT_FALSE(read.factory);
    // Exact equality of floats: the text written must read back to the same value, not one near
    // it.
    EXPECT_EQ(read.values, patch.values);
    for (int l = 0; l < kNumLayers; ++l)
        for (int z = 0; z < kLayerZones; ++z)
            EXPECT_EQ(read.sources[l][z], patch.sources[l][z]);

    // Values are kept by offset within the part, so a patch taken from part 3 fits part 6.
    auto other = std::make_unique<Multi>();
    PatchIO::apply(*other, 6, read, SoundLock {});
    for (int i = 0; i < kPatchParamEnd; ++i)
        ASSERT_EQ(other->params.values[6 * kParamsPerPart + i], multi->params.values[3 * kParamsPerPart + i]) << i;
    expectSameSources(*multi, 3, *other, 6);
}

TEST_F(PatchFileTest, ElementLayout)
{
    PatchData patch;
    patch.sources[1][0] = "factory:atmos/frozen_lake";
    patch.sources[2][3] = "user:/x.wav";
    patch.tags = { "A", "B C" };
    auto e = PatchIO::toXml(patch, *multi);
    EXPECT_EQ(e->getTagName(), "OrreryPatch");
    const char* attributes[] = { "version", "name", "category", "subCategory", "library", "author", "description", "tags" };
    ASSERT_EQ(e->getNumAttributes(), 8);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(e->getAttributeName(k), attributes[k]);
    EXPECT_EQ(e->getStringAttribute("tags"), "A,B C");

    ASSERT_EQ(e->getNumChildElements(), 3);
    const auto* s0 = e->getChildElement(0);
    // Zone 0 is written without a zone attribute, so the reader has to take its absence as 0.
    EXPECT_EQ(s0->getIntAttribute("layer"), 1);
    EXPECT_FALSE(s0->hasAttribute("zone"));
    EXPECT_EQ(e->getChildElement(1)->getIntAttribute("zone"), 3);
    // Written even when the record has no values; reading does not depend on it, as the removal
    // below shows.
    const auto* values = e->getChildElement(2);
    EXPECT_EQ(values->getTagName(), "Values");
    EXPECT_EQ(values->getNumChildElements(), 0);

    // Reading it back restores the zones; an element without Values gives no values.
    e->removeChildElement(e->getChildElement(2), true);
    const PatchData read = PatchIO::fromXml(*e, *multi);
    EXPECT_EQ(read.sources[1][0], patch.sources[1][0]);
    EXPECT_EQ(read.sources[2][3], patch.sources[2][3]);
    EXPECT_TRUE(read.values.empty());
}

TEST_F(PatchFileTest, ValuesAreWrittenAsIdsNamesOrNumbers)
{
    const int modSource = modSlotField(0, 0);
    ASSERT_EQ(ParamLayout::get().def(modSource).kind, ParamKind::ModSource);
    struct Case {
        int index;
        float value;
        bool isText;
        std::string text;
    };
    // A choice is rounded to an entry and written as that entry's id or name; a value with no
    // entry, such as -1 or fxTypeCount(), is written as a number so that it is not lost. Numbers
    // get six decimals unless that would not read back: 0.1234567 would become 0.123457.
    const Case cases[] = {
        { kFilter1Type, 3.5f, true, dsp::detail::kTypeDefs[4].id },  // halves round away from zero
        { kFilter1Type, 69.0f, false, "69.000000" },
        { kRackType, 0.0f, true, "none" },
        { kRackType, static_cast<float>(fx::fxTypeCount()), false, juce::String(fx::fxTypeCount()).toStdString() + ".000000" },
        { kRackType, -1.0f, false, "-1.000000" },
        { kWave, 0.0f, true, multi->waveBank->getInfo(0).id },
        { kWave, 700.0f, false, "700.000000" },
        { modSource, 1.0f, true, (*ParamLayout::get().def(modSource).choices)[1] },
        { kLevel, 0.5f, false, "0.500000" },
        { kLevel, -12.0f, false, "-12.000000" },
        { kLevel, 0.1234567f, false, "0.1234567" },  // six decimals would not read back
    };
    for (const Case& c : cases) {
        // Starts out wrong, so the test fails if encodeValue leaves it unset.
        bool isText = !c.isText;
        EXPECT_EQ(PatchIO::encodeValue(c.index, c.value, *multi, isText), c.text) << c.index << " " << c.value;
        EXPECT_EQ(isText, c.isText);
    }
    // Unknown ids and names read as the first entry; numbers as their leading number.
    EXPECT_EQ(PatchIO::decodeValue(kWave, "no/such_wave", *multi), 0.0f);
    EXPECT_EQ(PatchIO::decodeValue(kFilter1Type, "no_such_filter", *multi), 0.0f);
    EXPECT_EQ(PatchIO::decodeValue(kRackType, "no_such_fx", *multi), 0.0f);
    EXPECT_EQ(PatchIO::decodeValue(modSource, "No Such Source", *multi), 0.0f);
    EXPECT_EQ(PatchIO::decodeValue(kLevel, "-3.25dB", *multi), -3.25f);
    EXPECT_EQ(PatchIO::decodeValue(kLevel, "loud", *multi), 0.0f);
    EXPECT_EQ(PatchIO::decodeValue(kFilter1Type, dsp::detail::kTypeDefs[7].id, *multi), 7.0f);
}

// Target names are not unique, so a name alone could read as another target of the same name. The
// position stored beside it, n, settles which one is meant, and counts only if the entry there
// carries the name in s.
TEST_F(PatchFileTest, RepeatedModulationTargetNamesKeepTheirTarget)
{
    const int target = firstOfKind(ParamKind::ModTarget);
    ASSERT_GE(target, 0);
    const auto& names = *ParamLayout::get().def(target).choices;
    // The second of two targets that share a name.
    int second = -1;
    // Both loops end once second is set. For names X, Y, X it becomes 2.
    for (std::size_t a = 0; a < names.size() && second < 0; ++a)
        for (std::size_t b = a + 1; b < names.size() && second < 0; ++b)
            if (names[a] == names[b])
                second = static_cast<int>(b);
    ASSERT_GE(second, 0) << "no repeated target name";

    PatchData patch;
    patch.set(target, static_cast<float>(second));
    const PatchData read = PatchIO::fromXml(*PatchIO::toXml(patch, *multi), *multi);
    EXPECT_EQ(read.get(target), static_cast<float>(second));

    // A position that does not carry the name falls back to the name.
    juce::XmlElement v("V");
    v.setAttribute("s", juce::String(names[static_cast<std::size_t>(second)]));
    v.setAttribute("n", 1);
    const float byName = PatchIO::readValue(v, target, *multi);
    // Compares names, not positions: once n is of no use, an entry of that name is all the reader
    // can find.
    EXPECT_EQ(names[static_cast<std::size_t>(byName)], names[static_cast<std::size_t>(second)]);
}

// Element names are matched in either case. The tags are split at commas and trimmed, and empty
// pieces fall away, so the four pieces here give two tags.
TEST_F(PatchFileTest, AttributesTagsAndRootCase)
{
    const juce::File file = folder().getChildFile("case.orrpatch");
    folder().createDirectory();
    ASSERT_TRUE(file.replaceWithText("<orrerypatch name=\"\" tags=\" Warm ,,Bright , \"><values>"
                                     "<v i=\"LA.Level\" v=\"-3\"/></values></orrerypatch>"));
    PatchData read;
    ASSERT_TRUE(PatchIO::loadFromFile(file, *multi, read));
    EXPECT_EQ(read.name, "");  // present but empty
    EXPECT_EQ(read.category, "Uncategorized");
    EXPECT_EQ(read.library, "User");
    EXPECT_EQ(read.tags, (std::vector<std::string> { "Warm", "Bright" }));
    EXPECT_EQ(read.get(kLevel), -3.0f);

    // An element without a name attribute gives Untitled, not the Init of a fresh record and not
    // the empty name of an element that has an empty one.
    const PatchData absent = PatchIO::fromXml(juce::XmlElement("OrreryPatch"), *multi);
    EXPECT_EQ(absent.name, "Untitled");
}

// A patch file whose texts are far longer than any user types them, of '"' (six bytes each as the
// framework's writer writes them: 1 MB of them would be written as 6 MB, past the 4 MB a patch
// file may hold): saved again, it reads back, and is saved the same. A name keeps its first 256
// bytes, a description 4 KB, the tags 1 KB.
TEST_F(PatchFileTest, WhatAFileKeepsItSavesAsAFileItReads)
{
    const std::string quotes(1 << 20, '"');
    const std::pair<const char*, std::size_t> cases[] = {
        { "name", 256 }, { "category", 256 }, { "subCategory", 256 }, { "library", 256 },
        { "author", 256 }, { "description", 4096 }, { "tags", 1024 },
    };
    folder().createDirectory();
    const juce::File given = folder().getChildFile("given.orrpatch");
    const juce::File saved = folder().getChildFile("saved.orrpatch");
    const juce::File again = folder().getChildFile("again.orrpatch");
    // Each case on its own: an assertion ends only its case.
    auto check = [&](const char* attribute, std::size_t kept) {
        auto e = PatchIO::toXml(PatchData {}, *multi);
        // A marker for withRawValue to replace: the quotes then stand in the file as single bytes,
        // which keeps it near 1 MB and within the cap for the first read.
        e->setAttribute(attribute, kRawValue);
        const std::string text = withRawValue(*e, quotes);
        ASSERT_TRUE(given.replaceWithData(text.data(), text.size()));
        PatchData read;
        PatchIO::ReadReport report;
        ASSERT_TRUE(PatchIO::loadFromFile(given, *multi, read, &report)) << attribute << ": " << report.error;
        ASSERT_TRUE(PatchIO::saveToFile(read, *multi, saved));
        EXPECT_LE(saved.getSize(), PatchIO::kMaxPatchFileBytes) << attribute;
        PatchData readAgain;
        ASSERT_TRUE(PatchIO::loadFromFile(saved, *multi, readAgain, &report)) << attribute << ": " << report.error;
        ASSERT_TRUE(PatchIO::saveToFile(readAgain, *multi, again));
        EXPECT_TRUE(again.hasIdenticalContentTo(saved)) << attribute;
        // Parsed directly and not by loadFromFile, which cuts texts too and would hide a save that
        // wrote too much.
        const auto savedXml = juce::parseXML(saved);
        ASSERT_NE(savedXml, nullptr);
        EXPECT_TRUE(savedXml->getStringAttribute(attribute).toStdString() == quotes.substr(0, kept)) << attribute;
    };
    for (const auto& [attribute, kept] : cases)
        check(attribute, kept);
}

// A name cut to its 256 bytes ends at a whole character, however many bytes its characters take:
// as it is read, and as a record given a longer name (typed, say) is written.
TEST_F(PatchFileTest, ANameCutShortEndsAtAWholeCharacter)
{
    // The count is 256 divided by the character's bytes, rounded down: 85 of three bytes take 255,
    // and the one byte left is too few for another. The 300 characters used below exceed the limit
    // at each of these widths.
    const std::pair<const char*, int> cases[] = {
        { "a", 256 }, { "\xc3\xa9", 128 }, { "\xe2\x82\xac", 85 }, { "\xf0\x9f\x8e\xb9", 64 },
    };
    for (const auto& [character, kept] : cases) {
        const juce::String one = juce::String::fromUTF8(character);
        const juce::String expected = juce::String::repeatedString(one, kept);
        juce::XmlElement e(PatchIO::kPatchTag);
        e.setAttribute("name", juce::String::repeatedString(one, 300));
        EXPECT_EQ(juce::String::fromUTF8(PatchIO::fromXml(e, *multi).name.c_str()), expected) << character;
        PatchData typed;
        typed.name = juce::String::repeatedString(one, 300).toStdString();
        EXPECT_EQ(PatchIO::toXml(typed, *multi)->getStringAttribute("name"), expected) << character;
    }
}

TEST_F(PatchFileTest, UnknownIdsAreReportedAndBadNumbersDropped)
{
    auto e = juce::parseXML("<OrreryPatch><Values>"
                            "<V i=\"LA.NoSuchThing\" v=\"1\"/>"
                            "<V i=\"Mix.Volume\" v=\"-3\"/>"    // part mix: not part of a patch
                            "<V i=\"LA.Level\" v=\"nan\"/>"
                            "<V i=\"LA.Pan\" v=\"1e400\"/>"
                            "<V i=\"LA.EFiltSustain\" v=\"1e3080001191\"/>"  // past any double
                            "<V i=\"LA.Shape\"/>"              // no value: 0
                            "<V i=\"LA.VelSens\" v=\"7\"/>"    // out of range: kept, clamped on apply
                            "</Values></OrreryPatch>");
    ASSERT_NE(e, nullptr);
    PatchIO::ReadReport report;
    const PatchData read = PatchIO::fromXml(*e, *multi, &report);
    EXPECT_EQ(report.unknownIds, juce::StringArray("LA.NoSuchThing"));
    // Three of the four are the numbers named in the next check. Mix.Volume is in neither list:
    // the layout knows the id, but it does not belong to a patch.
    EXPECT_EQ(report.droppedValues, 4);
    EXPECT_EQ(report.badNumbers, juce::StringArray({ "LA.Level", "LA.Pan", "LA.EFiltSustain" }));
    // Left are LA.Shape, whose missing v reads as 0, and LA.VelSens, kept at 7 although its
    // greatest value is 1, which apply brings it to.
    ASSERT_EQ(read.values.size(), 2u);
    EXPECT_EQ(read.values[0].second, 0.0f);
    EXPECT_EQ(read.values[1].second, 7.0f);
    PatchIO::apply(*multi, 0, read, SoundLock {});
    EXPECT_EQ(multi->params.values[read.values[1].first], 1.0f);
}

TEST_F(PatchFileTest, BadFilesAreRefusedAndTheRecordIsUntouched)
{
    folder().createDirectory();
    juce::String valid = PatchIO::toXml(PatchData {}, *multi)->toString();
    // 5000 levels deep and never closed. A parser that recurses would use stack for each level, so
    // the text must be refused without running out of it.
    juce::String deep = "<OrreryPatch>";
    for (int k = 0; k < 5000; ++k)
        deep << "<a>";
    struct Case {
        const char* name;
        juce::String text;
    };
    // The two with a DOCTYPE are refused outright, not read with their entities replaced; b in the
    // first would grow to three times a, 12 letters.
    const Case cases[] = {
        { "empty", "" },
        { "truncated", valid.substring(0, valid.length() / 2) },
        { "foreign root", "<OrreryMulti version=\"1\"/>" },
        { "not xml", "\x01\x02garbage" },
        { "doctype", "<!DOCTYPE x [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><OrreryPatch name=\"&b;\"/>" },
        { "external entity", "<!DOCTYPE x SYSTEM \"/etc/passwd\"><OrreryPatch name=\"&x;\"/>" },
        { "deep", deep },
    };
    for (const Case& c : cases) {
        const juce::File file = folder().getChildFile(juce::String(c.name) + ".orrpatch");
        ASSERT_TRUE(file.replaceWithText(c.text));
        PatchData out;
        // A record partly filled before the refusal would lose this name.
        out.name = "untouched";
        PatchIO::ReadReport report;
        EXPECT_FALSE(PatchIO::loadFromFile(file, *multi, out, &report)) << c.name;
        EXPECT_EQ(out.name, "untouched") << c.name;
        EXPECT_TRUE(report.error.isNotEmpty()) << c.name;
    }

    // Above the size cap, even when well-formed.
    const juce::File huge = folder().getChildFile("huge.orrpatch");
    {
        // Closed by the end of the block, so that the file is complete before it is read.
        juce::FileOutputStream out(huge);
        out << "<OrreryPatch description=\"";
        const juce::String block = juce::String::repeatedString("x", 1 << 16);
        // Still runs when n equals the cap, so the text alone exceeds it: at 4 MiB, 65 blocks of
        // 65536 bytes are written, one more than fit.
        for (std::int64_t n = 0; n <= PatchIO::kMaxPatchFileBytes; n += block.length())
            out << block;
        out << "\"/>";
    }
    PatchData out;
    PatchIO::ReadReport report;
    EXPECT_FALSE(PatchIO::loadFromFile(huge, *multi, out, &report));
    EXPECT_TRUE(report.error.contains("too large"));
    EXPECT_FALSE(PatchIO::loadFromFile(folder().getChildFile("missing.orrpatch"), *multi, out));
}

// What the status line says of a file the patch or the multi reader refuses reads as a user would
// say it: another of Tessella's documents by what it is, a link to nothing as such.
TEST_F(PatchFileTest, RefusalsSayWhatTheFileIsInAUsersWords)
{
    folder().createDirectory();
    const juce::File gone = folder().getChildFile("gone.orrpatch");
    const juce::File link = folder().getChildFile("Link.orrpatch");
    // A link may point at a path that does not exist; gone is not created.
    ASSERT_TRUE(gone.createSymbolicLink(link, true));
    auto readPatch = [&](const juce::File& file) {
        PatchData out;
        PatchIO::ReadReport report;
        // EXPECT and not ASSERT: ASSERT leaves with a bare return, which does not compile in a
        // lambda that returns a value.
        EXPECT_FALSE(PatchIO::loadFromFile(file, *multi, out, &report));
        return report.error;
    };
    auto readMulti = [&](const juce::File& file) {
        PatchIO::ReadReport report;
        EXPECT_EQ(PatchIO::readMultiFile(file, &report), nullptr);
        return report.error;
    };
    struct Case {
        const char* text;  // the file's content; none for the link
        std::function<juce::String(const juce::File&)> read;
        const char* said;
    };
    // The root tag decides the wording: a known one is named for what it is, an unknown one is
    // just not the wanted kind. F.orrpatch is overwritten case by case, and its ending does not
    // make it a patch.
    const Case cases[] = {
        { "<OrreryMulti version=\"1\"/>", readPatch, "\"F.orrpatch\" is a Tessella multi, not a Tessella patch" },
        { "<OrreryState/>", readPatch, "\"F.orrpatch\" is a Tessella state, not a Tessella patch" },
        { "<html/>", readPatch, "\"F.orrpatch\" is not a Tessella patch" },
        { "<OrreryPatch/>", readMulti, "\"F.orrpatch\" is a Tessella patch, not a Tessella multi" },
        { "<OrreryFxRack/>", readMulti, "\"F.orrpatch\" is a Tessella FX Rack state, not a Tessella multi" },
        { nullptr, readPatch, "\"Link.orrpatch\" is a link to a file that is not there" },
        { nullptr, readMulti, "\"Link.orrpatch\" is a link to a file that is not there" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const juce::File file = c.text != nullptr ? folder().getChildFile("F.orrpatch") : link;
        if (c.text != nullptr) {
            ASSERT_TRUE(file.replaceWithText(c.text));
        }
        EXPECT_EQ(c.read(file), c.said);
    }
}

TEST_F(PatchFileTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    folder().createDirectory();
    const juce::File blocker = folder().getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("a file where a folder should be"));
    // The parent is a plain file, so no folder can be made there, neither for a file directly
    // beneath it nor for one a level deeper.
    EXPECT_FALSE(PatchIO::saveToFile(PatchData {}, *multi, blocker.getChildFile("p.orrpatch")));
    EXPECT_FALSE(PatchIO::saveToFile(PatchData {}, *multi, blocker.getChildFile("deeper/p.orrpatch")));

    // A folder in the file's place cannot be replaced; it stays as it was.
    const juce::File taken = folder().getChildFile("taken.orrpatch");
    ASSERT_TRUE(taken.createDirectory());
    EXPECT_FALSE(PatchIO::saveToFile(PatchData {}, *multi, taken));
    EXPECT_TRUE(taken.isDirectory());
}

TEST(PatchNames, TypedNamesBecomeOneLegalFileName)
{
    struct Case {
        const char* typed;
        const char* legal;  // "" when nothing legal is left
    };
    // Characters not wanted in a file name are removed, not replaced, so Pad 1/2 becomes Pad 12.
    // Dots and spaces are trimmed at both ends but kept inside, which brings ../Escape down to
    // Escape. An empty result tells that nothing usable was typed.
    const Case cases[] = {
        { "Pads", "Pads" },         { "Über Pad", "Über Pad" },   { "Pad 2.1", "Pad 2.1" },
        { "a..b", "a..b" },          { "Bass & Keys", "Bass & Keys" }, { "Bass: Sub", "Bass Sub" },
        { "Pad 1/2", "Pad 12" },     { "a\\b", "ab" },              { "<\"|?*>x", "x" },
        { "../Escape", "Escape" },   { "...dots", "dots" },         { " lead", "lead" },
        { "trail ", "trail" },       { "tab\t", "tab" },            { "C:", "C" },
        { "", "" },                  { ".", "" },                   { "..", "" },
        { "///", "" },               { " ?* ", "" },                { "Set.", "Set" },
        { "Dots. . ..", "Dots" },    { "a. b", "a. b" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PatchIO::legalFileName(juce::String::fromUTF8(c.typed)), juce::String::fromUTF8(c.legal)) << c.typed;
    // Long names are cut on a character, within 200 bytes.
    const juce::String longName = juce::String::repeatedString(juce::String::fromUTF8("Ü"), 150);
    // 150 letters of two bytes are 300 bytes, and 200 bytes hold 100 of them; the last check
    // allows one fewer.
    const juce::String cut = PatchIO::legalFileName(longName);
    EXPECT_LE(cut.getNumBytesAsUTF8(), 200u);
    EXPECT_TRUE(longName.startsWith(cut));
    EXPECT_GE(cut.length(), 99);
}

// The tables hold hashes of former names, not the names, each with its current name; authors are
// hashes alone. The test brings its own tables and hands them to fromXml and decodeValue as the
// last argument.
TEST(LegacyNames, LookupAndTheRenameSteps)
{
    using legacy::Rename;
    const Rename libraries[] = { { dsp::fnv1a64("Old Core"), "Tessella Core" }, { dsp::fnv1a64("Vars"), "Variations" } };
    const Rename patches[] = { { dsp::fnv1a64("Old Lead"), "Hard Sync Lead" }, { dsp::fnv1a64("Old Sub"), "Detuned" } };
    const Rename mods[] = { { dsp::fnv1a64("Pad X"), "Vortex X" } };
    const std::uint64_t authors[] = { dsp::fnv1a64("Old Author") };
    const legacy::FormerNames former { libraries, patches, mods, authors };

    // Null means that there is no rename, which holds for a name that is already current and for
    // the empty one.
    EXPECT_STREQ(legacy::lookup(patches, "Old Lead"), "Hard Sync Lead");
    EXPECT_EQ(legacy::lookup(patches, "Hard Sync Lead"), nullptr);
    EXPECT_EQ(legacy::lookup(patches, ""), nullptr);
    // The way back: a current name gives the hash of its former one, since the former name itself
    // is not stored.
    EXPECT_EQ(legacy::formerHashOf(libraries, "Variations"), dsp::fnv1a64("Vars"));
    EXPECT_FALSE(legacy::formerHashOf(libraries, "User").has_value());
    // The product's tables hold no former names, so nothing is renamed by them.
    EXPECT_TRUE(legacy::kPatchNames.empty() && legacy::kLibraryNames.empty() && legacy::kModNames.empty());

    auto multi = std::make_unique<Multi>();
    juce::XmlElement e("OrreryPatch");
    e.setAttribute("name", "Old Lead");
    // The sub-category is looked up in the patches table as well, where Old Sub becomes Detuned.
    e.setAttribute("subCategory", "Old Sub");
    e.setAttribute("library", "Old Core");
    e.setAttribute("author", "Old Author");
    PatchData read = PatchIO::fromXml(e, *multi, nullptr, former);
    EXPECT_EQ(read.library, "Tessella Core");
    EXPECT_EQ(read.author, "Kestrel Audio");
    EXPECT_EQ(read.name, "Hard Sync Lead");
    EXPECT_EQ(read.subCategory, "Detuned");

    // Other authors keep their patch names.
    e.setAttribute("author", "Someone");
    read = PatchIO::fromXml(e, *multi, nullptr, former);
    EXPECT_EQ(read.name, "Old Lead");
    EXPECT_EQ(read.author, "Someone");

    // A modulation choice stored under a former name reads as the current choice.
    int modSource = -1;
    for (int i = 0; i < kPatchParamEnd && modSource < 0; ++i)
        if (ParamLayout::get().def(i).kind == ParamKind::ModSource)
            modSource = i;
    const auto& names = *ParamLayout::get().def(modSource).choices;
    const auto it = std::find(names.begin(), names.end(), "Vortex X");
    ASSERT_NE(it, names.end());
    // Two steps: Pad X is renamed to Vortex X, whose position among the choices is the value.
    // Without the rename the unknown name would read as entry 0.
    EXPECT_EQ(PatchIO::decodeValue(modSource, "Pad X", *multi, former), static_cast<float>(it - names.begin()));
}

} // namespace
} // namespace orrery
