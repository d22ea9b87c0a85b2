// The instrument's plug-in entry point: every format wrapper asks this function for a new
// processor.
#include "engine/OrreryProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new orrery::OrreryProcessor();
}
