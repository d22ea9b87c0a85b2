// INIT MULTI's confirmation on MIXER and the utility menu's "Init Multi" name the multi that plays
// as they are asked: answered once a state the host restored replaced it (applied, or still reading
// its files at the answer), the Init resets nothing, the restored multi plays on and the status line
// says why. Answered with nothing between, both reset the multi.
#include "tests/ui/shell/BehindARestoreKit.h"

#include <thread>

namespace orrery::test {
namespace {

class InitMultiAfterARestore : public BehindARestore {
protected:
    // The restored state as it plays: parts 1 and 3 "Pad X", part 1 shown, the multi's name kept.
    void expectRestored()
    {
        expectRestoredPartOne();
        EXPECT_EQ(name(kActedOn), "Pad X");
        EXPECT_FLOAT_EQ(value(kActedShape), 0.9f);
        EXPECT_EQ(proc->multiName, "Restored Set");
    }
};

TEST_F(InitMultiAfterARestore, AnInitAnsweredAfterARestoreLeavesTheRestoredMultiAndSaysWhy)
{
    // The restored state carries a multi name of its own, which an Init would replace.
    proc->multiName = "Restored Set";
    proc->getStateInformation(state);

    struct Question {
        const char* what;
        std::function<void()> open, answer;
        const char* during;
    };
    const Question questions[] = {
        { "INIT MULTI on MIXER",
          [&] {
              editor->showPage("MIXER");
              Mouse(mixer().initMultiButton).click(10, 10);
              ASSERT_EQ(dialogs.questions.size(), 1);
          },
          [&] { dialogs.answerConfirm(1); }, "while the question was open" },
        { "Init Multi from the utility menu",
          [&] {
              Mouse(editor->topBar->menuButton).click(5, 5);
              ASSERT_TRUE(menus.isOpen());
          },
          [&] { menus.chooseText("Init Multi"); }, "while the menu was open" },
    };
    struct Restore {
        const char* what;
        bool heldAtTheAnswer;
    };
    const Restore restores[] = {
        { "an ordinary restore applied before the answer", false },
        { "a restore still reading its files at the answer", true },
    };
    for (const Restore& r : restores)
        for (const Question& q : questions) {
            SCOPED_TRACE(juce::String(q.what) + ", " + r.what);
            leadOnPartThreeShown();
            proc->multiName = "Live Set";
            dialogs.questions.clear();

            q.open();
            if (r.heldAtTheAnswer) {
                held.hold(restoring());
            } else {
                std::thread(restoring()).join();
                proc->timerCallback();
                ticks(1);
            }
            q.answer();
            held.letGo();
            proc->timerCallback();
            ticks(1);

            expectRestored();
            const juce::String during(q.during);
            EXPECT_EQ(status(), r.heldAtTheAnswer
                                    ? "Not initialised: a change that arrived " + during + " may still replace the multi"
                                    : "Not initialised: the multi changed " + during);
            editor->notify({});
        }
}

// Answered with nothing between, each resets the multi: the parts play "Init Patch", the multi is
// "New Multi".
TEST_F(InitMultiAfterARestore, AnInitAnsweredOnTheMultiItAskedAboutResetsIt)
{
    const std::vector<std::pair<const char*, std::function<void()>>> inits = {
        { "INIT MULTI on MIXER",
          [&] {
              editor->showPage("MIXER");
              Mouse(mixer().initMultiButton).click(10, 10);
              dialogs.answerConfirm(1);
          } },
        { "Init Multi from the utility menu", [&] { menu("Init Multi"); } },
    };
    for (const auto& [what, init] : inits) {
        SCOPED_TRACE(what);
        leadOnPartThreeShown();
        proc->multiName = "Live Set";
        init();
        proc->timerCallback();
        EXPECT_EQ(name(0), "Init Patch");
        EXPECT_EQ(name(kActedOn), "Init Patch");
        EXPECT_EQ(proc->multiName, "New Multi");
    }
}

} // namespace
} // namespace orrery::test
