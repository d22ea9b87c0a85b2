// The standalone programs' settings file, read and written by the project (the framework's
// standalone window only sees the values): files that cannot be read as settings are set aside
// promptly and never reach the framework's XML parser, base64 decoder or single-line XML writer
// unchecked; a value that cannot be kept costs only its own setting, and the user is told which;
// what the program writes reads back whole, whatever the values it kept hold; every value the
// window keeps round-trips; files the framework's own program wrote still read, and the framework
// reads ours; a settings folder the program cannot write is told. Every read runs under the
// damaged-input tests' watchdog, so a read that hangs fails here, naming its case.
#include "engine/patch/KeptText.h"
#include "engine/patch/PluginState.h"
#include "engine/patch/XmlFile.h"
#include "plugin/standalone/StandaloneSettings.h"
#include "tests/support/FolderPermissions.h"
#include "tests/support/ThreadTime.h"
#include "tests/support/ReadBounds.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orrery::test {
namespace {

// The processor time one read of a settings file may take: the framework's parser loops for ever
// on some of these, and the project's reader takes milliseconds.
constexpr double kReadSeconds = 1.0;

// The processor time one read of a file near the size cap may take, and how far the process's
// peak memory may rise meanwhile: the reader holds the file's text, once as read and once as UTF-8
// (some 64 MB at the cap), and the values it keeps.
constexpr double kFullFileSeconds = 5.0;
constexpr long kFullFileMegabytes = 96;

class StandaloneSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { folder.deleteRecursively(); }

    // The settings file with these bytes, its folder made first.
    bool write(const std::string& text)
    {
        return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithData(text.data(), text.size());
    }

    juce::File folder = uniqueTempFolder("tessella-settings");
    juce::File file = folder.getChildFile(".config").getChildFile("Tessella.settings");
};

struct Damaged {
    const char* name;
    std::string text;
    const char* reason;   // what the reason ends with
};

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

juce::String sharedInput(const char* name)
{
    return juce::File(ORRERY_TEST_DATA_DIR).getChildFile("damaged-inputs").getChildFile(name).loadFileAsString();
}

TEST_F(StandaloneSettingsTest, DamagedFilesAreSetAsideAndTheProgramStartsWithDefaults)
{
    const Damaged cases[] = {
        // Damaged markup is told where a text editor shows it.
        { "a tag broken on its third line",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"windowX\" val=\"3\"</PROPERTIES>\n",
          "is damaged: it has a broken tag on line 3" },
        { "a value not closed",
          "<PROPERTIES>\n  <VALUE name=\"windowX\" val=\"3\">\n</PROPERTIES>\n",
          "is damaged: it has a closing tag that does not match its opening tag on line 3" },
        { "a value's element not closed", "<PROPERTIES><VALUE name=\"x\"><a><b></a></VALUE></PROPERTIES>",
          "is damaged: it has a closing tag that does not match its opening tag on line 1" },
        { "cut short", "<PROPERTIES><VALUE name=\"windowX\" val=\"3\"/><VALUE name=\"windowY\" val=\"",
          "is damaged: it breaks off before its settings end" },
        { "cut inside the name of the root's start tag", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPER",
          "is damaged: it breaks off before its settings end" },
        { "cut inside an attribute of the root's start tag", "<PROPERTIES version=\"1",
          "is damaged: it breaks off before its settings end" },
        { "cut inside a value nested past the bound",
          "<PROPERTIES><VALUE name=\"x\">" + repeated("<A>", 1000) + repeated("</A>", 999),
          "is damaged: it breaks off before its settings end" },
        { "nothing but a comment", "<!-- PROPERTIES -->\n", "is empty" },
        { "not XML", "PROPERTIES windowX=3", "is not a settings file of this program" },
        { "a document type", "<!DOCTYPE PROPERTIES><PROPERTIES/>", "is not a settings file of this program" },
        { "another document", "<OTHER><VALUE name=\"windowX\" val=\"3\"/></OTHER>", "is not a settings file of this program" },
        { "a declaration among the settings", "<PROPERTIES>\n<!DOCTYPE x>\n</PROPERTIES>", "is damaged: it has a broken tag on line 2" },
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write(c.text));
        StandaloneSettings settings(file);
        StandaloneSettings::LoadResult result;
        {
            const ReadBounds bounds(c.name, kReadSeconds);
            result = settings.load();
        }
        EXPECT_TRUE(result.setAside);
        EXPECT_TRUE(result.reason.startsWith("\"Tessella.settings\" ")) << result.reason;
        EXPECT_TRUE(result.reason.endsWith(c.reason)) << result.reason;
        EXPECT_FALSE(result.reason.contains("PROPERTIES") || result.reason.contains("VALUE")) << "no element names";
        EXPECT_EQ(settings.getAllProperties().size(), 0);
        // Set aside beside it with its bytes, never deleted; the path is free for new settings.
        EXPECT_FALSE(file.exists());
        EXPECT_EQ(result.setAsideAs.getParentDirectory(), file.getParentDirectory());
        EXPECT_TRUE(result.setAsideAs.getFileName().startsWith("Tessella.settings")) << result.setAsideAs.getFileName();
        EXPECT_EQ(result.setAsideAs.getFileExtension(), ".unreadable");
        EXPECT_EQ(result.setAsideAs.loadFileAsString().toStdString(), c.text);
        const juce::String told = StandaloneSettings::describe(result, false);
        EXPECT_EQ(told, result.reason + ". It was set aside as \"" + result.setAsideAs.getFileName()
                            + "\"; the program starts with default settings.");
        EXPECT_EQ(StandaloneSettings::title(result), "Settings set aside");
        EXPECT_TRUE(StandaloneSettings::describe(result, true).contains(result.setAsideAs.getFullPathName()));

        // The program's own settings replace it, and read back.
        settings.setValue("windowX", 12);
        ASSERT_TRUE(settings.save());
        StandaloneSettings again(file);
        EXPECT_FALSE(again.load().setAside);
        EXPECT_EQ(again.getIntValue("windowX"), 12);
    }
    // Each damaged file kept its own name: none overwrote another.
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*.unreadable"),
              static_cast<int>(std::size(cases)));
}

// What the program keeps of a settings file of the window's own values and ten values no program
// reads before and after the given one, the given one taking `key`'s place; the file has a value
// on each line, the given one on line `line`.
struct AroundOne {
    std::string text;
    juce::StringPairArray kept { false };
    int line = 0;
};

AroundOne aroundOne(const std::string& key, const std::string& value, int othersBefore = 10)
{
    const std::pair<std::string, std::string> own[] = {
        { "windowX", "<VALUE name=\"windowX\" val=\"130\"/>" },
        { "windowY", "<VALUE name=\"windowY\" val=\"70\"/>" },
        { "shouldMuteInput", "<VALUE name=\"shouldMuteInput\" val=\"0\"/>" },
        { "lastStateFile", "<VALUE name=\"lastStateFile\" val=\"/home/u/Live &amp; loud.orrstate\"/>" },
        { "audioSetup", "<VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"ALSA\"/></VALUE>" },
        { "filterState", "<VALUE name=\"filterState\" val=\"3.AAAA\"/>" },
    };
    const std::pair<const char*, const char*> ownKept[] = {
        { "windowX", "130" }, { "windowY", "70" }, { "shouldMuteInput", "0" }, { "lastStateFile", "/home/u/Live & loud.orrstate" },
        { "audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>" }, { "filterState", "3.AAAA" },
    };
    AroundOne around;
    around.text = "<PROPERTIES>";
    int line = 1;
    const auto add = [&](const std::string& markup) { around.text += "\n  " + markup; ++line; };
    for (std::size_t i = 0; i < std::size(own); ++i)
        if (own[i].first != key) {
            add(own[i].second);
            around.kept.set(ownKept[i].first, ownKept[i].second);
        }
    const auto others = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            add("<VALUE name=\"k" + std::to_string(i) + "\" val=\"" + std::to_string(i) + "\"/>");
            if (i < 64)
                around.kept.set("k" + juce::String(i), juce::String(i));
        }
    };
    others(0, othersBefore);
    add(value);
    around.line = line;
    others(othersBefore, othersBefore + 10);
    around.text += "\n</PROPERTIES>\n";
    return around;
}

