// The MULTI FX page: a second FX page that lands on a multi rack, inside the real editor.
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/pages/fx/FxPage.h"
#include "ui/pages/fx/MultiFxPage.h"

namespace orrery::test {
namespace {

class MultiFxPageTest : public EditorFixture {
protected:
    ui::MultiFxPage& multiFx() { return *dynamic_cast<ui::MultiFxPage*>(editor->page("MULTI FX")); }
    ui::FxPage& inner() { return *dynamic_cast<ui::FxPage*>(multiFx().inner.get()); }
    ui::FxPage& fxPage() { return *dynamic_cast<ui::FxPage*>(editor->page("FX")); }
};

TEST_F(MultiFxPageTest, ShowingItLandsOnAMultiRackAndTakesAPendingOne)
{
    ticks(2);  // the editor's first ticks refresh every page once
    EXPECT_EQ(inner().getBounds(), juce::Rectangle<int>(0, 0, 1100, 678));

    editor->showPage("MULTI FX");
    EXPECT_EQ(inner().currentRack, 6);

    editor->context.pendingFxRack = 10;
    editor->showPage("MAIN");
    editor->showPage("MULTI FX");
    EXPECT_EQ(inner().currentRack, 10);
    EXPECT_EQ(editor->context.pendingFxRack, -1);

    // All eleven racks are still offered; a part rack stays until the next refresh.
    Mouse(*inner().rackButtons[5]).click(20, 10);
    EXPECT_EQ(inner().currentRack, 5);
    ticks(3);
    EXPECT_EQ(inner().currentRack, 5);
    editor->refreshAll();
    EXPECT_EQ(inner().currentRack, 6);
}

TEST_F(MultiFxPageTest, ItsStripsEditTheMultiRacksAndItsFlowViewSelectsByClick)
{
    editor->showPage("MULTI FX");
    ui::FlowView& flow = inner().flowView;
    Mouse(flow).click(static_cast<float>(flow.boxes[8].getCentreX()), static_cast<float>(flow.boxes[8].getCentreY()));
    EXPECT_EQ(inner().currentRack, 8);

    const int delay = firstTypeWhere([](const fx::FxTypeInfo& t) { return juce::String(t.category) == "Delay"; });
    ui::SlotStrip& s = *inner().strips[1];
    Mouse(s.typeBox).click(20, 10);
    menus.chooseText(fx::getFxTypeInfo(delay).name, "Delay");
    const int typeIndex = kMultiFxBase + 2 * kFxParamsPerRack + kFxSlotParams;  // Multi Aux 3, slot 2
    EXPECT_EQ(value(typeIndex), static_cast<float>(delay));
    ASSERT_NE(proc->multi.multiRacks[2].slots[1].holder.load(), nullptr);
    EXPECT_EQ(proc->multi.multiRacks[2].slots[1].holder.load()->typeIndex, delay);

    // The FX page shows the same rack's new unit when asked for it, and a copy there pastes here.
    editor->context.pendingFxRack = 8;
    editor->showPage("FX");
    EXPECT_EQ(fxPage().currentRack, 8);
    EXPECT_EQ(fxPage().strips[1]->lastType, delay);
    Mouse(fxPage().copyButton).click(10, 10);
    editor->showPage("MULTI FX");
    Mouse(*inner().rackButtons[10]).click(20, 10);
    Mouse(inner().pasteButton).click(10, 10);
    EXPECT_EQ(value(kMultiFxBase + 4 * kFxParamsPerRack + kFxSlotParams), static_cast<float>(delay));
}

} // namespace
} // namespace orrery::test
