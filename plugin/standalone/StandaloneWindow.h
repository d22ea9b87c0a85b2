#pragma once
// The standalone program's window: the framework's (juce::StandaloneFilterWindow, whose holder
// plays the plug-in through the audio and MIDI devices and keeps its settings), with the options
// menu made here. The menu has the framework's four items and their ids; three run as the
// framework runs them. "Load a saved state..." reads the chosen file itself: the path comes from a
// file chooser, so it may name a FIFO (the framework's whole-file read would wait for a writer for
// ever) or a file of any size (the framework reads all of it). It is read only when it is a
// regular file of at most kMaxStateFileBytes; anything else is refused at once, the plug-in keeps
// its state, and the user is told why.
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

namespace orrery::standalone {

// The largest state file the window reads: 16 MB, the largest state the instrument's own reader
// accepts (the rack's takes at most 4 MB), so no file either plug-in would take is refused. The
// states the plug-ins write are far smaller: the instrument with the eight largest factory
// patches on its parts writes 21 KB, and with every one of its 20,797 values away from its
// default 730 KB (samples are kept as paths, not in the state).
inline constexpr std::int64_t kMaxStateFileBytes = 16 << 20;

class StandaloneWindow : public juce::StandaloneFilterWindow {
public:
    // The framework's window as its own program makes it: default colours, the default audio
    // device, no MIDI devices opened automatically. The settings outlive the window, which writes
    // its position and audio setup into them as it closes.
    StandaloneWindow(const juce::String& programName, juce::PropertySet* settings);

    // The options menu's items, with the framework's ids.
    enum MenuItem { audioSettings = 1, saveState = 2, loadState = 3, resetState = 4 };
    static juce::PopupMenu optionsMenu();
    // What choosing the item does (0, a dismissed menu, does nothing).
    void menuItemChosen(int item);

    // Hands the state in the file (a chooser's answer; an empty File is a cancelled chooser) to
    // the plug-in when it is a regular file of at most kMaxStateFileBytes, and keeps the file as
    // the next chooser's starting place. Otherwise nothing is read and the refusal is told: on
    // stderr, and in the editor's status line, or in an alert when the editor has none. True when
    // the plug-in was handed the file's bytes (its own reader then judges them).
    bool loadStateFrom(const juce::File& file);

protected:
    // Shows the options menu; `chosen` gets the chosen item's id (0 when dismissed).
    virtual void showOptionsMenu(juce::PopupMenu menu, std::function<void(int)> chosen);
    // Asks the user for a state file to load; `answer` gets it (an empty File when cancelled).
    virtual void chooseStateFile(std::function<void(const juce::File&)> answer);

private:
    // The options button of the framework's title bar.
    void buttonClicked(juce::Button*) override;
    void tellRefusal(const juce::String& text, const juce::File& file);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StandaloneWindow)
};

} // namespace orrery::standalone
