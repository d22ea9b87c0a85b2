// A host state handed to the FX Rack's setStateInformation, then a few blocks of a test signal
// rendered through the slots it set up: every sample must be finite.
#include "rack/FxRackProcessor.h"
#include "tests/fuzz/FuzzKit.h"

using namespace orrery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int kBlock = 256;
    FxRackProcessor* rack = &fuzz::preparedProcessor<FxRackProcessor>(kBlock);
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return 0;
    rack->setStateInformation(data, static_cast<int>(size));
    juce::MidiBuffer midi;
    fuzz::renderAndCheck(*rack, 4, kBlock, midi);
    return 0;
}
