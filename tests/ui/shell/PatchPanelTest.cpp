// The side panel: its filters, list modes and rows on part and multi pages, stepping, the random
// row, revert, match and the sort menu, through its controls.
#include "tests/ui/shell/EditorTestKit.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchFile.h"
#include "engine/voice/LayerOffsets.h"
#include "factory/FactoryCategories.h"
#include "tests/support/SpecialFiles.h"
#include "ui/pages/browser/BrowserPage.h"

#include <chrono>
#include <tuple>

namespace orrery::test {
namespace {

constexpr int kMasterVolume = kGlobalBase;  // "Master Volume", dB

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
    // The multi, at this master volume, as Multis/<path>.orrmulti.
    void saveMulti(const char* path, float db)
    {
        proc->uiSetParam(kMasterVolume, db);
        ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords,
                                             PatchIO::userMultiFolder().getChildFile(juce::String(path) + ".orrmulti")));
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

    // Two user patches of one name, "Deep" in Pads (shape 0.2) and in Keys (shape 0.7); returns
    // the library index of the Keys one, which comes second.
    int twins()
    {
        addPatches({ { "Deep", "Pads" } }, 0.2f);
        addPatches({ { "Deep", "Keys" } }, 0.7f);
        return entryOf("Deep", "User", "Keys");
    }
    int entryOf(const std::string& name, const std::string& library, const std::string& category)
    {
        const auto& entries = proc->library->entries();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            const PatchData& p = entries[static_cast<std::size_t>(i)];
            if (p.name == name && p.library == library && p.category == category)
                return i;
        }
        ADD_FAILURE() << "no " << library << " / " << category << " / " << name;
        return 0;
    }
    juce::File userPatchFile(const char* path) { return PatchIO::userPatchFolder().getChildFile(path); }
    // Factory entries of their own, each with its own shape, ahead of the user patches.
    void factoryPatches(const std::vector<std::tuple<std::string, std::string, float>>& list)
    {
        std::vector<PatchData> factory;
        for (const auto& [name, category, shapeValue] : list)
            factory.push_back(makePatch(name, category, "Factory", {}, { { layerparam::shape, shapeValue } }));
        proc->library->setFactoryPatches(std::move(factory));
        proc->library->rescanUser();
        editor->refreshAll();
    }
    // Where a row paints its name (in the text colour) and its place (in the dimmer one), at zoom
    // 1.0 in the list's width.
    struct PaintedRow {
        int nameRight = -1, placeLeft = 0, placeRight = -1, placeTop = 0, placeBottom = -1;
    };
    PaintedRow paintRow(int row, int width)
    {
        juce::Image image(juce::Image::ARGB, width, 22, true);
        {
            juce::Graphics g(image);
            panel().paintListBoxItem(row, g, width, 22, false);
        }
        PaintedRow painted { -1, width, -1, 22, -1 };
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < width; ++x) {
                const juce::Colour c = image.getPixelAt(x, y);
                if (c.getAlpha() < 96)
                    continue;
                if (c.getRed() > 0xc0) {
                    painted.nameRight = std::max(painted.nameRight, x);
                } else {
                    painted.placeLeft = std::min(painted.placeLeft, x);
                    painted.placeRight = std::max(painted.placeRight, x);
                    painted.placeTop = std::min(painted.placeTop, y);
                    painted.placeBottom = std::max(painted.placeBottom, y);
                }
            }
        return painted;
    }
    // The place reads beside the name, clear of it, inside the row, in letters tall enough to read.
    void expectPlaceReadable(int row, int width)
    {
        const PaintedRow p = paintRow(row, width);
        ASSERT_GE(p.nameRight, 0);
        ASSERT_GE(p.placeRight, 0);
        EXPECT_GE(p.placeLeft - p.nameRight, 6) << "name and place apart";
        EXPECT_LE(p.placeRight, width - 4);
        EXPECT_GE(p.placeBottom - p.placeTop + 1, 8) << "the place's letters are tall enough to read";
    }
    // The row of the list that is selected, by its text ("" when none is).
    juce::String selectedText() { return panel().rowText(panel().list.getSelectedRow()); }
    // A click on a row of the list, where the row shows.
    void clickRow(int row)
    {
        ASSERT_GE(row, 0);
        panel().list.scrollToEnsureRowIsOnscreen(row);
        juce::Component* shown = panel().list.getComponentAt(panel().list.getRowPosition(row, true).getCentre());
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(panel().list.getRowNumberOfComponent(shown), row);
        Mouse(*shown).click(20.0f, 10.0f);
    }
    void key(int code) { panel().list.keyPressed(juce::KeyPress(code)); }
    void utility(const juce::String& item)
    {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
    }
    // Moves the part's sound away from its patch, then clicks Revert in the panel.
    void tweakAndRevert(int part = 0)
    {
        proc->uiSetParam(part * kParamsPerPart + layerparam::shape, 0.95f);
        Mouse(panel().revertButton).click(5, 5);
    }
    float shape(int part = 0) { return value(part * kParamsPerPart + layerparam::shape); }
    // A fresh processor given this one's state, as a host reopening the session does.
    std::unique_ptr<OrreryProcessor> reloadedSession()
    {
        juce::MemoryBlock state;
        proc->getStateInformation(state);
        return sessionFrom(state);
    }
    std::unique_ptr<OrreryProcessor> sessionFrom(const juce::MemoryBlock& state)
    {
        auto fresh = std::make_unique<OrreryProcessor>();
        fresh->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        return fresh;
    }
    // This processor's state as XML, and back.
    std::unique_ptr<juce::XmlElement> stateXml()
    {
        juce::MemoryBlock state;
        proc->getStateInformation(state);
        return juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    }
    static juce::XmlElement& partElement(juce::XmlElement& state, int part)
    {
        juce::XmlElement* found = state.getChildByName("OrreryMulti")->getChildByAttribute("index", juce::String(part));
        EXPECT_NE(found, nullptr);
        return *found;
    }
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
    // The editor's first tick refreshes every view, the search with them. It runs here, so while
    // the test waits for the panel's timer below the ticks have nothing to refresh and only that
    // timer can search.
    ticks(1);
    // Two edits of the text, each as the field's change message runs it: neither searches, each
    // leaves the search waiting 200 ms.
    for (const char* text : { "warm", "warm dark" }) {
        panel().searchField.setText(text, false);
        panel().searchField.onTextChange();
        EXPECT_EQ(listed().size(), 3) << text;
        EXPECT_EQ(panel().pendingSearchDelayMs(), 200) << text;
    }
    // The panel's timer runs the one search; the limit only turns a timer that never fires into a
    // failure.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (panel().pendingSearchDelayMs() != 0 && std::chrono::steady_clock::now() < limit)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(panel().pendingSearchDelayMs(), 0);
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

