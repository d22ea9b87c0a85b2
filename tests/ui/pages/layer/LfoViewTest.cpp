// The LFO preview against the engine's LFO, and the X/Y pad.
#include "engine/part/Lfo.h"
#include "params/ChoiceLists.h"
#include "tests/ui/pages/layer/LayerTestKit.h"
#include "tests/ui/render/Ink.h"
#include "ui/pages/layer/LfoView.h"
#include "ui/pages/layer/XYPad.h"

#include <array>
#include <utility>
#include <vector>

namespace orrery::test {
namespace {

constexpr int kLfoBase = 313;

class LfoViewTest : public UiFixture {
protected:
    LfoViewTest() { view.setBounds(0, 0, 310, 54); }

    int at(int field, int lfo = 1, int part = 0) { return layerParamIndex(part, layer, kLfoBase + 10 * lfo + field); }

    // The drawn points turned back into LFO output.
    std::array<float, 301> drawnValues()
    {
        const float d = 53.0f;
        const bool unipolar = value(at(lfoparam::unipolar)) >= 0.5f;
        std::array<float, 301> out {};
        const auto points = view.points();
        for (std::size_t i = 0; i < 301; ++i)
            out[i] = unipolar ? ((d - 5.5f) - points[i].y) / (d - 12.0f) : ((0.5f * d + 0.5f) - points[i].y) / (0.42f * d);
        return out;
    }

    // The engine's LFO with the stored settings, run as a part runs it: restarted from the seed,
    // then ticked a block at a time, here one cycle per second in blocks of a hundredth of a second.
    std::array<float, 301> engineValues()
    {
        float params[10];
        loadParams(store(), at(0), 10, params);
        params[lfoparam::rate] = 1.0f;
        params[lfoparam::sync] = 0.0f;
        params[lfoparam::depth] = 1.0f;
        params[lfoparam::smooth] = 0.0f;
        Lfo lfo;
        lfo.sampleRate = 300.0;
        lfo.state = ui::LfoView::kSeed;
        lfo.restart(params[lfoparam::phase]);
        std::array<float, 301> out {};
        lfo.shape(0.0, params, 0.0f);
        out[0] = lfo.output;
        for (std::size_t i = 1; i < 301; ++i) {
            lfo.tick(3, params, 120.0, 1.0f, 0.0f, nullptr);
            out[i] = lfo.output;
        }
        return out;
    }

