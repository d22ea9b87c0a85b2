#pragma once
// Draws and edits one of a layer's three envelopes (amp, filter, mod) on a square-root time axis,
// which gives the start of the envelope more room.
//
// ADSR mode: three handles, the attack peak (drags the attack time), the decay end (decay time
// and sustain level) and the release end (release time); a double-click switches the envelope to
// breakpoint mode. Breakpoint mode: one handle per point (drags the point's segment time and
// level; the first point moves only vertically; later points keep their own durations and move
// along); a double-click inserts a point there (16 at most) without moving the later ones in
// time; a right-click on a point offers "Delete Point", "Set Loop Start Here", "Set Loop End Here"
// and "Clear Loop".
//
// The hint ("drag handles", or what double- and right-clicks do) reads in a free corner of the
// picture and is left out where the curve leaves it no room.
//
// While a handle is dragged the time axis keeps the length it had at the press, so the handle
// stays under the pointer even where the axis would grow with the value being dragged; it is
// rescaled when the drag ends. A drag edits its parameters inside one host gesture each, on the
// envelope shown at its press, and ends as soon as that part's load has been replaced; a
// double-click acts on the envelope its first press showed, while that load plays, inside the
// host's gestures on what it writes.
//
// Construct with the context and the layer (0..3); the owner sets `envelope` (0..2) and repaints.
// No copy of the envelope is kept: every paint and gesture reads the stored values of the edited
// part, and every edit is written at once.
#include "ui/context/DoubleClick.h"
#include "ui/context/Gesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orrery::ui {

struct UiContext;

class EnvelopeView : public juce::Component {
public:
    EnvelopeView(UiContext& ctx, int layer);

    // The length of the time axis in seconds for the values stored now.
    float totalTime() const;
    // The handle positions paint and the hit test use (ADSR: attack peak, decay end, release end;
    // breakpoint mode: one per point).
    std::vector<juce::Point<float>> handles() const;
    // The curve paint strokes.
    juce::Path curve() const;
    bool breakpointMode() const;
    // The hint of the mode shown, and where it goes: the first place along the top (from the
    // right) or else along the bottom where no curve, handle or release marker runs. Between
    // breakpoints its two halves may stack on two lines. No lines and an empty area when there is
    // no such place or the view is too narrow for the text.
    struct Hint {
        juce::StringArray lines;
        juce::Rectangle<float> area;
    };
    Hint hint() const;
    // The stored point count, clamped to 2..16.
    int pointCount() const;

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

    // What the point menu's item does (1 delete, 2 loop start, 3 loop end, 4 clear loop) for the
    // point of the envelope whose first parameter is `at` (the one shown when the menu opened).
    void applyPointMenu(int item, int point, int at);

    UiContext& ctx;
    const int layer;
    int envelope = 0;
    int dragIndex = -1;

private:
    int base() const;  // flat index of the envelope's first parameter, -1 when there is none
    float value(int offset) const;
    void write(int offset, float v) const;

    // Time axis under an explicit length.
    float xOfTime(float t, float total) const;
    float timeOfX(float x, float total) const;
    float yOfLevel(float level) const;
    float levelOfY(float y) const;
    float plateau(float total) const;
    static juce::Font hintFont();
    // The x of the line that marks the held note between breakpoints (before the last segment).
    float releaseMarkerX(const std::vector<juce::Point<float>>& points) const;
    std::vector<juce::Point<float>> handlesFor(float total) const;
    juce::Path curveFor(float total) const;

    // The drag's frozen axis, the envelope it edits (its first parameter, as base()) and its mode
    // at the press, and the gesture that holds them.
    float dragTotal = 1.0f;
    int dragBase = -1;
    bool dragBreakpoints = false;
    Gesture drag { ctx };
    // The double-click, and the envelope (its first parameter) and mode its first press showed.
    DoubleClick doubleClick { ctx };
    int firstBase = -1;
    bool firstBreakpoints = false;
};

} // namespace orrery::ui