// After the list changes (a variation adds a row, a save adds another) the highlight sits on the
// part's patch, and Next, Previous and the list's own arrow keys step from it.
TEST_F(PatchPanelTest, TheHighlightFollowsThePartsPatchWhenTheListChanges)
{
    static constexpr FactoryPatches::Category kCategories[] = { &factory::addKeys, &factory::addCinematic };
    editor.reset();
    proc = std::make_unique<OrreryProcessor>(kCategories);
    reopen();
    clickRow(listed().indexOf("Bell Tine Ballad"));
    ASSERT_EQ(recordName(), "Bell Tine Ballad");
    EXPECT_EQ(selectedText(), "Bell Tine Ballad");

    Mouse(panel().varyButton).click(5, 5);
    menus.chooseText("Mild Variation");
    ASSERT_EQ(recordName(), "Bell Tine Ballad (Mild Variation)");
    EXPECT_EQ(selectedText(), "Bell Tine Ballad (Mild Variation)");

    utility("Save Patch As...");
    ASSERT_TRUE(dialogs.formOpen);
    ui::Dialogs::PatchForm filled = dialogs.form;
    filled.name = "Bass: Sub";
    filled.category = "Bass";
    dialogs.answerForm(1, filled);
    ASSERT_EQ(recordName(), "Bass: Sub");
    const int sub = listed().indexOf("Bass: Sub");
    EXPECT_EQ(panel().list.getSelectedRow(), sub);

    Mouse(panel().nextButton).click(5, 5);
    EXPECT_EQ(recordName(), listed()[sub + 1]);
    Mouse(panel().previousButton).click(5, 5);
    EXPECT_EQ(recordName(), "Bass: Sub");
    key(juce::KeyPress::downKey);
    key(juce::KeyPress::returnKey);
    EXPECT_EQ(recordName(), listed()[sub + 1]);
}

