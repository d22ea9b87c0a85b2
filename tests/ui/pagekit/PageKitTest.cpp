// The page kit's small controls, driven through the mouse.
#include "tests/ui/UiTestKit.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/pagekit/ActionButton.h"
#include "ui/pagekit/ActivityMeter.h"
#include "ui/pagekit/BipolarSlider.h"
#include "ui/pagekit/ListChoiceBox.h"
#include "ui/pagekit/MiniKnob.h"

namespace orrery::test {
namespace {

using PageKit = UiFixture;

// Stands in for a scrolling list: counts the wheel events that reach it.
struct WheelCatcher : juce::Component {
    // JUCE's default handler passes a wheel event on to the parent, so one that a child leaves
    // alone ends here and is counted.
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

TEST_F(PageKit, BipolarSliderDragsAcrossItsOwnWidthAndCatchesTheCentre)
{
    const int depth = modSlotParamIndex(0, 0, 4);  // -1..1
    ui::pagekit::BipolarSlider slider(ctx, [depth] { return depth; }, ui::Colours::accent);
    struct Case {
        int width;
        float start, dx, dy;
        juce::ModifierKeys mods;
        float expect;
    };
    // The slider's width covers the whole range of 2, so 30 of 120 px give 30 / 120 * 2 = 0.5.
    // Shift scales this by 0.15: 0.075 in the second case, and 10 / 300 * 2 * 0.15 = 0.01 in the
    // fifth. The 30 px slider counts as 40: 10 / 40 * 2 = 0.5. The last case would reach 1.8 and
    // stops at 1.
    const Case cases[] = {
        { 120, 0.0f, 30.0f, 0.0f, kLeft, 0.5f },
        { 120, 0.0f, 30.0f, 0.0f, kShiftLeft, 0.075f },
        { 120, 0.0f, 0.0f, -30.0f, kLeft, 0.5f },     // up raises too
        { 200, 0.0f, 1.0f, 0.0f, kLeft, 0.0f },       // 0.01 from the centre: caught
        { 300, 0.0f, 10.0f, 0.0f, kShiftLeft, 0.01f },// shift: no catch
        { 30, 0.0f, 10.0f, 0.0f, kLeft, 0.5f },       // 40 px at least
        { 120, 0.8f, 60.0f, 0.0f, kLeft, 1.0f },      // clamped
    };
    for (const Case& c : cases) {
        slider.setBounds(0, 0, c.width, 20);
        set(depth, c.start);
        Mouse(slider).dragBy(10.0f, 10.0f, c.dx, c.dy, c.mods);
        EXPECT_NEAR(value(depth), c.expect, 1e-5f) << c.width << " " << c.dx;
    }

    // The clamped case left the value at 1, so this drag pushes against the upper limit. The host
    // must still see one complete gesture, opened by a single begin and closed by an end on the
    // bound parameter.
    const int hostIndex = bindAutomation(0, depth);
    Mouse(slider).dragBy(10.0f, 10.0f, 5.0f, 0.0f);
    EXPECT_EQ(host.events.front().kind, HostEvent::begin);
    EXPECT_EQ(host.events.back().kind, HostEvent::end);
    EXPECT_EQ(host.events.back().hostParam, hostIndex);
    EXPECT_EQ(host.count(HostEvent::begin), 1);

    set(depth, 0.3f);
    Mouse(slider).doubleClick(10.0f, 10.0f);
    EXPECT_EQ(value(depth), 0.0f);
    // A wheel notch is worth 0.02, one percent of the range, and a fifth of that with shift: 0.02
    // - 0.004 = 0.016. Neither result is pulled back to the centre as a small plain drag would be.
    Mouse(slider).wheel(1.0f);
    EXPECT_NEAR(value(depth), 0.02f, 1e-6f);
    Mouse(slider).wheel(-1.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR(value(depth), 0.016f, 1e-6f);
}

TEST_F(PageKit, BipolarSliderReadsItsValueAsASignedPercentage)
{
    // Positive values carry a plus sign. -12.5 rounds away from zero to -13, and 0.4 rounds to a
    // zero that must not show a sign.
    const struct {
        float v;
        const char* text;
    } cases[] = { { 0.5f, "+50%" }, { -0.125f, "-13%" }, { 0.0f, "0%" }, { -0.35f, "-35%" }, { 0.004f, "0%" } };
    for (const auto& c : cases)
        EXPECT_EQ(ui::pagekit::BipolarSlider::percentText(c.v), c.text) << c.v;
}

// The percentage reads in the half the bar leaves free: neither the bar, its marker nor the centre
// line runs through it (a MOD row's slider is 150 px wide, a VORTEX row's 128).
TEST_F(PageKit, BipolarSliderTextLiesClearOfTheBarAndTheCentreLine)
{
    const int depth = modSlotParamIndex(0, 0, 4);  // -1..1
    ui::pagekit::BipolarSlider slider(ctx, [depth] { return depth; }, ui::Colours::accent);
    for (const int width : { 150, 128, 84 })
        for (const float v : { 0.0f, 0.06f, -0.06f, 0.5f, -0.35f, 1.0f, -1.0f }) {
            slider.setBounds(0, 0, width, 24);
            set(depth, v);
            // Geometry and text area depend on both the bounds and the value, so they are read
            // after the two have been set.
            const auto g = slider.geometry();
            const juce::Rectangle<float> text = slider.textArea();
            SCOPED_TRACE(juce::String(width) + " px at " + juce::String(v));
            // Centre line (1 px), bar and marker (2 px at the bar's end).
            const float from = std::min(g.centreX, g.valueX) - 1.0f, to = std::max(g.centreX, g.valueX) + 1.0f;
            // The text must lie wholly on one side of the span from centre to marker; at value 0
            // that span is just the centre line with its margin.
            EXPECT_TRUE(text.getRight() <= from || text.getX() >= to) << text.toString();
            // Whole, squeezed to 0.8 of its width at most.
            EXPECT_LE(0.8f * ui::font(11.0f, true).getStringWidthFloat(ui::pagekit::BipolarSlider::percentText(v)),
                      text.getWidth());
            EXPECT_TRUE(g.frame.contains(text));
        }
    // Too narrow a half: the text takes the whole slider rather than an ellipsis.
    slider.setBounds(0, 0, 40, 24);
    set(depth, -1.0f);
    // At 40 px each half has 20 px at most, too little for "-100%", so the text may overlap the
    // bar here.
    EXPECT_EQ(slider.textArea(), slider.geometry().frame);
}

TEST_F(PageKit, TheWheelScrollsTheEnclosingListWhereItShould)
{
    // Declared before the controls because it does not own them: they are destroyed first and take
    // themselves out of the list.
    WheelCatcher list;
    list.setBounds(0, 0, 300, 300);
    const int depth = modSlotParamIndex(0, 0, 4);
    const int source = modSlotParamIndex(0, 0, 0);
    ui::pagekit::BipolarSlider slider(ctx, [depth] { return depth; }, ui::Colours::accent);
    // The slider has to be told to leave the wheel to its parent; the knob and the list choice box
    // do so without a setting.
    slider.wheelScrollsParent = true;
    ui::pagekit::MiniKnob knob(ctx, [depth] { return depth; }, ui::Colours::accent);
    ui::pagekit::ListChoiceBox box(ctx, [source] { return source; }, "");
    for (juce::Component* c : std::initializer_list<juce::Component*> { &slider, &knob, &box }) {
        list.addAndMakeVisible(c);
        c->setBounds(0, 0, 100, 20);
    }
    const int writes = changes();
    Mouse(slider).wheel(1.0f);
    Mouse(knob).wheel(1.0f);
    Mouse(box).wheel(-1.0f);
    // Both checks are needed: each wheel event reached the list, and none of them edited a
    // parameter on the way.
    EXPECT_EQ(list.wheels, 3);
    EXPECT_EQ(changes(), writes);

    // A list choice box is otherwise a choice box.
    Mouse(box).click(10.0f, 10.0f);
    menus.chooseText("Bias");
    EXPECT_EQ(value(source), 40.0f);
}

TEST_F(PageKit, MiniKnobDragsIn150PixelsAndShowsItsValueInTheTooltip)
{
    const int shape = layerParamIndex(0, 0, 5);
    ui::pagekit::MiniKnob knob(ctx, [shape] { return shape; }, ui::Colours::accent);
    knob.setBounds(0, 0, 24, 24);
    // Rightward and upward travel add up, and 150 px cover the range: 75 + 75 reaches 1. With
    // shift 80 px give 0.1, so the range takes 800 px. Moving left from 0 stays at 0.
    const struct {
        float dx, dy;
        juce::ModifierKeys mods;
        float expect;
    } cases[] = { { 0.0f, -150.0f, kLeft, 1.0f },
                  { 75.0f, -75.0f, kLeft, 1.0f },
                  { 0.0f, -80.0f, kShiftLeft, 0.1f },
                  { -30.0f, 0.0f, kLeft, 0.0f } };
    for (const auto& c : cases) {
        set(shape, 0.0f);
        Mouse(knob).dragBy(12.0f, 12.0f, c.dx, c.dy, c.mods);
        EXPECT_NEAR(value(shape), c.expect, 1e-5f);
    }

    const ParamDef& def = ParamLayout::get().def(shape);
    Mouse(knob).enter();
    EXPECT_TRUE(knob.hover);
    // The last drag case left the value at 0, which is why the tooltip is compared with format(0).
    // Entering fills the tooltip, and the drag below must refresh it without another enter.
    EXPECT_EQ(knob.getTooltip(), juce::String(def.name) + ": " + juce::String(def.format(0.0f)));
    Mouse(knob).dragBy(12.0f, 12.0f, 0.0f, -75.0f);
    EXPECT_EQ(knob.getTooltip(), juce::String(def.name) + ": " + juce::String(def.format(value(shape))));

    set(shape, 0.9f);
    Mouse(knob).doubleClick(12.0f, 12.0f);
    EXPECT_EQ(value(shape), def.defaultValue);

    // An empty indexFn leaves the knob without a parameter; hovering must then cope and leave the
    // cleared tooltip empty.
    knob.indexFn = {};
    knob.setTooltip({});
    Mouse(knob).enter();
    EXPECT_EQ(knob.getTooltip(), "");
}

TEST_F(PageKit, ActionButtonRunsOnlyOnAnEnabledLeftReleaseInside)
{
    int runs = 0;
    ui::pagekit::ActionButton button("RANDOM", [&] { ++runs; });
    button.setBounds(0, 0, 80, 24);
    Mouse(button).press(10.0f, 10.0f);
    EXPECT_EQ(runs, 0);  // the press does nothing
    Mouse(button).release(10.0f, 10.0f);
    EXPECT_EQ(runs, 1);
    Mouse(button).press(10.0f, 10.0f);
    // The button is 80 px wide, so x = 90 lies outside it. The right click and the ctrl click that
    // follow must not run the action either, and the count stays at 1.
    Mouse(button).release(90.0f, 10.0f);  // released outside: a cancel
    Mouse(button).click(10.0f, 10.0f, kRight);
    Mouse(button).click(10.0f, 10.0f, kCtrlLeft);
    EXPECT_EQ(runs, 1);

    juce::Component parent;
    parent.addChildComponent(button);
    // Only the parent is disabled. In JUCE a component counts as enabled only if its parents are
    // too, so the button must refuse the click.
    parent.setEnabled(false);
    Mouse(button).click(10.0f, 10.0f);
    EXPECT_EQ(runs, 1);
}

TEST_F(PageKit, ActivityMeterFillsFromTheCentre)
{
    ui::pagekit::ActivityMeter meter;
    meter.setBounds(0, 0, 101, 24);
    const auto render = [&] {
        juce::Image image(juce::Image::ARGB, 101, 24, true);
        juce::Graphics g(image);
        meter.paintEntireComponent(g, true);
        return image;
    };
    // Samples the middle row and takes a strong blue channel as the sign of the bar.
    const auto lit = [](const juce::Image& image, int x) { return image.getPixelAt(x, 12).getBlue() > 100; };

    meter.value = 1.0f;
    const juce::Image full = render();
    EXPECT_FALSE(lit(full, 20));  // left of the centre stays dark
    EXPECT_TRUE(lit(full, 60));
    EXPECT_TRUE(lit(full, 97));
    EXPECT_FALSE(lit(full, 99));  // two pixels short of the right end

    // The centre is at 50.5 and a full bar is 48.5 px long, so -0.5 reaches left to about 26: x =
    // 30 is lit and x = 20 is not.
    meter.value = -0.5f;
    const juce::Image half = render();
    EXPECT_TRUE(lit(half, 30));
    EXPECT_FALSE(lit(half, 20));
    EXPECT_FALSE(lit(half, 70));

    // A peak marker only above 0.01.
    meter.value = 0.0f;
    // With the value at 0 there is no bar, so any brightness found below comes from the peak
    // marker.
    meter.peak = 0.005f;
    const juce::Image noPeak = render();
    meter.peak = 0.8f;
    const juce::Image peak = render();
    // Takes the brightest of five neighbouring pixels so that the marker's exact rounding does not
    // matter. A peak of 0.8 sits at 50.5 + 0.8 * 48.5 = 89.3, hence the 89 below.
    const auto brightestNear = [](const juce::Image& image, int x) {
        float b = 0.0f;
        for (int dx = -2; dx <= 2; ++dx)
            b = std::max(b, image.getPixelAt(x + dx, 12).getBrightness());
        return b;
    };
    EXPECT_LT(brightestNear(noPeak, 89), 0.2f);  // where 0.8 would sit
    EXPECT_GT(brightestNear(peak, 89), 0.6f);
}

} // namespace
} // namespace orrery::test
