/*
 * Builds one strip of widgets per layer plus a master filter row, and arranges them by sharing out
 * the available width and height piece by piece. Each widget gets an index function for its
 * parameter or the layer number, so the strips hold no parameter values themselves. Choosing a
 * source repaints the wave view of the same strip, and the edit button asks the context to open
 * that layer's page. resized() leaves the filter bar's rectangle for paint().
 */
#include "ui/pages/main/LayersView.h"

#include "params/ParamIndex.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"
#include "ui/pages/main/SectionBar.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>

namespace orrery::ui {

namespace {

// The first two offsets lie within a layer and go through layerParam(); the three master filter
// offsets lie within the patch and go through patchParam().
constexpr int kLayerOn = 0;
constexpr int kLayerLevel = 99;
constexpr int kMasterFilter = 39;
constexpr int kMasterCutoff = 40;
constexpr int kMasterResonance = 41;

int nonNegative(int v) { return std::max(v, 0); }

juce::Rectangle<int> box(int x, int y, int w, int h) { return { x, y, nonNegative(w), nonNegative(h) }; }

} // namespace

LayersView::LayersView(UiContext& context)
    : ctx(context)
{
    for (int l = 0; l < 4; ++l) {
        Strip& s = strips[static_cast<std::size_t>(l)];
        s.preview = std::make_unique<WaveView>(ctx, l);
        s.source = std::make_unique<SourceSelector>(ctx, l, 0);
        // Takes the raw pointer because the strip keeps ownership. The preview must therefore be
        // built first, and it outlives the selector because Strip declares it earlier.
        s.source->onChoice = [preview = s.preview.get()] { preview->repaint(); };
        s.level = std::make_unique<ParamSlider>(ctx, layerParam(ctx, l, kLayerLevel), juce::String(), false,
                                                ParamSlider::Style::Fader, Colours::layerColours[l]);
        s.onSwitch = std::make_unique<Toggle>(ctx, layerParam(ctx, l, kLayerOn), kLayerLetters[l]);
        s.edit = std::make_unique<TabButton>();
        s.edit->caption = "EDIT";
        s.edit->colour = Colours::accent;
        // The page key is put together once and held by value, since l is gone by the time of a
        // click. Without a showPage callback the click does nothing.
        s.edit->onClick = [this, key = juce::String("LAYER ") + kLayerLetters[l]] {
            if (ctx.showPage)
                ctx.showPage(key);
        };
        for (juce::Component* c : std::initializer_list<juce::Component*> { s.preview.get(), s.source.get(),
                                                                             s.level.get(), s.onSwitch.get(),
                                                                             s.edit.get() })
            addAndMakeVisible(*c);
    }
    filterType = std::make_unique<Segmented>(ctx, patchParam(ctx, kMasterFilter), juce::StringArray { "LPF", "HPF" });
    cutoff = std::make_unique<ParamSlider>(ctx, patchParam(ctx, kMasterCutoff), "CUTOFF", false,
                                           ParamSlider::Style::Fader, Colours::accent);
    resonance = std::make_unique<ParamSlider>(ctx, patchParam(ctx, kMasterResonance), "RESONANCE", false,
                                              ParamSlider::Style::Fader, Colours::accent);
    addAndMakeVisible(*filterType);
    addAndMakeVisible(*cutoff);
    addAndMakeVisible(*resonance);
}

void LayersView::followSources()
{
    for (Strip& s : strips)
        s.preview->followSource();
}

void LayersView::paint(juce::Graphics& g)
{
    drawSectionBar(g, filterBar, "Master Filter");
}

void LayersView::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int b = nonNegative(H - 12);
    // The master filter is served before the strips: with H = 500, b is 488, the filter keeps 90
    // and the strips share 398. When b is 90 or less, the strips get no height at all.
    const int mf = std::min(b, 90);
    const int sh = b - mf;
    const int a = nonNegative(W - 28);

    // Four strips stacked from y = 6, each a quarter of the strip height.
    int y = 6;
    int remaining = sh;
    for (Strip& s : strips) {
        // Integer division can leave up to three pixels unused above the filter: 398 gives four
        // strips of 99 and 2 spare. The filter is placed from sh, not from y, so it does not move
        // with them.
        const int height = std::min(remaining, sh / 4);
        remaining -= height;
        const int ch = nonNegative(height - 10);

        const int switchZone = std::min(a, 44);
        const int switchY = y + 5 + (ch - 24) / 2;
        s.onSwitch->setBounds(14 + (switchZone - 40) / 2, switchY, 40, 24);

        // Each zone is cut from left in turn, and the source and level get the rest. With a = 600,
        // 556 remain after the switch, then 8, 150, 10 and 60 go, and 328 less a margin of 8 gives
        // a middle of 320.
        int left = a - switchZone;  // what is left right of the switch zone
        const int gapA = std::min(left, 8);
        left -= gapA;
        const int previewX = 14 + switchZone + gapA;
        const int previewW = std::min(left, 150);
        left -= previewW;
        s.preview->setBounds(box(previewX, y + 5, previewW, ch));

        const int gapB = std::min(left, 10);
        left -= gapB;
        const int editZone = std::min(left, 60);
        const int editZoneX = 14 + a - editZone;
        s.edit->setBounds(editZoneX + (editZone - 56) / 2, switchY, 56, 24);
        left -= editZone;
        const int middleW = nonNegative(left - 8);
        const int middleX = previewX + previewW + gapB;
        // The source takes the upper half and the level the lower, which also gets the odd pixel:
        // ch = 89 makes them 40 and 41 high.
        s.source->setBounds(box(middleX, y + 7, middleW, ch / 2 - 4));
        s.level->setBounds(box(middleX, y + 7 + ch / 2, middleW, ch - ch / 2 - 4));

        y += height;
    }

    // The master filter section under the strips.
    filterBar = box(14, sh + 6, a, std::min(b, 22));
    // What is left under the 22 pixel bar and a gap of 8; sh + 36 below is the top of that area (6
    // + 22 + 8).
    const int cr = nonNegative(mf - 22 - 8);
    const int typeZone = std::min(a, 110);
    filterType->setBounds(14 + (typeZone - 90) / 2, sh + 36 + (cr - 26) / 2, 90, 26);
    const int r = a - typeZone;
    // With a = 600, r is 490 and half is 245, so both faders are 233 wide, at 130 and 375.
    const int half = r / 2;
    cutoff->setBounds(box(typeZone + 20, sh + 40, half - 12, cr - 8));
    resonance->setBounds(box(typeZone + 20 + half, sh + 40, r - half - 12, cr - 8));
}

} // namespace orrery::ui
