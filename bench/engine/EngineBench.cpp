// Cost of the idle instrument: the processor with its 8 parts and no voices, 48 kHz, host
// blocks of 512 samples, with and without a little MIDI per block; and the init patch holding
// 0, 1, 8 or 32 notes in host blocks of 256 (the cases the peer comparison hosts through LV2,
// here without the plug-in wrapper). Counters: rtRatio (audio seconds per CPU second) and
// msPerAudioSecond (CPU milliseconds per second of audio).
#include "engine/processor/OrreryProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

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

void initPatchNotes(benchmark::State& state)
{
    constexpr int kHostBlock = 256;
    const int notes = static_cast<int>(state.range(0));
    auto proc = std::make_unique<orrery::OrreryProcessor>();
    proc->prepareToPlay(kRate, kHostBlock);
    const orrery::dsp::WavetableBank& bank = *proc->multi.waveBank;
    for (int w = 0; w < bank.getNumWaves(); ++w)
        for (int i = 0; i < 30000 && bank.getTable(w) == nullptr; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));

    juce::AudioBuffer<float> buffer(2, kHostBlock);
    juce::MidiBuffer midi;
    for (int k = 0; k < notes; ++k)
        midi.addEvent(juce::MidiMessage::noteOn(1, 36 + (k * 61 / notes) % 61, 0.8f), 0);
    proc->processBlock(buffer, midi);
    midi.clear();
    for (int i = 0; i < 100; ++i)  // past the attacks
        proc->processBlock(buffer, midi);

    std::int64_t samples = 0;
    for (auto _ : state) {
        proc->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        samples += kHostBlock;
    }
    const double n = static_cast<double>(samples);
    state.counters["voices"] = proc->multi.voicePool.countActive();
    state.counters["msPerAudioSecond"] =
        benchmark::Counter(n / (kRate * 1000.0), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(initPatchNotes)->ArgName("notes")->Arg(0)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace
