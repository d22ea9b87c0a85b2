// The SYSTEM page's frame, "Interface & Library" actions and "Host Automation" panel against a
// real processor: binding a control to an automation slot renames the host parameter and tells
// the host, the host's automation then moves the bound parameter, and the list unbinds slots.
#include "tests/ui/UiTestKit.h"
#include "tests/ui/pages/system/EngineDriver.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/pages/system/SystemPage.h"

#include "engine/audio/FlowCapture.h"
#include "engine/library/UserFolders.h"
#include "engine/patch/PatchFile.h"
#include "params/ParamIndex.h"

#include <functional>

namespace orrery::test {
namespace {

// Index of the global parameter that velCurveKnob edits. The tests use it to check which parameter
// a slot is bound to.
constexpr int kVelCurve = kGlobalBase + 11;

// The page is a member, so it is already built when the constructor body installs the callbacks in
// ctx; the tests rely on it reaching them when a button is clicked. zooms and refreshes are
// declared before page and so outlive it.
class SystemPageTest : public UiFixture {
protected:
    SystemPageTest()
    {
        // Records each request and also stores it in proc->zoom, because the zoom buttons light
        // from the stored value.
        ctx.setZoom = [this](float s) {
            zooms.push_back(s);
            proc->zoom = s;
        };
        // Only counts the call and redraws nothing, so a test that changes state behind the page
        // calls page.refresh() itself.
        ctx.refreshAll = [this] { ++refreshes; };
        page.setBounds(0, 0, 1100, 678);
    }
    // The list's own row component of a slot, which takes the clicks.
    juce::Component& slotRow(int slot)
    {
        // A ListBox keeps row components only for the rows around its visible part and reuses
        // them, so the child order says nothing about slots. Each child is looked up by its row
        // number, and the slot asked for must be in view.
        juce::ListBox& list = page.automationList.list;
        for (juce::Component* c : list.getViewport()->getViewedComponent()->getChildren())
            if (list.getRowNumberOfComponent(c) == slot)
                return *c;
        // A function that returns a reference cannot use ASSERT, so this records the failure and
        // hands back the list to let the test run on.
        ADD_FAILURE() << "no row component for slot " << slot;
        return list;
    }
    // Slots count from 0 but their names from 1: slot 4 is "Auto 5". The 100 is the longest name
    // accepted, ample for "Auto n: " plus a parameter name.
    juce::String slotName(int slot) { return proc->autoParams[static_cast<std::size_t>(slot)]->getName(100); }
    static juce::String name(int param) { return juce::String(ParamLayout::get().displayName(param)); }

