/*
 * Edits one modulation slot of whichever part is the edited one. The row is tied to a slot number
 * only: its widgets get functions from field that work out the parameter index on each call, so a
 * change of part needs no rebuilding. tick polls the port for the row's opacity, colours and
 * meter, while paint draws the background, the colour bar and the number behind the child widgets.
 * columns holds the layout for both the row and the page's header line, which keeps them aligned.
 */
#include "ui/pages/mod/ModRow.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/pages/mod/ModSlots.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace orrery::ui {

namespace {

// These values are the field numbers given to modSlotParamIndex, so they must keep to the order of
// the slot's parameters.
enum Field { fSource = 0, fMorphTo = 1, fVia = 2, fTarget = 3, fDepth = 4, fSmooth = 5, fInvert = 6, fOn = 7 };

constexpr int kColumnWidths[ModRow::numColumns] = { 28, 40, 124, 104, 104, 120, 150, 30, 40, 64, 22 };
constexpr int kColumnGap = 5;
// The Target column takes the width beyond the fixed columns after it.
constexpr int kAfterTarget = 331;
// kAfterTarget is the five widths after Target (150 + 30 + 40 + 64 + 22 = 306) plus five gaps of
// 5. From 452 on, Target gets at least 121, just above its fixed 120, so it grows without a jump.
constexpr int kWideTarget = 452;

} // namespace

// ctx and slot must be declared ahead of the widgets in the class, because field() reads both
// while the widgets are being constructed.
ModRow::ModRow(UiContext& context, int slotNumber)
    : ctx(context)
    , slot(slotNumber)
    , onSwitch(context, field(fOn), "ON")
    , sourceBox(context, field(fSource), juce::String())
    , morphBox(context, field(fMorphTo), juce::String())
    , viaBox(context, field(fVia), juce::String())
    , targetBox(context, field(fTarget), juce::String())
    , depthSlider(context, field(fDepth), Colours::accent)
    , smoothKnob(context, field(fSmooth), Colours::accent)
    , invertSwitch(context, field(fInvert), "INV")
    , lastColour(Colours::accent)
{
    depthSlider.wheelScrollsParent = true;
    meter.colour = Colours::accent;
    sourceBox.setTooltip("Modulation source");
    morphBox.setTooltip("Morph To: the slot crossfades from Source to this source (driven by the Via source when set)");
    viaBox.setTooltip("Via: scales the modulation amount by a second source");
    targetBox.setTooltip("Modulation destination");
    depthSlider.setTooltip("Depth (drag, shift = fine, double-click = 0)");
    invertSwitch.setTooltip("Invert the source polarity");
    clearButton.setTooltip("Clear this slot");
    clearButton.onClick = [this] {
        // The slot is cleared first, so that both callbacks run against the cleared state.
        clearSlot();
        if (ctx.notify)
            ctx.notify("Cleared mod slot " + juce::String(slot + 1));
        if (onCleared)
            onCleared();
    };
    for (juce::Component* c : std::initializer_list<juce::Component*> { &onSwitch, &sourceBox, &morphBox, &viaBox,
                                                                         &targetBox, &depthSlider, &smoothKnob,
                                                                         &invertSwitch, &meter, &clearButton })
        addAndMakeVisible(*c);
}

std::function<int()> ModRow::field(int k) const
{
    return [context = &ctx, s = slot, k] { return modSlotParamIndex(context->port->editedPart(), s, k); };
}

std::array<juce::Rectangle<int>, ModRow::numColumns> ModRow::columns(int width, int height)
{
    std::array<juce::Rectangle<int>, numColumns> out;
    int x = 0;
    // A narrow row loses width from the right, down to empty cells, instead of running over its
    // edge. At 1000 wide, 425 are used up before Target, which then gets 575 - 331 = 244.
    for (int c = 0; c < numColumns; ++c) {
        const int remaining = std::max(width - x, 0);
        int w = kColumnWidths[c];
        if (c == target && remaining >= kWideTarget)
            w = remaining - kAfterTarget;
        w = std::min(w, remaining);
        out[static_cast<std::size_t>(c)] = { x, 0, w, height };
        x += w;
        x += std::min(kColumnGap, std::max(width - x, 0));
    }
    return out;
}

void ModRow::clearSlot()
{
    const int part = ctx.port->editedPart();
    const ParamLayout& layout = ParamLayout::get();
    // Clearing writes the layout's default to each field, so what a cleared slot holds is decided
    // there and not here.
    for (int k = 0; k < kModSlotFields; ++k) {
        const int index = modSlotParamIndex(part, slot, k);
        ctx.port->uiSetParam(index, layout.def(index).defaultValue);
    }
}

