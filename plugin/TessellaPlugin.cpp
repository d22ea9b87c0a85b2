// The instrument's plug-in entry point: every format wrapper asks this function for a new
// processor, which gets the whole factory library.
#include "engine/processor/OrreryProcessor.h"
#include "factory/FactoryCategories.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new orrery::OrreryProcessor(orrery::factory::libraryCategories());
}