// A patch the editor did not load itself (a host's program change) moves the highlight at the next
// tick; a rescan keeps it on the part's patch; a patch that is not listed highlights nothing.
TEST_F(PatchPanelTest, AProgramChangeFromTheHostOrARescanMovesTheHighlight)
{
    addPatches({ { "A1", "Pads" }, { "A2", "Pads" }, { "A3", "Pads" }, { "A4", "Pads" }, { "A5", "Pads" } });
    clickRow(1);
    ASSERT_EQ(recordName(), "A2");
    ticks(1);  // the open editor at rest
    proc->setCurrentProgram(entryOf("A4", "User", "Pads"));
    ticks(1);
    EXPECT_EQ(selectedText(), "A4");
    Mouse(panel().previousButton).click(5, 5);
    EXPECT_EQ(recordName(), "A3");

    ASSERT_TRUE(userPatchFile("Pads/A1.orrpatch").deleteFile());
    utility("Rescan User Patches");
    EXPECT_EQ(selectedText(), "A3");
    Mouse(panel().nextButton).click(5, 5);
    EXPECT_EQ(recordName(), "A4");

    utility("Init Patch");
    EXPECT_EQ(panel().list.getSelectedRow(), -1);
    Mouse(panel().nextButton).click(5, 5);
    EXPECT_EQ(recordName(), "A2");
}

// The list shows the part's patch when the editor opens and when the part plays another patch;
// a rebuild of the list for the same patch (a page change) leaves it where the user scrolled.
TEST_F(PatchPanelTest, TheListScrollsToThePartsPatchOnlyWhenItIsAnotherPatch)
{
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 10; i < 70; ++i)
        many.push_back({ juce::String("P" + juce::String(i)).toStdString(), "Pads" });
    addPatches(many);
    proc->loadPatch(0, entryOf("P60", "User", "Pads"));
    reopen();
    auto inView = [&](int row) {
        const auto at = panel().list.getRowPosition(row, true);
        return at.getY() >= 0 && at.getBottom() <= panel().list.getHeight();
    };
    EXPECT_EQ(selectedText(), "P60");
    EXPECT_TRUE(inView(50));

    panel().list.scrollToEnsureRowIsOnscreen(0);
    editor->showPage("LAYER A");
    EXPECT_TRUE(inView(0));
    EXPECT_FALSE(inView(50));

    proc->setCurrentProgram(entryOf("P45", "User", "Pads"));
    ticks(1);
    EXPECT_EQ(selectedText(), "P45");
    EXPECT_TRUE(inView(35));
}

// On the multi pages the highlight sits on the multi loaded, also when another file joins the list.
TEST_F(PatchPanelTest, OnMultiPagesTheHighlightSitsOnTheMultiLoaded)
{
    auto saveMulti = [&](const char* name) {
        ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords,
                                             PatchIO::userMultiFolder().getChildFile(juce::String(name) + ".orrmulti")));
    };
    saveMulti("Set A");
    saveMulti("Set C");
    editor->showPage("MIXER");
    clickRow(1);
    ASSERT_EQ(proc->multiName, "Set C");
    saveMulti("Set B");
    editor->refreshAll();
    EXPECT_EQ(selectedText(), "Set C");
    Mouse(panel().previousButton).click(5, 5);
    EXPECT_EQ(proc->multiName, "Set B");
}

