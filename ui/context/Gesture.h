#pragma once
// A drag, asked as a question: its press names what it edits (UiContext::namePart, nameParam,
// nameMapping: the part and the load it plays, the multi's load, a mapping of the MIDI-learn
// table), as it stands at the press's place among the session's changes (behind a restore that
// still reads its files, what that restore puts there), and begins the host's gesture on the host
// parameters bound to what it edits. Each move acts only while that is still there, checked and
// done in one edit of the session (UiContext::actOn). The drag ends the moment a restore, a
// program change or a load replaces it: at the editor's tick after that change applied
// (UiContext::endReplacedDrags), or at a move or the release that comes first. Then the host's
// gestures end on the host parameters they began on, the status line says why, and the remaining
// moves and the release do nothing.
//
// Threads: message thread only. The host hears of a gesture's begin and end with the session
// free. Destroyed while it runs (its widget went), it ends the host's gestures all the same.
#include "ui/context/Named.h"

#include <functional>
#include <vector>

namespace orrery::ui {

struct UiContext;

class Gesture {
public:
    explicit Gesture(UiContext& context) : ctx(context) {}
    ~Gesture() { finish({}); }
    Gesture(const Gesture&) = delete;
    Gesture& operator=(const Gesture&) = delete;

    // The press: `what` (named now) and the host's gesture begun on each of `params` (flat
    // indexes; those bound to no host parameter have none). A drag still running ends first.
    void begin(const Named& what, const std::vector<int>& params);
    // A move: `move` in one edit of the session while what the press named is still there; else
    // the drag ends (see above). True when it ran; false, doing nothing, once the drag has ended.
    bool move(const std::function<void()>& act);
    // A parameter the drag reaches after its press (a lane painted across steps): the host's
    // gesture begun on it too, once. Nothing once ended.
    void include(int index);
    // The release: the host's gestures end on the parameters they began on; when what the press
    // named was replaced since and nothing said so yet, the status line says why. Nothing once
    // ended.
    void end();

    bool running() const noexcept { return live; }
    // What the press named; a move that changed what it names (a mapping moved to another
    // controller) names the result here, for the moves after it.
    Named& named() noexcept { return what; }

private:
    friend struct UiContext;
    // The drag ends: the host's gestures end, with nothing held, and `why` (unless empty) goes to
    // the status line.
    void finish(const juce::String& why);

    UiContext& ctx;
    Named what;
    std::vector<int> touched;     // the flat indexes named so far
    std::vector<int> hostParams;  // the host parameters their gestures began on
    bool live = false;
};

} // namespace orrery::ui
