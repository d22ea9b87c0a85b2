#pragma once
// The lane editor of the arpeggiator's 32-step pattern on the ARP page: one column per step and
// six lanes, STEP (a click sets the pattern length), VELOCITY (draw a line), TYPE (cycle the
// step type), RATCHET (drag up and down or click to cycle), SLIDE (paint on or off) and
// TRANSPOSE (drag up and down). It also shows the groove timing of a matched groove, the end of
// the pattern and the running step's highlight, which the ARP page animates.
//
// In:   the edited part's arpeggiator parameters, read at every paint and event.
// Out:  writes through EditorPort::uiSetParam; one host gesture per touched parameter and
//       press; the step menus through the context. A press and its drag edit the part shown at
//       the press, and end once a restore, a program change or a load has replaced what it plays;
//       a double-click (velocity, ratchet, transpose: the default) resets the step its first press
//       pressed, in that part, while it plays what it played then.
// Threads: message thread.
#include "ui/context/DoubleClick.h"
#include "ui/context/Gesture.h"
#include "ui/context/UiContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::ui {

class StepEditor : public juce::Component, public juce::TooltipClient {
public:
    static constexpr int kNumSteps = 32;
    enum Lane { stepLane = 0, velocityLane, typeLane, ratchetLane, slideLane, transposeLane, kNumLanes };
    // Fields of a step (arpeggiator index 18 + 5 s + field).
    enum Field { typeField = 0, velocityField, ratchetField, slideField, transposeField, kNumFields };

    // The names of the eight step types, in value order.
    static const char* const kStepTypeNames[8];

    explicit StepEditor(UiContext& context);
    ~StepEditor() override;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;

    // The tooltip for a point of the editor; empty outside the lanes.
    juce::String tooltipAt(juce::Point<int> at) const;
    void showTypeMenu(int step);
    void showTransposeMenu(int step);

    // Flat index of arpeggiator parameter a of the edited part (-1 without a processor), of a
    // step's field, and the stored value (0 for an index below 0).
    int arpIndex(int a) const;
    int stepIndex(int step, int field) const;
    float value(int index) const;

    struct Hit {
        int lane = -1;
        int step = -1;
    };
    Hit hitTest(juce::Point<float> at) const;
    // Step s's cell in a lane: its column inset 2 px left and right and 3 px top and bottom.
    juce::Rectangle<float> cellOf(int step, int lane) const;

    UiContext& ctx;
    juce::Rectangle<int> lanes[kNumLanes];
    juce::Rectangle<int> labelColumn, grid;
    float stepWidth = 1.0f;
    int activeLane = -1;
    int hoveredLane = -1, hoveredStep = -1;
    int pressedStep = 0;
    int lastVelocityStep = 0;
    float lastVelocityValue = 0.0f;
    float pressValue = 0.0f;
    bool paintState = false;
    bool moved = false;
    int dragPart = 0;  // the part the press edits
    Gesture drag { ctx };
    // A double-click resets the step its first press pressed in the part that press named.
    DoubleClick doubleClick { ctx };
    Hit firstHit;

    // Written by the ARP page's tick.
    float highlight[kNumSteps] {};
    int lastStepSeen = -1;
    int unchangedTicks = 1000;

private:
    void write(int index, float v) const;
    // The flat index of a step's field of the part the press named.
    int pressedIndex(int step, int field) const;
    int pressedArpIndex(int a) const;
    void touch(int index);  // the host's gesture begun on the index too, once per press
    // `act` while the part the press named still plays what it played then; else the drag ends.
    bool edit(const std::function<void()>& act);
    float velocityAt(float y) const;
    void paintStep(juce::Graphics& g, int s, int length, int groove) const;
};

} // namespace orrery::ui