// Two folders may hold multis of one name: the highlight, the painted row and Next / Previous
// follow the file the multi was loaded from, not the first file of its name.
TEST_F(PatchPanelTest, OnMultiPagesMultisOfOneNameAreSteppedFileByFile)
{
    saveMulti("A", -10.0f);
    saveMulti("Live/Set", -20.0f);
    saveMulti("Studio/Set", -30.0f);
    saveMulti("Z", -40.0f);
    editor->showPage("MIXER");
    ASSERT_EQ(listed(), juce::StringArray("A", "Set", "Set", "Z"));

    clickRow(2);
    ASSERT_FLOAT_EQ(value(kMasterVolume), -30.0f);
    editor->refreshAll();
    EXPECT_EQ(panel().list.getSelectedRow(), 2);
    for (int row = 0; row < 4; ++row) {
        juce::Image image(juce::Image::ARGB, 276, 22, true);
        {
            juce::Graphics g(image);
            panel().paintListBoxItem(row, g, 276, 22, false);
        }
        EXPECT_EQ(image.getPixelAt(5, 1), row == 2 ? juce::Colour(0xff2f3b9a) : juce::Colour()) << "row " << row;
    }
    Mouse(panel().nextButton).click(5, 5);
    EXPECT_FLOAT_EQ(value(kMasterVolume), -40.0f);
    Mouse(panel().previousButton).click(5, 5);
    EXPECT_FLOAT_EQ(value(kMasterVolume), -30.0f);
    Mouse(panel().previousButton).click(5, 5);
    EXPECT_FLOAT_EQ(value(kMasterVolume), -20.0f);
    Mouse(panel().previousButton).click(5, 5);
    EXPECT_FLOAT_EQ(value(kMasterVolume), -10.0f);
}

// The multi's file deleted since it was loaded: no other file of its name is taken for it, and
// Next / Previous go on from where it stood.
TEST_F(PatchPanelTest, OnMultiPagesAMultiWhoseFileIsGoneStepsFromWhereItStood)
{
    saveMulti("A", -10.0f);
    saveMulti("M", -30.0f);
    saveMulti("Studio/Set", -40.0f);
    saveMulti("Z", -50.0f);
    editor->showPage("MIXER");
    for (const bool next : { true, false }) {
        SCOPED_TRACE(next ? "Next" : "Previous");
        saveMulti("Live/Set", -20.0f);
        editor->refreshAll();
        clickRow(1);
        ASSERT_FLOAT_EQ(value(kMasterVolume), -20.0f);
        ASSERT_TRUE(PatchIO::userMultiFolder().getChildFile("Live/Set.orrmulti").deleteFile());
        editor->refreshAll();
        EXPECT_EQ(listed(), juce::StringArray("A", "M", "Set", "Z"));
        EXPECT_EQ(panel().list.getSelectedRow(), -1);
        Mouse(next ? panel().nextButton : panel().previousButton).click(5, 5);
        EXPECT_FLOAT_EQ(value(kMasterVolume), next ? -30.0f : -10.0f);
    }
}

// Multis of one name show where each lies, right of the name: the folder below Multis, and an
// extension spelled otherwise. At zoom 1.0 it reads in its own colour at a legible size, clear of
// the name however long the name is.
TEST_F(PatchPanelTest, OnMultiPagesMultisOfOneNameShowWhereTheyLie)
{
    const juce::String longName = "Evening Set for the Long Tour with Strings";
    const juce::StringArray paths { "A.orrmulti", "Live/Set.orrmulti", "Live/" + longName + ".orrmulti",
                                    "Studio/Old/Set.orrmulti", "X.orrmulti", "X.ORRMULTI" };
    for (const juce::String& path : paths)
        ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords, PatchIO::userMultiFolder().getChildFile(path)));
    editor->showPage("MIXER");
    const juce::StringArray names { "A", longName, "Set", "Set", "X", "X" };
    ASSERT_EQ(listed(), names);
    const juce::StringArray places { "", "Live", "Live", "Studio/Old", ".ORRMULTI", "" };
    const int width = panel().list.getVisibleRowWidth();
    ASSERT_GE(width, 250);
    for (int row = 0; row < places.size(); ++row) {
        SCOPED_TRACE(listed()[row]);
        EXPECT_EQ(panel().rowPlace(row), places[row]);
        if (places[row].isNotEmpty())
            expectPlaceReadable(row, width);
    }
}

