// The XML reader: well-formed documents read as the framework's parser reads them, from text of
// our own writers and from hand-made text; everything that parser loops on, recurses on or reads
// past is refused with a reason (or, where the text is well-formed, read); file bytes decoded as
// the framework decodes text files; numbers past any double read as what they are.
#include "engine/patch/MultiFile.h"
#include "engine/patch/NumberText.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/patch/PluginState.h"
#include "engine/patch/TextBytes.h"
#include "engine/patch/XmlFile.h"
#include "engine/processor/OrreryProcessor.h"
#include "tests/engine/patch/PatchTestKit.h"
#include "tests/support/XmlTrees.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace orrery {
namespace {

using namespace test;

std::unique_ptr<juce::XmlElement> parse(const std::string& text, juce::String& error)
{
    return parseXmlUtf8(text.data(), text.size(), error);
}

std::string repeated(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string nested(int depth)
{
    return repeated("<a>", depth) + repeated("</a>", depth);
}

TEST(XmlFile, WellFormedTextReadsAsTheFrameworkReadsIt)
{
    const char* const cases[] = {
        "<a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a x=\"1\" y='2' z=\"\"/>\r\n",
        "<a>text</a>",
        "<a>  two  words \t</a>",
        "<a>line\r\nend\rhere\n</a>",
        "<a x=\"tab\there&#9;&#10;&#13;cr\r\nlf\"/>",
        "<a>&amp;&lt;&gt;&quot;&apos;&AMP;&Lt;</a>",
        "<a x=\"&#233;&#x1F600;&#X41;&#55296;&#1;\"/>",
        "<a>b<!-- c -->d</a>",
        "<a> <!-- c --> <b/> <!-- d --> </a>",
        "<a>x<![CDATA[ <y> &amp;\r\n ]]>z</a>",
        "<a><![CDATA[]]></a>",
        "<a><b><c/></b>text<d e=\"f\"/>more</a>",
        "<!-- before --><?pi x?>\n<a/><!-- after -->\n",
        "<a/><b/>",
        "<a:b c:d=\"1\" e-f.g_h=\"2\"/>",
        "<a>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</a>",
        "<a x=\"&lt;&#60;\">&#60;b/&#62;</a>",
        "<a x='\"' y=\"'\"/>",
        "<a>&#32;</a>",
        "<a>  \t\r\n  </a>",
        "<a >\n<b\n x = \"1\"\n/>\n</a >",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        expectFrameworkTree(juce::String::fromUTF8(text));
    }
}

TEST(XmlFile, WhatOurWritersWriteReadsAsTheFrameworkReadsIt)
{
    // Metadata with every kind of character the writer escapes, in a patch, a multi and a state.
    auto processor = std::make_unique<OrreryProcessor>();
    randomize(processor->multi, 0, kNumParams, 97);
    processor->multi.setLayerSourceById(0, 0, addUserSource(processor->multi, "/tmp/a & b/<c>.wav"), 2);
    PatchData& record = processor->partRecords[3];
    record.name = "Quote \" apostrophe ' amp & lt < gt > tab \t cr \r lf \n ctrl \x01\x1f";
    record.category = "K\xc3\xa9ys \xe2\x82\xac";
    record.description = "Line one\r\nline two\n\xf0\x9f\x8e\xb9 emoji";
    record.tags = { "a,b", " spaced ", "\xe6\x97\xa5\xe6\x9c\xac" };
    record.author = "]]> --> <!--";
    processor->multiName = "Set & \"Stage\"";
    processor->pageName = "ARP";

    PatchData patch = PatchIO::capture(processor->multi, 0);
    patch.takeMetadata(record);
    expectFrameworkTree(*PatchIO::toXml(patch, processor->multi));
    expectFrameworkTree(*PatchIO::multiToXml(processor->multi, processor->partRecords));
    expectFrameworkTree(*PluginState::toXml(*processor));
}

TEST(XmlFile, TextAfterAProcessingInstructionReads)
{
    // The framework's parser loops for ever on this.
    juce::String error;
    const auto xml = parse("<OrreryPatch><?x?>b</OrreryPatch>", error);
    ASSERT_NE(xml, nullptr) << error;
    ASSERT_EQ(xml->getNumChildElements(), 1);
    EXPECT_EQ(xml->getChildElement(0)->getText(), "b");
    const auto joined = parse("<a> x <?pi?> y <!-- c --> z </a>", error);
    ASSERT_NE(joined, nullptr) << error;
    EXPECT_EQ(joined->getAllSubText(), " x  y  z ");
}

TEST(XmlFile, DamagedOrHostileTextIsRefusedWithAReason)
{
    std::string manyAttributes = "<a";
    for (int i = 0; i <= kMaxXmlNames; ++i)
        manyAttributes += " n" + std::to_string(i) + "=\"\"";
    manyAttributes += "/>";
    std::string manyTags = "<a>";
    for (int i = 0; i < kMaxXmlNames; ++i)
        manyTags += "<t" + std::to_string(i) + "/>";
    manyTags += "</a>";

    const std::string cases[] = {
        "<a <!--/>-->></a>",
        repeated("<a <!--/>-->>", 30000),
        nested(kMaxXmlDepth + 1),
        repeated("<a>", 30000),
        nested(30000),
        "<a>&#x",
        "<a>&#x;</a>",
        "<a>&#;</a>",
        "<a>&#0;</a>",
        "<a>&#x110000;</a>",
        "<a>&#99999999999999999999;</a>",
        "<a>&#1a;</a>",
        "<a>&foo;</a>",
        "<a>&amp</a>",
        "<a x=\"&#xZ;\"/>",
        "<?\xff\xff\xff",
        "\xc0\x80<a/>",
        "<a>\xed\xa0\x80</a>",
        "<a>\xf4\x90\x80\x80</a>",
        "<a>\xe2\x82</a>",
        "<a x=\"\xe9\"/>",
        "<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><a>&e;</a>",
        "junk<a/>",
        "",
        " \r\n ",
        "<!-- only a comment -->",
        "<a x=1/>",
        "<a x/>",
        "<a></b>",
        "<a>",
        "<a/><<<",
        manyAttributes,
        manyTags,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        juce::String error;
        EXPECT_EQ(parse(text, error), nullptr);
        EXPECT_TRUE(error.isNotEmpty());
    }
}

// What a user reads of text that does not parse: "it is cut short" for a document that ends
// early, wherever it was cut (in the declaration, a tag, an attribute, a comment, text, a
// character of several bytes, an end tag), and "its text is garbled" for other damage, even when
// the text also ends early. Never the parser's own words.
TEST(XmlFile, TextThatDoesNotParseIsToldInAUsersWords)
{
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved -->\n"
                                 "<OrreryState version=\"1\" name=\"K\xc3\xa9ys \xe2\x82\xac \xf0\x9f\x8e\xb9\" x='a>b'>"
                                 "<UI part=\"3\"/>\n  <![CDATA[ <x> ]]>text &amp; more<?pi x?>"
                                 "<OrreryMulti><Part index=\"0\">t</Part><Part  index = '1' /></OrreryMulti>  </OrreryState>\n";
    const std::size_t whole = document.rfind('>') + 1;
    juce::String error;
    ASSERT_NE(parse(document, error), nullptr) << error;
    for (std::size_t cut = 1; cut < whole; ++cut) {
        SCOPED_TRACE(document.substr(0, cut));
        EXPECT_EQ(parse(document.substr(0, cut), error), nullptr);
        EXPECT_EQ(error, "it is cut short");
    }
    // A state as the instrument saves it, cut anywhere: the same.
    auto processor = std::make_unique<OrreryProcessor>();
    const std::string state = PluginState::toXml(*processor)->toString().toStdString();
    for (std::size_t cut = 1; cut < state.rfind('>'); cut += 97) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(parse(state.substr(0, cut), error), nullptr);
        EXPECT_EQ(error, "it is cut short");
    }

    const struct {
        std::string text;
        const char* why;
    } damaged[] = {
        { "<a></b>", "its text is garbled" },
        { "<a x=1/>", "its text is garbled" },
        { "<a><b></a>", "its text is garbled" },
        { "<OrreryState><UI></OrreryState>", "its text is garbled" },
        { "<a/><<<", "its text is garbled" },
        { "<a></a>junk<", "its text is garbled" },
        { "junk<a>", "its text is garbled" },
        // Damaged where it begins, and ending early as well: the damage is what it is told.
        { "<OrreryPatch><a <!--/>-->><a <!--/>-->><b>", "its text is garbled" },
        { "<a>\xe2\x82", "it is cut short" },
        // Text that is no document, or nothing at all.
        { "just text", "its text is garbled" },
        { "", "it is empty" },
        { " \r\n\t", "it is empty" },
        { "<a>\xe2\x82</a>", "its text is garbled" },
        { "<a/>\xe2\x82", "its text is garbled" },
        { "\xff<a>\xe2\x82", "its text is garbled" },
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(c.text, error), nullptr);
        EXPECT_EQ(error, c.why);
    }
    // A file's bytes read as text (a picture named as a patch): garbled.
    const std::string picture = "\x89PNG\r\n\x1a\n\x7f\rIHDR<\x01\x02\xff";
    EXPECT_EQ(parseXmlFileData(picture.data(), picture.size(), error), nullptr);
    EXPECT_EQ(error, "its text is garbled");
}

