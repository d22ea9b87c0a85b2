// The header bar: its readout and mode texts, the part, MULTI, SYSTEM and HW buttons, the multi
// name box with its arrows over the saved multis, and the utility menu.
#include "tests/ui/shell/EditorTestKit.h"
#include "tests/support/MessageLoop.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "params/ParamRead.h"
#include "ui/pages/mixer/MultiPage.h"

#include <thread>

namespace orrery::test {
namespace {

using TopBarTest = EditorFixture;

constexpr int kMasterVolume = kGlobalBase;

TEST_F(TopBarTest, ReadoutShowsPeakLoadAndVoices)
{
    struct Case {
        float left, right, load;
        int voices;
        const char* text;
    };
    const Case cases[] = {
        { 0.5f, 0.25f, 0.126f, 0, "OUT -6.0 dB   CPU 13%   VOICES 0" },
        { 0.0f, 0.0f, 0.125f, 3, "OUT -60.0 dB   CPU 12%   VOICES 3" },
        { 2.0f, 0.1f, 0.135f, 128, "OUT 6.0 dB   CPU 14%   VOICES 128" },
        { 1e-9f, 0.0f, 0.0f, 1, "OUT -60.0 dB   CPU 0%   VOICES 1" },
        { 0.9999f, 0.0f, 0.0f, 1, "OUT 0.0 dB   CPU 0%   VOICES 1" },  // -0.0009 dB: no "-0.0"
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::TopBar::readoutText(c.left, c.right, c.load, c.voices), c.text);

    proc->multi.outputPeakLeft.store(0.5f);
    proc->multi.cpuLoad.store(0.126f);
    proc->multi.voiceCount.store(7);
    EXPECT_EQ(editor->topBar->readoutText(), "OUT -6.0 dB   CPU 13%   VOICES 7");
}

TEST_F(TopBarTest, ModeTextListsTheActivePerformanceModes)
{
    EXPECT_EQ(editor->topBar->modeText(), "");
    proc->uiSetParam(kGlobalBase + 5, 1.0f);  // Focus Mode
    proc->uiSetParam(kGlobalBase + 9, 1.0f);  // MPE
    EXPECT_EQ(editor->topBar->modeText(), "MPE   FOCUS MODE");
    proc->uiSetParam(kGlobalBase + 7, 1.0f);  // Split Mode
    EXPECT_EQ(editor->topBar->modeText(), "MPE   FOCUS MODE   SPLIT MODE");
}

// The bar's own drawing, without its children (which would hide whatever lies under them).
juce::Image paintOf(ui::TopBar& bar)
{
    juce::Image image(juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
    juce::Graphics g(image);
    bar.paint(g);
    return image;
}

// The smallest rectangle holding every pixel where two paintings differ.
juce::Rectangle<int> differenceOf(const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> box;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                box = box.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : box.getUnion({ x, y, 1, 1 });
    return box;
}

// With MPE, Focus and Split on, the flags read in full where no control is.
TEST_F(TopBarTest, TheModeFlagsReadClearOfEveryControl)
{
    ui::TopBar& bar = *editor->topBar;
    const juce::Image off = paintOf(bar);
    proc->uiSetParam(kGlobalBase + 5, 1.0f);
    proc->uiSetParam(kGlobalBase + 7, 1.0f);
    proc->uiSetParam(kGlobalBase + 9, 1.0f);
    const juce::Rectangle<int> flags = differenceOf(off, paintOf(bar));
    ASSERT_FALSE(flags.isEmpty());
    EXPECT_TRUE(bar.getLocalBounds().contains(flags)) << flags.toString();
    for (juce::Component* child : bar.getChildren()) {
        if (!child->isVisible())
            continue;
        EXPECT_FALSE(child->getBounds().intersects(flags)) << flags.toString() << " over " << child->getBounds().toString();
    }
    EXPECT_FALSE(bar.multiBox.intersects(flags)) << flags.toString();

    // Readable: the whole text fits (no ellipsis), in type no smaller than the readout's.
    const juce::Font font = ui::TopBar::modeFont();
    EXPECT_LE(font.getStringWidthFloat(bar.modeText()), static_cast<float>(bar.modeArea.getWidth()));
    EXPECT_GE(font.getHeight(), 10.0f);
    EXPECT_GE(flags.getWidth(), juce::roundToInt(font.getStringWidthFloat(bar.modeText())) - 4);
}

// A long multi name ends in an ellipsis before the step arrows; a short one stays centred.
TEST_F(TopBarTest, TheMultiNameKeepsClearOfTheArrows)
{
    ui::TopBar& bar = *editor->topBar;
    const juce::Rectangle<int> box = bar.multiBox;
    proc->multiName = {};
    const juce::Image empty = paintOf(bar);

    proc->multiName = juce::String::repeatedString("Evening Set for the Long Tour ", 8);
    const juce::Rectangle<int> longName = differenceOf(empty, paintOf(bar));
    ASSERT_FALSE(longName.isEmpty());
    EXPECT_TRUE(box.contains(longName)) << longName.toString();
    // The arrows' left edge is 19 units in from the box's right edge; a few units of air stay.
    EXPECT_LE(longName.getRight(), box.getRight() - 22) << longName.toString();

    proc->multiName = "Live Set";
    const juce::Rectangle<int> shortName = differenceOf(empty, paintOf(bar));
    ASSERT_FALSE(shortName.isEmpty());
    EXPECT_NEAR(shortName.getCentreX(), box.getCentreX(), 3);
}

class MultiArrows : public EditorFixture {
protected:
    void saveMulti(const juce::String& name, float masterDb)
    {
        proc->uiSetParam(kMasterVolume, masterDb);
        ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords,
                                             PatchIO::userMultiFolder().getChildFile(name + ".orrmulti")));
    }
    // Upper or lower half of the arrow column at the right of the multi name box.
    void arrow(bool up)
    {
        const auto box = editor->topBar->multiBox;
        Mouse(*editor->topBar).click(static_cast<float>(box.getRight() - 10), static_cast<float>(up ? box.getY() + 3 : box.getBottom() - 3));
    }
    void menu(const juce::String& item)
    {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
    }
    void menuLoad(const juce::File& f)
    {
        menu("Load Multi...");
        dialogs.answerFile(f);
    }
};

TEST_F(MultiArrows, StepThroughTheSavedMultisAndWrapAround)
{
    arrow(false);
    EXPECT_EQ(editor->statusLine.getText(), "No saved multis yet - use Menu > Save Multi");
    EXPECT_EQ(proc->multiName, "New Multi");

    saveMulti("A", -10.0f);
    saveMulti("C", -30.0f);
    saveMulti("B", -20.0f);
    proc->uiSetParam(kMasterVolume, 0.0f);

    proc->multiName = "B";
    arrow(true);
    EXPECT_EQ(proc->multiName, "A");
    EXPECT_FLOAT_EQ(value(kMasterVolume), -10.0f);
    arrow(false);
    arrow(false);
    EXPECT_EQ(proc->multiName, "C");
    EXPECT_FLOAT_EQ(value(kMasterVolume), -30.0f);
    arrow(false);
    EXPECT_EQ(proc->multiName, "A");
    arrow(true);
    EXPECT_EQ(proc->multiName, "C");

    // A name that matches no file starts at the first, whichever arrow.
    for (const bool up : { true, false }) {
        proc->multiName = "Somewhere Else";
        arrow(up);
        EXPECT_EQ(proc->multiName, "A");
    }
    EXPECT_TRUE(proc->partRecords[0].values.empty());
}

// Two folders may hold multis of one name ("Live/Set", "Studio/Set"), and a multi file may have a
// twin whose extension is in capitals: the arrows go from file to file in path order, starting
// from the file the multi came from, whether the arrows, Load Multi (the utility menu's or
// MIXER's), the side panel or Save Multi gave it.
TEST_F(MultiArrows, StepFromFileToFileThroughMultisOfOneName)
{
    const juce::File folder = PatchIO::userMultiFolder();
    saveMulti("A", -10.0f);
    saveMulti("Live/Set", -20.0f);
    saveMulti("Studio/Set", -30.0f);
    saveMulti("X", -40.0f);
    proc->uiSetParam(kMasterVolume, -45.0f);
    ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords, folder.getChildFile("X.ORRMULTI")));
    saveMulti("Z", -50.0f);
    // In path order: A, Live/Set, Studio/Set, X.ORRMULTI, X.orrmulti, Z.
    const float down[] = { -20.0f, -30.0f, -45.0f, -40.0f, -50.0f, -10.0f };
    const float up[] = { -50.0f, -40.0f, -45.0f, -30.0f, -20.0f, -10.0f };

    const auto menuLoad = [this](const juce::File& f) { MultiArrows::menuLoad(f); };
    menuLoad(folder.getChildFile("A.orrmulti"));
    ASSERT_FLOAT_EQ(value(kMasterVolume), -10.0f);
    for (const float db : down) {
        arrow(false);
        EXPECT_FLOAT_EQ(value(kMasterVolume), db);
    }
    for (const float db : up) {
        arrow(true);
        EXPECT_FLOAT_EQ(value(kMasterVolume), db);
    }

    using Load = std::function<void(const juce::File&)>;
    const std::pair<const char*, Load> loads[] = {
        { "Load Multi...", menuLoad },
        { "LOAD MULTI...",
          [this](const juce::File& f) {
              editor->showPage("MIXER");
              dialogs.queuedFiles.push_back(f);
              Mouse(dynamic_cast<ui::MultiPage*>(editor->page("MIXER"))->loadMultiButton).click(10, 10);
          } },
        { "side panel",
          [this](const juce::File& f) {
              editor->showPage("MIXER");
              editor->patchPanel->loadRow(editor->patchPanel->multiFiles.indexOf(f));
          } },
        { "Save Multi...",
          [this](const juce::File& f) {
              proc->uiSetParam(kMasterVolume, -20.0f);  // Live/Set saved again as it was
              Mouse(editor->topBar->menuButton).click(5, 5);
              menus.chooseText("Save Multi...");
              dialogs.answerFile(f);
              dialogs.answerConfirm(1);
          } },
    };
    const juce::File live = folder.getChildFile("Live/Set.orrmulti");
    for (const auto& [what, load] : loads) {
        SCOPED_TRACE(what);
        for (const bool isUp : { true, false }) {
            proc->uiSetParam(kMasterVolume, 0.0f);
            load(live);
            ASSERT_EQ(proc->multiName, "Set");
            arrow(isUp);
            EXPECT_FLOAT_EQ(value(kMasterVolume), isUp ? -10.0f : -30.0f);
        }
    }
}

