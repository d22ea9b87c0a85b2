// The STACK page against a real processor: dragging bar ends and bars edits the parts' ranges,
// SPLIT MODE with split and layered key ranges decides in the engine which parts play a note,
// and the page shows the last played note and the held keys.
#include "tests/ui/UiTestKit.h"
#include "tests/ui/pages/system/EngineDriver.h"
#include "ui/pages/stack/StackPage.h"

#include "params/ParamIndex.h"

namespace orrery::test {
namespace {

constexpr int kSplitMode = kGlobalBase + 7;

int mix(int part, int offset)
{
    return part * kParamsPerPart + kPartMixBase + offset;
}
constexpr int kKeyLo = 5, kKeyHi = 6, kVelLo = 7, kVelHi = 8, kFadeLo = 15, kFadeHi = 16;

class StackPageTest : public UiFixture {
protected:
    StackPageTest() { page.setBounds(0, 0, 1100, 678); }

    void chooseView(const juce::String& name)
    {
        Mouse(page.viewBox).click(10.0f, 10.0f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        ASSERT_TRUE(menus.isOpen());
        menus.chooseText(name);
    }
    // The middle of part p's row, in lane coordinates.
    float rowY(int p) const
    {
        const float L = page.lanes.rowAreaHeight() * 0.125f;
        return L * static_cast<float>(p) + L * 0.5f;
    }
    float xOf(float v) const { return v / 127.0f * static_cast<float>(page.lanes.getWidth()); }

    ui::StackPage page { ctx };
};

TEST_F(StackPageTest, DraggingEndsAndBars)
{
    ui::StackLanes& lanes = page.lanes;
    lanes.setSize(1270, 400);  // 10 pixels a step

    // A press near both ends of a narrow bar takes the low end.
    set(mix(0, kKeyLo), 60.0f);
    set(mix(0, kKeyHi), 61.0f);
    Mouse(lanes).press(604.0f, rowY(0));
    EXPECT_EQ(lanes.drag, 0);

    // Ends stop at each other.
    set(mix(1, kKeyLo), 40.0f);
    set(mix(1, kKeyHi), 60.0f);
    Mouse(lanes).dragBy(400.0f, rowY(1), 400.0f, 0.0f);
    EXPECT_EQ(value(mix(1, kKeyLo)), 60.0f);
    set(mix(1, kKeyLo), 40.0f);
    Mouse(lanes).dragBy(600.0f, rowY(1), -400.0f, 0.0f);
    EXPECT_EQ(value(mix(1, kKeyHi)), 40.0f);

    // A whole bar keeps its width and stops at the top.
    set(mix(2, kKeyLo), 40.0f);
    set(mix(2, kKeyHi), 60.0f);
    Mouse(lanes).dragBy(500.0f, rowY(2), 700.0f, 0.0f);
    EXPECT_EQ(value(mix(2, kKeyLo)), 107.0f);
    EXPECT_EQ(value(mix(2, kKeyHi)), 127.0f);

    // A press inside the row but away from the bar starts nothing.
    set(mix(3, kKeyLo), 40.0f);
    set(mix(3, kKeyHi), 60.0f);
    Mouse(lanes).dragBy(900.0f, rowY(3), -300.0f, 0.0f);
    EXPECT_EQ(lanes.drag, -1);
    EXPECT_EQ(value(mix(3, kKeyLo)), 40.0f);
    EXPECT_EQ(value(mix(3, kKeyHi)), 60.0f);
}

TEST_F(StackPageTest, DoubleClickRestoresTheFullRangeOfEachView)
{
    struct Case {
        const char* view;
        int lo, hi;
        float fullLow;
    };
    for (const Case c : { Case { "VELOCITY", kVelLo, kVelHi, 1.0f }, Case { "MOD WHEEL (CROSSFADE)", kFadeLo, kFadeHi, 0.0f },
                          Case { "NOTES", kKeyLo, kKeyHi, 0.0f } }) {
        chooseView(c.view);
        set(mix(4, c.lo), 30.0f);
        set(mix(4, c.hi), 50.0f);
        set(mix(5, c.lo), 30.0f);
        Mouse(page.lanes).doubleClick(100.0f, rowY(4));
        EXPECT_EQ(value(mix(4, c.lo)), c.fullLow) << c.view;
        EXPECT_EQ(value(mix(4, c.hi)), 127.0f) << c.view;
        EXPECT_EQ(value(mix(5, c.lo)), 30.0f) << c.view;  // other rows keep theirs
    }
}

TEST_F(StackPageTest, SplitAndLayeredPartsPlayThroughTheEngine)
{
    EngineDriver engine(*proc);
    Mouse(page.splitModeToggle).click(10.0f, 10.0f);
    ASSERT_EQ(value(kSplitMode), 1.0f);
    // Part 1 below middle C, part 2 from it up; part 3 keeps the whole keyboard (layered).
    Mouse(page.lanes).dragBy(xOf(127.0f) - 2.0f, rowY(0), xOf(59.0f) - xOf(127.0f) + 2.0f, 0.0f);
    Mouse(page.lanes).dragBy(xOf(0.0f) + 2.0f, rowY(1), xOf(60.0f) - 2.0f, 0.0f);
    ASSERT_EQ(value(mix(0, kKeyHi)), 59.0f);
    ASSERT_EQ(value(mix(1, kKeyLo)), 60.0f);

    EXPECT_EQ(page.lastNoteText(), "-");
    engine.noteOn(1, 72);
    EXPECT_EQ(engine.voices(0), 0);
    EXPECT_GT(engine.voices(1), 0);
    EXPECT_GT(engine.voices(2), 0);
    EXPECT_GT(proc->multi.parts[1]->peakLeft.load(), 0.0f);
    EXPECT_GT(proc->multi.parts[2]->peakLeft.load(), 0.0f);
    EXPECT_EQ(proc->multi.parts[0]->peakLeft.load(), 0.0f);
    page.tick();
    EXPECT_EQ(page.shownLastNote, 72);
    EXPECT_EQ(page.lastNoteText(), "C4  (72)");

    engine.noteOn(9, 40);  // any channel in split mode
    EXPECT_GT(engine.voices(0), 0);
    EXPECT_EQ(page.lastNoteText(), "E1  (40)");
    EXPECT_EQ(proc->multi.keyHeld[40].load(), 1);

    // All Notes Off clears the held keys the strip shows.
    engine.cc(1, 123, 0);
    EXPECT_EQ(proc->multi.keyHeld[40].load(), 0);
    EXPECT_EQ(proc->multi.keyHeld[72].load(), 0);
}

// The notes view keeps 56 units under its rows for the key strip (40) and the octave labels above
// it, so no bar reaches into the labels; a view lower than that has no rows, only the strip.
TEST_F(StackPageTest, TheNotesViewKeepsItsRowsClearOfTheKeyStripAndItsLabels)
{
    ui::StackLanes& lanes = page.lanes;
    for (const int h : { 50, 120, 400 }) {
        SCOPED_TRACE(h);
        lanes.setSize(600, h);
        const float H = static_cast<float>(h);
        EXPECT_EQ(lanes.rowAreaHeight(), std::max(0.0f, H - 56.0f));
        float reached = -1.0f;  // the first point of the labels or the strip that finds a row
        for (float y = H - 52.0f; y <= H && reached < 0.0f; y += 0.5f)
            reached = lanes.partAt(y) != -1 ? y : -1.0f;
        EXPECT_EQ(reached, -1.0f) << "a row reaches down to y " << reached;
        if (h > 100) {
            EXPECT_EQ(lanes.partAt(rowY(7)), 7);
        }
    }

    // 50 high: no rows, so a double-click changes nothing and only the labels are drawn above the strip.
    lanes.setSize(600, 50);
    EXPECT_EQ(lanes.partAt(1.0f), -1);
    set(mix(0, kKeyLo), 30.0f);
    Mouse(lanes).doubleClick(100.0f, 2.0f);
    EXPECT_EQ(value(mix(0, kKeyLo)), 30.0f);
    juce::Image image(juce::Image::ARGB, 600, 50, true);
    juce::Graphics g(image);
    lanes.paintEntireComponent(g, false);
    EXPECT_EQ(image.getPixelAt(45, 5).getAlpha(), 0);  // no row area: between the labels "C-2" and "C-1"
    EXPECT_GT(image.getPixelAt(2, 45).getAlpha(), 0);  // the key strip is drawn
}

} // namespace
} // namespace orrery::test