// The settings saved (to their own file) and read again: nothing set aside or left out, the same
// values.
void expectWrittenBackWhole(StandaloneSettings& settings)
{
    ASSERT_TRUE(settings.save());
    StandaloneSettings again(settings.file());
    const StandaloneSettings::LoadResult reread = again.load();
    EXPECT_FALSE(reread.setAside) << reread.reason;
    EXPECT_EQ(reread.numLeftOut, 0) << reread.leftOut.joinIntoString("; ");
    EXPECT_EQ(again.getAllProperties(), settings.getAllProperties());
}

// The bytes the framework's writer makes of one more setting in a document, as it writes it: a
// document with the setting, less one without it.
std::int64_t writtenLineBytes(const juce::String& key, const juce::String& value)
{
    juce::XmlElement with("PROPERTIES"), without("PROPERTIES");
    for (juce::XmlElement* doc : { &with, &without })
        doc->createNewChildElement("VALUE")->setAttribute("name", "k");
    auto* line = with.createNewChildElement("VALUE");
    line->setAttribute("name", key);
    line->setAttribute("val", value);
    return static_cast<std::int64_t>(with.toString().getNumBytesAsUTF8()) - static_cast<std::int64_t>(without.toString().getNumBytesAsUTF8());
}

// The settings of the file `around` makes, read within kReadSeconds: nothing set aside, the values
// it keeps kept.
StandaloneSettings::LoadResult loadAround(StandaloneSettings& settings, const AroundOne& around, const std::string& name)
{
    EXPECT_TRUE(settings.file().getParentDirectory().createDirectory().wasOk()
                && settings.file().replaceWithData(around.text.data(), around.text.size()));
    StandaloneSettings::LoadResult result;
    {
        const ReadBounds bounds(name, kReadSeconds);
        result = settings.load();
    }
    EXPECT_FALSE(result.setAside) << result.reason;
    EXPECT_EQ(settings.getAllProperties(), around.kept);
    return result;
}

