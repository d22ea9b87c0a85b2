// The file chooser of the editor and the standalone programs (ui::FileChooserWindow), in windows on
// a virtual display, with a stand-in desktop chooser program installed on every machine.
// The framework's chooser, driven by the mouse and the keys: an open chooser opens exactly the
// file its "file:" box names when the user clicks Open - a name typed there, relative to the
// folder shown, or the row the user picked last - and nothing when the box names no file of its
// kind. The framework's own chooser put the highlighted row's name back into the box as the click
// on Open took the focus from it.
// The desktop's chooser program: its answer or its cancel is the chooser's; where it fails, the
// framework's chooser opens in its place; the process's working directory stays as it was.
#include "engine/library/UserFolders.h"
#include "tests/support/ChooserDriver.h"
#include "tests/support/DesktopChoosers.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagerAtoms.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/chooser/FileChooserWindow.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace orrery::test {
namespace {

using ui::FileChooserWindow;

constexpr int kOpenFiles = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

// A stand-in desktop chooser program is installed for every test here.
class Choosers : private WindowManagerAtomsFirst, public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onDisplayWithWindowManagerAtoms()) << "no X display: run this on a virtual display (xvfb-run -a)";
        ASSERT_TRUE(standIn.made());
        ASSERT_TRUE(folder.getChildFile("Sub").createDirectory().wasOk());
        for (const juce::File& f : { first, text, inner })
            ASSERT_TRUE(f.replaceWithText("a file"));
    }
    void TearDown() override
    {
        chooser.reset();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        (void) folder.deleteRecursively();
    }

    // Launches a chooser; its answer lands in `answer`.
    void start(const juce::File& initial, int flags = kOpenFiles)
    {
        answer.reset();
        chooser = std::make_unique<FileChooserWindow>("Load a saved state", initial, "*");
        chooser->launch(flags, [this](const juce::File& f) { answer = f; });
    }
    // Launches a chooser that opens the framework's window (the test ends, failed, where none
    // opens).
    ChooserDriver launch(const juce::File& initial, int flags = kOpenFiles)
    {
        start(initial, flags);
        juce::FileChooserDialogBox* box = ChooserDriver::openChooser();
        if (box == nullptr)
            throw std::runtime_error("no chooser opened");
        return ChooserDriver(*box);
    }
    // Clicks the button and waits for the answer.
    void clickAndWait(ChooserDriver& driver, const juce::String& buttonText)
    {
        juce::TextButton* button = driver.button(buttonText);
        ASSERT_NE(button, nullptr) << buttonText;
        driver.click(*button);
        EXPECT_TRUE(dispatchUntil([&] { return answer.has_value(); })) << "the chooser did not answer";
    }

    DesktopChooserStandIn standIn;
    juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder = uniqueTempFolder("tessella-open-chooser");
    juce::File first = folder.getChildFile("first.orrstate");
    juce::File text = folder.getChildFile("text.orrstate");
    juce::File inner = folder.getChildFile("Sub").getChildFile("inner.orrstate");
    std::unique_ptr<FileChooserWindow> chooser;
    std::optional<juce::File> answer;
};

// The framework's chooser, though a desktop chooser program is installed.
class OpenChooser : public Choosers {
protected:
    void SetUp() override
    {
        Choosers::SetUp();
        ASSERT_FALSE(FileChooserWindow::usesDesktopChooser());
    }
    void TearDown() override
    {
        EXPECT_EQ(standIn.runs(), 0) << "the desktop's chooser ran";
        Choosers::TearDown();
    }

    FrameworkChooserOnly own;
};

using DesktopChooser = Choosers;

// The chooser opens on a file, its row highlighted; the user types a name over it and clicks
// Open (which takes the focus from the box).
TEST_F(OpenChooser, OpensTheFileTheBoxNamesOrNone)
{
    struct Case {
        juce::String typed;
        juce::File opened;  // an empty File: Open is refused, and Cancel answers nothing
    };
    const Case cases[] = {
        { "text.orrstate", text },
        { "Sub/inner.orrstate", inner },
        { inner.getFullPathName(), inner },
        { "missing.orrstate", {} },
        { "Sub", {} },  // a folder, where the chooser chooses files
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ChooserDriver driver = launch(first);
        ASSERT_TRUE(driver.waitForRow(first));
        ASSERT_TRUE(dispatchUntil([&] { return driver.browser().getHighlightedFile() == first; }));
        EXPECT_EQ(driver.fileBox().getText(), "first.orrstate");

        driver.typeName(c.typed);
        juce::TextButton* open = driver.button("Open");
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->isEnabled(), c.opened != juce::File());
        clickAndWait(driver, c.opened != juce::File() ? "Open" : "Cancel");
        EXPECT_EQ(answer.value_or(first), c.opened);
        EXPECT_EQ(ChooserDriver::openChooser(), nullptr) << "the chooser stays open";
    }
}

