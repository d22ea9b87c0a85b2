// The VORTEX page: its layout, DICE, Clear Slots, the slot rows' meters and opacity, the readout
// and status texts, and following the edited part.
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "tests/ui/pages/vortex/VortexTestKit.h"
#include "tests/ui/shell/EditorTestKit.h"

#include <set>

namespace orrery::test {
namespace {

constexpr int kOn = 0, kX = 1, kY = 2, kDepth = 4, kFirstSlot = 7;

int slotField(int s, int k, int part = 0)
{
    return vortexParamIndex(part, kFirstSlot + 3 * s + k);
}

// Layer offsets DICE reads.
constexpr int kLayerOn = 0, kSource = 3, kFmOn = 13, kUnisonOn = 31, kGranularOn = 71, kFilter1 = 103, kFilter2 = 111;

class VortexPage : public VortexFixture {
protected:
    // Only layer A on, a wavetable layer with one filter, no FM, unison or effects.
    void plainLayerA()
    {
        for (int l = 0; l < 4; ++l)
            set(layerParamIndex(0, l, kLayerOn), l == 0 ? 1.0f : 0.0f);
        set(layerParamIndex(0, 0, kSource), 0.0f);
        set(layerParamIndex(0, 0, kFilter1), 1.0f);
        set(layerParamIndex(0, 0, kFilter2), 0.0f);
        set(layerParamIndex(0, 0, kFmOn), 0.0f);
        set(layerParamIndex(0, 0, kUnisonOn), 0.0f);
    }

    int destinationOf(int layer, int offset) { return ctx.modTargetFor(layerParamIndex(0, layer, offset)); }

    // The destinations DICE chooses from, gathered over many seeded runs, with the largest
    // depth each reached.
    std::map<int, float> diceCandidates(int runs = 60)
    {
        std::map<int, float> seen;
        for (int seed = 1; seed <= runs; ++seed) {
            // Seeds far apart: the generator's first draws from neighbouring seeds are alike.
            page->makeRandom = [seed] { return juce::Random(static_cast<juce::int64>(seed * 0x9E3779B97F4A7C15ull >> 1)); };
            page->dice();
            for (int s = 0; s < 16; ++s)
                if (value(slotField(s, 1)) >= 1.0f) {
                    const int d = static_cast<int>(value(slotField(s, 1)));
                    seen[d] = std::max(seen[d], std::abs(value(slotField(s, 2))));
                }
        }
        return seen;
    }

