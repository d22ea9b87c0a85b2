/*
 * Shows one slot of the shown rack: its type box, bypass and move buttons, and up to eight
 * parameter controls. Widgets are bound once, to functions from field() that work out the index at
 * each use, so changing rack or part needs no new widgets. update() reads the slot's type and
 * decides which controls are visible and what they are called; it must run after the type may have
 * changed. Choosing an effect, from the box or by a press on an empty slot, ends in update(),
 * while moves are handed to the page through onMove.
 */
#include "ui/pages/fx/SlotStrip.h"

#include "engine/processor/EditorPort.h"
#include "fx/FxRegistry.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"
#include "ui/pages/fx/FxRacks.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

// The registry entry of a slot's type; the "none" entry (category "Utility") for any index the
// registry does not hold.
const fx::FxTypeInfo& typeInfo(int t)
{
    // Raises negative numbers to 0, the empty type, before the lookup.
    return fx::getFxTypeInfo(std::max(t, 0));
}

} // namespace

void showFxTypeMenu(UiContext& ctx, int typeIndex, juce::Component* target, std::function<void()> onChosen)
{
    if (typeIndex < 0)
        return;
    const int current = static_cast<int>(std::lround(loadParam(ctx.port->multi().params, typeIndex)));
    juce::PopupMenu menu;
    ctx.fillChoiceMenu(menu, typeIndex, current);
    // The answer arrives after this function has returned. If the target has been deleted by then,
    // the answer is dropped and no type is written.
    juce::Component::SafePointer<juce::Component> safeTarget(target);
    UiContext* context = &ctx;
    ctx.showMenu(menu, target, 3,
                 ctx.editAnswer<int>(ctx.nameParam(typeIndex), "changed",
                                     [context, typeIndex, safeTarget, onChosen = std::move(onChosen)](int r) {
                                         if (r <= 0 || safeTarget == nullptr)
                                             return;
                                         // Answers count from 1, so 1 sets type 0, which empties
                                         // the slot. The type is set before onChosen runs, because
                                         // the callback reads it back to pick the controls.
                                         context->setFxType(typeIndex, r - 1);
                                         if (onChosen)
                                             onChosen();
                                     }));
}

// field() uses ctx, rack and slot while typeBox and bypassToggle are being built, so those three
// members must be declared before the two widgets.
SlotStrip::SlotStrip(UiContext& context, const int& shownRack, int slotNumber, std::function<void(int, int)> move)
    : ctx(context)
    , rack(shownRack)
    , slot(slotNumber)
    , onMove(std::move(move))
    , typeBox(context, field(0), {})
    , bypassToggle(context, field(1), "BYPASS")
{
    addAndMakeVisible(typeBox);
    addAndMakeVisible(bypassToggle);
    upButton.setTooltip("Move this unit up (earlier in the chain)");
    upButton.onClick = [this] {
        if (onMove)
            onMove(slot, -1);
    };
    addAndMakeVisible(upButton);
    downButton.setTooltip("Move this unit down (later in the chain)");
    downButton.onClick = [this] {
        if (onMove)
            onMove(slot, +1);
    };
    addAndMakeVisible(downButton);
    typeBox.onChange = [this] { update(); };
    // Each parameter gets both a knob and a choice control on the same field, and update() shows
    // at most one of the two. Fields 0 and 1 are type and bypass, so parameter 3 lives in field 5.
    for (int k = 0; k < 8; ++k) {
        knobs[static_cast<std::size_t>(k)] = std::make_unique<Knob>(ctx, field(k + 2), juce::String(), Colours::accent);
        addChildComponent(*knobs[static_cast<std::size_t>(k)]);
        choices[static_cast<std::size_t>(k)] = std::make_unique<FxChoice>(ctx, field(k + 2), k);
        addChildComponent(*choices[static_cast<std::size_t>(k)]);
    }
}

std::function<int()> SlotStrip::field(int k) const
{
    // The rack number is kept by address and the slot by value: a later call sees the rack shown
    // at that time, while the slot stays that of this strip. What the pointers refer to must
    // outlive the widgets holding the function.
    const UiContext* context = &ctx;
    const int* shown = &rack;
    const int s = slot;
    return [context, shown, s, k] { return rackFieldIndex(*context, *shown, s, k); };
}

