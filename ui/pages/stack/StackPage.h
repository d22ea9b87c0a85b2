#pragma once
// The STACK page: how the eight parts split and layer the keyboard. One row per part shows a bar
// for its key range, velocity range or mod-wheel crossfade window on a 0..127 scale: drag an end
// to move it, drag the bar to move the whole range, double-click for the full range. "SPLIT
// MODE" lets every part take MIDI from any channel, so the ranges alone decide who plays. In
// the notes view a 128-key strip shows the keys held, and the last played note is marked across
// the rows, so it shows which parts a note reaches.
#include "ui/context/DoubleClick.h"
#include "ui/context/Gesture.h"
#include "ui/pagekit/MenuComboBox.h"
#include "ui/shell/Page.h"
#include "ui/widgets/Toggle.h"

#include <array>
#include <string>

namespace orrery::ui {

class StackLanes : public juce::Component {
public:
    enum View { notes = 0, velocity = 1, modWheel = 2 };

    explicit StackLanes(UiContext& ctx);
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    // Repaints what has changed since the last call: the bars, names and last note, or the held
    // keys of the key strip.
    void update();

    // The flat indices of part p's low and high values in the current view.
    int lowParam(int part) const;
    int highParam(int part) const;
    float rowAreaHeight() const;
    // The part whose row contains y, or -1.
    int partAt(float y) const;

    UiContext* context;
    int view = notes;
    int drag = -1;  // part * 3 + (0 low end, 1 high end, 2 whole bar); -1 nothing
    float dragLow = 0.0f, dragHigh = 0.0f;
    Gesture gesture { *context };  // the drag's, from press to release
    // A double-click gives the row its first press pressed the full range, while the multi plays
    // what it played at that press.
    DoubleClick doubleClick { *context };
    int firstPart = 0;

private:
    // What the lanes showed at the last update.
    struct Shown {
        std::array<float, 8> low {}, high {};
        std::array<std::string, 8> names;
        int lastNote = -2;
        std::array<bool, 128> held {};
    };

    float value(int index) const;
    void set(int index, float v) const;
    Shown readShown() const;

    Shown shown;
};

class StackPage : public Page {
public:
    explicit StackPage(UiContext& ctx);

    void paint(juce::Graphics&) override;
    void resized() override;
    void tick() override;

    // "C3" for note 60, "-" before the first note.
    static juce::String noteName(int note);
    // "C4  (72)", or "-" before the first note.
    juce::String lastNoteText() const;

    Toggle splitModeToggle;
    StackLanes lanes;
    pagekit::MenuComboBox viewBox;
    juce::Rectangle<int> lastNoteArea;
    int shownLastNote = -2;
};

} // namespace orrery::ui
