// Toggle, choice box, value box, segment row and tab button, driven through the mouse; and the
// captions of every toggle in the editor, measured as drawn.
#include "tests/ui/UiTestKit.h"
#include "tests/ui/render/Golden.h"
#include "tests/ui/render/Ink.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/shell/PageTable.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/IndexFunctions.h"
#include "ui/widgets/Segmented.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/ValueBox.h"

namespace orrery::test {
namespace {

using SmallWidgets = UiFixture;

std::function<int()> at(int index)
{
    return [index] { return index; };
}

juce::Image paintOf(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, true);
    return image;
}

TEST_F(SmallWidgets, ToggleFlipsOnThePressInsideOneGesture)
{
    const int mute = layerParamIndex(0, 1, 1);
    ui::Toggle toggle(ctx, at(mute), "MUTE");
    toggle.setBounds(0, 0, 80, 22);
    int changed = 0;
    float seen = -1.0f;
    toggle.onChange = [&] {
        ++changed;
        seen = value(mute);
    };
    const int hostIndex = bindAutomation(0, mute);

    set(mute, 0.4f);  // reads as off
    Mouse(toggle).press(10.0f, 10.0f);
    EXPECT_EQ(value(mute), 1.0f);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(seen, 1.0f);  // onChange runs after the write
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0].kind, HostEvent::begin);
    EXPECT_EQ(host.events[1].kind, HostEvent::value);
    EXPECT_EQ(host.events[2].kind, HostEvent::end);
    EXPECT_EQ(host.events[1].hostParam, hostIndex);

    Mouse(toggle).release(10.0f, 10.0f);
    EXPECT_EQ(host.events.size(), 3u);  // the release does nothing
    Mouse(toggle).doubleClick(10.0f, 10.0f);  // a double-click is two flips
    EXPECT_EQ(value(mute), 1.0f);
    EXPECT_EQ(changed, 3);

    Mouse(toggle).click(10.0f, 10.0f, kRight);
    EXPECT_TRUE(menus.isOpen());
    EXPECT_EQ(value(mute), 1.0f);
}

TEST_F(SmallWidgets, NarrowTogglesCentreTheirCaptionAndWideOnesAddAnLed)
{
    const int mute = layerParamIndex(0, 0, 1);
    ui::Toggle narrow(ctx, at(mute), "M");
    narrow.setBounds(0, 0, 30, 22);
    ui::Toggle wide(ctx, at(mute), "M");
    wide.setBounds(0, 0, 80, 22);
    set(mute, 1.0f);
    // The LED (accent) sits left in the wide toggle only; the narrow one's left part is box fill.
    const juce::Colour led = paintOf(wide).getPixelAt(9, 10);
    EXPECT_GT(led.getBlue(), 200);
    EXPECT_GT(led.getGreen(), 150);
    EXPECT_EQ(paintOf(narrow).getPixelAt(5, 10), ui::Colours::accentDark);
    // The narrow caption is centred: white pixels on both sides of the middle.
    const juce::Image n = paintOf(narrow);
    int left = 0, right = 0;
    for (int y = 4; y < 18; ++y)
        for (int x = 3; x < 27; ++x)
            if (n.getPixelAt(x, y).getBrightness() > 0.8f)
                (x < 15 ? left : right) += 1;
    EXPECT_GT(left, 3);
    EXPECT_GT(right, 3);
}

// A toggle's caption as drawn, on and off, at the smallest, the usual and the largest zoom: it is
// whole (squeezed at most as far as fitting allows, never shortened) and keeps clear space, about
// kClear units (to a pixel of the zoomed render), between itself and everything else the toggle
// draws (the outline, the LED and its glow). The caption's pixels are those a render with the
// caption has and one without it lacks. Returns how many renders were measured.
int expectCaptionWholeAndClear(ui::Toggle& toggle, ParamStore& store, const juce::String& where)
{
    constexpr float kClear = 4.0f;
    const juce::Colour background(0xff393b41);
    const int index = toggle.currentIndex();
    const float stored = index >= 0 ? loadParam(store, index) : 0.0f;
    const float natural = ui::font(11.0f, true).getStringWidthFloat(toggle.label);
    int measured = 0;
    for (const float state : { 0.0f, 1.0f }) {
        if (index >= 0)
            store.set(index, state);
        for (const float zoom : { 0.55f, 1.0f, 2.0f }) {
            const juce::Image with = renderOnto(toggle, background, zoom);
            const juce::String label = std::exchange(toggle.label, juce::String());
            const juce::Image without = renderOnto(toggle, background, zoom);
            toggle.label = label;
            const Ink caption = inkDifference(with, without);
            const juce::Point<int> middle = without.getBounds().getCentre();
            const Ink rest = inkOver(without, without.getPixelAt(middle.x, middle.y));
            const juce::String what = where + " \"" + label + "\" " + toggle.getBounds().toString()
                                      + (state > 0.5f ? " on" : " off") + " at zoom " + juce::String(zoom);
            EXPECT_FALSE(caption.empty()) << what;
            EXPECT_GE(static_cast<float>(boundsOf(caption).getWidth()) / zoom, 0.7f * natural - 2.0f) << what;
            // The nearest pixels' distance, in units: the clear space give or take a pixel.
            const int apart = closestApproach(caption, rest);
            EXPECT_GE(static_cast<float>(apart) / zoom, kClear) << what << ": " << apart - 1 << " clear pixels";
            ++measured;
        }
    }
    if (index >= 0)
        store.set(index, stored);
    return measured;
}

