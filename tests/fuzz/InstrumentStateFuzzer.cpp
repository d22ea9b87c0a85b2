// A host state handed to the instrument's restore (what setStateInformation calls), then a few
// blocks rendered with a chord: every sample must be finite. What the instrument saves after a
// state it restored must be a state a new instrument restores, and saves again byte for byte the
// same.
#include "engine/patch/PluginState.h"
#include "engine/processor/OrreryProcessor.h"
#include "tests/fuzz/FuzzKit.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace orrery;

namespace {

juce::MemoryBlock saved(OrreryProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

// The state saved after a restore, restored into a new instrument (where nothing of the one that
// saved it can stand in for what the restore dropped) and saved again.
void checkWriteBack(OrreryProcessor& processor)
{
    const juce::MemoryBlock first = saved(processor);
    const auto fresh = std::make_unique<OrreryProcessor>();
    juce::String error;
    if (!PluginState::restore(*fresh, first.getData(), static_cast<int>(first.getSize()), &error)) {
        std::fprintf(stderr, "the state saved after a restore (%zu bytes) %s\n", first.getSize(), error.toRawUTF8());
        std::abort();
    }
    if (saved(*fresh) != first) {
        std::fprintf(stderr, "the state saved after a restore restores to another state\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int kBlock = 256;
    OrreryProcessor* processor = &fuzz::preparedProcessor<OrreryProcessor>(kBlock);
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return 0;
    if (PluginState::restore(*processor, data, static_cast<int>(size)))
        checkWriteBack(*processor);
    processor->multi.syncResources();
    juce::MidiBuffer midi;
    for (int note : { 48, 55, 64 })
        midi.addEvent(juce::MidiMessage::noteOn(1, note, 0.8f), 0);
    fuzz::renderAndCheck(*processor, 4, kBlock, midi);
    juce::MidiBuffer off;
    off.addEvent(juce::MidiMessage::allNotesOff(1), 0);
    fuzz::renderAndCheck(*processor, 1, kBlock, off);
    // No render of a source the state asked for is half done when libFuzzer's leak check looks.
    processor->multi.sourceLibrary->waitForRequests();
    return 0;
}
