// Every parameter widget writes the store only through the processor's entry point: for each
// widget and each thing a user does to it, every store write reaches the host as a value
// change of the bound automation slot, and drags are bracketed by exactly one gesture.
#include "tests/ui/UiTestKit.h"
#include "ui/look/Colours.h"
#include "ui/pagekit/BipolarSlider.h"
#include "ui/pagekit/ListChoiceBox.h"
#include "ui/pagekit/MiniKnob.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/ParamSlider.h"
#include "ui/widgets/Segmented.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/ValueBox.h"

namespace orrery::test {
namespace {

using WritePath = UiFixture;

// One row of the table: the parameter a widget edits and how to build it. The name serves only to
// label failures.
struct WidgetCase {
    const char* name;
    int index;
    bool drags;  // press-drag-release edits the value
    // The parameter index is passed as a callable, matching the widgets' constructors, so the test
    // wraps a fixed number in a lambda.
    std::function<std::unique_ptr<ui::ParamWidget>(ui::UiContext&, std::function<int()>)> make;
};

TEST_F(WritePath, EveryWriteOfEveryWidgetReachesTheHost)
{
    using Style = ui::ParamSlider::Style;
    // The rows share one processor and store, so a value left by one row is the starting value of
    // a later row on the same parameter, as with the three choice widgets on 95.
    const WidgetCase cases[] = {
        { "Knob", layerParamIndex(0, 0, 104), true,
          [](auto& c, auto f) { return std::make_unique<ui::Knob>(c, f, "K", ui::Colours::accent); } },
        { "ParamSlider", layerParamIndex(0, 0, 5), true,
          [](auto& c, auto f) {
              return std::make_unique<ui::ParamSlider>(c, f, "S", false, Style::Fader, ui::Colours::accent);
          } },
        { "ValueBox", layerParamIndex(0, 0, 33), true,
          [](auto& c, auto f) { return std::make_unique<ui::ValueBox>(c, f, "V"); } },
        { "BipolarSlider", modSlotParamIndex(0, 0, 4), true,
          [](auto& c, auto f) { return std::make_unique<ui::pagekit::BipolarSlider>(c, f, ui::Colours::accent); } },
        { "MiniKnob", layerParamIndex(0, 0, 9), true,
          [](auto& c, auto f) { return std::make_unique<ui::pagekit::MiniKnob>(c, f, ui::Colours::accent); } },
        { "Toggle", layerParamIndex(0, 0, 1), false,
          [](auto& c, auto f) { return std::make_unique<ui::Toggle>(c, f, "T"); } },
        { "ChoiceBox", layerParamIndex(0, 0, 95), false,
          [](auto& c, auto f) { return std::make_unique<ui::ChoiceBox>(c, f, "C"); } },
        { "ListChoiceBox", layerParamIndex(0, 0, 95), false,
          [](auto& c, auto f) { return std::make_unique<ui::pagekit::ListChoiceBox>(c, f, "C"); } },
        { "Segmented", layerParamIndex(0, 0, 95), false,
          [](auto& c, auto f) {
              return std::make_unique<ui::Segmented>(c, f, juce::StringArray { "a", "b", "c", "d" });
          } },
    };

    for (const WidgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = c.index;
        auto widget = c.make(ctx, [index] { return index; });
        widget->setBounds(0, 0, 120, 40);
        // Every row reuses automation slot 0, so the previous row's binding is dropped before the
        // new one is made.
        proc->autoParams[0]->boundIndex.store(-1);
        const int hostIndex = bindAutomation(0, index);
        // Cleared after binding, so that the host log and the change count taken below start from
        // the same moment; a write between the two would upset the comparison at the end.
        host.clear();
        Mouse mouse(*widget);
        const int before = changes();

        mouse.dragBy(60.0f, 20.0f, 13.0f, -21.0f);
        // Checked before the later actions, which may add gestures of their own. The other widgets
        // face only the totals below.
        if (c.drags) {
            EXPECT_EQ(host.count(HostEvent::begin), 1);
            EXPECT_EQ(host.count(HostEvent::end), 1);
            EXPECT_EQ(host.events.front().kind, HostEvent::begin);
            EXPECT_EQ(host.events.back().kind, HostEvent::end);
            EXPECT_GT(host.count(HostEvent::value), 0);
        }
        // The two turns differ in size, so they do not simply cancel out.
        mouse.wheel(1.0f);
        mouse.wheel(-2.0f);
        mouse.doubleClick(100.0f, 20.0f);
        mouse.click(10.0f, 20.0f);
        // Where the click opens a menu, the edit is made by choosing its last entry; otherwise the
        // click stands alone.
        if (menus.isOpen())
            menus.choose(menus.entries().back().id);
        mouse.click(10.0f, 20.0f, kRight);
        if (menus.isOpen())
            menus.chooseText("Reset to Default");

        // Without this, a widget that wrote nothing would pass the next check as 0 == 0.
        EXPECT_GT(changes(), before);
        // If the count goes from 40 to 47, the host must have seen 7 values; a write straight to
        // the store would leave it at 6.
        EXPECT_EQ(host.count(HostEvent::value), changes() - before);
        EXPECT_EQ(host.count(HostEvent::begin), host.count(HostEvent::end));
        for (const HostEvent& e : host.events)
            EXPECT_EQ(e.hostParam, hostIndex);
    }
}

} // namespace
} // namespace orrery::test
