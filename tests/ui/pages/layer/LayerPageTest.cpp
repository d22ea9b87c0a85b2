// The LAYER page: its panels and controls from their tables, every section's controls landing on
// the edited part's layer, the section that follows the source kind, the tabs of envelopes and
// LFOs, the filter variant label, and the page inside the editor.
#include "tests/ui/pages/PageEditKit.h"
#include "tests/ui/pages/layer/LayerTestKit.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/pages/layer/LayerPage.h"
#include "ui/pages/layer/LayerSources.h"
#include "ui/pages/main/MainPage.h"
#include "ui/pages/layer/QuadzoneView.h"
#include "ui/widgets/ValueBox.h"

#include <set>

namespace orrery::test {
namespace {

using R = juce::Rectangle<int>;
using P = ui::LayerPage;

class LayerPageTest : public UiFixture {
protected:
    LayerPageTest()
    {
        page.setBounds(0, 0, 1100, 624);
        page.setVisible(true);
        page.refresh();
    }

    int index(int offset, int part) { return layerParamIndex(part, layer, offset); }

    void edit(juce::Component& c) { editControl(page, c, menus, store()); }
    std::set<int> changedSince(const std::vector<float>& before) { return test::changedSince(store(), before); }
    std::vector<float> copyOfStore() { return test::copyOfStore(store()); }

