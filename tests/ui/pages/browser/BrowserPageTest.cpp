// The BROWSER page through its controls: what the tree, chips, search, switches and sort order
// list; loading by click and by keys; ratings and hidden patches; the tree's rebuilds.
#include "tests/ui/pages/browser/BrowserTestKit.h"

#include "engine/patch/PatchIO.h"
#include "engine/voice/LayerOffsets.h"
#include "params/ParamRead.h"

#include <functional>

namespace orrery::test {
namespace {

using Query = PatchLibrary::Query;
using ui::DirFilter;

class BrowserPageTest : public BrowserFixture {};

// Each control, used in turn as a user would, narrows (or widens) the list to exactly what the
// library's query gives for the filters the controls now show.
TEST_F(BrowserPageTest, EveryFilterControlListsWhatTheLibraryQueryGives)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<void(Query&)> expect;
    };
    Query q;
    const Step steps[] = {
        { "opening", [] {}, [](Query&) {} },
        { "library item", [&] { clickItem({ "Nebula", "", "" }); }, [](Query& e) { e.library = "Nebula"; } },
        { "category item", [&] { clickItem({ "Nebula", "Keys", "" }); }, [](Query& e) { e.category = "Keys"; } },
        { "sub-category item", [&] { clickItem({ "Nebula", "Keys", "Warm" }); }, [](Query& e) { e.subCategory = "Warm"; } },
        { "back to the library", [&] { clickItem({ "Nebula", "", "" }); },
          [](Query& e) { e.category.clear(), e.subCategory.clear(); } },
        { "first chip", [&] { clickChip("Dark"); }, [](Query& e) { e.tags.insert("Dark"); } },
        { "second chip", [&] { clickChip("analog"); }, [](Query& e) { e.tags.insert("analog"); } },
        { "second chip off", [&] { clickChip("analog"); }, [](Query& e) { e.tags.erase("analog"); } },
        { "search words", [&] { type("  PATCH   01"); }, [](Query& e) { e.search = "PATCH   01"; } },
        { "sort segment", [&] { Mouse(page->sortSelector).click(130.0f, 10.0f); }, [](Query& e) { e.sort = 2; } },
        { "header title", [&] { Mouse(page->listHeader).click(static_cast<float>(page->libraryX + 5), 8.0f); },
          [](Query& e) { e.sort = 3; } },
        { "favourites", [&] { Mouse(*page->favouritesToggle).click(10.0f, 10.0f); }, [](Query& e) { e.favouritesOnly = true; } },
        { "show hidden", [&] { Mouse(*page->hiddenToggle).click(10.0f, 10.0f); }, [](Query& e) { e.showHidden = true; } },
        { "escape in the search box", [&] { page->searchBox.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)), pump(); },
          [](Query& e) { e.search.clear(); } },
        { "CLEAR keeps SHOW HIDDEN and the sort order", [&] { type("glassy"), Mouse(page->clearButton).click(10.0f, 10.0f); },
          [](Query& e) {
              e.library.clear(), e.tags.clear(), e.search.clear();
              e.favouritesOnly = false;
          } },
        { "chip on a different library", [&] { clickItem({ "Quartz", "", "" }), clickChip("Warm"); },
          [](Query& e) { e.library = "Quartz", e.tags = { "Warm" }; } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        step.expect(q);
        const std::vector<int> expected = lib().query(q);
        EXPECT_EQ(page->rows, expected);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(page->dirFilter.library, q.library);
        EXPECT_EQ(page->tagCloud.selected, q.tags);
        EXPECT_EQ(page->sortSelector.selected, q.sort);
    }
    // The tree's selection follows CLEAR to "All Patches" before the last step chose Quartz.
    EXPECT_TRUE(item({ "Quartz", "", "" })->isSelected());
    EXPECT_EQ(recordName(), "Init Patch");  // filtering never loads anything
    pump();
    EXPECT_EQ(refreshes, 0);
}

