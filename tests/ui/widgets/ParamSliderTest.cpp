// The linear slider: jump on press, relative drag, fine drag, reset, wheel.
#include "tests/ui/UiTestKit.h"
#include "ui/look/Colours.h"
#include "ui/widgets/IndexFunctions.h"
#include "ui/widgets/ParamSlider.h"

namespace orrery::test {
namespace {

// Presses, drags, scrolls and double-clicks one horizontal slider and checks the stored value, the
// number of writes and the host's events. A plain press moves the value to the pointer, and the
// drag then goes on from that value, so most expected numbers are a jump plus a relative move. The
// last test points the slider at raw effect parameters, first in a slot with an effect and then in
// an empty one.
constexpr int kShape = 5;  // 0..1, linear

class SliderTest : public UiFixture {
protected:
    // At 216 px wide the track covers 200 px, from x = 8 to x = 208. A press at 160 therefore
    // gives (160 - 8) / 200 = 0.76, and 108 is the middle.
    SliderTest() { slider.setBounds(0, 0, 216, 40); }

    ui::ParamSlider slider { ctx, ui::layerParam(ctx, 0, kShape), "Shape", false, ui::ParamSlider::Style::Fader,
                             ui::Colours::accent };
    Mouse mouse { slider };
    const int shape = layerParamIndex(0, 0, kShape);
};

TEST_F(SliderTest, APressJumpsAndADragMovesFromThere)
{
    struct Case {
        float pressX;
        float dragX;
        juce::ModifierKeys mods;
        float afterPress;
        float afterDrag;
    };
    const Case cases[] = {
        { 108.0f, 128.0f, kLeft, 0.5f, 0.6f },       // at the value: no jump
        { 160.0f, 180.0f, kLeft, 0.76f, 0.86f },     // jumps to 0.76, then +20 px
        { 160.0f, 180.0f, kShiftLeft, 0.5f, 0.52f }, // shift: no jump, a fifth of the speed
        { -50.0f, -50.0f, kLeft, 0.0f, 0.0f },       // left of the track: clamped
        { 300.0f, 400.0f, kLeft, 1.0f, 1.0f },
    };
    for (const Case& c : cases) {
        set(shape, 0.5f);
        const int writes = changes();
        mouse.press(c.pressX, 10.0f, c.mods);
        EXPECT_NEAR(value(shape), c.afterPress, 1e-5f) << c.pressX;
        // An exact comparison works because the table and the start value use the same literal. It
        // picks out the press at the value and the one with shift.
        if (c.afterPress == 0.5f) {
            EXPECT_EQ(changes(), writes);  // no jump, no write
        }
        mouse.drag(c.dragX, 10.0f);
        EXPECT_NEAR(value(shape), c.afterDrag, 1e-5f) << c.pressX;
        mouse.release(c.dragX, 10.0f);
        EXPECT_FALSE(slider.dragging);
    }
}

TEST_F(SliderTest, TheJumpAndTheDragShareOneGesture)
{
    const int hostIndex = bindAutomation(0, shape);
    set(shape, 0.5f);
    mouse.dragBy(160.0f, 10.0f, 20.0f, 0.0f);
    EXPECT_EQ(host.events.front().kind, HostEvent::begin);
    EXPECT_EQ(host.events[1].kind, HostEvent::value);  // the jump, inside the gesture
    EXPECT_EQ(host.events.back().kind, HostEvent::end);
    EXPECT_EQ(host.count(HostEvent::begin), 1);
    EXPECT_EQ(host.count(HostEvent::end), 1);
    // One write for the jump to 0.76 and eight for the moves of the drag.
    EXPECT_EQ(host.count(HostEvent::value), 9);
    EXPECT_EQ(host.events.back().hostParam, hostIndex);
}

TEST_F(SliderTest, DoubleClickResetsAndTheWheelMovesAFraction)
{
    set(shape, 0.7f);
    // The presses at x = 30 would leave (30 - 8) / 200 = 0.11, so the exact 0 comes from the
    // reset.
    mouse.doubleClick(30.0f, 10.0f);
    EXPECT_EQ(value(shape), 0.0f);
    mouse.wheel(2.0f);
    EXPECT_NEAR(value(shape), 0.1f, 1e-6f);
    const int writes = changes();
    mouse.wheel(0.0f, {}, 1.0f);
    EXPECT_EQ(changes(), writes);

    mouse.click(30.0f, 10.0f, kRight);
    EXPECT_TRUE(menus.isOpen());
    EXPECT_EQ(changes(), writes);
}

TEST_F(SliderTest, RawEffectValuesMoveLinearlyAndKeepTheirValueOnDoubleClick)
{
    // Asks for a continuous first parameter whose range is not empty, so that the middle of the
    // track is a value distinct from both ends.
    const int type = firstTypeWhere([](const fx::FxTypeInfo& t) {
        return t.numParams >= 1 && t.params[0].numChoices == 0 && t.params[0].max > t.params[0].min;
    });
    ctx.setFxType(multiFxParamIndex(4, 0, 0), type);
    const fx::FxParamInfo& p = fx::getFxTypeInfo(type).params[0];
    const int raw = multiFxParamIndex(4, 0, 2);
    slider.indexFn = [raw] { return raw; };
    mouse.press(108.0f, 10.0f);
    mouse.release(108.0f, 10.0f);
    // The tolerance is a thousandth of the range, since the range depends on which effect was
    // found.
    EXPECT_NEAR(value(raw), p.min + (p.max - p.min) * 0.5f, 1e-3f * (p.max - p.min));
    const float before = value(raw);
    mouse.doubleClick(108.0f, 10.0f);  // at the value, so the presses do not jump
    // Unlike the knob, which goes to the effect's default, the slider leaves a raw effect value as
    // it is.
    EXPECT_EQ(value(raw), before);

    // No effect behind the slot: nothing moves.
    const int empty = multiFxParamIndex(3, 1, 2);
    slider.indexFn = [empty] { return empty; };
    const int writes = changes();
    // On a live parameter this press would jump and the drag would add 0.15, so an unchanged count
    // covers both.
    mouse.dragBy(160.0f, 10.0f, 30.0f, 0.0f);
    mouse.wheel(1.0f);
    EXPECT_EQ(changes(), writes);
    EXPECT_EQ(slider.normalised(), 0.0f);
}

} // namespace
} // namespace orrery::test
