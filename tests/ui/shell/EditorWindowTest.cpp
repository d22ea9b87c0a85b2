// The editor window: size and zoom, the saved view state, the look-and-feel it installs, and what
// closing it ends.
#include "tests/ui/shell/EditorTestKit.h"

namespace orrery::test {
namespace {

using EditorWindow = EditorFixture;

TEST_F(EditorWindow, OpensAtTheSavedZoomClampedAndLeavesItAsSaved)
{
    struct Case {
        float saved;
        int width, height;
        float stored;
    };
    for (const Case c : { Case { 1.0f, 1400, 860, 1.0f }, Case { 0.3f, 770, 473, 0.3f }, Case { 2.5f, 2800, 1720, 2.5f },
                          Case { 1.3f, 1820, 1118, 1.3f } }) {
        proc->zoom = c.saved;
        reopen();
        EXPECT_EQ(editor->getWidth(), c.width) << c.saved;
        EXPECT_EQ(editor->getHeight(), c.height) << c.saved;
        // Opening resizes the window, but the saved zoom is the user's: it stays as it was.
        EXPECT_FLOAT_EQ(proc->zoom, c.stored) << c.saved;
        EXPECT_EQ(editor->content.getBounds(), juce::Rectangle<int>(0, 0, 1400, 860));
        EXPECT_TRUE(editor->content.getTransform() == juce::AffineTransform::scale(static_cast<float>(c.width) / 1400.0f));
    }
}

TEST_F(EditorWindow, ZoomMenuAndCornerResizeStoreTheScale)
{
    // The zoom menu: 90 % gives 1260 x 774 (rounded, not truncated).
    editor->topBar->zoomMenu();
    ASSERT_TRUE(menus.isOpen());
    EXPECT_EQ(menus.target(), &editor->topBar->zoomButton);
    menus.chooseText("90 %");
    EXPECT_EQ(editor->getWidth(), 1260);
    EXPECT_EQ(editor->getHeight(), 774);
    EXPECT_FLOAT_EQ(proc->zoom, 0.9f);

    // The host or the corner: the constrainer keeps the aspect ratio and the limits.
    editor->setBoundsConstrained({ 0, 0, 1610, 400 });
    EXPECT_EQ(editor->getWidth(), 1610);
    EXPECT_EQ(editor->getHeight(), 989);
    EXPECT_FLOAT_EQ(proc->zoom, 1.15f);
    editor->setBoundsConstrained({ 0, 0, 5000, 3000 });
    EXPECT_EQ(editor->getBounds().getWidth(), 2800);
    EXPECT_EQ(editor->getBounds().getHeight(), 1720);
    editor->setBoundsConstrained({ 0, 0, 100, 100 });
    EXPECT_EQ(editor->getWidth(), 770);
    EXPECT_EQ(editor->getHeight(), 473);
    // Children never see the zoom: the frame stays in base units.
    EXPECT_EQ(editor->topBar->getBounds(), juce::Rectangle<int>(300, 0, 1100, 54));
    EXPECT_EQ(editor->brandBand->getBounds(), juce::Rectangle<int>(300, 54, 1100, 128));
}

TEST_F(EditorWindow, ZoomMenuTicksTheItemWithinTwoPercent)
{
    for (const auto& [zoom, ticked] : std::vector<std::pair<float, juce::String>> {
             { 1.01f, "100 %" }, { 1.05f, "" }, { 0.75f, "75 %" }, { 1.5f, "150 %" } }) {
        proc->zoom = zoom;
        editor->topBar->zoomMenu();
        juce::String tick;
        for (const MenuEntry& e : menus.entries())
            if (e.ticked)
                tick = e.text;
        EXPECT_EQ(tick, ticked) << zoom;
        EXPECT_EQ(menus.entries().size(), 6u);
        menus.dismiss();
    }
}

TEST_F(EditorWindow, ClosingAndReopeningRestoresPageZoomKeyboardAndPart)
{
    editor->showPage("ARP");
    editor->context.setZoom(1.3f);
    editor->utilityAction(42);  // Show Keyboard
    proc->editedPart.store(5);
    reopen();
    EXPECT_EQ(editor->currentPage, "ARP");
    EXPECT_EQ(editor->getWidth(), 1820);
    ASSERT_NE(editor->keyboard, nullptr);
    EXPECT_TRUE(editor->keyboard->isVisible());
    EXPECT_EQ(editor->topBar->partButtons[5]->on, true);

    // The same through the plug-in state, as a host saves and restores it.
    juce::MemoryBlock state;
    proc->getStateInformation(state);
    editor.reset();
    proc = std::make_unique<OrreryProcessor>();
    proc->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    reopen();
    EXPECT_EQ(editor->currentPage, "ARP");
    EXPECT_EQ(editor->getWidth(), 1820);
    ASSERT_NE(editor->keyboard, nullptr);
    EXPECT_TRUE(editor->keyboard->isVisible());
    EXPECT_EQ(proc->editedPart.load(), 5);
}

TEST_F(EditorWindow, KeyboardCoversThe88KeysAcrossThePageArea)
{
    editor->utilityAction(42);
    ASSERT_NE(editor->keyboard, nullptr);
    const auto& kb = *editor->keyboard;
    EXPECT_EQ(kb.getRangeStart(), 21);
    EXPECT_EQ(kb.getRangeEnd(), 108);
    EXPECT_EQ(kb.getOctaveForMiddleC(), 3);
    EXPECT_EQ(kb.getLowestVisibleKey(), 21);
    EXPECT_NEAR(kb.getKeyWidth(), 21.115385f, 1e-5f);
    // The last white key ends inside the keyboard's 1100 units.
    EXPECT_LE(kb.getKeyStartPosition(108) + kb.getKeyWidth(), 1100.0f);
    EXPECT_GE(kb.getKeyStartPosition(108) + kb.getKeyWidth(), 1097.0f);
}

TEST_F(EditorWindow, InstallsItsLookAndFeelAndLeavesAnotherEditorsInPlace)
{
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->lookAndFeel);
    EXPECT_EQ(&editor->getLookAndFeel(), &editor->lookAndFeel);