// Patches of one name show where each lies, as multis do: a factory patch its library and
// category, a user file its folder below Patches (its path when the file is named otherwise than
// the patch, the extension when it is spelled otherwise). Beside a short name a long place reads
// whole, past half the row. A name no other row of the list has reads alone, also once a filter
// leaves one patch of a shared name.
TEST_F(PatchPanelTest, PatchesOfOneNameShowWhereTheyLie)
{
    factoryPatches({ { "Lead", "Leads", 0.1f }, { "Bass", "Basses", 0.2f } });
    const std::pair<const char*, const char*> files[] = {
        { "Lead", "Keys/Lead.orrpatch" },
        { "Lead", "Leads/Lead.orrpatch" },
        { "Lead", "Keys/Lead copy.orrpatch" },
        { "Lead", "Keys/Lead.ORRPATCH" },
        { "Lead", "Leads/Winter Archive 2019 on Tour/Lead.orrpatch" },
        { "Pad", "Pads/Pad.orrpatch" },
    };
    for (const auto& [name, path] : files) {
        PatchData p;
        p.name = name;
        p.category = juce::String(path).upToFirstOccurrenceOf("/", false, false).toStdString();
        ASSERT_TRUE(PatchIO::saveToFile(p, proc->multi, userPatchFile(path)));
    }
    proc->library->rescanUser();
    editor->showPage("MAIN");
    editor->refreshAll();

    const auto shown = [this] {
        juce::StringArray rows;
        for (int r = 0; r < panel().getNumRows(); ++r)
            rows.add(panel().rowText(r) + " | " + panel().rowPlace(r));
        rows.sort(false);
        return rows.joinIntoString(", ");
    };
    EXPECT_EQ(shown(), juce::String("Bass | , Lead | Factory / Leads, Lead | Keys, Lead | Keys  .ORRPATCH, "
                                    "Lead | Keys/Lead copy.orrpatch, Lead | Leads, Lead | Leads/Winter Archive 2019 on Tour, "
                                    "Pad | "));
    const int width = panel().list.getVisibleRowWidth();
    for (int row = 0; row < panel().getNumRows(); ++row)
        if (const juce::String place = panel().rowPlace(row); place.isNotEmpty()) {
            SCOPED_TRACE(place);
            expectPlaceReadable(row, width);
            if (place == "Leads/Winter Archive 2019 on Tour") {
                const PaintedRow painted = paintRow(row, width);
                EXPECT_GT(painted.placeRight - painted.placeLeft, width / 2) << "the place is cut short";
            }
        }

    choose(panel().directoryBox, "Factory");
    EXPECT_EQ(shown(), juce::String("Bass | , Lead | "));
}

