#pragma once
// The framework's alert windows (message boxes, OK/Cancel questions) open as windows of their own
// on the desktop, out of reach of the editor that asked for them; programs that look at them find
// them here, and what they show. Needs an X display, as the windows do.
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orrery::test {

// The alert window open on the desktop (the last one opened, when there are several), or null.
juce::AlertWindow* openAlertWindow();

// What an alert shows above its buttons, as it draws itself: the bounds of its icon (its strongly
// coloured pixels, which neither the text nor the background has), where its light text starts
// (-1 when it shows none), and whether it paints its four corners (an opaque window shows whatever
// was on screen where it leaves pixels unpainted), and the lines of its text.
struct AlertPicture {
    juce::Rectangle<int> icon;
    int textLeft = -1;
    bool paintsItsCorners = false;
    // The lines of its text, top to bottom: each run of rows with text in them, as far as the text
    // reaches left and right.
    std::vector<juce::Rectangle<int>> textLines;
};
AlertPicture pictureOf(juce::AlertWindow& alert);

} // namespace orrery::test
