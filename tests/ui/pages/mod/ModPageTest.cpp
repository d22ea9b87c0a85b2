// The MOD page: the display order of used slots by source or target, Clear All and its undo
// bound to the part it cleared, the countdown that only runs while the page is shown, a row's
// clear button, its dimming, colour and meter, the overview strip's scrolling, the wheel that
// scrolls the list, and a route made on the page heard through the engine.
#include "tests/ui/pages/layer/LayerTestKit.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/look/Colours.h"
#include "ui/pages/mod/ModPage.h"

#include <cmath>
#include <numeric>

namespace orrery::test {
namespace {

using R = juce::Rectangle<int>;

constexpr int kSource = 0, kMorph = 1, kVia = 2, kTarget = 3, kDepth = 4, kSmooth = 5, kInvert = 6, kOn = 7;

class ModPageTest : public UiFixture {
protected:
    ModPageTest()
    {
        page.setBounds(0, 0, 1100, 678);
        page.setVisible(true);
        page.refresh();
    }

    void route(int part, int slot, int source, int target, float depth = 0.5f, bool on = true)
    {
        set(modSlotParamIndex(part, slot, kSource), static_cast<float>(source));
        set(modSlotParamIndex(part, slot, kTarget), static_cast<float>(target));
        set(modSlotParamIndex(part, slot, kDepth), depth);
        set(modSlotParamIndex(part, slot, kOn), on ? 1.0f : 0.0f);
    }
    std::vector<float> matrix(int part)
    {
        std::vector<float> out(static_cast<std::size_t>(kModSlotCountTest));
        for (int i = 0; i < kModSlotCountTest; ++i)
            out[static_cast<std::size_t>(i)] = value(modSlotParamIndex(part, 0, 0) + i);
        return out;
    }
    std::vector<float> defaultMatrix()
    {
        std::vector<float> out;
        for (int i = 0; i < kModSlotCountTest; ++i)
            out.push_back(ParamLayout::get().def(modSlotParamIndex(0, 0, 0) + i).defaultValue);
        return out;
    }
    int positionOf(int slot) { return page.modRows[static_cast<std::size_t>(slot)]->getY() / ui::ModRow::kHeight; }

