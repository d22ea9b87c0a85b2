// The standalone program's window with the plug-in in it (built twice: with the instrument and
// with the rack, each through its own entry point), as a user meets its options menu: the
// Options button, the menu's item, and the file chooser answered in the user's place. A FIFO
// (with a writer holding another state behind it, or with none) and a file past the state cap
// are refused at once, unopened or unread past the cap, and so is every file the plug-in itself
// refuses (empty, text, the other plug-in's state, damaged states); the plug-in keeps its state,
// and the refusal is said on stderr and in an alert that stays until the user closes it. A state
// the program saved itself loads (for the instrument, the fullest it writes, every text at its
// bound); saving proposes a file of the program's own in a folder that is
// there, makes the name chosen a state file's as the editor's saves do, and asks before it
// replaces one; only a file written or loaded is where the next chooser starts, and a kept path
// no file system holds costs nothing; a reset does not tell the start's notice again; the
// notice of settings set aside stays in an alert until the user closes it. The window's own
// chooser loads the file whose name is typed; a desktop chooser program (a stand-in, installed
// for the test) answers the file loaded or saved, and where it fails the window's own chooser
// opens in its place.
// The tests run on a display of 1920 x 1200, where the instrument's window keeps within the
// display at a zoom past it, chosen or restored.
#include "plugin/standalone/ProgramStart.h"
#include "plugin/standalone/StandaloneSettings.h"
#include "plugin/standalone/StandaloneWindow.h"
#include "plugin/standalone/WindowSystemEvents.h"
#include "ui/chooser/FileChooserWindow.h"
#include "ui/chooser/SaveChosenFile.h"
#include "tests/plugin/LargestRequest.h"
#include "tests/support/AlertWindows.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/ChooserDriver.h"
#include "tests/support/DesktopChoosers.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThreadTime.h"
#include "tests/support/WindowManagerAtoms.h"

#if ORRERY_STANDALONE_TEST_INSTRUMENT
#include "engine/processor/OrreryProcessor.h"
#include "tests/engine/patch/FullestState.h"
#include "ui/shell/OrreryEditor.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <string_view>
#include <utility>
#include <vector>

namespace orrery::test {
namespace {

// The tests' names say which program they run.
#if ORRERY_STANDALONE_TEST_INSTRUMENT
#define WINDOW_TEST TessellaStandaloneWindow
constexpr const char* kProgram = "Tessella";
constexpr int kHostParam = 0;  // a host parameter the state carries
constexpr float kValue = 0.25f;
// The damaged states of tests/data/damaged-inputs this plug-in refuses, and the other plug-in's
// (empty) state, with what the plug-in says of them.
constexpr const char* kDamagedStates[] = { "state-invalid-utf8.bin" };
constexpr const char* kOtherPlugInsState = "<OrreryFxRack/>";
constexpr const char* kOtherPlugInsStateRefusal = "is a Tessella FX Rack state, not a Tessella state";
#else
#define WINDOW_TEST TessellaFxRackStandaloneWindow
constexpr const char* kProgram = "Tessella FX Rack";
constexpr int kHostParam = 2;
constexpr float kValue = 0.125f;
constexpr const char* kDamagedStates[] = { "rack-invalid-utf8.bin", "rack-nesting-30000.bin", "rack-nesting-past-limit.bin" };
constexpr const char* kOtherPlugInsState = "<OrreryState/>";
constexpr const char* kOtherPlugInsStateRefusal = "is a Tessella state, not a Tessella FX Rack state";
#endif

// The processor time a refusal of a file may take: the read stops one byte past the 16 MB cap.
constexpr double kRefusalSeconds = 5.0 * kSlowBuild;

// The window with the menu's pop-up and the file chooser answered here: the menu shown is kept
// for the test to choose from, and every chooser is answered with `chosenFile`.
class Window final : public standalone::StandaloneWindow {
public:
    using StandaloneWindow::StandaloneWindow;

    juce::File chosenFile;
    bool realChooser = false;  // the window's own chooser, which the test drives
    int choosersOpened = 0;
    int choosersAnswered = 0;  // of the real choosers, those that answered (a cancel too)
    juce::File proposedFile;  // where the last chooser started
    juce::PopupMenu shownMenu;
    std::function<void(int)> chooseFromMenu;

protected:
    void showOptionsMenu(juce::PopupMenu menu, std::function<void(int)> chosen) override
    {
        shownMenu = std::move(menu);
        chooseFromMenu = std::move(chosen);
    }
    void chooseStateFile(Choosing purpose, const juce::File& proposed, std::function<void(const juce::File&)> answer) override
    {
        if (realChooser) {
            StandaloneWindow::chooseStateFile(purpose, proposed, [this, answer = std::move(answer)](const juce::File& file) {
                ++choosersAnswered;
                answer(file);
            });
            return;
        }
        ++choosersOpened;
        proposedFile = proposed;
        answer(chosenFile);
    }
};

class WINDOW_TEST : public ::testing::Test, private WindowManagerAtomsFirst {
protected:
    WINDOW_TEST() { openWindow(); }
    ~WINDOW_TEST() override
    {
        closeAlerts();
        window = nullptr;
        (void) folder.deleteRecursively();
    }

    // The window as the program opens it, from the settings.
    void openWindow()
    {
        window = nullptr;
        window = std::make_unique<Window>(kProgram, &settings);
    }
    // The window as the program's start opens it, from its settings file (in the test's home).
    void start()
    {
        window = nullptr;
        programSettings.reset();
        window = standalone::startProgram<Window>(kProgram, programSettings.emplace(settingsFile()));
    }
    static juce::File settingsFile() { return StandaloneSettings::defaultFile(kProgram); }

    juce::AudioProcessor& processor() { return *window->getAudioProcessor(); }
    juce::AudioProcessorParameter& hostParam() { return *processor().getParameters()[kHostParam]; }
    juce::MemoryBlock state()
    {
        juce::MemoryBlock data;
        processor().getStateInformation(data);
        return data;
    }
    // The state as "Save current state..." writes it: the plug-in's state, the whole file.
    juce::File saveState(const char* name)
    {
        const juce::MemoryBlock data = state();
        const juce::File file = folder.getChildFile(name);
        EXPECT_TRUE(file.replaceWithData(data.getData(), data.getSize()));
        return file;
    }

