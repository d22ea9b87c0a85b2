// The editor's alert boxes as the framework opens them, on a virtual display (they are windows of
// their own): the About box and the question before a save replaces a file. Each box's icon lies
// whole inside the box, its text begins right of the icon, and the box is painted to its corners
// (an opaque window shows whatever was on screen where it leaves pixels unpainted).
#include "tests/support/AlertWindows.h"
#include "tests/support/WindowManagerAtoms.h"
#include "tests/ui/shell/EditorTestKit.h"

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

} // namespace
} // namespace orrery::test
