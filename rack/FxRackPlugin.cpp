// The plug-in entry point: every format wrapper asks this function for a new processor.
#include "engine/terminal/StderrLine.h"
#include "plugin/standalone/StandaloneApp.h"
#include "rack/FxRackProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    orrery::sendFrameworkLogToStderrLines();
    return new orrery::FxRackProcessor();
}

// The rack's editor has no status line: the standalone program's notices go to an alert.
bool orrery::standalone::showNotice(juce::AudioProcessorEditor&, const juce::String&)
{
    return false;
}

bool orrery::standalone::restoreState(juce::AudioProcessor& processor, const juce::MemoryBlock& state, juce::String& error)
{
    return dynamic_cast<orrery::FxRackProcessor&>(processor).restoreState(state.getData(), static_cast<int>(state.getSize()),
                                                                         error);
}
