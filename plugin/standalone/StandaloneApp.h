#pragma once
// The standalone program of each plug-in (built with JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP): the
// framework's standalone window around the plug-in, as the framework's own program runs it, with
// its settings kept by StandaloneSettings instead of the framework's properties file, whose
// reader is the framework's XML parser. StandaloneApp.cpp is compiled into every plug-in target
// (it needs the plug-in's name and version); only the standalone program links it.
//
// Its start (ProgramStart.h) tells a settings file that could not be read until the user closes
// the alert. The window (StandaloneWindow) is the framework's with the project's options menu.
//
// The window needs two things of the plug-in that the framework's processor interface does not
// give; each plug-in's entry point defines them.
#include <juce_audio_processors/juce_audio_processors.h>

namespace orrery::standalone {

// Shows a message where the plug-in's editor shows its messages (an empty text clears it); false
// when the editor has no such place.
bool showNotice(juce::AudioProcessorEditor& editor, const juce::String& text);

// Hands the plug-in a saved state as a host's restore does, with the plug-in's verdict: false,
// the plug-in unchanged and `error` saying why, when it refuses the state. The reason is said of
// the state in a user's words, to follow the file's name: "is empty", "is a Tessella state, not a
// Tessella FX Rack state".
bool restoreState(juce::AudioProcessor& processor, const juce::MemoryBlock& state, juce::String& error);

} // namespace orrery::standalone