// A click on a row's name loads its patch into the edited part, once, under the patch lock: the
// locked filter keeps the part's value, everything else comes from the patch; the record becomes
// the patch without values; the engine plays it (the patch is mono: three keys, one voice).
TEST_F(BrowserPageTest, AClickLoadsThePatchOnceIntoTheEditedPartUnderThePatchLock)
{
    proc->editedPart.store(2);
    proc->soundLock.filt = true;
    const int part = 2 * kParamsPerPart;
    const int cutoff = part + layerparam::filterBase[0] + 1;
    proc->uiSetParam(cutoff, 1234.0f);
    proc->uiSetParam(part + layerparam::fine, 7.0f);  // not in the patch: back to its default
    page->refresh();

    const int row = rowOf("Patch 1016");
    ASSERT_GE(row, 0);
    const int index = page->rows[static_cast<std::size_t>(row)];
    const PatchData& patch = lib()[index];
    const int before = changes();
    clickRow(row);
    const int oneLoad = changes() - before;

    EXPECT_FLOAT_EQ(value(part + layerparam::shape), patch.get(layerparam::shape));
    EXPECT_FLOAT_EQ(value(cutoff), 1234.0f);
    EXPECT_FLOAT_EQ(value(part + layerparam::fine), ParamLayout::get().def(part + layerparam::fine).defaultValue);
    EXPECT_FLOAT_EQ(value(part + kPatchParamBase + 3), 1.0f);
    EXPECT_FLOAT_EQ(value(layerparam::shape), ParamLayout::get().def(layerparam::shape).defaultValue);  // part 1 untouched
    const PatchData& rec = proc->partRecords[2];
    EXPECT_EQ(rec.key(), patch.key());
    EXPECT_EQ(rec.tags, patch.tags);
    EXPECT_TRUE(rec.values.empty());
    EXPECT_EQ(proc->partRecords[0].name, "Init Patch");
    EXPECT_EQ(selectedRow(), row);

    pump(20);
    EXPECT_EQ(refreshes, 1);  // one load, one posted refresh
    EXPECT_EQ(selectedRow(), row);  // the refresh re-selects the loaded row and loads nothing
    EXPECT_EQ(changes() - before, oneLoad);

    proc->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(proc->getTotalNumOutputChannels(), 256);
    juce::MidiBuffer midi;
    for (int note : { 60, 64, 67 })
        midi.addEvent(juce::MidiMessage::noteOn(3, note, 0.8f), 0);
    proc->processBlock(buffer, midi);
    EXPECT_EQ(proc->multi.parts[2]->activeVoiceCount.load(), 1);
}

// Where a press lands on a row: the name loads, the stars rate (clicking the current rating
// clears it), a right-click opens the row menu without selecting or loading.
TEST_F(BrowserPageTest, RowPressesLoadRateOrOpenTheMenu)
{
    const int row = rowOf("Patch 1001");
    const int index = page->rows[static_cast<std::size_t>(row)];
    lib().setRating(index, 0);
    struct Case {
        int dx;
        bool loads;
        int rating;
    };
    const Case cases[] = { { 1, true, 0 }, { 2, false, 1 }, { 73, false, 5 }, { 73, false, 0 }, { 40, false, 3 }, { 74, true, 3 } };
    int loads = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        proc->partRecords[0] = PatchData {};
        clickRow(row, static_cast<float>(page->ratingX + c.dx));
        loads += c.loads ? 1 : 0;
        EXPECT_EQ(recordName() == "Patch 1001", c.loads);
        EXPECT_EQ(lib().getRating(index), c.rating);
    }
    pump(20);
    EXPECT_EQ(refreshes, loads);

    page->resultList.deselectAllRows();
    proc->partRecords[0] = PatchData {};
    clickRow(row, 20.0f, kRight);
    ASSERT_TRUE(menus.isOpen());
    EXPECT_EQ(menus.topLevel()[1], "Load into Part 1");
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(recordName(), "Init");
    for (const MenuEntry& e : menus.entries()) {
        if (e.path == "Rating") {
            EXPECT_EQ(e.ticked, e.text == juce::String::fromUTF8("\xe2\x98\x85\xe2\x98\x85\xe2\x98\x85")) << e.text;
        }
    }
    menus.chooseText("Load into Part 1");
    EXPECT_EQ(recordName(), "Patch 1001");
}

