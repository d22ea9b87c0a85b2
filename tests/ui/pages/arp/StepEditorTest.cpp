// The step editor's six lanes, driven through the mouse: what each gesture writes, and one host
// gesture per touched parameter and press.
#include "params/ParamLayout.h"
#include "tests/ui/pages/arp/ArpTestKit.h"

#include <cmath>

namespace orrery::test {
namespace {

class StepEditor : public ArpFixture {
protected:
    ui::StepEditor& editor() { return page->stepEditor; }

    // The middle of step s's column, and a point inside a lane (its middle by default).
    float xOf(int s) { return static_cast<float>(editor().grid.getX()) + (static_cast<float>(s) + 0.5f) * editor().stepWidth; }
    float yOf(int lane, float within = 0.5f)
    {
        const juce::Rectangle<int>& r = editor().lanes[lane];
        return static_cast<float>(r.getY()) + within * static_cast<float>(r.getHeight());
    }
    // The y of a velocity in the VELOCITY lane.
    float yOfVelocity(float v)
    {
        const juce::Rectangle<int>& r = editor().lanes[ui::StepEditor::velocityLane];
        return static_cast<float>(r.getY()) + 3.0f + (1.0f - v) * static_cast<float>(r.getHeight() - 6);
    }

    // Host begin and end events of one host parameter.
    std::pair<int, int> gesturesOf(int hostParam) const
    {
        std::pair<int, int> n;
        for (const HostEvent& e : host.events) {
            n.first += e.kind == HostEvent::begin && e.hostParam == hostParam ? 1 : 0;
            n.second += e.kind == HostEvent::end && e.hostParam == hostParam ? 1 : 0;
        }
        return n;
    }
};

using Lane = ui::StepEditor::Lane;

TEST_F(StepEditor, LanesAreCutFromTheGridWithTheVelocityLaneTakingTheRest)
{
    EXPECT_EQ(editor().getBounds(), juce::Rectangle<int>(16, 208, 1068, 456));
    EXPECT_EQ(editor().labelColumn, juce::Rectangle<int>(0, 0, 78, 456));
    EXPECT_EQ(editor().grid, juce::Rectangle<int>(78, 0, 990, 456));
    EXPECT_FLOAT_EQ(editor().stepWidth, 990.0f / 32.0f);
    const juce::Rectangle<int> lanes[] = { { 78, 0, 990, 18 },   { 78, 20, 990, 244 }, { 78, 270, 990, 34 },
                                           { 78, 310, 990, 46 }, { 78, 362, 990, 24 }, { 78, 392, 990, 64 } };
    for (int l = 0; l < 6; ++l)
        EXPECT_EQ(editor().lanes[l], lanes[l]) << l;
    // A short editor keeps the velocity lane at 90 and clips what does not fit.
    editor().setSize(600, 200);
    EXPECT_EQ(editor().lanes[Lane::velocityLane].getHeight(), 90);
    EXPECT_EQ(editor().lanes[Lane::ratchetLane].getHeight(), 44);
    EXPECT_EQ(editor().lanes[Lane::slideLane].getHeight(), 0);
    EXPECT_EQ(editor().lanes[Lane::transposeLane].getHeight(), 0);
}

TEST_F(StepEditor, TheStepLaneSetsTheLengthByClickAndDrag)
{
    const int hostParam = bindAutomation(0, arp::at(arp::length));
    Mouse mouse(editor());
    mouse.click(xOf(31), yOf(Lane::stepLane));
    EXPECT_EQ(value(arp::at(arp::length)), 32.0f);

    mouse.press(xOf(9), yOf(Lane::stepLane));
    EXPECT_EQ(value(arp::at(arp::length)), 10.0f);
    const int before = changes();
    mouse.drag(xOf(9) + 5.0f, yOf(Lane::stepLane) + 40.0f);  // same step: nothing more is written
    EXPECT_EQ(changes(), before);
    mouse.drag(30.0f, yOf(Lane::stepLane));  // left of the grid
    EXPECT_EQ(value(arp::at(arp::length)), 1.0f);
    mouse.release(30.0f, yOf(Lane::stepLane));
    EXPECT_EQ(gesturesOf(hostParam), std::make_pair(2, 2));

    mouse.click(30.0f, yOf(Lane::stepLane));  // the label column hits nothing
    EXPECT_EQ(value(arp::at(arp::length)), 1.0f);
}

TEST_F(StepEditor, AVelocityStrokeDrawsAStraightLineAcrossSkippedStepsWithOneGesturePerStep)
{
    int hostOf[32];
    for (int s = 2; s <= 8; ++s)
        hostOf[s] = bindAutomation(s, arp::step(s, arp::velocity));

    Mouse mouse(editor());
    mouse.press(xOf(2), yOfVelocity(1.0f));
    EXPECT_NEAR(value(arp::step(2, arp::velocity)), 1.0f, 1e-5f);
    mouse.drag(xOf(8), yOfVelocity(0.0f));  // one fast move over six steps
    for (int s = 2; s <= 8; ++s)
        EXPECT_NEAR(value(arp::step(s, arp::velocity)), 1.0f - (s - 2) / 6.0f, 1e-5f) << s;
    EXPECT_NEAR(value(arp::step(9, arp::velocity)), 0.75f, 1e-6f);

    // Back over the steps: they are drawn again, from the last point.
    mouse.drag(xOf(5), yOfVelocity(0.6f));
    for (int s = 5; s <= 8; ++s)
        EXPECT_NEAR(value(arp::step(s, arp::velocity)), 0.6f * (8 - s) / 3.0f, 1e-5f) << s;
    EXPECT_NEAR(value(arp::step(4, arp::velocity)), 1.0f - 2 / 6.0f, 1e-5f);
    mouse.release(xOf(5), yOfVelocity(0.6f));

    for (int s = 2; s <= 8; ++s)
        EXPECT_EQ(gesturesOf(hostOf[s]), std::make_pair(1, 1)) << s;
    EXPECT_EQ(host.events.back().kind, HostEvent::end);

    // Above and below the lane the value stops at 1 and 0.
    mouse.dragBy(xOf(12), yOfVelocity(0.5f), 0.0f, -400.0f);
    EXPECT_EQ(value(arp::step(12, arp::velocity)), 1.0f);
}

TEST_F(StepEditor, TheTypeLaneCyclesOnePressAtATime)
{
    const int hostParam = bindAutomation(0, arp::step(3, arp::type));
    Mouse mouse(editor());
    const float x = xOf(3), y = yOf(Lane::typeLane);
    mouse.click(x, y);
    EXPECT_EQ(value(arp::step(3, arp::type)), 1.0f);  // Note -> Rest
    EXPECT_EQ(gesturesOf(hostParam), std::make_pair(1, 1));

    set(arp::step(3, arp::type), 0.0f);
    mouse.click(x, y, kShiftLeft);  // previous: Note -> Random Note
    EXPECT_EQ(value(arp::step(3, arp::type)), 7.0f);
    mouse.click(x, y, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_EQ(value(arp::step(3, arp::type)), 0.0f);  // alt: Note
    set(arp::step(3, arp::type), 7.0f);
    mouse.click(x, y);
    EXPECT_EQ(value(arp::step(3, arp::type)), 0.0f);  // wraps

    // A double-click is two presses: two steps on, no reset.
    set(arp::step(3, arp::type), 2.0f);
    mouse.doubleClick(x, y);
    EXPECT_EQ(value(arp::step(3, arp::type)), 4.0f);
    EXPECT_EQ(gesturesOf(hostParam).first, gesturesOf(hostParam).second);
}

TEST_F(StepEditor, TheRatchetLaneCyclesOnAClickAndFollowsADrag)
{
    const int index = arp::step(6, arp::ratchet);
    const int hostParam = bindAutomation(0, index);
    Mouse mouse(editor());
    const float x = xOf(6), y = yOf(Lane::ratchetLane);

    mouse.click(x, y);
    EXPECT_EQ(value(index), 2.0f);
    set(index, 8.0f);
    mouse.click(x, y);
    EXPECT_EQ(value(index), 1.0f);

    mouse.dragBy(x, y, 0.0f, -30.0f);  // 30 px up from 1: one count per 10 px
    EXPECT_EQ(value(index), 4.0f);
    mouse.dragBy(x, y, 0.0f, 3.0f);  // a small drag neither cycles nor changes the count
    EXPECT_EQ(value(index), 4.0f);
    mouse.dragBy(x, y, 0.0f, 200.0f);
    EXPECT_EQ(value(index), 1.0f);
    mouse.dragBy(x, y, 0.0f, -200.0f);
    EXPECT_EQ(value(index), 8.0f);
    EXPECT_EQ(gesturesOf(hostParam), std::make_pair(6, 6));

    mouse.doubleClick(x, y);  // resets to the default
    EXPECT_EQ(value(index), 1.0f);
}

TEST_F(StepEditor, TheSlideLanePaintsOneStateAcrossTheSteps)
{
    Mouse mouse(editor());
    const float y = yOf(Lane::slideLane);
    set(arp::step(5, arp::slide), 1.0f);
    mouse.press(xOf(2), y);
    for (int s = 3; s <= 6; ++s)
        mouse.drag(xOf(s), y);  // step 5 was on: painted on, it stays on
    mouse.release(xOf(6), y);
    for (int s = 0; s < 9; ++s)
        EXPECT_EQ(value(arp::step(s, arp::slide)), s >= 2 && s <= 6 ? 1.0f : 0.0f) << s;

    // Starting on a step that slides paints them off.
    mouse.press(xOf(3), y);
    mouse.drag(xOf(4), y);
    mouse.drag(xOf(5), y);
    mouse.release(xOf(5), y);
    for (int s = 0; s < 9; ++s)
        EXPECT_EQ(value(arp::step(s, arp::slide)), s == 2 || s == 6 ? 1.0f : 0.0f) << s;
}

TEST_F(StepEditor, TheTransposeLaneMovesASemitoneEveryFourPixelsOrTwelveWithShift)
{
    const int index = arp::step(10, arp::transpose);
    Mouse mouse(editor());
    const float x = xOf(10), y = yOf(Lane::transposeLane);
    mouse.dragBy(x, y, 0.0f, -20.0f);
    EXPECT_EQ(value(index), 5.0f);
    mouse.dragBy(x, y, 0.0f, 24.0f, kShiftLeft);
    EXPECT_EQ(value(index), 3.0f);
    mouse.dragBy(x, y, 0.0f, 400.0f);
    EXPECT_EQ(value(index), -24.0f);
    mouse.dragBy(x, y, 50.0f, -8.0f);  // the pressed step, wherever the mouse goes
    EXPECT_EQ(value(index), -22.0f);
    EXPECT_EQ(value(arp::step(11, arp::transpose)), 0.0f);
    mouse.doubleClick(x, y);
    EXPECT_EQ(value(index), 0.0f);
}

TEST_F(StepEditor, ADoubleClickResetsVelocityToTheStepsOwnDefault)
{
    Mouse mouse(editor());
    mouse.doubleClick(xOf(4), yOfVelocity(0.2f));
    EXPECT_EQ(value(arp::step(4, arp::velocity)), 1.0f);  // step 5: an accent
    mouse.doubleClick(xOf(5), yOfVelocity(0.2f));
    EXPECT_EQ(value(arp::step(5, arp::velocity)), 0.75f);
    set(arp::step(7, arp::slide), 1.0f);
    mouse.doubleClick(xOf(7), yOf(Lane::slideLane));  // two paints, no reset
    EXPECT_EQ(value(arp::step(7, arp::slide)), 1.0f);
}

TEST_F(StepEditor, TheTypeMenuSetsOneStepAllStepsOrCopiesAStepEverywhere)
{
    Mouse mouse(editor());
    mouse.click(xOf(3), yOf(Lane::typeLane), kRight);
    ASSERT_TRUE(menus.isOpen());
    // It opens at step 4's cell of the TYPE lane (x 78 + 3 x 990/32 + 2, y 270 + 3), by the step.
    EXPECT_EQ(menus.target(), &editor());
    EXPECT_EQ(menus.targetArea(), juce::Rectangle<int>(172, 273, 28, 28));
    EXPECT_TRUE(menus.targetArea().contains(juce::roundToInt(xOf(3)), juce::roundToInt(yOf(Lane::typeLane))));
    const auto entries = menus.entries();
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_TRUE(entries[0].header);
    EXPECT_EQ(entries[0].text, "Step 4");
    const char* names[] = { "Note", "Rest", "Tie", "Chord", "Octave +1", "Octave -1", "+5th", "Random Note" };
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(entries[static_cast<std::size_t>(k + 1)].text, names[k]);
        EXPECT_EQ(entries[static_cast<std::size_t>(k + 1)].ticked, k == 0);
    }
    menus.chooseText("Chord");
    EXPECT_EQ(value(arp::step(3, arp::type)), 3.0f);

    // Copy step 4 (all five fields) to every step, also beyond the pattern's length.
    set(arp::step(3, arp::velocity), 0.4f);
    set(arp::step(3, arp::ratchet), 3.0f);
    set(arp::step(3, arp::slide), 1.0f);
    set(arp::step(3, arp::transpose), -7.0f);
    mouse.click(xOf(3), yOf(Lane::typeLane), kCtrlLeft);
    menus.chooseText("Copy step to all steps");
    for (int s = 0; s < 32; ++s) {
        EXPECT_EQ(value(arp::step(s, arp::type)), 3.0f);
        EXPECT_NEAR(value(arp::step(s, arp::velocity)), 0.4f, 1e-6f);
        EXPECT_EQ(value(arp::step(s, arp::ratchet)), 3.0f);
        EXPECT_EQ(value(arp::step(s, arp::slide)), 1.0f);
        EXPECT_EQ(value(arp::step(s, arp::transpose)), -7.0f);
    }
    mouse.click(xOf(20), yOf(Lane::typeLane), kRight);
    menus.chooseText("Set all steps to Note");
    for (int s = 0; s < 32; ++s)
        EXPECT_EQ(value(arp::step(s, arp::type)), 0.0f);
    EXPECT_EQ(value(arp::step(20, arp::ratchet)), 3.0f);

    // A dismissed menu, or an answer after the editor is gone, changes nothing.
    mouse.click(xOf(1), yOf(Lane::typeLane), kRight);
    menus.dismiss();
    EXPECT_EQ(value(arp::step(1, arp::type)), 0.0f);
    mouse.click(xOf(1), yOf(Lane::typeLane), kRight);
    auto late = menus.takeHandler();
    page.reset();
    late(2);
    EXPECT_EQ(value(arp::step(1, arp::type)), 0.0f);
}

TEST_F(StepEditor, TheTransposeMenuOffersThirteenIntervals)
{
    set(arp::step(9, arp::transpose), -5.0f);
    Mouse(editor()).click(xOf(9), yOf(Lane::transposeLane), kRight);
    ASSERT_TRUE(menus.isOpen());
    // At step 10's cell of the TRANSPOSE lane (x 78 + 9 x 990/32 + 2, y 392 + 3).
    EXPECT_EQ(menus.target(), &editor());
    EXPECT_EQ(menus.targetArea(), juce::Rectangle<int>(358, 395, 28, 58));
    const auto entries = menus.entries();
    ASSERT_EQ(entries.size(), 14u);
    EXPECT_EQ(entries[0].text, "Step 10 Transpose");
    const char* texts[] = { "+24 st", "+19 st", "+12 st", "+7 st", "+5 st", "+4 st", "+3 st",
                            "0 st",   "-3 st",  "-5 st",  "-7 st", "-12 st", "-24 st" };
    for (std::size_t k = 0; k < 13; ++k) {
        EXPECT_EQ(entries[k + 1].text, texts[k]);
        EXPECT_EQ(entries[k + 1].ticked, k == 9);
    }
    menus.chooseText("+19 st");
    EXPECT_EQ(value(arp::step(9, arp::transpose)), 19.0f);
}

// The pop-up is told to open at the step's cell on the screen, also in a zoomed editor: here the
// page sits in a window at (40, 30) and is drawn at twice its size, as the editor's zoom draws its
// pages. The parameter menu of the other lanes opens at the whole step editor.
TEST_F(StepEditor, TheStepMenusOpenAtTheStepsCellOnTheScreenAtAnyZoom)
{
    juce::Component window;
    window.setBounds(40, 30, 2400, 1500);
    window.addAndMakeVisible(*page);
    page->setTransform(juce::AffineTransform::scale(2.0f));
    struct Case {
        int step;
        int lane;
        juce::Rectangle<int> cell;  // in the step editor, which sits at (16, 208) on the page
    };
    const Case cases[] = {
        { 3, Lane::typeLane, { 172, 273, 28, 28 } },
        { 9, Lane::transposeLane, { 358, 395, 28, 58 } },
        { 12, Lane::velocityLane, { 0, 0, 1068, 456 } },
    };
    for (const Case& c : cases) {
        Mouse(editor()).click(xOf(c.step), yOf(c.lane), kRight);
        ASSERT_TRUE(menus.isOpen()) << c.lane;
        EXPECT_EQ(menus.screenArea(), juce::Rectangle<int>(40 + 2 * (16 + c.cell.getX()), 30 + 2 * (208 + c.cell.getY()),
                                                           2 * c.cell.getWidth(), 2 * c.cell.getHeight()))
            << c.lane;
        menus.dismiss();
    }
    window.removeChildComponent(page.get());
}

TEST_F(StepEditor, PopupClicksOnTheOtherLanesOpenTheParameterMenu)
{
    for (int lane : { Lane::velocityLane, Lane::ratchetLane, Lane::slideLane }) {
        const int before = changes();
        Mouse(editor()).click(xOf(12), yOf(lane), kRight);
        EXPECT_TRUE(menus.isOpen()) << lane;
        EXPECT_EQ(menus.entries()[1].text, "Reset to Default") << lane;
        // The parameter menu belongs to the whole editor.
        EXPECT_EQ(menus.target(), &editor()) << lane;
        EXPECT_EQ(menus.targetArea(), editor().getLocalBounds()) << lane;
        EXPECT_EQ(changes(), before);
        menus.dismiss();
    }
}

TEST_F(StepEditor, TooltipsNameTheStepAndWhatTheLaneDoes)
{
    set(arp::step(4, arp::velocity), 0.5f);
    set(arp::step(4, arp::type), 6.0f);
    set(arp::step(4, arp::ratchet), 3.0f);
    set(arp::step(4, arp::slide), 1.0f);
    set(arp::step(4, arp::transpose), -12.0f);
    const auto at = [&](int lane) { return juce::Point<int>(juce::roundToInt(xOf(4)), juce::roundToInt(yOf(lane))); };
    EXPECT_EQ(editor().tooltipAt(at(Lane::stepLane)), "Click to set the pattern length to 5 steps");
    EXPECT_EQ(editor().tooltipAt(at(Lane::velocityLane)), "Step 5: velocity 64 (drag to draw, double-click to reset)");
    EXPECT_EQ(editor().tooltipAt(at(Lane::typeLane)), "Step 5: +5th (click: next, shift-click: previous, right-click: menu)");
    EXPECT_EQ(editor().tooltipAt(at(Lane::ratchetLane)), "Step 5: 3x ratchet (drag up/down or click)");
    EXPECT_EQ(editor().tooltipAt(at(Lane::slideLane)), "Step 5: slide on (click / drag to paint)");
    EXPECT_EQ(editor().tooltipAt(at(Lane::transposeLane)),
              "Step 5: transpose -12 semitones (drag, shift = fine, right-click: menu)");
    EXPECT_EQ(editor().tooltipAt({ 20, 100 }), "");
    EXPECT_EQ(editor().tooltipAt({ 500, 266 }), "");  // the gap between two lanes
}

TEST_F(StepEditor, EditsGoToTheEditedPart)
{
    proc->editedPart = 5;
    Mouse(editor()).click(xOf(0), yOf(Lane::typeLane));
    Mouse(editor()).click(xOf(7), yOf(Lane::stepLane));
    EXPECT_EQ(value(arp::step(0, arp::type, 5)), 1.0f);
    EXPECT_EQ(value(arp::at(arp::length, 5)), 8.0f);
    EXPECT_EQ(value(arp::step(0, arp::type)), 0.0f);
    EXPECT_EQ(value(arp::at(arp::length)), 16.0f);
}

// What the painted editor shows: each step type's glyph in its own colour (dimmed past the
// pattern's end, so no pixel reaches the full colour there), the running-step highlight growing
// brighter with its level, and the end-of-pattern marker after the last step.
TEST_F(StepEditor, PaintsEachStepTypeInItsColourTheHighlightAndThePatternEnd)
{
    for (int s = 0; s < 32; ++s) {
        set(arp::step(s, arp::type), static_cast<float>(s % 8));
        set(arp::step(s, arp::ratchet), static_cast<float>(s % 8 + 1));
        set(arp::step(s, arp::transpose), static_cast<float>(s - 16));
        editor().highlight[s] = static_cast<float>(s) / 31.0f;
    }
    set(arp::at(arp::groove), 9.0f);
    set(arp::grooveTiming(3), -0.5f);
    juce::Image image(juce::Image::ARGB, editor().getWidth(), editor().getHeight(), true);
    juce::Graphics g(image);
    editor().paintEntireComponent(g, false);

    // Note, Rest, Tie, Chord, Octave +1, Octave -1, +5th, Random Note.
    const juce::uint32 typeColours[8] = { 0x4cc3f5, 0x98a0ae, 0xffb347, 0x6fdc8c, 0xc58bff, 0xc58bff, 0xffd166, 0xff8fb8 };
    const auto pixelsOf = [&](int step, juce::uint32 rgb) {
        const juce::Colour want(0xff000000 | rgb);
        const juce::Rectangle<int> cell = editor().cellOf(step, Lane::typeLane).toNearestInt();
        int n = 0;
        for (int y = cell.getY(); y < cell.getBottom(); ++y)
            for (int x = cell.getX(); x < cell.getRight(); ++x) {
                const juce::Colour c = image.getPixelAt(x, y);
                n += std::abs(c.getRed() - want.getRed()) + std::abs(c.getGreen() - want.getGreen())
                             + std::abs(c.getBlue() - want.getBlue()) < 30 ? 1 : 0;
            }
        return n;
    };
    for (int type = 0; type < 8; ++type) {
        SCOPED_TRACE(type);
        EXPECT_GE(pixelsOf(type, typeColours[type]), 6) << "step " << type + 1 << " inside the pattern";
        for (int other = 0; other < 8; ++other)
            if (typeColours[other] != typeColours[type]) {
                EXPECT_EQ(pixelsOf(type, typeColours[other]), 0) << other;
            }
        EXPECT_EQ(pixelsOf(16 + type, typeColours[type]), 0) << "step " << 17 + type << " past the pattern's end";
    }

    // The highlight fills the STEP lane's cell beside the number, brighter the higher its level.
    const auto highlightBlue = [&](int step) {
        const juce::Rectangle<int> row = editor().lanes[Lane::stepLane];
        const float x = static_cast<float>(editor().grid.getX()) + (static_cast<float>(step) + 0.15f) * editor().stepWidth;
        return image.getPixelAt(juce::roundToInt(x), row.getCentreY()).getBlue();
    };
    EXPECT_LT(highlightBlue(0), 60);
    EXPECT_LT(highlightBlue(0), highlightBlue(10));
    EXPECT_LT(highlightBlue(10), highlightBlue(31));
    EXPECT_GT(highlightBlue(31), 200);

    // The end-of-pattern marker sits after step 16.
    const int m = juce::roundToInt(static_cast<float>(editor().grid.getX()) + 16.0f * editor().stepWidth);
    EXPECT_GT(image.getPixelAt(m - 1, 100).getBlue(), 150);
    EXPECT_LT(image.getPixelAt(m - 1 + juce::roundToInt(editor().stepWidth), 100).getBlue(), 150);
}

} // namespace
} // namespace orrery::test