int SlotStrip::type() const
{
    return slotType(ctx, rack, slot);
}

bool SlotStrip::bypassed() const
{
    return rackFieldValue(ctx, rack, slot, 1) >= 0.5f;
}

void SlotStrip::update()
{
    const int t = type();
    const fx::FxTypeInfo& info = typeInfo(t);
    for (int k = 0; k < 8; ++k) {
        Knob& knob = *knobs[static_cast<std::size_t>(k)];
        FxChoice& choice = *choices[static_cast<std::size_t>(k)];
        // For a type with five parameters whose third has choices, the knobs 0, 1, 3 and 4 and the
        // choice control 2 are shown, and places 5 to 7 stay blank. An empty slot shows none.
        const bool used = t >= 1 && k < info.numParams;
        const bool isChoice = used && info.params[k].numChoices > 0;
        knob.setVisible(used && !isChoice);
        choice.setVisible(isChoice);
        // Only the knob needs its name and colour set here; FxChoice looks its name up itself when
        // it paints.
        if (used) {
            knob.label = juce::String(info.params[k].name != nullptr ? info.params[k].name : "");
            knob.colour = categoryColour(info.category);
            knob.repaint();
        }
    }
    bypassToggle.setVisible(t > 0);
    // The first slot has no neighbour above and the last none below, so those moves are switched
    // off.
    upButton.setEnabled(slot > 0);
    downButton.setEnabled(slot < 3);
    // FxPage::tick() compares this with the stored type; without it the strip would be updated on
    // every tick after a change.
    lastType = t;
    resized();
    repaint();
}

void SlotStrip::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const auto clampRect = [](int x, int y, int rw, int rh) {
        return juce::Rectangle<int>(x, y, std::max(rw, 0), std::max(rh, 0));
    };
    numberArea = clampRect(12, 6, 24, std::min(26, h - 6));
    typeBox.setBounds(clampRect(40, 6, std::min(168, w - 40), std::min(26, h - 6)));
    categoryArea = clampRect(40, 34, std::min(168, w - 40), std::min(16, h - 34));
    // The button row is up to 22 high and ends 6 above the strip's bottom. Below height 78 it
    // shrinks so that it does not climb over the category text, which ends at 50: at height 70 it
    // is 14 high and starts at 50.
    const int b = std::max(std::min(22, h - 56), 0);
    bypassToggle.setBounds(clampRect(40, h - 6 - b, std::min(109, w - 40), b));
    upButton.setBounds(clampRect(157, h - 6 - b, std::min(24, w - 157), b));
    downButton.setBounds(clampRect(184, h - 6 - b, std::min(24, w - 184), b));
    paramArea = clampRect(224, 6, w - 232, h - 12);
    // The parameter area is shared out in eight equal columns. At width 832 a column is 75 wide;
    // the last knob starts at 752 and ends at 821, inside the area's right edge at 824.
    const int p = std::max(w - 232, 0) / 8;
    for (int k = 0; k < 8; ++k) {
        knobs[static_cast<std::size_t>(k)]->setBounds(clampRect(227 + k * p, 6, p - 6, h - 12));
        choices[static_cast<std::size_t>(k)]->setBounds(clampRect(226 + k * p, 14, p - 4, h - 28));
    }
}

