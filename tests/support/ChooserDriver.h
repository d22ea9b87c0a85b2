#pragma once
// The framework's file chooser window, open on a (virtual) display, driven as a user drives it:
// mouse presses and releases and key presses go in through the window's peer, where the display's
// own events arrive, so the framework moves the keyboard focus with a click and hands each event
// to the component under the mouse or holding the focus, as it does for a user.
#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::test {

class ChooserDriver {
public:
    // The chooser window open now (the dialog in front), or null.
    static juce::FileChooserDialogBox* openChooser();

    explicit ChooserDriver(juce::FileChooserDialogBox& chooser);

    juce::FileBrowserComponent& browser() const { return *browserComponent; }
    // The "file:" box.
    juce::TextEditor& fileBox() const { return *nameBox; }
    // The dialog's button with this text ("Open", "Save", "Cancel"), or null.
    juce::TextButton* button(const juce::String& text) const;

    // Runs the message loop until the list shows the file (the folder is read on a thread of its
    // own); false when it never does. Then the file's row, scrolled into view.
    bool waitForRow(const juce::File& file) const;
    juce::Component* row(const juce::File& file) const;

    // A click of the left button at the component's centre (two for a double click), on any
    // window; what it starts runs once the message loop delivers what it posted (dispatchPosted).
    static void click(juce::Component& target, int clicks = 1);
    void pressKey(const juce::KeyPress& key) const;
    // Clicks the file's row until the list has the keyboard (see typeName).
    void pickRow(const juce::File& file) const;
    // Clicks into the "file:" box, selects all it holds and types `text`, key by key, until the
    // dialog has taken in the change.
    void typeName(const juce::String& text) const;

private:
    juce::FileChooserDialogBox& box;
    juce::FileBrowserComponent* browserComponent = nullptr;
    juce::TextEditor* nameBox = nullptr;
};

} // namespace orrery::test
