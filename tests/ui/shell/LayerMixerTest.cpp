// The layer mixer strip: switches, links and linked level drags of the edited part's layers.
#include "tests/ui/shell/EditorTestKit.h"

namespace orrery::test {
namespace {

// Works the mixer strip of the open editor with mouse input and checks the parameter values this
// leaves in the processor. drag() takes the fader's place from the strip's own column geometry,
// and level01() reads a level back as a fraction of its range, so half a track dragged should show
// as a change of 0.5. The helpers look up the processor's edited part at each call, and the strip
// is expected to follow it too.
class LayerMixerTest : public EditorFixture {
protected:
    void SetUp() override
    {
        editor->showPage("MAIN");
        ASSERT_TRUE(editor->layerMixer->isVisible());
        // The strip reaches the editor's right and bottom edges (300 + 1100 = 1400, 806 + 54 =
        // 860); a quarter of its width is the 275 the geometry test expects.
        ASSERT_EQ(editor->layerMixer->getBounds(), juce::Rectangle<int>(300, 806, 1100, 54));
    }
    ui::LayerMixer& mixer() { return *editor->layerMixer; }
    int index(int part, int layer, int offset) const { return part * kParamsPerPart + layer * kParamsPerLayer + offset; }
    float level01(int layer)
    {
        const int i = index(proc->editedPart.load(), layer, ui::LayerMixer::kLevelOffset);
        return ParamLayout::get().def(i).toNormalised(value(i));
    }
    void link(int layer) { proc->uiSetParam(index(proc->editedPart.load(), layer, ui::LayerMixer::kLinkOffset), 1.0f); }
    // Drags layer `layer`'s fader by `fraction` of its track.
    void drag(int layer, float fraction)
    {
        const auto col = mixer().column(layer);
        const auto start = col.faderHit.getCentre().toFloat();
        // The press lands mid-track, wherever the level stands, so the expected sums hold only if
        // the fader moves by the distance dragged and does not jump to the mouse. -0.5 is 77.5 of
        // 155 pixels, to the left.
        Mouse(mixer()).dragBy(start.x, start.y, fraction * static_cast<float>(col.trackWidth), 5.0f);
    }
};

TEST_F(LayerMixerTest, GeometryFollowsTheStripsWidth)
{
    const auto col = mixer().column(1);
    EXPECT_EQ(col.x0, 275);
    EXPECT_EQ(col.trackWidth, 155);
    // Clicks go to the button's centre, y = 33 + 9 = 42, just below the fader's hit area, which
    // overlaps the button's top and ends at -3 + 44 = 41.
    EXPECT_EQ(col.onButton, juce::Rectangle<int>(275 + 77 + 40, 33, 40, 18));
    EXPECT_EQ(col.linkHit, juce::Rectangle<int>(275 + 229, 9, 26, 20));
    EXPECT_EQ(col.faderHit, juce::Rectangle<int>(275 + 52, -3, 171, 44));
}

TEST_F(LayerMixerTest, LinkedLayersMoveTogether)
{
    link(0);
    link(1);
    std::array<float, 4> start {};
    for (int k = 0; k < 4; ++k)
        start[static_cast<std::size_t>(k)] = level01(k);
    // Both linked levels must start at about 0.5 or higher, or one would stop at the bottom and
    // miss the expected sum.
    drag(1, -0.5f);
    EXPECT_NEAR(level01(1), start[1] - 0.5f, 0.01f);
    EXPECT_NEAR(level01(0), start[0] - 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(level01(2), start[2]);
    EXPECT_FLOAT_EQ(level01(3), start[3]);
}

TEST_F(LayerMixerTest, AnUnlinkedLayerMovesAlone)
{
    link(0);
    link(2);
    std::array<float, 4> start {};
    for (int k = 0; k < 4; ++k)
        start[static_cast<std::size_t>(k)] = level01(k);
    drag(1, -0.25f);
    EXPECT_NEAR(level01(1), start[1] - 0.25f, 0.01f);
    EXPECT_FLOAT_EQ(level01(0), start[0]);
    EXPECT_FLOAT_EQ(level01(2), start[2]);
    // The first drag left layers 0 and 2 alone, so their start levels still serve here; they need
    // about 0.2 of room upwards.
    drag(0, 0.2f);
    EXPECT_NEAR(level01(0), start[0] + 0.2f, 0.01f);
    EXPECT_NEAR(level01(2), start[2] + 0.2f, 0.01f);
    EXPECT_NEAR(level01(1), start[1] - 0.25f, 0.01f);
}

TEST_F(LayerMixerTest, LevelsStopAtTheEndsOfTheFader)
{
    const int level = index(0, 3, ui::LayerMixer::kLevelOffset);
    // Three track lengths overshoot the end from any starting level.
    drag(3, 3.0f);
    EXPECT_FLOAT_EQ(value(level), 6.0f);
    drag(3, -3.0f);
    EXPECT_FLOAT_EQ(value(level), -60.0f);
}

TEST_F(LayerMixerTest, SwitchesAndTheLevelOfTheEditedPart)
{
    // Stored with the editor already open and no refresh asked for, so the strip has to look the
    // part up when clicked.
    proc->editedPart.store(2);
    const auto col = mixer().column(2);
    Mouse(mixer()).click(static_cast<float>(col.onButton.getCentreX()), static_cast<float>(col.onButton.getCentreY()));
    EXPECT_FLOAT_EQ(value(5812), 1.0f);
    Mouse(mixer()).click(static_cast<float>(col.onButton.getCentreX()), static_cast<float>(col.onButton.getCentreY()));
    EXPECT_FLOAT_EQ(value(5812), 0.0f);
    Mouse(mixer()).click(static_cast<float>(col.linkHit.getCentreX()), static_cast<float>(col.linkHit.getCentreY()));
    EXPECT_FLOAT_EQ(value(2 * kParamsPerPart + 2 * kParamsPerLayer + 70), 1.0f);
    drag(2, 0.1f);
    EXPECT_NE(value(5911), ParamLayout::get().def(5911).defaultValue);
    // Switching a layer refreshes the pages: the brand band's underline follows at once.
    EXPECT_EQ(editor->brandBand->partTabs[4]->underline.getAlpha(), 0);
    // The second click left the layer off, so this one turns it on; no timer tick runs before the
    // underline is checked.
    Mouse(mixer()).click(static_cast<float>(col.onButton.getCentreX()), static_cast<float>(col.onButton.getCentreY()));
    EXPECT_NE(editor->brandBand->partTabs[4]->underline.getAlpha(), 0);
}

TEST_F(LayerMixerTest, ARightClickOpensTheLevelsMenuAndChangesNothing)
{
    const auto col = mixer().column(1);
    const float before = value(index(0, 1, ui::LayerMixer::kLevelOffset));
    Mouse(mixer()).click(static_cast<float>(col.faderHit.getCentreX()), static_cast<float>(col.faderHit.getCentreY()), kRight);
    ASSERT_TRUE(menus.isOpen());
    EXPECT_EQ(menus.target(), &mixer());
    EXPECT_TRUE(menus.entries().front().text.contains("Level")) << menus.entries().front().text;
    menus.dismiss();
    EXPECT_FLOAT_EQ(value(index(0, 1, ui::LayerMixer::kLevelOffset)), before);
    // Layers count from 0, so -1 is none: the right press leaves no drag behind for a later mouse
    // move to continue.
    EXPECT_EQ(mixer().dragLayer, -1);
}

TEST_F(LayerMixerTest, ADragIsOneHostGestureOnTheDraggedLevel)
{
    HostRecorder host;
    proc->addListener(&host);
    BridgeParam& slot = *proc->autoParams[0];
    // Binds the level to a host parameter, through which the listener hears of the drag. No layer
    // is linked, so a single level moves.
    slot.boundIndex.store(index(0, 0, ui::LayerMixer::kLevelOffset));
    drag(0, 0.3f);
    proc->removeListener(&host);
    EXPECT_EQ(host.count(HostEvent::begin), 1);
    EXPECT_EQ(host.count(HostEvent::end), 1);
    EXPECT_GE(host.count(HostEvent::value), 1);
    EXPECT_EQ(host.events.front().kind, HostEvent::begin);
    EXPECT_EQ(host.events.back().kind, HostEvent::end);
}

} // namespace
} // namespace orrery::test