TEST(XmlFile, LimitsAreInclusive)
{
    juce::String error;
    EXPECT_NE(parse(nested(kMaxXmlDepth), error), nullptr) << error;
    std::string attributes = "<a";
    for (int i = 0; i < kMaxXmlNames; ++i)
        attributes += " n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    const auto xml = parse(attributes + "/>", error);
    ASSERT_NE(xml, nullptr) << error;
    EXPECT_EQ(xml->getNumAttributes(), kMaxXmlNames);
    EXPECT_EQ(xml->getIntAttribute("n255"), 255);
}

// Documents of exactly as many elements, attributes and runs of text (white space among them) as
// the bound allows, and one more, in the shapes that cost most per byte.
TEST(XmlFile, TheTreeIsBoundedInNodes)
{
    constexpr int n = static_cast<int>(kMaxXmlNodes);
    struct Shape {
        const char* what;
        std::function<std::string(int)> document;  // of the given number of nodes
    };
    const Shape shapes[] = {
        { "empty elements", [](int nodes) { return "<a>" + repeated("<b/>", nodes - 1) + "</a>"; } },
        { "text between empty elements",
          [](int nodes) { return "<a>" + repeated("x<b/>", (nodes - 1) / 2) + ((nodes - 1) % 2 != 0 ? "x" : "") + "</a>"; } },
        { "attributes", [](int nodes) { return "<a>" + repeated("<b c=\"1\"/>", (nodes - 1) / 2) + ((nodes - 1) % 2 != 0 ? "<b/>" : "") + "</a>"; } },
        { "indented elements, as our writers write them",
          [](int nodes) { return "<a>" + repeated("\n  <b/>", (nodes - 2) / 2) + ((nodes - 2) % 2 != 0 ? "<b/>" : "") + "\n</a>"; } },
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        juce::String error;
        EXPECT_NE(parse(shape.document(n), error), nullptr) << error;
        EXPECT_EQ(parse(shape.document(n + 1), error), nullptr);
        EXPECT_EQ(error, "it holds far more than any Tessella file does");
    }

    // Far past the bound: refused before the parser's tree is whole, for the same reason.
    juce::String error;
    EXPECT_EQ(parse("<a>" + repeated("x<b/>", (16 << 20) / 5) + "</a>", error), nullptr);
    EXPECT_EQ(error, "it holds far more than any Tessella file does");
}

