/*
 * Builds, lays out and paints the editing page of one synth layer, from oscillator to amp. Static
 * tables pair labels with parameter offsets, and the constructor turns them into controls whose
 * parameter index is looked up through layerIndex for the part being edited. Three envelopes share
 * one set of controls and two LFOs another; index functions read currentEnvelope and currentLfo on
 * each call, so choosing a tab re-aims the controls without rebuilding them. Synthesis sections
 * all exist at once in the same area, with selectSection making one visible. The resized method
 * cuts the page into seven panels and then fills each with its own layout method.
 */
#include "ui/pages/layer/LayerPage.h"

#include "dsp/filter/FilterTypes.h"
#include "engine/processor/EditorPort.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/pages/layer/QuadzoneView.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>
#include <cstring>

namespace orrery::ui {

namespace {

using Spec = ParamGroupView::Spec;

// Layer offsets the page itself reads or binds.
constexpr int kLayerOn = 0;
// Stored as a float; autoZoom takes 0.5 and above as SAMPLE and anything lower as SYNTH.
constexpr int kMode = 3;
constexpr int kHardSync = 7;
constexpr int kMorphOn = 54;
constexpr int kGrainOn = 71;
// Each filter's knobs follow its type directly: 103 + 1..7 gives 104..110 and 111 + 1..7 gives
// 112..118, which ends just before kRouting.
constexpr int kFilterType[2] = { 103, 111 };
constexpr int kRouting = 119;
constexpr int kBalance = 120;
// Three envelope blocks of 64 fill 121..312, so the LFO blocks start at 313. EnvelopeView
// addresses the same blocks through kEnvBlockBase and envparam::blockSize; the two layouts must
// agree, or the picture and the knobs would edit different envelopes.
constexpr int kEnvBase = 121;
constexpr int kEnvStride = 64;
constexpr int kLfoBase = 313;
constexpr int kLfoStride = 10;

// The field is an offset from whatever base the table's user adds: the layer for the oscillator
// and amp tables, a filter's type parameter or an envelope or LFO block for the others.
struct KnobRow {
    int field;
    const char* name;
};

// Table order is screen order, filled left to right in two columns. Field 7 is left out because
// the HARD SYNC switch is bound to it.
constexpr KnobRow kOscKnobs[] = { { 5, "Shape" }, { 6, "Symmetry" }, { 8, "Sync" },     { 9, "Drift" },
                                  { 10, "Phase Rnd" }, { 11, "Noise" }, { 12, "Color" } };
// Filter knobs, relative to the filter's type parameter; the fourth one's label follows the type.
constexpr KnobRow kFilterKnobs[] = { { 1, "Cutoff" },    { 2, "Resonance" }, { 3, "Drive" },   { 4, "Variant" },
                                     { 5, "Key Track" }, { 6, "Env Amt" },   { 7, "Env Vel" } };
// A position in kFilterKnobs, not a parameter field: entry 3 holds field 4. It must move with that
// entry if the table is reordered.
constexpr int kVariantKnob = 3;
// Envelope knobs, relative to the envelope's block.
constexpr KnobRow kEnvKnobs[] = { { 1, "Delay" },    { 2, "Attack" },   { 3, "Hold" },     { 4, "Decay" },
                                  { 5, "Sustain" },  { 6, "Release" },  { 7, "A Curve" },  { 8, "D Curve" },
                                  { 9, "R Curve" },  { 10, "Velocity" }, { 11, "Key Scale" }, { 12, "Depth" } };
// LFO knobs, relative to the LFO's block.
constexpr KnobRow kLfoKnobs[] = { { 1, "Rate" },    { 3, "Depth" },  { 4, "Delay" },
                                  { 5, "Fade In" }, { 6, "Phase" },  { 8, "Smooth" } };
// These four fields have a box or switch of their own, which is why kLfoKnobs skips 0, 2, 7 and 9.
constexpr int kLfoWave = 0, kLfoSync = 2, kLfoTrigger = 7, kLfoUnipolar = 9;
// Height that layoutLfos reserves for the knob row before it gives the LFO picture any.
constexpr int kMinLfoKnobHeight = 44;
constexpr KnobRow kAmpKnobs[] = { { 99, "Level" }, { 100, "Pan" }, { 101, "Velocity" }, { 102, "Aux Send" } };

// The synthesis sections in tab order; MORPH is the zone morph view, the others parameter groups.
struct SectionRow {
    // The caption's length also sets the tab's share of the width in layoutSynthesis.
    const char* tab;
    bool morph;
    // An initializer_list only points at its elements. They live as long as the static table here
    // because the table is brace-initialised in place; a row assembled from a temporary list would
    // be left pointing at dead storage.
    std::initializer_list<Spec> rows;
};

// Row order must match LayerPage's section constants: the row number becomes the index into
// sections and sectionTabs, and autoZoom compares those constants as ranges.
const SectionRow kSections[LayerPage::numSections] = {
    { "FM", false, { { 't', 13, "FM ON" }, { 'c', 17, "Mod Wave" }, { 'k', 14, "Depth" }, { 'k', 15, "Ratio" },
                     { 'k', 16, "Fine" }, { 'k', 18, "Feedback" } } },
    { "RING", false, { { 't', 19, "RING ON" }, { 'c', 22, "Mod Wave" }, { 'k', 20, "Depth" }, { 'k', 21, "Ratio" } } },
    { "SHAPER", false, { { 't', 23, "SHAPER ON" }, { 'c', 24, "Type" }, { 'k', 25, "Amount" }, { 'k', 26, "Mix" } } },
    { "CRUSH", false, { { 't', 27, "CRUSH ON" }, { 'k', 28, "Bits" }, { 'k', 29, "Rate" }, { 'k', 30, "Mix" } } },
    { "UNISON", false, { { 't', 31, "UNISON ON" }, { 'v', 32, "Voices" }, { 'k', 33, "Detune" }, { 'k', 34, "Spread" },
                         { 'k', 35, "Phase Scatter" }, { 'k', 36, "Mix" }, { 'k', 37, "Analog" } } },
    { "HARMONY", false, { { 't', 38, "HARMONY ON" }, { 'v', 39, "Voice 2" }, { 'v', 40, "Voice 3" },
                          { 'v', 41, "Voice 4" }, { 'k', 42, "Level 2" }, { 'k', 43, "Level 3" },
                          { 'k', 44, "Level 4" }, { 'k', 45, "Detune" }, { 'k', 46, "Spread" } } },
    { "SAMPLE", false, { { 't', 49, "REVERSE" }, { 't', 53, "KEYTRACK" }, { 'c', 50, "Loop" },
                         { 'v', 52, "Timbre Shift" }, { 'k', 47, "Start" }, { 'k', 48, "Start Rand" },
                         { 'k', 51, "Loop X-Fade" } } },
    { "MORPH", true, {} },
    { "GRANULAR", false, { { 't', 71, "GRANULAR ON" }, { 't', 82, "REVERSE" }, { 'c', 78, "Pitch Quant" },
                           { 'k', 72, "Position" }, { 'k', 73, "Speed" }, { 'k', 74, "Grain Size" },
                           { 'k', 75, "Density" }, { 'k', 80, "Intensity" }, { 'k', 76, "Pos Rand" },
                           { 'k', 77, "Pitch Rand" }, { 'k', 79, "Spread" }, { 'k', 81, "Smooth" } } },
    { "SHIFTER", false, { { 't', 83, "SHIFTER ON" }, { 'c', 86, "Routing" }, { 'k', 84, "Shift 1" },
                          { 'k', 85, "Shift 2" }, { 'k', 87, "Mix" } } },
};

constexpr const char* kEnvTabs[] = { "AMP ENV", "FILTER ENV", "MOD ENV" };

// Subtracting margins from a small panel can give a negative size; this turns it into 0, so a
// control collapses instead of getting negative bounds.
int clampSize(int v) { return std::max(v, 0); }

} // namespace

// layerNumber indexes the colour and letter tables, so it must be one of the layers they cover.
// Members are initialised in declaration order, so colour has to stay declared ahead of balance
// and pitch, which receive it. The envelope and LFO controls get functions rather than fixed
// indices, and those functions capture this.
LayerPage::LayerPage(UiContext& context, int layerNumber)
    : Page(context)
    , layer(layerNumber)
    , colour(Colours::layerColours[layerNumber])
    , waveView(context, layerNumber)
    , sourceSelector(context, layerNumber, 0)
    , envelopeView(context, layerNumber)
    , lfoView(context, layerNumber)
    , layerSwitch(context, layerParam(context, layerNumber, kLayerOn), "LAYER " + juce::String(kLayerLetters[layerNumber]))
    , sourceKind(context, layerParam(context, layerNumber, kMode), { "SYNTH", "SAMPLE" })
    , hardSync(context, layerParam(context, layerNumber, kHardSync), "HARD SYNC")
    , routing(context, layerParam(context, layerNumber, kRouting), { "SERIES", "PARALLEL" })
    , balance(context, layerParam(context, layerNumber, kBalance), "Balance", colour)
    , pitch(context, layerNumber,
            { { 't', 91, "KEYTRACK" }, { 't', 96, "GLISSANDO" }, { 'c', 95, "Glide Mode" }, { 'v', 88, "Octave" },
              { 'v', 89, "Coarse" }, { 'v', 92, "Bend +" }, { 'v', 93, "Bend -" }, { 'k', 90, "Fine" },
              { 'k', 94, "Glide" }, { 'k', 97, "Auto-Bend" }, { 'k', 98, "Bend Time" } },
            colour)
    , envMode(context, envelopeParam(0), { "ADSR", "BREAKPOINT" })
    , unipolar(context, lfoParam(kLfoUnipolar), "UNIPOLAR")
    , lfoWave(context, lfoParam(kLfoWave), "Wave")
    , lfoSync(context, lfoParam(kLfoSync), "Sync")
    , lfoTrigger(context, lfoParam(kLfoTrigger), "Trigger")
{
    // Oscillator.
    addAndMakeVisible(layerSwitch);
    addAndMakeVisible(sourceKind);
    addAndMakeVisible(hardSync);
    addAndMakeVisible(sourceSelector);
    addAndMakeVisible(waveView);
    // A source chosen above the view shows in it at once ("loading source..." until it is built).
    sourceSelector.onChoice = [this] { waveView.repaint(); };
    // Switching the source kind may leave the open section belonging to the other kind, so the
    // section is chosen again before the page is redrawn.
    sourceKind.onChange = [this] {
        autoZoom();
        repaint();
    };
    for (const KnobRow& row : kOscKnobs) {
        // Held by pointer because the page's child list refers to each component by address;
        // growing the vector moves only the pointers.
        oscKnobs.push_back(std::make_unique<Knob>(context, layerParam(context, layer, row.field), row.name, colour));
        addAndMakeVisible(*oscKnobs.back());
    }

    // Synthesis detail.
    for (int s = 0; s < numSections; ++s) {
        const SectionRow& row = kSections[s];
        if (row.morph)
            sections.push_back(std::make_unique<QuadzoneView>(context, layer, colour));
        else
            sections.push_back(std::make_unique<ParamGroupView>(context, layer, row.rows, colour));
        // Added hidden, unlike the other children; the selectSection call at the end of the
        // constructor reveals the first one.
        addChildComponent(*sections.back());

        auto tab = std::make_unique<TabButton>();
        tab->caption = row.tab;
        tab->colour = colour;
        // The index is captured by value, since the click comes long after the loop variable is
        // gone.
        tab->onClick = [this, s] { selectSection(s); };
        addAndMakeVisible(*tab);
        sectionTabs.push_back(std::move(tab));
    }

    // Filters.
    for (int f = 0; f < 2; ++f) {
        FilterRow& row = filters[static_cast<std::size_t>(f)];
        row.type = std::make_unique<ChoiceBox>(context, layerParam(context, layer, kFilterType[f]),
                                               "Filter " + juce::String(f + 1));
        addAndMakeVisible(*row.type);
        for (const KnobRow& knob : kFilterKnobs) {
            // Offsets count from the filter's own type parameter: Cutoff of the second filter is
            // 111 + 1 = 112.
            row.knobs.push_back(std::make_unique<Knob>(context, layerParam(context, layer, kFilterType[f] + knob.field),
                                                       knob.name, colour));
            addAndMakeVisible(*row.knobs.back());
        }
        // The variant knob is named after what it does for the type chosen now.
        row.knobs[kVariantKnob]->labelFn = [this, f] {
            // Read whenever the label is asked for, so the name follows a change of type or of
            // edited part without being stored.
            const float t = loadParam(ctx.port->multi().params, layerIndex(kFilterType[f]));
            // Values below 1, and NaN, which fails the comparison, keep the generic name.
            if (t >= 1.0f) {
                // A float too large for an int makes the cast undefined, hence the cap first. The
                // cast drops the fraction, so 2.7 looks up type 2.
                const int type = static_cast<int>(std::min(t, 1.0e6f));
                const char* label = dsp::detail::filterTypeAt(type).variantLabel;
                // A type with a null or empty label falls through to "Variant".
                if (label != nullptr && std::strlen(label) > 0)
                    return juce::String(label);
            }
            return juce::String("Variant");
        };
    }
    addAndMakeVisible(routing);
    addAndMakeVisible(balance);
    addAndMakeVisible(pitch);

    // Envelopes.
    for (int e = 0; e < 3; ++e) {
        auto tab = std::make_unique<TabButton>();
        tab->caption = kEnvTabs[e];
        tab->colour = colour;
        tab->onClick = [this, e] { selectEnvelope(e); };
        addAndMakeVisible(*tab);
        envTabs.push_back(std::move(tab));
    }
    // EnvelopeView reads the stored mode each time it paints, so a repaint is enough to swap
    // between the ADSR and breakpoint pictures.
    envMode.onChange = [this] { envelopeView.repaint(); };
    addAndMakeVisible(envMode);
    addAndMakeVisible(envelopeView);
    for (const KnobRow& row : kEnvKnobs) {
        // One set of twelve knobs serves all three envelopes; envelopeParam resolves the block at
        // each call, not here.
        envKnobs.push_back(std::make_unique<Knob>(context, envelopeParam(row.field), row.name, colour));
        addAndMakeVisible(*envKnobs.back());
    }

    // LFOs: layer A has LFO 1 and 2, layer D LFO 7 and 8.
    for (int l = 0; l < 2; ++l) {
        auto tab = std::make_unique<TabButton>();
        tab->caption = "LFO " + juce::String(2 * layer + l + 1);
        tab->colour = colour;
        tab->onClick = [this, l] { selectLfo(l); };
        addAndMakeVisible(*tab);
        lfoTabs.push_back(std::move(tab));
    }
    addAndMakeVisible(unipolar);
    addAndMakeVisible(lfoWave);
    addAndMakeVisible(lfoSync);
    addAndMakeVisible(lfoTrigger);
    addAndMakeVisible(lfoView);
    for (const KnobRow& row : kLfoKnobs) {
        lfoKnobs.push_back(std::make_unique<Knob>(context, lfoParam(row.field), row.name, colour));
        addAndMakeVisible(*lfoKnobs.back());
    }

    // Amp.
    for (const KnobRow& row : kAmpKnobs) {
        ampKnobs.push_back(std::make_unique<Knob>(context, layerParam(context, layer, row.field), row.name, colour));
        addAndMakeVisible(*ampKnobs.back());
    }

    // These come last because they walk the finished section and tab lists. They also bring the
    // tabs, the two views and the current indices into step for the first paint.
    selectSection(fm);
    selectEnvelope(0);
    selectLfo(0);
}

// Flat index of a layer parameter in the store: the parts come first, then the layers inside a
// part, then the offset. The edited part is asked for on each call, so the result should not be
// kept across a part change. Needs ctx.port to be set.
int LayerPage::layerIndex(int offset) const
{
    return ctx.port->editedPart() * kParamsPerPart + layer * kParamsPerLayer
           + offset;
}

// Returns a function, not an index, so that a control bound once follows the envelope tab. With
// FILTER ENV (1) chosen, field 4 (Decay) resolves to layer offset 121 + 64 + 4 = 189. The function
// captures this and must not outlive the page.
std::function<int()> LayerPage::envelopeParam(int field)
{
    return [this, field] { return layerIndex(kEnvBase + kEnvStride * currentEnvelope + field); };
}

// Works as envelopeParam does, for the LFO tab: with the second LFO chosen, field 3 (Depth)
// resolves to layer offset 313 + 10 + 3 = 326.
std::function<int()> LayerPage::lfoParam(int field)
{
    return [this, field] { return layerIndex(kLfoBase + kLfoStride * currentLfo + field); };
}

// Expects an index from 0 to numSections - 1; any other value would hide every section. The
// visibility set here is also what tick checks before it polls the morph zones.
void LayerPage::selectSection(int section)
{
    currentSection = section;
    for (int i = 0; i < numSections; ++i) {
        sections[static_cast<std::size_t>(i)]->setVisible(i == section);
        sectionTabs[static_cast<std::size_t>(i)]->on = i == section;
        sectionTabs[static_cast<std::size_t>(i)]->repaint();
    }
}

// Re-aims the shared envelope controls by changing the index their functions read; no parameter is
// written. The final repaint covers the child controls too, so they are redrawn for the new
// envelope.
void LayerPage::selectEnvelope(int envelope)
{
    currentEnvelope = envelope;
    for (int i = 0; i < static_cast<int>(envTabs.size()); ++i) {
        envTabs[static_cast<std::size_t>(i)]->on = i == envelope;
        envTabs[static_cast<std::size_t>(i)]->repaint();
    }
    // The view keeps its own envelope number, so it must change together with currentEnvelope;
    // otherwise the picture would show one envelope while the knobs edit another.
    envelopeView.envelope = envelope;
    envelopeView.repaint();
    repaint();
}

// The LFO counterpart of selectEnvelope; lfoView likewise holds its own number, which has to stay
// equal to currentLfo.
void LayerPage::selectLfo(int lfo)
{
    currentLfo = lfo;
    for (int i = 0; i < static_cast<int>(lfoTabs.size()); ++i) {
        lfoTabs[static_cast<std::size_t>(i)]->on = i == lfo;
        lfoTabs[static_cast<std::size_t>(i)]->repaint();
    }
    lfoView.lfo = lfo;
    lfoView.repaint();
    repaint();
}

// Moves off a section that doesn't suit the source kind and leaves a suitable one alone. For a
// sample source with UNISON open, it opens GRANULAR if grains are on, else MORPH if morphing is
// on, else SAMPLE. For a synth source, SAMPLE, MORPH and GRANULAR give way to FM. SHIFTER lies
// outside both ranges and stays open for either kind.
void LayerPage::autoZoom()
{
    const ParamStore& store = ctx.port->multi().params;
    if (loadParam(store, layerIndex(kMode)) >= 0.5f) {
        // Only the sections up to HARMONY are replaced, so someone who opened SAMPLE while grains
        // are on is not pulled to GRANULAR at the next refresh.
        if (currentSection <= harmony) {
            if (loadParam(store, layerIndex(kGrainOn)) >= 0.5f)
                selectSection(granular);
            else if (loadParam(store, layerIndex(kMorphOn)) >= 0.5f)
                selectSection(morph);
            else
                selectSection(sample);
        }
    } else if (currentSection >= sample && currentSection <= granular) {
        selectSection(fm);
    }
}

// The section is settled first, so the repaint already shows the right one.
void LayerPage::refresh()
{
    autoZoom();
    repaint();
}

// Lets the wave view, and the morph zones while their tab is open, catch up with their sources.
void LayerPage::tick()
{
    waveView.followSource();
    // The list holds sections by a common base type, so the cast recovers the morph view. If the
    // morph row ever built something else, the null result would skip the call.
    if (auto* zones = dynamic_cast<QuadzoneView*>(sections[morph].get()); zones != nullptr && zones->isVisible())
        zones->followSources();
}

void LayerPage::paint(juce::Graphics& g)
{
    g.fillAll(Colours::background);
    // Panels and titles are matched by index, so kPanelTitles needs an entry for each panel, in
    // the order resized fills them.
    for (std::size_t i = 0; i < panels.size(); ++i)
        drawPanel(g, panels[i], kPanelTitles[i], colour);
}

// Lays out three rows inside a 6-pixel margin. Left panels and upper rows take their size first,
// up to a fixed limit, and the rest goes right and down. At 1012 x 712, w is 1000 and h is 700:
// the top row is 470 and 524 wide, the middle row 620 and 374, the bottom row 520, 330 and 138,
// each pair 6 apart.
void LayerPage::resized()
{
    const int w = clampSize(getWidth() - 12);
    const int h = clampSize(getHeight() - 12);

    const int ow = std::min(w, 470);
    const int oh = std::min(h, 250);
    // The gap shrinks with the space that is left, so it is 0 once the first panel takes the whole
    // width, and the second panel never starts beyond the margin. The other gaps work the same
    // way.
    const int synthGap = std::min(w - ow, 6);
    panels[0] = { 6, 6, ow, oh };
    panels[1] = { ow + synthGap + 6, 6, clampSize(w - ow - synthGap), oh };

    const int filtersGap = std::min(h - oh, 6);
    const int fy = oh + filtersGap + 6;
    const int fh = std::min(clampSize(h - oh - filtersGap), 176);
    const int fw = std::min(w, 620);
    const int pitchGap = std::min(w - fw, 6);
    panels[2] = { 6, fy, fw, fh };
    panels[3] = { 6 + fw + pitchGap, fy, clampSize(w - fw - pitchGap), fh };

    const int below = clampSize(h - oh - filtersGap - fh);
    const int bottomGap = std::min(below, 6);
    const int by = fy + fh + bottomGap;
    const int bh = clampSize(below - bottomGap);
    const int ew = std::min(w, 520);
    const int lfoGap = std::min(w - ew, 6);
    // The LFO panel stops at 330, so further width goes to the amp panel.
    const int lw = std::min(clampSize(w - ew - lfoGap), 330);
    const int ampGap = std::min(clampSize(w - ew - lfoGap - lw), 6);
    panels[4] = { 6, by, ew, bh };
    panels[5] = { 6 + ew + lfoGap, by, lw, bh };
    panels[6] = { panels[5].getRight() + ampGap, by, clampSize(w - ew - lfoGap - lw - ampGap), bh };

    // The panel rectangles must be final by now, since each layout method works only from the one
    // it is given.
    layoutOscillator(panels[0]);
    layoutSynthesis(panels[1]);
    layoutFilters(panels[2]);
    const juce::Rectangle<int> p = panels[3];
    pitch.setBounds(p.getX() + 10, p.getY() + 26, clampSize(p.getWidth() - 20), clampSize(p.getHeight() - 36));
    layoutEnvelopes(panels[4]);
    layoutLfos(panels[5]);
    layoutAmp(panels[6]);
}

// A top line of switches, then selector and wave view on the left and knobs on the right. A 470 x
// 250 panel gives d = 450 and c = 212, so the knobs get two columns of (450 - 250 - 8) / 2 = 96
// and rows of (212 - 28) / 4 = 46.
void LayerPage::layoutOscillator(juce::Rectangle<int> panel)
{
    const int d = clampSize(panel.getWidth() - 20);
    const int c = clampSize(panel.getHeight() - 38);
    const int x0 = panel.getX() + 10;
    const int y0 = panel.getY() + 28;

    // Widths are handed out left to right, so the last control gives way first: at d = 200 the
    // layer switch gets 100, the source switch 92 and HARD SYNC 0.
    const int sw = std::min(d, 100);
    layerSwitch.setBounds(x0, y0, sw, 22);
    const int kw = std::min(clampSize(d - sw - 8), 150);
    sourceKind.setBounds(x0 + sw + 8, y0, kw, 22);
    const int v = std::min(clampSize(d - sw - 8 - kw - 8), 100);
    hardSync.setBounds(x0 + d - v, y0, v, 22);

    const int s = std::min(d, 250);
    const int selectorHeight = std::min(clampSize(c - 28), 34);
    sourceSelector.setBounds(x0, y0 + 28, s, selectorHeight);
    const int waveTop = y0 + 28 + selectorHeight + 6;
    waveView.setBounds(x0, waveTop, s, clampSize(y0 + c - waveTop));

    // Four rows are needed for seven knobs in two columns; the last one sits alone on the left.
    const int columnWidth = clampSize((d - s - 8) / 2);
    const int rowHeight = clampSize((c - 28) / 4);
    for (int i = 0; i < static_cast<int>(oscKnobs.size()); ++i)
        oscKnobs[static_cast<std::size_t>(i)]->setBounds(x0 + s + 8 + columnWidth * (i % 2), y0 + 28 + rowHeight * (i / 2),
                                                         columnWidth, rowHeight);
}

void LayerPage::layoutSynthesis(juce::Rectangle<int> panel)
{
    // The two extra units per caption serve as padding, so a short caption such as FM still gets a
    // usable tab. The ten captions add up to 76 units.
    const int inner = clampSize(panel.getWidth() - 20);
    int letters = 0;
    for (const SectionRow& row : kSections)
        letters += static_cast<int>(std::strlen(row.tab)) + 2;
    // Each tab's width follows its caption's length; positions are accumulated unrounded.
    double position = 0.0;
    const int x0 = panel.getX() + 10;
    for (int i = 0; i < numSections; ++i) {
        const double width = static_cast<double>(std::strlen(kSections[i].tab) + 2) * inner / letters;
        // Both edges are cut from the same running position, so neighbouring tabs meet without
        // gaps or overlap. With inner = 504, FM spans 0 to 26 (26.5 cut) and RING 26 to 66 (66.3
        // cut); rounding each width alone would let the error build up.
        const int left = static_cast<int>(position);
        const int right = static_cast<int>(position + width);
        sectionTabs[static_cast<std::size_t>(i)]->setBounds(x0 + left, panel.getY() + 28, right - left, 22);
        position += width;
    }
    const juce::Rectangle<int> area(x0, panel.getY() + 58, inner, clampSize(panel.getHeight() - 68));
    // Hidden sections are sized as well, so changing tabs needs no new layout.
    for (auto& section : sections)
        section->setBounds(area);
}

void LayerPage::layoutFilters(juce::Rectangle<int> panel)
{
    const int iw = clampSize(panel.getWidth() - 20);
    const int ih = clampSize(panel.getHeight() - 38);
    const int x0 = panel.getX() + 10;
    const int tw = std::min(iw, 130);
    // Seven matches the number of entries in kFilterKnobs.
    const int knobWidth = clampSize((iw - tw) / 7);

    // One row of type box and knobs in a height budget; the row's height and type box height.
    const auto layoutRow = [&](FilterRow& row, int top, int budget) {
        const int typeHeight = std::min(budget, 36);
        const int rowHeight = std::min(budget, 72);
        row.type->setBounds(x0, top, tw, typeHeight);
        for (int k = 0; k < static_cast<int>(row.knobs.size()); ++k)
            row.knobs[static_cast<std::size_t>(k)]->setBounds(x0 + tw + knobWidth * k, top, knobWidth, rowHeight);
        return std::pair { rowHeight, typeHeight };
    };

    const int top1 = panel.getY() + 28;
    // The first filter takes up to 72 pixels and the second gets what remains. In a 176-high panel
    // ih is 138, so the rows are 72 and 138 - 72 - 6 = 60 high.
    const auto [l1, k1] = layoutRow(filters[0], top1, ih);
    const int g = std::min(l1 - k1, 4);
    // The routing switch uses the space under the first type box, inside that filter's row: 72 -
    // 36 leaves room for a gap of 4 and the full 20.
    routing.setBounds(x0, top1 + k1 + g, tw, std::min(clampSize(l1 - k1 - g), 20));

    const int gap = std::min(clampSize(ih - l1), 6);
    const int top2 = top1 + l1 + gap;
    const auto [l2, k2] = layoutRow(filters[1], top2, clampSize(ih - l1 - gap));
    // Balance sits under the second type box and shrinks with that row: a row of 60 leaves it 60 -
    // 36 - 2 = 22.
    balance.setBounds(x0, top2 + k2 + 2, tw, clampSize(l2 - k2 - 2));
}

void LayerPage::layoutEnvelopes(juce::Rectangle<int> panel)
{
    const int x0 = panel.getX() + 10;
    const int y0 = panel.getY() + 12;
    const int innerRight = panel.getRight() - 10;
    const int innerBottom = panel.getBottom() - 10;
    for (int e = 0; e < static_cast<int>(envTabs.size()); ++e)
        envTabs[static_cast<std::size_t>(e)]->setBounds(x0 + 92 * e, y0, 92, 22);
    // The mode switch may use only the space right of the tabs, so it narrows rather than covering
    // them.
    const int tabsEnd = x0 + 92 * static_cast<int>(envTabs.size());
    const int modeWidth = std::min(clampSize(innerRight - tabsEnd), 150);
    envMode.setBounds(innerRight - modeWidth, y0, modeWidth, 22);

    const int viewTop = y0 + 22 + 4;
    const int viewWidth = std::min(clampSize(panel.getWidth() - 20), 220);
    const int viewHeight = clampSize(innerBottom - viewTop);
    envelopeView.setBounds(x0, viewTop, viewWidth, viewHeight);

    const int rest = clampSize(panel.getWidth() - 20 - viewWidth);
    // Twelve knobs fill four columns and three rows beside the picture. In a 520-wide panel the
    // picture takes 220, leaving columns of (280 - 6) / 4 = 68.
    const int columnWidth = clampSize((rest - 6) / 4);
    const int rowHeight = viewHeight / 3;
    for (int i = 0; i < static_cast<int>(envKnobs.size()); ++i)
        envKnobs[static_cast<std::size_t>(i)]->setBounds(x0 + viewWidth + 6 + columnWidth * (i % 4),
                                                         viewTop + rowHeight * (i / 4), columnWidth, rowHeight);
}

void LayerPage::layoutLfos(juce::Rectangle<int> panel)
{
    const int x0 = panel.getX() + 10;
    const int y0 = panel.getY() + 12;
    const int inner = clampSize(panel.getWidth() - 20);
    const int innerRight = x0 + inner;
    const int innerBottom = panel.getBottom() - 10;
    for (int l = 0; l < static_cast<int>(lfoTabs.size()); ++l)
        lfoTabs[static_cast<std::size_t>(l)]->setBounds(x0 + 70 * l, y0, 70, 22);
    const int tabsEnd = x0 + 70 * static_cast<int>(lfoTabs.size());
    const int toggleWidth = std::min(clampSize(innerRight - tabsEnd), 90);
    unipolar.setBounds(innerRight - toggleWidth, y0, toggleWidth, 22);

    const int boxTop = y0 + 22 + 4;
    // The 8 is the two gaps of 4 between the three boxes.
    const int boxWidth = clampSize((inner - 8) / 3);
    const int boxHeight = std::min(clampSize(innerBottom - boxTop), 34);
    ChoiceBox* boxes[] = { &lfoWave, &lfoSync, &lfoTrigger };
    for (int b = 0; b < 3; ++b)
        boxes[b]->setBounds(x0 + (boxWidth + 4) * b, boxTop, boxWidth, boxHeight);

    // The picture gives up height before the knob row under it gets too short to show a dial.
    const int viewTop = boxTop + boxHeight + 4;
    // With 80 pixels below viewTop, the picture gets 80 - 2 - 44 = 34 and the knobs keep 44. From
    // 100 up it has its full 54, and the knobs gain the rest.
    const int viewHeight = std::min(clampSize(innerBottom - viewTop - 2 - kMinLfoKnobHeight), 54);
    lfoView.setBounds(x0, viewTop, inner, viewHeight);

    const int knobTop = viewTop + viewHeight + 2;
    // Six matches the number of entries in kLfoKnobs; an added knob would run past the panel's
    // inner edge.
    const int knobWidth = inner / 6;
    for (int k = 0; k < static_cast<int>(lfoKnobs.size()); ++k)
        lfoKnobs[static_cast<std::size_t>(k)]->setBounds(x0 + knobWidth * k, knobTop, knobWidth,
                                                         clampSize(innerBottom - knobTop));
}

// Places the four knobs two by two; a 138 x 262 panel gives cells of 61 x 114.
void LayerPage::layoutAmp(juce::Rectangle<int> panel)
{
    const int width = clampSize((panel.getWidth() - 16) / 2);
    const int height = clampSize((panel.getHeight() - 34) / 2);
    for (int k = 0; k < static_cast<int>(ampKnobs.size()); ++k)
        ampKnobs[static_cast<std::size_t>(k)]->setBounds(panel.getX() + 8 + width * (k % 2),
                                                         panel.getY() + 26 + height * (k / 2), width, height);
}

} // namespace orrery::ui
