// The plug-in entry point: every format wrapper asks this function for a new processor.
#include "plugin/standalone/StandaloneApp.h"
#include "rack/FxRackProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new orrery::FxRackProcessor();
}

// The rack's editor has no status line: the standalone program's notices go to stderr only, and
// a state file it refuses to an alert as well.
bool orrery::standalone::showNotice(juce::AudioProcessorEditor&, const juce::String&)
{
    return false;
}
