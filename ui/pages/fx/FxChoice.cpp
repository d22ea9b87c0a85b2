/*
 * Shows and edits one effect parameter whose value is a position in a list. Presses, the wheel and
 * painting each ask info() for the parameter behind the bound index at that moment, so the control
 * follows a change of part, rack or effect type without being rebound. currentChoice() turns the
 * stored float into a valid list position for all three. New choices go out through write() as
 * whole numbers, followed by a repaint.
 */
#include "ui/pages/fx/FxChoice.h"

#include "engine/processor/EditorPort.h"
#include "fx/FxUnit.h"
#include "ui/context/SlotParam.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

FxChoice::FxChoice(UiContext& context, std::function<int()> index, int number)
    : ParamWidget(context, std::move(index))
    , paramNumber(number)
{
}

const fx::FxParamInfo* FxChoice::info() const
{
    const int i = currentIndex();
    if (i < 0)
        return nullptr;
    return slotEffectParam(ctx.port->multi().params, i);
}

int FxChoice::currentChoice() const
{
    const fx::FxParamInfo* p = info();
    if (p == nullptr)
        return 0;
    const float v = storedValue(currentIndex());
    // With 4 choices last is 3, so a stored 7.0 reads as 3, and a value that is not finite reads
    // as 0. The max keeps the clamp's bounds in order when the parameter has no choices.
    const int last = std::max(p->numChoices - 1, 0);
    return std::clamp(static_cast<int>(std::lround(std::isfinite(v) ? v : 0.0f)), 0, last);
}

void FxChoice::mouseDown(const juce::MouseEvent& e)
{
    // Taken once per press: the menu's answer comes later and writes to this same index, even if
    // the control is bound to another field by then.
    const int i = currentIndex();
    const fx::FxParamInfo* p = info();
    if (p == nullptr || pressIsNotAnEdit(e, i))
        return;

    // At least 1, so the remainders below cannot divide by zero. Adding n before the step back
    // keeps it from going negative: with n 4 and c 0, (0 + 4 - 1) % 4 gives 3.
    const int n = std::max(p->numChoices, 1);
    const int c = currentChoice();
    const int x = e.getPosition().x;
    if (x <= 15) {
        write(i, static_cast<float>((c + n - 1) % n));
        repaint();
        return;
    }
    if (x > getWidth() - 16) {
        write(i, static_cast<float>((c + 1) % n));
        repaint();
        return;
    }

    juce::PopupMenu menu;
    for (int k = 0; k < n; ++k) {
        const bool named = p->choices != nullptr && k < p->numChoices && p->choices[k] != nullptr;
        // Ids start at 1 because a JUCE menu answers 0 when it is dismissed; the answer takes the
        // 1 off again. A choice without a name shows its number.
        menu.addItem(k + 1, named ? juce::String(p->choices[k]) : juce::String(k), true, k == c);
    }
    juce::Component::SafePointer<FxChoice> self(this);
    ctx.showMenu(menu, this, 0, ctx.editAnswer<int>(ctx.nameParam(i), "changed", [self, i](int r) {
        if (r <= 0 || self == nullptr)
            return;
        self->write(i, static_cast<float>(r - 1));
        self->repaint();
    }));
}

void FxChoice::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const fx::FxParamInfo* p = info();
    if (p == nullptr || wheel.deltaY == 0.0f)
        return;  // a sideways trackpad scroll chooses nothing
    const int last = std::max(p->numChoices - 1, 0);
    // Wheel up moves towards the first choice. With 3 choices and the last one current, a step
    // down asks for 3 and is held at 2.
    const int next = std::clamp(currentChoice() + (wheel.deltaY > 0.0f ? -1 : 1), 0, last);
    write(currentIndex(), static_cast<float>(next));
    repaint();
}

void FxChoice::paint(juce::Graphics& g)
{
    const fx::FxParamInfo* p = info();
    if (p == nullptr)
        return;
    const int w = getWidth();
    const int h = getHeight();
    // The box sits 6 above centre to leave room for the name in the bottom 14 pixels: at height 64
    // it covers 14 to 38 and the name 50 to 64.
    const int y0 = (h - 24) / 2 - 6;
    const juce::Rectangle<float> box(2.0f, static_cast<float>(y0), static_cast<float>(std::max(w - 4, 0)), 24.0f);
    g.setColour(juce::Colour(0xff111316));
    g.fillRoundedRectangle(box, 3.0f);
    g.setColour(isMouseOver() ? Colours::panelEdge.brighter(0.3f) : Colours::panelEdge);
    g.drawRoundedRectangle(box, 3.0f, 1.0f);

    const int c = currentChoice();
    const bool named = p->choices != nullptr && c < p->numChoices && p->choices[c] != nullptr;
    g.setColour(Colours::accent);
    g.setFont(font(11.5f, true));
    g.drawFittedText(named ? juce::String(p->choices[c]) : juce::String(c), 16, y0, std::max(w - 32, 0), 24,
                     juce::Justification::centred, 1, 0.7f);

    const float cy = static_cast<float>(y0 + 12);
    const float fw = static_cast<float>(w);
    juce::Path arrows;
    arrows.addTriangle(6.0f, cy, 11.0f, cy - 4.0f, 11.0f, cy + 4.0f);
    arrows.addTriangle(fw - 6.0f, cy, fw - 11.0f, cy - 4.0f, fw - 11.0f, cy + 4.0f);
    g.setColour(Colours::textDim);
    g.fillPath(arrows);

    g.setFont(font(11.0f, false));
    g.drawFittedText(juce::String(p->name != nullptr ? p->name : ""), 0, h - 14, w, 14, juce::Justification::centred, 1,
                     0.7f);
}

} // namespace orrery::ui