TEST(XmlFile, TheFirstOfRepeatedAttributesIsRead)
{
    juce::String error;
    const auto xml = parse("<a x=\"1\" y=\"2\" x=\"3\"/>", error);
    ASSERT_NE(xml, nullptr) << error;
    EXPECT_EQ(xml->getNumAttributes(), 2);
    EXPECT_EQ(xml->getStringAttribute("x"), juce::String(juce::parseXML("<a x=\"1\" y=\"2\" x=\"3\"/>")->getStringAttribute("x")));
    EXPECT_EQ(xml->getAttributeName(1), "y");
}

TEST(XmlFile, StateTextEndsAtItsFirstZeroByte)
{
    const std::string text("<a x=\"1\"/>\0\xff\xfe<", 15);
    juce::String error;
    const auto xml = parse(text, error);
    ASSERT_NE(xml, nullptr) << error;
    EXPECT_EQ(xml->getIntAttribute("x"), 1);
}

// File bytes as the framework reads text files: the same text for every encoding it knows.
TEST(XmlFile, FileBytesAreDecodedAsTheFrameworkDecodesThem)
{
    const std::string cases[] = {
        "<a x=\"\xc3\xa9\"/>",                                        // UTF-8
        "\xef\xbb\xbf<a x=\"\xc3\xa9\"/>",                            // with its byte-order mark
        "<a x=\"\xe9\x80\x9f\"/>",                                    // not UTF-8: Windows-1252
        std::string("\xff\xfe<\0a\0 \0x\0=\0\"\0\xe9\0\"\0/\0>\0", 24),    // UTF-16, little-endian
        std::string("\xfe\xff\0<\0a\0 \0x\0=\0\"\0\xe9\0\"\0/\0>\0\0\0!", 27),  // big-endian, ends at 0
        std::string("<a x=\"1\"/>\0\xff", 12),                        // ends at the first zero byte
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        const juce::String framework = juce::String::createStringFromData(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(juce::String::fromUTF8(fileTextAsUtf8(bytes.data(), bytes.size()).c_str()), framework);
        juce::String error;
        const auto xml = parseXmlFileData(bytes.data(), bytes.size(), error);
        ASSERT_NE(xml, nullptr) << error;
        EXPECT_TRUE(xml->isEquivalentTo(juce::parseXML(framework).get(), false));
    }
}

TEST(XmlFile, Utf8IsCheckedStrictly)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        { "plain", true },
        { "\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", true },
        { "\x80", false },          { "\xc0\xaf", false },      { "\xc1\xbf", false },  { "\xe0\x9f\xbf", false },
        { "\xed\xa0\x80", false },  { "\xf0\x8f\xbf\xbf", false }, { "\xf4\x90\x80\x80", false }, { "\xf5\x80\x80\x80", false },
        { "\xff", false },          { "\xe2\x82", false },      { "\xe2\x28\xa1", false }, { "\xf0\x9f\x98", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes.data(), c.bytes.size()), c.valid) << c.bytes;
}

