#include "ui/widgets/ParamWidget.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/context/InstantEdit.h"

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
    pressContinues = false;
    if (index < 0 || isPopupClick(e.mods)) {
        firstClickIndex = -1;
        if (index >= 0)
            ctx.showParamMenu(index, this);
        return true;
    }
    pressContinues = e.getNumberOfClicks() >= 2 && firstClickIndex >= 0;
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
    if (std::exchange(pressContinues, false)) {
        dragIndex = firstClickIndex;
        drag.begin(firstClick, { firstClickIndex });
        return;
    }
    dragIndex = index;
    drag.begin(ctx.nameParam(index), { index });
    firstClick = drag.named();
    firstClickIndex = index;
}

bool ParamWidget::dragMove(const std::function<void(int index)>& move)
{
    const int index = dragIndex;
    return index >= 0 && drag.move([&] { move(index); });
}

void ParamWidget::endDrag()
{
    drag.end();
    dragIndex = -1;
}

bool ParamWidget::resetByDoubleClick(const std::function<std::optional<float>(int index)>& value)
{
    const int index = std::exchange(firstClickIndex, -1);
    if (index < 0)
        return false;
    bool wrote = false;
    editInGesture(ctx, firstClick, "reset", "during the double-click", { index }, [&] {
        if (const std::optional<float> v = value(index)) {
            ctx.port->uiSetParam(index, *v);
            wrote = true;
        }
    });
    repaint();
    return wrote;
}

} // namespace orrery::ui