    // Clicks the title bar's Options button and chooses the item with this text from the menu
    // that opens; the chooser that item opens (if any) is answered with `file`.
    void choose(const juce::String& item, const juce::File& file = {})
    {
        window->chosenFile = file;
        window->chooseFromMenu = nullptr;
        juce::Button* options = nullptr;
        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->getButtonText() == "Options")
                options = button;
        ASSERT_NE(options, nullptr);
        options->triggerClick();
        ASSERT_TRUE(dispatchUntil([this] { return window->chooseFromMenu != nullptr; })) << "the Options button shows a menu";
        int id = 0;
        for (juce::PopupMenu::MenuItemIterator it(window->shownMenu); it.next();)
            if (it.getItem().text == item)
                id = it.getItem().itemID;
        ASSERT_NE(id, 0) << "the menu has \"" << item << "\"";
        window->chooseFromMenu(id);
    }

    // What the window told the user of a refusal: the instrument's status line, an alert's text.
    juce::String statusLine()
    {
#if ORRERY_STANDALONE_TEST_INSTRUMENT
        if (auto* editor = dynamic_cast<ui::OrreryEditor*>(processor().getActiveEditor()))
            return editor->statusLine.getText();
#endif
        return {};
    }
    // An alert's title and message, as it gives them to accessibility clients: "title. message".
    static juce::String alertText()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
                return alert->getDescription();
        return {};
    }
    static juce::AlertWindow* openAlert()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
                return alert;
        return nullptr;
    }
    // Closes the alerts open, as their windows go once the modal loop has let them go.
    static void closeAlerts()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        EXPECT_TRUE(dispatchUntil([] { return openAlert() == nullptr; })) << "an alert stays";
    }
    // What the user was told of a refused file: the alert's message (the alert is closed then).
    // The status line, which lets a message go after 6 s, stays as it was.
    juce::String toldOnScreen()
    {
        EXPECT_EQ(statusLine(), "") << "the alert says it";
        const juce::String told = alertText();
        closeAlerts();
        return told.fromFirstOccurrenceOf(". ", false, false);
    }
    // Clicks the button of this text in the question open now, as a user does, and waits until
    // the question has gone.
    void answerQuestion(const juce::String& buttonText)
    {
        juce::AlertWindow* alert = openAlert();
        ASSERT_NE(alert, nullptr) << "no question was asked";
        juce::TextButton* button = nullptr;
        for (juce::Component* child : alert->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*>(child); b != nullptr && b->getButtonText() == buttonText)
                button = b;
        ASSERT_NE(button, nullptr) << "the question has no button \"" << buttonText << "\"";
        const juce::Component::SafePointer<juce::AlertWindow> asked(alert);
        ChooserDriver::click(*button);
        EXPECT_TRUE(dispatchUntil([&] { return asked == nullptr; })) << "the question stays";
    }

    juce::File folder = uniqueTempFolder("tessella-standalone-window");
    ScopedHome home { folder.getChildFile("home") };
    juce::ScopedJuceInitialiser_GUI gui;
    juce::PropertySet settings;
    // The settings of a window opened as the program starts (start()), from the program's file.
    std::optional<StandaloneSettings> programSettings;
    std::unique_ptr<Window> window;
};

// A file of this many bytes that takes no room on disk (a hole).
bool makeSparse(const juce::File& file, std::int64_t bytes)
{
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool made = fd >= 0 && ::ftruncate(fd, bytes) == 0;
    if (fd >= 0)
        ::close(fd);
    return made;
}

TEST_F(WINDOW_TEST, AFifoOrAFileOverTheCapIsRefusedAtOnceAndTheStateStays)
{
    ASSERT_TRUE(folder.createDirectory().wasOk());
    // Another state, which the FIFO's writer hands to whoever opens it.
    hostParam().setValueNotifyingHost(kValue);
    const juce::MemoryBlock otherState = state();
    hostParam().setValueNotifyingHost(0.0f);
    const juce::MemoryBlock before = state();
    ASSERT_FALSE(before == otherState);

    FeedingFifo feeding(folder.getChildFile("feeding.state"),
                        std::string(static_cast<const char*>(otherState.getData()), otherState.getSize()));
    WriterlessFifo writerless(folder.getChildFile("writerless.state"));
    // Far past the cap: the framework's reader would ask for all of it.
    const juce::File huge = folder.getChildFile("huge.state");
    constexpr std::int64_t kHugeBytes = 256 << 20;
    ASSERT_TRUE(feeding.exists() && writerless.exists() && makeSparse(huge, kHugeBytes));

    const struct {
        juce::File file;
        juce::String told;
    } cases[] = {
        { feeding.file, "\"feeding.state\" cannot be read - the state was not loaded" },
        { writerless.file, "\"writerless.state\" cannot be read - the state was not loaded" },
        // Named as what this program loads.
        { huge, "\"huge.state\" is too large to be a " + juce::String(kProgram) + " state - the state was not loaded" },
    };
    int choosers = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.getFileName());
        ::testing::internal::CaptureStderr();
        std::size_t largest = 0;
        EXPECT_LT(threadSecondsOf([&] { largest = largestRequestOf([&] { choose("Load a saved state...", c.file); }); }),
                  kRefusalSeconds);
        const std::string err = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(window->choosersOpened, ++choosers) << "the item opens a chooser";
        EXPECT_TRUE(state() == before) << "the plug-in keeps its state";
        EXPECT_LT(largest, static_cast<std::size_t>(standalone::kMaxStateFileBytes) + (1u << 20));
        EXPECT_NE(err.find(std::string(kProgram) + ": " + c.told.toStdString() + " (" + c.file.getFullPathName().toStdString() + ")"),
                  std::string::npos)
            << err;
        EXPECT_EQ(alertText(), juce::String("Error whilst loading. ") + c.told);
        EXPECT_EQ(statusLine(), "");
        closeAlerts();
        EXPECT_FALSE(settings.containsKey("lastStateFile")) << "the next chooser starts at a file refused";
    }
    EXPECT_FALSE(feeding.wasOpened()) << "a FIFO is not opened";
    EXPECT_FALSE(writerless.readerWaited()) << "nothing waited for a writer";
}