TEST(XmlFile, NumbersReadAsTheFrameworkReadsThemUntilTheyPassAnyDouble)
{
    const char* const ordinary[] = {
        "0", "1", "-12.000000", "0.500000", " \t+3.25", "1e5", "1E-5", "-0", ".5", "5.", "1e308", "4.9e-324",
        "123456789012345678901234567890", "1e-308", "2.2250738585072014e-308", "0.1x", "abc", "", "-", "e5",
        "1e", "1e+", "nan", "-inf", "inf", "1.7976931348623157e308", "0e400", "1e400", "-1e400", "1e-400",
    };
    for (const char* text : ordinary) {
        const double framework = juce::String(text).getDoubleValue();
        const double read = readDouble(text);
        if (std::isnan(framework))
            EXPECT_TRUE(std::isnan(read)) << text;
        else
            EXPECT_EQ(read, framework) << text;
    }

    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string text;
        double value;
    };
    const Case far[] = {
        { "1e3080001191", inf },
        { "-1e3080001191", -inf },
        { "1e-3080001191", 0.0 },
        { "1e99999999999999999999999", inf },
        { "0e3080001191", inf },  // as the framework reads "0e400"
        { "1" + std::string(400, '0'), inf },
        { "1" + std::string(1100, '0'), inf },  // the framework gives 1e17
        { "1" + std::string(1100, '0') + "e-1100", 1.0 },
        { "e3080001191", 0.0 },
    };
    for (const Case& c : far)
        EXPECT_EQ(readDouble(juce::String(c.text)), c.value) << c.text.substr(0, 30);

    EXPECT_TRUE(std::isnan(toFloatOrNaN(1e39)));
    EXPECT_TRUE(std::isnan(toFloatOrNaN(-inf)));
    EXPECT_EQ(toFloatOrNaN(-3.5), -3.5f);
    EXPECT_EQ(toFloatOrNaN(static_cast<double>(std::numeric_limits<float>::max())), std::numeric_limits<float>::max());
}

} // namespace
} // namespace orrery