// A value that cannot be kept (text followed by a tag, a CDATA section, "&#0;", nesting past the
// bound, a window place of "abc", ...) costs its own setting alone: the window's place, audio
// setup, last sound and the other settings are read, the user is told which setting was left out
// and why, and the settings the program then writes read back with nothing left out. The same
// value as a 65th setting no program reads is dropped unread, as any such setting is. The next
// save writes the file without it, whether or not a value changed.
TEST_F(StandaloneSettingsTest, AValueThatCannotBeKeptCostsOnlyItsOwnSetting)
{
    std::string manyNames = "<VALUE name=\"x\"><a";
    for (int i = 0; i <= kMaxXmlNames; ++i)
        manyNames += " n" + std::to_string(i) + "=\"\"";
    manyNames += "/></VALUE>";
    const struct {
        const char* name;
        std::string key, value;
        const char* reason;  // what follows the setting's name ("" for a setting without one)
    } cases[] = {
        // The framework's single-line writer crashes on an element after text, and on a long
        // attribute there.
        { "text then an element", "x", "<VALUE name=\"x\"><A>t<B><C/></B></A></VALUE>",
          " holds text followed by a tag, which this program cannot save" },
        { "text then an element with a long attribute, deep in the audio setup", "audioSetup",
          "<VALUE name=\"audioSetup\"><DEVICESETUP><A>t<B a=\"" + std::string(300, 'a') + "\"/></A></DEVICESETUP></VALUE>",
          " holds text followed by a tag, which this program cannot save" },
        { "text then an element in the audio setup's text", "audioSetup",
          "<VALUE name=\"audioSetup\" val=\"&lt;A&gt;t&lt;B/&gt;&lt;/A&gt;\"/>", " is not an audio device setup" },
        { "an audio setup the reader refuses", "audioSetup", "<VALUE name=\"audioSetup\" val=\"&lt;A&gt;&lt;?x?&gt;b\"/>",
          " is not an audio device setup" },
        { "text", "t", "<VALUE name=\"t\">hello</VALUE>", " holds text between its tags, where this program reads no value" },
        { "a CDATA section", "x", "<VALUE name=\"x\"><![CDATA[<a/>]]></VALUE>",
          " holds text between its tags, where this program reads no value" },
        { "text beside an element", "x", "<VALUE name=\"x\"><a/> b </VALUE>", " holds text beside its value" },
        { "two elements", "audioSetup", "<VALUE name=\"audioSetup\"><A/><B/></VALUE>", " holds more than one value" },
        { "a reference to no character", "x", "<VALUE name=\"x\" val=\"a&#0;\"/>", " has an \"&\" that stands for no character" },
        { "an unknown entity", "x", "<VALUE name=\"x\" val=\"&nbsp;\"/>", " has an \"&\" that stands for no character" },
        { "a reference to no character in an element", "audioSetup", "<VALUE name=\"audioSetup\"><A b=\"&#0;\"/></VALUE>",
          " has an \"&\" that stands for no character" },
        { "nesting past the bound", "x", "<VALUE name=\"x\">" + repeated("<A>", kMaxXmlDepth - 1) + repeated("</A>", kMaxXmlDepth - 1) + "</VALUE>",
          " nests deeper than this program reads" },
        { "an empty element past the bound", "x",
          "<VALUE name=\"x\">" + repeated("<A>", kMaxXmlDepth - 2) + "<B/>" + repeated("</A>", kMaxXmlDepth - 2) + "</VALUE>",
          " nests deeper than this program reads" },
        { "nesting 100,000 deep", "audioSetup", "<VALUE name=\"audioSetup\">" + repeated("<A>", 100000) + repeated("</A>", 100000) + "</VALUE>",
          " nests deeper than this program reads" },
        { "more names than the XML reader takes", "x", manyNames, " holds more than this program reads" },
        { "a place that is no number", "windowX", "<VALUE name=\"windowX\" val=\"abc\"/>", " is not a whole number" },
        { "a place past an int", "windowY", "<VALUE name=\"windowY\" val=\"99999999999\"/>", " is not a whole number" },
        { "muting that is no flag", "shouldMuteInput", "<VALUE name=\"shouldMuteInput\" val=\"maybe\"/>", " is not 0 or 1" },
        // The framework's decoder would allocate 2 GB, or throw on a negative count.
        { "a state claiming 2 GB", "filterState", "<VALUE name=\"filterState\" val=\"2000000000.AAAA\"/>", " is not a whole plug-in state" },
        { "a state claiming a negative size", "filterState", "<VALUE name=\"filterState\" val=\"-1.AAAA\"/>", " is not a whole plug-in state" },
        // What the user reads shows no control character of the name.
        { "control characters in a name", "a\nb\x1b" "c", "<VALUE name=\"a&#10;b&#27;c\" val=\"&#0;\"/>",
          " has an \"&\" that stands for no character" },
        { "no name", "", "<VALUE val=\"3\"/>", "" },
        { "a name that names no character", "", "<VALUE name=\"&#0;\" val=\"3\"/>", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool someOther = !c.key.empty() && c.key.find("window") == std::string::npos && c.key != "audioSetup"
                            && c.key != "filterState" && c.key != "shouldMuteInput";
        for (const int othersBefore : someOther ? std::vector<int> { 10, 64 } : std::vector<int> { 10 }) {
            SCOPED_TRACE(othersBefore == 64 ? "as the 65th setting no program reads" : "among the first 64");
            const AroundOne around = aroundOne(c.key, c.value, othersBefore);
            StandaloneSettings settings(file);
            const StandaloneSettings::LoadResult result = loadAround(settings, around, c.name);
            const juce::String line = juce::String(around.line);
            const juce::String reason = c.key.empty()
                                            ? juce::String(c.name) == "no name"
                                                  ? "a setting on line " + line + " has no name"
                                                  : "the name of a setting on line " + line + " has an \"&\" that stands for no character"
                                            : "the setting \"" + juce::String::fromUTF8(c.key.c_str()).replaceCharacters("\n\x1b", "\xef\xbf\xbd\xef\xbf\xbd")
                                                  + "\"" + c.reason;
            if (othersBefore == 64) {
                EXPECT_EQ(result.numLeftOut, 0) << "dropped unread, as the 65th setting no program reads";
                EXPECT_EQ(StandaloneSettings::describe(result, false), "");
            } else {
                EXPECT_EQ(result.numLeftOut, 1);
                EXPECT_EQ(result.leftOut, juce::StringArray(reason));
                EXPECT_EQ(StandaloneSettings::describe(result, false),
                          "A setting in \"Tessella.settings\" was left out, the others read: " + reason + ".");
                EXPECT_EQ(StandaloneSettings::title(result), "Settings left out");
            }

            // What the program then writes reads back as it was kept, and tells nothing again:
            // the save writes the file without what was not kept, though no value changed.
            expectWrittenBackWhole(settings);
        }
    }

    // The shared damaged input of that shape: its one setting is left out.
    ASSERT_TRUE(write(sharedInput("settings-text-then-element.settings").toStdString()));
    StandaloneSettings settings(file);
    const StandaloneSettings::LoadResult result = settings.load();
    EXPECT_FALSE(result.setAside) << result.reason;
    EXPECT_EQ(result.leftOut, juce::StringArray("the setting \"x\" holds text followed by a tag, which this program cannot save"));
}

// What stands among the settings and is no setting (an element of another name, with a setting
// inside it or not, text, a CDATA section, an "&" that stands for no character) costs only itself,
// as the framework's own reader passes such children by: the window's place, audio setup, last
// sound and the other settings are read, the user is told what was left out, naming it and its
// line, and the settings then written read back with nothing left out. A CDATA section of white
// space holds nothing and is passed by unsaid.
TEST_F(StandaloneSettingsTest, WhatIsNoSettingAmongTheSettingsCostsOnlyItself)
{
    const struct {
        const char* name;
        std::string markup;
        std::string told;  // what the reason says of it, before its line; empty when it tells nothing
    } cases[] = {
        { "an element of another name", "<GROUP name='x'/>", "an entry \"GROUP\"" },
        { "an element holding a setting", "<GROUP><VALUE name=\"windowX\" val=\"5\"/>text</GROUP>", "an entry \"GROUP\"" },
        { "text", "windowX 5", "the text \"windowX 5\"" },
        { "a reference in text", "&lt;b&gt; &amp;", "the text \"<b> &\"" },
        { "control characters and a long text", "a&#9;b&#27;" + repeated("c", 60), "the text \"a\xef\xbf\xbd" "b\xef\xbf\xbd" + std::string(36, 'c') + "\xe2\x80\xa6\"" },
        { "a CDATA section", "<![CDATA[<VALUE name=\"x\"/>]]>", "the text \"<VALUE name=\"x\"/>\"" },
        { "an unknown entity", "&nbsp;", "an \"&\" that stands for no character" },
        { "a reference to no character", "&#0;", "an \"&\" that stands for no character" },
        { "a CDATA section of white space", "<![CDATA[ \t ]]>", "" },
        // The shared damaged input: text after a processing instruction, on which the framework's
        // parser loops for ever.
        { "a processing instruction then text",
          sharedInput("settings-pi-then-text.settings")
              .fromFirstOccurrenceOf("<PROPERTIES>", false, false)
              .upToLastOccurrenceOf("</PROPERTIES>", false, false)
              .toStdString(),
          "the text \"b\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AroundOne around = aroundOne("no setting of the window's", c.markup);
        StandaloneSettings settings(file);
        const StandaloneSettings::LoadResult result = loadAround(settings, around, c.name);
        if (c.told.empty()) {
            EXPECT_EQ(result.numLeftOut, 0);
            EXPECT_EQ(StandaloneSettings::describe(result, false), "");
            continue;
        }
        const juce::String reason = juce::String::fromUTF8(c.told.c_str()) + " on line " + juce::String(around.line);
        EXPECT_EQ(result.numLeftOut, 1);
        EXPECT_EQ(result.numStrayLeftOut, 1);
        EXPECT_EQ(result.leftOut, juce::StringArray(reason));
        EXPECT_EQ(StandaloneSettings::describe(result, false),
                  "Something that is no setting in \"Tessella.settings\" was left out, the settings read: " + reason + ".");
        EXPECT_EQ(StandaloneSettings::title(result), "Settings left out");

        expectWrittenBackWhole(settings);
    }

    // A setting and what is no setting, each told in the order of the file.
    ASSERT_TRUE(write("<PROPERTIES>\n<VALUE name=\"windowX\" val=\"abc\"/>\n<GROUP/>\ntext\n<VALUE name=\"windowY\" val=\"7\"/>\n</PROPERTIES>"));
    StandaloneSettings settings(file);
    const StandaloneSettings::LoadResult result = settings.load();
    EXPECT_FALSE(result.setAside) << result.reason;
    EXPECT_EQ(settings.getIntValue("windowY"), 7);
    EXPECT_EQ(StandaloneSettings::describe(result, false),
              "A setting and 2 things that are no settings in \"Tessella.settings\" were left out, the others read: the setting "
              "\"windowX\" is not a whole number; an entry \"GROUP\" on line 3; the text \"text\" on line 4.");
}

// A line ends as an editor ends it: at "\n", at "\r\n" (one end, not two) and at a "\r" alone (the
// line ends of old Mac files), in what is left out and in what breaks a file alike. The file keeps
// an empty line, so that two ends in a row are counted too.
TEST_F(StandaloneSettingsTest, LinesAreCountedByEveryKindOfLineEnd)
{
    const struct {
        const char* name;
        const char* end;
    } ends[] = { { "\\n", "\n" }, { "\\r\\n", "\r\n" }, { "\\r", "\r" } };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        const std::string nl = e.end;
        const std::string head = "<PROPERTIES>" + nl + "<VALUE name=\"windowX\" val=\"130\"/>" + nl + nl;

        ASSERT_TRUE(write(head + "<GROUP/>" + nl + "text" + nl + "<VALUE name=\"windowY\" val=\"7\"/>" + nl + "</PROPERTIES>" + nl));
        StandaloneSettings settings(file);
        const StandaloneSettings::LoadResult result = settings.load();
        EXPECT_FALSE(result.setAside) << result.reason;
        EXPECT_EQ(settings.getIntValue("windowY"), 7);
        EXPECT_EQ(result.leftOut.joinIntoString("; "), "an entry \"GROUP\" on line 4; the text \"text\" on line 5");

        ASSERT_TRUE(write(head + "<VALUE name=\"windowY\" val=\"7\"</PROPERTIES>" + nl));
        StandaloneSettings broken(file);
        const StandaloneSettings::LoadResult refused = broken.load();
        EXPECT_TRUE(refused.setAside);
        EXPECT_TRUE(refused.reason.endsWith("is damaged: it has a broken tag on line 4")) << refused.reason;
        file.getParentDirectory().deleteRecursively();
    }
}

// Of many values that cannot be kept, the first three are told, and how many more there were;
// however many there are (3.9 million settings without a name, 31 MB), the file is read in the
// time its bytes take.
TEST_F(StandaloneSettingsTest, ManyValuesLeftOutAreToldByTheFirstFew)
{
    const auto settingsText = [](int count, const std::string& value) {
        std::string text = "<PROPERTIES>\n<VALUE name=\"windowX\" val=\"130\"/>\n";
        for (int i = 0; i < count; ++i)
            text += juce::String(value).replace("#", juce::String(i)).toStdString();
        return text + "<VALUE name=\"windowY\" val=\"70\"/></PROPERTIES>";
    };
    const struct {
        const char* name;
        std::string text;
        int count;
        const char* told;
    } cases[] = {
        { "1000 references to no character", settingsText(1000, "<VALUE name=\"bad#\" val=\"&#0;\"/>"), 1000,
          "1000 settings in \"Tessella.settings\" were left out, the others read: "
          "the setting \"bad0\" has an \"&\" that stands for no character; "
          "the setting \"bad1\" has an \"&\" that stands for no character; "
          "the setting \"bad2\" has an \"&\" that stands for no character; and 997 more." },
        { "3.9 million settings without a name", settingsText(3'900'000, "<VALUE/>"), 3'900'000,
          "3900000 settings in \"Tessella.settings\" were left out, the others read: "
          "a setting on line 3 has no name; a setting on line 3 has no name; a setting on line 3 has no name; "
          "and 3899997 more." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.text.size(), static_cast<std::size_t>(kMaxSettingsBytes));
        ASSERT_TRUE(write(c.text));
        StandaloneSettings settings(file);
        StandaloneSettings::LoadResult result;
        {
            const ReadBounds bounds(c.name, kFullFileSeconds, kFullFileMegabytes);
            result = settings.load();
        }
        EXPECT_FALSE(result.setAside);
        EXPECT_EQ(settings.getIntValue("windowY"), 70);
        EXPECT_EQ(result.numLeftOut, c.count);
        EXPECT_EQ(StandaloneSettings::describe(result, false), c.told);
    }
}

// Settings files whose values no program reads would make, as the framework's writer writes them,
// a file the reader sets aside (past the size cap, or nesting past the bound), and the user's own
// settings with it: 6 MB of '"' (six bytes each as written); 16 elements of 499,000 empty
// children each (10 bytes each as written); the text of an element 32 levels deep; an audio setup
// whose attribute's '"' become ten bytes each. What is kept, written with the window's own values
// and the plug-in's state at its largest, is a file within the cap that reads back whole, the
// same; what would pass the room the kept values have is left out, and told.
TEST_F(StandaloneSettingsTest, WhatTheProgramWritesItReadsBackWhole)
{
    const auto children = [](int keys) {
        std::string values;
        for (int i = 0; i < keys; ++i)
            values += "<VALUE name=\"k" + std::to_string(i) + "\"><a>" + repeated("<b/>", 499'000) + "</a></VALUE>";
        return values;
    };
    const auto escaped = [](const std::string& markup) {
        return juce::String(markup).replace("<", "&lt;").replace(">", "&gt;").toStdString();
    };
    const struct {
        const char* name;
        std::string values;
        int kept;        // values no program reads kept
        int leftOut;     // and left out, each as too large to keep
    } cases[] = {
        { "6 MB of '\"'", "<VALUE name=\"quotes\" val='" + std::string(6 << 20, '"') + "'/>", 0, 1 },
        { "16 elements of 499,000 empty children", children(16), 2, 14 },
        { "an element 32 levels deep, as text", "<VALUE name=\"deep\" val=\"" + escaped(repeated("<a>", 32) + repeated("</a>", 32)) + "\"/>", 1, 0 },
        { "an audio setup of 2 MB of '\"'", "<VALUE name=\"audioSetup\"><DEVICESETUP a='" + std::string(2 << 20, '"') + "'/></VALUE>", 0, 1 },
    };
    juce::MemoryBlock largestState;
    largestState.setSize(static_cast<std::size_t>(PluginState::kMaxStateBytes));
    juce::Random(3).fillBitsRandomly(largestState.getData(), largestState.getSize());
    const juce::String largestStateText = largestState.toBase64Encoding();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "<PROPERTIES><VALUE name=\"windowX\" val=\"130\"/>" + c.values + "<VALUE name=\"windowY\" val=\"70\"/></PROPERTIES>";
        ASSERT_LT(text.size(), static_cast<std::size_t>(kMaxSettingsBytes));
        ASSERT_TRUE(write(text));
        StandaloneSettings settings(file);
        StandaloneSettings::LoadResult result;
        {
            const ReadBounds bounds(c.name, kFullFileSeconds, kFullFileMegabytes);
            result = settings.load();
        }
        EXPECT_FALSE(result.setAside) << result.reason;
        EXPECT_EQ(settings.getIntValue("windowX"), 130);
        EXPECT_EQ(settings.getIntValue("windowY"), 70);
        EXPECT_EQ(settings.getAllProperties().size(), 2 + c.kept);
        EXPECT_EQ(result.numLeftOut, c.leftOut);
        for (const juce::String& why : result.leftOut)
            EXPECT_TRUE(why.endsWith("\" is too large to keep")) << why;

        // What the window writes as it closes, the plug-in's state at its largest among it.
        settings.setValue("windowX", 131);
        settings.setValue("shouldMuteInput", true);
        settings.setValue("filterState", largestStateText);
        {
            const ReadBounds bounds(std::string("saving ") + c.name, kFullFileSeconds, kFullFileMegabytes);
            ASSERT_TRUE(settings.save());
        }
        EXPECT_LE(file.getSize(), kMaxSettingsBytes);
        StandaloneSettings again(file);
        StandaloneSettings::LoadResult reread;
        {
            const ReadBounds bounds(std::string("reading back ") + c.name, kFullFileSeconds, kFullFileMegabytes);
            reread = again.load();
        }
        EXPECT_FALSE(reread.setAside) << reread.reason;
        EXPECT_EQ(reread.numLeftOut, 0) << reread.leftOut.joinIntoString("; ");
        EXPECT_TRUE(again.getAllProperties() == settings.getAllProperties());
    }
}

// The room the kept values take is counted as the framework's writer writes them, character for
// character: a value of every kind of character (those written as they are, the named ones, line
// ends and tabs, characters of two to four bytes, the last one) filling the room exactly is kept,
// under a name long enough for the writer to break the line before the value; one "a" more is
// left out. The room is measured here by the writer itself: a document with the value, less one
// without it.
TEST_F(StandaloneSettingsTest, AValueIsKeptWhileItFitsItsRoomAsWritten)
{
    juce::String characters;
    for (juce::juce_wchar c = 1; c < 0x3000; ++c)
        characters += juce::String::charToString(c);
    for (juce::juce_wchar c = 0x3000; c <= 0x10ffff; c += 101)
        if (c < 0xd800 || c > 0xdfff)
            characters += juce::String::charToString(c);
    characters += juce::String::charToString(0x10ffff);
    const juce::String key = "a setting of a later build, whose name makes the writer break the line";
    const auto lineBytes = [&key](const juce::String& value) { return writtenLineBytes(key, value); };
    const std::int64_t fill = kMaxKeptSettingsBytes - lineBytes(characters);
    ASSERT_GT(fill, 0);
    const juce::String filling = characters + juce::String::repeatedString("a", static_cast<int>(fill));
    ASSERT_EQ(lineBytes(filling), kMaxKeptSettingsBytes);

    // In the file, each character is a reference but for letters and digits.
    const auto fileText = [&key](const juce::String& value) {
        std::string text = "<PROPERTIES><VALUE name=\"" + key.toStdString() + "\" val=\"";
        for (auto p = value.getCharPointer(); !p.isEmpty();) {
            const juce::juce_wchar c = p.getAndAdvance();
            text += juce::CharacterFunctions::isLetterOrDigit(c) && c < 0x80 ? std::string(1, static_cast<char>(c))
                                                                               : "&#" + std::to_string(c) + ";";
        }
        return text + "\"/></PROPERTIES>";
    };
    for (const bool oneMore : { false, true }) {
        SCOPED_TRACE(oneMore ? "one byte more" : "filling the room");
        const juce::String value = oneMore ? filling + "a" : filling;
        ASSERT_TRUE(write(fileText(value)));
        StandaloneSettings settings(file);
        const StandaloneSettings::LoadResult result = settings.load();
        EXPECT_FALSE(result.setAside) << result.reason;
        EXPECT_EQ(settings.containsKey(key), !oneMore);
        EXPECT_EQ(result.numLeftOut, oneMore ? 1 : 0);
        if (!oneMore) {
            EXPECT_TRUE(settings.getValue(key) == value);
            settings.setValue("windowX", 1);
            ASSERT_TRUE(settings.save());
            StandaloneSettings again(file);
            EXPECT_FALSE(again.load().setAside);
            EXPECT_TRUE(again.getValue(key) == value);
        }
    }
}

// The window's own settings have room of their own, weighed apart from the values kept for other
// programs: a file whose kept values fill their room exactly keeps every one of the window's own,
// before or after them in the file, each at its largest as the window writes it (the plug-in's
// state at its largest, the longest path the system takes, all of '"', as the last state file),
// and so does every later start, each reading the file the one before wrote. A reader that weighs
// them together leaves out the window's settings written after the kept values, or the kept values
// after the window's, and the file written back the same loses them again at every start.
TEST_F(StandaloneSettingsTest, TheProgramsOwnSettingsHaveRoomApartFromTheValuesKept)
{
    const juce::String key = "a setting of a later build";
    const auto lineBytes = [&key](const juce::String& value) { return writtenLineBytes(key, value); };
    const juce::String filling = juce::String::repeatedString("a", static_cast<int>(kMaxKeptSettingsBytes - lineBytes({})));
    ASSERT_EQ(lineBytes(filling), kMaxKeptSettingsBytes);

    juce::MemoryBlock largestState;
    largestState.setSize(static_cast<std::size_t>(PluginState::kMaxStateBytes));
    juce::Random(5).fillBitsRandomly(largestState.getData(), largestState.getSize());
    juce::XmlElement deviceSetup("DEVICESETUP");
    deviceSetup.setAttribute("deviceType", "ALSA");
    deviceSetup.setAttribute("audioOutputDeviceName", "Built-in Audio \"Analog\" Stereo & more");
    for (int i = 0; i < 64; ++i)
        deviceSetup.createNewChildElement("MIDIINPUT")->setAttribute("name", "Keys <" + juce::String(i) + ">");
    const juce::String longestPath = "/" + juce::String::repeatedString("\"", static_cast<int>(kMaxPathBytes) - 1);
    // What the window writes of its own as it closes.
    const auto writeOwn = [&](juce::PropertySet& set, int x) {
        set.setValue("audioSetup", &deviceSetup);
        set.setValue("filterState", largestState.toBase64Encoding());
        set.setValue("windowX", x);
        set.setValue("windowY", -30);
        set.setValue("shouldMuteInput", false);
        set.setValue("lastStateFile", longestPath);
    };

    for (const bool ownFirst : { true, false }) {
        SCOPED_TRACE(ownFirst ? "the window's settings first" : "the window's settings after the values kept");
        juce::PropertySet written;
        if (ownFirst)
            writeOwn(written, 120);
        written.setValue(key, filling);
        if (!ownFirst)
            writeOwn(written, 120);
        {
            juce::XmlElement doc("PROPERTIES");
            const juce::StringPairArray& values = written.getAllProperties();
            for (int i = 0; i < values.size(); ++i) {
                auto* value = doc.createNewChildElement("VALUE");
                value->setAttribute("name", values.getAllKeys()[i]);
                value->setAttribute("val", values.getAllValues()[i]);
            }
            ASSERT_TRUE(write(doc.toString().toStdString()));
        }
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            StandaloneSettings settings(file);
            StandaloneSettings::LoadResult result;
            {
                const ReadBounds bounds("reading", kFullFileSeconds, kFullFileMegabytes);
                result = settings.load();
            }
            EXPECT_FALSE(result.setAside) << result.reason;
            EXPECT_EQ(result.numLeftOut, 0) << result.leftOut.joinIntoString("; ");
            EXPECT_TRUE(settings.getValue(key) == filling) << "the values kept";
            EXPECT_EQ(settings.getIntValue("windowX"), 120 + start - 1);
            EXPECT_EQ(settings.getValue("lastStateFile"), longestPath);
            EXPECT_TRUE(settings.getValue("filterState") == largestState.toBase64Encoding());
            const auto setup = settings.getXmlValue("audioSetup");
            EXPECT_TRUE(setup != nullptr && setup->isEquivalentTo(&deviceSetup, false));
            EXPECT_TRUE(settings.containsKey("shouldMuteInput"));
            // The window closes, moved on by one.
            writeOwn(settings, 120 + start);
            {
                const ReadBounds bounds("saving", kFullFileSeconds, kFullFileMegabytes);
                ASSERT_TRUE(settings.save());
            }
            EXPECT_LE(file.getSize(), kMaxSettingsBytes);
        }
    }
}

