// A host state handed to the FX Rack's setStateInformation, then a few blocks of a test signal
// rendered through the slots it set up: every sample must be finite. And what the rack saves after
// it reads back whole: a new rack, made for each input, restores it and saves the same bytes (a
// rack kept from input to input would hide a value its restore drops, which it already held).
#include "rack/FxRackProcessor.h"
#include "tests/fuzz/FuzzKit.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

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

    juce::MemoryBlock saved;
    rack->getStateInformation(saved);
    juce::String error;
    const auto again = std::make_unique<FxRackProcessor>();
    if (!again->restoreState(saved.getData(), static_cast<int>(saved.getSize()), error)) {
        std::fprintf(stderr, "the rack refuses the state it saved (%zu bytes): it %s\n", saved.getSize(), error.toRawUTF8());
        std::abort();
    }
    juce::MemoryBlock savedAgain;
    again->getStateInformation(savedAgain);
    if (savedAgain != saved) {
        std::fprintf(stderr, "the state the rack saved, restored and saved again, has other bytes (%zu, then %zu)\n",
                     saved.getSize(), savedAgain.getSize());
        std::abort();
    }
    return 0;
}
