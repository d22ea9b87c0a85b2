// The knob, driven through the mouse handlers a user reaches.
#include "tests/ui/UiTestKit.h"
#include "ui/widgets/IndexFunctions.h"
#include "ui/widgets/Knob.h"

#include <cmath>

namespace orrery::test {
namespace {

// Drives one 60 by 74 pixel knob with simulated drags, wheel steps, clicks and hovering, then
// checks three results: the value in the parameter store, the events the host receives and the
// menu that opens. The knob finds its parameter through an index function, so a test aims it first
// and then compares against the same index worked out on its own. Tests that look at host events
// also bind that index to an automation parameter beforehand. The last test paints the knob into
// an image and counts pixels to see its modulation ring.
constexpr int kShape = 5;      // 0..1, linear
constexpr int kDrift = 9;      // 0..1, default 0.1
constexpr int kGlideMode = 95; // choices 0..3
constexpr int kCutoff = 104;

class KnobTest : public UiFixture {
protected:
    KnobTest() { knob.setBounds(0, 0, 60, 74); }

    // Aims at a layer A parameter of whichever part is being edited. The tests' fixed
    // layerParamIndex(0, 0, ...) names the same parameter while the edited part is 0.
    void aim(int layerOffset) { knob.indexFn = ui::layerParam(ctx, 0, layerOffset); }
    // Pixels close to the modulation ring's colour.
    int ringPixels()
    {
        // The image starts fully transparent, so a pixel that passes the colour test below was
        // painted by the knob.
        juce::Image image(juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        {
            // The inner block ends the Graphics before any pixel is read, so its drawing is
            // finished by then.
            juce::Graphics g(image);
            knob.paintEntireComponent(g, true);
        }
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x) {
                // The bounds take in an orange and leave out faint edge pixels. The knob's own
                // blue, 0x53b7ff, has a red of 83 and so fails the test for more than 230.
                const juce::Colour c = image.getPixelAt(x, y);
                n += c.getAlpha() > 200 && c.getRed() > 230 && c.getGreen() > 160 && c.getGreen() < 200
                             && c.getBlue() < 110
                         ? 1
                         : 0;
            }
        return n;
    }

