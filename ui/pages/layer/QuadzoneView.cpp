/*
 * Lays out a switch, an X/Y pad with two knobs, and one source selector for each zone after the
 * first. Pad and knobs are bound to the same two parameters, so nothing here copies a position
 * between them. The corner texts are built afresh on request; followSources() compares them with
 * the last set and repaints the pad only on a difference.
 */
#include "ui/pages/layer/QuadzoneView.h"

#include "engine/processor/EditorPort.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/pages/layer/LayerSources.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>
#include <utility>

namespace orrery::ui {

namespace {

constexpr int kMorphOn = 54;
constexpr int kZoneX = 55;
constexpr int kZoneY = 56;

} // namespace

QuadzoneView::QuadzoneView(UiContext& context, int layerIndex, juce::Colour accent)
    : ctx(context)
    , layer(layerIndex)
    , morphSwitch(context, layerParam(context, layerIndex, kMorphOn), "MORPH ON")
    , pad(context, layerParam(context, layerIndex, kZoneX), layerParam(context, layerIndex, kZoneY), accent, {})
    , xKnob(context, layerParam(context, layerIndex, kZoneX), "Zone X", accent)
    , yKnob(context, layerParam(context, layerIndex, kZoneY), "Zone Y", accent)
{
    // The callback captures `this`, which is sound because the pad is a member and goes with the
    // view.
    pad.labelProvider = [this] { return cornerLabels(); };
    addAndMakeVisible(morphSwitch);
    addAndMakeVisible(pad);
    addAndMakeVisible(xKnob);
    addAndMakeVisible(yKnob);
    for (int zone = 1; zone < kLayerZones; ++zone) {
        zoneSelectors.push_back(std::make_unique<SourceSelector>(context, layerIndex, zone));
        addAndMakeVisible(*zoneSelectors.back());
    }
}

juce::StringArray QuadzoneView::cornerLabels() const
{
    juce::StringArray texts;
    const int part = ctx.port != nullptr ? ctx.port->editedPart() : 0;
    for (int zone = 0; zone < kLayerZones; ++zone) {
        const int source = layerSourceIndex(ctx, part, layer, zone);
        texts.add(juce::String(zone + 1) + ": " + (source < 0 ? juce::String("-") : sourceName(ctx, source)));
    }
    return texts;
}

void QuadzoneView::followSources()
{
    juce::StringArray labels = cornerLabels();
    if (labels == followedLabels)
        return;
    // Stored before the repaint, so the next call with the same texts returns early.
    followedLabels = std::move(labels);
    pad.repaint();
}

void QuadzoneView::paint(juce::Graphics& g)
{
    g.setColour(Colours::textDim);
    g.setFont(font(10.0f, false));
    g.drawFittedText(kHint, hintArea, juce::Justification::topLeft, 2);
}

void QuadzoneView::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int left = std::max(w - 170, 0);
    morphSwitch.setBounds(0, 0, std::min(left, 130), std::min(h, 22));
    // At most 26 high from y 28, so the hint ends where the selectors start, at 54.
    hintArea = { 0, 28, left, std::clamp(h - 28, 0, 26) };
    int y = 54;
    for (auto& selector : zoneSelectors) {
        // When the height runs out a selector shrinks to nothing instead of going negative. At
        // height 130 the three get 30, 30 and 6.
        const int height = std::clamp(h - y, 0, 30);
        selector->setBounds(0, y, left, height);
        y += height + 5;
    }
    // The right column is 162 wide, 8 pixels clear of the left one, and the pad stops 4 above the
    // knobs.
    pad.setBounds(w - 162, 0, 162, std::max(h - 56, 0));
    xKnob.setBounds(w - 162, h - 52, 81, 52);
    yKnob.setBounds(w - 81, h - 52, 81, 52);
}

} // namespace orrery::ui