TEST_F(WINDOW_TEST, AStateThePlugInRefusesIsToldAndTheStateStays)
{
    ASSERT_TRUE(folder.createDirectory().wasOk());
    hostParam().setValueNotifyingHost(kValue);
    const juce::MemoryBlock before = state();

    struct Refused {
        juce::File file;
        juce::String why;  // what the plug-in says of it, or how that begins
    };
    std::vector<Refused> cases;
    const auto write = [&](const char* name, const juce::MemoryBlock& bytes, const juce::String& why) {
        const juce::File file = folder.getChildFile(name);
        EXPECT_TRUE(file.create().wasOk() && file.appendData(bytes.getData(), bytes.getSize()));
        cases.push_back({ file, why });
    };
    const juce::String notOurs = "is not a " + juce::String(kProgram) + " state";
    write("empty.state", {}, "is empty");
    write("notes.txt", juce::MemoryBlock("a note, not a state\n", 20), notOurs);
    juce::MemoryBlock other;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(kOtherPlugInsState), other);
    write("other.state", other, kOtherPlugInsStateRefusal);
    juce::MemoryBlock unknown;
    juce::AudioProcessor::copyXmlToBinary(juce::XmlElement("SomethingElse"), unknown);
    write("unknown.state", unknown, notOurs);
    for (const char* name : kDamagedStates)
        cases.push_back({ juce::File(ORRERY_TEST_DATA_DIR).getChildFile("damaged-inputs").getChildFile(name), "is damaged: " });
    // A state file cut off inside an attribute, and one whose text is damaged but whole (an
    // empty element left open): told in a user's words, never the XML parser's.
    const juce::MemoryBlock saved = state();
    const auto* text = static_cast<const char*>(saved.getData());
    std::size_t cut = saved.getSize() * 2 / 3;
    while (text[cut - 1] != '=')
        --cut;
    write("trunc.orrstate", juce::MemoryBlock(text, cut + 1), "is damaged: it is cut short");
    juce::MemoryBlock garbled = saved;
    const std::string_view whole(text, saved.getSize());
    std::memcpy(static_cast<char*>(garbled.getData()) + whole.find("/>"), "> ", 2);
    write("garbled.orrstate", garbled, "is damaged: its text is garbled");

    for (const Refused& c : cases) {
        SCOPED_TRACE(c.file.getFileName());
        ::testing::internal::CaptureStderr();
        choose("Load a saved state...", c.file);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(state() == before) << "the plug-in keeps its state";

        // In a user's words: no element names, no brackets in brackets.
        const juce::String told = toldOnScreen();
        const juce::String start = "\"" + c.file.getFileName() + "\" " + c.why;
        EXPECT_TRUE(told.startsWith(start) && told.endsWith(" - the state was not loaded")) << told;
        if (!c.why.endsWith(" ")) {
            EXPECT_EQ(told, start + " - the state was not loaded");
        }
        EXPECT_FALSE(told.containsAnyOf("<>()")) << told;
        EXPECT_NE(err.find(std::string(kProgram) + ": " + told.toStdString() + " (" + c.file.getFullPathName().toStdString() + ")"),
                  std::string::npos)
            << err;
    }
}

TEST_F(WINDOW_TEST, SavingProposesAFileOfTheProgramsOwnInAFolderThatIsThere)
{
    const juce::File homeFolder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    ASSERT_EQ(homeFolder, folder.getChildFile("home"));
    const juce::String name = juce::String(kProgram) + standalone::kStateFileExtension;

    // A fresh account: no documents folder, no state file chosen yet.
    choose("Save current state...");
    EXPECT_EQ(window->proposedFile.getFullPathName(), (homeFolder.getChildFile(name)).getFullPathName());
    const juce::File documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    ASSERT_TRUE(documents.createDirectory().wasOk());
    choose("Load a saved state...");
    EXPECT_EQ(window->proposedFile.getFullPathName(), (documents).getFullPathName());
    choose("Save current state...");
    EXPECT_EQ(window->proposedFile.getFullPathName(), (documents.getChildFile(name)).getFullPathName());

    // Saved where the user chose, which the next choosers start from.
    hostParam().setValueNotifyingHost(kValue);
    const juce::File chosen = folder.getChildFile("states").getChildFile(name);
    ASSERT_TRUE(chosen.getParentDirectory().createDirectory().wasOk());
    choose("Save current state...", chosen);
    juce::MemoryBlock saved;
    ASSERT_TRUE(chosen.loadFileAsData(saved));
    EXPECT_TRUE(saved == state());
    choose("Save current state...");
    EXPECT_EQ(window->proposedFile.getFullPathName(),
              chosen.getSiblingFile(juce::String(kProgram) + " (2)" + standalone::kStateFileExtension).getFullPathName())
        << "never a name already taken";
    choose("Load a saved state...");
    EXPECT_EQ(window->proposedFile.getFullPathName(), (chosen).getFullPathName());
    EXPECT_EQ(statusLine(), "");
    EXPECT_EQ(alertText(), "");

    // A file that cannot be written is told.
    ::testing::internal::CaptureStderr();
    const juce::File unwritable = chosen.getChildFile("inside a file.orrstate");
    choose("Save current state...", unwritable);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Named with the folder it was to go in.
    const juce::String told = "\"inside a file.orrstate\" in \"" + name
                              + "\" could not be written: a file stands where its folder should be - the state was not saved";
    EXPECT_NE(err.find(told.toStdString()), std::string::npos) << err;
    EXPECT_EQ(alertText(), "Error whilst saving. " + told);
    EXPECT_EQ(settings.getValue("lastStateFile"), chosen.getFullPathName()) << "the file last written";
}

