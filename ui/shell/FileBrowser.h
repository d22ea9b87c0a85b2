#pragma once
// Showing a folder in the desktop's file browser.
//
// On Linux the desktop's opener ("xdg-open", looked for on PATH) is started in a process of its
// own that this program does not wait for: it is started through a short-lived go-between,
// which is reaped at once, so the opener (which may last as long as the browser window) belongs
// to the system and nothing is left behind when it ends. Elsewhere the framework's reveal is used.
//
// Threads: message thread (it waits for the go-between, which ends as soon as the opener has
// started or failed to).
#include <juce_core/juce_core.h>

namespace orrery::ui {

// False when no file browser could be started (no opener found, or it would not run).
bool showInFileBrowser(const juce::File& folder);

} // namespace orrery::ui