// Of two patches named alike, only the one the part plays is painted as the part's patch.
TEST_F(PatchPanelTest, OnlyThePartsOwnPatchIsHighlightedAmongPatchesOfItsName)
{
    proc->loadPatch(0, twins());
    ticks(1);
    ASSERT_EQ(listed(), juce::StringArray("Deep", "Deep"));
    for (int row = 0; row < 2; ++row) {
        juce::Image image(juce::Image::ARGB, 276, 22, true);
        {
            juce::Graphics g(image);
            panel().paintListBoxItem(row, g, 276, 22, panel().list.isRowSelected(row));
        }
        const bool keys = panel().rows[static_cast<std::size_t>(row)] == entryOf("Deep", "User", "Keys");
        EXPECT_EQ(image.getPixelAt(5, 1), keys ? juce::Colour(0xff2f3b9a) : juce::Colour()) << "row " << row;
    }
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

TEST_F(PatchPanelTest, RevertReloadsThePartsOwnFileOrNothing)
{
    factoryPatches({ { "Deep", "Keys", 0.5f } });
    const int keys = twins();
    proc->loadPatch(0, keys);
    tweakAndRevert();
    EXPECT_FLOAT_EQ(shape(), 0.7f);  // the Keys patch, not the first of that name

    // Its file deleted and the library rescanned: the Pads "Deep" and then the factory "Deep" are
    // other patches, never stand-ins.
    ASSERT_TRUE(userPatchFile("Keys/Deep.orrpatch").deleteFile());
    utility("Rescan User Patches");
    tweakAndRevert();
    EXPECT_FLOAT_EQ(shape(), 0.95f);
    EXPECT_EQ(editor->statusLine.getText(), "Nothing to revert to: the saved file of \"Deep\" is gone");
    ASSERT_TRUE(userPatchFile("Pads/Deep.orrpatch").deleteFile());
    utility("Rescan User Patches");
    editor->notify({});
    tweakAndRevert();
    EXPECT_FLOAT_EQ(shape(), 0.95f);
    EXPECT_EQ(editor->statusLine.getText(), "Nothing to revert to: the saved file of \"Deep\" is gone");
    EXPECT_EQ(proc->partRecords[0].category, "Keys");
    EXPECT_EQ(proc->partRecords[0].library, "User");
}

// A part's record without a file (factory patches, parts of older files) reverts to the one patch
// of its name, library and category, or to nothing, saying why.
TEST_F(PatchPanelTest, RevertWithoutAFileTakesTheOnlyPatchOfItsNameLibraryAndCategory)
{
    factoryPatches({ { "Deep", "Keys", 0.5f }, { "Deep", "Pads", 0.6f }, { "Dup", "Keys", 0.1f }, { "Dup", "Keys", 0.2f } });
    struct Case {
        const char* what;
        int load;                // factory entry loaded
        const char* renamedTo;   // the record's name changed afterwards, or null
        float shapeAfter;
        const char* status;
    };
    const Case cases[] = {
        { "the Pads \"Deep\", not the first of its name", 1, nullptr, 0.6f, "" },
        { "two patches of one name, library and category", 3, nullptr, 0.95f,
          "Nothing to revert to: 2 patches are named \"Dup\" in Factory / Keys" },
        { "a name that is not in the library", 0, "Not In The Library", 0.95f,
          "Nothing to revert to: no patch named \"Not In The Library\" in Factory / Keys" },
    };
    for (const Case& c : cases) {
        editor->notify({});
        proc->loadPatch(0, c.load);
        ASSERT_TRUE(proc->partRecords[0].filePath.empty());
        if (c.renamedTo != nullptr)
            proc->partRecords[0].name = c.renamedTo;
        tweakAndRevert();
        EXPECT_FLOAT_EQ(shape(), c.shapeAfter) << c.what;
        EXPECT_EQ(editor->statusLine.getText(), c.status) << c.what;
    }
}

TEST_F(PatchPanelTest, RevertAfterAPasteReloadsThePatchThatWasCopied)
{
    proc->loadPatch(0, twins());
    utility("Copy Patch");
    proc->editedPart.store(2);
    utility("Paste Patch");
    EXPECT_FLOAT_EQ(shape(2), 0.7f);
    tweakAndRevert(2);
    EXPECT_FLOAT_EQ(shape(2), 0.7f);
}

TEST_F(PatchPanelTest, RevertAfterAMultiLoadReloadsThePatchThePartHad)
{
    proc->loadPatch(0, twins());
    const juce::File file = PatchIO::userMultiFolder().getChildFile("Set.orrmulti");
    dialogs.queuedFiles.push_back(file);
    utility("Save Multi...");
    utility("Init Multi");
    EXPECT_EQ(recordName(), "Init Patch");
    dialogs.queuedFiles.push_back(file);
    utility("Load Multi...");
    EXPECT_EQ(recordName(), "Deep");
    tweakAndRevert();
    EXPECT_FLOAT_EQ(shape(), 0.7f);
}

// A session keeps the path of the part's patch file relative to the user patch folder, so it
// opens on another machine or account; a path it holds reloads that file or nothing.
TEST_F(PatchPanelTest, RevertAfterASessionReloadFollowsThePathTheSessionKeeps)
{
    proc->loadPatch(0, twins());
    const std::unique_ptr<juce::XmlElement> state = stateXml();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(partElement(*state, 0).getStringAttribute("path"), "Keys/Deep.orrpatch") << "no home folder in a project";

    struct Case {
        const char* what;
        juce::String path;  // empty: the part element has none
        float shapeAfter;
        const char* status;
    };
    const Case cases[] = {
        { "as written: relative to this user's patch folder", "Keys/Deep.orrpatch", 0.7f, "" },
        { "an older state: the full path of the file here", userPatchFile("Keys/Deep.orrpatch").getFullPathName(), 0.7f, "" },
        { "a state from another machine: its path is not here",
          "/Users/ann/Library/Application Support/Tessella/Patches/Keys/Deep.orrpatch", 0.95f,
          "Nothing to revert to: the saved file of \"Deep\" is gone" },
        { "an older state with no path: the one \"Deep\" of User / Keys", "", 0.7f, "" },
    };
    for (const Case& c : cases) {
        juce::XmlElement edited(*state);
        if (c.path.isEmpty())
            partElement(edited, 0).removeAttribute("path");
        else
            partElement(edited, 0).setAttribute("path", c.path);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(edited, block);
        std::unique_ptr<OrreryProcessor> fresh = sessionFrom(block);
        ui::OrreryEditor view(*fresh);
        ASSERT_EQ(fresh->partRecords[0].name, "Deep") << c.what;
        fresh->uiSetParam(layerparam::shape, 0.95f);
        Mouse(view.patchPanel->revertButton).click(5, 5);
        EXPECT_FLOAT_EQ(loadParam(fresh->multi.params, layerparam::shape), c.shapeAfter) << c.what;
        EXPECT_EQ(view.statusLine.getText(), c.status) << c.what;
    }
}

// A session may name anything as a part's file: a FIFO (opening it waits for a writer), a device
// that never ends (/dev/zero, named directly, through "../" or by a link in the patch folder) or
// a folder. Revert refuses each at once, without opening it, and the part keeps its sound.
TEST_F(PatchPanelTest, RevertRefusesAPathThatNamesNoRegularFileWithoutOpeningIt)
{
    proc->loadPatch(0, twins());
    const std::unique_ptr<juce::XmlElement> state = stateXml();
    ASSERT_NE(state, nullptr);
    // Behind the FIFO waits a patch of the part's own name, so code that opened it would load it.
    const PatchData fed = makePatch("Deep", "Keys", "User", {}, { { layerparam::shape, 0.1f } });
    FeedingFifo fifo(userPatchFile("Keys/Fifo.orrpatch"), PatchIO::toXml(fed, proc->multi)->toString().toStdString());
    ASSERT_TRUE(fifo.exists());
    ASSERT_TRUE(linkTo(userPatchFile("Keys/Zero.orrpatch"), "/dev/zero"));
    ASSERT_TRUE(userPatchFile("Keys/Folder.orrpatch").createDirectory());
    const juce::String upToZero = juce::File("/dev/zero").getRelativePathFrom(PatchIO::userPatchFolder());
    ASSERT_TRUE(upToZero.startsWith("../")) << upToZero;

    const std::pair<const char*, juce::String> cases[] = {
        { "a FIFO", "Keys/Fifo.orrpatch" },
        { "a link to a character device", "Keys/Zero.orrpatch" },
        { "a character device by its full path", "/dev/zero" },
        { "a character device through ../", upToZero },
        { "a folder", "Keys/Folder.orrpatch" },
    };
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        juce::XmlElement edited(*state);
        partElement(edited, 0).setAttribute("path", path);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(edited, block);
        std::unique_ptr<OrreryProcessor> fresh = sessionFrom(block);
        ui::OrreryEditor view(*fresh);
        fresh->uiSetParam(layerparam::shape, 0.95f);
        Mouse(view.patchPanel->revertButton).click(5, 5);
        EXPECT_FLOAT_EQ(loadParam(fresh->multi.params, layerparam::shape), 0.95f);
        EXPECT_EQ(view.statusLine.getText(), "Nothing to revert to: the saved file of \"Deep\" cannot be read");
        EXPECT_EQ(fresh->partRecords[0].name, "Deep");
    }
    EXPECT_FALSE(fifo.wasOpened());
}