    const int layer = 3;
    ui::LfoView view { ctx, layer };
};

TEST_F(LfoViewTest, EveryWaveIsDrawnAsTheEngineRunsIt)
{
    view.lfo = 1;
    ASSERT_EQ(lfoWaveNames().size(), 18u);
    // Start phase and onset chosen so no point falls exactly on a cycle or onset boundary.
    set(at(lfoparam::phase), 0.005f);
    set(at(lfoparam::delay), 0.505f);
    set(at(lfoparam::fade), 0.7f);
    // Settings the picture ignores.
    set(at(lfoparam::rate), 7.0f);
    set(at(lfoparam::depth), 0.3f);
    set(at(lfoparam::smooth), 0.5f);
    for (const float unipolar : { 0.0f, 1.0f })
        for (int wave = 0; wave < 18; ++wave) {
            set(at(lfoparam::wave), static_cast<float>(wave));
            set(at(lfoparam::unipolar), unipolar);
            const auto drawn = drawnValues();
            const auto engine = engineValues();
            int differing = 0;
            for (std::size_t i = 0; i < 301; ++i)
                if (std::abs(drawn[i] - engine[i]) > 2e-4f)
                    ++differing;
            EXPECT_EQ(differing, 0) << lfoWaveNames()[static_cast<std::size_t>(wave)] << " unipolar " << unipolar;
        }
}

TEST_F(LfoViewTest, ADelayWithoutFadeHoldsTheFirstThirdFlat)
{
    set(at(lfoparam::wave), 4.0f);  // Square
    set(at(lfoparam::delay), 1.0f);
    set(at(lfoparam::fade), 0.0f);
    const float d = 53.0f;
    for (const bool unipolar : { false, true }) {
        set(at(lfoparam::unipolar), unipolar ? 1.0f : 0.0f);
        view.lfo = 1;
        const auto points = view.points();
        const float flat = unipolar ? d - 5.5f : 0.5f * d + 0.5f;
        for (std::size_t i = 0; i < 100; ++i)
            EXPECT_FLOAT_EQ(points[i].y, flat) << i;
        // Then the full wave, at once.
        EXPECT_FLOAT_EQ(points[100].y, unipolar ? flat - (d - 12.0f) : flat - 0.42f * d);
        EXPECT_FLOAT_EQ(points[0].x, 4.5f);
        EXPECT_FLOAT_EQ(points[300].x, 4.5f + 301.0f);
    }
}

TEST_F(LfoViewTest, RandomWavesChangeAtEachWholeCycleFromTheStartPhase)
{
    view.lfo = 1;
    set(at(lfoparam::wave), 7.0f);  // Sample & Hold
    set(at(lfoparam::phase), 0.25f);
    const auto v = drawnValues();
    // 3e + 0.25 crosses a whole number at points 75, 175 and 275.
    for (std::size_t i = 1; i < 301; ++i) {
        const bool crossing = i == 75 || i == 175 || i == 275;
        if (crossing) {
            EXPECT_NE(v[i], v[i - 1]) << i;
        } else {
            EXPECT_FLOAT_EQ(v[i], v[i - 1]) << i;
        }
    }
    // The same seed at every paint: the picture does not flicker.
    EXPECT_EQ(drawnValues(), v);

    // A start phase of a half shifts a wave by half a cycle.
    set(at(lfoparam::wave), 2.0f);  // Saw Up
    set(at(lfoparam::phase), 0.0f);
    const auto plain = drawnValues();
    set(at(lfoparam::phase), 0.5f);
    const auto shifted = drawnValues();
    for (std::size_t i = 0; i + 50 < 301; ++i)
        if (i % 100 != 49 && i % 100 != 50) {  // away from the saw's jump
            EXPECT_NEAR(shifted[i], plain[i + 50], 1e-4f) << i;
        }
}

TEST_F(LfoViewTest, AWaveNumberOutsideTheListDrawsTheLastWave)
{
    float params[10] = {};
    params[lfoparam::wave] = 17.0f;
    const auto heartbeat = ui::LfoView::shape(params);
    for (const float wave : { 25.0f, -3.0f, 1.0e9f }) {
        params[lfoparam::wave] = wave;
        EXPECT_EQ(ui::LfoView::shape(params), heartbeat) << wave;
    }
    params[lfoparam::wave] = 0.0f;
    EXPECT_NE(ui::LfoView::shape(params), heartbeat);
}

TEST_F(LfoViewTest, FollowsTheLfoTabAndTheEditedPart)
{
    set(at(lfoparam::wave, 0), 4.0f);  // Square on LFO 1
    set(at(lfoparam::wave, 1), 0.0f);  // Sine on LFO 2
    view.lfo = 0;
    const auto square = view.points();
    view.lfo = 1;
    EXPECT_NE(view.points(), square);
    proc->editedPart = 4;
    set(at(lfoparam::wave, 1, 4), 4.0f);
    EXPECT_EQ(view.points(), square);

    // Painted in the layer colour.
    const juce::Image image = snapshot(view);
    int coloured = 0;
    const juce::Colour colour = ui::Colours::layerColours[layer];
    for (const auto& p : square) {
        const juce::Colour px = image.getPixelAt(juce::roundToInt(p.x), juce::roundToInt(p.y));
        if (std::abs(px.getRed() - colour.getRed()) < 40 && std::abs(px.getGreen() - colour.getGreen()) < 40
            && std::abs(px.getBlue() - colour.getBlue()) < 40)
            ++coloured;
    }
    EXPECT_GT(coloured, 150);
}

// ---- X/Y pad ------------------------------------------------------------------------------------

class XYPadTest : public UiFixture {
protected:
    XYPadTest() { pad.setBounds(0, 0, 160, 120); }

