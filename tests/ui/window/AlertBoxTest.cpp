// The editor's alert boxes as the framework opens them, on a virtual display (they are windows of
// their own): the About box and the question before a save replaces a file. Each box's icon lies
// whole inside the box, its text begins right of the icon, and the box is painted to its corners
// (an opaque window shows whatever was on screen where it leaves pixels unpainted).
#include "tests/support/AlertWindows.h"
#include "tests/support/WindowManagerAtoms.h"
#include "tests/ui/shell/EditorTestKit.h"

namespace orrery::test {
namespace {

// What a box shows above its buttons: the bounds of its icon (the pixels of a strong blue, which
// neither the text nor the background has) and where its lightest text starts.
struct Picture {
    juce::Rectangle<int> icon;
    int textLeft = -1;
};

Picture look(const juce::Image& image, int buttonsTop)
{
    Picture p;
    int textLeft = image.getWidth();
    for (int y = 0; y < buttonsTop; ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
            if (b > r + 40 && g > r + 30)
                p.icon = p.icon.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : p.icon.getUnion({ x, y, 1, 1 });
            else if (r > 170 && g > 170 && b > 170)
                textLeft = std::min(textLeft, x);
        }
    }
    p.textLeft = textLeft < image.getWidth() ? textLeft : -1;
    return p;
}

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
                                           "Cancel", [](int) {});
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        juce::AlertWindow* alert = openAlertWindow();
        ASSERT_NE(alert, nullptr) << "no alert window opened";
        int buttonsTop = alert->getHeight();
        for (juce::Component* child : alert->getChildren())
            if (dynamic_cast<juce::Button*>(child) != nullptr)
                buttonsTop = std::min(buttonsTop, child->getY());

        const juce::Image image = alert->createComponentSnapshot(alert->getLocalBounds(), true, 1.0f);
        const Picture p = look(image, buttonsTop);
        ASSERT_FALSE(p.icon.isEmpty()) << "no icon";
        EXPECT_GE(p.icon.getX(), 8) << p.icon.toString();
        EXPECT_GE(p.icon.getY(), 8) << p.icon.toString();
        EXPECT_NEAR(p.icon.getWidth(), p.icon.getHeight(), 2) << p.icon.toString();  // not cut off on one side
        EXPECT_GE(p.textLeft, p.icon.getRight() + 8) << p.icon.toString();
        for (const juce::Point<int> corner : { juce::Point<int>(0, 0), juce::Point<int>(image.getWidth() - 1, 0),
                                               juce::Point<int>(0, image.getHeight() - 1),
                                               juce::Point<int>(image.getWidth() - 1, image.getHeight() - 1) })
            EXPECT_EQ(image.getPixelAt(corner.x, corner.y).getAlpha(), 255) << corner.toString();

        alert->exitModalState(0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);  // the box deletes itself
        EXPECT_EQ(openAlertWindow(), nullptr);
    }
}

} // namespace
} // namespace orrery::test