// A settings file whose markup ends with its root element is read whatever follows it; the first
// of a setting's repeated names is its name, and the first of its repeated values its value, as
// the XML reader takes the first of repeated attributes and looks no further at the others.
TEST_F(StandaloneSettingsTest, TextAfterTheSettingsAndRepeatedNamesReadAsTheXmlReaderReadsThem)
{
    ASSERT_TRUE(write("<PROPERTIES><VALUE name=\"windowX\" name=\"windowY\" name=\"&#0;\" val=\"130\" val=\"1\" val=\"&lt\" "
                      "x=\"1\" x=\"&#0;\"/></PROPERTIES>\n"
                      "not settings <VALUE name=\"windowY\" val=\"70\"/> &#0; <![CDATA[ <"));
    StandaloneSettings settings(file);
    const StandaloneSettings::LoadResult result = settings.load();
    EXPECT_FALSE(result.setAside) << result.reason;
    EXPECT_EQ(result.numLeftOut, 0);
    EXPECT_EQ(settings.getAllProperties().size(), 1);
    EXPECT_EQ(settings.getValue("windowX"), "130");
}

// A settings folder the program cannot write: a damaged file in it stays as it is, and the user
// reads why, under a title that says the settings were not read (never that the file was set
// aside); settings read from it, or none from a folder still to be made under one, are read, and
// the user reads that they cannot be saved. A folder the program can write tells nothing.
TEST_F(StandaloneSettingsTest, ASettingsFolderTheProgramCannotWriteIsTold)
{
    const juce::File config = file.getParentDirectory();
    ASSERT_TRUE(config.createDirectory().wasOk());
    const auto readOnly = [&](const juce::File& f, bool yes) { return ::chmod(f.getFullPathName().toRawUTF8(), yes ? 0555 : 0755) == 0; };
    const FolderPermissionsHold asAUser;

    ASSERT_TRUE(write("PROPERTIES windowX=3"));
    ASSERT_TRUE(readOnly(config, true));
    {
        StandaloneSettings settings(file);
        const StandaloneSettings::LoadResult result = settings.load();
        EXPECT_TRUE(result.setAside);
        EXPECT_EQ(result.setAsideAs, juce::File());
        EXPECT_EQ(StandaloneSettings::title(result), "Settings not read");
        EXPECT_EQ(StandaloneSettings::describe(result, false),
                  "\"Tessella.settings\" is not a settings file of this program. The program starts with default settings and "
                  "leaves the file as it is, because the folder cannot be written; it does not save its settings this time.");
        EXPECT_EQ(file.loadFileAsString(), "PROPERTIES windowX=3");
        settings.setValue("windowX", 1);
        EXPECT_FALSE(settings.save());
        EXPECT_EQ(file.loadFileAsString(), "PROPERTIES windowX=3");
    }

    ASSERT_TRUE(readOnly(config, false));
    ASSERT_TRUE(write("<PROPERTIES><VALUE name=\"windowX\" val=\"130\"/></PROPERTIES>"));
    ASSERT_TRUE(readOnly(config, true));
    const juce::File firstStart = config.getChildFile("new").getChildFile("Tessella.settings");
    for (const juce::File& f : { file, firstStart }) {
        SCOPED_TRACE(f.getFullPathName());
        StandaloneSettings settings(f);
        const StandaloneSettings::LoadResult result = settings.load();
        EXPECT_FALSE(result.setAside);
        EXPECT_EQ(settings.getIntValue("windowX"), f == file ? 130 : 0);
        EXPECT_EQ(StandaloneSettings::title(result), "Settings not saved");
        EXPECT_EQ(StandaloneSettings::describe(result, false),
                  "The settings cannot be saved to \"Tessella.settings\", because the folder cannot be written: what changes "
                  "while the program runs is lost when it quits.");
        EXPECT_TRUE(StandaloneSettings::describe(result, true).contains("\"" + f.getFullPathName() + "\"")) << "the whole path";
    }

    ASSERT_TRUE(readOnly(config, false));
    StandaloneSettings settings(file);
    EXPECT_EQ(StandaloneSettings::describe(settings.load(), false), "");
}

