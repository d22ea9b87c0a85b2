// The side panel: its filters, list modes and rows on part and multi pages, stepping, the random
// row, revert, match and the sort menu, through its controls.
#include "tests/ui/shell/EditorTestKit.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchFile.h"
#include "engine/voice/LayerOffsets.h"

namespace orrery::test {
namespace {

class PatchPanelTest : public EditorFixture {
protected:
    ui::PatchPanel& panel() { return *editor->patchPanel; }

    // User patches: Patches/<category>/<name>.orrpatch, listed by a rescan.
    void addPatches(const std::vector<std::pair<std::string, std::string>>& namesAndCategories, float shape = 0.3f)
    {
        for (const auto& [name, category] : namesAndCategories) {
            PatchData p;
            p.name = name;
            p.category = category;
            p.set(layerparam::shape, shape);
            ASSERT_TRUE(PatchIO::saveToFile(p, proc->multi,
                                            PatchIO::userPatchFolder().getChildFile(category).getChildFile(name + ".orrpatch")));
        }
        proc->library->rescanUser();
        editor->refreshAll();
    }
    juce::StringArray listed()
    {
        juce::StringArray out;
        for (int r = 0; r < panel().getNumRows(); ++r)
            out.add(panel().rowText(r));
        return out;
    }
    juce::StringArray items(const juce::ComboBox& box)
    {
        juce::StringArray out;
        for (int i = 0; i < box.getNumItems(); ++i)
            out.add(box.getItemText(i));
        return out;
    }
    void choose(juce::ComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText(i) == text) {
                box.setSelectedId(box.getItemId(i), juce::sendNotificationSync);
                return;
            }
        FAIL() << "no item " << text;
    }
    std::string recordName() { return proc->partRecords[static_cast<std::size_t>(proc->editedPart.load())].name; }
};

TEST_F(PatchPanelTest, ListsPatchesOnPartPagesAndMultisOnMultiPages)
{
    addPatches({ { "Beta", "Pads" }, { "alpha", "Keys" }, { "Gamma", "pads" } });
    for (const char* m : { "Set B", "Set A" })
        ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords, PatchIO::userMultiFolder().getChildFile(juce::String(m) + ".orrmulti")));

    editor->showPage("MAIN");
    EXPECT_EQ(items(panel().directoryBox), juce::StringArray("Directory: View All", "User"));
    // Categories once each, sorted byte by byte (upper-case initials first).
    EXPECT_EQ(items(panel().categoryBox), juce::StringArray("Category: All", "Keys", "Pads", "pads"));
    EXPECT_EQ(listed(), juce::StringArray("alpha", "Beta", "Gamma"));  // by lower-cased name

    editor->showPage("MIXER");
    EXPECT_EQ(items(panel().directoryBox), juce::StringArray("Directory: All Multis"));
    EXPECT_EQ(items(panel().categoryBox), juce::StringArray("Category: All"));
    EXPECT_EQ(listed(), juce::StringArray("Set A", "Set B"));
    EXPECT_EQ(panel().cardText(), "Multis");
    panel().listBoxItemClicked(1, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0,
                                                    &panel(), &panel(), {}, {}, {}, 1, false));
    EXPECT_EQ(proc->multiName, "Set B");

    editor->showPage("LAYER A");
    EXPECT_EQ(listed(), juce::StringArray("alpha", "Beta", "Gamma"));
    EXPECT_EQ(panel().cardText(), "User");
}

TEST_F(PatchPanelTest, FiltersAreRestoredByTextAcrossPageChanges)
{
    addPatches({ { "One", "Pads" }, { "Two", "Keys" } });
    choose(panel().categoryBox, "Pads");
    EXPECT_EQ(listed(), juce::StringArray("One"));
    choose(panel().directoryBox, "User");
    choose(panel().categoryBox, "Keys");
    EXPECT_EQ(listed(), juce::StringArray("Two"));
    EXPECT_EQ(panel().cardText(), "User");
    editor->showPage("ARP");
    editor->showPage("MAIN");
    EXPECT_EQ(panel().directoryBox.getText(), "User");
    EXPECT_EQ(panel().categoryBox.getText(), "Keys");
    EXPECT_EQ(listed(), juce::StringArray("Two"));

    // A library that is gone leaves its text with no item chosen, and filters nothing.
    panel().directoryBox.setText("Gone Library", juce::dontSendNotification);
    editor->refreshAll();
    EXPECT_EQ(panel().directoryBox.getText(), "Gone Library");
    EXPECT_EQ(panel().directoryBox.getSelectedId(), 0);
    EXPECT_EQ(listed().size(), 1);  // the category filter still holds
}

