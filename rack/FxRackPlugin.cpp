// The plug-in entry point: every format wrapper asks this function for a new processor.
#include "rack/FxRackProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new orrery::FxRackProcessor();
}