// Nothing but a regular file of at most kMaxSettingsBytes is read: a FIFO (whose open would wait
// for a writer), a link to a device or to nothing, a file past the cap are set aside unread.
TEST_F(StandaloneSettingsTest, WhatIsNoRegularFileUnderTheCapIsSetAsideUnread)
{
    ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
    std::optional<WriterlessFifo> fifo;
    const struct {
        const char* name;
        std::function<bool()> make;
        double seconds;
        const char* reason;
    } cases[] = {
        { "a FIFO", [&] { return fifo.emplace(file).exists(); }, kReadSeconds, "cannot be read" },
        { "a link to a device", [&] { return linkTo(file, "/dev/zero"); }, kReadSeconds, "cannot be read" },
        { "a link to nothing", [&] { return linkTo(file, "/nonexistent/Tessella.settings"); }, kReadSeconds,
          "is a link to a file that is not there" },
        // Read up to one byte past the cap, whatever size the file system reports: some tenths of
        // a second.
        { "a file past the cap",
          [&] { return file.create().wasOk() && ::truncate(file.getFullPathName().toRawUTF8(), kMaxSettingsBytes + 1) == 0; },
          5.0, "is too large to be a Tessella file" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        StandaloneSettings settings(file);
        StandaloneSettings::LoadResult result;
        {
            const ReadBounds bounds(c.name, c.seconds);
            result = settings.load();
        }
        EXPECT_TRUE(result.setAside);
        EXPECT_EQ(result.reason, "\"Tessella.settings\" " + juce::String(c.reason));
        EXPECT_FALSE(file.exists() || file.isSymbolicLink()) << "the path is free for new settings";
        EXPECT_TRUE(result.setAsideAs.exists() || result.setAsideAs.isSymbolicLink());
        EXPECT_TRUE(settings.save());
        EXPECT_TRUE(file.deleteFile());
    }
    EXPECT_FALSE(fifo->readerWaited()) << "nothing waited for a writer";
}

// A settings file of `count` keys of no value, with nothing between them (settings-many-keys in
// tests/data/damaged-inputs/README.md), and the values given before and after them.
std::string manyKeys(int count, const std::string& before = {}, const std::string& after = {})
{
    std::string text = "<PROPERTIES>" + before;
    for (int i = 0; i < count; ++i)
        text += "<VALUE name=\"k" + std::to_string(i) + "\"/>";
    return text + after + "</PROPERTIES>";
}

// However many keys no program reads a file holds (300,000, or 1,300,000 in 30 MB), it is read,
// not set aside: the window's own keys whatever their place, the last value of a key given twice,
// the first 64 keys no program reads and none past them; and the program writes back only those.
// A reader that bounds the elements and attributes it takes would set such a file aside, and the
// user's own settings with it.
TEST_F(StandaloneSettingsTest, AFileOfManyKeysKeepsTheProgramsOwnAndWritesBackAFew)
{
    const auto expectKept = [](StandaloneSettings& settings) {
        EXPECT_EQ(settings.getIntValue("windowX"), 77) << "the last value of a key";
        EXPECT_EQ(settings.getIntValue("windowY"), -8) << "a key after all the others";
        EXPECT_EQ(settings.getValue("k3"), "three");
        EXPECT_TRUE(settings.containsKey("k63"));
        EXPECT_FALSE(settings.containsKey("k64"));
        EXPECT_EQ(settings.getAllProperties().size(), 2 + 64);
    };
    const std::string before = "<VALUE name=\"windowX\" val=\"5\"/>";
    const std::string after = "<VALUE name=\"windowX\" val=\"77\"/><VALUE name=\"k3\" val=\"three\"/><VALUE name=\"windowY\" val=\"-8\"/>";
    for (const int count : { 300'000, 1'300'000 }) {
        const std::string name = std::to_string(count) + " keys";
        SCOPED_TRACE(name);
        const std::string text = manyKeys(count, before, after);
        ASSERT_LT(text.size(), static_cast<std::size_t>(kMaxSettingsBytes));
        ASSERT_TRUE(write(text));
        {
            StandaloneSettings settings(file);
            {
                const ReadBounds bounds(name, kFullFileSeconds, kFullFileMegabytes);
                EXPECT_FALSE(settings.load().setAside);
            }
            expectKept(settings);
            // What the window stores as it closes, then the save.
            settings.setValue("windowY", -9);
            settings.setValue("shouldMuteInput", true);
            ASSERT_TRUE(settings.save());
        }
        EXPECT_LT(file.getSize(), 8 << 10);
        StandaloneSettings again(file);
        EXPECT_FALSE(again.load().setAside);
        EXPECT_EQ(again.getIntValue("windowY"), -9);
        EXPECT_TRUE(again.getBoolValue("shouldMuteInput", false));
        again.setValue("windowY", -8);
        again.removeValue("shouldMuteInput");
        expectKept(again);
    }
}

// Settings files whose keys could make a reader spend seconds on them, each beside a control of
// the same size and shape whose keys differ: each is read in no more than twice its control's
// processor time, and keeps the window's own keys.
// - 5,191 keys of 6,000 "x" and 13 pairs each (31 MB), each pair "a\u00a6" or "bA", which the
//   framework's string hash (101 h + c) makes alike, so every key hashes alike; the control's pairs
//   are "a\u00a6" or "bB". A table of the kept keys keyed by that hash would walk one bucket of
//   them all for every key: thirteen times the control's time.
// - 460,000 keys of a letter and 20 such pairs each, under 1 KB, so each is looked up among the
//   keys kept before it is dropped or kept: a table keyed by that hash would walk one bucket of the
//   64 kept for every key.
// - 64 keys of 480 KB that differ only in their last characters; the control's differ in their
//   first. The framework's set finds a key by comparing it with each key it holds, so kept names
//   that begin alike cost the square of their length (no name past 1 KB is kept).
TEST_F(StandaloneSettingsTest, KeysThatHashAlikeOrBeginAlikeCostNoMoreThanOthers)
{
    const auto keys = [](int count, const std::function<std::string(int)>& key) {
        std::string text = "<PROPERTIES><VALUE name=\"windowX\" val=\"5\"/>";
        for (int i = 0; i < count; ++i)
            text += "<VALUE name=\"" + key(i) + "\"/>";
        return text + "<VALUE name=\"windowY\" val=\"-8\"/></PROPERTIES>";
    };
    const auto pairs = [](const char* second, std::size_t letters, int count) {
        return [second, letters, count](int i) {
            std::string key(letters, 'x');
            for (int bit = count - 1; bit >= 0; --bit)
                key += (i >> bit & 1) != 0 ? second : "a\xc2\xa6";
            return key;
        };
    };
    const auto ending = [](int i) { return std::string(480 << 10, 'x') + std::to_string(100 + i); };
    const auto beginning = [](int i) { return std::to_string(100 + i) + std::string(480 << 10, 'x'); };
    ASSERT_EQ(juce::String(juce::CharPointer_UTF8("a\xc2\xa6")).hash(), juce::String("bA").hash());
    const struct {
        const char* name;
        std::string text, control;
    } cases[] = {
        { "keys that hash alike", keys(5191, pairs("bA", 6000, 13)), keys(5191, pairs("bB", 6000, 13)) },
        { "keys under 1 KB that hash alike", keys(460'000, pairs("bA", 1, 20)), keys(460'000, pairs("bB", 1, 20)) },
        { "keys that begin alike", keys(64, ending), keys(64, beginning) },
    };

    // Every read takes its buffer from the system afresh: whether the allocator happens to hand
    // back pages of an earlier one would move a read's cost by half (page faults, not reading).
    ASSERT_EQ(::mallopt(M_MMAP_THRESHOLD, 128 << 10), 1);
    const auto secondsToRead = [&](const std::string& text, const std::string& what) {
        EXPECT_TRUE(write(text));
        StandaloneSettings settings(file);
        double seconds = 0.0;
        {
            const ReadBounds bounds(what, kFullFileSeconds, kFullFileMegabytes);
            seconds = threadSecondsOf([&] { EXPECT_FALSE(settings.load().setAside) << what; });
        }
        EXPECT_EQ(settings.getIntValue("windowY"), -8) << what;
        return seconds;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.text.size(), c.control.size());
        ASSERT_LT(c.text.size(), static_cast<std::size_t>(kMaxSettingsBytes));
        (void) secondsToRead(c.control, "a first read");
        const double control = secondsToRead(c.control, std::string("the control of ") + c.name);
        EXPECT_LT(secondsToRead(c.text, c.name), 2.0 * control + 0.05) << control;
    }
}

TEST_F(StandaloneSettingsTest, AFolderInThePlaceOfTheFileIsSetAside)
{
    ASSERT_TRUE(file.createDirectory().wasOk()) << "the folder it is in as well";
    StandaloneSettings settings(file);
    const StandaloneSettings::LoadResult result = settings.load();
    EXPECT_TRUE(result.setAside);
    EXPECT_TRUE(result.setAsideAs.isDirectory());
    EXPECT_TRUE(settings.save());
    EXPECT_TRUE(file.existsAsFile());
}

// The only text the framework's parser sees is what its own writer made of an element the project
// read: a processing instruction followed by text, accepted by the reader as well-formed, reaches
// the window as a plain element. Text after an element is kept: the framework's writer writes it
// on one line, when the set keeps it and again when the window stores its device setup as it
// closes. What is kept reads back the same, also where the writer makes text a reader reads
// otherwise (white space of a CDATA section, a carriage return).
TEST_F(StandaloneSettingsTest, AudioSetupReachesTheFrameworkParserOnlyAsTheProjectWroteIt)
{
    const struct {
        std::string file;
        const char* kept;
        const char* text;
    } forms[] = {
        { "<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP&gt;&lt;?x?&gt;b&lt;/DEVICESETUP&gt;\"/></PROPERTIES>",
          "<DEVICESETUP>b</DEVICESETUP>", "b" },
        { "<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP><?x?>b</DEVICESETUP></VALUE></PROPERTIES>",
          "<DEVICESETUP>b</DEVICESETUP>", "b" },
        { "<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP><A/><B>t</B>u</DEVICESETUP></VALUE></PROPERTIES>",
          "<DEVICESETUP><A/><B>t</B>u</DEVICESETUP>", "tu" },
        // What the writer makes of these a reader reads otherwise: kept as it reads back.
        { "<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP&gt;&lt;![CDATA[ ]]&gt;&lt;/DEVICESETUP&gt;\"/></PROPERTIES>",
          "<DEVICESETUP/>", "" },
        { "<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP&gt;x&amp;#13;&lt;/DEVICESETUP&gt;\"/></PROPERTIES>",
          "<DEVICESETUP>x\n</DEVICESETUP>", "x\n" },
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.file);
        ASSERT_TRUE(write(form.file));
        StandaloneSettings settings(file);
        {
            const ReadBounds bounds("the settings", kReadSeconds);
            ASSERT_FALSE(settings.load().setAside);
        }
        EXPECT_EQ(settings.getValue("audioSetup"), form.kept);
        std::unique_ptr<juce::XmlElement> xml;
        {
            const ReadBounds bounds("the audio setup, by the framework's parser", kReadSeconds);
            xml = settings.getXmlValue("audioSetup");
        }
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getAllSubText(), form.text);
        settings.setValue("audioSetup", xml.get());
        EXPECT_EQ(settings.getValue("audioSetup"), form.kept);
        settings.setValue("windowX", 1);
        ASSERT_TRUE(settings.save());
        StandaloneSettings again(file);
        EXPECT_FALSE(again.load().setAside);
        EXPECT_EQ(again.getValue("audioSetup"), form.kept) << "read back as it was kept";
    }
}

