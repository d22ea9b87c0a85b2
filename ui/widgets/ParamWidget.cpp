#include "ui/widgets/ParamWidget.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"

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
    if (index < 0)
        return true;
    if (isPopupClick(e.mods)) {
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
    dragIndex = index;
    drag.begin(ctx.nameParam(index), { index });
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

} // namespace orrery::ui
