#pragma once
// The standalone program of each plug-in (built with JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP): the
// framework's standalone window around the plug-in, as the framework's own program runs it, with
// its settings kept by StandaloneSettings instead of the framework's properties file, whose
// reader is the framework's XML parser. StandaloneApp.cpp is compiled into every plug-in target
// (it needs the plug-in's name and version); only the standalone program links it.
//
// A settings file that could not be read is named on stderr and, where the plug-in's editor has
// a status line, there too. The window (StandaloneWindow) is the framework's with the project's
// options menu.
#include <juce_audio_processors/juce_audio_processors.h>

namespace orrery::standalone {

// Shows a message where the plug-in's editor shows its messages; false when the editor has no
// such place. Each plug-in's entry point defines it.
bool showNotice(juce::AudioProcessorEditor& editor, const juce::String& text);

} // namespace orrery::standalone