    // Effect types with exactly one / no wet-dry control among their continuous parameters.
    static int mixControls(int type)
    {
        const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
        int n = 0;
        for (int k = 0; k < info.numParams; ++k)
            n += info.params[k].numChoices == 0 && ui::VortexPage::isMixLikeName(info.params[k].name) ? 1 : 0;
        return n;
    }
};

TEST_F(VortexPage, LaysItsPanelsAndControlsOutAtThePageSize)
{
    EXPECT_EQ(page->padPanel, juce::Rectangle<int>(6, 6, 440, 666));
    EXPECT_EQ(page->controlsPanel, juce::Rectangle<int>(452, 6, 642, 108));
    EXPECT_EQ(page->slotsPanel, juce::Rectangle<int>(452, 120, 642, 552));
    EXPECT_EQ(page->pad.getBounds(), juce::Rectangle<int>(16, 34, 420, 420));
    EXPECT_EQ(page->recordButton->getBounds(), juce::Rectangle<int>(16, 462, 136, 26));
    EXPECT_EQ(page->playToggle->getBounds(), juce::Rectangle<int>(158, 462, 136, 26));
    EXPECT_EQ(page->clearMotionButton->getBounds(), juce::Rectangle<int>(300, 462, 136, 26));
    EXPECT_EQ(page->readoutArea, juce::Rectangle<int>(16, 498, 426, 46));
    EXPECT_EQ(page->helpArea, juce::Rectangle<int>(16, 550, 420, 112));
    EXPECT_EQ(page->onToggle->getBounds(), juce::Rectangle<int>(462, 34, 100, 24));
    EXPECT_EQ(page->depthKnob->getBounds(), juce::Rectangle<int>(576, 34, 72, 70));
    EXPECT_EQ(page->inertiaKnob->getBounds(), juce::Rectangle<int>(652, 34, 72, 70));
    EXPECT_EQ(page->diceButton->getBounds(), juce::Rectangle<int>(956, 34, 128, 34));
    EXPECT_EQ(page->clearSlotsButton->getBounds(), juce::Rectangle<int>(956, 76, 128, 24));
    EXPECT_EQ(page->reportArea, juce::Rectangle<int>(736, 34, 208, 70));
    EXPECT_EQ(page->statusArea, juce::Rectangle<int>(462, 124, 622, 16));
    EXPECT_EQ(page->headerArea, juce::Rectangle<int>(462, 146, 622, 14));
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(page->slotRows[static_cast<std::size_t>(s)]->getBounds(), juce::Rectangle<int>(462, 162 + 30 * s, 622, 30));

    // A row: number, axis, destination, depth, meter, lined up under the headers.
    const ui::VortexSlotRow& row = *page->slotRows[0];
    EXPECT_EQ(row.numberArea, juce::Rectangle<int>(0, 3, 26, 24));
    EXPECT_EQ(row.axisBox.getBounds(), juce::Rectangle<int>(30, 3, 84, 24));
    EXPECT_EQ(row.destinationBox.getBounds(), juce::Rectangle<int>(120, 3, 310, 24));
    EXPECT_EQ(row.depthSlider.getBounds(), juce::Rectangle<int>(436, 1, 128, 28));
    EXPECT_EQ(row.meter.getBounds(), juce::Rectangle<int>(570, 0, 52, 30));

    // A page squeezed to nothing lays out without negative sizes.
    page->setBounds(0, 0, 30, 20);
    for (juce::Component* c : page->getChildren())
        EXPECT_GE(c->getWidth(), 0);
}

TEST_F(VortexPage, DiceWithThreeCandidatesFillsThreeSlotsClearsTheRestAndSwitchesTheVortexOn)
{
    for (int l = 0; l < 4; ++l)
        set(layerParamIndex(0, l, kLayerOn), 0.0f);
    const int withMix = firstTypeWhere([](const fx::FxTypeInfo& info) {
        int n = 0;
        for (int k = 0; k < info.numParams; ++k)
            n += info.params[k].numChoices == 0 && ui::VortexPage::isMixLikeName(info.params[k].name) ? 1 : 0;
        return n == 1;
    });
    ASSERT_GT(withMix, 0);
    // The patch Aux rack runs whatever layers are on: three slots with one wet/dry control each;
    // a bypassed fourth does not count.
    std::set<int> expected;
    for (int slot = 0; slot < 4; ++slot) {
        set(partFxParamIndex(0, 4, slot, 0), static_cast<float>(withMix));
        set(partFxParamIndex(0, 4, slot, 1), slot == 3 ? 1.0f : 0.0f);
    }
    const fx::FxTypeInfo& info = fx::getFxTypeInfo(withMix);
    for (int k = 0; k < info.numParams; ++k)
        if (ui::VortexPage::isMixLikeName(info.params[k].name))
            for (int slot = 0; slot < 3; ++slot)
                expected.insert(ctx.modTargetFor(partFxParamIndex(0, 4, slot, 2 + k)));
    ASSERT_EQ(expected.size(), 3u);

    for (int s = 0; s < 16; ++s) {  // leftovers DICE must clear
        set(slotField(s, 0), 2.0f);
        set(slotField(s, 1), 5.0f);
        set(slotField(s, 2), 0.9f);
    }
    set(vx(kOn), 0.0f);
    Mouse(*page->diceButton).click(5.0f, 5.0f);

    std::set<int> chosen;
    for (int s = 0; s < 16; ++s) {
        if (s < 3) {
            chosen.insert(static_cast<int>(value(slotField(s, 1))));
            EXPECT_GE(std::abs(value(slotField(s, 2))), 0.2f);
            EXPECT_LE(std::abs(value(slotField(s, 2))), 0.4f + 1e-6f);
        } else {
            EXPECT_EQ(value(slotField(s, 0)), 0.0f);
            EXPECT_EQ(value(slotField(s, 1)), 0.0f);
            EXPECT_EQ(value(slotField(s, 2)), 0.0f);
        }
    }
    EXPECT_EQ(chosen, expected);
    EXPECT_EQ(value(vx(kOn)), 1.0f);
    EXPECT_EQ(page->diceReport, "Dice assigned 3 destinations from 3 candidates.");
    ASSERT_TRUE(notices.strings.getLast().startsWith("Vortex Dice: "));
    const juce::String report = notices.strings.getLast();
    int routings = 0;
    for (int at = report.indexOf(" > "); at >= 0; at = report.indexOf(at + 1, " > "))
        ++routings;
    EXPECT_EQ(routings, 3);
    EXPECT_EQ(page->activeSlots(), 3);
}

TEST_F(VortexPage, DiceChoosesFromTheEnabledLayersSafeDestinationsAndTheRunningEffectsMixes)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::vector<std::pair<int, float>> offsets;  // layer A offsets and their weights
    };
    const std::vector<std::pair<int, float>> always = { { 314, 0.4f }, { 324, 0.4f }, { 99, 0.25f }, { 100, 0.5f } };
    const auto with = [&](std::vector<std::pair<int, float>> v) {
        v.insert(v.end(), always.begin(), always.end());
        return v;
    };
    const Case cases[] = {
        { "wavetable, filter 1", [] {}, with({ { 104, 0.6f }, { 105, 0.35f }, { 5, 0.6f } }) },
        { "both filters, FM, unison",
          [this] {
              set(layerParamIndex(0, 0, kFilter2), 3.0f);
              set(layerParamIndex(0, 0, kFmOn), 1.0f);
              set(layerParamIndex(0, 0, kUnisonOn), 1.0f);
          },
          with({ { 104, 0.6f }, { 105, 0.35f }, { 112, 0.6f }, { 113, 0.35f }, { 5, 0.6f }, { 14, 0.5f }, { 33, 0.5f } }) },
        { "granular sample, no filter",
          [this] {
              set(layerParamIndex(0, 0, kSource), 1.0f);
              set(layerParamIndex(0, 0, kGranularOn), 1.0f);
              set(layerParamIndex(0, 0, kFilter1), 0.0f);
              set(layerParamIndex(0, 0, kFmOn), 1.0f);  // no FM on a sample layer
          },
          with({ { 72, 0.5f }, { 74, 0.5f } }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plainLayerA();
        c.setUp();
        std::map<int, float> expected;
        for (const auto& [offset, weight] : c.offsets) {
            const int d = destinationOf(0, offset);
            ASSERT_GE(d, 1) << offset;
            expected[d] = weight;
        }
        const std::map<int, float> seen = diceCandidates();
        ASSERT_EQ(seen.size(), expected.size());
        for (const auto& [d, depth] : seen) {
            ASSERT_TRUE(expected.count(d)) << d;
            EXPECT_LE(depth, std::max(expected[d], 0.2f) + 1e-6f) << d;
            EXPECT_GE(depth, 0.2f);
        }
        EXPECT_EQ(page->diceReport.fromFirstOccurrenceOf(" from ", false, false),
                  juce::String(static_cast<int>(expected.size())) + " candidates.");
    }

    // Effects: the mix of an active slot in layer A's rack counts; a bypassed one, or one in the
    // rack of a disabled layer, does not.
    plainLayerA();
    const int type = firstTypeWhere([](const fx::FxTypeInfo& info) {
        return info.numParams > 0 && std::string(info.params[info.numParams - 1].name) == "Mix";
    });
    ASSERT_GT(type, 0);
    const int mixParam = fx::getFxTypeInfo(type).numParams - 1;
    ASSERT_EQ(mixControls(type), 1);
    set(partFxParamIndex(0, 0, 1, 0), static_cast<float>(type));                // layer A rack, active
    set(partFxParamIndex(0, 0, 2, 0), static_cast<float>(type));                // layer A rack, bypassed
    set(partFxParamIndex(0, 0, 2, 1), 1.0f);
    set(partFxParamIndex(0, 1, 0, 0), static_cast<float>(type));                // layer B (off)
    const std::map<int, float> seen = diceCandidates();
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen.count(ctx.modTargetFor(partFxParamIndex(0, 0, 1, 2 + mixParam))), 1u);
    EXPECT_EQ(seen.count(ctx.modTargetFor(partFxParamIndex(0, 0, 2, 2 + mixParam))), 0u);
}

TEST_F(VortexPage, DiceWithNoLayerOnChangesNothing)
{
    for (int l = 0; l < 4; ++l)
        set(layerParamIndex(0, l, kLayerOn), 0.0f);
    set(slotField(2, 1), 7.0f);
    const int before = changes();
    page->dice();
    EXPECT_EQ(notices.strings.getLast(), "Dice: no enabled layers");
    EXPECT_EQ(changes(), before);
    EXPECT_EQ(value(vx(kOn)), 0.0f);
    EXPECT_TRUE(page->diceReport.isEmpty());
}

TEST_F(VortexPage, MixLikeNames)
{
    const std::pair<const char*, bool> cases[] = {
        { "Mix", true },       { "mix", true },       { "Dry/Wet", true },  { "Wet", true },         { "Wet Level", true },
        { "Reverb Mix", true }, { "Blend", true },    { "Mix Mode", false }, { "Mixer", false },     { "Dry", false },
        { "Remix", false },    { "Feedback", false },
    };
    for (const auto& [name, mix] : cases)
        EXPECT_EQ(ui::VortexPage::isMixLikeName(name), mix) << name;
}

TEST_F(VortexPage, ClearSlotsRestoresAllFortyEightDefaultsAndEmptiesTheReport)
{
    plainLayerA();
    page->makeRandom = [] { return juce::Random(7); };
    page->dice();
    ASSERT_FALSE(page->diceReport.isEmpty());
    set(slotField(15, 0), 3.0f);
    Mouse(*page->clearSlotsButton).click(5.0f, 5.0f);
    const ParamLayout& layout = ParamLayout::get();
    for (int s = 0; s < 16; ++s)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(value(slotField(s, k)), layout.def(slotField(s, k)).defaultValue) << s << " " << k;
    EXPECT_TRUE(page->diceReport.isEmpty());
    EXPECT_EQ(notices.strings.getLast(), "Vortex slots cleared");
    EXPECT_EQ(page->activeSlots(), 0);
}

TEST_F(VortexPage, SlotRowsShowTheirOutputAndDimWhenInactive)
{
    set(vx(kOn), 1.0f);
    set(vx(kDepth), 1.0f);
    set(vx(kX), 0.4f);
    set(vx(kY), -0.3f);
    set(slotField(0, 0), 0.0f);  // X, active
    set(slotField(0, 1), 3.0f);
    set(slotField(0, 2), 0.5f);
    set(slotField(1, 0), 2.0f);  // radius, negative depth
    set(slotField(1, 1), 4.0f);
    set(slotField(1, 2), -1.0f);
    set(slotField(2, 1), 3.0f);  // destination without depth: not active
    set(slotField(2, 2), 0.0f);
    page->tick();

    const auto& rows = page->slotRows;
    EXPECT_EQ(rows[0]->getAlpha(), 1.0f);
    EXPECT_NEAR(rows[0]->meter.value, 0.2f, 1e-5f);
    EXPECT_NEAR(rows[1]->meter.value, -0.5f, 1e-5f);
    EXPECT_NEAR(rows[2]->getAlpha(), 0.45f, 0.01f);
    EXPECT_EQ(rows[2]->meter.value, 0.0f);
    EXPECT_EQ(page->statusText(), "Part 1   2 / 16 slots used");

    // The meter follows the point; its peak holds and falls by 8 % a tick.
    set(vx(kX), 0.0f);
    page->tick();
    EXPECT_EQ(rows[0]->meter.value, 0.0f);
    EXPECT_NEAR(rows[0]->meter.peak, 0.2f * 0.92f, 1e-5f);

    // With the Vortex off the meters rest.
    set(vx(kX), 0.8f);
    set(vx(kOn), 0.0f);
    page->tick();
    EXPECT_EQ(rows[0]->meter.value, 0.0f);
    EXPECT_EQ(rows[1]->meter.value, 0.0f);
}

// An Angle row's meter shows what the engine's Vortex Angle source sends: 0 to 1 once around the
// pad from the negative x axis, (atan2(y, x) + pi) / 2 pi, with both zeros counted as +0. So the
// negative x axis reads 1 whatever the sign of y's zero, and the centre reads 0.5.
TEST_F(VortexPage, AngleRowShowsTheAngleSourceAtEachPoint)
{
    set(vx(kOn), 1.0f);
    set(vx(kDepth), 1.0f);
    set(slotField(0, 0), 3.0f);  // Angle
    set(slotField(0, 1), 3.0f);
    set(slotField(0, 2), 1.0f);
    struct Case {
        float x, y, expect;
    };
    const Case cases[] = {
        { 0.4f, -0.3f, 0.397584f },  // x and y apart: (y, x) would read 0.852416
        { 0.0f, -0.8f, 0.25f },      // (y, x) would read 1
        { -0.8f, 0.0f, 1.0f },       // the negative x axis
        { -0.8f, -0.0f, 1.0f },      // atan2 with y's negative zero would read 0
        { -0.0f, -0.0f, 0.5f },      // the centre, whatever the signs of its zeros
        { 0.0f, -0.0f, 0.5f },
    };
    for (const Case& c : cases) {
        set(vx(kX), c.x);
        set(vx(kY), c.y);
        page->tick();
        EXPECT_NEAR(page->slotRows[0]->meter.value, c.expect, 1e-5f) << c.x << " " << c.y;
    }
}

TEST_F(VortexPage, ReadoutValues)
{
    struct Case {
        float x, y;
        juce::StringArray texts;
    };
    const juce::String deg = juce::String::fromUTF8("\xc2\xb0");
    const Case cases[] = {
        { 0.0f, 0.0f, { "+0.00", "+0.00", "0.00", "0" + deg } },
        { 0.5f, 0.5f, { "+0.50", "+0.50", "0.71", "45" + deg } },
        { -0.5f, -0.5f, { "-0.50", "-0.50", "0.71", "225" + deg } },
        { 0.0f, -1.0f, { "+0.00", "-1.00", "1.00", "270" + deg } },
        // What shows as zero reads "+0.00", the sign bit of a negative zero or a tiny negative
        // value notwithstanding; the centre's angle is 0 whatever the signs of its zeros.
        { -0.0f, -0.0f, { "+0.00", "+0.00", "0.00", "0" + deg } },
        { 0.0f, -0.0f, { "+0.00", "+0.00", "0.00", "0" + deg } },
        { -0.0f, 0.0f, { "+0.00", "+0.00", "0.00", "0" + deg } },
        { -1.0f, -0.0f, { "-1.00", "+0.00", "1.00", "180" + deg } },
        { -0.004f, 0.0049f, { "+0.00", "+0.00", "0.01", "129" + deg } },
        { -0.006f, 0.3f, { "-0.01", "+0.30", "0.30", "91" + deg } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::VortexPage::readoutValues(c.x, c.y), c.texts) << c.x << " " << c.y;

    // A press a hair left of and below the centre leaves the point just below zero on both axes;
    // the readout shows it as the centre.
    const juce::Point<float> at = px(-0.001f, -0.001f);
    Mouse(page->pad).press(at.x, at.y);
    tick();
    ASSERT_LT(value(vx(kX)), 0.0f);
    ASSERT_LT(value(vx(kY)), 0.0f);
    const juce::StringArray shown = ui::VortexPage::readoutValues(page->pad.shownX, page->pad.shownY);
    EXPECT_EQ(shown[0], "+0.00");
    EXPECT_EQ(shown[1], "+0.00");
}

TEST_F(VortexPage, AnotherEditedPartResetsThePadAndTheReport)
{
    plainLayerA();
    page->refresh();
    page->dice();
    ASSERT_FALSE(page->diceReport.isEmpty());
    Mouse(*page->recordButton).click(5.0f, 5.0f);
    Mouse(page->pad).press(page->pad.centre.x, page->pad.centre.y);
    tick(2);
    ASSERT_EQ(page->pad.recordState, ui::VortexPad::recording);

    proc->editedPart = 2;
    page->refresh();
    EXPECT_TRUE(page->diceReport.isEmpty());
    EXPECT_EQ(page->pad.recordState, ui::VortexPad::idle);
    EXPECT_FALSE(page->pad.dragging);
    EXPECT_EQ(page->pad.trailLength, 0);
    EXPECT_TRUE(page->statusText().startsWith("Part 3   "));

    // The widgets edit part 3 now.
    Mouse(page->pad).click(page->pad.centre.x + page->pad.radius * 0.5f, page->pad.centre.y);
    EXPECT_NEAR(value(vx(kX, 2)), 0.5f, 1e-4f);
    Mouse(*page->onToggle).click(5.0f, 5.0f);
    EXPECT_EQ(value(vx(kOn, 2)), 1.0f);
}

using VortexInEditor = EditorFixture;

TEST_F(VortexInEditor, TheTableBuildsTheVortexPageAndLeavingItDropsTheDrag)
{
    editor->showPage("VORTEX");
    auto* page = dynamic_cast<ui::VortexPage*>(editor->page("VORTEX"));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->wantsLayerMixer());
    EXPECT_EQ(page->getBounds(), juce::Rectangle<int>(300, 182, 1100, 678));
    Mouse(page->pad).press(page->pad.centre.x + 10.0f, page->pad.centre.y);
    ASSERT_TRUE(page->pad.dragging);
    editor->showPage("ARP");
    EXPECT_FALSE(page->pad.dragging);
    EXPECT_FALSE(page->pad.gestureOpen);
}

} // namespace
} // namespace orrery::test