void ModRow::tick()
{
    const int part = ctx.port->editedPart();
    const ParamStore& store = ctx.port->multi().params;
    const bool used = modSlotUsed(store, part, slot);
    const bool slotOn = modSlotOn(store, part, slot);

    // Passing true counts the child widgets as well; without it an unused row would dim again as
    // soon as the mouse moved onto one of its controls.
    const float alpha = used ? (slotOn ? 1.0f : 0.55f) : (isMouseOverOrDragging(true) ? 0.85f : 0.42f);
    // JUCE keeps a component's alpha in 8 bits, so getAlpha can differ slightly from the value
    // set; the tolerance stops that from setting it again on each tick.
    if (std::abs(alpha - getAlpha()) > 0.01f)
        setAlpha(alpha);

    const int t = static_cast<int>(loadParam(store, modSlotParamIndex(part, slot, fTarget)));
    const juce::Colour destination = modDestinationColour(t);
    if (destination != lastColour) {
        lastColour = destination;
        const juce::Colour shown = used ? destination : Colours::accent;
        depthSlider.colour = shown;
        meter.colour = shown;
        depthSlider.repaint();
        repaint();
    }

    float v = 0.0f;
    if (used && slotOn) {
        v = ctx.port->liveMod(part, slot);
        // A NaN has to be caught here: it would pass through clamp and then stay in hold, since
        // comparisons with it are false and its decay is NaN again.
        if (!std::isfinite(v))
            v = 0.0f;
    }
    v = std::clamp(v, -1.0f, 1.0f);
    // hold keeps the sign of the strongest recent value and loses 8% per tick: after a 1.0 it goes
    // 0.92, 0.846 and so on, reaching 0.003 in about 70 ticks.
    hold = std::abs(v) >= std::abs(hold) ? v : hold * 0.92f;
    // The second condition keeps repainting while the peak decays, even when the value itself
    // stands still.
    if (std::abs(v - meter.value) > 0.003f || std::abs(hold) > 0.003f) {
        meter.value = v;
        meter.peak = hold;
        meter.repaint();
    }
}

void ModRow::paint(juce::Graphics& g)
{
    const int part = ctx.port->editedPart();
    const ParamStore& store = ctx.port->multi().params;
    const bool used = modSlotUsed(store, part, slot);
    const int h = getHeight();

    g.fillAll(juce::Colour(stripe ? 0xff1c1f24 : 0xff202329));
    if (used) {
        const int t = static_cast<int>(loadParam(store, modSlotParamIndex(part, slot, fTarget)));
        g.setColour(modDestinationColour(t).withAlpha(modSlotOn(store, part, slot) ? 0.9f : 0.35f));
        g.fillRect(0, 4, 3, std::max(h - 8, 0));
    }
    g.setColour(juce::Colour(0x594b4f5a));
    g.fillRect(0, h - 1, getWidth(), 1);
    g.setColour(used ? Colours::text : Colours::textDim);
    g.setFont(font(11.5f, true));
    g.drawText(juce::String(slot + 1), cells[number], juce::Justification::centred, false);
}

void ModRow::resized()
{
    cells = columns(getWidth(), getHeight());
    // A widget of the given height centred vertically at the left edge of its cell.
    auto place = [this](juce::Component& c, Column col, int width, int height) {
        const auto& cell = cells[static_cast<std::size_t>(col)];
        // The width is cut to the cell, so a squeezed column shrinks its widget instead of letting
        // it cover the next one.
        const int w = std::min(width, cell.getWidth());
        c.setBounds(cell.getX(), (getHeight() - height) / 2, w, height);
    };
    place(onSwitch, on, 40, 22);
    place(sourceBox, source, cells[source].getWidth(), 22);
    place(morphBox, morphTo, cells[morphTo].getWidth(), 22);
    place(viaBox, via, cells[via].getWidth(), 22);
    place(targetBox, target, cells[target].getWidth(), 22);
    place(depthSlider, depth, 150, 22);
    place(invertSwitch, invert, 40, 22);
    const auto& knobCell = cells[smooth];
    smoothKnob.setBounds(juce::Rectangle<int>(std::min(26, knobCell.getWidth()), 26).withCentre(knobCell.getCentre()));
    meter.setBounds(cells[output]);
    clearButton.setBounds(cells[clear]);
}

} // namespace orrery::ui