// A value of another key that holds text followed by an element, set while the program runs (no
// key of the framework's or ours takes such a value), is written as text and reads back as it
// was, never as an element the next start would refuse.
TEST_F(StandaloneSettingsTest, TextFollowedByAnElementIsSavedAsText)
{
    const juce::String value = "<A>t<B/></A>";
    {
        StandaloneSettings settings(file);
        settings.setValue("aKeyOfALaterBuild", value);
        ASSERT_TRUE(settings.save());
    }
    StandaloneSettings settings(file);
    EXPECT_FALSE(settings.load().setAside);
    EXPECT_EQ(settings.getValue("aKeyOfALaterBuild"), value);
}

// What the window stores, as it stores it.
void setWhatTheWindowKeeps(juce::PropertySet& set, juce::XmlElement& deviceSetup, juce::MemoryBlock& state)
{
    deviceSetup.setAttribute("deviceType", "ALSA");
    deviceSetup.setAttribute("audioOutputDeviceName", "Built-in Audio \"Analog\" Stereo & more");
    deviceSetup.setAttribute("audioDeviceRate", 48000.0);
    deviceSetup.createNewChildElement("MIDIINPUT")->setAttribute("name", "Keys <1>");
    juce::Random random(7);
    state.setSize(100000);
    random.fillBitsRandomly(state.getData(), state.getSize());

    set.setValue("audioSetup", &deviceSetup);
    set.setValue("filterState", state.toBase64Encoding());
    set.setValue("windowX", -40);
    set.setValue("windowY", 300);
    set.setValue("shouldMuteInput", false);
    set.setValue("lastStateFile", juce::String(juce::CharPointer_UTF8("/home/user/<odd> & \"name\" \xc3\xbc.state")));
    set.setValue("aKeyOfALaterBuild", "kept");
}

