// Golden images of the kit's drawing, rendered headless with the editor's look-and-feel, and a
// larger page of every control written to the build folder for a person to look at.
#include "tests/ui/UiTestKit.h"
#include "tests/ui/render/Golden.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"
#include "ui/pagekit/ActionButton.h"
#include "ui/pagekit/ActivityMeter.h"
#include "ui/pagekit/BipolarSlider.h"
#include "ui/pagekit/MiniKnob.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/IndexFunctions.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/ParamSlider.h"
#include "ui/widgets/Segmented.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/ValueBox.h"

namespace orrery::test {
namespace {

// A component holding other components, with its own background drawing.
class Scene : public juce::Component {
public:
    Scene(int w, int h) { setSize(w, h); }

    // Takes ownership of the control and hands back a reference of its concrete type, so a test
    // can go on to set fields such as caption or value. The reference is good for as long as the
    // scene lives. Bounds are in scene coordinates, and a control added later is drawn over
    // earlier ones.
    template <class T>
    T& add(std::unique_ptr<T> c, juce::Rectangle<int> bounds)
    {
        // The reference has to be taken before the move below, which leaves c null.
        T& ref = *c;
        addAndMakeVisible(ref);
        ref.setBounds(bounds);
        parts.push_back(std::move(c));
        return ref;
    }
    void paint(juce::Graphics& g) override
    {
        // Calling an empty std::function throws, so a scene without a background draws nothing
        // here and the colour given to renderOnto shows through.
        if (background)
            background(g);
    }

    // JUCE paints a parent before its children, so whatever this draws lies beneath the controls.
    std::function<void(juce::Graphics&)> background;

private:
    // Owns the controls, since addAndMakeVisible only links them to the scene. As a member it is
    // destroyed before the Component base, so each control can still detach itself from a live
    // parent.
    std::vector<std::unique_ptr<juce::Component>> parts;
};

// Puts the parameters into one fixed state before each test, as GoogleTest builds a new fixture
// every time. The tests share that state, so changing one value can alter several baselines:
// parameter 95 is drawn in "choicebox", "segments" and "kit".
class Golden : public UiFixture {
protected:
    Golden()
    {
        // A patch state that shows every drawing feature: values off the ends, a bipolar value,
        // a modulated cutoff and a three-parameter effect in a rack.
        set(layerParamIndex(0, 0, 104), 2400.0f);  // cutoff
        set(layerParamIndex(0, 0, 100), -0.5f);    // pan
        set(layerParamIndex(0, 0, 5), 0.6f);       // shape
        set(layerParamIndex(0, 0, 103), 2.0f);     // filter type
        set(layerParamIndex(0, 0, 95), 2.0f);      // glide mode
        set(layerParamIndex(0, 0, 1), 1.0f);       // mute on
        set(modSlotParamIndex(0, 0, 0), 1.0f);
        set(modSlotParamIndex(0, 0, 3), static_cast<float>(ctx.modTargetFor(layerParamIndex(0, 0, 104))));
        set(modSlotParamIndex(0, 0, 4), 0.3f);
        set(modSlotParamIndex(0, 0, 7), 1.0f);
        set(modSlotParamIndex(0, 1, 4), -0.35f);
    }

    // Gives a control a function that yields the parameter index, which is the form the
    // constructors below take, instead of the index itself.
    std::function<int()> layer(int i) { return ui::layerParam(ctx, 0, i); }

