// The page host: which page shows, the frame's layout around it, and the page keys' rules.
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/shell/PageTable.h"
#include "ui/shell/PageTabs.h"

namespace orrery::test {
namespace {

using PageHost = EditorFixture;

// Goes by each page's own visible flag, hidden parents or not. Callers compare the result with a
// one-key list, which proves that this page shows and that no other does.
juce::StringArray visiblePages(const ui::OrreryEditor& e)
{
    juce::StringArray keys;
    for (const auto& [key, p] : e.pages)
        if (p->isVisible())
            keys.add(key);
    return keys;
}

TEST_F(PageHost, BuildsTheSixteenPagesFromTheTableAndOpensOnMain)
{
    ASSERT_EQ(editor->pages.size(), 16u);
    for (const ui::PageRow& row : ui::pageTable()) {
        ui::Page* p = editor->page(row.key);
        ASSERT_NE(p, nullptr) << row.key;
        EXPECT_EQ(p->getComponentID(), row.key);
        EXPECT_EQ(p->getParentComponent(), &editor->content);
    }
    EXPECT_EQ(editor->currentPage, "MAIN");
    EXPECT_EQ(visiblePages(*editor), juce::StringArray("MAIN"));
    EXPECT_EQ(editor->getWidth(), 1400);
    EXPECT_EQ(editor->getHeight(), 860);
}

// One page with the keyboard on or off, and where things then belong. The page starts at y = 182
// and ends at 806 or 860, for a height of 624 or 678. The keyboard takes the last 86 pixels (806 -
// 86 = 720), and the status line the 22 above it (698), or the page's last 22 without a keyboard
// (784).
struct LayoutCase {
    const char* page;
    bool keyboard;
    bool mixer;
    int pageHeight;
    // Not looked at when the keyboard is off.
    int keyboardY;
    int statusY;
};

TEST_F(PageHost, LaysOutThePageTheMixerTheKeyboardAndTheStatusLine)
{
    const LayoutCase cases[] = {
        { "LAYER B", true, true, 624, 720, 698 },  { "LAYER B", false, true, 624, 720, 784 },
        { "MIXER", true, false, 678, 774, 752 },   { "MIXER", false, false, 678, 774, 838 },
        { "MAIN", true, true, 624, 720, 698 },     { "HELP", false, false, 678, 774, 838 },
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.page);
        proc->keyboardVisible = c.keyboard;
        // Has to pick up the keyboard flag even for the page already showing: the second case
        // names LAYER B again, and the keyboard must go and the status line drop from 698 to 784.
        editor->showPage(c.page);
        EXPECT_EQ(visiblePages(*editor), juce::StringArray(c.page));
        EXPECT_EQ(editor->page(c.page)->getBounds(), juce::Rectangle<int>(300, 182, 1100, c.pageHeight));
        EXPECT_EQ(editor->statusLine.getBounds(), juce::Rectangle<int>(300, c.statusY, 1100, 22));
        // Keyboard and status line stay above the page; a hidden keyboard is not there at all.
        const int pageOrder = editor->content.getIndexOfChildComponent(editor->page(c.page));
        // Both lie within the page's bounds, and a child with a higher index is drawn in front, so
        // a lower one would vanish behind the page.
        EXPECT_GT(editor->content.getIndexOfChildComponent(&editor->statusLine), pageOrder);
        EXPECT_EQ(editor->keyboard != nullptr, c.keyboard);
        if (editor->keyboard != nullptr) {
            EXPECT_TRUE(editor->keyboard->isVisible());
            EXPECT_EQ(editor->keyboard->getBounds(), juce::Rectangle<int>(300, c.keyboardY, 1100, 86));
            EXPECT_GT(editor->content.getIndexOfChildComponent(editor->keyboard.get()), pageOrder);
        }
    }
    // Hidden pages are laid out too: a page shown later needs no layout of its own.
    EXPECT_EQ(editor->page("LAYER D")->getBounds(), juce::Rectangle<int>(300, 182, 1100, 624));
    // ARP is not among the cases above, so its bounds cannot come from being shown here.
    EXPECT_EQ(editor->page("ARP")->getBounds(), juce::Rectangle<int>(300, 182, 1100, 678));
}

TEST_F(PageHost, KeysAreExactAndMultiShowsTheMixer)
{
    // Starts away from MAIN, so a wrong key that is ignored can be told from one that falls back
    // to MAIN.
    editor->showPage("ARP");
    editor->showPage("Mixer");
    EXPECT_EQ(editor->currentPage, "ARP");
    EXPECT_EQ(proc->pageName, "ARP");
    editor->context.showPage("multi");
    EXPECT_EQ(editor->currentPage, "ARP");
    editor->context.showPage("MULTI");
    EXPECT_EQ(editor->currentPage, "MIXER");
    // The processor keeps the key of the page shown, not the "MULTI" asked for.
    EXPECT_EQ(proc->pageName, "MIXER");
    EXPECT_EQ(visiblePages(*editor), juce::StringArray("MIXER"));
}

TEST_F(PageHost, ReopensOnTheSavedPageOrOnMain)
{
    for (const auto& [saved, expected] : std::vector<std::pair<juce::String, juce::String>> {
             { "STACK", "STACK" }, { "VORTEX", "VORTEX" }, { "GONE", "MAIN" }, { "layer a", "MAIN" } }) {
        // Set while the old editor is still open: closing it must not write its own page over this
        // name. An unknown name, or one in the wrong letter case, is replaced by MAIN in the
        // processor too.
        proc->pageName = saved;
        reopen();
        EXPECT_EQ(editor->currentPage, expected) << saved;
        EXPECT_EQ(proc->pageName, expected) << saved;
    }
}

} // namespace
} // namespace orrery::test
