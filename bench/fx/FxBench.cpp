// Cost of every effect type that has a unit: one benchmark per registry row whose factory makes
// one, registered at start-up from the registry itself. Each iteration renders 0.5 s of 48 kHz stereo
// noise in 512-sample blocks at the type's defaults; rtRatio is audio seconds per CPU second.
// The delay engine's core is measured on its own as well.
#include "fx/FxRegistry.h"
#include "fx/kit/StereoDelayCore.h"

#include "dsp/XorShift32.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace orrery;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kSamples = 24000; // 0.5 s

// The fixed seed gives every benchmark the same input. Left and right take alternate draws from
// one generator, so the two channels differ.
struct Noise {
    std::vector<float> left, right;
    Noise() : left(kSamples), right(kSamples)
    {
        dsp::XorShift32 rng(12345);
        for (int i = 0; i < kSamples; ++i) {
            left[i] = 0.5f * rng.nextBipolar();
            right[i] = 0.5f * rng.nextBipolar();
        }
    }
};

// A rate counter is divided by the measured CPU time, so this passes only the audio rendered: 100
// iterations are 50 s of audio, and 2 s of CPU for them gives 25.
void setRtRatio(benchmark::State& state)
{
    state.counters["rtRatio"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSamples / kRate, benchmark::Counter::kIsRate);
}

// The index must be a row whose factory makes a unit, because the pointer is used unchecked; the
// registration loop below ensures that.
void benchFxType(benchmark::State& state, int index)
{
    auto unit = fx::createFx(index);
    const fx::FxTypeInfo& info = fx::getFxTypeInfo(index);
    unit->prepare(kRate, kBlock);
    unit->reset();
    for (int j = 0; j < info.numParams; ++j)
        unit->setParam(j, info.params[j].def);
    const Noise input;
    std::vector<float> left(kSamples), right(kSamples);
    const fx::FxContext ctx { .bpm = 120.0, .ppqPosition = 0.0, .isPlaying = true };
    for (auto _ : state) {
        // The unit writes its output over its input, so each iteration needs fresh noise or it
        // would process the previous result. The copy is kept out of the timing.
        state.PauseTiming();
        left = input.left;
        right = input.right;
        state.ResumeTiming();
        // 24000 is not a multiple of 512: after 46 full blocks (23552 samples) the last one is cut
        // to 448, which keeps it inside the buffers.
        for (int pos = 0; pos < kSamples; pos += kBlock)
            unit->process(left.data() + pos, right.data() + pos, std::min(kBlock, kSamples - pos), ctx);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    setRtRatio(state);
}

void benchStereoDelayCore(benchmark::State& state)
{
    fx::detail::StereoDelayCore core;
    core.prepare(static_cast<float>(kRate), 5.5f);
    core.reset();
    core.slope = 4;
    core.bellDb = 2.0f;
    core.updateFilters();
    core.feedback.setTarget(0.5f, true);
    core.modDepth.setTarget(20.0f, true);
    core.wow.setTarget(0.3f, true);
    core.modLfo[0].increment = core.modLfo[1].increment = 0.6f / static_cast<float>(kRate);
    // 0.375 s at 48 kHz is 18000 samples. Current and target start equal, leaving no gap to glide
    // across.
    for (auto& tap : core.taps)
        tap.current = tap.target = 0.375f * static_cast<float>(kRate);
    const Noise input;
    // Summing the outputs gives the loop a result the compiler must keep.
    float sinkL = 0.0f, sinkR = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            float l, r;
            core.tick(input.left[i], input.right[i], l, r);
            sinkL += l;
            sinkR += r;
        }
        benchmark::DoNotOptimize(sinkL);
        benchmark::DoNotOptimize(sinkR);
    }
    setRtRatio(state);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("DelayEngine/StereoDelayCore", benchStereoDelayCore)->Unit(benchmark::kMillisecond);
    for (int i = 1; i < fx::fxTypeCount(); ++i) {
        // This trial unit is destroyed at once; the benchmark builds its own.
        if (fx::createFx(i) == nullptr)
            continue;
        const std::string name = std::string("Fx/") + fx::getFxTypeInfo(i).id;
        // The index is captured by value because the benchmark runs after this loop has ended.
        benchmark::RegisterBenchmark(name.c_str(), [i](benchmark::State& state) { benchFxType(state, i); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