void SlotStrip::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int t = type();
    const bool empty = t < 1;
    const fx::FxTypeInfo& info = typeInfo(t);
    const juce::Colour catColour = categoryColour(info.category);
    // Bypass dims the colour bar only when the slot holds a unit; a bypass value left in an empty
    // slot has no effect on it.
    const juce::uint8 alpha = !empty && bypassed() ? 0x4c : 0xe6;

    drawPanel(g, getLocalBounds(), {}, Colours::text);
    g.setColour((empty ? Colours::panelEdge : catColour).withAlpha(alpha));
    g.fillRoundedRectangle(2.0f, 2.0f, static_cast<float>(std::min(w - 4, 4)), static_cast<float>(std::max(h - 4, 0)),
                           2.0f);

    g.setColour(Colours::textDim);
    g.setFont(font(18.0f, true));
    g.drawText(juce::String(slot + 1), numberArea, juce::Justification::centred);

    if (!empty) {
        g.setColour(catColour.withAlpha(static_cast<juce::uint8>(0xd9)));
        g.setFont(font(10.0f, true));
        g.drawText(juce::String(info.category != nullptr ? info.category : "").toUpperCase(), categoryArea,
                   juce::Justification::centredLeft);
    }

    g.setColour(Colours::panelEdge.withAlpha(static_cast<juce::uint8>(0x99)));
    g.fillRect(paramArea.getX() - 8, paramArea.getY() + 4, 1, std::max(paramArea.getHeight() - 8, 0));

    if (empty) {
        // Being over the strip is not enough: the highlight matches the area where mouseDown()
        // accepts a press.
        const bool hovered = isMouseOver() && paramArea.contains(getMouseXYRelative());
        const juce::Rectangle<float> box(static_cast<float>(paramArea.getX() + 6), static_cast<float>(paramArea.getY() + 10),
                                         static_cast<float>(std::max(paramArea.getWidth() - 12, 0)),
                                         static_cast<float>(std::max(paramArea.getHeight() - 20, 0)));
        juce::Path outline;
        outline.addRoundedRectangle(box, 5.0f);
        juce::Path dashed;
        const float dashes[] = { 5.0f, 4.0f };
        // The dashes are 5 long with gaps of 4, and 2 is the number of array entries. The result
        // is the outline of the finished stroke, so it is filled, not stroked again.
        juce::PathStrokeType(1.0f).createDashedStroke(dashed, outline, dashes, 2);
        g.setColour(hovered ? Colours::accent.withAlpha(static_cast<juce::uint8>(0xb2)) : Colours::panelEdge);
        g.fillPath(dashed);
        g.setColour(hovered ? Colours::accent : Colours::textDim);
        g.setFont(font(13.0f, false));
        g.drawText("+   click to add an effect", box, juce::Justification::centred);
    }
}

void SlotStrip::paintOverChildren(juce::Graphics& g)
{
    // JUCE calls this after the child components have painted, which lets the veil cover the
    // knobs. It is only paint and blocks no mouse input.
    if (type() < 1 || !bypassed())
        return;
    g.setColour(Colours::background.withAlpha(static_cast<juce::uint8>(0x73)));
    g.fillRect(paramArea);
    g.setColour(Colours::warn.withAlpha(static_cast<juce::uint8>(0xcc)));
    g.setFont(font(11.0f, true));
    g.drawText("BYPASSED", paramArea.getX() - 4, paramArea.getY() - 4, paramArea.getWidth(), 14,
               juce::Justification::centredRight);
}

void SlotStrip::mouseMove(const juce::MouseEvent&)
{
    // The highlight of an empty slot depends on where in the strip the mouse is, so each move
    // repaints that area. A used slot has no such highlight and is spared the work.
    if (type() <= 0)
        repaint(paramArea.getIntersection(getLocalBounds()));
}

void SlotStrip::mouseExit(const juce::MouseEvent&)
{
    // Clears the highlight once the mouse has left.
    if (type() <= 0)
        repaint(paramArea.getIntersection(getLocalBounds()));
}

void SlotStrip::mouseDown(const juce::MouseEvent& e)
{
    // A used slot changes its type through the type box; a press on the strip's own surface does
    // nothing there.
    if (type() >= 1 || !paramArea.contains(e.getPosition()))
        return;
    juce::Component::SafePointer<SlotStrip> self(this);
    // The field index is worked out at the press, so the chosen type goes to the rack and slot
    // that were pressed even if the page shows another rack when the answer comes. The menu is
    // attached to the type box, and update() then brings up the new unit's controls.
    showFxTypeMenu(ctx, rackFieldIndex(ctx, rack, slot, 0), &typeBox, [self] {
        if (self != nullptr)
            self->update();
    });
}

} // namespace orrery::ui
