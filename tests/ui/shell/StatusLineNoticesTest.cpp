// The status line while notices of the processor wait (actions a restore took back): the user's
// own words keep their reading time and the notice they interrupted keeps the rest of its own;
// what the editor has not shown outlives its close; past the bound of what waits, the line says how
// many went unshown. Time is the status line's own clock, set by the test; the editor is ticked as
// the processor ticks it.
#include "tests/ui/shell/BehindARestoreKit.h"

#include "ui/pages/mod/ModPage.h"

namespace orrery::test {
namespace {

class StatusLineNotices : public BehindARestore {
protected:
    StatusLineNotices() { useTestClock(); }
    // Three variations of part 3 made while a restore reads its files, each taken back once it
    // applies: three notices, in the order made.
    std::vector<juce::String> threeTakenBack()
    {
        leadOnPartThreeShown();
        std::vector<juce::String> made;
        held.hold(restoring());
        for (int i = 0; i < 3; ++i) {
            vary("Subtle Variation");
            made.push_back("Not varied: a restore replaced Part 3 while \"" + juce::String(name(kActedOn))
                           + "\" was written; it is in the history");
        }
        held.letGo();
        proc->timerCallback();
        return made;
    }
    // The editor ticked every 33 ms for `ms`, as the processor's timer ticks it.
    void run(juce::uint32 ms)
    {
        for (juce::uint32 t = 0; t < ms; t += 33) {
            now += 33;
            ticks(1);
        }
    }
    // What the status line shows in turn from now on, each change of its words once.
    std::vector<juce::String> shownFromNow(juce::uint32 ms)
    {
        std::vector<juce::String> shown;
        for (juce::uint32 t = 0; t < ms; t += 33) {
            if (editor->statusLine.isVisible() && (shown.empty() || shown.back() != status()))
                shown.push_back(status());
            now += 33;
            ticks(1);
        }
        return shown;
    }
};

// The first of three notices has shown for a second when the user clears the MOD page's matrix:
// the user's words stay for their reading time while the other notices wait, then the interrupted
// notice shows again for the two seconds it had left, then the next.
TEST_F(StatusLineNotices, TheUsersOwnWordsStayWhileNoticesWaitAndTheInterruptedOneKeepsItsTime)
{
    const std::vector<juce::String> made = threeTakenBack();
    ASSERT_EQ(status(), made[0] + "   (2 more)");
    run(1000);

    editor->showPage("MOD");
    auto& mod = *dynamic_cast<ui::ModPage*>(editor->page("MOD"));
    const int shown = proc->editedPart.load();  // the restored state's part 1
    proc->uiSetParam(modSlotParamIndex(shown, 0, 0), 2.0f);
    proc->uiSetParam(modSlotParamIndex(shown, 0, 3), 6.0f);
    ticks(1);
    Mouse(mod.clearAll).click(5, 5);
    const juce::String cleared = "Cleared 1 modulation slot - click Undo Clear to restore";
    ASSERT_EQ(status(), cleared);
    run(1000);
    EXPECT_EQ(status(), cleared) << "a second later";
    run(ui::OrreryEditor::kNoticeReadMs - 1000 - 66);
    EXPECT_EQ(status(), cleared);

    run(99);
    EXPECT_EQ(status(), made[0] + "   (2 more)") << "the interrupted notice, again";
    run(2000 - 132);
    EXPECT_EQ(status(), made[0] + "   (2 more)");
    run(99);
    EXPECT_EQ(status(), made[1] + "   (1 more)") << "after the rest of its time";
}

// Three notices, the first shown for a second when the editor closes: an editor opened again
// shows them all, in order, none lost; the status line then falls quiet.
TEST_F(StatusLineNotices, NoticesNotYetShownOutliveTheEditorsClose)
{
    const std::vector<juce::String> made = threeTakenBack();
    ASSERT_EQ(status(), made[0] + "   (2 more)");
    run(1000);

    reopen();
    useTestClock();
    const std::vector<juce::String> shown = shownFromNow(4 * ui::OrreryEditor::kNoticeReadMs);
    EXPECT_EQ(shown, (std::vector<juce::String> { made[0] + "   (2 more)", made[1] + "   (1 more)", made[2] }));
    run(ui::OrreryEditor::kStatusTimeoutMs);
    EXPECT_FALSE(editor->statusLine.isVisible());
    EXPECT_TRUE(proc->takeNotices(now).empty());
}

// One notice on the status line, then 32 more of different words, one past what waits: the line
// keeps the notice it shows, the oldest behind it goes, and the notice after that one says so.
TEST_F(StatusLineNotices, PastTheBoundTheOldestWaitingGoesAndTheLineSaysSo)
{
    const auto takenBack = [this](int round) {
        proc->loadPatch(kActedOn, kLead);
        held.hold(restoring());
        ASSERT_TRUE(proc->loadPatchIfUnchanged(kActedOn, (*proc->library)[kBell], proc->partLoads[kActedOn],
                                               "varied " + juce::String(round), {}, SoundLock {}));
        held.letGo();
    };
    const auto words = [](int round) { return "Not varied " + juce::String(round) + ": a restore replaced Part 3"; };
    editor->notify({});
    takenBack(0);
    ticks(1);
    ASSERT_EQ(status(), words(0));

    const int more = static_cast<int>(OrreryProcessor::kMaxNotices);
    for (int round = 1; round <= more; ++round)
        takenBack(round);
    ticks(1);
    EXPECT_EQ(status(), words(0) + "   (" + juce::String(more - 1) + " more)") << "the line keeps what it shows";
    now += ui::OrreryEditor::kNoticeReadMs;
    ticks(1);
    EXPECT_EQ(status(), words(2) + "   (1 earlier not shown, " + juce::String(more - 2) + " more)");
}

// Three notices waiting when the last editor closes: an editor opened within their six seconds
// shows them, one opened after them shows none; on the notice clock, whatever the machine's.
TEST_F(StatusLineNotices, NoticesWaitSixSecondsAfterTheLastEditorCloses)
{
    for (const juce::uint32 closedMs : { 5000u, 7000u }) {
        SCOPED_TRACE(closedMs);
        const std::vector<juce::String> made = threeTakenBack();
        ASSERT_EQ(status(), made[0] + "   (2 more)");
        editor.reset();
        now += closedMs;
        reopen();
        useTestClock();
        ticks(1);
        if (closedMs < NoticeQueue::kLifeMs) {
            EXPECT_EQ(status(), made[0] + "   (2 more)");
        } else {
            EXPECT_EQ(status(), "");
            EXPECT_TRUE(proc->takeNotices(now).empty());
        }
        (void) proc->takeNotices(now);
        editor->notify({});
    }
}

} // namespace
} // namespace orrery::test