// "~" in a kept path is a folder name like any other: the path lies in the user patch folder,
// wherever the session was made, and never reaches into this user's home folder.
TEST_F(PatchPanelTest, AKeptPathBeginningWithATildeLiesInTheUserPatchFolderNotTheHomeFolder)
{
    proc->loadPatch(0, twins());
    const std::unique_ptr<juce::XmlElement> state = stateXml();
    ASSERT_NE(state, nullptr);
    ScopedHome home(folders.root.getChildFile("home"));
    // The same relative path under the home folder (shape 0.2) and under "~" in the patch folder (0.4).
    const juce::File inHome = folders.root.getChildFile("home/Keys/Deep.orrpatch");
    const juce::File inPatches(PatchIO::userPatchFolder().getFullPathName() + "/~/Keys/Deep.orrpatch");
    ASSERT_TRUE(PatchIO::saveToFile(makePatch("Deep", "Keys", "User", {}, { { layerparam::shape, 0.2f } }), proc->multi, inHome));
    ASSERT_TRUE(
        PatchIO::saveToFile(makePatch("Deep", "Keys", "User", {}, { { layerparam::shape, 0.4f } }), proc->multi, inPatches));

    juce::XmlElement edited(*state);
    partElement(edited, 0).setAttribute("path", "~/Keys/Deep.orrpatch");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(edited, block);
    std::unique_ptr<OrreryProcessor> fresh = sessionFrom(block);
    EXPECT_EQ(juce::File(juce::String::fromUTF8(fresh->partRecords[0].filePath.c_str())), inPatches);
    {
        ui::OrreryEditor view(*fresh);
        fresh->uiSetParam(layerparam::shape, 0.95f);
        Mouse(view.patchPanel->revertButton).click(5, 5);
        EXPECT_FLOAT_EQ(loadParam(fresh->multi.params, layerparam::shape), 0.4f);
    }
    // Saved again, the session keeps the path as it was given.
    juce::MemoryBlock again;
    fresh->getStateInformation(again);
    const std::unique_ptr<juce::XmlElement> resaved
        = juce::AudioProcessor::getXmlFromBinary(again.getData(), static_cast<int>(again.getSize()));
    ASSERT_NE(resaved, nullptr);
    EXPECT_EQ(partElement(*resaved, 0).getStringAttribute("path"), "~/Keys/Deep.orrpatch");

    // Gone from the patch folder: the home folder's file of that path is no stand-in.
    ASSERT_TRUE(inPatches.deleteFile());
    ui::OrreryEditor view(*fresh);
    fresh->uiSetParam(layerparam::shape, 0.95f);
    Mouse(view.patchPanel->revertButton).click(5, 5);
    EXPECT_FLOAT_EQ(loadParam(fresh->multi.params, layerparam::shape), 0.95f);
    EXPECT_EQ(view.statusLine.getText(), "Nothing to revert to: the saved file of \"Deep\" is gone");
}

