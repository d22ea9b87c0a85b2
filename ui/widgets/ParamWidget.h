#pragma once
// The base of every control that edits one parameter.
//
// A parameter widget never stores a flat index: it calls its index function again at every
// paint and mouse event, so a widget built once follows the edited part (and whatever else the
// function reads) with nothing but a repaint. It reads the plain value straight from the
// processor's ParamStore and writes only through EditorPort::uiSetParam. A drag is a Gesture
// on the parameter shown at its press: its moves write through that index, and only while the
// part (or the multi) still plays what it played at the press. A double-click is an input that
// spans time too, from its first press to the framework's double-click after the second release:
// its reset writes the parameter the first press named, while what that press named is still
// there. A right-click or ctrl-click opens the parameter context menu and changes nothing.
//
// Threads: message thread only; values are read without a lock while the audio thread may write
// them (a read sees the old or the new value).
#include "params/ParamDef.h"
#include "ui/context/DoubleClick.h"
#include "ui/context/Gesture.h"
#include "ui/context/UiContext.h"
#include "ui/widgets/PopupClick.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace orrery::ui {

class ParamWidget : public juce::Component, public juce::SettableTooltipClient {
public:
    // The flat index the widget edits now: the index function's result, or -1 when the function
    // is empty or yields an index outside the layout (the widget then edits nothing).
    int currentIndex() const;

    UiContext& ctx;
    std::function<int()> indexFn;

protected:
    ParamWidget(UiContext& context, std::function<int()> index);

    // The stored plain value and the definition of a valid index.
    float storedValue(int index) const;
    static const ParamDef& definition(int index);

    // The press rules every widget starts with: true when the widget must ignore the press (no
    // parameter, or a popup click, which opens the context menu here). A press that is an edit
    // may start a double-click: what its beginDrag names, the double-click names too.
    bool pressIsNotAnEdit(const juce::MouseEvent& e, int index);

    void write(int index, float plainValue) const;
    void gesture(int index, bool begin) const;

    // A drag of parameter `index` (the one shown at the press): named with what holds it
    // (UiContext::nameParam), the host's gesture begun on it. The second press of a double-click
    // drags what the first press named instead.
    void beginDrag(int index);
    // A move of the drag: `move` gets the index the press named, in one edit of the session, while
    // what the press named is still there; else the drag ends. True when it ran.
    bool dragMove(const std::function<void(int index)>& move);
    // The release: the host's gesture ends on the parameter it began on.
    void endDrag();
    bool dragRuns() const noexcept { return drag.running(); }

    // A double-click's reset: `value` (none: no reset for that parameter) of the parameter the
    // double-click's first press named, written in one edit of the session while the part (or the
    // multi) still plays what it played at that press, inside a host gesture on it; else nothing,
    // and the status line says why. True when it wrote.
    bool resetByDoubleClick(const std::function<std::optional<float>(int index)>& value);

private:
    Gesture drag { ctx };
    int dragIndex = -1;
    // The double-click, and the parameter its first press pressed; the clicks the framework
    // counted with the press being made.
    DoubleClick doubleClick { ctx };
    int firstClickIndex = -1;
    int pressClicks = 1;
};

} // namespace orrery::ui
