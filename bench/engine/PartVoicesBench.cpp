// Cost of a full voice pool: 128 voices of the init patch (one synth layer each, wave 2,
// unison off, filter 1 "classic_lp12"), 16 held in each of the 8 parts, rendered by the engine
// at 48 kHz in host blocks of 512 samples. Counters: rtRatio (audio seconds per CPU second;
// 4 or more means at most a quarter of one core), corePercent (its inverse in per cent of one
// core) and usPerVoiceSecond (CPU microseconds per voice per second of audio).
#include "engine/multi/Multi.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kVoicesPerPart = 16;

void fullVoicePool(benchmark::State& state)
{
    using namespace orrery;
    auto multi = std::make_unique<Multi>();
    multi->prepare(kRate, kBlock);
    // The bank builds its tables on a background thread; wait until all are published so
    // the measurement is of the voices alone, not of them competing with the build.
    const dsp::WavetableBank& bank = *multi->waveBank;
    for (int w = 0; w < bank.getNumWaves(); ++w)
        for (int i = 0; i < 30000 && bank.getTable(w) == nullptr; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));

    std::vector<float> left(kBlock), right(kBlock);
    OutputBuses buses;
    buses.mainLeft = left.data();
    buses.mainRight = right.data();
    juce::MidiBuffer notes;
    for (int p = 0; p < kNumParts; ++p)
        for (int k = 0; k < kVoicesPerPart; ++k)
            notes.addEvent(juce::MidiMessage::noteOn(p + 1, 36 + 3 * k + p, 0.8f), k);
    multi->processBlock(notes, kBlock, HostInfo {}, buses);
    const juce::MidiBuffer none;
    for (int i = 0; i < 20; ++i)  // past the attacks
        multi->processBlock(none, kBlock, HostInfo {}, buses);

    const int voices = multi->voicePool.countActive();
    std::int64_t samples = 0;
    for (auto _ : state) {
        multi->processBlock(none, kBlock, HostInfo {}, buses);
        benchmark::DoNotOptimize(left.data());
        samples += kBlock;
    }
    if (multi->voicePool.countActive() != voices)
        state.SkipWithError("voices ended during the run");
    const double audioSeconds = static_cast<double>(samples) / kRate;
    state.counters["voices"] = voices;
    state.counters["rtRatio"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.counters["corePercent"] =
        benchmark::Counter(audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["usPerVoiceSecond"] = benchmark::Counter(
        audioSeconds * voices / 1.0e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(fullVoicePool)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
