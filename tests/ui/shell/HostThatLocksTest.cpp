// A host that holds a lock of its own around its state and program calls and takes it in its
// callbacks (LockingHost), while the user answers the editor's questions and drags its controls on
// the message thread: a restore or a program change the host brings on its own thread meanwhile
// takes its place, nothing hangs, and no callback reaches the host while the editor's thread holds
// the session. Where the action answers a question (a menu's item, a prompt, each move of a drag)
// the host's change comes between the answer's check and its act, while the session is held and
// the arrival order closed; otherwise as the action starts.
#include "tests/ui/shell/BehindARestoreKit.h"

#include "tests/support/LockingHost.h"
#include "ui/pages/arp/ArpPage.h"

#include <functional>
#include <string>
#include <vector>

namespace orrery::test {
namespace {

class HostThatLocks : public BehindARestore {
protected:
    static constexpr int kStepOneType = kActedOn * kParamsPerPart + kArpBase + 18;  // part 3's step 1 type
    static constexpr int kFocusPart = kGlobalBase + 6;

    ui::StepEditor& steps()
    {
        editor->showPage("ARP");
        return dynamic_cast<ui::ArpPage*>(editor->page("ARP"))->stepEditor;
    }
    juce::Point<float> stepOneType() { return steps().cellOf(0, ui::StepEditor::typeLane).getCentre(); }
    // The parameter menu of LAYER A's widget for `index`, open.
    void paramMenu(int index)
    {
        ui::ParamWidget* w = widget("LAYER A", index);
        ASSERT_NE(w, nullptr);
        Mouse(*w).click(5, 5, kRight);
        ASSERT_TRUE(menus.isOpen());
    }
};

TEST_F(HostThatLocks, NoCallbackReachesTheHostWhileTheSessionIsHeldAndNothingHangs)
{
    struct Case {
        const char* action;
        int bound;     // the parameter host automation slot Auto 1 is bound to (-1: none)
        int answer;    // the host's change comes between this answer's check and its act (1: the
                       // first); 0: the action answers nothing, and the change comes as it starts
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        { "Chord chosen in ARP's step-type menu", kStepOneType, 1,
          [&] {
              const juce::Point<float> at = stepOneType();
              Mouse(steps()).click(at.x, at.y, kRight);
              menus.chooseText("Chord");
          } },
        { "Set all steps to Note in ARP's step-type menu", kStepOneType, 1,
          [&] {
              const juce::Point<float> at = stepOneType();
              Mouse(steps()).click(at.x, at.y, kRight);
              menus.chooseText("Set all steps to Note");
          } },
        { "a click on ARP's step-type lane", kStepOneType, 0,
          [&] {
              const juce::Point<float> at = stepOneType();
              Mouse(steps()).click(at.x, at.y);
          } },
        { "a focus button on MIXER", kFocusPart, 0,
          [&] {
              editor->showPage("MIXER");
              juce::Component& button = *mixer().focusButtons[3];
              Mouse(button).click(button.getWidth() / 2.0f, button.getHeight() / 2.0f);
          } },
        { "a drag of LAYER A's Shape knob", kActedShape, 1,
          [&] {
              Mouse mouse(*widget("LAYER A", kActedShape));
              mouse.press(10.0f, 10.0f);
              mouse.drag(10.0f, 0.0f);
              mouse.drag(10.0f, -10.0f);
              mouse.release(10.0f, -10.0f);
          } },
        { "Enter Value... on the Shape knob", kActedShape, 2,
          [&] {
              paramMenu(kActedShape);
              menus.chooseText("Enter Value...");
              ASSERT_TRUE(prompt.isOpen());
              prompt.type("0.55");
              prompt.pressReturn();
          } },
        { "Reset to Default on the Shape knob", kActedShape, 1,
          [&] {
              paramMenu(kActedShape);
              menus.chooseText("Reset to Default");
          } },
        { "150 % chosen in the header's zoom menu", -1, 1,
          [&] {
              Mouse(editor->topBar->zoomButton).click(5, 5);
              menus.chooseText("150 %");
              EXPECT_EQ(editor->getWidth(), 2100);
          } },
        { "Assign Host Automation on the Shape knob", -1, 1,
          [&] {
              paramMenu(kActedShape);
              menus.chooseText("Assign Host Automation");
          } },
    };
    struct Change {
        const char* what;
        std::function<void()> call;
    };
    const Change changes[] = {
        { "a restore", restoring() },
        { "a program change", [this] { proc->setCurrentProgram(kBell); } },
    };
    for (const Change& change : changes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.action) + ", " + change.what + " from the host's thread");
            editor->context.setZoom(1.0f);
            leadOnPartThreeShown();
            proc->uiSetParam(kActedShape, 0.3f);
            proc->clearHostAutomation();
            if (c.bound >= 0) {
                ASSERT_EQ(proc->assignHostAutomation(c.bound), 0);
            }
            LockingHost host(*proc);
            host.watch(*editor);
            bool came = false;
            const auto comes = [&] {
                came = true;
                host.onItsThread(change.call);
            };
            int checks = 0;
            proc->afterAnswerCheck = [&] {
                if (++checks == c.answer)
                    comes();
            };
            if (c.answer == 0)
                comes();
            c.act();
            proc->afterAnswerCheck = nullptr;
            host.join();
            proc->timerCallback();
            ticks(1);

            EXPECT_TRUE(came) << "the host's change never came";
            EXPECT_GT(host.callbacks(), 0) << "the action told the host nothing";
            EXPECT_EQ(host.underTheSession(), std::vector<std::string> {});
            EXPECT_EQ(host.hangs(), 0);
            menus.dismiss();
        }
    }
}

} // namespace
} // namespace orrery::test