TEST_F(PatchPanelTest, SearchRunsAfterTheLastKeystroke)
{
    addPatches({ { "Warm Dark Pad", "Pads" }, { "Warm Keys", "Keys" }, { "Dark Bass", "Bass" } });
    Mouse(panel().searchTab).click(5, 5);
    EXPECT_TRUE(panel().searchField.isVisible());
    EXPECT_EQ(panel().list.getY(), 328);
    panel().searchField.setText("warm dark", true);
    EXPECT_EQ(listed().size(), 3);  // not yet: 200 ms after the last key
    juce::MessageManager::getInstance()->runDispatchLoopUntil(400);
    EXPECT_EQ(listed(), juce::StringArray("Warm Dark Pad"));

    Mouse(panel().browseTab).click(5, 5);
    EXPECT_FALSE(panel().searchField.isVisible());
    EXPECT_EQ(listed().size(), 3);
    EXPECT_EQ(panel().list.getY(), 296);
}

TEST_F(PatchPanelTest, StepsFromThePatchThePartPlaysAndWraps)
{
    addPatches({ { "A1", "Pads" }, { "A2", "Pads" }, { "A3", "Pads" }, { "A4", "Pads" } });
    // Nothing current, nothing selected: Next is the first row, Previous the last.
    Mouse(panel().nextButton).click(5, 5);
    EXPECT_EQ(recordName(), "A1");
    panel().list.deselectAllRows();
    proc->partRecords[0].name = "none of them";
    Mouse(panel().previousButton).click(5, 5);
    EXPECT_EQ(recordName(), "A4");

    panel().list.deselectAllRows();
    proc->loadPatch(0, proc->library->findByName("A3"));
    Mouse(panel().nextButton).click(5, 5);
    EXPECT_EQ(recordName(), "A4");
    EXPECT_EQ(panel().list.getSelectedRow(), 3);
    Mouse(panel().nextButton).click(5, 5);
    EXPECT_EQ(recordName(), "A1");
    // The brand band's arrows step the same list.
    const auto box = editor->brandBand->patchBox;
    Mouse(*editor->brandBand).click(static_cast<float>(box.getRight() - 10), static_cast<float>(box.getBottom() - 4));
    EXPECT_EQ(recordName(), "A2");
    EXPECT_FLOAT_EQ(value(layerparam::shape), 0.3f);
}

TEST_F(PatchPanelTest, RandomRowAndEmptyLists)
{
    Mouse(panel().randomButton).click(5, 5);
    Mouse(panel().nextButton).click(5, 5);
    EXPECT_EQ(recordName(), "Init Patch");
    addPatches({ { "Only", "Pads" } });
    Mouse(panel().randomButton).click(5, 5);
    EXPECT_EQ(recordName(), "Only");
}

TEST_F(PatchPanelTest, RevertReloadsTheSavedPatchItCameFrom)
{
    addPatches({ { "Twin", "Pads" } }, 0.2f);
    addPatches({ { "Twin", "Keys" } }, 0.7f);
    const auto& entries = proc->library->entries();
    int keysTwin = -1;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        if (entries[static_cast<std::size_t>(i)].category == "Keys")
            keysTwin = i;
    ASSERT_GE(keysTwin, 0);
    proc->loadPatch(0, keysTwin);
    proc->uiSetParam(layerparam::shape, 0.95f);
    Mouse(panel().revertButton).click(5, 5);
    EXPECT_FLOAT_EQ(value(layerparam::shape), 0.7f);  // the Keys patch, not the first of that name

    proc->partRecords[0].name = "Not In The Library";
    proc->uiSetParam(layerparam::shape, 0.95f);
    Mouse(panel().revertButton).click(5, 5);
    EXPECT_FLOAT_EQ(value(layerparam::shape), 0.95f);
}

TEST_F(PatchPanelTest, MatchListsSimilarPatchesButNotItself)
{
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 45; ++i)
        many.push_back({ juce::String("P" + juce::String(i)).toStdString(), i % 2 == 0 ? "Pads" : "Keys" });
    addPatches(many);
    proc->loadPatch(0, proc->library->findByName("P7"));
    Mouse(panel().matchTab).click(5, 5);
    EXPECT_EQ(listed().size(), 40);
    EXPECT_FALSE(listed().contains("P7"));
}

TEST_F(PatchPanelTest, SortMenuOrdersTheList)
{
    addPatches({ { "b", "Zed" }, { "a", "Mid" }, { "c", "Alpha" } });
    panel().sortButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_TRUE(menus.isOpen());
    EXPECT_EQ(menus.target(), &panel().sortButton);
    EXPECT_EQ(menus.entries()[0].ticked, true);
    menus.chooseText("Category");
    EXPECT_EQ(panel().sortMode, 1);
    EXPECT_EQ(listed(), juce::StringArray("c", "a", "b"));
}

} // namespace
} // namespace orrery::test