    std::vector<float> zooms;
    int refreshes = 0;
    ui::SystemPage page { ctx };
};

TEST_F(SystemPageTest, PanelsAndControlsSitWhereTheLayoutPutsThem)
{
    using R = juce::Rectangle<int>;
    // The panels tile 1100 x 678 with margins and gaps of 6. Across: 6 + 300 + 6 = 312, 312 + 510
    // + 6 = 828, and 828 + 266 = 1094. Down the left column: 6 + 262 + 6 = 274, and 274 + 398 =
    // 672.
    EXPECT_EQ(page.globalPanel, R(6, 6, 300, 262));
    EXPECT_EQ(page.interfacePanel, R(6, 274, 300, 398));
    EXPECT_EQ(page.midiPanel, R(312, 6, 510, 666));
    EXPECT_EQ(page.automationPanel, R(828, 6, 266, 666));
    EXPECT_EQ(page.velocityView.getBounds(), R(166, 38, 130, 94));
    EXPECT_EQ(page.masterTuneKnob.getBounds(), R(16, 56, 72, 70));
    EXPECT_EQ(page.mpeToggle.getBounds(), R(111, 166, 89, 22));
    EXPECT_EQ(page.mpeBendBox.getBounds(), R(206, 154, 90, 34));
    EXPECT_EQ(page.mpeTextArea, R(16, 194, 280, 30));
    // The fourth of a row of 66 wide buttons with gaps of 4, starting at 16: 16 + 3 * 70 = 226.
    EXPECT_EQ(page.zoomButtons[3]->getBounds(), R(226, 316, 66, 24));
    EXPECT_EQ(page.rescanButton.getBounds(), R(168, 348, 62, 18));
    EXPECT_EQ(page.capturesPathArea, R(16, 416, 280, 26));
    EXPECT_EQ(page.statsArea, R(16, 462, 280, 46));
    EXPECT_EQ(page.versionArea, R(16, 618, 280, 18));
    EXPECT_EQ(page.versionText(), "Tessella 1.0.3");
    EXPECT_EQ(page.cpuArea, R(16, 640, 280, 22));
    EXPECT_EQ(page.profileBox.getBounds(), R(322, 50, 372, 24));
    EXPECT_EQ(page.learnedLabelArea, R(322, 174, 410, 20));
    EXPECT_EQ(page.mappingViewport.getBounds(), R(322, 216, 490, 412));
    EXPECT_EQ(page.cancelLearnButton.getBounds(), R(748, 637, 64, 20));
    EXPECT_EQ(page.clearAutomationButton.getBounds(), R(1026, 11, 60, 18));
    EXPECT_EQ(page.automationList.getBounds(), R(836, 34, 250, 598));
    EXPECT_EQ(page.automationNoteArea, R(836, 636, 250, 28));

}

// Squeezed pages: the derived sizes clamp at zero where the panels run out of room. At 150 x 150
// only "Global" has room and its rows shrink; at 700 x 300 the MIDI panel is 110 wide and
// "Interface & Library" 20 high; below 12 units every panel is empty.
TEST_F(SystemPageTest, ASqueezedPageClampsItsLayout)
{
    using R = juce::Rectangle<int>;
    // bounds is a function rather than a rectangle because the table is built before the page is
    // resized; it has to be read after each setBounds.
    struct Case {
        int w, h;
        const char* what;
        std::function<R()> bounds;
        R expected;
    };
    const auto of = [](juce::Component& c) { return [&c] { return c.getBounds(); }; };
    // Captures by reference, so it reads the page's own rectangle again on each call. A copy would
    // keep the layout of the 1100 x 678 page. Pass it only rectangles that outlive the table, not
    // temporaries.
    const auto area = [](const R& r) { return [&r] { return r; }; };
    // The MIDI panel gives way first: at 700 wide, the automation panel keeps 266 and starts at
    // 694 - 266 = 428, which leaves 428 - 6 - 312 = 110. In height, "Interface & Library" gets 300
    // - 12 - 262 - 6 = 20.
    const Case cases[] = {
        { 150, 150, "global", area(page.globalPanel), { 6, 6, 138, 138 } },
        { 150, 150, "interface", area(page.interfacePanel), { 6, 144, 138, 0 } },
        { 150, 150, "midi", area(page.midiPanel), { 144, 6, 0, 138 } },
        { 150, 150, "automation", area(page.automationPanel), { 144, 6, 0, 138 } },
        { 150, 150, "velocity curve", of(page.velocityView), { 16, 38, 118, 82 } },
        { 150, 150, "velocity label", area(page.velocityLabelArea), { 16, 122, 118, 12 } },
        { 150, 150, "tune knob", of(page.masterTuneKnob), { 16, 50, 0, 70 } },
        { 150, 150, "max voices", of(page.maxVoicesBox), { 16, 134, 35, 0 } },
        { 150, 150, "MPE toggle", of(page.mpeToggle), { 57, 146, 35, 0 } },
        { 150, 150, "MPE bend", of(page.mpeBendBox), { 98, 134, 36, 0 } },
        { 150, 150, "MPE text", area(page.mpeTextArea), { 16, 134, 118, 0 } },
        { 700, 300, "interface", area(page.interfacePanel), { 6, 274, 300, 20 } },
        { 700, 300, "midi", area(page.midiPanel), { 312, 6, 110, 288 } },
        { 700, 300, "automation", area(page.automationPanel), { 428, 6, 266, 288 } },
        { 700, 300, "zoom button", of(*page.zoomButtons[0]), { 16, 304, 66, 0 } },
        { 700, 300, "load", area(page.cpuArea), { 16, 304, 280, 0 } },
        { 700, 300, "APPLY PROFILE", of(page.applyProfileButton), { 322, 50, 90, 24 } },
        { 700, 300, "profile box", of(page.profileBox), { 322, 50, 0, 24 } },
        { 700, 300, "warning", of(page.profileWarning), { 322, 145, 90, 26 } },
        { 700, 300, "CLEAR ALL", of(page.clearMappingsButton), { 332, 175, 80, 18 } },
        { 700, 300, "learned label", area(page.learnedLabelArea), { 322, 174, 10, 20 } },
        { 700, 300, "list header", area(page.listHeaderArea), { 322, 198, 90, 18 } },
        { 700, 300, "mapping list", of(page.mappingViewport), { 322, 216, 90, 34 } },
        { 700, 300, "learn note", area(page.learnNoteArea), { 322, 254, 90, 30 } },
        { 700, 300, "CANCEL", of(page.cancelLearnButton), { 348, 259, 64, 20 } },
        { 700, 300, "automation list", of(page.automationList), { 436, 34, 250, 220 } },
        { 700, 300, "automation note", area(page.automationNoteArea), { 436, 258, 250, 28 } },
        { 10, 8, "global", area(page.globalPanel), { 6, 6, 0, 0 } },
        { 10, 8, "interface", area(page.interfacePanel), { 6, 6, 0, 0 } },
        { 10, 8, "midi", area(page.midiPanel), { 6, 6, 0, 0 } },
        { 10, 8, "automation", area(page.automationPanel), { 6, 6, 0, 0 } },
        { 10, 8, "automation list", of(page.automationList), { 14, 34, 0, 0 } },
        { 10, 8, "mapping list", of(page.mappingViewport), { 16, 36, 0, 0 } },
    };
    for (const Case& c : cases) {
        // Every row sets its own size, so a row can be added or moved without regard to its
        // neighbours.
        page.setBounds(0, 0, c.w, c.h);
        EXPECT_EQ(c.bounds(), c.expected) << c.w << " x " << c.h << ": " << c.what;
    }
}

TEST_F(SystemPageTest, AssigningAControlRenamesTheHostParameterAndHostAutomationMovesIt)
{
    // Runs the processor's audio side; host automation reaches the engine's parameter only when a
    // block is played.
    EngineDriver engine(*proc);
    EXPECT_EQ(slotName(0), "Auto 1");
    Mouse(page.velCurveKnob).click(30.0f, 30.0f, kRight);
    ASSERT_TRUE(menus.isOpen());
    menus.chooseText("Assign Host Automation");
    EXPECT_EQ(slotName(0), "Auto 1: " + name(kVelCurve));
    EXPECT_GE(host.parameterInfoRequests, 1);

    // The host automates the slot: the engine's parameter follows on the next block.
    BridgeParam& slot = *proc->autoParams[0];
    // The host speaks in normalised values from 0 to 1, so the expected value below is 0.75 mapped
    // through the parameter's own range.
    slot.setValueNotifyingHost(0.75f);
    engine.play({});
    EXPECT_FLOAT_EQ(value(kVelCurve), ParamLayout::get().def(kVelCurve).fromNormalised(0.75f));

    // The list shows the binding within ten ticks.
    for (int i = 0; i < 10; ++i)
        page.tick();
    // Equal hashes mean the page has noticed the current bindings and has no list update
    // outstanding.
    EXPECT_EQ(page.slotHash, page.automationList.slotHash());
    EXPECT_EQ(page.automationList.usedSlots(), 1);
    EXPECT_EQ(page.automationList.getTooltipForRow(0), name(kVelCurve));
    EXPECT_EQ(page.automationList.getTooltipForRow(1), "Unassigned - right-click any control > Assign Host Automation");
}

TEST_F(SystemPageTest, TheCrossUnbindsItsOwnSlot)
{
    const int tune = kGlobalBase + 8;
    bindAutomation(4, tune);
    bindAutomation(2, kVelCurve);
    bindAutomation(6, kVelCurve);  // the same parameter twice, as a foreign state can leave it
    page.refresh();
    // Empties the host's record so that the counts below come from the clicks alone.
    host.clear();

    Mouse(slotRow(2)).click(30.0f, 10.0f);  // on the name: nothing happens
    EXPECT_EQ(page.automationList.boundIndex(2), kVelCurve);

    // Measured from the visible row width, which leaves out a scroll bar, so the click lands 10
    // units inside the row's right edge.
    const float cross = static_cast<float>(page.automationList.list.getVisibleRowWidth() - 10);
    Mouse(slotRow(4)).click(cross, 10.0f);
    EXPECT_EQ(page.automationList.boundIndex(4), -1);
    EXPECT_EQ(slotName(4), "Auto 5");
    EXPECT_EQ(host.parameterInfoRequests, 1);
    EXPECT_EQ(notices[notices.size() - 1], "Removed host automation Auto 5 (" + name(tune) + ")");

    // Slots 2 and 6 hold the same parameter. Unbinding by parameter instead of by slot could take
    // slot 2 as well, or in place of slot 6.
    Mouse(slotRow(6)).click(cross, 10.0f);
    EXPECT_EQ(page.automationList.boundIndex(6), -1);
    EXPECT_EQ(page.automationList.boundIndex(2), kVelCurve);

    Mouse(slotRow(9)).click(cross, 10.0f);  // unbound: nothing to do
    // Still 2, one request each for slots 4 and 6; the click on an unbound row adds none.
    EXPECT_EQ(host.parameterInfoRequests, 2);
}

TEST_F(SystemPageTest, ClearAllUnbindsEverySlotAndTellsTheHostOncePerSlot)
{
    // With nothing bound, the button must leave the host alone.
    Mouse(page.clearAutomationButton).click(5.0f, 5.0f);
    EXPECT_EQ(host.parameterInfoRequests, 0);
    // Binds slots 0, 6, 12 and so on up to 54, sharing three parameters among them. The host must
    // hear 10 requests: not one per parameter, nor one for each of the 64 slots.
    for (int s = 0; s < 10; ++s)
        bindAutomation(s * 6, kGlobalBase + s % 3);
    Mouse(page.clearAutomationButton).click(5.0f, 5.0f);
    EXPECT_EQ(host.parameterInfoRequests, 10);
    EXPECT_EQ(page.automationList.usedSlots(), 0);
    for (int s = 0; s < 64; ++s)
        EXPECT_EQ(slotName(s), "Auto " + juce::String(s + 1));
}

TEST_F(SystemPageTest, ZoomButtonsFollowTheStoredZoom)
{
    struct Case {
        float stored;
        int lit;  // -1 none
    };
    // A stored zoom lights a button when it is close enough, not only when equal: 1.26 lights the
    // third, while 1.15 is too far from any. The 0.75 case comes last so that button 0 is lit
    // before the click below has to move the light to button 3.
    for (const Case c : { Case { 1.15f, -1 }, Case { 1.0f, 1 }, Case { 1.26f, 2 }, Case { 0.75f, 0 } }) {
        proc->zoom = c.stored;
        page.refresh();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(page.zoomButtons[static_cast<std::size_t>(i)]->on, i == c.lit) << c.stored << " " << i;
    }
    Mouse(*page.zoomButtons[3]).click(5.0f, 5.0f);
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_EQ(zooms[0], 1.5f);
    EXPECT_TRUE(page.zoomButtons[3]->on);
    EXPECT_FALSE(page.zoomButtons[0]->on);
}

TEST_F(SystemPageTest, LoadReadoutAndVelocityCurve)
{
    proc->multi.cpuLoad = 1.3f;
    proc->multi.voiceCount = 24;
    // The readout is smoothed from tick to tick, so it needs many ticks to settle on the new load.
    // A load above 1 is shown as it is, not capped at 100%.
    for (int i = 0; i < 200; ++i)
        page.tick();
    EXPECT_NEAR(page.cpuSmoothed, 1.3f, 0.001f);
    EXPECT_EQ(page.loadText(), "130.0%  24v");

    EXPECT_FLOAT_EQ(ui::VelocityCurveView::exponentFor(0.0f), 1.0f);
    // Zero gives a straight line. Used as a power on a velocity from 0 to 1, an exponent below 1
    // lifts the middle (0.5 to the power 0.354 is about 0.78) and one above 1 lowers it.
    EXPECT_NEAR(ui::VelocityCurveView::exponentFor(1.0f), 0.354f, 0.001f);
    EXPECT_GT(ui::VelocityCurveView::exponentFor(-1.0f), 1.0f);
}

TEST_F(SystemPageTest, RescanCountsTheWholeLibrary)
{
    const int before = proc->library->size();
    PatchData patch;
    patch.name = "Rescanned";
    // Written straight to disk, so the library does not count the file until the rescan. The test
    // stops here if saving fails, since the counts below would mean nothing.
    ASSERT_TRUE(PatchIO::saveToFile(patch, proc->multi, PatchIO::userPatchFolder().getChildFile("Rescanned.orrpatch")));
    Mouse(page.rescanButton).click(5.0f, 5.0f);
    EXPECT_EQ(proc->library->size(), before + 1);
    EXPECT_EQ(refreshes, 1);
    // The notice gives the library's total after the rescan, not the number of patches found new.
    EXPECT_EQ(notices[notices.size() - 1], "User library rescanned: " + juce::String(before + 1) + " patches");
}

// Uses the whole editor, where revealing a folder goes through the fixture's dialogs, which record
// the folder asked for.
class SystemPageInEditorTest : public EditorFixture {};

TEST_F(SystemPageInEditorTest, RevealShowsTheFoldersAndCreatesTheCapturesFolder)
{
    editor->showPage("SYSTEM");
    auto* page = dynamic_cast<ui::SystemPage*>(editor->page("SYSTEM"));
    ASSERT_NE(page, nullptr);
    const juce::File captures = FlowCapture::userFolder();
    (void) captures.deleteRecursively();
    Mouse(page->revealCapturesButton).click(5.0f, 5.0f);
    EXPECT_TRUE(captures.isDirectory());
    Mouse(page->revealUserButton).click(5.0f, 5.0f);
    // Stops the test before the entries are indexed if a reveal is missing; they are in click
    // order, captures first.
    ASSERT_EQ(dialogs.revealed.size(), 2);
    EXPECT_EQ(dialogs.revealed[0], captures);
    EXPECT_EQ(dialogs.revealed[1], PatchIO::userDataFolder());
}

} // namespace
} // namespace orrery::test
