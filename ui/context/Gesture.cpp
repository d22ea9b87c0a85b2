#include "ui/context/Gesture.h"

#include "engine/processor/EditorPort.h"
#include "ui/context/UiContext.h"

namespace orrery::ui {

void Gesture::begin(const Named& named, const std::vector<int>& params)
{
    end();
    what = named;
    live = true;
    if (ctx.port == nullptr)
        return;
    for (const int index : params)
        if (const int host = ctx.port->uiGestureBegin(index); host >= 0)
            hostParams.push_back(host);
}

bool Gesture::move(const std::function<void()>& act)
{
    if (!live)
        return false;
    if (ctx.actOn(what, "changed", "during the drag", act))
        return true;
    end();
    return false;
}

void Gesture::end()
{
    live = false;
    std::vector<int> ending;
    ending.swap(hostParams);
    if (ctx.port != nullptr)
        for (const int host : ending)
            ctx.port->uiGestureEnd(host);
}

} // namespace orrery::ui