void expectWhatTheWindowKept(const juce::PropertySet& set, const juce::XmlElement& deviceSetup, const juce::MemoryBlock& state)
{
    const auto setup = set.getXmlValue("audioSetup");
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->isEquivalentTo(&deviceSetup, false)) << setup->toString();
    juce::MemoryBlock restored;
    EXPECT_TRUE(restored.fromBase64Encoding(set.getValue("filterState")));
    EXPECT_TRUE(restored == state);
    EXPECT_EQ(set.getIntValue("windowX"), -40);
    EXPECT_EQ(set.getIntValue("windowY"), 300);
    EXPECT_TRUE(set.containsKey("shouldMuteInput"));
    EXPECT_FALSE(set.getBoolValue("shouldMuteInput", true));
    EXPECT_EQ(set.getValue("lastStateFile"), juce::String(juce::CharPointer_UTF8("/home/user/<odd> & \"name\" \xc3\xbc.state")));
    EXPECT_EQ(set.getValue("aKeyOfALaterBuild"), "kept");
}

TEST_F(StandaloneSettingsTest, EveryValueTheWindowKeepsRoundTrips)
{
    juce::XmlElement deviceSetup("DEVICESETUP");
    juce::MemoryBlock state;
    {
        StandaloneSettings settings(file);
        EXPECT_FALSE(settings.load().setAside) << "a missing file is no damage";
        setWhatTheWindowKeeps(settings, deviceSetup, state);
        ASSERT_TRUE(settings.save()) << "the folder is created";
    }
    StandaloneSettings settings(file);
    EXPECT_FALSE(settings.load().setAside);
    expectWhatTheWindowKept(settings, deviceSetup, state);
}

