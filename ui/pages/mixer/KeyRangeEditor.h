#pragma once
// The key-range editor of the MIXER page: a row per part with its key range as a bar over a
// 128-key keyboard (notes 0..127), and the keyboard itself with the held notes lit.
//
// Drag a bar end to move that end, the bar to move the whole range; a press beside a bar moves
// the nearer end there. Double-click sets the full range of the row its first click pressed;
// right-click offers presets. A press on a part's row also makes it the edited part. Edits "Key
// Low" and "Key High" of each part; a drag, and a double-click, end once a restore or a multi load
// has replaced the key ranges its press found.
#include "ui/context/DoubleClick.h"
#include "ui/context/Gesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace orrery::ui {

struct UiContext;

// "C-2" for note 0, "B2" for 59, "C3" for 60, "G8" for 127 (sharps for the black keys).
juce::String noteName(int note);

class KeyRangeEditor : public juce::Component, public juce::SettableTooltipClient {
public:
    explicit KeyRangeEditor(UiContext& ctx);

    // Index of a note's white key within its octave (C 0 .. B 6).
    static int whiteIndex(int noteInOctave);
    float whiteWidth() const;
    float keyLeft(int note) const;
    float keyWidth(int note) const;
    // The note whose key centre is nearest to x (the lower one on a tie).
    int noteAt(float x) const;
    float rowHeight() const;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    // Sets the dragged part's range from the mouse position.
    void apply(const juce::MouseEvent& e);
    // A preset of the right-click menu (1 full, 2 lower half, 3 upper half, 4 split at the last
    // played note) for part p.
    void applyPreset(int item, int part);

    UiContext& ctx;
    int dragPart = -1;
    int loParam = -1;
    int hiParam = -1;
    int startLo = 0;
    int startHi = 127;
    int grabNote = 0;
    int dragMode = 2;  // 0 low end, 1 high end, 2 whole bar
    std::array<bool, 128> held {};
    Gesture drag { ctx };
    DoubleClick doubleClick { ctx };
    int pressedRow = 0;  // the row the double-click's first press pressed

private:
    bool inRows(float y) const;
    int rowAt(float y) const;
    int keyLow(int part) const;
    int keyHigh(int part) const;
};

} // namespace orrery::ui
