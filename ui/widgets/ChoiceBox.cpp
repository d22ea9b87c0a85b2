/*
 * Turns a stored parameter value into display text and writes a new one from a wheel step or a
 * menu answer. Both ways of editing split on the kind: an effect type goes through setFxType,
 * anything else is written as a plain value. The index is asked for anew at each press, step and
 * paint, and a negative one means there is nothing to show or edit. The menu's callback keeps the
 * index taken at the press and allows for the widget being gone by then.
 */
#include "ui/widgets/ChoiceBox.h"

#include "engine/processor/EditorPort.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/context/ChoiceMenus.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

ChoiceBox::ChoiceBox(UiContext& context, std::function<int()> index, juce::String labelText)
    : ParamWidget(context, std::move(index))
    , label(std::move(labelText))
{
}

juce::String ChoiceBox::currentText() const
{
    const int i = currentIndex();
    if (i < 0)
        return "-";
    // The store holds floats, so the value is rounded before it serves as a table index.
    const int v = static_cast<int>(roundParamValue(storedValue(i)));
    const ParamDef& d = definition(i);

    if (d.kind == ParamKind::Wave) {
        const dsp::WavetableBank& bank = *ctx.port->multi().waveBank;
        // The stored number may name a wave the bank does not hold, so it is checked before
        // getInfo.
        if (v < 0 || v >= bank.getNumWaves())
            return "-";
        return juce::String::fromUTF8(bank.getInfo(v).name.c_str());
    }
    // Value 0 skips this branch and gets its text from the definition's format, as does a number
    // past the end of the target table.
    if (d.kind == ParamKind::ModTarget && v > 0) {
        const auto& targets = ParamLayout::get().modTargets;
        if (v < static_cast<int>(targets.size())) {
            const ModTargetDef& t = targets[static_cast<std::size_t>(v)];
            if (t.kind == ModTargetKind::Fx) {
                // The effect parameter the destination names in the widget's own part.
                const int part = i < kGlobalBase ? i / kParamsPerPart : 0;
                // With N for kMaxFxParams, a t.param of 2 * N + 3 gives slotIndex 2 and k 3.
                const int slotIndex = t.param / fx::kMaxFxParams;  // rack * 4 + slot
                const int k = t.param % fx::kMaxFxParams;
                const int type = static_cast<int>(loadParam(
                    ctx.port->multi().params, part * kParamsPerPart + kFxRackBase + slotIndex * kFxSlotParams));
                const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
                // Type 0, or a type with k or fewer parameters, falls through to the target's
                // fixed name.
                if (type > 0 && k < info.numParams)
                    return juce::String(info.name) + ": " + info.params[k].name;
            }
            return juce::String::fromUTF8(t.name.c_str());
        }
    }
    return juce::String::fromUTF8(d.format(static_cast<float>(v)).c_str());
}

void ChoiceBox::step(int delta)
{
    const int i = currentIndex();
    if (i < 0)
        return;
    const ParamDef& d = definition(i);
    const float stored = storedValue(i);
    // Clamped, not wrapped: +1 at d.max stays at d.max.
    const float v = std::clamp(stored + static_cast<float>(delta), d.min, d.max);
    if (d.kind == ParamKind::FxType) {
        // At either end of the list the slot keeps its type and its settings.
        if (static_cast<int>(v) != static_cast<int>(stored))
            ctx.setFxType(i, static_cast<int>(v));
    } else {
        write(i, v);
    }
    // Runs even when the clamp left the value where it was.
    if (onChange)
        onChange();
    repaint();
}

void ChoiceBox::mouseDown(const juce::MouseEvent& e)
{
    const int i = currentIndex();
    if (pressIsNotAnEdit(e, i))
        return;

    juce::PopupMenu menu;
    ctx.fillChoiceMenu(menu, i, static_cast<int>(roundParamValue(storedValue(i))));
    // The parameter of the load it belongs to as the menu opens (UiContext::nameParam).
    ctx.showMenu(menu, this, 3, ctx.editAnswer<int>(ctx.nameParam(i), "changed", [box = juce::Component::SafePointer<ChoiceBox>(this), i](int itemId) {
        // An itemId of 0 is a menu closed without a choice.
        if (box == nullptr || itemId < 1)
            return;
        const ParamDef& d = ParamLayout::get().def(i);
        if (d.kind == ParamKind::FxType)
            box->ctx.setFxType(i, itemId - 1);
        else
            box->ctx.port->uiSetParam(i, choiceValueForItem(d, itemId));
        // The write above and onChange below can each run code that deletes this widget, so the
        // pointer is tested again after both.
        if (box != nullptr && box->onChange)
            box->onChange();
        if (box != nullptr)
            box->repaint();
    }));
}

void ChoiceBox::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;  // a sideways trackpad scroll chooses nothing
    // Wheel up goes to the previous choice, one per event however large deltaY is.
    step(wheel.deltaY > 0.0f ? -1 : 1);
}

void ChoiceBox::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float bw = static_cast<float>(std::max(w - 1, 0));
    float top = 0.5f;
    float bh = static_cast<float>(std::max(h - 1, 0));
    if (label.isNotEmpty()) {
        const int lh = std::min(h, 13);
        g.setColour(Colours::textDim);
        g.setFont(font(10.5f, false));
        g.drawText(label, 0, 0, w, lh, juce::Justification::centredLeft, true);
        // The box takes what the caption leaves: at h = 33, lh is 13, top 13.5 and bh 19. The half
        // pixel puts the 1 px outline on whole pixels.
        top = static_cast<float>(lh) + 0.5f;
        bh = static_cast<float>(std::max(h - lh - 1, 0));
    }

    const juce::Rectangle<float> box(0.5f, top, bw, bh);
    g.setColour(Colours::knobTrack);
    g.fillRoundedRectangle(box, 3.0f);
    g.setColour(Colours::panelEdge);
    g.drawRoundedRectangle(box, 3.0f, 1.0f);

    g.setColour(Colours::text);
    g.setFont(font(12.0f, false));
    g.drawFittedText(currentText(),
                     juce::Rectangle<float>(6.0f, top, static_cast<float>(std::max(w - 25, 0)), bh).toNearestInt(),
                     juce::Justification::centredLeft, 1, 0.8f);

    // At w = 100 the arrow is centred on x = 91.5 and starts at 88, clear of the text, which ends
    // at 81.
    const float ax = bw + 0.5f - 8.0f;
    const float ay = top + bh / 2.0f;
    juce::Path arrow;
    arrow.addTriangle(ax - 3.5f, ay - 2.0f, ax + 3.5f, ay - 2.0f, ax, ay + 2.5f);
    g.setColour(Colours::accent);
    g.fillPath(arrow);
}

} // namespace orrery::ui