// A settings file kept as a link (a dotfiles folder, a link to a link, a relative link) stays a
// link through a save, and the file it leads to holds the new values.
TEST_F(StandaloneSettingsTest, ASettingsFileKeptAsALinkStaysOne)
{
    const juce::File dotfiles = folder.getChildFile("dotfiles");
    const juce::File kept = dotfiles.getChildFile("Tessella.settings");
    const juce::File between = dotfiles.getChildFile("between.settings");
    const struct {
        const char* name;
        std::function<bool()> make;
    } cases[] = {
        { "a link", [&] { return linkTo(file, kept.getFullPathName().toRawUTF8()); } },
        { "a relative link", [&] { return linkTo(file, "../dotfiles/Tessella.settings"); } },
        { "a link to a link",
          [&] { return linkTo(between, kept.getFullPathName().toRawUTF8()) && linkTo(file, between.getFullPathName().toRawUTF8()); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dotfiles.createDirectory().wasOk());
        ASSERT_TRUE(kept.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                         "  <VALUE name=\"windowX\" val=\"10\"/>\n</PROPERTIES>\n"));
        ASSERT_TRUE(c.make());
        {
            StandaloneSettings settings(file);
            EXPECT_FALSE(settings.load().setAside);
            EXPECT_EQ(settings.getIntValue("windowX"), 10);
            settings.setValue("windowX", 20);
            ASSERT_TRUE(settings.save());
        }
        EXPECT_TRUE(file.isSymbolicLink()) << "the link stays";
        EXPECT_FALSE(between.exists() && !between.isSymbolicLink()) << "so does a link between";
        StandaloneSettings read(kept);
        EXPECT_FALSE(read.load().setAside);
        EXPECT_EQ(read.getIntValue("windowX"), 20) << "the file it leads to holds the new value";
        EXPECT_TRUE(dotfiles.deleteRecursively());
        EXPECT_TRUE(file.deleteFile());
    }
}

// Users of earlier builds have a file the framework's program wrote; and a file of ours stays one
// the framework reads (its parser reads our own output here, in the test only).
TEST_F(StandaloneSettingsTest, TheFrameworksFileReadsAndOursIsTheFrameworksFormat)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tessella";
    options.filenameSuffix = ".settings";
    options.folderName = file.getParentDirectory().getFullPathName();
    ASSERT_EQ(options.getDefaultFile(), file);

    juce::XmlElement deviceSetup("DEVICESETUP");
    juce::MemoryBlock state;
    {
        juce::PropertiesFile written(options);
        setWhatTheWindowKeeps(written, deviceSetup, state);
        ASSERT_TRUE(written.save());
    }
    StandaloneSettings settings(file);
    EXPECT_FALSE(settings.load().setAside);
    expectWhatTheWindowKept(settings, deviceSetup, state);

    settings.setValue("windowY", 301);
    ASSERT_TRUE(settings.save());
    juce::PropertiesFile read(options);
    EXPECT_EQ(read.getIntValue("windowY"), 301);
    read.setValue("windowY", 300);
    expectWhatTheWindowKept(read, deviceSetup, state);
}

TEST(StandaloneSettings, TheFileIsTheFrameworksProgramsOwn)
{
    const juce::File config = juce::File("~/.config");
    EXPECT_EQ(StandaloneSettings::defaultFile("Tessella"), config.getChildFile("Tessella.settings"));
    EXPECT_EQ(StandaloneSettings::defaultFile("Tessella FX Rack"), config.getChildFile("Tessella FX Rack.settings"));
}

} // namespace
} // namespace orrery::test