// The loaded multi's file deleted or renamed since: the arrows go on from where it stood, to the
// file before or after that place in path order, and pass over none.
TEST_F(MultiArrows, AfterTheLoadedFileIsDeletedOrRenamedTheArrowsStepFromWhereItStood)
{
    const juce::File folder = PatchIO::userMultiFolder();
    saveMulti("A", -10.0f);
    saveMulti("M", -30.0f);
    saveMulti("Studio/Set", -40.0f);
    saveMulti("Z", -50.0f);
    const juce::File live = folder.getChildFile("Live/Set.orrmulti");
    struct Case {
        const char* what;
        const char* renamedTo;  // in Live; null: deleted
        bool up;
        float db;  // the multi the arrow loads
    };
    const Case cases[] = {
        { "deleted, down", nullptr, false, -30.0f },        // M
        { "deleted, up", nullptr, true, -10.0f },           // A
        { "renamed before it, down", "Other", false, -30.0f },  // M
        { "renamed before it, up", "Other", true, -20.0f },     // Live/Other
        { "renamed after it, down", "Zed", false, -20.0f },     // Live/Zed
        { "renamed after it, up", "Zed", true, -10.0f },        // A
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(live.getParentDirectory().deleteRecursively());
        saveMulti("Live/Set", -20.0f);
        menuLoad(live);
        ASSERT_EQ(proc->multiFile, live);
        if (c.renamedTo != nullptr)
            ASSERT_TRUE(live.moveFileTo(live.getSiblingFile(juce::String(c.renamedTo) + ".orrmulti")));
        else
            ASSERT_TRUE(live.deleteFile());
        proc->uiSetParam(kMasterVolume, 0.0f);
        arrow(c.up);
        EXPECT_FLOAT_EQ(value(kMasterVolume), c.db);
    }
}