// Ratings and hidden flags set in the list are the library's: they survive a rescan of the user
// folders and a restart of the instrument (a new processor on the same folders).
TEST_F(BrowserPageTest, RatingsAndHiddenFlagsSetInTheListSurviveARescanAndARestart)
{
    PatchData user;
    user.name = "Mine";
    user.category = "Keys";
    user.tags = { "Dark" };
    ASSERT_GE(lib().saveUserPatch(user), 0);
    page->refresh();

    const std::string rated = "Patch 1010", menuRated = "Mine", hiddenName = "Patch 1007";
    clickRow(rowOf(rated), static_cast<float>(page->ratingX + 50));  // four stars
    clickRow(rowOf(menuRated), 20.0f, kRight);
    menus.chooseText(juce::String::fromUTF8("\xe2\x98\x85\xe2\x98\x85"), "Rating");
    clickRow(rowOf(hiddenName), 20.0f, kRight);
    menus.chooseText("Hide");
    EXPECT_EQ(rowOf(hiddenName), -1);

    auto check = [&](const PatchLibrary& library) {
        int seen = 0;
        for (int i = 0; i < library.size(); ++i) {
            const std::string& name = library[i].name;
            if (name == rated) {
                ++seen;
                EXPECT_EQ(library.getRating(i), 4);
            }
            if (name == menuRated) {
                ++seen;
                EXPECT_EQ(library.getRating(i), 2);
            }
            if (name == hiddenName) {
                ++seen;
                EXPECT_TRUE(library.isHidden(i));
            }
        }
        EXPECT_EQ(seen, 3);
    };
    lib().rescanUser();
    page->refresh();
    check(lib());
    EXPECT_EQ(rowOf(hiddenName), -1);
    EXPECT_GE(rowOf(menuRated), 0);

    page.reset();
    proc->removeListener(&host);
    proc = std::make_unique<OrreryProcessor>();
    ctx.port = &port.emplace(*proc);
    proc->addListener(&host);
    proc->library->setFactoryPatches(generatedPatches(kPatches));
    proc->library->rescanUser();
    check(lib());
    openPage();
    EXPECT_EQ(rowOf(hiddenName), -1);
    Mouse(*page->hiddenToggle).click(5.0f, 5.0f);
    EXPECT_GE(rowOf(hiddenName), 0);
}

// A rescan that changes the library rebuilds the tree on the next refresh: the opened items, the
// scroll position and the selected item stay, and the list still follows the selected item.
TEST_F(BrowserPageTest, RebuildingTheTreeAfterARescanKeepsOpennessScrollAndSelection)
{
    for (const char* library : { "Factory", "Nebula", "Quartz" })
        clickItem({ library, "", "" });  // a click opens a closed item
    for (const char* category : { "Bass", "Keys", "Pads" })
        clickItem({ "Quartz", category, "" });
    clickItem({ "Quartz", "Keys", "Glass" });
    item({ "Nebula", "", "" })->setOpen(false);
    pump();
    page->tree.getViewport()->setViewPosition(0, 57);
    pump();
    const int scroll = page->tree.getViewport()->getViewPositionY();
    ASSERT_GT(scroll, 0);
    const std::vector<int> listedBefore = page->rows;
    // Item addresses cannot tell a rebuild: a new item may take a freed item's place.
    const int builds = page->treeBuilds;

    PatchData user;
    user.name = "Fresh";
    user.category = "Leads";
    ASSERT_GE(lib().saveUserPatch(user), 0);
    lib().rescanUser();
    page->refresh();
    pump(20);

    ASSERT_NE(item({ "User", "Leads", "" }), nullptr);  // rebuilt: the new library is there
    EXPECT_EQ(page->treeBuilds, builds + 1);
    for (const char* category : { "Bass", "Keys", "Pads" })
        EXPECT_TRUE(item({ "Quartz", category, "" })->isOpen()) << category;
    EXPECT_TRUE(item({ "Factory", "", "" })->isOpen());
    EXPECT_FALSE(item({ "Nebula", "", "" })->isOpen());
    EXPECT_TRUE(item({ "Quartz", "Keys", "Glass" })->isSelected());
    EXPECT_FALSE(item({ "User", "", "" })->isSelected());
    EXPECT_EQ(page->tree.getViewport()->getViewPositionY(), scroll);
    EXPECT_EQ(page->dirFilter, (DirFilter { "Quartz", "Keys", "Glass" }));
    EXPECT_EQ(page->rows, listedBefore);

    // A refresh without a change leaves the tree as it is.
    page->refresh();
    pump();
    EXPECT_EQ(page->treeBuilds, builds + 1);
    EXPECT_TRUE(item({ "Quartz", "Keys", "Glass" })->isSelected());
}

