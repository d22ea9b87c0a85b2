// Cost of the idle instrument: the processor with its 8 parts and no voices, 48 kHz, host
// blocks of 512 samples, with and without a little MIDI per block. Counters: rtRatio (audio
// seconds per CPU second) and msPerAudioSecond (CPU milliseconds per second of audio).
#include "engine/processor/OrreryProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void idleInstrument(benchmark::State& state)
{
    const bool withMidi = state.range(0) != 0;
    auto proc = std::make_unique<orrery::OrreryProcessor>();
    proc->prepareToPlay(kRate, kBlock);
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    midi.ensureSize(1024);
    std::int64_t samples = 0;
    int block = 0;
    for (auto _ : state) {
        midi.clear();
        if (withMidi) {
            const int note = 48 + block % 24;
            midi.addEvent(juce::MidiMessage::noteOn(1 + block % 8, note, 0.8f), 17);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, block % 128), 200);
            midi.addEvent(juce::MidiMessage::noteOff(1 + block % 8, note), 400);
        }
        proc->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        samples += kBlock;
        ++block;
    }
    const double n = static_cast<double>(samples);
    state.counters["rtRatio"] = benchmark::Counter(n / kRate, benchmark::Counter::kIsRate);
    state.counters["msPerAudioSecond"] =
        benchmark::Counter(n / (kRate * 1000.0), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(idleInstrument)->ArgName("midi")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
