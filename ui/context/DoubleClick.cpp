#include "ui/context/DoubleClick.h"

#include "engine/processor/EditorPort.h"
#include "ui/context/InstantEdit.h"
#include "ui/context/UiContext.h"

#include <utility>

namespace orrery::ui {

namespace {

constexpr const char* kDuring = "during the double-click";
// A first press older than this is of no double-click now: the framework counts two clicks only
// within its double-click time (400 ms), so a press that counts two clicks long after the latest
// first press had its first on something else (a tab, a menu item), not on what that one named.
constexpr juce::uint32 kFirstPressLivesMs = 4000;

} // namespace

bool DoubleClick::holdsLatest() const
{
    return firstPress != 0 && firstPress == ctx.firstPresses;
}

DoubleClick::Press DoubleClick::press(int clicks, const juce::String& action, const std::function<Named()>& now)
{
    const juce::uint32 ms = juce::Time::getMillisecondCounter();
    const bool second = clicks >= 2 && ctx.firstPresses != 0 && ms - ctx.firstPressMs < kFirstPressLivesMs;
    if (second && holdsLatest()) {
        what = ctx.firstPressNamed;
        return last = Press::second;
    }
    // A second press here whose first another widget took: nothing, once what that one named is
    // gone or may yet go, and the status line says why at once; else a press of its own.
    if (second && ctx.firstPressNamed.kind != Named::Kind::nothing && ctx.port != nullptr) {
        bool gone = false;
        {
            const auto edit = ctx.port->editSession();
            gone = !ctx.stillNamed(ctx.firstPressNamed, ctx.firstPressAction, kDuring);
        }
        if (gone) {
            firstPress = 0;
            what = {};
            return last = Press::refused;
        }
    }
    what = now();
    firstPress = ++ctx.firstPresses;
    ctx.firstPressNamed = what;
    ctx.firstPressAction = action;
    ctx.firstPressMs = ms;
    return last = Press::first;
}

void DoubleClick::follow(const Named& moved)
{
    what = moved;
    if (holdsLatest())
        ctx.firstPressNamed = moved;
}

bool DoubleClick::edit(const std::vector<int>& params, const std::function<void()>& act)
{
    // A refused press has said why; a first press alone makes no double-click.
    if (std::exchange(last, Press::first) != Press::second || !holdsLatest())
        return false;
    return editInGesture(ctx, what, ctx.firstPressAction, kDuring, params, act);
}

} // namespace orrery::ui