    static constexpr int kModSlotCountTest = 48 * 8;
    ui::ModPage page { ctx };
};

TEST_F(ModPageTest, UsedSlotsComeFirstInAStableOrderBySourceOrTarget)
{
    const int part = 2;
    proc->editedPart = part;
    // slot: source, target. Slots 30 and 31 lack one of the two and count as empty.
    const int routes[][3] = { { 5, 3, 10 }, { 9, 1, 40 }, { 12, 3, 2 }, { 20, 3, 10 },
                              { 30, 5, 0 }, { 31, 0, 7 }, { 40, 1, 2 } };
    for (const auto& r : routes)
        route(part, r[0], r[1], r[2]);
    page.refresh();

    const auto emptiesAfter = [](std::vector<int> used) {
        for (int s = 0; s < 48; ++s)
            if (std::find(used.begin(), used.end(), s) == used.end())
                used.push_back(s);
        return used;
    };
    struct Case {
        ui::pagekit::ActionButton* button;
        std::vector<int> order;
    };
    std::vector<int> slotOrder(48);
    std::iota(slotOrder.begin(), slotOrder.end(), 0);
    const Case cases[] = {
        { &page.sortBySource, emptiesAfter({ 40, 9, 12, 5, 20 }) },
        { &page.sortByTarget, emptiesAfter({ 40, 12, 5, 20, 9 }) },
        { &page.unsorted, slotOrder },
    };
    PageMouse mouse(page);
    for (const Case& c : cases) {
        mouse.click(*c.button);
        EXPECT_EQ(std::vector<int>(page.order.begin(), page.order.end()), c.order) << c.button->label;
        for (int p = 0; p < 48; ++p) {
            const auto& row = *page.modRows[static_cast<std::size_t>(c.order[static_cast<std::size_t>(p)])];
            EXPECT_EQ(row.getBounds(), R(0, 30 * p, 1058, 30));
            EXPECT_EQ(row.stripe, p % 2 == 1);
        }
        for (auto* b : { &page.sortBySource, &page.sortByTarget, &page.unsorted })
            EXPECT_EQ(b->hasColour, b == c.button);
    }

    // Editing a slot does not move its row; the next refresh (showing the page) does.
    mouse.click(page.sortBySource);
    route(part, 9, 7, 40);
    EXPECT_EQ(positionOf(9), 1);
    page.refresh();
    EXPECT_EQ(positionOf(9), 4);
    // The same rows show another part's matrix after a part change.
    proc->editedPart = 0;
    page.refresh();
    EXPECT_EQ(positionOf(9), 9);
}

TEST_F(ModPageTest, ClearAllEmptiesTheMatrixAndUndoRestoresItInTheSamePartOnly)
{
    PageMouse mouse(page);
    route(0, 3, 23, 5, 0.7f);
    route(0, 17, 1, 200, -0.4f, false);
    route(0, 40, 30, 290, 1.0f);
    set(modSlotParamIndex(0, 40, kVia), 12.0f);
    set(modSlotParamIndex(0, 40, kInvert), 1.0f);
    set(modSlotParamIndex(0, 3, kSmooth), 0.3f);
    set(modSlotParamIndex(0, 22, kMorph), 4.0f);  // a slot with only a Morph To is still cleared
    route(1, 0, 2, 9, 0.25f);
    const std::vector<float> part0 = matrix(0), part1 = matrix(1);

    mouse.click(page.clearAll);
    EXPECT_EQ(matrix(0), defaultMatrix());
    EXPECT_EQ(matrix(1), part1);
    EXPECT_EQ(page.clearAll.label, "Undo Clear");
    EXPECT_TRUE(page.clearAll.hasColour);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], "Cleared 3 modulation slots - click Undo Clear to restore");

    mouse.click(page.clearAll);
    EXPECT_EQ(matrix(0), part0);
    EXPECT_EQ(page.clearAll.label, "Clear All");
    EXPECT_FALSE(page.clearAll.hasColour);
    EXPECT_EQ(notices[1], "Restored the mod matrix");

    // Cleared in part 1, then part 2 is edited: the button offers Clear All there and clears part 2;
    // part 1's matrix is not written into part 2, and part 1 keeps its cleared state.
    proc->editedPart = 1;
    page.refresh();
    mouse.click(page.clearAll);
    EXPECT_EQ(notices[2], "Cleared 1 modulation slot - click Undo Clear to restore");
    EXPECT_EQ(matrix(1), defaultMatrix());
    route(2, 6, 3, 4, 0.5f);
    const std::vector<float> part2 = matrix(2);
    proc->editedPart = 2;
    page.refresh();
    EXPECT_EQ(page.clearAll.label, "Clear All");
    EXPECT_FALSE(page.clearAll.hasColour);
    // Back in part 1 before anything else: its undo is still offered.
    proc->editedPart = 1;
    page.refresh();
    EXPECT_EQ(page.clearAll.label, "Undo Clear");
    proc->editedPart = 2;
    page.refresh();
    mouse.click(page.clearAll);
    EXPECT_EQ(matrix(2), defaultMatrix());
    EXPECT_EQ(matrix(1), defaultMatrix());  // part 1's copy is gone, nothing restored anywhere
    proc->editedPart = 1;
    page.refresh();
    EXPECT_EQ(page.clearAll.label, "Clear All");
    proc->editedPart = 2;
    page.refresh();
    mouse.click(page.clearAll);
    EXPECT_EQ(matrix(2), part2);
    EXPECT_EQ(matrix(0), part0);

    // With nothing in use it still clears, offers the undo and says so in the plural.
    proc->editedPart = 5;
    page.refresh();
    mouse.click(page.clearAll);
    EXPECT_EQ(notices.getReference(notices.size() - 1), "Cleared 0 modulation slots - click Undo Clear to restore");
    EXPECT_EQ(page.clearAll.label, "Undo Clear");
}

