/*
 * Wraps a single edit in host gestures: they begin first, UiContext::actOn checks the name and
 * runs the edit, and the gestures that began are ended afterwards.
 */
#include "ui/context/InstantEdit.h"

#include "engine/processor/EditorPort.h"
#include "ui/context/UiContext.h"

#include <algorithm>

namespace orrery::ui {

bool editInGesture(UiContext& ctx, const Named& named, const juce::String& action, const juce::String& during,
                   const std::vector<int>& params, const std::function<void()>& act)
{
    if (ctx.port == nullptr)
        return ctx.actOn(named, action, during, act);
    // Begun on the host parameters bound now, each once, and ended on those same parameters.
    std::vector<int> hostParams;
    for (const int index : params)
        if (const int host = ctx.port->uiGestureBegin(index);
            host >= 0 && std::find(hostParams.begin(), hostParams.end(), host) == hostParams.end())
            hostParams.push_back(host);
    // Kept rather than returned at once, because the gestures begun above must end even when the
    // edit was refused.
    const bool made = ctx.actOn(named, action, during, act);
    for (const int host : hostParams)
        ctx.port->uiGestureEnd(host);
    return made;
}

} // namespace orrery::ui
