// A random MIDI stream through the whole processor: notes, controllers (pedal, all-notes-off
// and all-sound-off among them), bends, both pressures and program changes on all 16 channels
// with MPE on, in blocks of random size. The output never holds NaN or infinity, and once
// every channel has sent all-notes-off and the releases have run, no voice is left sounding.
// ORRERY_FUZZ_SECONDS sets how much audio the run renders (default: a short run for CTest;
// 600 for the ten-minute soak).
#include "engine/processor/OrreryProcessor.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace orrery {
namespace {

using namespace test;

double fuzzSeconds()
{
    if (const char* env = std::getenv("ORRERY_FUZZ_SECONDS"))
        return std::max(0.1, std::atof(env));
    return 4.0;
}

void addRandomMessage(juce::MidiBuffer& midi, std::mt19937& rng, int numSamples)
{
    const int channel = 1 + static_cast<int>(rng() % 16);
    const int time = static_cast<int>(rng() % static_cast<unsigned>(numSamples));
    const int a = static_cast<int>(rng() % 128);
    const int b = static_cast<int>(rng() % 128);
    switch (rng() % 10) {
    case 0:
    case 1:
    case 2:
        midi.addEvent(juce::MidiMessage::noteOn(channel, a, static_cast<juce::uint8>(std::max(1, b))), time);
        break;
    case 3:
    case 4:
        midi.addEvent(juce::MidiMessage::noteOff(channel, a), time);
        break;
    case 5: {
        // Controllers, weighted toward the ones with an effect of their own.
        const int special[] = { 1, 64, 74, 120, 123, 11, 2, 7 };
        const int cc = rng() % 2 == 0 ? special[rng() % std::size(special)] : a;
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, cc, b), time);
        break;
    }
    case 6:
        midi.addEvent(juce::MidiMessage::pitchWheel(channel, static_cast<int>(rng() % 16384)), time);
        break;
    case 7:
        midi.addEvent(juce::MidiMessage::channelPressureChange(channel, a), time);
        break;
    case 8:
        midi.addEvent(juce::MidiMessage::aftertouchChange(channel, a, b), time);
        break;
    default:
        midi.addEvent(juce::MidiMessage::programChange(channel, a), time);
        break;
    }
}

TEST(MidiFuzz, RandomMidiStaysFiniteAndLeavesNoVoiceAfterAllNotesOff)
{
    auto proc = std::make_unique<OrreryProcessor>();
    proc->prepareToPlay(48000.0, 1024);
    Multi& multi = proc->multi;
    setGlobal(multi, global::mpe, 1.0f);
    // Every part on "Omni": each note reaches all eight parts, so the pool fills and steals.
    for (int p = 0; p < kNumParts; ++p)
        setMix(multi, p, mix::channel, 0.0f);
    multi.params.set(patchParamIndex(1, 3), 1.0f);  // part 2 plays mono, part 3 legato
    multi.params.set(patchParamIndex(2, 3), 2.0f);

    std::mt19937 rng(20261213);
    juce::AudioBuffer<float> buffer(proc->getTotalNumOutputChannels(), 1024);
    juce::MidiBuffer midi;
    midi.ensureSize(16384);
    const int sizes[] = { 1, 7, 64, 100, 256, 511, 1024 };
    bool finite = true;
    long rendered = 0;
    const long total = static_cast<long>(fuzzSeconds() * 48000.0);
    while (rendered < total) {
        const int n = sizes[rng() % std::size(sizes)];
        buffer.setSize(buffer.getNumChannels(), n, false, false, true);
        midi.clear();
        const int messages = static_cast<int>(rng() % 12);
        for (int i = 0; i < messages; ++i)
            addRandomMessage(midi, rng, n);
        proc->processBlock(buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c) {
            const float* x = buffer.getReadPointer(c);
            for (int i = 0; i < n; ++i)
                finite = finite && std::isfinite(x[i]);
        }
        ASSERT_TRUE(finite) << "after " << rendered << " samples";
        rendered += n;
    }

    // All notes off on every channel, then the releases (0.25 s amp release) run out.
    midi.clear();
    for (int ch = 1; ch <= 16; ++ch)
        midi.addEvent(juce::MidiMessage::controllerEvent(ch, 123, 0), 0);
    buffer.setSize(buffer.getNumChannels(), 1024, false, false, true);
    proc->processBlock(buffer, midi);
    midi.clear();
    for (int i = 0; i < 94; ++i)  // 2 s
        proc->processBlock(buffer, midi);
    EXPECT_EQ(multi.voicePool.countActive(), 0);
    EXPECT_EQ(multi.voiceCount.load(), 0);
    for (int p = 0; p < kNumParts; ++p)
        EXPECT_EQ(multi.parts[static_cast<std::size_t>(p)]->activeVoiceCount.load(), 0) << p;
}

} // namespace
} // namespace orrery
