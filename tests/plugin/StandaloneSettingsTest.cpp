// The standalone programs' settings file, read and written by the project (the framework's
// standalone window only sees the values): damaged files are set aside promptly and never reach
// the framework's XML parser, base64 decoder or single-line XML writer unchecked; every value the
// window keeps round-trips; files the framework's own program wrote still read, and the framework
// reads ours. Every read runs under the damaged-input tests' watchdog, so a read that hangs fails
// here, naming its case.
#include "engine/patch/XmlFile.h"
#include "plugin/standalone/StandaloneSettings.h"
#include "tests/support/ThreadTime.h"
#include "tests/support/ReadBounds.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <malloc.h>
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
        // Text after a processing instruction: the framework's parser loops for ever on it.
        { "processing instruction then text", sharedInput("settings-pi-then-text.settings").toStdString(),
          "is not a settings file of this program" },
        // The framework's single-line writer crashes on an element after text, and on a long
        // attribute there.
        { "text then an element", sharedInput("settings-text-then-element.settings").toStdString(),
          "is damaged: the setting \"x\" holds text followed by a tag, which this program cannot save" },
        { "text then an element with a long attribute, deep in the audio setup",
          "<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP><A>t<B a=\"" + std::string(300, 'a')
              + "\"/></A></DEVICESETUP></VALUE></PROPERTIES>",
          "is damaged: the setting \"audioSetup\" holds text followed by a tag, which this program cannot save" },
        { "text then an element in the audio setup's text",
          "<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;A&gt;t&lt;B/&gt;&lt;/A&gt;\"/></PROPERTIES>",
          "is damaged: the setting \"audioSetup\" is not an audio device setup" },
        // Damaged markup is told where a text editor shows it.
        { "a tag broken on its third line",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"windowX\" val=\"3\"</PROPERTIES>\n",
          "is damaged: it has a broken tag on line 3" },
        { "a value not closed",
          "<PROPERTIES>\n  <VALUE name=\"windowX\" val=\"3\">\n</PROPERTIES>\n",
          "is damaged: it has a closing tag that does not match its opening tag on line 3" },
        { "an unknown entity", "<PROPERTIES><VALUE name=\"x\" val=\"&nbsp;\"/></PROPERTIES>",
          "is damaged: it has an \"&\" that stands for no character on line 1" },
        { "cut short", "<PROPERTIES><VALUE name=\"windowX\" val=\"3\"/><VALUE name=\"windowY\" val=\"", 
          "is damaged: it breaks off before its settings end" },
        { "an audio setup nested past the bound",
          "<PROPERTIES><VALUE name=\"audioSetup\">" + repeated("<A>", kMaxXmlDepth) + repeated("</A>", kMaxXmlDepth)
              + "</VALUE></PROPERTIES>",
          "is damaged: its settings nest more than 32 levels deep" },
        { "nothing but a comment", "<!-- PROPERTIES -->\n", "is empty" },
        { "not XML", "PROPERTIES windowX=3", "is not a settings file of this program" },
        { "a document type", "<!DOCTYPE PROPERTIES><PROPERTIES/>", "is not a settings file of this program" },
        { "another document", "<OTHER><VALUE name=\"windowX\" val=\"3\"/></OTHER>", "is not a settings file of this program" },
        { "text among the settings", "<PROPERTIES>windowX<VALUE name=\"windowX\" val=\"3\"/></PROPERTIES>",
          "is not a settings file of this program" },
        { "a value without a name", "<PROPERTIES><VALUE val=\"3\"/></PROPERTIES>", "is damaged: a setting has no name" },
        { "two elements in one value", "<PROPERTIES><VALUE name=\"audioSetup\"><A/><B/></VALUE></PROPERTIES>",
          "is damaged: the setting \"audioSetup\" holds more than one value" },
        { "audio setup the reader refuses", "<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;A&gt;&lt;?x?&gt;b\"/></PROPERTIES>",
          "is not an audio device setup" },
        // The framework's decoder would allocate 2 GB, or throw on a negative count.
        { "state claiming 2 GB", "<PROPERTIES><VALUE name=\"filterState\" val=\"2000000000.AAAA\"/></PROPERTIES>",
          "is not a whole plug-in state" },
        { "state claiming a negative size", "<PROPERTIES><VALUE name=\"filterState\" val=\"-1.AAAA\"/></PROPERTIES>",
          "is not a whole plug-in state" },
        { "position past an int", "<PROPERTIES><VALUE name=\"windowX\" val=\"99999999999\"/></PROPERTIES>",
          "the setting \"windowX\" is not a whole number" },
        { "position that is no number", "<PROPERTIES><VALUE name=\"windowY\" val=\"left\"/></PROPERTIES>",
          "the setting \"windowY\" is not a whole number" },
        { "muting that is no flag", "<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"maybe\"/></PROPERTIES>",
          "is not 0 or 1" },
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
        EXPECT_TRUE(told.contains(result.setAsideAs.getFileName()) && told.contains("default settings")) << told;
        EXPECT_FALSE(told.contains(folder.getFullPathName())) << "the status line names files, not folders";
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

// The processor time one read of a file near the size cap may take, and how far the process's
// peak memory may rise meanwhile: the reader holds the file's text, once as read and once as UTF-8
// (some 64 MB at the cap), and the values it keeps.
constexpr double kFullFileSeconds = 5.0;
constexpr long kFullFileMegabytes = 96;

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
    const auto pairs = [](const char* second) {
        return [second](int i) {
            std::string key(6000, 'x');
            for (int bit = 12; bit >= 0; --bit)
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
        { "keys that hash alike", keys(5191, pairs("bA")), keys(5191, pairs("bB")) },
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
// closes.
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
