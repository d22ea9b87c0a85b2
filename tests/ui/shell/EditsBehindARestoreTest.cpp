// The user's own edits while a state the host restores on its thread still reads its files: a knob,
// a level, a layer's source, the part shown. The restore arrived first, so once it applies each
// edit stays as the user made it, on the part it was made on, as if the restore had applied
// before it; also after a change the restore applies again (a program it moves to another part, a
// variation it takes back, a side-panel row that leaves the value the user then sets).
#include "tests/ui/shell/BehindARestoreKit.h"

#include "dsp/sample/SoundSourceLibrary.h"
#include "ui/pages/layer/LayerPage.h"

#include <vector>

namespace orrery::test {
namespace {

constexpr int kMode = layerparam::mode;  // layer A's SYNTH (0) or SAMPLE (1)

class EditsBehindARestore : public BehindARestore {
protected:
    ui::LayerPage& layerA()
    {
        editor->showPage("LAYER A");
        return *dynamic_cast<ui::LayerPage*>(editor->page("LAYER A"));
    }
    static int level(int part) { return mixParamIndex(part, 0); }
};

// Parts 1 and 3 play "Lead", part 3 shown. While the restore reads its files the user sets part 3's
// level on MIXER and then pastes "Bell" into it, drags part 3's shape on LAYER A, sets part 2's
// level to -12 dB on MIXER, makes part 3's layer A a SAMPLE layer and chooses its source, or clicks
// part 2 in the header; each alone, then all of them one after another. Once the restore applies, the
// restored "Pad X" plays where the user changed nothing, and every edit stays.
TEST_F(EditsBehindARestore, WhatTheUserEditsWhileARestoreReadsItsFilesStays)
{
    bellInTheClipboardsAndTheHistory();
    const dsp::SoundSourceLibrary& sources = *proc->multi.sourceLibrary;
    const int nylon = sources.findIndexById("factory:plucked/nylon");
    ASSERT_GE(nylon, 0);
    const dsp::SourceInfo nylonInfo = sources.getInfo(nylon);
    float dragged = 0.0f;

    struct Case {
        const char* edit;
        std::function<void()> make;  // while the restore is held
        std::function<void()> stays;
    };
    const std::vector<Case> cases = {
        { "part 3's level set, then Paste Patch",
          [&] {
              turn("MIXER", level(kActedOn), -12.0f);
              menu("Paste Patch");
              ASSERT_EQ(name(kActedOn), "Bell");
          },
          [&] {
              EXPECT_FLOAT_EQ(value(level(kActedOn)), -12.0f);
              EXPECT_EQ(name(kActedOn), "Bell");
          } },
        { "part 3's shape dragged on LAYER A",
          [&] {
              ui::ParamWidget* knob = widget("LAYER A", kActedShape);
              ASSERT_NE(knob, nullptr);
              const float before = value(kActedShape);
              Mouse(*knob).dragBy(10.0f, 10.0f, 0.0f, -50.0f);
              dragged = value(kActedShape);
              ASSERT_NEAR(dragged, before + 0.25f, 0.01f);
          },
          [&] { EXPECT_FLOAT_EQ(value(kActedShape), dragged); } },
        { "part 2's level set to -12 dB on MIXER", [&] { turn("MIXER", level(1), -12.0f); },
          [&] { EXPECT_FLOAT_EQ(value(level(1)), -12.0f); } },
        { "part 3's layer A made SAMPLE, its source chosen",
          [&] {
              ui::LayerPage& page = layerA();
              Mouse(page.sourceKind).click(static_cast<float>(page.sourceKind.getWidth()) * 0.75f, 11.0f);
              ASSERT_FLOAT_EQ(value(kActedOn * kParamsPerPart + kMode), 1.0f);
              Mouse(page.sourceSelector).click(20.0f, 10.0f);
              menus.chooseText(juce::String::fromUTF8(nylonInfo.name.c_str()), juce::String::fromUTF8(nylonInfo.category.c_str()));
              ASSERT_EQ(proc->multi.requestedSource[kActedOn][0][0].load(), nylon);
          },
          [&] {
              EXPECT_FLOAT_EQ(value(kActedOn * kParamsPerPart + kMode), 1.0f);
              EXPECT_EQ(proc->multi.requestedSource[kActedOn][0][0].load(), nylon);
          } },
        { "part 2 clicked in the header", [&] { Mouse(*editor->topBar->partButtons[1]).click(5, 5); },
          [&] {
              EXPECT_EQ(proc->editedPart.load(), 1);
              EXPECT_TRUE(editor->topBar->partButtons[1]->on);
              EXPECT_FALSE(editor->topBar->partButtons[0]->on);
          } },
    };

    auto run = [&](const std::vector<const Case*>& edits) {
        leadOnPartThreeShown();
        proc->uiSetParam(level(1), 0.0f);
        proc->uiSetParam(level(kActedOn), 0.0f);

        held.hold(restoring());
        for (const Case* c : edits) {
            SCOPED_TRACE(c->edit);
            c->make();
        }
        held.letGo();
        proc->timerCallback();

        for (const Case* c : edits) {
            SCOPED_TRACE(c->edit);
            c->stays();
        }
        EXPECT_EQ(name(0), "Pad X");
        EXPECT_FLOAT_EQ(value(kShape), 0.9f);
        EXPECT_EQ(status(), "");
        if (edits.back() != &cases.back()) {
            EXPECT_EQ(proc->editedPart.load(), 0) << "the restored state's part shows";
        }
    };
    eachAloneThenAll(cases, run);
}

// Edits made after a change that the restore, applying late, applies again: a program the host
// chose, which the restored state sends to part 1; a variation of what part 3 played, which the
// restore takes back; a side-panel row under the oscillator lock, which leaves part 3's shape at
// the restored 0.9 once the restore applies. The edit the user made after it on part 3 stays,
// also when it set the very value the row had left.
TEST_F(EditsBehindARestore, AnEditAfterAChangeTheRestoreAppliesAgainStays)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> edit;
        const char* partThree;
        int index;
        float edited;
        juce::String said;
        std::function<void()> elsewhere;
    };
    const Case cases[] = {
        { "a program, then part 3's shape", [&] { programFromAHostThread(kBell); },
          [&] { turn("LAYER A", kActedShape, 0.5f); }, "Pad X", kActedShape, 0.5f, "",
          [&] {
              EXPECT_EQ(name(0), "Bell");
              EXPECT_FLOAT_EQ(value(kShape), 0.4f);
              EXPECT_EQ(proc->getCurrentProgram(), kBell);
          } },
        { "a variation taken back, then part 3's level", [&] { vary("Subtle Variation"); },
          [&] { turn("MIXER", level(kActedOn), -15.0f); }, "Pad X", level(kActedOn), -15.0f,
          "Not varied: a restore replaced Part 3 while \"Lead (Subtle Variation)\" was written; it is in the history",
          [&] { expectRestoredPartOne(); } },
        { "a row under the oscillator lock, then the shape it left",
          [&] {
              Mouse(editor->patchPanel->lockButton).click(5, 5);
              menus.chooseText("Sources / Oscillators");
              clickRow(kLead);
          },
          [&] { turn("LAYER A", kActedShape, 0.2f); }, "Lead", kActedShape, 0.2f, "",
          [&] {
              expectRestoredPartOne();
              EXPECT_TRUE(proc->soundLock.src);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        leadOnPartThreeShown();
        proc->uiSetParam(level(kActedOn), 0.0f);
        Mouse(editor->patchPanel->lockButton).click(5, 5);
        menus.chooseText("Unlock All");

        held.hold(restoring());
        c.change();
        ticks(1);
        c.edit();
        held.letGo();
        proc->timerCallback();

        EXPECT_EQ(name(kActedOn), c.partThree);
        EXPECT_FLOAT_EQ(value(c.index), c.edited);
        if (c.index != kActedShape) {
            EXPECT_FLOAT_EQ(value(kActedShape), 0.9f);
        }
        EXPECT_EQ(status(), c.said);
        c.elsewhere();
    }
}

} // namespace
} // namespace orrery::test
