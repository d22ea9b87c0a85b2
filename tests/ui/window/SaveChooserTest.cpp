// The save choosers as the framework shows them, on a virtual display (they are windows of their
// own): Save Multi in the utility menu and on the MIXER page, Export Patch File and the ARP
// page's pattern save. Each lists the files of its kind already in its folder, and picking one and
// pressing Save replaces it after exactly one question, the editor's own, naming that file;
// Cancel keeps it byte for byte.
#include "engine/library/UserFolders.h"
#include "tests/support/AlertWindows.h"
#include "tests/support/DesktopChoosers.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/WindowManagerAtoms.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/chooser/FileChooserWindow.h"
#include "ui/pages/arp/ArpIO.h"
#include "ui/pages/arp/ArpPage.h"
#include "ui/pages/mixer/MultiPage.h"

namespace orrery::test {
namespace {

template <class Wanted>
Wanted* findChild(juce::Component& parent)
{
    for (juce::Component* child : parent.getChildren()) {
        if (auto* found = dynamic_cast<Wanted*>(child))
            return found;
        if (auto* deeper = findChild<Wanted>(*child))
            return deeper;
    }
    return nullptr;
}

juce::TextButton* buttonNamed(juce::Component& parent, const juce::String& text)
{
    for (juce::Component* child : parent.getChildren()) {
        if (auto* b = dynamic_cast<juce::TextButton*>(child); b != nullptr && b->getButtonText() == text)
            return b;
        if (auto* deeper = buttonNamed(*child, text))
            return deeper;
    }
    return nullptr;
}

class SaveChoosers : private WindowManagerAtomsFirst, public EditorFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onDisplayWithWindowManagerAtoms()) << "no X display: run this on a virtual display (xvfb-run -a)";
        ASSERT_TRUE(standIn.made());
    }
    void TearDown() override { EXPECT_EQ(standIn.runs(), 0) << "the desktop's chooser ran"; }

    void menu(const juce::String& item)
    {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
    }

    // The framework's chooser, though a desktop chooser program is installed.
    DesktopChooserStandIn standIn;
    FrameworkChooserOnly own;
};

TEST_F(SaveChoosers, ListTheFilesOfTheirKindAndReplaceAPickedOneAfterOneQuestion)
{
    editor->dialogs.chooseFile = nullptr;  // the framework's chooser; the question stays a stand-in
    struct Action {
        const char* what;
        const char* title;
        const char* extension;
        juce::File folder;
        std::function<void()> start;
    };
    const Action actions[] = {
        { "Save Multi...", "Save Multi", ".orrmulti", PatchIO::userMultiFolder(), [this] { menu("Save Multi..."); } },
        { "SAVE MULTI...", "Save Multi", ".orrmulti", PatchIO::userMultiFolder(),
          [this] {
              editor->showPage("MIXER");
              Mouse(dynamic_cast<ui::MultiPage*>(editor->page("MIXER"))->saveMultiButton).click(10, 10);
          } },
        { "Export Patch File...", "Export Patch", ".orrpatch", PatchIO::userPatchFolder(),
          [this] { menu("Export Patch File..."); } },
        { "Save Pattern...", "Save Arp Pattern", ".xml", ui::ArpIO::patternFolder(),
          [this] {
              editor->showPage("ARP");
              Mouse(*dynamic_cast<ui::ArpPage*>(editor->page("ARP"))->saveButton).click(5, 5);
          } },
    };
    const char kept[] = "kept\r\n\x01 as it was";
    const juce::MemoryBlock keptBytes(kept, sizeof(kept));
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        const juce::File taken = a.folder.getChildFile(juce::String("Taken") + a.extension);
        ASSERT_TRUE(taken.replaceWithData(kept, sizeof(kept)));
        ASSERT_TRUE(a.folder.getChildFile("Other.txt").replaceWithText("another kind"));
        ASSERT_TRUE(a.folder.getChildFile("Sub").createDirectory());
        dialogs.questions.clear();

        a.start();
        auto* box = dynamic_cast<juce::FileChooserDialogBox*>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
        ASSERT_NE(box, nullptr) << "no chooser opened";
        auto* browser = findChild<juce::FileBrowserComponent>(*box);
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->isSaveMode());
        auto* list = dynamic_cast<juce::ListBox*>(browser->getDisplayComponent());
        ASSERT_NE(list, nullptr);
        // What the list shows, row by row.
        auto rows = [&] {
            juce::Array<juce::File> shown;
            for (int r = 0; r < list->getModel()->getNumRows(); ++r) {
                list->selectRow(r);
                shown.add(browser->getDisplayComponent()->getSelectedFile(0));
            }
            list->deselectAllRows();
            return shown;
        };
        EXPECT_TRUE(dispatchUntil([&] { return rows().contains(taken); })) << "the existing file is not listed";
        const juce::Array<juce::File> shown = rows();
        EXPECT_TRUE(shown.contains(a.folder.getChildFile("Sub")));
        EXPECT_FALSE(shown.contains(a.folder.getChildFile("Other.txt")));

        // The user clicks the file and presses Save: one question, naming it.
        const int row = shown.indexOf(taken);
        if (row >= 0) {
            list->scrollToEnsureRowIsOnscreen(row);
            juce::Component* item = list->getComponentForRowNumber(row);
            ASSERT_NE(item, nullptr);
            Mouse(*item).click(5, 5);
        }
        EXPECT_EQ(browser->getSelectedFile(0), taken);
        juce::TextButton* save = buttonNamed(*box, "Save");
        ASSERT_NE(save, nullptr);
        Mouse(*save).click(5, 5);
        EXPECT_TRUE(dispatchUntil([&] { return !dialogs.questions.isEmpty(); }));
        EXPECT_EQ(openAlertWindow(), nullptr) << "the chooser asked a question of its own";
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_EQ(dialogs.questions[0], juce::String(a.title) + ": \"" + taken.getFileName() + "\" in \""
                                            + taken.getParentDirectory().getFileName()
                                            + "\" already exists. Replace it? [Replace/Cancel]");
        // Cancel: the file stays, and the user's own choice says nothing.
        const juce::String statusBefore = editor->statusText;
        dialogs.answerConfirm(0);
        juce::MemoryBlock now;
        EXPECT_TRUE(taken.loadFileAsData(now));
        EXPECT_EQ(now, keptBytes);
        EXPECT_EQ(editor->statusText, statusBefore);

        // Whatever happened, no window of this case stays open for the next.
        if (auto* alert = openAlertWindow())
            alert->exitModalState(0);
        if (auto* open = juce::ModalComponentManager::getInstance()->getModalComponent(0))
            open->exitModalState(0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
}

} // namespace
} // namespace orrery::test