// A row the user picks after typing names its file: a click (also on the row highlighted
// already), a double click or Return on the list, which open it, a move with the keys.
TEST_F(OpenChooser, ARowPickedAfterTypingIsTheFileOpened)
{
    {
        ChooserDriver driver = launch(first);
        ASSERT_TRUE(driver.waitForRow(first));
        ASSERT_TRUE(dispatchUntil([&] { return driver.browser().getHighlightedFile() == first; }));
        driver.typeName("text.orrstate");
        driver.click(*driver.row(first));
        EXPECT_TRUE(dispatchUntil([&] { return driver.fileBox().getText() == "first.orrstate"; })) << driver.fileBox().getText();
        clickAndWait(driver, "Open");
        EXPECT_EQ(answer.value_or(juce::File()), first);
    }
    {
        ChooserDriver driver = launch(first);
        ASSERT_TRUE(driver.waitForRow(text));
        driver.typeName("missing.orrstate");
        driver.click(*driver.row(text), 2);
        EXPECT_TRUE(dispatchUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer.value_or(juce::File()), text);
    }
    {
        // Return where the list has the keyboard (Tab moves it there) opens the highlighted row.
        ChooserDriver driver = launch(first);
        ASSERT_TRUE(driver.waitForRow(first));
        ASSERT_TRUE(dispatchUntil([&] { return driver.browser().getHighlightedFile() == first; }));
        driver.typeName("text.orrstate");
        auto* list = dynamic_cast<juce::Component*>(driver.browser().getDisplayComponent());
        ASSERT_NE(list, nullptr);
        list->grabKeyboardFocus();
        ASSERT_TRUE(list->hasKeyboardFocus(true));
        driver.pressKey(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_TRUE(dispatchUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer.value_or(juce::File()), first);
    }
    {
        // The row below the one clicked, moved to with the keys.
        const juce::File below = inner.getSiblingFile("next.orrstate");
        ASSERT_TRUE(below.replaceWithText("a file"));
        ChooserDriver driver = launch(inner.getParentDirectory());
        ASSERT_TRUE(driver.waitForRow(below));
        driver.typeName("missing.orrstate");
        driver.pickRow(inner);
        driver.pressKey(juce::KeyPress(juce::KeyPress::downKey));
        EXPECT_TRUE(dispatchUntil([&] { return driver.fileBox().getText() == "next.orrstate"; })) << driver.fileBox().getText();
        clickAndWait(driver, "Open");
        EXPECT_EQ(answer.value_or(juce::File()), below);
    }
}

// The list highlights a row by itself too (the file the chooser opened on, once it has read a
// slow folder): the name typed stays.
TEST_F(OpenChooser, ARowTheListHighlightsByItselfNamesNothing)
{
    const juce::File other = folder.getChildFile("other.orrstate");
    ASSERT_TRUE(other.replaceWithText("a file"));
    ChooserDriver driver = launch(first);
    ASSERT_TRUE(driver.waitForRow(other));
    driver.typeName("text.orrstate");
    driver.browser().getDisplayComponent()->setSelectedFile(other);
    EXPECT_TRUE(dispatchUntil([&] { return driver.browser().getHighlightedFile() == other; }));
    // What the highlight left waiting in the message loop has run, and the box names what was typed.
    ASSERT_TRUE(dispatchPosted());
    EXPECT_EQ(driver.fileBox().getText(), "text.orrstate");
    clickAndWait(driver, "Open");
    EXPECT_EQ(answer.value_or(juce::File()), text);
}

// A folder chooser (the layer's import of a folder of samples) opens the folder the box names; a
// save chooser (the standalone's state file) the name typed, a file not there yet.
TEST_F(OpenChooser, FolderAndSaveChoosersTakeTheNameTyped)
{
    struct Case {
        const char* what;
        int flags;
        juce::String typed;
        juce::File chosen;
    };
    const Case cases[] = {
        { "a folder", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, "Sub",
          folder.getChildFile("Sub") },
        { "a file, where a folder is chosen",
          juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, "text.orrstate", {} },
        { "a new file to save",
          juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
              | juce::FileBrowserComponent::warnAboutOverwriting,
          "new.orrstate", folder.getChildFile("new.orrstate") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooserDriver driver = launch(folder, c.flags);
        ASSERT_TRUE(driver.waitForRow(folder.getChildFile("Sub")));
        driver.click(*driver.row(folder.getChildFile("Sub")));
        ASSERT_TRUE(dispatchUntil([&] { return driver.browser().getHighlightedFile() == folder.getChildFile("Sub"); }));
        driver.typeName(c.typed);
        const bool save = (c.flags & juce::FileBrowserComponent::saveMode) != 0;
        clickAndWait(driver, save ? "Save" : "Open");
        EXPECT_EQ(answer.value_or(first), c.chosen);
    }
}

// A chooser closed by its owner (a new one in its place, the window or editor gone) answers nothing.
TEST_F(OpenChooser, AChooserClosedByItsOwnerAnswersNothing)
{
    launch(first);
    chooser.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(ChooserDriver::openChooser(), nullptr);
}

// Where a desktop chooser program is installed, a chooser runs it at the whole path it proposes,
// in the process's working directory, which stays as it was (the framework's Linux chooser moves
// the process into the folder it proposes), and answers what the program answers: the file it
// printed, nothing on its Cancel. A program that fails - an error, a signal, no answer, an answer
// that is no whole path - opens the framework's chooser in its place, which answers as ever, and
// why is told on stderr (the framework's Linux chooser answers nothing then, as for a cancel).
TEST_F(DesktopChooser, AnswersWhatTheProgramAnswersAndOpensTheFrameworksChooserWhereItFails)
{
    using Reply = DesktopChooserStandIn::Reply;
    const juce::File workingDirectory = juce::File::getCurrentWorkingDirectory();
    ASSERT_NE(workingDirectory, folder);
    ASSERT_TRUE(FileChooserWindow::usesDesktopChooser());
    struct Case {
        const char* what;
        Reply reply;
        juce::String printed;
        juce::File answered;  // without the framework's chooser
        const char* why;      // why it failed, and the framework's chooser opened; or null
    };
    const Case cases[] = {
        { "a file chosen", Reply::answer, text.getFullPathName(), text, nullptr },
        { "the user's cancel", Reply::cancel, {}, {}, nullptr },
        { "a file that is not there, where files are opened", Reply::answer, folder.getChildFile("gone.orrstate").getFullPathName(), {},
          nullptr },
        { "an error", Reply::fail, {}, {}, "it ended with status 255" },
        { "an end by a signal", Reply::killed, {}, {}, "it was ended by signal 9" },
        { "status 0 and no answer", Reply::nothing, {}, {}, "it answered no file" },
        { "an answer that is no whole path", Reply::answer, "text.orrstate", {}, "it answered no file" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standIn.reply(c.reply, c.printed);
        const int runs = standIn.runs();
        ::testing::internal::CaptureStderr();
        start(first);
        EXPECT_TRUE(dispatchUntil([&] { return answer.has_value() || ChooserDriver::openChooser() != nullptr; }));
        const std::string err = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(standIn.runs(), runs + 1);
        EXPECT_TRUE(standIn.lastArguments().contains("--filename=" + first.getFullPathName())) << standIn.lastArguments().joinIntoString(" ");
        EXPECT_EQ(standIn.lastWorkingDirectory(), workingDirectory.getFullPathName());
        EXPECT_EQ(juce::File::getCurrentWorkingDirectory(), workingDirectory) << "the process's working directory moved";
        juce::FileChooserDialogBox* box = ChooserDriver::openChooser();
        if (c.why == nullptr) {
            EXPECT_EQ(box, nullptr) << "the framework's chooser opened as well";
            EXPECT_EQ(answer.value_or(first), c.answered);
            EXPECT_EQ(err.find("failed"), std::string::npos) << err;
            continue;
        }
        EXPECT_NE(err.find("the desktop's file chooser \"zenity\" failed (" + std::string(c.why) + ")"), std::string::npos) << err;
        ASSERT_NE(box, nullptr) << "no chooser opened in its place";
        EXPECT_FALSE(answer.has_value());
        ChooserDriver driver(*box);
        ASSERT_TRUE(driver.waitForRow(first));
        driver.typeName("text.orrstate");
        clickAndWait(driver, "Open");
        EXPECT_EQ(answer.value_or(juce::File()), text);
    }
}

// A desktop chooser closed by its owner ends its program, and answers nothing.
TEST_F(DesktopChooser, ClosedByItsOwnerItAnswersNothing)
{
    standIn.reply(DesktopChooserStandIn::Reply::waits);
    start(first);
    ASSERT_TRUE(dispatchUntil([&] { return standIn.runs() == 1; }));
    chooser.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(ChooserDriver::openChooser(), nullptr);
}

// Where a desktop chooser program is installed, the framework's chooser opens without running it
// while choosers may not use it (FrameworkChooserOnly, which puts back what was allowed), and
// where the environment names no display for it (the framework's windows go to display ":0.0"
// then, but the program would end as on a cancel, and the dialog would do nothing).
TEST_F(DesktopChooser, TheFrameworksChooserOpensWhereTheProgramMayNotRun)
{
    struct ScopedUnset {
        explicit ScopedUnset(const char* n) : name(n), had(std::getenv(n) != nullptr), value(had ? std::getenv(n) : "")
        {
            ::unsetenv(name);
        }
        ~ScopedUnset()
        {
            if (had)
                ::setenv(name, value.c_str(), 1);
        }
        const char* name;
        bool had;
        std::string value;
    };
    struct Case {
        const char* what;
        std::function<std::shared_ptr<void>()> keep;  // held while the chooser opens
    };
    const Case cases[] = {
        { "the desktop's chooser not allowed",
          [] {
              auto outer = std::make_shared<FrameworkChooserOnly>();
              FrameworkChooserOnly nested;  // ends first, and leaves it not allowed
              return outer;
          } },
        { "no display named",
          [] { return std::make_shared<std::pair<ScopedUnset, ScopedUnset>>("DISPLAY", "WAYLAND_DISPLAY"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(FileChooserWindow::usesDesktopChooser());
        {
            const std::shared_ptr<void> kept = c.keep();
            EXPECT_FALSE(FileChooserWindow::usesDesktopChooser());
            ChooserDriver driver = launch(first);
            ASSERT_TRUE(driver.waitForRow(text));
            driver.typeName("text.orrstate");
            clickAndWait(driver, "Open");
            EXPECT_EQ(answer.value_or(juce::File()), text);
        }
        EXPECT_EQ(standIn.runs(), 0);
    }
    EXPECT_TRUE(FileChooserWindow::usesDesktopChooser()) << "put back as it was";
}

// The editor's open dialogs through the chooser: Load Multi, after a click on one multi and a
// name typed over it, loads the multi named.
class EditorOpenChooser : private WindowManagerAtomsFirst, public EditorFixture {
protected:
    DesktopChooserStandIn standIn;
    FrameworkChooserOnly own;
};

TEST_F(EditorOpenChooser, LoadMultiLoadsTheMultiTyped)
{
    ASSERT_TRUE(onDisplayWithWindowManagerAtoms()) << "no X display: run this on a virtual display (xvfb-run -a)";
    const juce::File folder = PatchIO::userMultiFolder();
    ASSERT_TRUE(proc->saveMultiFile(folder.getChildFile("Clicked.orrmulti")));
    ASSERT_TRUE(proc->saveMultiFile(folder.getChildFile("Typed.orrmulti")));
    {
        const auto edit = proc->editSession();
        proc->multiName = "Before";
    }
    editor->dialogs.chooseFile = nullptr;

    Mouse(editor->topBar->menuButton).click(5, 5);
    menus.chooseText("Load Multi...");
    juce::FileChooserDialogBox* box = ChooserDriver::openChooser();
    ASSERT_NE(box, nullptr) << "no chooser opened";
    ChooserDriver driver(*box);
    ASSERT_TRUE(driver.waitForRow(folder.getChildFile("Clicked.orrmulti")));
    driver.click(*driver.row(folder.getChildFile("Clicked.orrmulti")));
    ASSERT_TRUE(dispatchUntil([&] { return driver.browser().getHighlightedFile() == folder.getChildFile("Clicked.orrmulti"); }));
    driver.typeName("Typed.orrmulti");
    driver.click(*driver.button("Open"));

    EXPECT_TRUE(dispatchUntil([&] { return proc->multiName != "Before"; }));
    EXPECT_EQ(proc->multiName, "Typed");
}

} // namespace
} // namespace orrery::test
