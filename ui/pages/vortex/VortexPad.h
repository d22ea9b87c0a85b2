#pragma once
// The disc of the VORTEX page: the Vortex point of the edited part, dragged with the mouse
// inside the unit disc, flung on with "Inertia" when released while moving (bouncing off the
// rim), centred by a double-click (the point its first press named, while that part plays what
// it played then). It also records motion: armed from the page's RECORD button,
// the next drag and the fling after it are sampled at 30 points a second into the part's path
// parameters (at most 128 points), then playback starts and the engine plays the loop; the pad
// then shows the position the engine publishes. A recording is an input that spans time, bound as
// a drag is: its start names the part shown and the load it plays; it samples and commits (at the
// release or by STOP REC) only into that part while it plays that load, and ends, writing
// nothing, at the first tick that finds that load gone (the status line says why).
//
// In:   "Vortex X"/"Vortex Y", "Inertia", "Play Motion", "Path Length" and the path points of
//       the edited part; the part's published Vortex position.
// Out:  writes through EditorPort::uiSetParam; the drag and the fling after it are one
//       host gesture on X and Y of the part shown at the press, and end once a restore, a
//       program change or a load has replaced what that part plays.
// Threads: message thread. The page drives the time-based steps (fling, recording, shown
//       position) from its 30 Hz tick.
#include "ui/context/DoubleClick.h"
#include "ui/context/Gesture.h"
#include "ui/context/UiContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace orrery::ui {

class VortexPad : public juce::Component, public juce::SettableTooltipClient {
public:
    enum RecordState { idle = 0, armed = 1, recording = 2 };
    static constexpr int kMaxPoints = 128;
    static constexpr float kPointsPerSecond = 30.0f;
    static constexpr int kHistory = 8;
    static constexpr int kTrail = 18;

    explicit VortexPad(UiContext& context);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // Ends a recording and writes it to the path of the part it named (two points at least), then
    // starts playback; writes nothing when that part plays another load now (the status line says
    // why).
    void finishRecording();
    // Drops the drag, the fling, an unfinished recording (not committed) and the trail, and
    // closes an open gesture. An armed recorder stays armed.
    void reset();
    // Changes the record state: blink counter 0, the state callback, a repaint.
    void setRecordState(int state);

    // The steps of one page tick, in this order; dt in seconds.
    void flingStep(double dt);
    void recordingStep(double dt);
    void showStep();

    // Seconds on the clock the pad measures pointer speed and ticks with.
    double now() const;

    std::function<void(const juce::String&)> onStatus;  // a message for the status line
    std::function<void()> onStateChange;                 // after every change of the record state
    // The clock; the high-resolution clock unless replaced (tests).
    std::function<double()> clock;

    UiContext& ctx;
    juce::Point<float> centre;
    float shownX = 0.0f, shownY = 0.0f;  // Vortex units
    float velX = 0.0f, velY = 0.0f;      // fling velocity, units per second
    float radius = 100.0f;               // pixels
    bool dragging = false;
    bool flinging = false;
    bool gestureOpen = false;
    int gestureIndices[2] { -1, -1 };  // X and Y as they were when the gesture began
    Gesture drag { ctx };
    DoubleClick doubleClick { ctx };  // a double-click centres the point its first press named
    double lastStepTime = 0.0;

    struct Sample {
        float x = 0.0f, y = 0.0f;
        double time = 0.0;
    };
    int historyCount = 0;
    Sample history[kHistory];

    int recordState = idle;
    Named recordingOf;  // what the recording's start named
    std::vector<juce::Point<float>> recorded;
    float recordAccumulator = 0.0f;
    int blinkCounter = 0;

    float trail[kTrail][2] {};
    int trailHead = 0;
    int trailLength = 0;

    // Flat index of Vortex parameter i of the edited part (-1 without a processor), and its value.
    int param(int i) const;
    float read(int i) const;
    void write(int i, float value) const;
    // Flat index of Vortex parameter i of the part the recording named.
    int recordParam(int i) const;

private:
    juce::Point<float> toUnits(juce::Point<float> pixel) const;
    juce::Point<float> toPixels(float x, float y) const;
    void setPointFromMouse(juce::Point<float> pixel);
    // The recording ends uncommitted, with the drag and the fling that made it.
    void dropRecording();
    // X and Y of the gesture's part, while it plays what it played at the press; else the drag
    // and the fling end.
    void movePoint(float x, float y);
    void addHistorySample();
    // The drag's gesture on X and Y of the part `named` names.
    void openGesture(const Named& named);
    void closeGesture();
    // The shown position: the parameters' point, or the engine's during playback (not dragged).
    juce::Point<float> shownTarget() const;
    bool playing() const;
};

} // namespace orrery::ui
