// Host MIDI into the instrument's processBlock: the input is a run of events, each a sample
// position byte, a length byte (1 to 3, or a longer system exclusive) and the message bytes, spread
// over a few blocks of varying size. Every sample must be finite; an all-notes-off at the end must
// leave the instrument able to go on.
#include "engine/processor/OrreryProcessor.h"
#include "tests/fuzz/FuzzKit.h"

#include <algorithm>

using namespace orrery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int kMaxBlock = 512;
    OrreryProcessor* processor = &fuzz::preparedProcessor<OrreryProcessor>(kMaxBlock);
    juce::AudioBuffer<float> buffer(2, kMaxBlock);
    std::size_t at = 0;
    for (int block = 0; block < 8 && at < size; ++block) {
        const int n = 1 + data[at++] % kMaxBlock;
        juce::MidiBuffer midi;
        for (int events = 0; events < 64 && at + 2 <= size; ++events) {
            const int position = data[at++] * n / 256;
            const int length = data[at++];
            if (length == 0)
                break;  // the rest of the block has no events
            const int available = static_cast<int>(std::min<std::size_t>(size - at, static_cast<std::size_t>(length)));
            if (available == 0)
                break;
            midi.addEvent(data + at, available, position);
            at += static_cast<std::size_t>(available);
        }
        buffer.setSize(2, n, false, false, true);
        buffer.clear();
        processor->processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                if (!std::isfinite(buffer.getSample(c, i)))
                    std::abort();
    }
    juce::MidiBuffer off;
    for (int channel = 1; channel <= 16; ++channel)
        off.addEvent(juce::MidiMessage::allNotesOff(channel), 0);
    fuzz::renderAndCheck(*processor, 1, kMaxBlock, off);
    return 0;
}