    // A second editor (a second instance) opens: its look-and-feel is the default now. Closing
    // the first must not strip the second's menus and windows of their styling.
    OrreryProcessor other;
    auto second = std::make_unique<ui::OrreryEditor>(other);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &second->lookAndFeel);
    editor.reset();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &second->lookAndFeel);
    second.reset();
    EXPECT_NE(dynamic_cast<juce::LookAndFeel_V4*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST_F(EditorWindow, ClosingWithAFileChooserOpenDropsItsAnswer)
{
    editor->utilityAction(3);  // Import Patch File...: the chooser stays open
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Import Patch");
    auto answer = std::exchange(dialogs.pendingFile, nullptr);
    const juce::String before = juce::String(proc->partRecords[0].name);
    editor.reset();
    answer(folders.root.getChildFile("x.orrpatch"));  // must not touch the gone editor
    EXPECT_EQ(juce::String(proc->partRecords[0].name), before);
}

TEST_F(EditorWindow, PaintsItsBackgroundUnderTheFrame)
{
    const juce::Image image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getWidth(), 1400);
    // The side panel's fill at its left edge, the tops of the header's and the band's gradients
    // (within a step of the gradient), the window's own background under nothing.
    auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2
               && std::abs(a.getBlue() - b.getBlue()) <= 2;
    };
    EXPECT_EQ(image.getPixelAt(2, 400), juce::Colour(0xff2b2d33));
    EXPECT_TRUE(near(image.getPixelAt(301, 0), juce::Colour(0xff2f3238)));
    EXPECT_TRUE(near(image.getPixelAt(310, 54), juce::Colour(0xff4247a6)));
}

} // namespace
} // namespace orrery::test
