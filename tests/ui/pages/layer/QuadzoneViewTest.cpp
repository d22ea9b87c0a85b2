// The zone morph view: its layout, the pad's corner names, the zone selectors and the position.
#include "tests/ui/pages/layer/LayerTestKit.h"
#include "ui/pages/layer/LayerSources.h"
#include "ui/pages/layer/QuadzoneView.h"

namespace orrery::test {
namespace {

class QuadzoneViewTest : public UiFixture {
protected:
    QuadzoneViewTest()
    {
        view.setBounds(0, 0, 592, 182);
        view.setVisible(true);
    }
    const int layer = 1;
    ui::QuadzoneView view { ctx, layer, juce::Colours::green };
};

TEST_F(QuadzoneViewTest, LaysOutItsColumnsAtTheSectionSize)
{
    using R = juce::Rectangle<int>;
    EXPECT_EQ(view.morphSwitch.getBounds(), R(0, 0, 130, 22));
    EXPECT_EQ(view.hintArea, R(0, 28, 422, 26));
    ASSERT_EQ(view.zoneSelectors.size(), 3u);
    EXPECT_EQ(view.zoneSelectors[0]->getBounds(), R(0, 54, 422, 30));
    EXPECT_EQ(view.zoneSelectors[1]->getBounds(), R(0, 89, 422, 30));
    EXPECT_EQ(view.zoneSelectors[2]->getBounds(), R(0, 124, 422, 30));
    EXPECT_EQ(view.pad.getBounds(), R(430, 0, 162, 126));
    EXPECT_EQ(view.xKnob.getBounds(), R(430, 130, 81, 52));
    EXPECT_EQ(view.yKnob.getBounds(), R(511, 130, 81, 52));
    EXPECT_EQ(view.zoneSelectors[2]->zone, 3);
    EXPECT_EQ(view.zoneSelectors[0]->caption(), "ZONE 2");
}

TEST_F(QuadzoneViewTest, ThePadNamesTheZonesAtItsCorners)
{
    // No sources: numbers and dashes; the selectors read "<empty>".
    EXPECT_EQ(view.pad.currentLabels(), juce::StringArray({ "1: -", "2: -", "3: -", "4: -" }));
    for (auto& s : view.zoneSelectors)
        EXPECT_EQ(s->nameText(), "<empty>");

    // Zone 1 is the layer's own source, named even while the layer plays a wave.
    ui::assignLayerSource(ctx, 0, layer, 0, 4);
    const juce::String four = juce::String::fromUTF8(proc->multi.sourceLibrary->getInfo(4).name.c_str());
    EXPECT_EQ(view.pad.currentLabels()[0], "1: " + four);

    // Choosing zone 4's source through its selector renames the top-right corner.
    PageMouse(view).click(*view.zoneSelectors[2]);
    ASSERT_TRUE(menus.isOpen());
    menus.choose(10);
    const juce::String nine = juce::String::fromUTF8(proc->multi.sourceLibrary->getInfo(9).name.c_str());
    EXPECT_EQ(view.pad.currentLabels()[3], "4: " + nine);
    EXPECT_EQ(view.zoneSelectors[2]->nameText(), nine);
    EXPECT_EQ(proc->multi.requestedSource[0][layer][3].load(), 9);
}

TEST_F(QuadzoneViewTest, ThePadAndTheKnobsEditTheSameMorphPosition)
{
    proc->editedPart = 2;
    const int zoneX = layerParamIndex(2, layer, 55), zoneY = layerParamIndex(2, layer, 56);
    const int morph = layerParamIndex(2, layer, 54);
    PageMouse mouse(view);
    mouse.click(view.morphSwitch);
    EXPECT_EQ(value(morph), 1.0f);

    // A press on the pad at a quarter across and three quarters up.
    mouse.clickAt(view.pad, 0.25f * 162.0f, 0.25f * 126.0f);
    EXPECT_NEAR(value(zoneX), 0.25f, 1e-6f);
    EXPECT_NEAR(value(zoneY), 0.75f, 1e-6f);
    EXPECT_NEAR(view.xKnob.normalised(), 0.25f, 1e-6f);

    mouse.dragUp(view.yKnob, 20.0f);
    EXPECT_NEAR(value(zoneY), 0.85f, 1e-4f);
    EXPECT_NEAR(view.pad.dotCentre().y, 125.5f - 0.85f * 125.0f, 0.02f);
}

TEST_F(QuadzoneViewTest, PaintsTheHint)
{
    const juce::Image image = snapshot(view);
    int text = 0;
    for (int x = 0; x < 400; ++x)
        for (int y = 28; y < 54; ++y)
            if (image.getPixelAt(x, y).getAlpha() > 0)
                ++text;
    EXPECT_GT(text, 100);
}

} // namespace
} // namespace orrery::test