    // Built with an empty index function, so the knob has no parameter until a test sets one. The
    // mouse refers to the knob and must be declared after it.
    ui::Knob knob { ctx, {}, "Shape", juce::Colour(0xff53b7ff) };
    Mouse mouse { knob };
};

TEST_F(KnobTest, DragCoversTheRangeIn200PixelsUpOr1200WithShift)
{
    aim(kShape);
    const int index = layerParamIndex(0, 0, kShape);
    struct Case {
        float dx, dy;
        juce::ModifierKeys mods;
        float expect;
    };
    // Every start value is 0, so the expected number is the travel itself: 100 px up of 200 gives
    // 0.5, 100 px sideways gives 100 * 0.3 / 200 = 0.15, and 200 px with shift gives 200 / 1200 =
    // 1/6.
    const Case cases[] = {
        { 0.0f, -200.0f, kLeft, 1.0f },
        { 0.0f, -100.0f, kLeft, 0.5f },
        { 100.0f, 0.0f, kLeft, 0.15f },      // sideways counts 0.3
        { 0.0f, -1200.0f, kShiftLeft, 1.0f },
        { 0.0f, -200.0f, kShiftLeft, 1.0f / 6.0f },
        { 0.0f, 300.0f, kLeft, 0.0f },       // clamped at the bottom
    };
    for (const Case& c : cases) {
        set(index, 0.0f);
        mouse.dragBy(30.0f, 30.0f, c.dx, c.dy, c.mods);
        EXPECT_NEAR(value(index), c.expect, 1e-5f) << c.dx << "," << c.dy;
        EXPECT_FALSE(knob.dragging);
    }
}

TEST_F(KnobTest, ADragIsOneHostGestureWithEveryStepWrittenThroughTheProcessor)
{
    aim(kCutoff);
    const int index = layerParamIndex(0, 0, kCutoff);
    const int hostIndex = bindAutomation(0, index);
    // Taken after the binding and just before the drag, so the difference further down counts the
    // drag's writes alone.
    const int before = changes();
    mouse.dragBy(30.0f, 30.0f, 0.0f, -80.0f);

    // A begin, a value and an end are the least a gesture can hold. Stopping here also keeps
    // front(), back() and the size() - 2 lookup below within the list.
    ASSERT_GE(host.events.size(), 3u);
    EXPECT_EQ(host.events.front().kind, HostEvent::begin);
    EXPECT_EQ(host.events.back().kind, HostEvent::end);
    EXPECT_EQ(host.count(HostEvent::begin), 1);
    EXPECT_EQ(host.count(HostEvent::end), 1);
    for (const HostEvent& e : host.events)
        EXPECT_EQ(e.hostParam, hostIndex);
    // Every store write of the drag reached the host: it went through uiSetParam.
    EXPECT_EQ(host.count(HostEvent::value), changes() - before);
    // The simulated drag arrives in eight moves, and each one makes its own write.
    EXPECT_EQ(host.count(HostEvent::value), 8);
    // The event before the end is the last value sent. The host gets it normalised, so the stored
    // value is converted before the two are compared.
    EXPECT_FLOAT_EQ(host.events[host.events.size() - 2].normalised,
                    ParamLayout::get().def(index).toNormalised(value(index)));
}

TEST_F(KnobTest, WheelMovesAStepOrAFractionAndIgnoresSidewaysScrolls)
{
    aim(kShape);
    const int shape = layerParamIndex(0, 0, kShape);
    set(shape, 0.5f);
    // A full wheel unit is worth 0.05 of the range: 0.5 goes to 0.55, and half a unit back gives
    // 0.525.
    mouse.wheel(1.0f);
    EXPECT_NEAR(value(shape), 0.55f, 1e-6f);
    mouse.wheel(-0.5f);
    EXPECT_NEAR(value(shape), 0.525f, 1e-6f);

    aim(kGlideMode);
    const int glide = layerParamIndex(0, 0, kGlideMode);
    set(glide, 1.0f);
    mouse.wheel(0.1f);  // a stepped parameter moves one whole step
    EXPECT_EQ(value(glide), 2.0f);
    // The size of the scroll does not matter for a stepped parameter: -3 moves one step down, from
    // 2 to 1, just as 0.1 moved one step up.
    mouse.wheel(-3.0f);
    EXPECT_EQ(value(glide), 1.0f);

    // Bound only now, so the host counts at the end cover the sideways scroll and the one wheel
    // step after it, not the earlier steps.
    bindAutomation(0, glide);
    const int writes = changes();
    mouse.wheel(0.0f, {}, 1.0f);  // horizontal trackpad movement
    EXPECT_EQ(value(glide), 1.0f);
    EXPECT_EQ(changes(), writes);
    mouse.wheel(1.0f);  // no gesture around wheel steps
    EXPECT_EQ(host.count(HostEvent::begin), 0);
    EXPECT_EQ(host.count(HostEvent::value), 1);
}

TEST_F(KnobTest, DoubleClickResetsToTheDefault)
{
    aim(kDrift);
    const int drift = layerParamIndex(0, 0, kDrift);
    set(drift, 0.8f);
    mouse.doubleClick(30.0f, 30.0f);
    EXPECT_FLOAT_EQ(value(drift), 0.1f);
}

TEST_F(KnobTest, RightOrCtrlClickOpensTheMenuAndEditsNothing)
{
    aim(kShape);
    bindAutomation(0, layerParamIndex(0, 0, kShape));
    for (juce::ModifierKeys mods : { kRight, kCtrlLeft }) {
        const int writes = changes();
        mouse.press(30.0f, 30.0f, mods);
        // 30 px up would add 0.15 if the press had started an edit, so the unchanged write count
        // shows that the drag was ignored as well.
        mouse.drag(30.0f, 0.0f);
        mouse.release(30.0f, 0.0f);
        EXPECT_TRUE(menus.isOpen());
        EXPECT_EQ(menus.target(), &knob);
        EXPECT_EQ(changes(), writes);
        EXPECT_TRUE(host.events.empty());
        // Closed before the next round, so that isOpen() there speaks of the menu opened by the
        // other modifier.
        menus.dismiss();
    }
}

TEST_F(KnobTest, FollowsTheEditedPartWithoutBeingRebuilt)
{
    knob.indexFn = ui::layerParam(ctx, 0, kShape);
    EXPECT_EQ(knob.currentIndex(), kShape);
    proc->editedPart.store(3);
    // Parts lie 2573 parameters apart, so Shape of part 3 is 3 * 2573 + 5 = 7724, the index read
    // after the drag. Part 0 keeps its 0.
    EXPECT_EQ(knob.currentIndex(), 3 * 2573 + 5);
    mouse.dragBy(30.0f, 30.0f, 0.0f, -100.0f);
    EXPECT_NEAR(value(7724), 0.5f, 1e-6f);
    EXPECT_EQ(value(kShape), 0.0f);
}

TEST_F(KnobTest, WithoutAParameterItIgnoresEverything)
{
    // Three ways to have no parameter: no function at all, a negative index, and kNumParams, which
    // is one past the last valid index.
    for (auto fn : { std::function<int()> {}, std::function<int()>([] { return -1; }),
                     std::function<int()>([] { return kNumParams; }) }) {
        knob.indexFn = fn;
        const int writes = changes();
        mouse.dragBy(30.0f, 30.0f, 0.0f, -100.0f);
        mouse.wheel(1.0f);
        mouse.doubleClick(30.0f, 30.0f);
        mouse.click(30.0f, 30.0f, kRight);
        EXPECT_EQ(changes(), writes);
        EXPECT_FALSE(menus.isOpen());
        EXPECT_TRUE(host.events.empty());
        EXPECT_EQ(knob.valueText(), "");
        EXPECT_EQ(knob.normalised(), 0.0f);
    }
}

TEST_F(KnobTest, RawEffectValuesUseTheEffectsRangeAndUnits)
{
    // Makes a test for effect types: true when some parameter has exactly this unit, is not a list
    // of choices and has a range that covers lo to hi.
    const auto hasUnitParam = [](const char* unit, float lo, float hi) {
        return [=](const fx::FxTypeInfo& t) {
            for (int p = 0; p < t.numParams; ++p)
                if (juce::String(t.params[p].unit) == unit && t.params[p].numChoices == 0 && t.params[p].min <= lo
                    && t.params[p].max >= hi)
                    return true;
            return false;
        };
    };
    const auto paramWithUnit = [](int type, const char* unit) {
        const fx::FxTypeInfo& t = fx::getFxTypeInfo(type);
        for (int p = 0; p < t.numParams; ++p)
            if (juce::String(t.params[p].unit) == unit && t.params[p].numChoices == 0)
                return p;
        return -1;
    };

    struct Case {
        const char* unit;
        float value;
        const char* text;
    };
    const Case cases[] = {
        { "Hz", 1500.0f, "1.50 kHz" }, { "Hz", 55.0f, "55.0 Hz" }, { "Hz", 250.0f, "250 Hz" },
        { "%", 7.5f, "7.5 %" },        { "%", 12.4f, "12 %" },
        // What shows as zero has no minus sign.
        { "dB", -0.04f, "0.0 dB" },    { "%", -0.04f, "0.0 %" },
        // A ratio reads as one: the number, then ":1".
        { ":1", 3.0f, "3.00:1" },
    };
    for (const Case& c : cases) {
        const int type = firstTypeWhere(hasUnitParam(c.unit, c.value, c.value));
        ASSERT_GT(type, 0) << c.unit;
        const int p = paramWithUnit(type, c.unit);
        // The type goes in before the value, because setting a type fills the slot's parameters
        // with their defaults. Parameter p sits at offset 2 + p from the type.
        ctx.setFxType(partFxParamIndex(0, 4, 1, 0), type);
        const int raw = partFxParamIndex(0, 4, 1, 2 + p);
        // Captures by value: the knob keeps the function after this pass of the loop, when raw is
        // gone.
        knob.indexFn = [raw] { return raw; };
        set(raw, c.value);
        EXPECT_EQ(knob.valueText(), c.text);

        const fx::FxParamInfo& info = fx::getFxTypeInfo(type).params[p];
        EXPECT_EQ(knob.range().min, info.min);
        EXPECT_EQ(knob.range().max, info.max);
        set(raw, info.max);
        EXPECT_FLOAT_EQ(knob.normalised(), 1.0f);
        mouse.dragBy(30.0f, 30.0f, 0.0f, 100.0f);  // half the travel down
        EXPECT_NEAR(knob.normalised(), 0.5f, 1e-4f);
        mouse.doubleClick(30.0f, 30.0f);
        EXPECT_EQ(value(raw), info.def);
    }

    // An empty slot: the range 0..1, values shown with two decimals.
    const int emptyRaw = partFxParamIndex(0, 4, 2, 3);
    knob.indexFn = [emptyRaw] { return emptyRaw; };
    mouse.dragBy(30.0f, 30.0f, 0.0f, -50.0f);
    EXPECT_NEAR(value(emptyRaw), 0.25f, 1e-6f);
    EXPECT_EQ(knob.valueText(), "0.25");
}

TEST_F(KnobTest, HoverShowsTheValueInPlaceOfTheLabel)
{
    aim(kCutoff);
    knob.labelFn = [] { return juce::String("Cut"); };
    mouse.enter();
    EXPECT_TRUE(knob.hover);
    // Layer A of part 0 starts at index 0, so kCutoff serves here as a store index too.
    EXPECT_EQ(knob.valueText(), juce::String(ParamLayout::get().def(kCutoff).format(value(kCutoff))));
    mouse.exit();
    EXPECT_FALSE(knob.hover);
}

TEST_F(KnobTest, TheRingShowsModulationOfTheParameterOrItsAllLayersTwin)
{
    aim(kCutoff);
    const int part = 0;
    const int own = ctx.modTargetFor(layerParamIndex(part, 0, kCutoff));
    int twin = 0;
    // The search starts at 1, which leaves 0 free to mean that no twin was found.
    const auto& targets = ParamLayout::get().modTargets;
    for (std::size_t t = 1; t < targets.size(); ++t)
        if (targets[t].kind == ModTargetKind::AllLayers && targets[t].param == kCutoff)
            twin = static_cast<int>(t);
    ASSERT_GT(twin, 0);
    EXPECT_EQ(ringPixels(), 0);

    // Fills one modulation slot of the part: field 0 is the source, 3 the destination, 4 the depth
    // and 7 the on switch.
    auto slot = [&](int s, int target, float depth, float on = 1.0f, float source = 1.0f) {
        set(modSlotParamIndex(part, s, 0), source);
        set(modSlotParamIndex(part, s, 3), static_cast<float>(target));
        set(modSlotParamIndex(part, s, 4), depth);
        set(modSlotParamIndex(part, s, 7), on);
    };
    slot(0, twin, 0.3f);
    const int viaTwin = ringPixels();
    EXPECT_GT(viaTwin, 10);

    // Rewrites slot 0, so the route through the twin is gone and only the parameter's own
    // destination is under test.
    slot(0, own, 0.3f, 0.0f);  // switched off
    EXPECT_EQ(ringPixels(), 0);
    slot(0, own, 0.3f, 1.0f, 0.0f);  // no source
    EXPECT_EQ(ringPixels(), 0);
    slot(0, own, 0.3f);
    slot(1, own, -0.5f);
    const int wide = ringPixels();
    EXPECT_GT(wide, viaTwin);  // |0.3| + |-0.5| spans more than 0.3
    // Another layer's destination does not count.
    slot(1, ctx.modTargetFor(layerParamIndex(part, 1, kCutoff)), -0.5f);
    // Slot 0 still holds 0.3 on the own destination, so the ring matches the one drawn through the
    // twin at the same depth.
    EXPECT_EQ(ringPixels(), viaTwin);
}

} // namespace
} // namespace orrery::test
