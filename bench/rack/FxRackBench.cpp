// The rack's own cost: what processBlock spends around the units. Six empty slots measure the
// per-block work (play head, slot loads, counters); six bypassed slots add the per-slot checks
// on occupied slots. Reported per second of stereo audio at 48 kHz in 512-sample blocks.
#include "rack/FxRackProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// Never runs while bypassed; it only has to occupy a slot.
class IdleUnit : public orrery::fx::FxUnit {
public:
    void prepare(double, int) override {}
    void reset() override {}
    void setParam(int, float) override {}
    void process(float*, float*, int, const orrery::fx::FxContext&) override {}
};

std::unique_ptr<orrery::fx::FxUnit> makeIdle(int)
{
    return std::make_unique<IdleUnit>();
}

void runRack(benchmark::State& state, bool bypassed)
{
    orrery::FxRackProcessor rack(&makeIdle);
    rack.prepareToPlay(kRate, kBlock);
    if (bypassed) {
        for (int s = 0; s < orrery::FxRackProcessor::kNumSlots; ++s) {
            auto* type = rack.parameters.getParameter(orrery::FxRackProcessor::typeId(s));
            type->setValueNotifyingHost(type->convertTo0to1(static_cast<float>(s + 1)));
            rack.parameters.getParameter(orrery::FxRackProcessor::bypassId(s))->setValueNotifyingHost(1.0f);
        }
        rack.syncSlots();
    }
    juce::AudioBuffer<float> buffer(2, kBlock);
    buffer.clear();
    juce::MidiBuffer midi;
    for (auto _ : state) {
        rack.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / kRate;
    state.counters["rtRatio"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    // Microseconds of processing per second of audio (time / (audio seconds / 1e6)).
    state.counters["usPerAudioSecond"] =
        benchmark::Counter(audioSeconds / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RackSixEmptySlots(benchmark::State& state) { runRack(state, false); }
void BM_RackSixBypassedSlots(benchmark::State& state) { runRack(state, true); }

} // namespace

BENCHMARK(BM_RackSixEmptySlots);
BENCHMARK(BM_RackSixBypassedSlots);
