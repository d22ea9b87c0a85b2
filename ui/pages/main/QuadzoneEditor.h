#pragma once
// The zone mix editor: each layer of the edited part as a lane, its zone on the current axis
// (Zone Mix Fader, note number or velocity, chosen by "Zone Mix Mode") drawn as a trapezoid over a
// 0..127 scale with the corners In, Full, End and Out.
//
// A press within 14 pixels of a corner of the lane under the pointer picks that corner (the
// nearest; on equal distance the lower corner, then the upper lane); dragging puts it at the
// pointer's position on the scale, kept between its neighbours. Where several corners of a lane
// sit on one value, the first movement decides which of them moves: right takes the highest,
// left the lowest, so a zone's coinciding corners can always be pulled apart. A double-click on a
// lane gives the layer the full range (0, 0, 127, 127): the lane, part and axis its first press
// pressed, while that part plays what it played then.
//
// Nothing is kept but the picked corner: values are read from the parameter store at every paint
// and written through EditorPort::uiSetParam, one write per changed corner, inside the host's
// gesture on that corner. A drag edits the part and the axis shown at its press and ends once a
// restore, a program change or a load has replaced what the part plays.
#include "ui/context/DoubleClick.h"
#include "ui/context/Gesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::ui {

struct UiContext;

class QuadzoneEditor : public juce::Component {
public:
    static constexpr int kPickRadius = 14;

    explicit QuadzoneEditor(UiContext& ctx);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    // The axis now (0 Fader, 1 Notes, 2 Velocity), clamped.
    int axis() const;
    // The flat index and stored value of corner k (0 In .. 3 Out) of a layer on the current axis.
    int cornerIndex(int layer, int k) const;
    static int cornerIndexOf(int part, int onAxis, int layer, int k);
    float corner(int layer, int k) const;
    // Geometry: the x of a scale value, and a lane's rectangle.
    float xOf(float v) const;
    juce::Rectangle<float> laneRect(int layer) const;
    // The scale labels at 0, 16, .., 112, 127: note names (C3 = 60) on the Notes axis, else numbers.
    juce::StringArray scaleLabels() const;
    static juce::String noteName(int note);

    UiContext& ctx;
    int dragCorner = -1;  // layer * 4 + corner; -1 when the press picked nothing

private:
    bool insideScale(float px) const;
    // The part whose zones show: the one a running drag edits, else the edited part.
    int shownPart() const;
    // Whether the pick may still move to a coinciding corner (until the first movement).
    bool choosingAmongEqual = false;
    int dragPart = 0;
    int dragAxis = 0;  // the axis shown at the press, which the drag edits to its end
    Gesture drag { ctx };
    // The double-click, and the axis and the lane (-1: none) its first press pressed.
    DoubleClick doubleClick { ctx };
    int firstAxis = 0;
    int firstLane = -1;
};

} // namespace orrery::ui
