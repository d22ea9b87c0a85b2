// The MAIN page: every control of its columns and views lands on the edited part, the view tabs
// and zoom buttons with their way back, the envelope tabs of the global view, EDIT opening the
// layer's page, the layout at the base size and on a narrow page, and the page in the editor.
#include "tests/ui/pages/PageEditKit.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/pages/layer/LayerSources.h"
#include "ui/pages/main/MainPage.h"

namespace orrery::test {
namespace {

using R = juce::Rectangle<int>;
using P = ui::MainPage;

// Holds one page without an editor around it, so these tests reach its controls directly.
// GoogleTest builds a new fixture for each test, so no view, tab or parameter change carries over
// to the next one.
class MainPageTest : public UiFixture {
protected:
    // 1100 x 624 is the base size that the layout test takes its numbers from. A JUCE component
    // starts out invisible and this page has no host to show it, so the fixture does that itself.
    MainPageTest()
    {
        page.setBounds(0, 0, 1100, 624);
        page.setVisible(true);
        page.refresh();
    }

    // ctx belongs to the base class, so it is built before the page that refers to it and
    // destroyed after it.
    ui::MainPage page { ctx };
};

// Driven by a table: each row opens the view its control is on, edits the control and compares the
// whole store with a copy taken just before. The set of changed indices must hold exactly one
// entry, so a control that writes nothing, writes to another part or touches a second parameter
// fails.
TEST_F(MainPageTest, EveryControlEditsItsParameterInTheEditedPart)
{
    using Find = std::function<juce::Component*(P&)>;
    // Says what must be on show before the control is used. The filter envelope has its own value
    // because both envelopes share the same knobs, and the lit tab decides which parameters they
    // edit.
    enum Where { side, global, globalFilterEnv, layers, glide };
    struct Control {
        const char* what;
        Where where;
        // Looked up for each edit, after the clicks that open the view.
        Find find;
        // Added to part * kParamsPerPart. Layer A begins at offset 0, so its bend rows use plain
        // 93 and 92, while the level of layer D is 3 * kParamsPerLayer + 99.
        int partOffset;  // offset inside the part that the control must edit
    };
    // The lambdas return pointers to different widget classes; the fixed return type turns each
    // one into a juce::Component*.
    const auto m = [](auto pick) -> Find { return [pick](P& p) -> juce::Component* { return pick(p); }; };
    constexpr int patch = kPatchParamBase, mix = kPartMixBase;
    constexpr int layerB = kParamsPerLayer, layerD = 3 * kParamsPerLayer;
    // Some entries overlap on purpose. envKnobs[0] must edit patch + 23 under the amp tab and
    // patch + 28 under the filter tab, and the voice mode in the side column and the one in the
    // glide zoom must both edit patch + 3.
    const Control controls[] = {
        // The two side columns.
        { "VOICES", side, m([](P& p) { return p.voices.get(); }), patch + 2 },
        { "TRANSPOSE", side, m([](P& p) { return p.transpose.get(); }), patch + 5 },
        { "SCALE", side, m([](P& p) { return p.scale.get(); }), patch + 42 },
        { "CLOCK SPEED", side, m([](P& p) { return p.clockSpeed.get(); }), patch + 43 },
        { "VOICE MODE", side, m([](P& p) { return p.voiceMode.get(); }), patch + 3 },
        { "GAIN", side, m([](P& p) { return p.gain.get(); }), patch + 0 },
        { "PART LEVEL", side, m([](P& p) { return p.partLevel.get(); }), mix + 0 },
        { "M", side, m([](P& p) { return p.mute.get(); }), mix + 2 },
        { "S", side, m([](P& p) { return p.solo.get(); }), mix + 3 },
        { "VELOCITY", side, m([](P& p) { return p.velocity.get(); }), patch + 4 },
        { "BEND DOWN (layer A)", side, m([](P& p) { return p.bendDown.get(); }), 93 },
        { "BEND UP (layer A)", side, m([](P& p) { return p.bendUp.get(); }), 92 },
        { "ARP", side, m([](P& p) { return p.arp.get(); }), kArpBase },
        { "VORTEX", side, m([](P& p) { return p.vortex.get(); }), kVortexBase },
        // GLOBAL.
        { "Vibrato RATE", global, m([](P& p) { return p.globalView.sliders[0].get(); }), patch + 18 },
        { "Vibrato DEPTH", global, m([](P& p) { return p.globalView.sliders[1].get(); }), patch + 10 },
        { "Filter ON", global, m([](P& p) { return p.globalView.filterOn.get(); }), patch + 19 },
        { "Filter CUTOFF", global, m([](P& p) { return p.globalView.knobs[0].get(); }), patch + 8 },
        { "Filter ENV", global, m([](P& p) { return p.globalView.knobs[2].get(); }), patch + 21 },
        { "Unison DETUNE", global, m([](P& p) { return p.globalView.sliders[2].get(); }), patch + 22 },
        { "Unison AMOUNT", global, m([](P& p) { return p.globalView.sliders[3].get(); }), patch + 11 },
        { "Amp ATTACK", global, m([](P& p) { return p.globalView.envKnobs[0].get(); }), patch + 23 },
        { "Amp SUSTAIN", global, m([](P& p) { return p.globalView.envKnobs[2].get(); }), patch + 25 },
        { "Amp VELO", global, m([](P& p) { return p.globalView.envVelocity.get(); }), patch + 27 },
        { "Filter env ATTACK", globalFilterEnv, m([](P& p) { return p.globalView.envKnobs[0].get(); }), patch + 28 },
        { "Filter env RELEASE", globalFilterEnv, m([](P& p) { return p.globalView.envKnobs[3].get(); }), patch + 31 },
        { "Filter env VELO", globalFilterEnv, m([](P& p) { return p.globalView.envVelocity.get(); }), patch + 32 },
        { "Ambience AMOUNT", global, m([](P& p) { return p.globalView.sliders[4].get(); }), patch + 7 },
        { "Ambience LENGTH", global, m([](P& p) { return p.globalView.sliders[5].get(); }), patch + 33 },
        { "Tone LOW", global, m([](P& p) { return p.globalView.knobs[3].get(); }), patch + 34 },
        { "Tone HIGH", global, m([](P& p) { return p.globalView.knobs[5].get(); }), patch + 36 },
        { "Effects OFF/ON", global, m([](P& p) { return p.globalView.effectsSwitch.get(); }), patch + 37 },
        { "LIMITER", global, m([](P& p) { return p.globalView.sliders[6].get(); }), patch + 38 },
        // LAYERS: the strips and the master filter.
        { "B on switch", layers, m([](P& p) { return p.layersView.strips[1].onSwitch.get(); }), layerB + 0 },
        { "D level", layers, m([](P& p) { return p.layersView.strips[3].level.get(); }), layerD + 99 },
        { "master filter LPF/HPF", layers, m([](P& p) { return p.layersView.filterType.get(); }), patch + 39 },
        { "master CUTOFF", layers, m([](P& p) { return p.layersView.cutoff.get(); }), patch + 40 },
        { "master RESONANCE", layers, m([](P& p) { return p.layersView.resonance.get(); }), patch + 41 },
        // GLIDE zoom.
        { "POLY/MONO/LEGATO", glide, m([](P& p) { return &p.glide.voiceMode; }), patch + 3 },
        { "GLIDE B", glide, m([](P& p) { return p.glide.glideSwitches[1].get(); }), layerB + 69 },
        { "Time D", glide, m([](P& p) { return p.glide.timeKnobs[3].get(); }), layerD + 94 },
        { "Curve B", glide, m([](P& p) { return p.glide.curveBoxes[1].get(); }), layerB + 95 },
        { "GLISSANDO D", glide, m([](P& p) { return p.glide.glissandoSwitches[3].get(); }), layerD + 96 },
        { "Auto-Bend B", glide, m([](P& p) { return p.glide.autoBendKnobs[1].get(); }), layerB + 97 },
    };

    PageMouse mouse(page);
    // The same page, never rebuilt, edits part 3 and then part 6.
    for (const int part : { 3, 6 }) {
        // The part is stored before refresh() so that the refresh already sees the new one. Going
        // on to part 6 with the same widgets catches a control that holds on to an index from part
        // 3.
        proc->editedPart = part;
        page.refresh();
        for (const Control& c : controls) {
            SCOPED_TRACE(std::string(c.what) + " in part " + std::to_string(part));
            // A glide row leaves its zoom open, and the GLOBAL and LAYERS tabs are hidden in a
            // zoom. Going back to the main view first lets every row start from GLOBAL, whatever
            // the row before it did.
            if (page.view != P::mainView)
                page.setView(P::mainView);
            mouse.click(page.globalTab);
            switch (c.where) {
            // The envelope tab keeps its selection between rows, so it is set back to amp here.
            // Otherwise the amp rows for part 6 could find the filter envelope that the rows for
            // part 3 had selected.
            case side:
            case global: mouse.click(*page.globalView.ampTab); break;
            case globalFilterEnv: mouse.click(*page.globalView.filterTab); break;
            case layers: mouse.click(page.layersTab); break;
            case glide: mouse.click(page.glideTab); break;
            }
            juce::Component* control = c.find(page);
            // The pointer is dereferenced just below, so a missing control has to end the test
            // here.
            ASSERT_NE(control, nullptr);
            // Copied after the navigation clicks, so the difference below comes from the edit
            // alone.
            const std::vector<float> before = copyOfStore(store());
            editControl(page, *control, menus, store());
            EXPECT_EQ(changedSince(store(), before), std::set<int> { part * kParamsPerPart + c.partOffset });
            // A menu left open by this edit must not be in the way of the next row's clicks.
            menus.dismiss();
        }
    }
}

// The steps form one walk and their order matters: each click starts from the view that the step
// before it left.
TEST_F(MainPageTest, ViewTabsAndZoomsReturnToTheViewTheyLeft)
{
    PageMouse mouse(page);
    // At construction: GLOBAL lit and shown, no zoom.
    EXPECT_TRUE(page.globalTab.on);
    EXPECT_FALSE(page.layersTab.on);
    EXPECT_TRUE(page.globalView.isVisible());
    EXPECT_FALSE(page.layersView.isVisible() || page.zoneZoom.isVisible() || page.glide.isVisible());
    EXPECT_FALSE(page.zoneMixTab.on || page.glideTab.on);

    struct Step {
        juce::Component* click;
        bool global, layers, zone, glide;  // which centre view is shown after the click
    };
    // The return view is the one shown before the first zoom. After GLOBAL, GLIDE and ZONE MIX,
    // closing the zone zoom must lead to GLOBAL and not to the glide zoom it was opened from.
    const Step steps[] = {
        { &page.layersTab, false, true, false, false },
        { &page.zoneMixTab, false, false, true, false },
        { &page.zoneMixTab, false, false, true, false },            // a second click keeps the zoom
        { &page.zoneZoom.closeButton, false, true, false, false },  // back to LAYERS
        { &page.globalTab, true, false, false, false },
        { &page.glideTab, false, false, false, true },
        { &page.zoneMixTab, false, false, true, false },            // one zoom to the other
        { &page.zoneZoom.closeButton, true, false, false, false },  // back to GLOBAL
        { &page.glideTab, false, false, false, true },
        { &page.glide.closeButton, true, false, false, false },
    };
    for (const Step& s : steps) {
        mouse.click(*s.click);
        EXPECT_EQ(page.globalView.isVisible(), s.global);
        EXPECT_EQ(page.layersView.isVisible(), s.layers);
        EXPECT_EQ(page.zoneZoom.isVisible(), s.zone);
        EXPECT_EQ(page.glide.isVisible(), s.glide);
        EXPECT_EQ(page.zoneMixTab.on, s.zone);
        EXPECT_EQ(page.glideTab.on, s.glide);
        // The GLOBAL and LAYERS tabs hide in a zoom and keep their lit state for the return.
        EXPECT_EQ(page.globalTab.isVisible(), s.global || s.layers);
        EXPECT_EQ(page.layersTab.isVisible(), s.global || s.layers);
        // Two bools that differ mean exactly one lit tab. Which of them it is shows in the step
        // that closes the zoom, when that tab's view has to come back.
        if (s.zone || s.glide) {
            EXPECT_NE(page.globalTab.on, page.layersTab.on);
        }
    }
}

// The five envelope controls are shared: amp uses patch parameters 23 to 26 plus 27 for velocity,
// filter uses 28 to 31 plus 32. A tab click changes only the index each control points at.
TEST_F(MainPageTest, EnvelopeTabsRetargetTheEnvelopeControlsWithoutWritingValues)
{
    PageMouse mouse(page);
    ui::GlobalView& g = page.globalView;
    const int part = 2;
    // No refresh() follows, so currentIndex() has to pick up the new part by itself.
    proc->editedPart = part;
    EXPECT_TRUE(g.ampTab->on);
    EXPECT_FALSE(g.filterTab->on);
    EXPECT_EQ(g.envKnobs[0]->currentIndex(), patchParamIndex(part, 23));

    const std::vector<float> before = copyOfStore(store());
    mouse.click(*g.filterTab);
    mouse.click(*g.filterTab);  // the tab already lit changes nothing
    // A control that is moved to another parameter must not carry its old value along and store it
    // there. The copy was taken before both clicks, so it covers the switch and the repeated
    // click.
    EXPECT_TRUE(changedSince(store(), before).empty());
    EXPECT_TRUE(g.filterTab->on);
    EXPECT_FALSE(g.ampTab->on);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(g.envKnobs[static_cast<std::size_t>(k)]->currentIndex(), patchParamIndex(part, 28 + k));
    EXPECT_EQ(g.envVelocity->currentIndex(), patchParamIndex(part, 32));

    // The selection survives a change of the edited part.
    proc->editedPart = 5;
    page.refresh();
    // Knob 3 under the filter tab is 28 + 3 = 31. Had the refresh fallen back to the amp tab, it
    // would be 26.
    EXPECT_EQ(g.envKnobs[3]->currentIndex(), patchParamIndex(5, 31));
    mouse.click(*g.ampTab);
    EXPECT_EQ(g.envVelocity->currentIndex(), patchParamIndex(5, 27));
}

// pagesShown gathers the names the page asks for. Nothing really switches page here, so all four
// EDIT buttons can be clicked in a row from the same layers view.
TEST_F(MainPageTest, EditOpensTheStripsLayerPageAndKeepsTheLayersView)
{
    PageMouse mouse(page);
    mouse.click(page.layersTab);
    for (int l = 0; l < 4; ++l)
        mouse.click(*page.layersView.strips[static_cast<std::size_t>(l)].edit);
    EXPECT_EQ(pagesShown, juce::StringArray({ "LAYER A", "LAYER B", "LAYER C", "LAYER D" }));
    EXPECT_TRUE(page.layersView.isVisible());
    EXPECT_TRUE(page.showLayers);

    // The click has to check for an empty callback before calling it; the list staying at four
    // names shows that no request went out.
    ctx.showPage = nullptr;  // an editor without a page host: the click does nothing
    mouse.click(*page.layersView.strips[2].edit);
    EXPECT_EQ(pagesShown.size(), 4);
}

// Layer index 1 is B, and the indices are those of part 0, since this test leaves the edited part
// as the fixture set it up.
TEST_F(MainPageTest, LayerOffSwitchLeavesTheStripEditable)
{
    PageMouse mouse(page);
    mouse.click(page.layersTab);
    auto& strip = page.layersView.strips[1];
    set(layerParamIndex(0, 1, 0), 1.0f);
    // The switch was set to 1 above, so one click must bring it to 0 whatever its default is.
    mouse.click(*strip.onSwitch);
    EXPECT_EQ(value(layerParamIndex(0, 1, 0)), 0.0f);
    for (juce::Component* c : std::initializer_list<juce::Component*> { strip.preview.get(), strip.source.get(), strip.level.get() })
        EXPECT_TRUE(c->isVisible() && c->isEnabled());
    const std::vector<float> before = copyOfStore(store());
    // Being enabled is not enough: with the layer off, an edit of the level must still reach the
    // store, and only at parameter 99 of layer B.
    editControl(page, *strip.level, menus, store());
    EXPECT_EQ(changedSince(store(), before), std::set<int> { layerParamIndex(0, 1, 99) });
}

// Follows a drop all the way: the file joins the source library, its index is requested for the
// edited part and the strip's layer, the layer is switched to samples, and the strip's source
// control shows the name.
TEST_F(MainPageTest, AFileDroppedOnAStripBecomesThatLayersSource)
{
    PageMouse(page).click(page.layersTab);
    TempAudioFolder files;
    const juce::File file = files.folder.getChildFile("strip_b_tone.wav");
    writeWav(file, sine(330.0, 24000));
    proc->editedPart = 2;
    // Indices count from 0, so the number of sources before the drop is also the index that the
    // new one gets.
    const int before = proc->multi.sourceLibrary->numSources();

    ui::WaveView& preview = *page.layersView.strips[1].preview;
    // JUCE asks this question before it delivers a drop, so the test keeps the same order.
    ASSERT_TRUE(preview.isInterestedInFileDrag({ file.getFullPathName() }));
    preview.filesDropped({ file.getFullPathName() }, 10, 10);
    // The first two subscripts are part and layer: part 2, layer B. Layer A of the same part must
    // stay at -1, which shows that the drop went to this strip alone.
    EXPECT_EQ(proc->multi.requestedSource[2][1][0].load(), before);
    EXPECT_EQ(proc->multi.requestedSource[2][0][0].load(), -1);
    EXPECT_EQ(value(layerParamIndex(2, 1, 3)), 1.0f);  // layer B now plays samples
    // Without this check, two empty names would pass the comparison below.
    EXPECT_FALSE(ui::sourceName(ctx, before).isEmpty());
    EXPECT_EQ(page.layersView.strips[1].source->nameText(), ui::sourceName(ctx, before));
}

// Bounds are relative to the parent: the table is in page coordinates, the later rectangles in
// those of their own view.
TEST_F(MainPageTest, ColumnsAndViewsSitWhereTheLayoutPutsThem)
{
    struct Case {
        juce::Component* c;
        R bounds;
    };
    // The right column is measured from the right edge: x = 1100 - 190 = 910 and 170 wide, so it
    // ends at 1080, leaving the same 20 as on the left.
    const int W = 1100;
    const Case cases[] = {
        { page.voices.get(), { 22, 14, 81, 44 } },        { page.transpose.get(), { 107, 14, 81, 44 } },
        { page.scale.get(), { 20, 68, 170, 36 } },         { page.clockSpeed.get(), { 20, 112, 170, 36 } },
        { page.voiceMode.get(), { 20, 156, 170, 36 } },    { page.gain.get(), { 20, 200, 170, 78 } },
        { page.partLevel.get(), { 20, 284, 170, 40 } },    { page.mute.get(), { 28, 324, 69, 26 } },
        { page.solo.get(), { 113, 324, 69, 26 } },         { &page.zoneMixTab, { W - 190, 14, 170, 34 } },
        { &page.glideTab, { W - 190, 58, 170, 34 } },      { page.velocity.get(), { W - 190, 102, 170, 80 } },
        { page.bendDown.get(), { W - 188, 190, 81, 44 } }, { page.bendUp.get(), { W - 103, 190, 81, 44 } },
        { page.arp.get(), { W - 190, 248, 170, 26 } },     { page.vortex.get(), { W - 190, 282, 170, 26 } },
        { &page.globalTab, { 428, 22, 120, 26 } },         { &page.layersTab, { 552, 22, 120, 26 } },
        { &page.globalView, { 220, 50, 660, 554 } },       { &page.layersView, { 220, 50, 660, 554 } },
        { &page.zoneZoom, { 224, 46, 652, 554 } },         { &page.glide, { 224, 46, 652, 554 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.c->getBounds(), c.bounds);
    // The centre is what remains after 210 on each side and 10 above and below: 1100 - 420 = 680
    // and 624 - 20 = 604.
    EXPECT_EQ(page.centreRect, R(210, 10, 680, 604));

    // Global view at its base size: rows 150 / 130 / 238, columns 198 / 198 / 200.
    const auto& g = page.globalView;
    // Columns are 12 apart and rows 10: 20 + 198 + 12 = 230 and 230 + 198 + 12 = 440 across, 8 +
    // 150 + 10 = 168 and 168 + 130 + 10 = 308 down.
    EXPECT_EQ(g.sectionRects[ui::GlobalView::vibrato], R(20, 8, 198, 150));
    EXPECT_EQ(g.sectionRects[ui::GlobalView::unison], R(440, 8, 200, 150));
    EXPECT_EQ(g.sectionRects[ui::GlobalView::envelope], R(20, 168, 620, 130));
    EXPECT_EQ(g.sectionRects[ui::GlobalView::tone], R(230, 308, 198, 238));
    EXPECT_EQ(g.filterOn->getBounds(), R(234, 9, 50, 20));
    EXPECT_EQ(g.effectsSwitch->getBounds(), R(475, 342, 130, 26));

    // Layers view: strips 113 high with a 150 x 103 preview, source and level 352 wide.
    const auto& l = page.layersView;
    EXPECT_EQ(l.strips[0].preview->getBounds(), R(66, 11, 150, 103));
    // Strip n starts at 6 + 113 * n with no gap between strips. The switch sits 5 + 39 = 44 below
    // that top, the same distance as the edit button of strip 3 below.
    EXPECT_EQ(l.strips[1].onSwitch->getBounds(), R(16, 6 + 113 + 5 + 39, 40, 24));
    EXPECT_EQ(l.strips[2].source->getWidth(), 352);
    EXPECT_EQ(l.strips[3].level->getWidth(), 352);
    EXPECT_EQ(l.strips[3].edit->getBounds(), R(14 + 632 - 58, 6 + 3 * 113 + 44, 56, 24));
    // The bar starts where the fourth strip ends, 6 + 4 * 113 = 458, which leaves 554 - 458 = 96
    // for the master filter.
    EXPECT_EQ(l.filterBar, R(14, 458, 632, 22));
    EXPECT_EQ(l.filterType->getBounds(), R(24, 505, 90, 26));
    EXPECT_EQ(l.cutoff->getBounds(), R(130, 492, 249, 52));
    EXPECT_EQ(l.resonance->getBounds(), R(391, 492, 249, 52));
}

TEST_F(MainPageTest, SmallSizesGiveEmptyRectanglesNeverNegativeOnes)
{
    // Narrower than 420: the centre is 0 wide; the views and zooms get empty rectangles.
    page.setSize(400, 624);
    // The side margins need 420, so at 400 the plain subtraction would give -20; the width has to
    // stop at 0.
    EXPECT_EQ(page.centreRect.getWidth(), 0);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &page.globalView, &page.layersView,
                                                                         &page.zoneZoom, &page.glide })
        EXPECT_EQ(c->getWidth(), 0);

    // Every child of every view stays non-negative at small sizes, and painting survives them.
    for (const auto size : { R(0, 0, 60, 40), R(0, 0, 0, 0), R(0, 0, 660, 80) }) {
        for (juce::Component* v : std::initializer_list<juce::Component*> { &page.globalView, &page.layersView,
                                                                             &page.zoneZoom, &page.glide }) {
            // Sized directly, past the page's own layout, so that each view must cope by itself
            // with sizes the page might not give it.
            v->setBounds(size);
            for (juce::Component* child : v->getChildren())
                EXPECT_TRUE(child->getWidth() >= 0 && child->getHeight() >= 0);
        }
        snapshot(page);
    }
    // A layers view shorter than 102: the strips get no height, the master filter the rest.
    page.layersView.setSize(660, 80);
    // The strips share what is left after the top margin of 6 and the master filter's 96, hence
    // the limit of 102. At 80 nothing is left for them, but the bar keeps its full 22.
    EXPECT_EQ(page.layersView.strips[0].preview->getHeight(), 0);
    EXPECT_EQ(page.layersView.filterBar.getHeight(), 22);
    // A glide zoom narrower than 70: CLOSE takes the width, the voice mode row none.
    page.glide.setSize(50, 200);
    EXPECT_EQ(page.glide.closeButton.getBounds(), R(0, 0, 50, 30));
    EXPECT_EQ(page.glide.voiceMode.getWidth(), 0);
}

// Adds nothing to EditorFixture; the separate name gives the tests that need a whole editor their
// own suite.
class MainPageInEditor : public EditorFixture {};

TEST_F(MainPageInEditor, MainIsRegisteredAboveTheLayerMixer)
{
    // The cast gives null both when no page has this name and when the page is of another class,
    // so the assertion below covers both cases.
    auto* page = dynamic_cast<ui::MainPage*>(editor->page("MAIN"));
    ASSERT_NE(page, nullptr);
    editor->showPage("MAIN");
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(page->wantsLayerMixer());
    // The same 1100 x 624 as in MainPageTest, so the layout numbers checked there hold in the
    // editor too.
    EXPECT_EQ(page->getBounds().getHeight(), 624);
    EXPECT_EQ(page->getWidth(), 1100);

    // EDIT on a strip goes through the editor to the layer's page.
    PageMouse(*page).click(page->layersTab);
    // Here a real host answers the request, so MAIN itself gets hidden, unlike in the test with
    // the recorded names. Coming back must still find the layers view open.
    PageMouse(*page).click(*page->layersView.strips[2].edit);
    EXPECT_TRUE(editor->page("LAYER C")->isVisible());
    EXPECT_FALSE(page->isVisible());
    editor->showPage("MAIN");
    EXPECT_TRUE(page->layersView.isVisible());
    ticks(3);
}

} // namespace
} // namespace orrery::test