TEST_F(ModPageTest, TheUndoOfferEndsAfter180TicksOfThePage)
{
    route(0, 0, 23, 5);
    PageMouse(page).click(page.clearAll);
    for (int i = 0; i < 179; ++i)
        page.tick();
    EXPECT_TRUE(page.offersUndo());
    page.tick();
    EXPECT_FALSE(page.offersUndo());
    EXPECT_EQ(page.clearAll.label, "Clear All");
    PageMouse(page).click(page.clearAll);  // now a fresh clear, not a restore
    EXPECT_EQ(value(modSlotParamIndex(0, 0, kSource)), 0.0f);
}

TEST_F(ModPageTest, ARowsClearButtonResetsItsSlotOnly)
{
    const int part = 3;
    proc->editedPart = part;
    route(part, 7, 23, 5, -0.8f, false);
    route(part, 8, 24, 6);
    set(modSlotParamIndex(part, 7, kSmooth), 0.5f);
    set(modSlotParamIndex(part, 7, kInvert), 1.0f);
    PageMouse mouse(page);
    mouse.click(page.sortBySource);
    const auto orderBefore = page.order;

    ui::ModRow& row = *page.modRows[7];
    mouse.click(row.clearButton);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(value(modSlotParamIndex(part, 7, k)), ParamLayout::get().def(modSlotParamIndex(part, 7, k)).defaultValue) << k;
    EXPECT_EQ(value(modSlotParamIndex(part, 8, kSource)), 24.0f);
    EXPECT_EQ(notices, juce::StringArray({ "Cleared mod slot 8" }));
    EXPECT_EQ(page.order, orderBefore);
}

TEST_F(ModPageTest, RowsDimEmptyAndSwitchedOffSlotsAndColourByDestination)
{
    const auto& layout = ParamLayout::get();
    int layerC = 0, allLayers = 0, patchTarget = 0;
    for (int t = 1; t < static_cast<int>(layout.modTargets.size()); ++t) {
        const auto& d = layout.modTargets[static_cast<std::size_t>(t)];
        if (layerC == 0 && d.kind == ModTargetKind::Layer && d.layer == 2)
            layerC = t;
        if (allLayers == 0 && d.kind == ModTargetKind::AllLayers)
            allLayers = t;
        if (patchTarget == 0 && d.kind == ModTargetKind::Patch)
            patchTarget = t;
    }
    route(0, 0, 23, layerC);
    route(0, 1, 23, allLayers, 0.5f, false);
    route(0, 2, 23, patchTarget);
    route(0, 3, 23, 0);  // a source without a target: empty
    route(0, 4, 0, layerC);

    struct Case {
        int slot;
        float alpha;
        juce::Colour colour;
    };
    const Case cases[] = {
        { 0, 1.0f, ui::Colours::layerColours[2] }, { 1, 0.55f, ui::Colours::accent },
        { 2, 1.0f, ui::Colours::accent2 },         { 3, 0.42f, ui::Colours::accent },
        { 4, 0.42f, ui::Colours::accent },
    };
    for (const Case& c : cases) {
        ui::ModRow& row = *page.modRows[static_cast<std::size_t>(c.slot)];
        row.tick();
        EXPECT_NEAR(row.getAlpha(), c.alpha, 0.005f) << c.slot;
        EXPECT_EQ(row.depthSlider.colour, c.colour) << c.slot;
        EXPECT_EQ(row.meter.colour, c.colour) << c.slot;
    }
    EXPECT_EQ(ui::modDestinationColour(0), ui::Colours::textDim);
    EXPECT_EQ(ui::modDestinationColour(-3), ui::Colours::textDim);
    EXPECT_EQ(ui::modDestinationColour(kNumModTargets), ui::Colours::textDim);
    EXPECT_EQ(ui::usedModSlots(store(), 0), 3);

    // The meter shows the engine's live value of a used slot that is on, and nothing otherwise;
    // the held peak decays by 0.92 a tick.
    ui::ModRow& row = *page.modRows[0];
    proc->multi.parts[0]->liveMod[0] = 0.6f;
    row.tick();
    EXPECT_FLOAT_EQ(row.meter.value, 0.6f);
    EXPECT_FLOAT_EQ(row.meter.peak, 0.6f);
    set(modSlotParamIndex(0, 0, kOn), 0.0f);
    row.tick();
    EXPECT_FLOAT_EQ(row.meter.value, 0.0f);
    EXPECT_FLOAT_EQ(row.meter.peak, 0.6f * 0.92f);
    EXPECT_NEAR(row.getAlpha(), 0.55f, 0.005f);
    proc->multi.parts[0]->liveMod[3] = 0.9f;  // a value published for an empty slot is not shown
    page.modRows[3]->tick();
    EXPECT_EQ(page.modRows[3]->meter.value, 0.0f);
}

