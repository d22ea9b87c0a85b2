// The framework's file chooser as the editor and the standalone programs open it where no desktop
// chooser program is installed (ui::FileChooserWindow), in a window on a virtual display, driven
// by the mouse and the keys: an open chooser opens exactly the file its "file:" box names when
// the user clicks Open - a name typed there, relative to the folder shown, or the row the user
// picked last - and nothing when the box names no file of its kind. The framework's own chooser
// put the highlighted row's name back into the box as the click on Open took the focus from it.
#include "engine/library/UserFolders.h"
#include "tests/support/ChooserDriver.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagerAtoms.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/chooser/FileChooserWindow.h"

#include <optional>

namespace orrery::test {
namespace {

using ui::FileChooserWindow;

constexpr int kOpenFiles = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

bool pumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 500 && !done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return done();
}

// The framework's own chooser, whatever the machine has installed, for the life of a test.
struct OwnChooser {
    OwnChooser() { FileChooserWindow::allowDesktopChooser(false); }
    ~OwnChooser() { FileChooserWindow::allowDesktopChooser(true); }
};

class OpenChooser : private WindowManagerAtomsFirst, public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onDisplayWithWindowManagerAtoms()) << "no X display: run this on a virtual display (xvfb-run -a)";
        ASSERT_FALSE(FileChooserWindow::usesDesktopChooser());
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

    // Opens a chooser; its answer lands in `answer`.
    ChooserDriver launch(const juce::File& initial, int flags = kOpenFiles)
    {
        answer.reset();
        chooser = std::make_unique<FileChooserWindow>("Load a saved state", initial, "*");
        chooser->launch(flags, [this](const juce::File& f) { answer = f; });
        juce::FileChooserDialogBox* box = ChooserDriver::openChooser();
        EXPECT_NE(box, nullptr) << "no chooser opened";
        return ChooserDriver(*box);
    }
    // Clicks the button and waits for the answer.
    void clickAndWait(ChooserDriver& driver, const juce::String& buttonText)
    {
        juce::TextButton* button = driver.button(buttonText);
        ASSERT_NE(button, nullptr) << buttonText;
        driver.click(*button);
        EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); })) << "the chooser did not answer";
    }

    OwnChooser own;
    juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder = uniqueTempFolder("tessella-open-chooser");
    juce::File first = folder.getChildFile("first.orrstate");
    juce::File text = folder.getChildFile("text.orrstate");
    juce::File inner = folder.getChildFile("Sub").getChildFile("inner.orrstate");
    std::unique_ptr<FileChooserWindow> chooser;
    std::optional<juce::File> answer;
};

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
        ASSERT_TRUE(pumpUntil([&] { return driver.browser().getHighlightedFile() == first; }));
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
        ASSERT_TRUE(pumpUntil([&] { return driver.browser().getHighlightedFile() == first; }));
        driver.typeName("text.orrstate");
        driver.click(*driver.row(first));
        ChooserDriver::settle();
        EXPECT_EQ(driver.fileBox().getText(), "first.orrstate");
        clickAndWait(driver, "Open");
        EXPECT_EQ(answer.value_or(juce::File()), first);
    }
    {
        ChooserDriver driver = launch(first);
        ASSERT_TRUE(driver.waitForRow(text));
        driver.typeName("missing.orrstate");
        driver.click(*driver.row(text), 2);
        EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer.value_or(juce::File()), text);
    }
    {
        // Return where the list has the keyboard (Tab moves it there) opens the highlighted row.
        ChooserDriver driver = launch(first);
        ASSERT_TRUE(driver.waitForRow(first));
        ASSERT_TRUE(pumpUntil([&] { return driver.browser().getHighlightedFile() == first; }));
        driver.typeName("text.orrstate");
        auto* list = dynamic_cast<juce::Component*>(driver.browser().getDisplayComponent());
        ASSERT_NE(list, nullptr);
        list->grabKeyboardFocus();
        ASSERT_TRUE(list->hasKeyboardFocus(true));
        driver.pressKey(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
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
        ChooserDriver::settle();
        EXPECT_EQ(driver.fileBox().getText(), "next.orrstate");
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
    ChooserDriver::settle();
    EXPECT_EQ(driver.browser().getHighlightedFile(), other);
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
        ChooserDriver::settle();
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

// The editor's open dialogs through the chooser: Load Multi, after a click on one multi and a
// name typed over it, loads the multi named.
class EditorOpenChooser : private WindowManagerAtomsFirst, public EditorFixture {
protected:
    OwnChooser own;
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
    ChooserDriver::settle();
    driver.typeName("Typed.orrmulti");
    driver.click(*driver.button("Open"));

    EXPECT_TRUE(pumpUntil([&] { return proc->multiName != "Before"; }));
    EXPECT_EQ(proc->multiName, "Typed");
}

} // namespace
} // namespace orrery::test
