// A menu acts on the part it names while that part plays the load it played when the menu opened,
// else does nothing and says why; and the status line shows each of the processor's notices whole, one after
// another, losing none while the editor is open.
#include "tests/ui/shell/BehindARestoreKit.h"

#include "ui/pages/browser/BrowserPage.h"

#include <algorithm>
#include <thread>

namespace orrery::test {
namespace {

class MenusNameTheirPart : public BehindARestore {
protected:
    // An ordinary restore from a host thread, applied and shown: the restored state shows part 1
    // and puts "Pad X" into parts 1 and 3.
    void restoreWhileTheMenuIsOpen()
    {
        std::thread(restoring()).join();
        proc->timerCallback();
        ASSERT_EQ(proc->editedPart.load(), 0);
    }
};

// The utility menu opened on part 3 reads "Patch (Part 3)"; VARY opened there. A host restore
// that shows part 1 applies while the menu is open. Paste Patch, Init Patch, Copy Patch, a
// history entry, a new variation, Save Patch As or Export Patch File then leaves part 1 as
// restored and part 3 as restored, opens no dialog, and the status line says the part changed
// while the menu was open.
TEST_F(MenusNameTheirPart, AnActionChosenAfterARestoreReplacedItsPartDoesNothingAndSaysWhy)
{
    bellInTheClipboardsAndTheHistory();
    struct Case {
        const char* action;
        std::function<void()> open;
        std::function<void()> choose;
        const char* said;
    };
    const auto openUtility = [&] {
        Mouse(editor->topBar->menuButton).click(5, 5);
        ASSERT_TRUE(menus.isOpen());
        EXPECT_TRUE(menus.topLevel().contains("Patch (Part 3)")) << menus.topLevel().joinIntoString("|");
    };
    const auto openBrowserRow = [&] {
        editor->showPage("BROWSER");
        auto& page = *dynamic_cast<ui::BrowserPage*>(editor->page("BROWSER"));
        const auto at = std::find(page.rows.begin(), page.rows.end(), kBell);
        ASSERT_NE(at, page.rows.end());
        const int row = static_cast<int>(at - page.rows.begin());
        page.resultList.scrollToEnsureRowIsOnscreen(row);
        juce::Component* shown = page.resultList.getComponentForRowNumber(row);
        ASSERT_NE(shown, nullptr);
        Mouse(*shown).click(20.0f, 10.0f, kRight);
        ASSERT_TRUE(menus.isOpen());
        EXPECT_TRUE(menus.topLevel().contains("Load into Part 3")) << menus.topLevel().joinIntoString("|");
    };
    const auto openVary = [&] {
        Mouse(editor->patchPanel->varyButton).click(5, 5);
        ASSERT_TRUE(menus.isOpen());
    };
    const Case cases[] = {
        { "Paste Patch", openUtility, [&] { menus.chooseText("Paste Patch"); },
          "Not pasted: Part 3 changed while the menu was open" },
        { "Init Patch", openUtility, [&] { menus.chooseText("Init Patch"); },
          "Not reset: Part 3 changed while the menu was open" },
        { "Copy Patch", openUtility, [&] { menus.chooseText("Copy Patch"); },
          "Not copied: Part 3 changed while the menu was open" },
        { "Save Patch As", openUtility, [&] { menus.chooseText("Save Patch As..."); },
          "Not saved: Part 3 changed while the menu was open" },
        { "Export Patch File", openUtility, [&] { menus.chooseText("Export Patch File..."); },
          "Not exported: Part 3 changed while the menu was open" },
        { "Load into Part 3 on BROWSER", openBrowserRow, [&] { menus.chooseText("Load into Part 3"); },
          "Not loaded: Part 3 changed while the menu was open" },
        { "a history entry", openVary, [&] { menus.chooseText("Bell (Subtle Variation)", "History"); },
          "Not applied: Part 3 changed while the menu was open" },
        { "a new variation", openVary, [&] { menus.chooseText("Subtle Variation"); },
          "Not varied: Part 3 changed while the menu was open" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        leadOnPartThreeShown();
        const std::size_t history = proc->variations.size();
        const std::size_t requests = dialogs.fileRequests.size();

        c.open();
        restoreWhileTheMenuIsOpen();
        c.choose();
        proc->timerCallback();

        expectRestoredPartOne();
        EXPECT_EQ(name(kActedOn), "Pad X");
        EXPECT_FLOAT_EQ(value(kActedShape), 0.9f);
        EXPECT_EQ(status(), c.said);
        EXPECT_EQ(proc->variations.size(), history) << "no variation is made of a part the menu no longer names";
        EXPECT_FALSE(dialogs.formOpen) << "no form for a part the menu no longer names";
        EXPECT_EQ(dialogs.fileRequests.size(), requests) << "no chooser for a part the menu no longer names";
    }

    // Copy refused: the clipboard still holds "Bell", which a menu opened now pastes into part 3.
    Mouse(*editor->topBar->partButtons[kActedOn]).click(5, 5);
    menu("Paste Patch");
    EXPECT_EQ(name(kActedOn), "Bell");
    EXPECT_EQ(name(0), "Pad X");
}

// While the part the menu names still plays what it did, the menu's action goes into that part
// even when the part shown changed since it opened (a host's program change on part 1 leaves
// part 3 alone).
TEST_F(MenusNameTheirPart, AnActionGoesIntoThePartTheMenuNamed)
{
    bellInTheClipboardsAndTheHistory();
    struct Case {
        const char* action;
        std::function<void()> open;
        std::function<void()> choose;
        const char* name;
    };
    const Case cases[] = {
        { "Paste Patch", [&] { Mouse(editor->topBar->menuButton).click(5, 5); }, [&] { menus.chooseText("Paste Patch"); },
          "Bell" },
        { "Init Patch", [&] { Mouse(editor->topBar->menuButton).click(5, 5); }, [&] { menus.chooseText("Init Patch"); },
          "Init Patch" },
        { "a history entry", [&] { Mouse(editor->patchPanel->varyButton).click(5, 5); },
          [&] { menus.chooseText("Bell (Subtle Variation)", "History"); }, "Bell (Subtle Variation)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        leadOnPartThreeShown();

        c.open();
        ASSERT_TRUE(menus.isOpen());
        Mouse(*editor->topBar->partButtons[0]).click(5, 5);  // another part shown while it is open
        ASSERT_EQ(proc->editedPart.load(), 0);
        c.choose();

        EXPECT_EQ(name(kActedOn), c.name);
        EXPECT_EQ(name(0), "Lead");
        EXPECT_EQ(status(), "");
    }
}

// Ten notices of actions a restore took back, made in two rounds of the same five words (the
// second while the first round's second notice is being read, the line cleared as it begins): the
// status line shows each one whole and on its own, in the order they were made, each for its
// reading time, with how many follow. Words told again while they wait are counted where they
// wait, not queued again; words told again after they were read wait at the end.
TEST_F(MenusNameTheirPart, EachNoticeShowsWholeInOrderAndRepeatsAreCounted)
{
    useTestClock();
    std::vector<juce::String> made;
    const auto round = [&](int count) {
        leadOnPartThreeShown();
        held.hold(restoring());
        for (int i = 0; i < count; ++i) {
            vary("Subtle Variation");
            made.push_back("Not varied: a restore replaced Part 3 while \"" + juce::String(name(kActedOn))
                           + "\" was written; it is in the history");
        }
        held.letGo();
        proc->timerCallback();
    };

    round(5);
    std::vector<juce::String> shown { status() };
    now += ui::OrreryEditor::kNoticeReadMs;
    ticks(1);
    shown.push_back(status());
    round(5);  // while the second notice is being read: the same five words again
    for (int step = 0; step < 40; ++step) {
        if (status() != shown.back() && editor->statusLine.isVisible())
            shown.push_back(status());
        now += ui::OrreryEditor::kNoticeReadMs / 2;
        ticks(1);
    }

    ASSERT_EQ(made.size(), 10u);
    for (std::size_t i = 0; i < 5; ++i)
        ASSERT_EQ(made[i], made[i + 5]);
    const std::vector<juce::String> expected {
        made[0] + "   (4 more)",
        made[1] + "   (3 more)",  // read: the second round begins with the line cleared
        made[2] + " (2 times)   (4 more)",
        made[3] + " (2 times)   (3 more)",
        made[4] + " (2 times)   (2 more)",
        made[0] + "   (1 more)",  // told again after they were read
        made[1],
    };
    EXPECT_EQ(shown, expected) << juce::StringArray(shown.data(), static_cast<int>(shown.size())).joinIntoString("\n");
}

} // namespace
} // namespace orrery::test