// Save Multi on a multi loaded from a subfolder proposes the file it came from: accepted, that
// file is replaced after one question that names its folder, no file of its name appears at the
// top, and the arrows go on from it. Once its folder is gone, the top of Multis is proposed.
TEST_F(MultiArrows, SaveMultiProposesTheFileTheMultiCameFrom)
{
    const juce::File folder = PatchIO::userMultiFolder();
    saveMulti("A", -10.0f);
    saveMulti("Live/Set", -20.0f);
    saveMulti("Studio/Set", -30.0f);
    const juce::File live = folder.getChildFile("Live/Set.orrmulti");
    const juce::File studio = folder.getChildFile("Studio/Set.orrmulti");
    juce::MemoryBlock studioBytes;
    ASSERT_TRUE(studio.loadFileAsData(studioBytes));

    menuLoad(live);
    proc->uiSetParam(kMasterVolume, -25.0f);
    menu("Save Multi...");
    ASSERT_EQ(dialogs.fileRequests.back().initial, live);
    dialogs.answerFile(dialogs.fileRequests.back().initial);
    EXPECT_EQ(dialogs.questions,
              juce::StringArray("Save Multi: \"Live/Set.orrmulti\" in \"Multis\" already exists. Replace it? [Replace/Cancel]"));
    dialogs.answerConfirm(1);
    EXPECT_FALSE(folder.getChildFile("Set.orrmulti").exists());
    juce::MemoryBlock after;
    ASSERT_TRUE(studio.loadFileAsData(after));
    EXPECT_EQ(after, studioBytes);
    editor->showPage("MIXER");
    EXPECT_EQ(editor->patchPanel->multiFiles, juce::Array<juce::File>({ folder.getChildFile("A.orrmulti"), live, studio }));

    arrow(false);
    EXPECT_FLOAT_EQ(value(kMasterVolume), -30.0f);
    arrow(true);
    EXPECT_FLOAT_EQ(value(kMasterVolume), -25.0f) << "the file written";

    ASSERT_TRUE(live.getParentDirectory().deleteRecursively());
    menu("Save Multi...");
    EXPECT_EQ(dialogs.fileRequests.back().initial, folder.getChildFile("Set.orrmulti"));
    dialogs.answerFile({});
}