// Captions that only just fit, or fit only squeezed: narrow, wide, and tall as LIVE's rows.
TEST_F(SmallWidgets, TightCaptionsAreWholeAndClear)
{
    const int mute = layerParamIndex(0, 0, 1);
    struct Case {
        const char* label;
        int w, h;
    };
    for (const Case c : { Case { "SOLO", 34, 22 }, Case { "FOCUS MODE", 98, 22 }, Case { "LATCH", 80, 52 },
                          Case { "GLISSANDO", 90, 30 } }) {
        ui::Toggle toggle(ctx, at(mute), c.label);
        toggle.setBounds(0, 0, c.w, c.h);
        expectCaptionWholeAndClear(toggle, store(), "alone");
    }
}

// Every toggle of every page of the editor, as it lays them out.
using EditorToggles = EditorFixture;

TEST_F(EditorToggles, EveryCaptionIsWholeAndClearOfItsOutlineAndLed)
{
    int measured = 0;
    for (const ui::PageRow& row : ui::pageTable()) {
        editor->showPage(row.key);
        std::vector<ui::Toggle*> toggles;
        std::function<void(juce::Component&)> collect = [&](juce::Component& c) {
            for (juce::Component* child : c.getChildren()) {
                if (!child->isVisible() || child->getBounds().isEmpty())
                    continue;
                if (auto* t = dynamic_cast<ui::Toggle*>(child); t != nullptr && t->label.isNotEmpty())
                    toggles.push_back(t);
                collect(*child);
            }
        };
        collect(*editor->page(row.key));
        for (ui::Toggle* toggle : toggles)
            measured += expectCaptionWholeAndClear(*toggle, store(), row.key);
    }
    EXPECT_GT(measured, 100);
}

TEST_F(SmallWidgets, ChoiceBoxMenuWritesTheChosenValue)
{
    struct Case {
        int index;
        juce::String item;
        float expect;
    };
    const Case cases[] = {
        { layerParamIndex(0, 0, 17), juce::String((*ParamLayout::get().def(17).choices)[2]), 2.0f },
        { layerParamIndex(0, 0, 88), ParamLayout::get().def(88).format(-3.0f), -3.0f },  // integers from -3: item 1
        { layerParamIndex(0, 0, 88), ParamLayout::get().def(88).format(1.0f), 1.0f },    // item 5
        { layerParamIndex(0, 0, 28), ParamLayout::get().def(28).format(1.0f), 1.0f },  // numbers from 1
        { layerParamIndex(0, 0, 28), ParamLayout::get().def(28).format(16.0f), 16.0f },
        { layerParamIndex(0, 0, 103), "Off", 0.0f },
    };
    for (const Case& c : cases) {
        ui::ChoiceBox box(ctx, at(c.index), "Label");
        box.setBounds(0, 0, 120, 34);
        int changed = 0;
        box.onChange = [&] { ++changed; };
        Mouse(box).click(40.0f, 20.0f);
        ASSERT_TRUE(menus.isOpen());
        EXPECT_EQ(menus.target(), &box);
        const int id = menus.idOf(c.item);
        ASSERT_GT(id, 0) << c.item;
        menus.choose(id);
        EXPECT_EQ(value(c.index), c.expect) << c.item;
        EXPECT_EQ(changed, 1);
    }
}