TEST_F(PatchPanelTest, TheLockButtonShowsTheLockOfTheSessionAndOfEveryRefresh)
{
    proc->soundLock.env = true;
    std::unique_ptr<OrreryProcessor> fresh = reloadedSession();
    ASSERT_TRUE(fresh->soundLock.env);
    ui::OrreryEditor view(*fresh);
    EXPECT_TRUE(view.patchPanel->lockButton.on);

    // A lock changed outside the panel (the BROWSER page's lock toggles) shows at the next refresh.
    fresh->soundLock = SoundLock {};
    view.refreshAll();
    EXPECT_FALSE(view.patchPanel->lockButton.on);
    fresh->soundLock.vortex = true;
    view.refreshAll();
    EXPECT_TRUE(view.patchPanel->lockButton.on);
}

// The patch lock lives in the processor alone: the side panel's lock button and the BROWSER page's
// switches show it within a tick, whichever of them set it.
TEST_F(PatchPanelTest, TheLockButtonAndTheBrowserSwitchesShowOneLock)
{
    editor->showPage("BROWSER");
    auto& browser = dynamic_cast<ui::BrowserPage&>(*editor->page("BROWSER"));
    ticks(1);
    Mouse(*browser.lockToggles[2]).click(5.0f, 5.0f);  // ENVELOPES
    ASSERT_TRUE(proc->soundLock.env);
    ticks(1);
    EXPECT_TRUE(panel().lockButton.on);

    Mouse(panel().lockButton).click(5, 5);
    menus.chooseText("Filters");
    ASSERT_TRUE(proc->soundLock.filt);
    EXPECT_FALSE(browser.lockToggles[1]->shown);
    ticks(1);
    EXPECT_TRUE(browser.lockToggles[1]->shown);

    Mouse(browser.unlockButton).click(10.0f, 10.0f);
    ticks(1);
    EXPECT_FALSE(panel().lockButton.on);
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
    Mouse(panel().sortButton).click(5, 5);
    ASSERT_TRUE(menus.isOpen());
    EXPECT_EQ(menus.target(), &panel().sortButton);
    EXPECT_EQ(menus.entries()[0].ticked, true);
    menus.chooseText("Category");
    EXPECT_EQ(panel().sortMode, 1);
    EXPECT_EQ(listed(), juce::StringArray("c", "a", "b"));
}

} // namespace
} // namespace orrery::test