// A state keeps the multi's file as its path in the user multi folder: after a host restores a
// state taken while "Live/Set" was loaded, the arrows and the side panel stand at "Live/Set", never
// at the file loaded in between, whichever thread restores, and Save Multi proposes "Live/Set". The
// path is taken as the folder scan takes the files it lists: through a link to a folder the multi
// folder lists already it names that folder's file; a state that names no file, or whose path
// leaves the multi folder (by "..", in full or through a link), names another multi, or reaches
// its folder by a detour, is placed at the last file of its name and proposed at the top of the
// multi folder. Answered as proposed, that save never reaches a file outside.
TEST_F(MultiArrows, AfterAHostRestoreTheArrowsAndSaveMultiGoFromTheRestoredMultisFile)
{
    const juce::File folder = PatchIO::userMultiFolder();
    saveMulti("A", -10.0f);
    saveMulti("Live/Set", -20.0f);
    saveMulti("Studio/Set", -30.0f);
    saveMulti("Z", -40.0f);
    // Beside the user folders, a file of the multi's name that is no multi; a link in the multi
    // folder to its folder (which the scan passes by), and one to "Live" (listed already).
    const juce::File outside = folders.root.getChildFile("Outside/Set.orrmulti");
    ASSERT_TRUE(outside.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(outside.replaceWithText("notes, not a multi"));
    ASSERT_TRUE(outside.getParentDirectory().createSymbolicLink(folder.getChildFile("Away"), true));
    ASSERT_TRUE(folder.getChildFile("Live").createSymbolicLink(folder.getChildFile("Alias"), true));

    menuLoad(folder.getChildFile("Live/Set.orrmulti"));
    juce::MemoryBlock kept;
    proc->getStateInformation(kept);
    const std::unique_ptr<juce::XmlElement> xml = juce::AudioProcessor::getXmlFromBinary(kept.getData(), static_cast<int>(kept.getSize()));
    ASSERT_NE(xml, nullptr);
    ASSERT_NE(xml->getChildByName("UI"), nullptr);
    EXPECT_EQ(xml->getChildByName("UI")->getStringAttribute("multiFile"), "Live/Set.orrmulti");

    struct Case {
        const char* what;
        const char* multiFile;  // the state's path; null: none
        int row;                // A, Live/Set, Studio/Set, Z
        float down;             // what the arrow down loads
        const char* proposed;   // where Save Multi proposes the multi, in the multi folder
    };
    const Case cases[] = {
        { "its own file", "Live/Set.orrmulti", 1, -30.0f, "Live/Set.orrmulti" },
        { "a link to its folder", "Alias/Set.orrmulti", 1, -30.0f, "Live/Set.orrmulti" },
        { "a state that names no file", nullptr, 2, -40.0f, "Set.orrmulti" },
        { "a path out of the folder", "../../Live/Set.orrmulti", 2, -40.0f, "Set.orrmulti" },
        { "a path out of the folder behind a folder", "Live/../../../../Outside/Set.orrmulti", 2, -40.0f, "Set.orrmulti" },
        { "a detour through a folder", "Live/../Set.orrmulti", 2, -40.0f, "Set.orrmulti" },
        { "a link out of the user folders", "Away/Set.orrmulti", 2, -40.0f, "Set.orrmulti" },
        { "a full path", "/tmp/Set.orrmulti", 2, -40.0f, "Set.orrmulti" },
        { "another multi's file", "A.orrmulti", 2, -40.0f, "Set.orrmulti" },
    };
    const auto stateNaming = [&](const char* multiFile) {
        if (multiFile != nullptr)
            xml->getChildByName("UI")->setAttribute("multiFile", multiFile);
        else
            xml->getChildByName("UI")->removeAttribute("multiFile");
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary(*xml, state);
        return state;
    };
    for (const Case& c : cases) {
        const juce::MemoryBlock state = stateNaming(c.multiFile);
        for (const bool hostThread : { false, true }) {
            SCOPED_TRACE(juce::String(c.what) + (hostThread ? ", restored on a host thread" : ", restored on the message thread"));
            menuLoad(folder.getChildFile("Studio/Set.orrmulti"));
            ASSERT_FLOAT_EQ(value(kMasterVolume), -30.0f);
            auto restore = [&] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); };
            if (hostThread)
                std::thread(restore).join();
            else
                restore();
            proc->timerCallback();
            ASSERT_FLOAT_EQ(value(kMasterVolume), -20.0f);

            menu("Save Multi...");
            ASSERT_FALSE(dialogs.fileRequests.empty());
            EXPECT_EQ(dialogs.fileRequests.back().initial.getFullPathName(), folder.getChildFile(c.proposed).getFullPathName());
            dialogs.answerFile({});

            editor->showPage("MIXER");
            EXPECT_EQ(editor->patchPanel->list.getSelectedRow(), c.row);
            arrow(false);
            EXPECT_FLOAT_EQ(value(kMasterVolume), c.down);
        }
    }

    // Saved as proposed after a restore that named the file outside, every question answered yes:
    // the outside file keeps its bytes, and the multi lands at the top of the multi folder, a new
    // file there that needs no question.
    const juce::MemoryBlock away = stateNaming("Away/Set.orrmulti");
    std::thread([&] { proc->setStateInformation(away.getData(), static_cast<int>(away.getSize())); }).join();
    proc->timerCallback();
    dialogs.questions.clear();
    menu("Save Multi...");
    ASSERT_FALSE(dialogs.fileRequests.empty());
    dialogs.answerFile(dialogs.fileRequests.back().initial);
    EXPECT_TRUE(dialogs.questions.isEmpty()) << dialogs.questions.joinIntoString("\n");
    if (!dialogs.questions.isEmpty())
        dialogs.answerConfirm(1);
    EXPECT_EQ(outside.loadFileAsString(), "notes, not a multi");
    EXPECT_TRUE(folder.getChildFile("Set.orrmulti").existsAsFile());
}

