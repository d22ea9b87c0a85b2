/*
 * Runs a drag from press to release, with every ending going through finish. A press registers the
 * drag in ctx.drags and opens host gestures, moves edit through the port, and finish removes the
 * drag, closes those gestures and reports a reason if there is one.
 */
#include "ui/context/Gesture.h"

#include "engine/processor/EditorPort.h"
#include "ui/context/UiContext.h"

#include <algorithm>

namespace orrery::ui {

void Gesture::begin(const Named& named, const std::vector<int>& params)
{
    finish({});
    what = named;
    live = true;
    ctx.drags.push_back(this);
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
    if (ctx.port == nullptr) {
        act();
        return true;
    }
    juce::String why;
    // The check fills `why` as it runs, so the words shown below come from the very check that
    // refused the move.
    if (ctx.port->editIfStill([&] { return (why = ctx.dragEndWords(what, true)).isEmpty(); }, act))
        return true;
    finish(why);
    return false;
}

void Gesture::end()
{
    if (!live)
        return;
    juce::String why;
    if (ctx.port != nullptr) {
        // The inner scope frees the session before finish tells the host that its gestures end.
        const auto edit = ctx.port->editSession();
        why = ctx.dragEndWords(what, false);
    }
    finish(why);
}

void Gesture::finish(const juce::String& why)
{
    // Nothing to end: the context is left untouched, as it may be gone already when a widget
    // outlives it.
    if (!live && hostParams.empty() && why.isEmpty())
        return;
    if (live)
        std::erase(ctx.drags, this);
    live = false;
    touched.clear();
    // Emptied before the host is called, so a nested finish finds nothing left to end twice.
    std::vector<int> ending;
    ending.swap(hostParams);
    if (ctx.port != nullptr)
        for (const int host : ending)
            ctx.port->uiGestureEnd(host);
    if (why.isNotEmpty() && ctx.notify)
        ctx.notify(why);
}

} // namespace orrery::ui
