// Host MIDI into the instrument's processBlock: the input is a run of events, each a sample
// position byte, a length byte (1 to 3, or a longer system exclusive) and the message bytes, spread
// over a few blocks of varying size. The MIDI-learn table maps controllers (on any channel or one,
// over part of a range or inverted) onto parameters of two parts, learning is armed for one of
// them, and a change of the session runs while the blocks play, so that each controller's move is
// handed over to be kept in its place; what the audio thread handed over is taken between blocks,
// and a new multi applies after the fourth. Every sample must be finite; an all-notes-off at the
// end must leave the instrument able to go on.
#include "engine/multi/LearnTable.h"
#include "engine/processor/OrreryProcessor.h"
#include "engine/voice/LayerOffsets.h"
#include "tests/fuzz/FuzzKit.h"

#include <algorithm>
#include <iterator>
#include <optional>

using namespace orrery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int kMaxBlock = 512;
    OrreryProcessor* processor = &fuzz::preparedProcessor<OrreryProcessor>(kMaxBlock);
    // Layer A's shape, symmetry, fine tune, level, pan, cutoff and resonance of parts 1 and 2.
    constexpr int kOffsets[] = { layerparam::shape, layerparam::symmetry, layerparam::fine, layerparam::level,
                                 layerparam::pan, layerparam::filterBase[0] + filterparam::cutoff,
                                 layerparam::filterBase[0] + filterparam::resonance };
    constexpr int kMapped = 2 * static_cast<int>(std::size(kOffsets));
    const auto mappedParam = [&](int k) { return (k / 7) * kParamsPerPart + kOffsets[k % 7]; };
    processor->clearMidiLearn();
    for (int k = 0; k < kMapped; ++k)
        processor->editMidiMapping(std::nullopt, LearnEntry { 7 * k, k % 17, mappedParam(k), (k % 5) / 4.0f, 1.0f - (k % 3) / 2.0f });
    processor->armMidiLearn(mappedParam(static_cast<int>(size % kMapped)));
    std::optional<ArrivalOrder::Place> running = processor->arrive();

    juce::AudioBuffer<float> buffer(2, kMaxBlock);
    std::size_t at = 0;
    for (int block = 0; block < 8 && at < size; ++block) {
        {
            const auto hold = processor->holdSession();
            processor->takeAudioEdits();
        }
        if (block == 4)
            processor->resetMulti();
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
    running.reset();
    processor->armMidiLearn(-1);
    processor->timerCallback();
    juce::MidiBuffer off;
    for (int channel = 1; channel <= 16; ++channel)
        off.addEvent(juce::MidiMessage::allNotesOff(channel), 0);
    fuzz::renderAndCheck(*processor, 1, kMaxBlock, off);
    return 0;
}
