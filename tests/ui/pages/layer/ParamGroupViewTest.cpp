// The parameter group view: widgets from a table of rows, their layout, and what they edit.
#include "tests/ui/pages/layer/LayerTestKit.h"
#include "ui/pages/layer/ParamGroupView.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/ValueBox.h"

namespace orrery::test {
namespace {

using ParamGroupViewTest = UiFixture;
using R = juce::Rectangle<int>;

// Expected bounds are worked out by hand from the view's size, so a change to a gap, cap or inset
// in the layout means recalculating them here.
TEST_F(ParamGroupViewTest, TheHarmonySectionPutsValueBoxesBeforeKnobsInSevenColumns)
{
    // Rows deliberately interleaved: the grid still takes the value boxes first.
    ui::ParamGroupView view(ctx, 0,
                            { { 't', 38, "HARMONY ON" }, { 'k', 42, "Level 2" }, { 'v', 39, "Voice 2" },
                              { 'k', 43, "Level 3" }, { 'v', 40, "Voice 3" }, { 'k', 44, "Level 4" },
                              { 'v', 41, "Voice 4" }, { 'k', 45, "Detune" }, { 'k', 46, "Spread" } },
                            juce::Colours::red);
    view.setBounds(0, 0, 592, 182);
    // One toggle, three value boxes and five knobs make nine. The counts are asserted, not merely
    // expected, because the lines below index into these lists.
    ASSERT_EQ(view.widgets.size(), 9u);
    ASSERT_EQ(view.topRow.size(), 1u);
    // The toggle is 22 high and sits at the bottom of the 34-high top row, hence y 12.
    EXPECT_EQ(view.topRow[0].widget->getBounds(), R(0, 12, 110, 22));
    ASSERT_EQ(view.valueBoxes.size(), 3u);
    ASSERT_EQ(view.knobs.size(), 5u);
    // Grid from y 40 (34 + 6), 142 high: two rows of 70, seven columns of 84.
    EXPECT_EQ(view.valueBoxes[0]->getBounds(), R(7, 55, 70, 40));
    // Third cell: 2 * 84 = 168, plus an inset of 7 on each side, leaves 70 of the 84. The 40-high
    // box is centred in its 70-high row, (70 - 40) / 2 = 15 below y 40.
    EXPECT_EQ(view.valueBoxes[2]->getBounds(), R(175, 55, 70, 40));
    // The first knob follows three value boxes, so it takes the fourth cell: 3 * 84 + 2 = 254,
    // with 2 px left free on each side.
    EXPECT_EQ(view.knobs[0]->getBounds(), R(254, 40, 80, 70));
    EXPECT_EQ(dynamic_cast<ui::Knob*>(view.knobs[0])->label, "Level 2");
    EXPECT_EQ(view.knobs[3]->getBounds(), R(506, 40, 80, 70));  // seventh item
    EXPECT_EQ(view.knobs[4]->getBounds(), R(2, 110, 80, 70));   // eighth wraps
    EXPECT_EQ(dynamic_cast<ui::Knob*>(view.knobs[0])->colour, juce::Colours::red);
}

TEST_F(ParamGroupViewTest, ATopRowOfToggleAndChoiceBox)
{
    ui::ParamGroupView view(ctx, 1,
                            { { 't', 13, "FM ON" }, { 'c', 17, "Mod Wave" }, { 'k', 14, "Depth" }, { 'k', 15, "Ratio" },
                              { 'k', 16, "Fine" }, { 'k', 18, "Feedback" } },
                            juce::Colours::red);
    view.setBounds(0, 0, 592, 182);
    EXPECT_EQ(view.topRow[0].widget->getBounds(), R(0, 12, 110, 22));
    // The choice box fills the row's height and starts 6 px after the toggle's actual right edge
    // (110 + 6), not at the start of an equal half of the view.
    EXPECT_EQ(view.topRow[1].widget->getBounds(), R(116, 0, 150, 34));
    // Four items make four columns, 592 / 4 = 148, less 2 px each side. The row stays 70 high
    // although 142 is available.
    EXPECT_EQ(view.knobs[0]->getBounds(), R(2, 40, 144, 70));
    EXPECT_EQ(view.knobs[3]->getBounds(), R(446, 40, 144, 70));

    // However wide the view, a toggle stays within 110 and a choice box within 150.
    view.setBounds(0, 0, 2000, 182);
    EXPECT_EQ(view.topRow[0].widget->getWidth(), 110);
    EXPECT_EQ(view.topRow[1].widget->getWidth(), 150);
    // Narrow: the cell decides.
    view.setBounds(0, 0, 106, 182);
    // Two cells share what the 6 px gap leaves: (106 - 6) / 2 = 50, below both caps.
    EXPECT_EQ(view.topRow[0].widget->getWidth(), 50);
    EXPECT_EQ(view.topRow[1].widget->getBounds(), R(56, 0, 50, 34));
}

TEST_F(ParamGroupViewTest, ThePitchGroupAtItsPanelSize)
{
    ui::ParamGroupView view(ctx, 0,
                            { { 't', 91, "KEYTRACK" }, { 't', 96, "GLISSANDO" }, { 'c', 95, "Glide Mode" },
                              { 'v', 88, "Octave" }, { 'v', 89, "Coarse" }, { 'v', 92, "Bend +" },
                              { 'v', 93, "Bend -" }, { 'k', 90, "Fine" }, { 'k', 94, "Glide" },
                              { 'k', 97, "Auto-Bend" }, { 'k', 98, "Bend Time" } },
                            juce::Colours::red);
    view.setBounds(0, 0, 442, 140);
    // Top cells of 143; a grid of seven 63-px columns and two 50-px rows.
    EXPECT_EQ(view.topRow[0].widget->getBounds(), R(0, 12, 110, 22));
    EXPECT_EQ(view.topRow[1].widget->getBounds(), R(116, 12, 110, 22));
    // The cell, (442 - 2 * 6) / 3 = 143 rounded down, is narrower than a choice box's cap of 150,
    // so it sets the width; the toggles before it still stop at 110.
    EXPECT_EQ(view.topRow[2].widget->getBounds(), R(232, 0, 143, 34));
    EXPECT_EQ(view.valueBoxes[0]->getBounds(), R(7, 45, 49, 40));
    // Four value boxes come first, so this is the seventh item: 6 * 63 + 2 = 380. The next knob
    // wraps to the second row, at 40 + 50 = 90.
    EXPECT_EQ(view.knobs[2]->getBounds(), R(380, 40, 59, 50));
    EXPECT_EQ(view.knobs[3]->getBounds(), R(2, 90, 59, 50));
}

TEST_F(ParamGroupViewTest, UnknownKindsMakeNothingAndLeaveNoGap)
{
    ui::ParamGroupView view(ctx, 0, { { 'x', 14, "Nothing" }, { 'k', 14, "Depth" }, { '?', 15, "Ratio" } },
                            juce::Colours::red);
    view.setBounds(0, 0, 300, 100);
    ASSERT_EQ(view.widgets.size(), 1u);
    EXPECT_TRUE(view.topRow.empty());
    // A single grid item takes the whole width; without a top row the grid starts at the top.
    EXPECT_EQ(view.knobs[0]->getBounds(), R(2, 0, 296, 70));
    // Counting child components as well as the list shows that a skipped row leaves no stray
    // component in the view.
    EXPECT_EQ(view.getNumChildComponents(), 1);
}

// The view is built once and the edited part changes afterwards, so a widget that kept the
// parameter index from its construction would fail in the second pass.
TEST_F(ParamGroupViewTest, EveryWidgetEditsItsLayerOffsetInTheEditedPart)
{
    ui::ParamGroupView view(ctx, 2,
                            { { 't', 31, "UNISON ON" }, { 'v', 32, "Voices" }, { 'k', 33, "Detune" } },
                            juce::Colours::red);
    view.setBounds(0, 0, 592, 182);
    // PageMouse looks up the component under the pointer, and JUCE finds none in a hidden view.
    view.setVisible(true);
    for (const int part : { 0, 6 }) {
        proc->editedPart = part;
        const int on = layerParamIndex(part, 2, 31);
        const int voices = layerParamIndex(part, 2, 32);
        const int detune = layerParamIndex(part, 2, 33);
        // Read after the part is switched, so each pass compares a part's values with their own
        // starting point.
        const float onBefore = value(on), voicesBefore = value(voices), detuneBefore = value(detune);
        PageMouse mouse(view);
        mouse.click(*view.topRow[0].widget);
        // Only a change is checked, since the toggle's starting state is not set here; the upward
        // drags below must raise their values.
        EXPECT_NE(value(on), onBefore);
        mouse.dragUp(*view.valueBoxes[0], 30.0f);
        EXPECT_GT(value(voices), voicesBefore);
        mouse.dragUp(*view.knobs[0], 30.0f);
        EXPECT_GT(value(detune), detuneBefore);
    }
}

} // namespace
} // namespace orrery::test
