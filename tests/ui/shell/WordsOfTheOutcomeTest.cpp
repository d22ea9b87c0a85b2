// What the editor says and offers follows what an edit did where it applied. MOD's Clear All made
// while a restore is held clears the restored matrix once the restore applies: its Undo Clear is
// still offered there, puts the restored routes back, and the words say the count cleared there;
// its button says what it does; an undo made behind a program change that arrived after the Clear
// All puts nothing into the program's sound, and says so. SYSTEM's APPLY PROFILE made while a
// restore is held says, once the restore applies, what it replaced in the restored table.
#include "tests/ui/shell/BehindARestoreKit.h"

#include "engine/multi/LearnTable.h"
#include "ui/pages/mod/ModPage.h"
#include "ui/pages/system/HardwareProfiles.h"
#include "ui/pages/system/SystemPage.h"

#include <vector>

namespace orrery::test {
namespace {

class WordsOfTheOutcome : public BehindARestore {
protected:
    static int mod(int slot, int field) { return modSlotParamIndex(kActedOn, slot, field); }

    void route(int slot, int source, int target, float depth)
    {
        proc->uiSetParam(mod(slot, 0), static_cast<float>(source));
        proc->uiSetParam(mod(slot, 3), static_cast<float>(target));
        proc->uiSetParam(mod(slot, 4), depth);
        proc->uiSetParam(mod(slot, 7), 1.0f);
    }
    std::vector<float> matrix()
    {
        std::vector<float> v;
        for (int s = 0; s < kModSlots; ++s)
            for (int f = 0; f < kModSlotFields; ++f)
                v.push_back(value(mod(s, f)));
        return v;
    }
    ui::ModPage& modPage()
    {
        editor->showPage("MOD");
        return *dynamic_cast<ui::ModPage*>(editor->page("MOD"));
    }
    ui::SystemPage& systemPage() { return *dynamic_cast<ui::SystemPage*>(editor->page("SYSTEM")); }
};

// The restored state shows part 3, which plays "Pad X" with one route (2 -> 6 at 0.33). Part 3 plays
// "Lead" with two routes when the user clicks Clear All on MOD while the restore reads its files.
// Once it applies, the Clear All cleared Pad X's one route: at the next tick the status line says
// so, the button still offers Undo Clear with its own tooltip, and Undo Clear puts Pad X's route
// back. Cleared again, a side panel row loaded into part 3 ends the offer: the words keep the
// count alone.
TEST_F(WordsOfTheOutcome, UndoClearStaysOfferedForTheMatrixARestoreHeldAtTheClickPutThere)
{
    proc->setEditedPart(kActedOn);
    editor->showPage("MOD");
    route(0, 2, 6, 0.33f);
    const std::vector<float> padsMatrix = matrix();
    proc->getStateInformation(state);
    leadOnPartThreeShown();
    route(0, 3, 7, 0.5f);
    route(1, 4, 9, 0.7f);
    ui::ModPage& page = modPage();
    ASSERT_EQ(page.clearAll.getTooltip(), "Clear every slot of this part's matrix");

    held.hold(restoring());
    Mouse(page.clearAll).click(5, 5);
    ASSERT_EQ(status(), "Cleared 2 modulation slots - click Undo Clear to restore");
    EXPECT_EQ(page.clearAll.label, "Undo Clear");
    EXPECT_EQ(page.clearAll.getTooltip(), "Put back the slots Clear All cleared in this part's matrix");
    held.letGo();
    ticks(1);

    ASSERT_EQ(name(kActedOn), "Pad X");
    ASSERT_EQ(proc->editedPart.load(), kActedOn);
    EXPECT_FLOAT_EQ(value(mod(0, 0)), 0.0f) << "the restored route is cleared";
    EXPECT_EQ(status(), "Cleared 1 modulation slot - click Undo Clear to restore");
    EXPECT_EQ(page.clearAll.label, "Undo Clear");
    EXPECT_EQ(page.clearAll.getTooltip(), "Put back the slots Clear All cleared in this part's matrix");

    Mouse(page.clearAll).click(5, 5);
    EXPECT_EQ(matrix(), padsMatrix) << "Pad X's route back, nothing of Lead's";
    EXPECT_EQ(status(), "Restored the mod matrix");
    EXPECT_EQ(page.clearAll.label, "Clear All");
    EXPECT_EQ(page.clearAll.getTooltip(), "Clear every slot of this part's matrix");

    Mouse(page.clearAll).click(5, 5);
    ASSERT_EQ(status(), "Cleared 1 modulation slot - click Undo Clear to restore");
    clickRow(kBell);
    ticks(1);
    EXPECT_EQ(page.clearAll.label, "Clear All");
    EXPECT_EQ(status(), "Cleared 1 modulation slot");
}

// Clear All on part 3 ("Lead", one route); a side panel row loaded into part 3 ends the offer. The
// count alone then shows for a time of its own: also when the words offering the undo had almost
// run out, and when they had run out while MOD was hidden (its countdown stands still there, so
// the button still offered the undo).
TEST_F(WordsOfTheOutcome, TheCountFollowsTheOfferForATimeOfItsOwnWhenASidePanelLoadEndsIt)
{
    struct Case {
        const char* what;
        juce::uint32 msAfterTheClear;
        bool modHiddenMeanwhile;
    };
    constexpr Case kCases[] = { { "the offer's words almost out", 5900, false },
                                { "the offer's words out while MOD was hidden", 7000, true } };
    useTestClock();
    const auto shown = [this] { return editor->statusLine.isVisible() ? status() : juce::String(); };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        leadOnPartThreeShown();
        route(0, 3, 7, 0.5f);
        ui::ModPage& page = modPage();
        Mouse(page.clearAll).click(5, 5);
        ASSERT_EQ(status(), "Cleared 1 modulation slot - click Undo Clear to restore");
        if (c.modHiddenMeanwhile)
            editor->showPage("FX");
        now += c.msAfterTheClear;
        ticks(1);
        EXPECT_EQ(shown(), c.msAfterTheClear > ui::OrreryEditor::kStatusTimeoutMs ? "" : "Cleared 1 modulation slot - click Undo Clear to restore");
        editor->showPage("MOD");
        ticks(1);
        ASSERT_EQ(page.clearAll.label, "Undo Clear");

        clickRow(kBell);
        ticks(1);
        EXPECT_EQ(page.clearAll.label, "Clear All");
        EXPECT_EQ(shown(), "Cleared 1 modulation slot");
        now += ui::OrreryEditor::kStatusTimeoutMs - 500;
        ticks(1);
        EXPECT_EQ(shown(), "Cleared 1 modulation slot") << "for a time of its own";
        now += 1000;
        ticks(1);
        EXPECT_EQ(shown(), "");
    }
}

// Clear All on part 3 ("Lead", one route); then a host's program change to "Bell" arrives and reads
// its files while the user clicks Undo Clear, which the button still offers. One at a time the
// program comes first: nothing of Lead's is put into Bell, and the user reads why.
TEST_F(WordsOfTheOutcome, UndoClearBehindAProgramChangeThatArrivedAfterTheClearPutsNothingIntoTheProgram)
{
    useTestClock();
    leadOnPartThreeShown();
    route(0, 3, 7, 0.5f);
    ui::ModPage& page = modPage();
    Mouse(page.clearAll).click(5, 5);
    ASSERT_EQ(page.clearAll.label, "Undo Clear");

    held.hold([this] { proc->setCurrentProgram(kBell); });
    Mouse(page.clearAll).click(5, 5);
    held.letGo();
    ticks(1);

    ASSERT_EQ(name(kActedOn), "Bell");
    EXPECT_FLOAT_EQ(value(mod(0, 0)), 0.0f) << "Lead's route written into Bell";
    EXPECT_FLOAT_EQ(value(mod(0, 4)), 0.0f);
    EXPECT_EQ(page.clearAll.label, "Clear All");
    now += ui::OrreryEditor::kNoticeReadMs;
    ticks(1);
    EXPECT_EQ(status(), "Not restored: a program change that arrived before Undo Clear replaced Part 3 since Clear All");
}

// APPLY PROFILE (CC 21 to 28 onto part 3) while a restore is held. The live table maps CC 21 onto
// part 3's shape, which the profile replaces; the restored table does not, or maps CC 22 onto its
// symmetry instead. Once the restore applies, SYSTEM's result text and the status line say what the
// profile replaced in the restored table, at the tick after it applied.
TEST_F(WordsOfTheOutcome, ApplyProfileSaysWhatItReplacedWhereItApplied)
{
    const ui::Profile& profile = ui::profiles().front();
    ASSERT_EQ(profile.ccs.front(), 21);
    const int symmetry = kActedOn * kParamsPerPart + layerparam::symmetry;
    const juce::String applied = "Applied " + juce::String(profile.name) + ": 8 controls mapped to Part 3";
    struct Case {
        const char* restored;
        std::vector<LearnEntry> restoredTable;
        juce::String after;
    };
    const std::vector<Case> cases = {
        { "a table without CC 21", {}, applied },
        { "a table with CC 22 on part 3's symmetry", { LearnEntry { 22, 0, symmetry, 0.0f, 1.0f } },
          applied + ". Replaced CC 22 Part 3 Layer A Symmetry" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restored);
        proc->loadPatch(kActedOn, kPad);
        proc->clearMidiLearn();
        for (const LearnEntry& e : c.restoredTable)
            ASSERT_TRUE(proc->editMidiMapping(std::nullopt, e));
        proc->getStateInformation(state);
        leadOnPartThreeShown();
        proc->clearMidiLearn();
        ASSERT_TRUE(proc->editMidiMapping(std::nullopt, LearnEntry { 21, 0, kActedShape, 0.0f, 1.0f }));
        editor->showPage("SYSTEM");
        ui::SystemPage& system = systemPage();
        Mouse(system.profileBox).click(10.0f, 10.0f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        menus.chooseText(profile.name);

        held.hold(restoring());
        Mouse(system.applyProfileButton).click(10.0f, 10.0f);
        const juce::String before = applied + ". Replaced CC 21 Part 3 Layer A Shape";
        ASSERT_EQ(status(), before);
        ASSERT_EQ(system.profileResult.getText(), before);
        held.letGo();
        ticks(1);

        EXPECT_EQ(status(), c.after);
        EXPECT_EQ(system.profileResult.getText(), c.after);
        editor->showPage("SYSTEM");
        ticks(1);
        EXPECT_EQ(system.profileResult.getText(), c.after);
    }
}

} // namespace
} // namespace orrery::test