// A disk with too little room for the state (a file size limit stands in for it): the file saved
// over keeps its bytes, nothing is left beside it, and the failure is told on screen (the terminal
// gets the same line, as for any file that cannot be written); with room, the whole state is
// written. When the terminal is a file on that disk, the lines it could not take are lost, and
// the next one after room is made is written.
TEST_F(WINDOW_TEST, AStateSavedWithTooLittleRoomKeepsTheOldFileAndIsTold)
{
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const juce::File file = saveState("Kept.orrstate");
    juce::MemoryBlock old;
    ASSERT_TRUE(file.loadFileAsData(old));
    hostParam().setValueNotifyingHost(kValue);
    ASSERT_FALSE(state() == old);
    const juce::String told = "\"Kept.orrstate\" in \"" + folder.getFileName()
                              + "\" could not be written: there is no room left on the disk - the state was not saved";
    ::testing::internal::CaptureStderr();  // the terminal: a file, which the limit holds too
    for (const rlim_t room : { rlim_t { 0 }, rlim_t { 64 } }) {
        SCOPED_TRACE(room);
        const juce::StringArray before = folderEntries(folder);
        {
            const FileSizeLimit limit(room);
            ASSERT_TRUE(limit.applied);
            choose("Save current state...", file);
            answerQuestion("Replace");
        }
        juce::MemoryBlock now;
        EXPECT_TRUE(file.loadFileAsData(now) && now == old) << "the old file, byte for byte";
        EXPECT_EQ(folderEntries(folder), before) << "no temporary file";
        EXPECT_EQ(toldOnScreen(), told);
    }
    (void) ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    choose("Save current state...", file.getChildFile("inside a file.orrstate"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"inside a file.orrstate\" in \"Kept.orrstate\" could not be written"), std::string::npos)
        << "the terminal after room was made";
    closeAlerts();
    choose("Save current state...", file);
    answerQuestion("Replace");
    juce::MemoryBlock saved;
    ASSERT_TRUE(file.loadFileAsData(saved));
    EXPECT_TRUE(saved == state());
}