// The tree's contents: counts of visible patches, libraries in order of appearance, categories in
// byte order (upper case first), hidden patches counted only while SHOW HIDDEN is on, and a
// selection whose item disappears falls back to "All Patches".
TEST_F(BrowserPageTest, TheTreeCountsVisiblePatchesAndFallsBackWhenItsItemGoes)
{
    auto visible = [&](const std::string& library, const std::string& category, const std::string& sub, bool withHidden) {
        int n = 0;
        for (int i = 0; i < lib().size(); ++i) {
            const PatchData& p = lib()[i];
            n += (withHidden || !lib().isHidden(i)) && (library.empty() || p.library == library)
                    && (category.empty() || p.category == category) && (sub.empty() || p.subCategory == sub);
        }
        return n;
    };
    auto labels = [](juce::TreeViewItem& parent) {
        juce::StringArray out;
        for (int i = 0; i < parent.getNumSubItems(); ++i)
            out.add(static_cast<ui::DirItem*>(parent.getSubItem(i))->label);
        return out;
    };
    EXPECT_EQ(labels(*page->treeRoot), juce::StringArray("All Patches", "Factory", "Nebula", "Quartz"));
    EXPECT_EQ(labels(*item({ "Nebula", "", "" })), juce::StringArray("Bass", "Keys", "Pads", "pads"));
    EXPECT_FALSE(item({ "Nebula", "", "" })->isOpen());  // three libraries: all start closed
    EXPECT_EQ(labels(*item({ "Nebula", "Keys", "" })), juce::StringArray("Glass", "Warm"));
    for (bool withHidden : { false, true }) {
        SCOPED_TRACE(withHidden);
        for (const DirFilter& f : { DirFilter {}, DirFilter { "Factory", "", "" }, DirFilter { "Nebula", "pads", "" },
                                   DirFilter { "Quartz", "Keys", "Glass" } })
            EXPECT_EQ(item(f)->count, visible(f.library, f.category, f.subCategory, withHidden)) << f.library << f.category;
        if (!withHidden)
            Mouse(*page->hiddenToggle).click(5.0f, 5.0f);
    }
    Mouse(*page->hiddenToggle).click(5.0f, 5.0f);

    // Hiding every patch of the selected sub-category removes its item and lists everything.
    clickItem({ "Nebula", "Keys", "Glass" });
    const std::vector<int> shown = page->rows;
    ASSERT_FALSE(shown.empty());
    ASSERT_EQ(shown.size(), 1u);
    clickRow(0, 20.0f, kRight);
    menus.chooseText("Hide");
    EXPECT_EQ(item({ "Nebula", "Keys", "Glass" }), nullptr);
    EXPECT_TRUE(item({})->isSelected());
    EXPECT_EQ(page->dirFilter, DirFilter {});
    EXPECT_EQ(page->getNumRows(), visible("", "", "", false));
}