    const int layer = 2;  // LAYER C
    ui::LayerPage page { ctx, layer };
};

TEST_F(LayerPageTest, PanelsAndControlsSitWhereTheLayoutPutsThem)
{
    const R panels[] = { { 6, 6, 470, 250 },   { 482, 6, 612, 250 },  { 6, 262, 620, 176 }, { 632, 262, 462, 176 },
                         { 6, 444, 520, 174 }, { 532, 444, 330, 174 }, { 868, 444, 226, 174 } };
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(page.panels[i], panels[i]) << i;

    EXPECT_EQ(page.layerSwitch.getBounds(), R(16, 34, 100, 22));
    EXPECT_EQ(page.sourceKind.getBounds(), R(124, 34, 150, 22));
    EXPECT_EQ(page.hardSync.getBounds(), R(366, 34, 100, 22));
    EXPECT_EQ(page.sourceSelector.getBounds(), R(16, 62, 250, 34));
    EXPECT_EQ(page.waveView.getBounds(), R(16, 102, 250, 144));
    EXPECT_EQ(page.oscKnobs[0]->getBounds(), R(274, 62, 96, 46));
    EXPECT_EQ(page.oscKnobs[5]->getBounds(), R(370, 154, 96, 46));
    EXPECT_EQ(page.oscKnobs[6]->getBounds(), R(274, 200, 96, 46));  // "Color" alone in the fourth row

    for (auto& section : page.sections)
        EXPECT_EQ(section->getBounds(), R(492, 64, 592, 182));
    EXPECT_EQ(page.sectionTabs[0]->getY(), 34);
    EXPECT_EQ(page.sectionTabs[0]->getX(), 492);
    EXPECT_EQ(page.sectionTabs[9]->getRight(), 492 + 592);

    EXPECT_EQ(page.filters[0].type->getBounds(), R(16, 290, 130, 36));
    EXPECT_EQ(page.filters[1].type->getBounds(), R(16, 368, 130, 36));
    EXPECT_EQ(page.routing.getBounds(), R(16, 330, 130, 20));
    EXPECT_EQ(page.balance.getBounds(), R(16, 406, 130, 22));
    EXPECT_EQ(page.filters[0].knobs[0]->getBounds(), R(146, 290, 67, 72));
    EXPECT_EQ(page.filters[1].knobs[6]->getBounds(), R(146 + 6 * 67, 368, 67, 60));
    EXPECT_EQ(page.pitch.getBounds(), R(642, 288, 442, 140));

    EXPECT_EQ(page.envTabs[0]->getBounds(), R(16, 456, 92, 22));
    EXPECT_EQ(page.envTabs[2]->getBounds(), R(200, 456, 92, 22));
    EXPECT_EQ(page.envMode.getBounds(), R(366, 456, 150, 22));
    EXPECT_EQ(page.envelopeView.getBounds(), R(16, 482, 220, 126));
    EXPECT_EQ(page.envKnobs[0]->getBounds(), R(242, 482, 68, 42));
    EXPECT_EQ(page.envKnobs[11]->getBounds(), R(242 + 3 * 68, 482 + 2 * 42, 68, 42));

    EXPECT_EQ(page.lfoTabs[1]->getBounds(), R(612, 456, 70, 22));
    EXPECT_EQ(page.unipolar.getBounds(), R(762, 456, 90, 22));
    EXPECT_EQ(page.lfoWave.getBounds(), R(542, 482, 100, 34));
    EXPECT_EQ(page.lfoTrigger.getBounds(), R(750, 482, 100, 34));
    // The LFO picture leaves the knob row 44 px, room for a dial.
    EXPECT_EQ(page.lfoView.getBounds(), R(542, 520, 310, 42));
    EXPECT_EQ(page.lfoKnobs[5]->getBounds(), R(542 + 5 * 51, 564, 51, 44));

    EXPECT_EQ(page.ampKnobs[0]->getBounds(), R(876, 470, 105, 70));
    EXPECT_EQ(page.ampKnobs[3]->getBounds(), R(981, 540, 105, 70));
}

TEST_F(LayerPageTest, SectionTabsAreAsWideAsTheirCaptions)
{
    int narrowest = 0, widest = 0;
    for (int i = 1; i < ui::LayerPage::numSections; ++i) {
        if (page.sectionTabs[static_cast<std::size_t>(i)]->getWidth() < page.sectionTabs[static_cast<std::size_t>(narrowest)]->getWidth())
            narrowest = i;
        if (page.sectionTabs[static_cast<std::size_t>(i)]->getWidth() > page.sectionTabs[static_cast<std::size_t>(widest)]->getWidth())
            widest = i;
        EXPECT_EQ(page.sectionTabs[static_cast<std::size_t>(i)]->getX(), page.sectionTabs[static_cast<std::size_t>(i - 1)]->getRight());
    }
    EXPECT_EQ(page.sectionTabs[static_cast<std::size_t>(narrowest)]->caption, "FM");
    EXPECT_EQ(page.sectionTabs[static_cast<std::size_t>(widest)]->caption, "GRANULAR");
    EXPECT_NEAR(page.sectionTabs[0]->getWidth(), 4.0 * 592.0 / 76.0, 1.0);
}

TEST_F(LayerPageTest, EveryControlEditsItsOffsetInTheEditedPartsLayer)
{
    using Find = std::function<juce::Component*(ui::LayerPage&)>;
    struct Control {
        const char* what;
        Find find;
        int offset;   // layer offset the control must edit
        int section;  // the section tab to show first, -1 for none
        int envelope; // the envelope tab to light first, -1 for none
        int lfo;      // the LFO tab to light first, -1 for none
    };
    const auto in = [](int section, const char* label) -> Find {
        return [section, label](ui::LayerPage& p) -> juce::Component* {
            juce::Component& s = *p.sections[static_cast<std::size_t>(section)];
            if (auto* t = findByLabel<ui::Toggle>(s, label))
                return t;
            if (auto* c = findByLabel<ui::ChoiceBox>(s, label))
                return c;
            if (auto* v = findByLabel<ui::ValueBox>(s, label))
                return v;
            return findByLabel<ui::Knob>(s, label);
        };
    };
    const auto member = [](auto pick) -> Find { return [pick](ui::LayerPage& p) -> juce::Component* { return pick(p); }; };
    const Control controls[] = {
        { "layer switch", member([](P& p) { return &p.layerSwitch; }), 0, -1, -1, -1 },
        { "hard sync", member([](P& p) { return &p.hardSync; }), 7, -1, -1, -1 },
        { "Shape", member([](P& p) { return p.oscKnobs[0].get(); }), 5, -1, -1, -1 },
        { "Drift", member([](P& p) { return p.oscKnobs[3].get(); }), 9, -1, -1, -1 },
        { "Color", member([](P& p) { return p.oscKnobs[6].get(); }), 12, -1, -1, -1 },
        { "FM ON", in(P::fm, "FM ON"), 13, P::fm, -1, -1 },
        { "FM Mod Wave", in(P::fm, "Mod Wave"), 17, P::fm, -1, -1 },
        { "FM Feedback", in(P::fm, "Feedback"), 18, P::fm, -1, -1 },
        { "RING ON", in(P::ring, "RING ON"), 19, P::ring, -1, -1 },
        { "Ring Ratio", in(P::ring, "Ratio"), 21, P::ring, -1, -1 },
        { "Shaper Type", in(P::shaper, "Type"), 24, P::shaper, -1, -1 },
        { "Shaper Mix", in(P::shaper, "Mix"), 26, P::shaper, -1, -1 },
        { "CRUSH ON", in(P::crush, "CRUSH ON"), 27, P::crush, -1, -1 },
        { "Crush Bits", in(P::crush, "Bits"), 28, P::crush, -1, -1 },
        { "Unison Voices", in(P::unison, "Voices"), 32, P::unison, -1, -1 },
        { "Unison Analog", in(P::unison, "Analog"), 37, P::unison, -1, -1 },
        { "HARMONY ON", in(P::harmony, "HARMONY ON"), 38, P::harmony, -1, -1 },
        { "Harmony Voice 4", in(P::harmony, "Voice 4"), 41, P::harmony, -1, -1 },
        { "Harmony Spread", in(P::harmony, "Spread"), 46, P::harmony, -1, -1 },
        { "Sample KEYTRACK", in(P::sample, "KEYTRACK"), 53, P::sample, -1, -1 },
        { "Sample Loop", in(P::sample, "Loop"), 50, P::sample, -1, -1 },
        { "Timbre Shift", in(P::sample, "Timbre Shift"), 52, P::sample, -1, -1 },
        { "Loop X-Fade", in(P::sample, "Loop X-Fade"), 51, P::sample, -1, -1 },
        { "MORPH ON", in(P::morph, "MORPH ON"), 54, P::morph, -1, -1 },
        { "Zone Y", in(P::morph, "Zone Y"), 56, P::morph, -1, -1 },
        { "Granular REVERSE", in(P::granular, "REVERSE"), 82, P::granular, -1, -1 },
        { "Pitch Quant", in(P::granular, "Pitch Quant"), 78, P::granular, -1, -1 },
        { "Grain Smooth", in(P::granular, "Smooth"), 81, P::granular, -1, -1 },
        { "SHIFTER ON", in(P::shifter, "SHIFTER ON"), 83, P::shifter, -1, -1 },
        { "Shift Routing", in(P::shifter, "Routing"), 86, P::shifter, -1, -1 },
        { "Shift 2", in(P::shifter, "Shift 2"), 85, P::shifter, -1, -1 },
        { "Filter 1", member([](P& p) { return p.filters[0].type.get(); }), 103, -1, -1, -1 },
        { "Cutoff 1", member([](P& p) { return p.filters[0].knobs[0].get(); }), 104, -1, -1, -1 },
        { "Variant 1", member([](P& p) { return p.filters[0].knobs[3].get(); }), 107, -1, -1, -1 },
        { "Filter 2", member([](P& p) { return p.filters[1].type.get(); }), 111, -1, -1, -1 },
        { "Env Vel 2", member([](P& p) { return p.filters[1].knobs[6].get(); }), 118, -1, -1, -1 },
        { "routing", member([](P& p) { return &p.routing; }), 119, -1, -1, -1 },
        { "balance", member([](P& p) { return &p.balance; }), 120, -1, -1, -1 },
        { "GLISSANDO", [](P& p) -> juce::Component* { return findByLabel<ui::Toggle>(p.pitch, "GLISSANDO"); }, 96, -1, -1, -1 },
        { "Glide Mode", [](P& p) -> juce::Component* { return findByLabel<ui::ChoiceBox>(p.pitch, "Glide Mode"); }, 95, -1, -1, -1 },
        { "Bend -", [](P& p) -> juce::Component* { return findByLabel<ui::ValueBox>(p.pitch, "Bend -"); }, 93, -1, -1, -1 },
        { "Bend Time", [](P& p) -> juce::Component* { return findByLabel<ui::Knob>(p.pitch, "Bend Time"); }, 98, -1, -1, -1 },
        { "amp Attack", member([](P& p) { return p.envKnobs[1].get(); }), 121 + 2, -1, 0, -1 },
        { "filter mode", member([](P& p) { return &p.envMode; }), 185 + 0, -1, 1, -1 },
        { "filter Sustain", member([](P& p) { return p.envKnobs[4].get(); }), 185 + 5, -1, 1, -1 },
        { "mod Depth", member([](P& p) { return p.envKnobs[11].get(); }), 249 + 12, -1, 2, -1 },
        { "mod R Curve", member([](P& p) { return p.envKnobs[8].get(); }), 249 + 9, -1, 2, -1 },
        { "LFO 5 Rate", member([](P& p) { return p.lfoKnobs[0].get(); }), 313 + 1, -1, -1, 0 },
        { "LFO 5 Wave", member([](P& p) { return &p.lfoWave; }), 313 + 0, -1, -1, 0 },
        { "LFO 6 Sync", member([](P& p) { return &p.lfoSync; }), 323 + 2, -1, -1, 1 },
        { "LFO 6 Trigger", member([](P& p) { return &p.lfoTrigger; }), 323 + 7, -1, -1, 1 },
        { "LFO 6 UNIPOLAR", member([](P& p) { return &p.unipolar; }), 323 + 9, -1, -1, 1 },
        { "LFO 6 Smooth", member([](P& p) { return p.lfoKnobs[5].get(); }), 323 + 8, -1, -1, 1 },
        { "Level", member([](P& p) { return p.ampKnobs[0].get(); }), 99, -1, -1, -1 },
        { "Aux Send", member([](P& p) { return p.ampKnobs[3].get(); }), 102, -1, -1, -1 },
    };

    PageMouse mouse(page);
    // The same page, without being rebuilt, edits part 3 and then part 5.
    for (const int part : { 3, 5 }) {
        proc->editedPart = part;
        page.refresh();
        for (const Control& c : controls) {
            SCOPED_TRACE(std::string(c.what) + " in part " + std::to_string(part));
            if (c.section >= 0)
                mouse.click(*page.sectionTabs[static_cast<std::size_t>(c.section)]);
            if (c.envelope >= 0)
                mouse.click(*page.envTabs[static_cast<std::size_t>(c.envelope)]);
            if (c.lfo >= 0)
                mouse.click(*page.lfoTabs[static_cast<std::size_t>(c.lfo)]);
            juce::Component* control = c.find(page);
            ASSERT_NE(control, nullptr);
            for (juce::Component* c2 = control; c2 != &page; c2 = c2->getParentComponent())
                ASSERT_TRUE(c2->isVisible());
            const std::vector<float> before = copyOfStore();
            edit(*control);
            EXPECT_EQ(changedSince(before), std::set<int> { index(c.offset, part) });
            menus.dismiss();
        }
    }
}

TEST_F(LayerPageTest, TheSourceKindChoosesTheSectionShown)
{
    const int mode = index(3, 0), granular = index(71, 0), morph = index(54, 0);
    PageMouse mouse(page);
    const auto clickSegment = [&](int segment) {
        mouse.clickAt(page.sourceKind, 37.5f + 75.0f * static_cast<float>(segment), 11.0f);
    };
    struct Case {
        int shown;
        float granularOn, morphOn;
        int toSample;  // shown after switching to SAMPLE
    };
    const Case cases[] = { { P::fm, 0, 0, P::sample },    { P::harmony, 0, 1, P::morph },
                           { P::ring, 1, 1, P::granular }, { P::shifter, 1, 0, P::shifter } };
    for (const Case& c : cases) {
        set(mode, 0.0f);
        page.selectSection(c.shown);
        set(granular, c.granularOn);
        set(morph, c.morphOn);
        clickSegment(1);
        EXPECT_EQ(value(mode), 1.0f);
        EXPECT_EQ(page.currentSection, c.toSample) << c.shown;
        EXPECT_TRUE(page.sections[static_cast<std::size_t>(c.toSample)]->isVisible());
        EXPECT_TRUE(page.sectionTabs[static_cast<std::size_t>(c.toSample)]->on);
        clickSegment(0);
        EXPECT_EQ(page.currentSection, c.shown == P::shifter ? P::shifter : P::fm) << c.shown;
    }
    // A sample-only section shown on a sample layer stays.
    set(mode, 1.0f);
    page.selectSection(P::granular);
    set(granular, 0.0f);
    page.refresh();
    EXPECT_EQ(page.currentSection, P::granular);
    int visible = 0;
    for (auto& s : page.sections)
        visible += s->isVisible();
    EXPECT_EQ(visible, 1);
}

TEST_F(LayerPageTest, ChangingThePartRechoosesTheSectionAtTheNextRefresh)
{
    set(index(3, 1), 1.0f);  // part 1's layer C plays samples
    set(index(3, 2), 0.0f);
    set(index(5, 1), 0.2f);
    set(index(5, 2), 0.9f);
    proc->editedPart = 1;
    page.refresh();
    EXPECT_EQ(page.currentSection, P::sample);

    proc->editedPart = 2;
    // The knobs show the new part's values at once; the section waits for the refresh.
    EXPECT_NEAR(page.oscKnobs[0]->normalised(), 0.9f, 1e-6f);
    EXPECT_EQ(page.currentSection, P::sample);
    page.refresh();
    EXPECT_EQ(page.currentSection, P::fm);
}

TEST_F(LayerPageTest, EnvelopeAndLfoTabsSwitchTheirViews)
{
    PageMouse mouse(page);
    EXPECT_EQ(page.lfoTabs[0]->caption, "LFO 5");  // layer C
    EXPECT_EQ(page.lfoTabs[1]->caption, "LFO 6");
    EXPECT_TRUE(page.envTabs[0]->on);
    EXPECT_TRUE(page.lfoTabs[0]->on);

    mouse.click(*page.envTabs[1]);
    EXPECT_EQ(page.envelopeView.envelope, 1);
    EXPECT_TRUE(page.envTabs[1]->on);
    EXPECT_FALSE(page.envTabs[0]->on);
    // The view edits the filter envelope now.
    set(index(185, 0), 0.0f);  // ADSR
    set(index(185 + 2, 0), 0.1f);
    const float ampAttack = value(index(121 + 2, 0));
    const auto h = page.envelopeView.handles();
    Mouse(page.envelopeView).dragBy(h[0].x, h[0].y, 25.0f, 0.0f);
    EXPECT_GT(value(index(185 + 2, 0)), 0.1f);
    EXPECT_EQ(value(index(121 + 2, 0)), ampAttack);

    // Breakpoint mode through the mode switch: the view shows the points.
    edit(page.envMode);
    EXPECT_EQ(value(index(185, 0)), 1.0f);
    EXPECT_TRUE(page.envelopeView.breakpointMode());

    mouse.click(*page.lfoTabs[1]);
    EXPECT_EQ(page.lfoView.lfo, 1);
    EXPECT_TRUE(page.lfoTabs[1]->on);
    EXPECT_FALSE(page.lfoTabs[0]->on);
    // Square chosen in the Wave box: the picture takes two levels once the wave starts.
    mouse.click(page.lfoWave);
    menus.chooseText("Square");
    EXPECT_EQ(value(index(323, 0)), 4.0f);
    std::set<float> levels;
    for (const auto& p : page.lfoView.points())
        levels.insert(p.y);
    EXPECT_EQ(levels.size(), 2u);
}

TEST_F(LayerPageTest, TheVariantKnobIsNamedAfterTheFilterType)
{
    const int type = index(103, 0);
    struct Case {
        float type;
        const char* label;
    };
    for (const Case c : { Case { 0, "Variant" }, Case { 1, "Spread" }, Case { 16, "Bass" }, Case { 68, "Bits" } }) {
        set(type, c.type);
        EXPECT_EQ(page.filters[0].knobs[3]->labelFn(), c.label) << c.type;
    }
    // A stored type beyond the table reads as "off".
    store().values[type] = 90.0f;
    EXPECT_EQ(page.filters[0].knobs[3]->labelFn(), "Variant");
    set(index(111, 0), 16.0f);
    EXPECT_EQ(page.filters[1].knobs[3]->labelFn(), "Bass");  // filter 2 follows its own type
    EXPECT_EQ(page.filters[0].knobs[3]->labelFn(), "Variant");
}

// Balance is a knob like the filter knobs beside it: the same drag, wheel, reset and value
// caption; in its one-line box the dial sits left of the caption.
TEST_F(LayerPageTest, TheFilterBalanceIsAKnobLikeItsNeighbours)
{
    const int balance = index(120, 0);
    const int cutoff = index(112, 0);  // filter 2's, beside it
    ui::Knob& knob = page.balance;
    ui::Knob& neighbour = *page.filters[1].knobs[0];
    const juce::Point<float> at = PageMouse(page).centreOf(knob);

    // 100 px up from the minimum is half the travel, as for the cutoff beside it.
    set(balance, 0.0f);
    Mouse(knob).dragBy(at.x, at.y, 0.0f, -100.0f);
    EXPECT_NEAR(value(balance), 0.5f, 1e-4f);
    set(cutoff, 0.0f);
    const juce::Point<float> c = neighbour.getLocalBounds().getCentre().toFloat();
    Mouse(neighbour).dragBy(c.x, c.y, 0.0f, -100.0f);
    EXPECT_NEAR(ParamLayout::get().def(cutoff).toNormalised(value(cutoff)), 0.5f, 1e-4f);

    // A wheel notch moves it by 0.05; a double-click resets it to 50 %.
    Mouse(knob).wheel(1.0f);
    EXPECT_NEAR(value(balance), 0.55f, 1e-4f);
    Mouse(knob).doubleClick(at.x, at.y);
    EXPECT_EQ(value(balance), 0.5f);

    // While the pointer is over it the caption is the value.
    set(balance, 1.0f);
    const juce::Image idle = snapshot(knob);
    Mouse(knob).enter();
    EXPECT_EQ(knob.valueText(), "100 %");
    const juce::Image hovered = snapshot(knob);
    Mouse(knob).exit();
    const auto differsRightOfTheDial = [&] {
        for (int y = 0; y < knob.getHeight(); ++y)
            for (int x = knob.getHeight(); x < knob.getWidth(); ++x)
                if (idle.getPixelAt(x, y) != hovered.getPixelAt(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(differsRightOfTheDial());

    // The dial: its full value arc in the layer colour, inside the square at the left.
    int arc = 0;
    for (int y = 0; y < knob.getHeight(); ++y)
        for (int x = 0; x < knob.getHeight(); ++x)
        {
            const juce::Colour px = idle.getPixelAt(x, y);
            const bool layerColour = px.getAlpha() >= 0x80 && std::abs(px.getRed() - page.colour.getRed()) <= 8
                                     && std::abs(px.getGreen() - page.colour.getGreen()) <= 8
                                     && std::abs(px.getBlue() - page.colour.getBlue()) <= 8;
            arc += layerColour ? 1 : 0;
        }
    EXPECT_GT(arc, 20);
}

TEST_F(LayerPageTest, LayerDNumbersItsLfosSevenAndEight)
{
    ui::LayerPage d(ctx, 3);
    EXPECT_TRUE(d.wantsLayerMixer());
    EXPECT_EQ(d.layerSwitch.label, "LAYER D");
    EXPECT_EQ(d.lfoTabs[1]->caption, "LFO 8");
}

class LayerPageInEditor : public EditorFixture {};

TEST_F(LayerPageInEditor, EachLayerKeyHoldsItsLayersPage)
{
    const char* keys[] = { "LAYER A", "LAYER B", "LAYER C", "LAYER D" };
    for (int l = 0; l < 4; ++l) {
        editor->showPage(keys[l]);
        auto* page = dynamic_cast<ui::LayerPage*>(editor->page(keys[l]));
        ASSERT_NE(page, nullptr) << keys[l];
        EXPECT_EQ(page->layer, l);
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(page->getWidth(), 1100);
        EXPECT_EQ(page->getHeight(), 624);
        EXPECT_EQ(page->layerSwitch.label, juce::String("LAYER ") + "ABCD"[l]);
    }
    // A refresh of every page after a part change re-chooses the section.
    auto* c = dynamic_cast<ui::LayerPage*>(editor->page("LAYER C"));
    store().set(layerParamIndex(4, 2, 3), 1.0f);
    proc->editedPart = 4;
    editor->refreshAll();
    EXPECT_EQ(c->currentSection, P::sample);
    ticks(2);
}

// A source chosen for a sample layer shows in its wave view at once ("loading source..." while
// the library builds it), and its overview as soon as the processor's pass publishes it, the user
// doing nothing more: what the window shows of the view is what the view draws now. Through the
// SOURCE arrows, the source menu and an import on the LAYER page, and the arrows of the MAIN
// page's layer strip.
TEST_F(LayerPageInEditor, TheWaveViewShowsAChosenSourceAtOnceAndWhenItIsPublished)
{
    constexpr int layer = 0;
    ui::UiContext& ctx = editor->context;
    dsp::SoundSourceLibrary& library = *proc->multi.sourceLibrary;
    const auto published = [&] { return proc->multi.parts[0]->sources[layer][0].load(); };
    proc->uiSetParam(layerParamIndex(0, layer, 0), 1.0f);
    proc->uiSetParam(layerParamIndex(0, layer, 3), 1.0f);  // SAMPLE
    const int plucked = library.findIndexById("factory:plucked/nylon");
    const int singer = library.findIndexById("factory:vocal/throat_singer");
    ASSERT_GE(plucked, 0);
    ASSERT_GE(singer, 0);
    const juce::String category = juce::String::fromUTF8(library.getInfo(singer).category.c_str());
    TempAudioFolder files;
    const juce::File wav = files.folder.getChildFile("import_tone.wav");
    writeWav(wav, sine(220.0, 48000));

    // How many pixel columns of a picture of the view carry overview ink: a pixel at least half
    // covered by a peak column (the layer colour at the view's alpha, over its screen), told from
    // the grey text, grid and border by its hue.
    const juce::Colour screen(0xff0b0c0e);
    const juce::Colour column = screen.overlaidWith(ui::Colours::layerColours[layer].withAlpha(static_cast<juce::uint8>(0x8c)));
    const auto overviewColumns = [&](const juce::Image& image) {
        const float d[] = { column.getFloatRed() - screen.getFloatRed(), column.getFloatGreen() - screen.getFloatGreen(),
                            column.getFloatBlue() - screen.getFloatBlue() };
        const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        int columns = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y) {
                const juce::Colour c = image.getPixelAt(x, y);
                const float p[] = { c.getFloatRed() - screen.getFloatRed(), c.getFloatGreen() - screen.getFloatGreen(),
                                    c.getFloatBlue() - screen.getFloatBlue() };
                const float cover = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / dd;
                float off = 0.0f;
                for (int k = 0; k < 3; ++k)
                    off += (p[k] - cover * d[k]) * (p[k] - cover * d[k]);
                if (cover >= 0.5f && std::sqrt(off) < 0.05f) {
                    ++columns;
                    break;
                }
            }
        return columns;
    };

    struct Way {
        const char* name;
        const char* page;
        int from;           // the source shown before, -1 for none
        bool builtAtOnce;   // the source chosen is built at once (an import), else not yet
        // Chooses through the page's selector and returns the source chosen.
        std::function<int(ui::SourceSelector&, PageMouse&)> choose;
    };
    const Way ways[] = {
        { "the down arrow", "LAYER A", plucked, false,
          [&](ui::SourceSelector& s, PageMouse& mouse) {
              mouse.clickAt(s, static_cast<float>(s.getWidth() - 6), static_cast<float>(s.getHeight() - 4));
              return plucked + 1;
          } },
        { "the source menu", "LAYER A", plucked, false,
          [&](ui::SourceSelector& s, PageMouse& mouse) {
              mouse.click(s);
              menus.chooseText("Throat Singer", category);
              return singer;
          } },
        { "Import Audio File...", "LAYER A", -1, true,
          [&](ui::SourceSelector& s, PageMouse& mouse) {
              s.chooseImport = [&](const ui::SourceSelector::ImportRequest&, ui::SourceSelector::ImportAnswer answer) { answer(wav); };
              mouse.click(s);
              menus.chooseText("Import Audio File...");
              return proc->multi.requestedSource[0][layer][0].load();
          } },
        { "the down arrow of the MAIN page's strip", "MAIN", plucked + 1, false,
          [&](ui::SourceSelector& s, PageMouse& mouse) {
              mouse.clickAt(s, static_cast<float>(s.getWidth() - 6), static_cast<float>(s.getHeight() - 4));
              return plucked + 2;
          } },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        editor->showPage(way.page);
        juce::Component& page = *editor->page(way.page);
        ui::WaveView* view = nullptr;
        ui::SourceSelector* selector = nullptr;
        if (auto* layerPage = dynamic_cast<ui::LayerPage*>(&page)) {
            view = &layerPage->waveView;
            selector = &layerPage->sourceSelector;
        } else {
            auto& main = dynamic_cast<ui::MainPage&>(page);
            PageMouse(main).click(main.layersTab);
            view = main.layersView.strips[layer].preview.get();
            selector = main.layersView.strips[layer].source.get();
        }

        // Before: the drop hint, or the overview of a plucked source.
        if (way.from < 0) {
            ui::clearLayerSource(ctx, 0, layer, 0);
        } else {
            ui::assignLayerSource(ctx, 0, layer, 0, way.from);
            ASSERT_TRUE(waitUntil([&] { return library.getSource(way.from) != nullptr; }));
        }
        proc->timerCallback();
        WindowPicture window(page);
        const std::vector<float> before = view->samplePeaks();
        ASSERT_EQ(overviewColumns(window.of(*view)) > view->getWidth() / 2, way.from >= 0);

        // At once: the view shows the new choice.
        PageMouse mouse(page);
        const int chosen = way.choose(*selector, mouse);
        ASSERT_EQ(proc->multi.requestedSource[0][layer][0].load(), chosen);
        ASSERT_EQ(library.getSource(chosen) != nullptr, way.builtAtOnce);
        EXPECT_TRUE(window.staleIn(*view).empty()) << "the window still shows the view as it was";
        if (way.builtAtOnce) {
            EXPECT_GT(overviewColumns(window.of(*view)), view->getWidth() / 2);
        } else {
            EXPECT_EQ(view->emptyStateText(), "loading source...");
            EXPECT_EQ(overviewColumns(window.of(*view)), 0);
        }

        // Once the library has built it, the processor's next pass publishes it and the view
        // shows its overview.
        ASSERT_TRUE(waitUntil([&] { return library.getSource(chosen) != nullptr; }));
        proc->timerCallback();
        ASSERT_EQ(published(), library.getSource(chosen));
        EXPECT_TRUE(window.staleIn(*view).empty()) << "the window still shows the view as it was";
        EXPECT_GT(overviewColumns(window.of(*view)), view->getWidth() / 2);
        EXPECT_NE(view->samplePeaks(), before);
    }
}

// A wavetable layer whose table the bank is still building shows it as soon as it is built.
TEST_F(LayerPageInEditor, TheWaveViewShowsAWavetableOnceTheBankHasBuiltIt)
{
    const dsp::WavetableBank& bank = *proc->multi.waveBank;
    const int last = bank.getNumWaves() - 1;  // the bank builds in wave order: the last one last
    proc->uiSetParam(layerParamIndex(0, 0, 3), 0.0f);  // SYNTH
    proc->uiSetParam(layerParamIndex(0, 0, 4), static_cast<float>(last));
    editor->showPage("LAYER A");
    auto& page = dynamic_cast<ui::LayerPage&>(*editor->page("LAYER A"));
    proc->timerCallback();
    ASSERT_EQ(bank.getTable(last), nullptr) << "the bank was built before the page could show it building";
    WindowPicture window(page);
    EXPECT_EQ(page.waveView.emptyStateText(), "building wavetables...");

    ASSERT_TRUE(waitUntil([&] { return bank.getTable(last) != nullptr; }));
    proc->timerCallback();
    EXPECT_FALSE(page.waveView.cyclePoints().empty());
    EXPECT_TRUE(window.staleIn(page.waveView).empty()) << "the window still shows \"building wavetables...\"";
}

} // namespace
} // namespace orrery::test
