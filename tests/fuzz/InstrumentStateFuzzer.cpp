// A host state handed to the instrument's setStateInformation, then a few blocks rendered with a
// chord: every sample must be finite.
#include "engine/processor/OrreryProcessor.h"
#include "tests/fuzz/FuzzKit.h"

using namespace orrery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int kBlock = 256;
    OrreryProcessor* processor = &fuzz::preparedProcessor<OrreryProcessor>(kBlock);
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return 0;
    processor->setStateInformation(data, static_cast<int>(size));
    processor->multi.syncResources();
    juce::MidiBuffer midi;
    for (int note : { 48, 55, 64 })
        midi.addEvent(juce::MidiMessage::noteOn(1, note, 0.8f), 0);
    fuzz::renderAndCheck(*processor, 4, kBlock, midi);
    juce::MidiBuffer off;
    off.addEvent(juce::MidiMessage::allNotesOff(1), 0);
    fuzz::renderAndCheck(*processor, 1, kBlock, off);
    return 0;
}