    // Sends an enter with no exit after it, so the knob is rendered with the pointer still over
    // it.
    void hover(ui::Knob& knob) { Mouse(knob).enter(); }
};

// Has no child controls: all the drawing comes from the background function. The four panels cover
// heights from 110 down to 18 and, in the last one, an empty title.
TEST_F(Golden, Panels)
{
    Scene scene(320, 110);
    scene.background = [](juce::Graphics& g) {
        ui::drawPanel(g, { 0, 0, 150, 110 }, "Filter", ui::Colours::accent);
        ui::drawPanel(g, { 160, 0, 160, 60 }, "Amp envelope", ui::Colours::accent2);
        ui::drawPanel(g, { 160, 68, 160, 20 }, "Low", ui::Colours::good);
        ui::drawPanel(g, { 160, 92, 160, 18 }, "", ui::Colours::accent);
    };
    expectMatchesBaseline(renderOnto(scene, ui::Colours::background), "panel");
}

// Each knob stands for a different case: a modulated value, a negative bipolar value, a hovered
// knob and one without a parameter. They sit 66 apart at a width of 64, so the last ends at 262 of
// 264.
TEST_F(Golden, Knobs)
{
    Scene scene(264, 78);
    scene.add(std::make_unique<ui::Knob>(ctx, layer(104), "Cutoff", ui::Colours::layerColours[0]), { 0, 0, 64, 78 });
    scene.add(std::make_unique<ui::Knob>(ctx, layer(100), "Pan", ui::Colours::layerColours[1]), { 66, 0, 64, 78 });
    hover(scene.add(std::make_unique<ui::Knob>(ctx, layer(5), "Shape", ui::Colours::accent), { 132, 0, 64, 78 }));
    // An empty function stands for a knob that has no parameter to ask for, so this also checks
    // that such a knob can be built and painted.
    scene.add(std::make_unique<ui::Knob>(ctx, std::function<int()> {}, "Empty", ui::Colours::accent),
              { 198, 0, 64, 78 });
    expectMatchesBaseline(renderOnto(scene, ui::Colours::panel), "knob");
}

TEST_F(Golden, Sliders)
{
    Scene scene(216, 84);
    using Style = ui::ParamSlider::Style;
    scene.add(std::make_unique<ui::ParamSlider>(ctx, layer(5), "Shape", false, Style::Fader, ui::Colours::accent),
              { 0, 0, 216, 40 });
    scene.add(std::make_unique<ui::ParamSlider>(ctx, layer(100), "Pan", false, Style::Pointer, ui::Colours::accent2),
              { 0, 42, 216, 40 });
    expectMatchesBaseline(renderOnto(scene, ui::Colours::panel), "slider");
}

// The fixture switches parameter 1 on and leaves parameter 2 alone, and each is drawn at 30 and at
// 80 wide, with a short and a longer caption.
TEST_F(Golden, Toggles)
{
    Scene scene(236, 22);
    scene.add(std::make_unique<ui::Toggle>(ctx, layer(2), "S"), { 0, 0, 30, 22 });
    scene.add(std::make_unique<ui::Toggle>(ctx, layer(1), "M"), { 34, 0, 30, 22 });
    scene.add(std::make_unique<ui::Toggle>(ctx, layer(2), "SOLO"), { 68, 0, 80, 22 });
    scene.add(std::make_unique<ui::Toggle>(ctx, layer(1), "MUTE"), { 152, 0, 80, 22 });
    expectMatchesBaseline(renderOnto(scene, ui::Colours::panel), "toggle");
}

// The box without a caption is 22 high and starts at 12, so its lower edge meets that of the
// captioned one at 34.
TEST_F(Golden, ChoiceBoxes)
{
    Scene scene(300, 34);
    scene.add(std::make_unique<ui::ChoiceBox>(ctx, layer(103), "Filter Type"), { 0, 0, 140, 34 });
    scene.add(std::make_unique<ui::ChoiceBox>(ctx, layer(95), ""), { 150, 12, 150, 22 });
    expectMatchesBaseline(renderOnto(scene, ui::Colours::panel), "choicebox");
}

// Reads the same parameter 95 as the second choice box above, so the two baselines show one value
// through two kinds of control.
TEST_F(Golden, SegmentRow)
{
    Scene scene(200, 22);
    scene.add(std::make_unique<ui::Segmented>(ctx, layer(95), juce::StringArray { "Off", "Rate", "Time", "Legato" }),
              { 0, 0, 200, 22 });
    expectMatchesBaseline(renderOnto(scene, ui::Colours::panel), "segments");
}

// Every control of the kit on one page, as a page would place them: the baseline guards the
// whole kit's drawing together, and a double-size copy goes to the build folder to be looked at.
TEST_F(Golden, KitPage)
{
    using Style = ui::ParamSlider::Style;
    // The size follows from the panels with 8 pixels around and between them: 8 + 360 + 8 + 376 +
    // 8 = 760 across, and 216 + 82 + 8 = 306 down.
    Scene scene(760, 306);
    scene.background = [](juce::Graphics& g) {
        ui::drawPanel(g, { 8, 8, 360, 200 }, "Layer A filter", ui::Colours::accent);
        ui::drawPanel(g, { 376, 8, 376, 200 }, "Modulation", ui::Colours::accent2);
        ui::drawPanel(g, { 8, 216, 744, 82 }, "Mix", ui::Colours::good);
    };
    // TabButton takes its caption, state and colour from fields set after construction, so they
    // must be filled in before the scene is rendered. Only the first tab is switched on, so both
    // looks are in the picture.
    auto& tabA = scene.add(std::make_unique<ui::TabButton>(), { 20, 36, 70, 24 });
    tabA.caption = "LAYER A";
    tabA.on = true;
    tabA.colour = ui::Colours::layerColours[0];
    auto& tabB = scene.add(std::make_unique<ui::TabButton>(), { 94, 36, 70, 24 });
    tabB.caption = "LAYER B";
    tabB.colour = ui::Colours::layerColours[1];
    scene.add(std::make_unique<ui::Toggle>(ctx, layer(1), "MUTE"), { 270, 36, 86, 22 });

    scene.add(std::make_unique<ui::ChoiceBox>(ctx, layer(103), "Type"), { 20, 66, 150, 34 });
    scene.add(std::make_unique<ui::Segmented>(ctx, layer(95), juce::StringArray { "Off", "Rate", "Time", "Leg" }),
              { 180, 78, 176, 22 });
    scene.add(std::make_unique<ui::Knob>(ctx, layer(104), "Cutoff", ui::Colours::layerColours[0]), { 20, 110, 64, 78 });
    scene.add(std::make_unique<ui::Knob>(ctx, layer(105), "Reso", ui::Colours::layerColours[0]), { 90, 110, 64, 78 });
    scene.add(std::make_unique<ui::Knob>(ctx, layer(100), "Pan", ui::Colours::layerColours[0]), { 160, 110, 64, 78 });
    scene.add(std::make_unique<ui::ValueBox>(ctx, ui::layerParam(ctx, 0, 89), "Coarse"), { 236, 120, 56, 34 });
    scene.add(std::make_unique<ui::ValueBox>(ctx, ui::layerParam(ctx, 0, 33), "Detune"), { 298, 120, 56, 34 });

    // One row for each of modulation slots 0 and 1, at y 40 and 74, with four controls that each
    // edit a different field of the slot.
    for (int row = 0; row < 2; ++row) {
        const int y = 40 + row * 34;
        // The lambdas copy this value because the controls keep them after the loop body has
        // ended; a captured reference would dangle.
        const int slot = row;
        scene.add(std::make_unique<ui::ChoiceBox>(ctx, [slot] { return modSlotParamIndex(0, slot, 0); }, ""),
                  { 388, y, 100, 22 });
        scene.add(std::make_unique<ui::ChoiceBox>(ctx, [slot] { return modSlotParamIndex(0, slot, 3); }, ""),
                  { 494, y, 116, 22 });
        // The fixture sets this field to 0.3 in slot 0 and -0.35 in slot 1, so the two rows show
        // the slider on either side of its centre.
        scene.add(std::make_unique<ui::pagekit::BipolarSlider>(ctx, [slot] { return modSlotParamIndex(0, slot, 4); },
                                                               ui::Colours::accent2),
                  { 616, y - 1, 84, 24 });
        scene.add(std::make_unique<ui::pagekit::MiniKnob>(ctx, [slot] { return modSlotParamIndex(0, slot, 5); },
                                                          ui::Colours::accent),
                  { 706, y - 1, 24, 24 });
    }
    // The reading is written straight into the fields, with no audio behind it, so the meter looks
    // the same on every run. The peak lies above the value, which keeps the two marks apart.
    auto& meter = scene.add(std::make_unique<ui::pagekit::ActivityMeter>(), { 388, 108, 200, 24 });
    meter.value = 0.42f;
    meter.peak = 0.6f;
    // The action does nothing because the button is only drawn, not clicked. With CLEAR below left
    // at its default colour, the page holds a tinted and a plain button.
    auto& tinted = scene.add(std::make_unique<ui::pagekit::ActionButton>("RANDOMISE", [] {}), { 600, 110, 140, 24 });
    tinted.hasColour = true;
    tinted.colour = ui::Colours::accent2;
    scene.add(std::make_unique<ui::pagekit::ActionButton>("CLEAR", [] {}), { 600, 142, 140, 24 });

    // The constructor above sets none of the mix parameters used in this row, so its look depends
    // on the values they start with, and changing those would change the baseline.
    scene.add(std::make_unique<ui::ParamSlider>(ctx, ui::mixParam(ctx, 0, 0), "Volume", false, Style::Fader,
                                                ui::Colours::accent),
              { 20, 246, 240, 40 });
    scene.add(std::make_unique<ui::ParamSlider>(ctx, ui::mixParam(ctx, 0, 1), "Pan", false, Style::Pointer,
                                                ui::Colours::accent),
              { 280, 246, 240, 40 });
    scene.add(std::make_unique<ui::Toggle>(ctx, ui::mixParam(ctx, 0, 2), "M"), { 540, 256, 28, 22 });
    scene.add(std::make_unique<ui::Toggle>(ctx, ui::mixParam(ctx, 0, 3), "S"), { 572, 256, 28, 22 });
    scene.add(std::make_unique<ui::ChoiceBox>(ctx, ui::mixParam(ctx, 0, 14), "Output"), { 612, 244, 128, 34 });

    // A failed ASSERT inside the helper leaves only the helper, so the large copy below is still
    // written when the baseline does not match, which is when it helps most.
    expectMatchesBaseline(renderOnto(scene, ui::Colours::background), "kit");
    const juce::File look = juce::File(ORRERY_UI_OUTPUT_DIR).getChildFile("widget_kit.png");
    // At scale 2 the scene is rendered afresh at 1520 x 612, so text and lines are drawn at that
    // size and not enlarged from pixels. Only the writing is checked, not the content.
    EXPECT_TRUE(writePng(renderOnto(scene, ui::Colours::background, 2.0f), look)) << look.getFullPathName();
}

} // namespace
} // namespace orrery::test