TEST_F(ModPageTest, TheOverviewStripScrollsToTheSlotsRow)
{
    EXPECT_EQ(page.summary, R(156, 10, 190, 20));
    EXPECT_EQ(page.strip, R(346, 16, 312, 8));
    EXPECT_EQ(page.sortBySource.getX(), 674);
    EXPECT_EQ(page.sortByTarget.getX(), 786);
    EXPECT_EQ(page.unsorted.getX(), 898);
    EXPECT_EQ(page.clearAll.getBounds(), R(992, 10, 92, 20));
    EXPECT_EQ(page.header, R(16, 38, 1068, 18));
    EXPECT_EQ(page.view.getBounds(), R(16, 58, 1068, 604));
    const auto cells = ui::ModRow::columns(1058, 30);
    const int starts[] = { 0, 33, 78, 207, 316, 425, 732, 887, 922, 967, 1036 };
    for (std::size_t c = 0; c < cells.size(); ++c)
        EXPECT_EQ(cells[c].getX(), starts[c]) << c;
    EXPECT_EQ(cells[ui::ModRow::target].getWidth(), 302);
    EXPECT_EQ(ui::ModRow::columns(600, 30)[ui::ModRow::target].getWidth(), 120);

    struct Case {
        int slot;
        int viewY;  // middle of the row in the middle of the 604-high view, within 0..1440-604
    };
    const Case cases[] = { { 20, 30 * 20 + 15 - 302 }, { 3, 0 }, { 47, 1440 - 604 }, { 30, 30 * 30 + 15 - 302 } };
    for (const Case& c : cases) {
        const float x = 346.0f + 6.5f * static_cast<float>(c.slot) + 3.0f;
        Mouse(page).click(x, 20.0f);
        EXPECT_EQ(page.view.getViewPositionY(), c.viewY) << c.slot;
    }
    // Sorted, a slot's row is found at its position.
    route(0, 30, 1, 1);
    PageMouse(page).click(page.sortBySource);
    Mouse(page).click(346.0f + 6.5f * 30.0f + 3.0f, 16.0f);
    EXPECT_EQ(page.view.getViewPositionY(), 0);
    // Outside the strip's band nothing scrolls.
    page.view.setViewPosition(0, 300);
    Mouse(page).click(346.0f + 100.0f, 29.0f);
    EXPECT_EQ(page.view.getViewPositionY(), 300);
}

TEST_F(ModPageTest, TheWheelOverAChoiceBoxOrTheDepthScrollsTheList)
{
    route(0, 1, 23, 5, 0.5f);
    const std::vector<float> before = matrix(0);
    ui::ModRow& row = *page.modRows[1];
    for (juce::Component* c : std::initializer_list<juce::Component*> { &row.sourceBox, &row.targetBox, &row.depthSlider }) {
        page.view.setViewPosition(0, 0);
        Mouse(*c).wheel(-0.5f);
        EXPECT_GT(page.view.getViewPositionY(), 0);
    }
    EXPECT_EQ(matrix(0), before);
}

class ModPageInEditor : public EditorFixture {};

