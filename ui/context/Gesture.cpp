#include "ui/context/Gesture.h"

#include "engine/processor/EditorPort.h"
#include "ui/context/UiContext.h"

#include <algorithm>

namespace orrery::ui {

void Gesture::begin(const Named& named, const std::vector<int>& params)
{
    end();
    what = named;
    live = true;
    for (const int index : params)
        include(index);
}

void Gesture::include(int index)
{
    if (!live || index < 0 || std::find(touched.begin(), touched.end(), index) != touched.end())
        return;
    touched.push_back(index);
    if (ctx.port == nullptr)
        return;
    if (const int host = ctx.port->uiGestureBegin(index);
        host >= 0 && std::find(hostParams.begin(), hostParams.end(), host) == hostParams.end())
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
    touched.clear();
    std::vector<int> ending;
    ending.swap(hostParams);
    if (ctx.port != nullptr)
        for (const int host : ending)
            ctx.port->uiGestureEnd(host);
}

} // namespace orrery::ui
