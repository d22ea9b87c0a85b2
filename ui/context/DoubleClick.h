#pragma once
// A double-click, an input that spans time: from its first press to the double-click the
// framework sends after its second release. Its first press names what the double-click edits, as
// a drag's press does (UiContext::namePart, nameParam, nameMapping). Its second press goes on with
// that (the drag it starts moves only while that is still there), and its edit at the double-click
// acts only on that, inside the host's gesture on every host parameter it writes (editInGesture),
// or not at all, the status line saying why ("Not reset: Part 3 changed during the double-click").
//
// Both presses must be taken by one widget: the framework counts the clicks at a place on the
// screen, whatever is under the pointer by the second. A second press on a widget that did not
// take the first (the editor showed another page, or made the widget again, between the clicks)
// makes no double-click there; when what the first press named was replaced since, or a change
// that arrived since still runs, that press does nothing at all and the double-click says why. A
// press the framework counts as a second one seconds after the latest first press had its first
// on something else (a tab, a menu's item): it is a press of its own.
//
// Threads: message thread only. The latest first press is the context's (UiContext), one for the
// whole editor, as there is one pointer.
#include "ui/context/Named.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace orrery::ui {

struct UiContext;

class DoubleClick {
public:
    explicit DoubleClick(UiContext& context) : ctx(context) {}
    DoubleClick(const DoubleClick&) = delete;
    DoubleClick& operator=(const DoubleClick&) = delete;

    enum class Press {
        first,    // a press of its own: it names what `now` named
        second,   // the second press of a double-click whose first press this widget took
        refused   // a second press whose first, on another widget, named what was replaced since (or
                  // may yet be): the status line has said why
    };
    // A press of the widget that edits (no popup click), the framework's count of clicks with it.
    // A first press names what `now` names now, and `action` is its double-click's edit in the
    // status line's words ("reset"). The press then edits what named() names; a refused one edits
    // nothing.
    Press press(int clicks, const juce::String& action, const std::function<Named()>& now);
    // What the latest press names (empty after a refused press).
    const Named& named() const noexcept { return what; }
    // A drag of the press changed what it names (a mapping moved to other bounds): the double-click
    // names the result.
    void follow(const Named& moved);

    // The double-click's edit: `act` in one edit of the session while what its first press named is
    // still there, inside the host's gesture on the host parameter bound to each of `params`; else
    // nothing, and the status line says why. Nothing either when the widget took no first press of
    // this double-click, or its second press was refused (which said why). True when it ran.
    bool edit(const std::vector<int>& params, const std::function<void()>& act);

private:
    bool holdsLatest() const;

    UiContext& ctx;
    std::uint64_t firstPress = 0;  // the number of the first press this widget took (0: none)
    Named what;
    Press last = Press::first;
};

} // namespace orrery::ui
