#pragma once
// The standalone program's window: the framework's (juce::StandaloneFilterWindow, whose holder
// plays the plug-in through the audio and MIDI devices and keeps its settings), with the options
// menu made here. The menu has the framework's four items and their ids:
// - "Audio/MIDI Settings..." runs as the framework runs it.
// - "Save current state..." proposes a file named after the program with the extension
//   kStateFileExtension, in the folder of the last state file (else the documents folder, else
//   the home folder), under a name no file there has yet. The name chosen becomes a file's as the
//   editor's saves make it (ui::saveChosenFile): trimmed, with the extension added, a name with
//   nothing left refused; a file of that name is replaced only after one question, and Cancel,
//   the user's own answer, saves nothing and tells nothing. A write that fails is told naming the
//   file and its folder.
// - "Load a saved state..." reads the chosen file itself: the path comes from a file chooser (one
//   that answers the file its "file:" box names, ui::FileChooserWindow), so it may name a FIFO (the
//   framework's whole-file read would wait for a writer for ever) or a file of any size (the
//   framework reads all of it). It is read only when it is a regular file
//   of at most kMaxStateFileBytes, and handed to the plug-in with the plug-in's verdict: anything
//   else, and a state the plug-in refuses, leaves the plug-in as it was, and the user is told why.
// - "Reset to default state" makes a new plug-in in its default state, as the framework does. The
//   new plug-in reads the user's folders again as it starts; what it set aside there was told when
//   the program started and is not told again.
// The last state file (the setting "lastStateFile", where the next chooser starts) is the last
// file a state was written to or loaded from: a file refused or not written leaves it as it was.
// The setting is outside text: a path no file system holds (not a full path, or 4,096 bytes or
// longer) names no file, and is never handed to the framework's path routines.
// A state file refused or not written is told in an alert, which stays until the user closes it
// (the editor's status line lets a message go after 6 s, and a long name can push the reason out
// of it), and on stderr with the file's whole path. A refusal names the file and says what it is
// in a user's words ("is empty", "is a Tessella state, not a Tessella FX Rack state"), as the
// plug-in's reader tells it.
//
// The window keeps within the user area of the display it is on. When it grows past that area (a
// zoom chosen in the editor, a size saved on a larger display, the editor's resize corner) the
// editor takes the largest size its own limits allow that fits, and the window is moved onto the
// display.
//
// StandaloneWindow.cpp is compiled where the framework's standalone header is compiled with the
// same plug-in settings: into every plug-in target, beside StandaloneApp.cpp (and into the tests
// of the window).
//
// Threads: the message thread.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace orrery::ui {
class FileChooserWindow;
}

namespace orrery::standalone {

// The largest state file the window reads: 16 MB, the largest state the instrument's own reader
// accepts (the rack's takes at most 4 MB), so no file either plug-in would take is refused. The
// states the plug-ins write are far smaller: the instrument with the eight largest factory
// patches on its parts writes 21 KB, and with every one of its 20,797 values away from its
// default 730 KB (samples are kept as paths, not in the state).
inline constexpr std::int64_t kMaxStateFileBytes = 16 << 20;

// The extension of the state files the window proposes (a file of any name loads).
inline constexpr const char* kStateFileExtension = ".orrstate";

class StandaloneWindow : public juce::StandaloneFilterWindow {
public:
    // The framework's window as its own program makes it: default colours, the default audio
    // device, no MIDI devices opened automatically; then kept within the display. The settings
    // outlive the window, which writes its position and audio setup into them as it closes.
    StandaloneWindow(const juce::String& programName, juce::PropertySet* settings);
    ~StandaloneWindow() override;

    // The options menu's items, with the framework's ids.
    enum MenuItem { audioSettings = 1, saveState = 2, loadState = 3, resetState = 4 };
    static juce::PopupMenu optionsMenu();
    // What choosing the item does (0, a dismissed menu, does nothing).
    void menuItemChosen(int item);

    // Hands the state in the file (a chooser's answer; an empty File is a cancelled chooser) to
    // the plug-in when it is a regular file of at most kMaxStateFileBytes, and then keeps the file
    // as the next chooser's starting place. Otherwise, or when the plug-in refuses the state, the
    // plug-in stays as it was and the refusal is told. True when the plug-in took the state.
    bool loadStateFrom(const juce::File& file);
    // Writes the plug-in's state to exactly this file (an empty File is a cancelled chooser) and
    // then keeps it as the next chooser's starting place; a failed write is told. True when the
    // file holds it.
    bool saveStateTo(const juce::File& file);

    // Shows the text in an alert of this title, which stays until the user closes it; whatever
    // the editor's status line shows stays as well.
    void tellUntilDismissed(const juce::String& title, const juce::String& text);

protected:
    enum class Choosing { stateToLoad, placeToSave };
    // Shows the options menu; `chosen` gets the chosen item's id (0 when dismissed).
    virtual void showOptionsMenu(juce::PopupMenu menu, std::function<void(int)> chosen);
    // Asks the user for a state file, starting at `proposed`; `answer` gets the file (an empty
    // File when cancelled).
    virtual void chooseStateFile(Choosing purpose, const juce::File& proposed,
                                 std::function<void(const juce::File&)> answer);

private:
    // The options button of the framework's title bar.
    void buttonClicked(juce::Button*) override;
    // The content follows the editor's size, and the window the content's.
    void childBoundsChanged(juce::Component* child) override;

    juce::AudioProcessorEditor* activeEditor() const;
    // The save chooser's answer (an empty File when cancelled) made a state file's name, asked
    // about when that file is there, and written (saveStateTo); a name refused is told.
    void saveChosenState(const juce::File& chosen);
    void keepAsLastStateFile(const juce::File& file);
    // Where a chooser starts: the last state file itself (to load) or a free name beside it (to
    // save).
    juce::File proposedStateFile(Choosing purpose) const;
    void tellAboutFile(const juce::String& title, const juce::String& text, const juce::File& file);
    void keepOnDisplay();

    // The state file chooser open now, if any: closed with the window, its answer then never runs.
    std::unique_ptr<ui::FileChooserWindow> stateChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StandaloneWindow)
};

} // namespace orrery::standalone