// Keys: in the search box Up and Down move the list's selection and load (clamped at the ends,
// reloading there); Return loads the selected row, or the first; Escape empties the search. In
// the list, the arrow keys load each newly selected row and Return loads the selected row.
TEST_F(BrowserPageTest, ArrowKeysMoveTheSelectionAndLoadAndReturnLoads)
{
    using juce::KeyPress;
    clickItem({ "Factory", "Pads", "" });
    const int n = page->getNumRows();
    ASSERT_GE(n, 3);
    auto nameAt = [&](int row) { return lib()[page->rows[static_cast<std::size_t>(row)]].name; };
    auto searchKey = [&](int code, juce::ModifierKeys mods = {}) {
        return page->keyPressed(KeyPress(code, mods, 0), &page->searchBox);
    };

    page->searchBox.keyPressed(KeyPress(KeyPress::returnKey));
    pump();
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(recordName(), nameAt(0));

    struct Case {
        int key;
        int row;
    };
    for (const Case c : { Case { KeyPress::upKey, 0 }, Case { KeyPress::downKey, 1 }, Case { KeyPress::downKey, 2 } }) {
        proc->partRecords[0].name = "x";
        EXPECT_TRUE(searchKey(c.key));
        EXPECT_EQ(selectedRow(), c.row);
        EXPECT_EQ(recordName(), nameAt(c.row));  // loaded again even where the row stays
    }
    EXPECT_FALSE(searchKey(KeyPress::downKey, juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE(searchKey(KeyPress::leftKey));
    page->resultList.selectRow(n - 1);  // a selection made in the list loads as well
    proc->partRecords[0].name = "x";
    EXPECT_TRUE(searchKey(KeyPress::downKey));
    EXPECT_EQ(selectedRow(), n - 1);
    EXPECT_EQ(recordName(), nameAt(n - 1));

    EXPECT_TRUE(page->resultList.keyPressed(KeyPress(KeyPress::upKey)));
    EXPECT_EQ(recordName(), nameAt(n - 2));
    EXPECT_TRUE(page->resultList.keyPressed(KeyPress(KeyPress::homeKey)));
    EXPECT_EQ(recordName(), nameAt(0));
    proc->partRecords[0].name = "x";
    page->resultList.keyPressed(KeyPress(KeyPress::returnKey));
    EXPECT_EQ(recordName(), nameAt(0));
    pump(20);
    EXPECT_EQ(refreshes, 9);

    type("zzz");
    EXPECT_EQ(page->getNumRows(), 0);
    EXPECT_FALSE(searchKey(KeyPress::downKey));  // an empty list leaves the keys to the box
    page->searchBox.keyPressed(KeyPress(KeyPress::escapeKey));
    pump();
    EXPECT_TRUE(page->searchBox.isEmpty());
    EXPECT_EQ(page->getNumRows(), n);
}

// The Patch Info panel: HIDE/UNHIDE on the loaded patch, its stars, FIND, the lock switches.
TEST_F(BrowserPageTest, InfoPanelHidesRatesFindsAndLocks)
{
    const int row = rowOf("Patch 1003");
    clickRow(row);
    const int index = page->infoIndex();
    ASSERT_EQ(lib()[index].name, "Patch 1003");
    const int factory = item({ "Factory", "", "" })->count;
    ASSERT_TRUE(page->hideButton.isEnabled());

    Mouse(page->hideButton).click(10.0f, 10.0f);
    EXPECT_TRUE(lib().isHidden(index));
    EXPECT_EQ(notices[notices.size() - 1], "Patch 1003 hidden");
    EXPECT_EQ(page->hideButton.label, "UNHIDE");
    EXPECT_EQ(rowOf("Patch 1003"), -1);
    EXPECT_EQ(item({ "Factory", "", "" })->count, factory - 1);
    Mouse(page->hideButton).click(10.0f, 10.0f);
    EXPECT_FALSE(lib().isHidden(index));
    EXPECT_EQ(notices[notices.size() - 1], "Patch 1003 unhidden");
    EXPECT_EQ(page->hideButton.label, "HIDE");

    // Four stars in the panel while FAVORITES is on bring the patch into the list.
    Mouse(*page->favouritesToggle).click(5.0f, 5.0f);
    lib().setRating(index, 3);
    page->runQuery();
    EXPECT_EQ(rowOf("Patch 1003"), -1);
    Mouse(page->stars).click(65.0f, 9.0f);
    EXPECT_EQ(lib().getRating(index), 4);
    EXPECT_EQ(rowOf("Patch 1003"), selectedRow());
    Mouse(page->stars).click(65.0f, 9.0f);  // the current star again clears the rating
    EXPECT_EQ(lib().getRating(index), 0);
    EXPECT_EQ(rowOf("Patch 1003"), -1);

    Mouse(page->findButton).click(10.0f, 10.0f);
    const std::vector<int>& found = page->matchList.matches;
    EXPECT_FALSE(found.empty());
    EXPECT_LE(found.size(), 12u);
    for (int i : found) {
        EXPECT_NE(lib()[i].name, "Patch 1003");
        EXPECT_FALSE(lib().isHidden(i));
    }
    EXPECT_EQ(notices[notices.size() - 1], "Find Similar: patches similar to \"Patch 1003\"");
    page->matchList.listBoxItemClicked(0, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0,
                                                             0, 0, 0, &page->matchList, &page->matchList, {}, {}, {}, 1, false));
    EXPECT_EQ(recordName(), lib()[found[0]].name);

    // A record that no library patch matches: no stars, HIDE disabled and inert.
    proc->partRecords[0] = PatchData {};
    page->updateInfoButtons();
    EXPECT_EQ(page->infoIndex(), -1);
    EXPECT_FALSE(page->hideButton.isEnabled());
    EXPECT_EQ(page->stars.getRating(), -1);

    for (int i : { 1, 6 })
        Mouse(*page->lockToggles[i]).click(5.0f, 5.0f);
    EXPECT_TRUE(proc->soundLock.filt);
    EXPECT_TRUE(proc->soundLock.mod);
    EXPECT_FALSE(proc->soundLock.src);
    Mouse(page->unlockButton).click(10.0f, 10.0f);
    EXPECT_FALSE(proc->soundLock.filt || proc->soundLock.mod);
}

} // namespace
} // namespace orrery::test
