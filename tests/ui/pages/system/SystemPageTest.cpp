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

namespace orrery::test {
namespace {

constexpr int kVelCurve = kGlobalBase + 11;

class SystemPageTest : public UiFixture {
protected:
    SystemPageTest()
    {
        ctx.setZoom = [this](float s) {
            zooms.push_back(s);
            proc->zoom = s;
        };
        ctx.refreshAll = [this] { ++refreshes; };
        page.setBounds(0, 0, 1100, 678);
    }
    // The list's own row component of a slot, which takes the clicks.
    juce::Component& slotRow(int slot)
    {
        juce::ListBox& list = page.automationList.list;
        for (juce::Component* c : list.getViewport()->getViewedComponent()->getChildren())
            if (list.getRowNumberOfComponent(c) == slot)
                return *c;
        ADD_FAILURE() << "no row component for slot " << slot;
        return list;
    }
    juce::String slotName(int slot) { return proc->autoParams[static_cast<std::size_t>(slot)]->getName(100); }
    static juce::String name(int param) { return juce::String(ParamLayout::get().displayName(param)); }

    std::vector<float> zooms;
    int refreshes = 0;
    ui::SystemPage page { ctx };
};

TEST_F(SystemPageTest, PanelsAndControlsSitWhereTheLayoutPutsThem)
{
    using R = juce::Rectangle<int>;
    EXPECT_EQ(page.globalPanel, R(6, 6, 300, 262));
    EXPECT_EQ(page.interfacePanel, R(6, 274, 300, 398));
    EXPECT_EQ(page.midiPanel, R(312, 6, 510, 666));
    EXPECT_EQ(page.automationPanel, R(828, 6, 266, 666));
    EXPECT_EQ(page.velocityView.getBounds(), R(166, 38, 130, 94));
    EXPECT_EQ(page.masterTuneKnob.getBounds(), R(16, 56, 72, 70));
    EXPECT_EQ(page.mpeToggle.getBounds(), R(111, 166, 89, 22));
    EXPECT_EQ(page.mpeBendBox.getBounds(), R(206, 154, 90, 34));
    EXPECT_EQ(page.mpeTextArea, R(16, 194, 280, 30));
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
    EXPECT_EQ(page.automationList.getBounds(), R(836, 34, 250, 598));
    EXPECT_EQ(page.automationNoteArea, R(836, 636, 250, 28));

    // Too small to hold anything: every size stays at or above zero.
    page.setBounds(0, 0, 10, 8);
    for (juce::Component* c : page.getChildren())
        EXPECT_TRUE(c->getWidth() >= 0 && c->getHeight() >= 0);
}

TEST_F(SystemPageTest, AssigningAControlRenamesTheHostParameterAndHostAutomationMovesIt)
{
    EngineDriver engine(*proc);
    EXPECT_EQ(slotName(0), "Auto 1");
    Mouse(page.velCurveKnob).click(30.0f, 30.0f, kRight);
    ASSERT_TRUE(menus.isOpen());
    menus.chooseText("Assign Host Automation");
    EXPECT_EQ(slotName(0), "Auto 1: " + name(kVelCurve));
    EXPECT_GE(host.parameterInfoRequests, 1);

    // The host automates the slot: the engine's parameter follows on the next block.
    BridgeParam& slot = *proc->autoParams[0];
    slot.setValueNotifyingHost(0.75f);
    engine.play({});
    EXPECT_FLOAT_EQ(value(kVelCurve), ParamLayout::get().def(kVelCurve).fromNormalised(0.75f));

    // The list shows the binding within ten ticks.
    for (int i = 0; i < 10; ++i)
        page.tick();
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
    host.clear();

    Mouse(slotRow(2)).click(30.0f, 10.0f);  // on the name: nothing happens
    EXPECT_EQ(page.automationList.boundIndex(2), kVelCurve);

    const float cross = static_cast<float>(page.automationList.list.getVisibleRowWidth() - 10);
    Mouse(slotRow(4)).click(cross, 10.0f);
    EXPECT_EQ(page.automationList.boundIndex(4), -1);
    EXPECT_EQ(slotName(4), "Auto 5");
    EXPECT_EQ(host.parameterInfoRequests, 1);
    EXPECT_EQ(notices[notices.size() - 1], "Removed host automation Auto 5 (" + name(tune) + ")");

    Mouse(slotRow(6)).click(cross, 10.0f);
    EXPECT_EQ(page.automationList.boundIndex(6), -1);
    EXPECT_EQ(page.automationList.boundIndex(2), kVelCurve);

    Mouse(slotRow(9)).click(cross, 10.0f);  // unbound: nothing to do
    EXPECT_EQ(host.parameterInfoRequests, 2);
}

TEST_F(SystemPageTest, ClearAllUnbindsEverySlotAndTellsTheHostOncePerSlot)
{
    Mouse(page.clearAutomationButton).click(5.0f, 5.0f);
    EXPECT_EQ(host.parameterInfoRequests, 0);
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
    for (int i = 0; i < 200; ++i)
        page.tick();
    EXPECT_NEAR(page.cpuSmoothed, 1.3f, 0.001f);
    EXPECT_EQ(page.loadText(), "130.0%  24v");

    EXPECT_FLOAT_EQ(ui::VelocityCurveView::exponentFor(0.0f), 1.0f);
    EXPECT_NEAR(ui::VelocityCurveView::exponentFor(1.0f), 0.354f, 0.001f);
    EXPECT_GT(ui::VelocityCurveView::exponentFor(-1.0f), 1.0f);
}

TEST_F(SystemPageTest, RescanCountsTheWholeLibrary)
{
    const int before = proc->library->size();
    PatchData patch;
    patch.name = "Rescanned";
    ASSERT_TRUE(PatchIO::saveToFile(patch, proc->multi, PatchIO::userPatchFolder().getChildFile("Rescanned.orrpatch")));
    Mouse(page.rescanButton).click(5.0f, 5.0f);
    EXPECT_EQ(proc->library->size(), before + 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(notices[notices.size() - 1], "User library rescanned: " + juce::String(before + 1) + " patches");
}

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
    ASSERT_EQ(dialogs.revealed.size(), 2);
    EXPECT_EQ(dialogs.revealed[0], captures);
    EXPECT_EQ(dialogs.revealed[1], PatchIO::userDataFolder());
}

} // namespace
} // namespace orrery::test
