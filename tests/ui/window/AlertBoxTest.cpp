// The editor's alert boxes as the framework opens them, on a virtual display (they are windows of
// their own): the About box and the question before a save replaces a file. Each box's icon lies
// whole inside the box, its text begins right of the icon, and the box is painted to its corners
// (an opaque window shows whatever was on screen where it leaves pixels unpainted). The forms the
// framework opens (the value prompt, the save-patch form) show what they propose and hand what the
// user typed to their answers; the call-out opens inside the editor.
#include "tests/support/AlertWindows.h"
#include "tests/support/WindowManagerAtoms.h"
#include "tests/ui/shell/EditorTestKit.h"

#include "engine/library/UserFolders.h"

#include <algorithm>

namespace orrery::test {
namespace {

class AlertBoxes : private WindowManagerAtomsFirst, public EditorFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onDisplayWithWindowManagerAtoms()) << "no X display: run this on a virtual display (xvfb-run -a)";
    }
};

TEST_F(AlertBoxes, IconsSitWholeInsideTheBoxWithTheTextBesideThem)
{
    editor->dialogs = {};  // the framework's own windows
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        { "About", [this] { editor->utilityAction(30); } },
        { "Replace question",
          [this] {
              editor->dialogs.askToConfirm("Save Multi", "\"Live Set.orrmulti\" already exists. Replace it?", "Replace",
                                           "Cancel", editor->context.editAnswer<int>(ui::UiContext::nameNothing(), "replaced", [](int) {}));
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        juce::AlertWindow* alert = openAlertWindow();
        ASSERT_NE(alert, nullptr) << "no alert window opened";
        const AlertPicture p = pictureOf(*alert);
        ASSERT_FALSE(p.icon.isEmpty()) << "no icon";
        EXPECT_GE(p.icon.getX(), 8) << p.icon.toString();
        EXPECT_GE(p.icon.getY(), 8) << p.icon.toString();
        EXPECT_NEAR(p.icon.getWidth(), p.icon.getHeight(), 2) << p.icon.toString();  // not cut off on one side
        EXPECT_GE(p.textLeft, p.icon.getRight() + 8) << p.icon.toString();
        EXPECT_TRUE(p.paintsItsCorners);

        alert->exitModalState(0);
        // The box deletes itself; a hang guard of some ten seconds.
        for (int i = 0; i < 1000 && openAlertWindow() != nullptr; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        EXPECT_EQ(openAlertWindow(), nullptr);
    }
}

// Waits (some ten seconds at most) for the open alert to delete itself.
void waitForAlertToClose()
{
    for (int i = 0; i < 1000 && openAlertWindow() != nullptr; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
}

TEST_F(AlertBoxes, FormsShowWhatTheyProposeAndAnswerWithWhatWasTyped)
{
    editor->dialogs = {};
    editor->context.promptText = {};
    const auto pressReturn = [](juce::AlertWindow& alert) {
        static_cast<juce::Component&>(alert).keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    };

    // The value prompt: field "v" holds the proposed text; Return answers with what was typed.
    juce::String typed = "(no answer)";
    editor->context.askForText("Cutoff", "Enter a value", "440 Hz",
                               editor->context.editAnswer<juce::String>(ui::UiContext::nameNothing(), "changed",
                                                                        [&](const juce::String& t) { typed = t; }));
    juce::AlertWindow* alert = openAlertWindow();
    ASSERT_NE(alert, nullptr) << "no value prompt opened";
    ASSERT_NE(alert->getTextEditor("v"), nullptr);
    EXPECT_EQ(alert->getTextEditorContents("v"), "440 Hz");
    alert->getTextEditor("v")->setText("1 kHz");
    pressReturn(*alert);
    waitForAlertToClose();
    EXPECT_EQ(openAlertWindow(), nullptr);
    EXPECT_EQ(typed, "1 kHz");

    // The save-patch form: the part's names and the categories; Save writes what the fields hold.
    editor->savePatchDialog();
    alert = openAlertWindow();
    ASSERT_NE(alert, nullptr) << "no save form opened";
    ASSERT_NE(alert->getTextEditor("name"), nullptr);
    ASSERT_NE(alert->getTextEditor("tags"), nullptr);
    ASSERT_NE(alert->getComboBoxComponent("cat"), nullptr);
    EXPECT_EQ(alert->getComboBoxComponent("cat")->getNumItems(), 20);
    alert->getTextEditor("name")->setText("Typed Form");
    alert->getComboBoxComponent("cat")->setText("Pads", juce::dontSendNotification);
    alert->getTextEditor("tags")->setText("warm, dark");
    pressReturn(*alert);
    waitForAlertToClose();
    EXPECT_EQ(openAlertWindow(), nullptr);
    const juce::File file = PatchIO::userPatchFolder().getChildFile("Pads/Typed Form.orrpatch");
    EXPECT_TRUE(file.existsAsFile());
    const auto saved = std::find_if(proc->library->entries().begin(), proc->library->entries().end(),
                                    [](const PatchData& p) { return !p.factory && p.name == "Typed Form"; });
    ASSERT_NE(saved, proc->library->entries().end());
    EXPECT_EQ(saved->category, "Pads");
    EXPECT_EQ(saved->tags, (std::vector<std::string>{ "warm", "dark" }));

    // The call-out: a child of the editor's content, owning what it shows.
    auto label = std::make_unique<juce::Label>("info", "Patch information");
    label->setSize(200, 40);
    juce::Component::SafePointer<juce::Label> shown(label.get());
    editor->showCallOut(std::move(label), editor->content);
    juce::CallOutBox* box = nullptr;
    for (int i = 0; i < 100 && box == nullptr; ++i) {
        for (juce::Component* c : editor->content.getChildren())
            if (auto* b = dynamic_cast<juce::CallOutBox*>(c))
                box = b;
        if (box == nullptr)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    ASSERT_NE(box, nullptr) << "no call-out inside the editor";
    EXPECT_TRUE(shown != nullptr && box->isParentOf(shown.getComponent()));
    box->dismiss();
    for (int i = 0; i < 100 && shown != nullptr; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
}

} // namespace
} // namespace orrery::test