TEST_F(SmallWidgets, ChoiceBoxIgnoresADismissedMenuAndAnAnswerAfterItIsGone)
{
    const int index = layerParamIndex(0, 0, 17);
    set(index, 1.0f);
    auto box = std::make_unique<ui::ChoiceBox>(ctx, at(index), "");
    box->setBounds(0, 0, 100, 20);
    int changed = 0;
    box->onChange = [&] { ++changed; };
    const int writes = changes();
    Mouse(*box).click(40.0f, 10.0f);
    menus.dismiss();
    Mouse(*box).click(40.0f, 10.0f);
    auto late = menus.takeHandler();
    box.reset();
    late(3);
    EXPECT_EQ(changes(), writes);
    EXPECT_EQ(changed, 0);
}

TEST_F(SmallWidgets, ChoiceBoxWheelStepsAndClamps)
{
    const int filter = layerParamIndex(0, 0, 103);
    ui::ChoiceBox box(ctx, at(filter), "");
    box.setBounds(0, 0, 100, 20);
    set(filter, 0.0f);
    EXPECT_EQ(box.currentText(), juce::String(ParamLayout::get().def(103).format(0.0f)));
    Mouse(box).wheel(-1.0f);  // down: next value
    EXPECT_EQ(value(filter), 1.0f);
    Mouse(box).wheel(1.0f);
    Mouse(box).wheel(1.0f);  // up from 0 stays at 0
    EXPECT_EQ(value(filter), 0.0f);
    const int writes = changes();
    Mouse(box).wheel(0.0f, {}, -1.0f);  // sideways
    EXPECT_EQ(changes(), writes);
}

TEST_F(SmallWidgets, EffectTypeBoxesChangeTheirSlotThroughSetFxTypeByMenuAndWheel)
{
    const int typeParam = partFxParamIndex(0, 5, 2, 0);
    ui::ChoiceBox box(ctx, at(typeParam), "Type");
    box.setBounds(0, 0, 140, 34);
    const auto expectDefaultsOf = [&](int type) {
        const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
        EXPECT_EQ(value(typeParam), static_cast<float>(type));
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(value(typeParam + 2 + j), j < info.numParams ? info.params[j].def : 0.0f) << type << ":" << j;
    };

    Mouse(box).click(40.0f, 20.0f);
    const int grand = fx::findFxTypeIndex("grand_verb");
    menus.choose(grand + 1);
    expectDefaultsOf(grand);

    set(typeParam + 3, 0.77f);
    Mouse(box).wheel(-1.0f);
    expectDefaultsOf(grand + 1);

    // At the end of the list the wheel leaves the slot and its settings alone.
    const int last = fx::fxTypeCount() - 1;
    ctx.setFxType(typeParam, last);
    set(typeParam + 2, 0.5f);
    Mouse(box).wheel(-1.0f);
    EXPECT_EQ(value(typeParam), static_cast<float>(last));
    EXPECT_EQ(value(typeParam + 2), 0.5f);
}

TEST_F(SmallWidgets, DestinationBoxNamesTheEffectParameterItPointsAt)
{
    // Destination: the second parameter of slot 3 of the layer A rack.
    const auto& targets = ParamLayout::get().modTargets;
    int destination = 0;
    for (std::size_t t = 1; t < targets.size(); ++t)
        if (targets[t].kind == ModTargetKind::Fx && targets[t].param == 0 * 32 + 2 * 8 + 1)
            destination = static_cast<int>(t);
    ASSERT_GT(destination, 0);
    proc->editedPart.store(4);
    const int targetParam = modSlotParamIndex(4, 0, 3);
    set(targetParam, static_cast<float>(destination));
    ui::ChoiceBox box(ctx, at(targetParam), "");
    EXPECT_EQ(box.currentText(), juce::String(targets[static_cast<std::size_t>(destination)].name));

    const int type = firstTypeWhere([](const fx::FxTypeInfo& t) { return t.numParams >= 2; });
    ctx.setFxType(partFxParamIndex(4, 0, 2, 0), type);
    const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
    EXPECT_EQ(box.currentText(), juce::String(info.name) + ": " + info.params[1].name);

    // A wave box shows the wave's name; an empty box "-".
    const int wave = layerParamIndex(0, 0, 4);
    set(wave, 3.0f);
    ui::ChoiceBox waves(ctx, at(wave), "");
    EXPECT_EQ(waves.currentText(), juce::String(proc->multi.waveBank->getInfo(3).name));
    set(wave, 700.0f);
    EXPECT_EQ(waves.currentText(), "-");
    ui::ChoiceBox none(ctx, {}, "");
    EXPECT_EQ(none.currentText(), "-");
}

