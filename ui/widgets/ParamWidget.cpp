/*
 * Resolves which parameter a control edits and carries its presses, drags and double-click resets
 * to the editor port. The order matters: pressIsNotAnEdit records the click count, beginDrag uses
 * it to choose the index, dragMove writes through that index, and endDrag releases it.
 */
#include "ui/widgets/ParamWidget.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"

#include <utility>

namespace orrery::ui {

ParamWidget::ParamWidget(UiContext& context, std::function<int()> index)
    : ctx(context)
    , indexFn(std::move(index))
{
}

int ParamWidget::currentIndex() const
{
    if (!indexFn || ctx.port == nullptr)
        return -1;
    const int i = indexFn();
    return i >= 0 && i < kNumParams ? i : -1;
}

float ParamWidget::storedValue(int index) const
{
    return loadParam(ctx.port->multi().params, index);
}

const ParamDef& ParamWidget::definition(int index)
{
    return ParamLayout::get().def(index);
}

bool ParamWidget::pressIsNotAnEdit(const juce::MouseEvent& e, int index)
{
    pressClicks = e.getNumberOfClicks();
    if (index < 0 || isPopupClick(e.mods)) {
        if (index >= 0)
            ctx.showParamMenu(index, this);
        return true;
    }
    return false;
}

void ParamWidget::write(int index, float plainValue) const
{
    ctx.port->uiSetParam(index, plainValue);
}

void ParamWidget::gesture(int index, bool begin) const
{
    ctx.port->uiGesture(index, begin);
}

void ParamWidget::beginDrag(int index)
{
    // The second press of a double-click goes on with what its first press named.
    switch (doubleClick.press(pressClicks, "reset", [&] { return ctx.nameParam(index); })) {
    case DoubleClick::Press::first: firstClickIndex = index; break;
    case DoubleClick::Press::second: break;
    // With dragIndex at -1 dragMove returns false without running the move.
    case DoubleClick::Press::refused: dragIndex = -1; return;
    }
    dragIndex = firstClickIndex;
    drag.begin(doubleClick.named(), { dragIndex });
}

bool ParamWidget::dragMove(const std::function<void(int index)>& move)
{
    const int index = dragIndex;
    return index >= 0 && drag.move([&] { move(index); });
}

void ParamWidget::endDrag()
{
    drag.end();
    // firstClickIndex stays as it is: the double-click arrives after this release and
    // resetByDoubleClick still needs it.
    dragIndex = -1;
}

bool ParamWidget::resetByDoubleClick(const std::function<std::optional<float>(int index)>& value)
{
    const int index = firstClickIndex;
    bool wrote = false;
    // wrote is set inside the edit, so it stays false both when the edit does not run and when
    // value yields nothing for this parameter.
    doubleClick.edit({ index }, [&] {
        if (const std::optional<float> v = value(index)) {
            ctx.port->uiSetParam(index, *v);
            wrote = true;
        }
    });
    repaint();
    return wrote;
}

} // namespace orrery::ui
