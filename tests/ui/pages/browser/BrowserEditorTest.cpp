// The BROWSER page inside the instrument's editor, and a library that changes behind the page's
// back without changing its size.
#include "tests/ui/pages/browser/BrowserTestKit.h"
#include "tests/support/MessageLoop.h"
#include "tests/ui/shell/EditorTestKit.h"

#include <algorithm>

namespace orrery::test {
namespace {

class BrowserEditorTest : public EditorFixture {
protected:
    ui::BrowserPage& browser()
    {
        auto* page = dynamic_cast<ui::BrowserPage*>(editor->page("BROWSER"));
        EXPECT_NE(page, nullptr);
        return *page;
    }
};

// The editor keeps the page under "BROWSER"; a load from it posts one refresh of the whole editor,
// which finds the page again (or nothing, when the editor closed in between).
TEST_F(BrowserEditorTest, LoadsFromTheEditorsPageAndSurvivesTheEditorClosingBeforeItsRefresh)
{
    fillLibrary(*proc, 60);
    editor->refreshAll();
    editor->showPage("BROWSER");
    ui::BrowserPage& page = browser();
    EXPECT_FALSE(page.wantsLayerMixer());
    EXPECT_EQ(page.getWidth(), 1100);
    EXPECT_EQ(page.getHeight(), 678);
    PatchLibrary::Query all;
    EXPECT_EQ(page.rows, proc->library->query(all));

    page.resultList.scrollToEnsureRowIsOnscreen(4);
    Mouse(*page.resultList.getComponentForRowNumber(4)).click(20.0f, 10.0f);
    const std::string loaded = (*proc->library)[page.rows[4]].name;
    EXPECT_EQ(proc->partRecords[0].name, loaded);
    EXPECT_TRUE(dispatchUntil([&] { return page.resultList.getSelectedRow(0) == 4; })) << page.resultList.getSelectedRow(0);

    Mouse(*page.resultList.getComponentForRowNumber(5)).click(20.0f, 10.0f);
    editor.reset();
    // What the click left waiting in the message loop runs with the editor gone.
    ASSERT_TRUE(dispatchPosted());
    EXPECT_EQ(proc->partRecords[0].name, (*proc->library)[proc->library->query(all)[5]].name);
}

class BrowserLibraryChangeTest : public BrowserFixture {};

// Entries reordered or moved to another category while the number of patches stays: the tree
// shows the new categories after a refresh, and the info panel, its stars and HIDE act on the
// loaded patch at its new place.
TEST_F(BrowserLibraryChangeTest, ALibraryChangedWithoutChangingItsSizeIsFollowed)
{
    clickRow(rowOf("Patch 1003"));
    ASSERT_EQ(page->infoIndex(), 3);

    std::vector<PatchData> changed = generatedPatches(kPatches);
    std::reverse(changed.begin(), changed.end());
    changed.front().category = "Strings";  // "Patch 1059" moves to a category of its own
    lib().setFactoryPatches(changed);
    lib().rescanUser();
    page->refresh();

    ASSERT_NE(item({ "Quartz", "Strings", "" }), nullptr);
    EXPECT_EQ(item({ "Quartz", "Strings", "" })->count, 1);
    const int now = page->infoIndex();
    ASSERT_GE(now, 0);
    EXPECT_EQ(lib()[now].name, "Patch 1003");
    EXPECT_EQ(now, kPatches - 1 - 3);
    Mouse(page->stars).click(95.0f, 9.0f);
    EXPECT_EQ(lib().getRating(now), 5);
    Mouse(page->hideButton).click(10.0f, 10.0f);
    EXPECT_TRUE(lib().isHidden(now));
    EXPECT_EQ(notices[notices.size() - 1], "Patch 1003 hidden");
}

} // namespace
} // namespace orrery::test