// The window's alerts (a refusal, the question before a save replaces a file) are drawn in both
// programs as the instrument's editor draws its own: the icon whole inside the box, level with the
// title, the text right of it, the box painted to its corners. The framework's own draws its icon
// larger than the box's top edge, over the title.
TEST_F(WINDOW_TEST, AlertsShowTheirIconWholeBesideTheirText)
{
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        { "a refusal",
          [this] { window->tellUntilDismissed("Error whilst loading", "\"x.orrstate\" is empty - the state was not loaded"); } },
        { "a question",
          [] {
              ui::askWithAlert("Save current state", "\"Kept.orrstate\" in \"states\" already exists. Replace it?", "Replace",
                               "Cancel", [](int) {});
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        ASSERT_TRUE(dispatchUntil([] { return openAlert() != nullptr; })) << "no alert opened";
        const AlertPicture p = pictureOf(*openAlert());
        ASSERT_FALSE(p.icon.isEmpty()) << "no icon";
        EXPECT_GE(p.icon.getX(), 8) << p.icon.toString();
        EXPECT_GE(p.icon.getY(), 8) << p.icon.toString();
        EXPECT_NEAR(p.icon.getWidth(), p.icon.getHeight(), 2) << p.icon.toString();
        EXPECT_GE(p.textLeft, p.icon.getRight() + 8) << p.icon.toString();
        EXPECT_TRUE(p.paintsItsCorners);
        closeAlerts();
    }
}

// The question before "Save current state..." replaces a file wraps its text only where the box
// has no room for it: the words that go to a line of their own ("it?") would not fit beside the
// line above them.
TEST_F(WINDOW_TEST, TheReplaceQuestionWrapsOnlyWhereTheBoxHasNoRoom)
{
    const juce::File documents = folder.getChildFile("Documents");
    ASSERT_TRUE(documents.createDirectory().wasOk());
    for (const char* name : { "Kept", "Tessella", "Tessella FX Rack", "Tessella FX Rack (2)", "Evening Set for the Long Tour" }) {
        SCOPED_TRACE(name);
        const juce::File file = documents.getChildFile(juce::String(name) + ".orrstate");
        ASSERT_TRUE(file.replaceWithText("kept"));
        choose("Save current state...", file);
        ASSERT_TRUE(dispatchUntil([] { return openAlert() != nullptr; })) << "no question was asked";
        juce::AlertWindow& alert = *openAlert();
        EXPECT_TRUE(alertText().endsWith("already exists. Replace it?")) << alertText();
        const AlertPicture p = pictureOf(alert);
        ASSERT_GE(p.textLines.size(), 2u) << "the title and the question";
        const int room = alert.getWidth() - 20;   // the text's margin at the right, as at the left
        for (std::size_t i = 2; i < p.textLines.size(); ++i)
            EXPECT_GT(p.textLines[i - 1].getRight() + 6 + p.textLines[i].getWidth(), room)
                << "line " << i << " (" << p.textLines[i].toString() << ") fits beside the one above it ("
                << p.textLines[i - 1].toString() << ") in a box " << alert.getWidth() << " wide";
        answerQuestion("Cancel");
        EXPECT_EQ(file.loadFileAsString(), "kept");
    }
}

TEST_F(WINDOW_TEST, AResetDoesNotTellTheStartAgain)
{
    // Ratings the library cannot read: the instrument's first editor tells it as the program starts.
    const juce::File ratings = folder.getChildFile("home").getChildFile(".config").getChildFile("Tessella").getChildFile("Browser.xml");
    ASSERT_TRUE(ratings.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(ratings.replaceWithText("not XML"));
    openWindow();
#if ORRERY_STANDALONE_TEST_INSTRUMENT
    EXPECT_TRUE(statusLine().startsWith("At start: ratings and hidden patches not read")) << statusLine();
#endif
    hostParam().setValueNotifyingHost(kValue);
    choose("Reset to default state");
    EXPECT_NE(hostParam().getValue(), kValue) << "a new plug-in in its default state";
    EXPECT_EQ(statusLine(), "");
    EXPECT_EQ(alertText(), "");
}

// A start removes the temporaries that a program killed in the middle of a save left beside the
// settings and, for a settings file kept as a link, beside the file it leads to, where the saves
// are written; the terminal is told where.
TEST_F(WINDOW_TEST, AStartClearsWhatAKilledSaveLeftWhereTheSettingsAreWritten)
{
    const juce::File file = settingsFile();
    const juce::File dotfiles = folder.getChildFile("dotfiles");
    const juce::File led = dotfiles.getChildFile(file.getFileName());
    ASSERT_TRUE(dotfiles.createDirectory().wasOk());
    ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(led.replaceWithText("<PROPERTIES/>"));
    ASSERT_TRUE(led.createSymbolicLink(file, false));
    const juce::File besideLink = file.getSiblingFile(".tessella-0badf00d.tmp");
    const juce::File besideFile = dotfiles.getChildFile(".tessella-00c0ffee.tmp");
    for (const juce::File& left : { besideLink, besideFile })
        ASSERT_TRUE(left.replaceWithText("<PROPERTIES><VALUE name=\"cut"));

    ::testing::internal::CaptureStderr();
    start();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(besideLink.exists());
    EXPECT_FALSE(besideFile.exists());
    for (const juce::File& where : { file.getParentDirectory(), dotfiles })
        EXPECT_NE(err.find(std::string(kProgram) + ": removed 1 unfinished file that a program ended in the middle of a save left in \""
                           + where.getFullPathName().toStdString() + "\""),
                  std::string::npos)
            << err;
    EXPECT_TRUE(file.isSymbolicLink());
    EXPECT_EQ(alertText(), "");
}

// What the program's start tells of a settings file it set aside stays until the user closes it,
// in an alert (the status line lets a message go after 6 s), is said on stderr with the file's
// whole path, and leaves what the plug-in's start told in place.
TEST_F(WINDOW_TEST, TheSettingsNoticeStaysUntilTheUserClosesIt)
{
    const juce::File ratings = folder.getChildFile("home").getChildFile(".config").getChildFile("Tessella").getChildFile("Browser.xml");
    ASSERT_TRUE(ratings.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(ratings.replaceWithText("not XML"));
    const juce::File file = settingsFile();
    ASSERT_TRUE(file.isAChildOf(folder)) << "the test's home";
    const juce::File aside = file.getSiblingFile(file.getFileName() + ".unreadable");
    const juce::String notice = "\"" + file.getFileName() + "\" is damaged: it has a broken tag on line 1. It was set aside as \""
                                + aside.getFileName() + "\"; the program starts with default settings.";
    for (const bool ratingsTold : { true, false }) {
        SCOPED_TRACE(ratingsTold ? "with what the plug-in's start told" : "alone");
        ASSERT_TRUE(file.replaceWithText("<PROPERTIES><VALUE name=\"windowX\" val=\"3\"</PROPERTIES>"));
        ::testing::internal::CaptureStderr();
        start();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(dispatchUntil([&] { return alertText() == "Settings set aside. " + notice; })) << alertText();
        EXPECT_NE(err.find(std::string(kProgram) + ": \"" + file.getFileName().toStdString() + "\" is damaged"), std::string::npos) << err;
        EXPECT_NE(err.find(aside.getFullPathName().toStdString()), std::string::npos) << err;
        EXPECT_TRUE(aside.existsAsFile());
#if ORRERY_STANDALONE_TEST_INSTRUMENT
        EXPECT_EQ(statusLine().startsWith("At start: ratings and hidden patches not read"), ratingsTold) << statusLine();
#endif
        closeAlerts();
        EXPECT_EQ(alertText(), "") << "closed";
        ASSERT_TRUE(aside.deleteFile());
        ASSERT_TRUE(ratings.deleteFile() || !ratingsTold);
    }
}

// A settings file of `count` keys no program reads (`k0`, `k1`...), then `after`.
std::string manyKeys(int count, const juce::String& after)
{
    std::string text = "<PROPERTIES>";
    for (int i = 0; i < count; ++i)
        text += "<VALUE name=\"k" + std::to_string(i) + "\"/>";
    return text + after.toStdString() + "</PROPERTIES>";
}

// A settings file of 300,000 keys no program reads beside the program's own gives the window its
// place, its audio setup and the plug-in's last state, as the program starts; none is set aside.
TEST_F(WINDOW_TEST, ManyKeysBesideTheProgramsOwnKeepThePlaceTheAudioSetupAndTheLastSound)
{
    hostParam().setValueNotifyingHost(kValue);
    const juce::MemoryBlock last = state();
    hostParam().setValueNotifyingHost(0.0f);
    juce::XmlElement setup("DEVICESETUP");
    setup.setAttribute("deviceType", "ALSA");
    setup.setAttribute("audioOutputDeviceName", "Built-in Audio \"Analog\" Stereo & more");
    setup.setAttribute("audioDeviceRate", 48000.0);
    const juce::Point<int> place(130, 70);
    juce::PropertySet own;
    own.setValue("audioSetup", &setup);
    own.setValue("filterState", last.toBase64Encoding());
    own.setValue("windowX", place.x);
    own.setValue("windowY", place.y);
    juce::String after;
    for (const auto& key : own.getAllProperties().getAllKeys()) {
        juce::XmlElement value("VALUE");
        value.setAttribute("name", key);
        value.setAttribute("val", own.getValue(key));
        after << value.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
    const std::string text = manyKeys(300'000, after);
    ASSERT_TRUE(settingsFile().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(settingsFile().replaceWithData(text.data(), text.size()));

    ::testing::internal::CaptureStderr();
    start();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // An alert the start opened is there once what it posted has been delivered.
    EXPECT_TRUE(dispatchPosted());
    EXPECT_EQ(err.find("set aside"), std::string::npos) << err;
    EXPECT_EQ(alertText(), "");
    EXPECT_EQ(window->getPosition(), place);
    EXPECT_EQ(hostParam().getValue(), kValue) << "the last state";
    const auto given = window->pluginHolder->deviceManager.createStateXml();
    ASSERT_NE(given, nullptr);
    EXPECT_TRUE(given->isEquivalentTo(&setup, false)) << given->toString();
    EXPECT_EQ(programSettings->getAllProperties().size(), 4 + 64);
}

// A settings file whose keys all hash alike under the framework's string hash (101 h + c:
// "a\u00a6" and "bA" hash alike; 5,191 keys of 6,000 "x" and 13 such pairs, 31 MB) starts the
// program in no more than twice the processor time of one of the same size and shape whose keys
// do not ("a\u00a6" and "bB"); both keep the program's own keys. A reader holding the kept keys in
// a table keyed by that hash would walk one bucket of them all for every key, for seconds.
TEST_F(WINDOW_TEST, KeysThatHashAlikeStartTheProgramAsQuicklyAsOthers)
{
    const auto keys = [](const char* second) {
        const std::string prefix(6000, 'x');
        std::string text = "<PROPERTIES><VALUE name=\"windowX\" val=\"130\"/>";
        for (int i = 0; i < 5191; ++i) {
            text += "<VALUE name=\"" + prefix;
            for (int bit = 12; bit >= 0; --bit)
                text += (i >> bit & 1) != 0 ? second : "a\xc2\xa6";
            text += "\"/>";
        }
        return text + "<VALUE name=\"windowY\" val=\"70\"/></PROPERTIES>";
    };
    ASSERT_EQ(juce::String(juce::CharPointer_UTF8("a\xc2\xa6")).hash(), juce::String("bA").hash());
    ASSERT_TRUE(settingsFile().getParentDirectory().createDirectory().wasOk());
    const auto secondsToStart = [&](const std::string& text) {
        EXPECT_TRUE(settingsFile().replaceWithData(text.data(), text.size()));
        const double seconds = threadSecondsOf([&] { start(); });
        EXPECT_EQ(window->getPosition(), juce::Point<int>(130, 70)) << "the program's own keys";
        return seconds;
    };
    const std::string control = keys("bB");
    (void) secondsToStart(control);  // what the first start from a file does once
    const double controlSeconds = secondsToStart(control);
    EXPECT_LT(secondsToStart(keys("bA")), 2.0 * controlSeconds) << controlSeconds;
}

#if ORRERY_STANDALONE_TEST_INSTRUMENT
// A zoom past the display, chosen in the editor's header or restored with a state saved on a
// larger display, gives the largest editor that fits, with its aspect ratio, in a window on the
// display; the zoom kept is the one the editor shows.
TEST_F(WINDOW_TEST, AZoomPastTheDisplayKeepsTheWindowOnIt)
{
    const juce::Rectangle<int> area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    ASSERT_LT(area.getHeight(), 860 * 3 / 2) << "a display smaller than the editor at zoom 150 %";
    const auto expectOnTheDisplay = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto& proc = dynamic_cast<OrreryProcessor&>(processor());
        const auto& editor = *proc.getActiveEditor();
        const juce::Rectangle<int> bounds = window->getScreenBounds();
        EXPECT_TRUE(area.contains(bounds)) << bounds.toString();
        EXPECT_TRUE(bounds.getWidth() >= area.getWidth() - 2 || bounds.getHeight() >= area.getHeight() - 2)
            << "the largest editor that fits: " << bounds.toString();
        EXPECT_GT(editor.getWidth(), 1400 * 13 / 10);
        EXPECT_NEAR(editor.getWidth() / static_cast<double>(editor.getHeight()), 1400.0 / 860.0, 0.002);
        EXPECT_FLOAT_EQ(proc.zoom, editor.getWidth() / 1400.0f);
    };

    window->setTopLeftPosition(area.getCentre());
    dynamic_cast<ui::OrreryEditor&>(*processor().getActiveEditor()).context.setZoom(1.5f);
    expectOnTheDisplay("150 % chosen");

    const auto saved = juce::AudioProcessor::getXmlFromBinary(state().getData(), static_cast<int>(state().getSize()));
    ASSERT_NE(saved, nullptr);
    saved->getChildByName("UI")->setAttribute("scale", 2.0);
    juce::MemoryBlock larger;
    juce::AudioProcessor::copyXmlToBinary(*saved, larger);
    settings.setValue("filterState", larger.toBase64Encoding());
    settings.setValue("windowX", area.getRight() - 100);
    settings.setValue("windowY", area.getBottom() - 100);
    openWindow();
    expectOnTheDisplay("200 % restored");
}
#endif

TEST_F(WINDOW_TEST, AStateTheProgramSavedLoads)
{
    ASSERT_TRUE(folder.createDirectory().wasOk());
#if ORRERY_STANDALONE_TEST_INSTRUMENT
    (void) fillToItsBounds(dynamic_cast<OrreryProcessor&>(processor()));
#endif
    hostParam().setValueNotifyingHost(kValue);
    const juce::File saved = saveState("saved.state");
    std::cout << "      the saved state: " << saved.getSize() << " bytes" << std::endl;
#if ORRERY_STANDALONE_TEST_INSTRUMENT
    EXPECT_GT(saved.getSize(), 4 << 20) << "the fullest state the instrument writes";
#endif
    EXPECT_LT(saved.getSize(), standalone::kMaxStateFileBytes / 2) << "the cap stands far above it";
    const juce::MemoryBlock written = state();

    hostParam().setValueNotifyingHost(0.0f);
    ASSERT_FALSE(state() == written);
    choose("Load a saved state...", saved);
    EXPECT_NEAR(hostParam().getValue(), kValue, 1e-6f);
    EXPECT_TRUE(dispatchUntil([&] { return state() == written; })) << "the state saved, whole";
    EXPECT_EQ(statusLine(), "");
    EXPECT_EQ(alertText(), "");

    // A cancelled chooser changes nothing.
    hostParam().setValueNotifyingHost(0.0f);
    choose("Load a saved state...", juce::File());
    EXPECT_EQ(hostParam().getValue(), 0.0f);
    EXPECT_EQ(statusLine(), "");
    EXPECT_EQ(alertText(), "");
}

// "Load a saved state..." opens the window's own chooser (the desktop's chooser program not
// allowed, though one is installed) on the last state file, its row highlighted. The name typed
// over it is the file loaded (a text file here, which the plug-in refuses), never the highlighted
// state, which would replace the sound the user has now with the one saved.
TEST_F(WINDOW_TEST, TheChooserLoadsTheFileTypedNotTheOneHighlighted)
{
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const juce::File saved = folder.getChildFile("first.orrstate");
    choose("Save current state...", saved);
    ASSERT_TRUE(saved.existsAsFile());
    ASSERT_TRUE(folder.getChildFile("text.orrstate").replaceWithText("a text file beside the state"));
    hostParam().setValueNotifyingHost(kValue);  // another sound since
    const juce::MemoryBlock now = state();

    DesktopChooserStandIn standIn;
    standIn.reply(DesktopChooserStandIn::Reply::answer, saved.getFullPathName());
    const FrameworkChooserOnly own;
    window->realChooser = true;
    choose("Load a saved state...");
    juce::FileChooserDialogBox* box = ChooserDriver::openChooser();
    ASSERT_NE(box, nullptr) << "no chooser opened";
    {
        ChooserDriver driver(*box);
        ASSERT_TRUE(driver.waitForRow(saved));
        EXPECT_EQ(driver.browser().getHighlightedFile(), saved);
        driver.typeName("text.orrstate");
        driver.click(*driver.button("Open"));
    }
    EXPECT_TRUE(dispatchUntil([&] { return openAlert() != nullptr; })) << "nothing was told";
    EXPECT_TRUE(state() == now) << "the state saved was loaded";
    EXPECT_TRUE(toldOnScreen().startsWith("\"text.orrstate\" ")) << "the file typed was refused";
    EXPECT_EQ(standIn.runs(), 0) << "the desktop's chooser ran";
}

// Where a desktop chooser program is installed, both items run it: "Save current state..." writes
// the state to the file it answers (made a state file's name), "Load a saved state..." loads the
// one it answers, and its Cancel does nothing. Where it fails, the window's own chooser opens in
// its place, and the file named there is loaded.
TEST_F(WINDOW_TEST, TheDesktopsChooserAnswersAndWhereItFailsTheWindowsOwnOpens)
{
    using Reply = DesktopChooserStandIn::Reply;
    ASSERT_TRUE(folder.createDirectory().wasOk());
    DesktopChooserStandIn standIn;
    ASSERT_TRUE(standIn.made());
    window->realChooser = true;
    const juce::File saved = folder.getChildFile("desktop.orrstate");

    hostParam().setValueNotifyingHost(kValue);
    const juce::MemoryBlock written = state();
    standIn.reply(Reply::answer, folder.getChildFile("desktop").getFullPathName());
    choose("Save current state...");
    ASSERT_TRUE(dispatchUntil([&] { return saved.existsAsFile(); })) << "nothing was saved";
    juce::MemoryBlock bytes;
    EXPECT_TRUE(saved.loadFileAsData(bytes) && bytes == written);

    hostParam().setValueNotifyingHost(0.0f);
    const juce::MemoryBlock beforeCancel = state();
    standIn.reply(Reply::cancel);
    choose("Load a saved state...");
    ASSERT_TRUE(dispatchUntil([&] { return window->choosersAnswered == 2; })) << "the cancel was not heard";
    EXPECT_EQ(standIn.runs(), 2);
    EXPECT_TRUE(state() == beforeCancel) << "the state stays";
    EXPECT_EQ(ChooserDriver::openChooser(), nullptr) << "no chooser opens in its place";
    EXPECT_EQ(alertText(), "");
    standIn.reply(Reply::answer, saved.getFullPathName());
    choose("Load a saved state...");
    EXPECT_TRUE(dispatchUntil([&] { return state() == written; })) << "the file answered was not loaded";
    EXPECT_EQ(standIn.runs(), 3);

    hostParam().setValueNotifyingHost(0.0f);
    standIn.reply(Reply::fail);
    ::testing::internal::CaptureStderr();
    choose("Load a saved state...");
    ASSERT_TRUE(dispatchUntil([] { return ChooserDriver::openChooser() != nullptr; })) << "no chooser opened in its place";
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the desktop's file chooser \"zenity\" failed (it ended with status 255)"), std::string::npos) << err;
    {
        ChooserDriver driver(*ChooserDriver::openChooser());
        ASSERT_TRUE(driver.waitForRow(saved));
        driver.typeName("desktop.orrstate");
        driver.click(*driver.button("Open"));
    }
    EXPECT_TRUE(dispatchUntil([&] { return state() == written; })) << "the file named in its place was not loaded";
    EXPECT_EQ(alertText(), "");
}

// "Save current state..." makes the name chosen a state file's name as the editor's saves do:
// trimmed, with the extension added (in lower case, once); a name with nothing left is refused in
// an alert. A file of that name is replaced only after one question, and Cancel keeps it. Only a
// file written or loaded is where the next chooser starts: a name refused, a question cancelled,
// a file that could not be written or that the plug-in refused leave the last one as it was.
TEST_F(WINDOW_TEST, SavingMakesTheNameAStateFilesAndOnlyAFileWrittenOrLoadedIsTheLast)
{
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const juce::File kept = saveState("Kept.orrstate");
    ASSERT_TRUE(folder.getChildFile("text.orrstate").replaceWithText("a text file, not a state"));
    juce::File last = kept;
    choose("Load a saved state...", kept);
    ASSERT_EQ(settings.getValue("lastStateFile"), last.getFullPathName());
    const juce::String inFolder = " in \"" + folder.getFileName() + "\"";

    struct Case {
        const char* what;
        juce::String chosen;   // in the folder
        const char* answer;    // to the question it asks, or none
        juce::String written;  // the file written, or none
        juce::String told;     // in an alert, or nothing
    };
    const Case cases[] = {
        { "a name of spaces", "   ", nullptr, {}, "Error whilst saving. Not saved: \"   \" cannot be made a file name" },
        { "a name without the extension", "wub", nullptr, "wub.orrstate", {} },
        { "spaces around the name and the extension in capitals", "  Set .ORRSTATE ", nullptr, "Set.orrstate", {} },
        { "the name of a file there, replaced", "Kept", "Replace", "Kept.orrstate", {} },
        // The user's own answer: nothing is saved, and nothing says otherwise.
        { "the name of a file there, kept", "Kept.orrstate", "Cancel", {}, {} },
        { "a file where its folder should be", "text.orrstate/inside", nullptr, {},
          "Error whilst saving. \"inside.orrstate\" in \"text.orrstate\" could not be written: a file stands where its folder should "
          "be - the state was not saved" },
    };
    float value = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        value += 0.125f;
        hostParam().setValueNotifyingHost(value);
        const juce::StringArray before = folderEntries(folder);
        juce::MemoryBlock keptBefore;
        ASSERT_TRUE(kept.loadFileAsData(keptBefore));
        ::testing::internal::CaptureStderr();
        choose("Save current state...", folder.getChildFile(c.chosen));
        if (c.answer != nullptr) {
            EXPECT_EQ(alertText(), "Save current state. \"Kept.orrstate\"" + inFolder + " already exists. Replace it?");
            answerQuestion(c.answer);
        }
        (void) ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(alertText(), c.told);
        closeAlerts();
        if (c.written.isNotEmpty()) {
            last = folder.getChildFile(c.written);
            juce::MemoryBlock bytes;
            EXPECT_TRUE(last.loadFileAsData(bytes) && bytes == state()) << "the state now, in the file";
        } else {
            EXPECT_EQ(folderEntries(folder), before) << "a file written";
            juce::MemoryBlock keptNow;
            EXPECT_TRUE(kept.loadFileAsData(keptNow) && keptNow == keptBefore);
        }
        EXPECT_EQ(settings.getValue("lastStateFile"), last.getFullPathName());
    }

    choose("Load a saved state...", folder.getChildFile("text.orrstate"));
    EXPECT_TRUE(toldOnScreen().startsWith("\"text.orrstate\" is not a ")) << "the plug-in refused it";
    EXPECT_EQ(settings.getValue("lastStateFile"), last.getFullPathName());
    choose("Load a saved state...");
    EXPECT_EQ(window->proposedFile, last) << "the next chooser starts at the last file written";
}

// A last state file kept as a path no file system holds (500 KB of "/a/..", which the
// framework's path clean-up takes the square of its parts to tidy, for seconds) costs the
// program's start and both state choosers what a short path costs beside the same bytes in a
// setting nothing reads, and the choosers start as with no last state file.
TEST_F(WINDOW_TEST, ALastStateFileNoFileSystemHoldsCostsWhatAShortOneCosts)
{
    const juce::String crafted = juce::String::repeatedString("/a/..", 100'000);
    const auto settingsWith = [](const juce::String& lastStateFile, const juce::String& unread) {
        return "<PROPERTIES><VALUE name=\"lastStateFile\" val=\"" + lastStateFile + "\"/><VALUE name=\"unread\" val=\"" + unread
               + "\"/></PROPERTIES>";
    };
    ASSERT_TRUE(settingsFile().getParentDirectory().createDirectory().wasOk());
    struct Cost {
        double seconds;
        std::size_t allocations;
    };
    std::vector<juce::File> proposed;
    const auto startAndChoose = [&](const juce::String& text) {
        EXPECT_TRUE(settingsFile().replaceWithText(text));
        proposed.clear();
        const AllocScope allocations;
        const double seconds = threadSecondsOf([&] {
            start();
            for (const char* item : { "Load a saved state...", "Save current state..." }) {
                choose(item);
                proposed.push_back(window->proposedFile);
            }
        });
        return Cost { seconds, allocations.count() };
    };
    const juce::String control = settingsWith("/a/..", crafted);
    (void) startAndChoose(control);  // what the first start from a file does once
    const Cost without = startAndChoose(control);
    const Cost with = startAndChoose(settingsWith(crafted, "/a/.."));
    EXPECT_EQ(programSettings->getValue("lastStateFile"), crafted) << "kept as read";
    const juce::File homeFolder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    EXPECT_EQ(proposed, (std::vector<juce::File> { homeFolder, homeFolder.getChildFile(juce::String(kProgram) + standalone::kStateFileExtension) }))
        << "the choosers start as with no last state file";
    // The clean-up takes seconds; a busy machine moves either cost by a third.
    EXPECT_LT(with.seconds, 3.0 * without.seconds + 0.1) << without.seconds;
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    EXPECT_LT(with.allocations, without.allocations + without.allocations / 2 + 1000) << without.allocations;
}

// A quit by signal writes the window's place as the window system last set it: a move the server
// made before the quit is taken in first, whether its event still waits on the connection or the
// display library already read it off while answering another request, where the event loop,
// which watches only the connection, would leave it.
TEST_F(WINDOW_TEST, AQuitBySignalTakesInTheWindowsLastMove)
{
    struct Case {
        const char* what;
        bool readOffTheConnection;
    };
    constexpr Case kCases[] = { { "the move's event on the connection", false },
                                { "the move's event read off it, in the display library's queue", true } };
    start();
    ASSERT_TRUE(dispatchUntil([this] { return window->isShowing() && window->getPeer() != nullptr; }));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const juce::Point<int> moved = window->getPosition() + juce::Point<int>(37, 23);
        ASSERT_TRUE(moveWindowAsAWindowManagerDoes(window->getPeer()->getNativeHandle(), moved.x, moved.y));
        if (c.readOffTheConnection)
            // The pointer's place is asked of the server, whose answer comes after the move's
            // event: the library keeps the event while it waits for the answer.
            (void) juce::Desktop::getMousePosition();
        standalone::takeInWindowSystemEvents();
        EXPECT_EQ(window->getPosition().toString(), moved.toString());
    }
}

TEST_F(WINDOW_TEST, TheFrameworksOtherItemsStillRun)
{
    hostParam().setValueNotifyingHost(kValue);
    settings.setValue("filterState", "kept");
    choose("Reset to default state");
    EXPECT_NE(hostParam().getValue(), kValue) << "a new plug-in in its default state";
    EXPECT_FALSE(settings.containsKey("filterState"));
    EXPECT_EQ(window->choosersOpened, 0);
}

} // namespace
} // namespace orrery::test