TEST_F(ModPageInEditor, TheUndoCountdownStandsStillWhileThePageIsHidden)
{
    editor->showPage("MOD");
    auto* page = dynamic_cast<ui::ModPage*>(editor->page("MOD"));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->wantsLayerMixer());
    EXPECT_EQ(page->getHeight(), 678);
    store().set(modSlotParamIndex(0, 4, kSource), 23.0f);
    store().set(modSlotParamIndex(0, 4, kTarget), 5.0f);
    PageMouse(*page).click(page->clearAll);
    ticks(100);
    editor->showPage("MAIN");
    ticks(300);
    editor->showPage("MOD");
    EXPECT_TRUE(page->offersUndo());
    ticks(79);
    EXPECT_TRUE(page->offersUndo());
    ticks(1);
    EXPECT_FALSE(page->offersUndo());
}

// A modulation made with the page's own controls is heard: the mod wheel routed to layer A's level.
class ModRouteTest : public UiFixture {
protected:
    // RMS of the second half of a held note with the mod wheel at `wheel`.
    double rmsWithWheel(int wheel)
    {
        proc->prepareToPlay(48000.0, 512);
        juce::AudioBuffer<float> buffer(2, 512);
        double sum = 0.0;
        int count = 0;
        for (int b = 0; b < 40; ++b) {
            juce::MidiBuffer midi;
            if (b == 0) {
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, wheel), 0);
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 1);
            }
            buffer.clear();
            proc->processBlock(buffer, midi);
            if (b >= 20)
                for (int i = 0; i < 512; ++i, ++count)
                    sum += static_cast<double>(buffer.getSample(0, i)) * buffer.getSample(0, i);
        }
        juce::MidiBuffer off;
        off.addEvent(juce::MidiMessage::allNotesOff(1), 0);
        proc->processBlock(buffer, off);
        proc->releaseResources();
        return std::sqrt(sum / count);
    }
};

TEST_F(ModRouteTest, AModWheelToLayerALevelRouteChangesTheRenderedLevel)
{
    ASSERT_TRUE(waitUntil([&] {
        const int wave = static_cast<int>(value(layerParamIndex(0, 0, 4)));
        return proc->multi.waveBank->getTable(wave) != nullptr;
    }));
    for (int l = 1; l < 4; ++l)
        set(layerParamIndex(0, l, 0), 0.0f);
    set(layerParamIndex(0, 0, 0), 1.0f);
    set(layerParamIndex(0, 0, 99), -30.0f);  // room to rise

    const double plainLow = rmsWithWheel(0), plainHigh = rmsWithWheel(127);
    ASSERT_GT(plainLow, 1.0e-4);
    EXPECT_NEAR(plainHigh / plainLow, 1.0, 0.05);

    ui::ModPage page(ctx);
    page.setBounds(0, 0, 1100, 678);
    page.setVisible(true);
    page.refresh();
    ui::ModRow& row = *page.modRows[0];
    PageMouse mouse(page);
    mouse.click(row.sourceBox);
    ASSERT_TRUE(menus.isOpen());
    menus.chooseText("Mod Wheel");
    mouse.click(row.targetBox);
    ASSERT_TRUE(menus.isOpen());
    menus.chooseText("A: Level");
    Mouse(row.depthSlider).dragBy(75.0f, 11.0f, 200.0f, 0.0f);
    EXPECT_EQ(value(modSlotParamIndex(0, 0, kSource)), 23.0f);
    EXPECT_EQ(ParamLayout::get().modTargets[static_cast<std::size_t>(value(modSlotParamIndex(0, 0, kTarget)))].name, "A: Level");
    EXPECT_EQ(value(modSlotParamIndex(0, 0, kDepth)), 1.0f);
    page.refresh();
    EXPECT_EQ(page.order[0], 0);

    const double low = rmsWithWheel(0), high = rmsWithWheel(127);
    EXPECT_NEAR(low / plainLow, 1.0, 0.05);
    EXPECT_GT(20.0 * std::log10(high / low), 6.0);  // the wheel raises layer A clearly

    // The row's meter shows the route's live output.
    row.tick();
    EXPECT_GT(row.meter.value, 0.5f);
}

} // namespace
} // namespace orrery::test