TEST_F(MultiArrows, AFileThatIsNoMultiIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(PatchIO::userMultiFolder().getChildFile("A.orrmulti").replaceWithText("<OrreryPatch name=\"x\"/>"));
    proc->uiSetParam(kMasterVolume, -5.0f);
    arrow(false);
    EXPECT_EQ(proc->multiName, "New Multi");
    EXPECT_FLOAT_EQ(value(kMasterVolume), -5.0f);
    EXPECT_TRUE(editor->statusLine.getText().contains("not a Tessella multi")) << editor->statusLine.getText();
}

TEST_F(MultiArrows, ThePlainBoxShowsTheMixer)
{
    editor->showPage("LAYER C");
    const auto box = editor->topBar->multiBox;
    Mouse(*editor->topBar).click(static_cast<float>(box.getX() + 40), static_cast<float>(box.getCentreY()));
    EXPECT_EQ(editor->currentPage, "MIXER");
}

TEST_F(TopBarTest, PartButtonsChooseThePartAndKeepOrLeaveThePage)
{
    auto press = [&](int i) { Mouse(*editor->topBar->partButtons[static_cast<std::size_t>(i)]).click(5, 5); };
    editor->showPage("SYSTEM");
    press(3);
    EXPECT_EQ(proc->editedPart.load(), 3);
    EXPECT_EQ(editor->currentPage, "MAIN");
    editor->showPage("LAYER B");
    press(6);
    EXPECT_EQ(proc->editedPart.load(), 6);
    EXPECT_EQ(editor->currentPage, "LAYER B");
    for (const char* page : { "MIXER", "MULTI FX", "LIVE", "STACK", "HELP" }) {
        editor->showPage(page);
        press(1);
        EXPECT_EQ(editor->currentPage, "MAIN") << page;
    }
}