    const int xParam = layerParamIndex(0, 2, 55);
    const int yParam = layerParamIndex(0, 2, 56);
    ui::XYPad pad { ctx, [this] { return xParam; }, [this] { return yParam; }, juce::Colours::orange, {} };
};

TEST_F(XYPadTest, APressAndDragSetBothValuesInsideOneGestureEach)
{
    const int hostX = bindAutomation(0, xParam);
    const int hostY = bindAutomation(1, yParam);
    const juce::Rectangle<float> field = pad.field();
    Mouse mouse(pad);
    mouse.press(field.getX() + 0.25f * field.getWidth(), field.getY() + 0.25f * field.getHeight());
    EXPECT_FLOAT_EQ(value(xParam), 0.25f);
    EXPECT_FLOAT_EQ(value(yParam), 0.75f);
    mouse.drag(400.0f, -50.0f);  // beyond the pad: clamped
    EXPECT_FLOAT_EQ(value(xParam), 1.0f);
    EXPECT_FLOAT_EQ(value(yParam), 1.0f);
    mouse.drag(-5.0f, 500.0f);
    EXPECT_FLOAT_EQ(value(xParam), 0.0f);
    EXPECT_FLOAT_EQ(value(yParam), 0.0f);
    mouse.release(-5.0f, 500.0f);

    // Gestures: x then y begin at the press, x then y end at the release.
    std::vector<HostEvent> gestures;
    for (const HostEvent& e : host.events)
        if (e.kind != HostEvent::value)
            gestures.push_back(e);
    ASSERT_EQ(gestures.size(), 4u);
    EXPECT_EQ(gestures[0].kind, HostEvent::begin);
    EXPECT_EQ(gestures[0].hostParam, hostX);
    EXPECT_EQ(gestures[1].kind, HostEvent::begin);
    EXPECT_EQ(gestures[1].hostParam, hostY);
    EXPECT_EQ(gestures[2].kind, HostEvent::end);
    EXPECT_EQ(gestures[2].hostParam, hostX);
    EXPECT_EQ(gestures[3].kind, HostEvent::end);
    EXPECT_EQ(gestures[3].hostParam, hostY);
    EXPECT_EQ(host.events.front().kind, HostEvent::begin);
    EXPECT_EQ(host.events.back().kind, HostEvent::end);

    // The dot sits where the values put it: 0 and 1 on the field's edges, the field kept clear
    // of the border by the halo's radius and a little more.
    set(xParam, 0.5f);
    set(yParam, 0.25f);
    EXPECT_EQ(field, juce::Rectangle<float>(15.0f, 15.0f, 130.0f, 90.0f));
    EXPECT_EQ(pad.dotCentre(), juce::Point<float>(80.0f, 105.0f - 0.25f * 90.0f));
    EXPECT_EQ(snapshot(pad).getPixelAt(80, 82), juce::Colours::orange);
}

TEST_F(XYPadTest, ARightClickOpensTheHorizontalParametersMenuAndEditsNothing)
{
    set(xParam, 0.3f);
    set(yParam, 0.6f);
    const int before = changes();
    Mouse mouse(pad);
    mouse.press(100.0f, 10.0f, kRight);  // upper half: still the horizontal parameter's menu
    mouse.drag(20.0f, 100.0f);
    mouse.release(20.0f, 100.0f);
    ASSERT_TRUE(menus.isOpen());
    EXPECT_EQ(menus.target(), &pad);
    const auto entries = menus.entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(entries[0].header);
    EXPECT_TRUE(entries[0].text.contains("Zone X")) << entries[0].text;
    EXPECT_EQ(changes(), before);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(XYPadTest, APadWithoutAreaWritesNothing)
{
    set(xParam, 0.3f);
    set(yParam, 0.6f);
    for (const juce::Rectangle<int> bounds : { juce::Rectangle<int>(0, 0, 0, 0), juce::Rectangle<int>(0, 0, 28, 120),
                                               juce::Rectangle<int>(0, 0, 160, 20) }) {
        pad.setBounds(bounds);  // none, or too small for the point
        pad.setFrom({ 10.0f, 10.0f });
        EXPECT_FLOAT_EQ(value(xParam), 0.3f) << bounds.toString();
        EXPECT_FLOAT_EQ(value(yParam), 0.6f) << bounds.toString();
        (void) snapshot(pad);
    }
}

// With the dot parked in a corner (zone 1, where the morph starts), every label reads as whole as
// with the dot in the middle: the labels' pixels (a render with them against one without) are the
// same either way.
TEST_F(XYPadTest, ACornerLabelReadsWholeWithTheDotInItsCorner)
{
    pad.labels = { "1: Piano", "2: Pad", "3: Bell", "4: Choir" };
    const auto labelPixels = [&] {
        const juce::Image with = snapshot(pad);
        const juce::StringArray labels = std::exchange(pad.labels, juce::StringArray { "", "", "", "" });
        const juce::Image without = snapshot(pad);
        pad.labels = labels;
        std::vector<juce::Colour> pixels;
        for (const juce::Point<int> p : inkDifference(with, without, 8))
            pixels.push_back(with.getPixelAt(p.x, p.y));
        return std::pair(inkDifference(with, without, 8), pixels);
    };
    set(xParam, 0.5f);
    set(yParam, 0.5f);
    const auto inTheMiddle = labelPixels();
    EXPECT_GT(inTheMiddle.first.size(), 80u);
    for (const auto& [x, y] : { std::pair(0.0f, 0.0f), std::pair(1.0f, 0.0f), std::pair(0.0f, 1.0f), std::pair(1.0f, 1.0f) }) {
        SCOPED_TRACE(juce::String(x) + ", " + juce::String(y));
        set(xParam, x);
        set(yParam, y);
        const auto inTheCorner = labelPixels();
        EXPECT_EQ(inTheCorner.first, inTheMiddle.first);
        EXPECT_TRUE(inTheCorner.second == inTheMiddle.second);
    }
}

TEST_F(XYPadTest, CornerLabelsNeedAllFour)
{
    const juce::Image bare = snapshot(pad);
    pad.labelProvider = [] { return juce::StringArray { "1: a", "2: b", "3: c" }; };
    EXPECT_EQ(pad.currentLabels().size(), 3);
    const juce::Image three = snapshot(pad);
    pad.labelProvider = [] { return juce::StringArray { "1: a", "2: b", "3: c", "4: d" }; };
    const juce::Image four = snapshot(pad);
    int threeDiffers = 0, fourDiffers = 0;
    for (int yy = 0; yy < 120; ++yy)
        for (int xx = 0; xx < 160; ++xx) {
            threeDiffers += three.getPixelAt(xx, yy) != bare.getPixelAt(xx, yy);
            fourDiffers += four.getPixelAt(xx, yy) != bare.getPixelAt(xx, yy);
        }
    EXPECT_EQ(threeDiffers, 0);
    EXPECT_GT(fourDiffers, 20);
    // The provider wins over the fixed labels.
    pad.labels = { "w", "x", "y", "z" };
    EXPECT_EQ(pad.currentLabels()[3], "4: d");
    pad.labelProvider = nullptr;
    EXPECT_EQ(pad.currentLabels()[3], "z");
}

} // namespace
} // namespace orrery::test