TEST_F(SmallWidgets, ValueBoxDragsContinuousValuesBy300PixelsAndStepsBySix)
{
    struct Case {
        int index;
        float start;
        float dy;
        float expect;
    };
    const Case cases[] = {
        { layerParamIndex(0, 0, 33), 20.0f, -30.0f, 30.0f },  // 0..100: 30 px add 10
        { mixParamIndex(0, 5), 10.0f, -30.0f, 15.0f },        // stepped: 30 px add 5 steps
        { mixParamIndex(0, 5), 10.0f, 9.0f, 9.0f },           // 8.5, rounded half away from zero
    };
    for (const Case& c : cases) {
        ui::ValueBox box(ctx, at(c.index), "Detune");
        box.setBounds(0, 0, 60, 34);
        set(c.index, c.start);
        host.clear();
        const int hostIndex = bindAutomation(0, c.index);
        Mouse(box).dragBy(30.0f, 20.0f, 0.0f, c.dy);
        EXPECT_NEAR(value(c.index), c.expect, 1e-4f);
        EXPECT_EQ(host.events.front().kind, HostEvent::begin);
        EXPECT_EQ(host.events.back().kind, HostEvent::end);
        EXPECT_EQ(host.events.back().hostParam, hostIndex);
        EXPECT_EQ(host.count(HostEvent::begin), 1);
        proc->autoParams[0]->boundIndex.store(-1);
    }

    const int detune = layerParamIndex(0, 0, 33);
    ui::ValueBox box(ctx, at(detune), "Detune");
    box.setBounds(0, 0, 60, 34);
    Mouse(box).doubleClick(30.0f, 20.0f);
    EXPECT_EQ(value(detune), 12.0f);
    // A right-button drag opens the menu and moves nothing.
    const int writes = changes();
    Mouse(box).dragBy(30.0f, 20.0f, 0.0f, -50.0f, kRight);
    EXPECT_EQ(changes(), writes);
    EXPECT_TRUE(menus.isOpen());
}

TEST_F(SmallWidgets, SegmentRowWritesThePressedSegmentsPosition)
{
    const int glide = layerParamIndex(0, 0, 95);
    ui::Segmented row(ctx, at(glide), { "A", "B", "C", "D" });
    row.setBounds(0, 0, 100, 20);
    int changed = 0;
    row.onChange = [&] { ++changed; };
    const struct {
        float x;
        float expect;
    } cases[] = { { 24.0f, 0.0f }, { 25.0f, 1.0f }, { 74.0f, 2.0f }, { 99.0f, 3.0f }, { 0.0f, 0.0f } };
    for (const auto& c : cases) {
        Mouse(row).click(c.x, 10.0f);
        EXPECT_EQ(value(glide), c.expect) << c.x;
    }
    EXPECT_EQ(changed, 5);
    bindAutomation(0, glide);
    Mouse(row).click(60.0f, 10.0f);
    EXPECT_EQ(host.count(HostEvent::begin), 0);  // a segment click is a single write
    EXPECT_EQ(host.count(HostEvent::value), 1);
}

TEST_F(SmallWidgets, TabButtonActsOnThePress)
{
    ui::TabButton tab;
    tab.setBounds(0, 0, 60, 24);
    tab.caption = "LAYER A";
    int clicks = 0;
    tab.onClick = [&] { ++clicks; };
    Mouse(tab).press(10.0f, 10.0f);
    EXPECT_EQ(clicks, 1);
    Mouse(tab).release(200.0f, 10.0f);
    EXPECT_EQ(clicks, 1);
    Mouse(tab).click(10.0f, 10.0f, kRight);
    EXPECT_EQ(clicks, 2);  // any button

    // Off and not hovered: no box; hovered: a faint box; on: tinted box and underline.
    tab.colour = ui::Colours::accent;
    const juce::Colour plain = paintOf(tab).getPixelAt(4, 6);
    EXPECT_EQ(plain.getAlpha(), 0);
    Mouse(tab).enter();
    EXPECT_TRUE(tab.hover);
    EXPECT_GT(paintOf(tab).getPixelAt(4, 6).getAlpha(), 0);
    tab.on = true;
    const juce::Image on = paintOf(tab);
    EXPECT_EQ(on.getPixelAt(30, 21), ui::Colours::accent);  // the underline along the bottom
}

} // namespace
} // namespace orrery::test