// BROWSER is one click from the part's pages: the lit part button, or the side panel's browser
// button pressed again, returns to the part page BROWSER was entered from (MAIN when it was
// entered from elsewhere); another part button chooses that part and stays, so several parts can
// be filled from the browser. Entered through the side panel, the utility menu and the brand
// band; across the editor closing and opening again, and a restored session.
TEST_F(TopBarTest, BrowserLeadsBackToThePartPageItWasEnteredFrom)
{
    auto pressPart = [&](int i) { Mouse(*editor->topBar->partButtons[static_cast<std::size_t>(i)]).click(5, 5); };
    auto pressBrowser = [&] { Mouse(editor->patchPanel->browserButton).click(5, 5); };
    auto lit = [&] {
        int part = -1;
        for (int i = 0; i < 8; ++i)
            if (editor->topBar->partButtons[static_cast<std::size_t>(i)]->on)
                part = i;
        return part;
    };
    using Enter = std::function<void()>;
    const Enter panel = pressBrowser;
    const Enter menu = [&] {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText("Patch Browser");
    };
    const Enter band = [&] {
        const auto box = editor->brandBand->patchBox;
        Mouse(*editor->brandBand).click(static_cast<float>(box.getCentreX()), static_cast<float>(box.getCentreY()));
    };
    struct Case {
        const char* from;
        const Enter* enter;
        bool leaveByPartButton;
        const char* back;
    };
    const Case cases[] = {
        { "LAYER B", &panel, true, "LAYER B" }, { "ARP", &menu, false, "ARP" },   { "VORTEX", &band, true, "VORTEX" },
        { "MIXER", &panel, true, "MAIN" },      { "SYSTEM", &menu, false, "MAIN" }, { "HELP", &panel, true, "MAIN" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        editor->showPage(c.from);
        proc->editedPart.store(1);
        editor->refreshAll();
        (*c.enter)();
        ASSERT_EQ(editor->currentPage, "BROWSER");
        EXPECT_TRUE(editor->patchPanel->browserButton.on);
        EXPECT_EQ(lit(), 1);
        if (c.leaveByPartButton)
            pressPart(1);
        else
            pressBrowser();
        EXPECT_EQ(editor->currentPage, c.back);
        EXPECT_EQ(proc->editedPart.load(), 1);
        EXPECT_FALSE(editor->patchPanel->browserButton.on);
    }

    // Other part buttons fill part after part from BROWSER; the lit one then leads back.
    editor->showPage("LAYER C");
    pressBrowser();
    for (const int part : { 4, 6, 0 }) {
        pressPart(part);
        EXPECT_EQ(editor->currentPage, "BROWSER");
        EXPECT_EQ(proc->editedPart.load(), part);
        EXPECT_EQ(lit(), part);
    }
    // The editor closed and opened again on BROWSER still knows where it came from.
    reopen();
    ASSERT_EQ(editor->currentPage, "BROWSER");
    pressPart(0);
    EXPECT_EQ(editor->currentPage, "LAYER C");
    EXPECT_EQ(proc->editedPart.load(), 0);

    // A session restored on BROWSER was not entered from a page of this one: MAIN.
    editor->showPage("LAYER D");
    pressBrowser();
    juce::MemoryBlock state;
    proc->getStateInformation(state);
    proc->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    reopen();
    ASSERT_EQ(editor->currentPage, "BROWSER");
    pressBrowser();
    EXPECT_EQ(editor->currentPage, "MAIN");
}

TEST_F(TopBarTest, HighlightsFollowThePage)
{
    proc->editedPart.store(2);
    struct Case {
        const char* page;
        int lit;  // part button lit, -1 none
        bool multi, system;
    };
    for (const Case c : { Case { "STACK", -1, true, false }, Case { "SYSTEM", -1, false, true },
                          Case { "BROWSER", 2, false, false }, Case { "ARP", 2, false, false } }) {
        editor->showPage(c.page);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(editor->topBar->partButtons[static_cast<std::size_t>(i)]->on, i == c.lit) << c.page << " " << i;
        EXPECT_EQ(editor->topBar->multiButton.on, c.multi) << c.page;
        EXPECT_EQ(editor->topBar->systemButton.on, c.system) << c.page;
    }
}

TEST_F(TopBarTest, ButtonsShowPagesAndTheKeyboard)
{
    Mouse(editor->topBar->multiButton).click(5, 5);
    EXPECT_EQ(editor->currentPage, "MIXER");
    Mouse(editor->topBar->systemButton).click(5, 5);
    EXPECT_EQ(editor->currentPage, "SYSTEM");
    editor->showPage("MAIN");
    editor->topBar->hardwareButton.triggerClick();  // a click delivered as a message
    EXPECT_TRUE(dispatchUntil([&] { return editor->currentPage == "SYSTEM"; })) << editor->currentPage;

    EXPECT_EQ(editor->keyboard, nullptr);
    Mouse(editor->topBar->keyboardButton).click(5, 5);
    EXPECT_TRUE(proc->keyboardVisible);
    ASSERT_NE(editor->keyboard, nullptr);
    EXPECT_TRUE(editor->keyboard->isVisible());
    Mouse(editor->topBar->keyboardButton).click(5, 5);
    EXPECT_FALSE(proc->keyboardVisible);
    EXPECT_EQ(editor->keyboard, nullptr);
}

TEST_F(TopBarTest, UtilityMenuListsTheActionsAndTheirState)
{
    proc->editedPart.store(4);
    Mouse(editor->topBar->menuButton).click(5, 5);
    ASSERT_TRUE(menus.isOpen());
    const juce::StringArray expected { "Patch (Part 5)", "Save Patch As...", "Init Patch", "Import Patch File...",
                                       "Export Patch File...", "Copy Patch", "Paste Patch", "Multi", "Save Multi...",
                                       "Load Multi...", "Init Multi", "Tools", "Patch Browser", "Mod Matrix",
                                       "Show Keyboard", "Rescan User Patches", "Open User Folder", "---",
                                       "Reference Guide", "About Tessella" };
    EXPECT_EQ(menus.topLevel(), expected);
    const std::vector<std::pair<juce::String, int>> ids { { "Save Patch As...", 2 }, { "Init Patch", 1 },
                                                          { "Import Patch File...", 3 }, { "Export Patch File...", 4 },
                                                          { "Copy Patch", 5 }, { "Save Multi...", 11 },
                                                          { "Load Multi...", 12 }, { "Init Multi", 10 },
                                                          { "Patch Browser", 40 }, { "Mod Matrix", 41 },
                                                          { "Show Keyboard", 42 }, { "Rescan User Patches", 20 },
                                                          { "Open User Folder", 21 }, { "Reference Guide", 43 },
                                                          { "About Tessella", 30 } };
    for (const auto& [text, id] : ids)
        EXPECT_EQ(menus.idOf(text), id) << text;
    // Paste waits for a copy.
    bool pasteEnabled = true;
    for (juce::PopupMenu::MenuItemIterator it(menus.menu); it.next();)
        if (it.getItem().text == "Paste Patch")
            pasteEnabled = it.getItem().isEnabled;
    EXPECT_FALSE(pasteEnabled);
    menus.chooseText("Copy Patch");

    Mouse(editor->topBar->menuButton).click(5, 5);
    for (juce::PopupMenu::MenuItemIterator it(menus.menu); it.next();)
        if (it.getItem().text == "Paste Patch")
            pasteEnabled = it.getItem().isEnabled;
    EXPECT_TRUE(pasteEnabled);
    menus.chooseText("Show Keyboard");
    ASSERT_NE(editor->keyboard, nullptr);
    EXPECT_TRUE(editor->keyboard->isVisible());
    Mouse(editor->topBar->menuButton).click(5, 5);
    EXPECT_EQ(menus.idOf("Hide Keyboard"), 42);
    menus.dismiss();

    for (const auto& [item, page] : std::vector<std::pair<juce::String, juce::String>> {
             { "Mod Matrix", "MOD" }, { "Patch Browser", "BROWSER" }, { "Reference Guide", "HELP" } }) {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
        EXPECT_EQ(editor->currentPage, page);
    }
}

} // namespace
} // namespace orrery::test
