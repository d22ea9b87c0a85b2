#pragma once
// Showing a folder in the desktop's file browser.
//
// On Linux the desktop's opener ("xdg-open", looked for on PATH) is started in a process of its
// own that this program does not wait for. A short-lived go-between, reaped at once, starts a
// watcher that belongs to the system from then on; the watcher starts the opener, waits for it and
// writes how it ended into a pipe. The message thread looks at that pipe from a timer, never
// waiting on it, for up to kOpenerWatchMs: an opener that ends with a non-zero status ("xdg-open"
// when it finds no method to open a folder) failed. One still running by then is taken to show
// the folder. Nothing of this program is left behind when the opener ends. Elsewhere the
// framework's reveal is used.
//
// Threads: message thread.
#include <juce_core/juce_core.h>

#include <functional>

namespace orrery::ui {

inline constexpr int kOpenerWatchMs = 20000;

// Starts the file browser on `folder`. `failed` runs when none could be started (no opener found,
// it would not run, or it ended with a non-zero status): at once, or later on the message thread.
void showInFileBrowser(const juce::File& folder, std::function<void()> failed);

} // namespace orrery::ui
