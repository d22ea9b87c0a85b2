// The convolution unit's real-time profile, beyond its average cost (which the per-type effect
// benchmark reports): the worst single 64-sample block against the block's time budget, with
// "Space" changing every two seconds; the same for the long-partition stage alone, spread over
// its block and not; and the cost and memory of preparing one instance.
//
// worstBlockUs / budgetUs above 1 would mean a 64-sample host block could overrun. Blocks are timed
// on the thread's CPU clock, so a preemption by another process does not count as a spike.
// memoryMB is the heap an instance keeps after prepare (the synthesised spectra dominate it).
#include "fx/kit/ConvStage.h"
#include "fx/FxRegistry.h"

#include "dsp/XorShift32.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace orrery;

constexpr int kBlock = 64;

std::vector<float> noise(int n, std::uint32_t seed)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    dsp::XorShift32 rng(seed);
    for (float& v : x)
        v = 0.5f * rng.nextBipolar();
    return x;
}

// CPU time of the calling thread, in microseconds.
double threadMicroseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e6 * static_cast<double>(t.tv_sec) + 1e-3 * static_cast<double>(t.tv_nsec);
}

void setBlockCounters(benchmark::State& state, double worst, double total, long blocks, double rate)
{
    state.counters["worstBlockUs"] = worst;
    state.counters["meanBlockUs"] = total / static_cast<double>(blocks);
    state.counters["budgetUs"] = 1e6 * kBlock / rate;
    state.counters["worstOverBudget"] = worst / (1e6 * kBlock / rate);
}

// Ten seconds of stereo noise through the unit in 64-sample blocks, "Space" moving on every two
// seconds; each block timed on its own.
void benchUnitBlocks(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const int index = fx::findFxTypeIndex("convolution_space");
    auto unit = fx::createFx(index);
    unit->prepare(rate, kBlock);
    for (int j = 0; j < fx::getFxTypeInfo(index).numParams; ++j)
        unit->setParam(j, fx::getFxTypeInfo(index).params[j].def);
    const int n = static_cast<int>(rate) * 10;
    const std::vector<float> inL = noise(n, 1), inR = noise(n, 2);
    std::vector<float> l(static_cast<std::size_t>(n)), r(static_cast<std::size_t>(n));
    const fx::FxContext ctx;
    double worst = 0.0, total = 0.0;
    long blocks = 0;
    for (auto _ : state) {
        l = inL;
        r = inR;
        for (int pos = 0, space = 0; pos + kBlock <= n; pos += kBlock) {
            if (pos % (2 * static_cast<int>(rate)) == 0)
                unit->setParam(0, static_cast<float>(space++ % 8));
            const double t0 = threadMicroseconds();
            unit->process(l.data() + pos, r.data() + pos, kBlock, ctx);
            const double us = threadMicroseconds() - t0;
            worst = std::max(worst, us);
            total += us;
            ++blocks;
        }
        benchmark::DoNotOptimize(l.data());
    }
    setBlockCounters(state, worst, total, blocks, rate);
}

// The long-partition stage alone (block 2048, 70 partitions as for the longest space at
// 48 kHz), with its partition products spread over the block or all in the completing sample.
void benchTailStage(benchmark::State& state)
{
    const bool spread = state.range(0) != 0;
    constexpr int kTail = 2048, kParts = 70, kLength = kTail * (kParts + 1);
    const std::vector<float> irL = noise(kLength, 3), irR = noise(kLength, 4);
    std::vector<float> spectra;
    fx::detail::ConvStage::buildSpectra(irL.data(), irR.data(), kLength, kTail, kTail, kParts, spectra);
    fx::detail::ConvStage stage;
    stage.prepare(kTail, kParts, spread);
    stage.setSpectra(spectra.data(), kParts);
    const int n = 48000 * 5;
    const std::vector<float> inL = noise(n, 5), inR = noise(n, 6);
    double worst = 0.0, total = 0.0, sink = 0.0;
    long blocks = 0;
    for (auto _ : state) {
        for (int pos = 0; pos + kBlock <= n; pos += kBlock) {
            const double t0 = threadMicroseconds();
            for (int i = pos; i < pos + kBlock; ++i) {
                float a, b;
                stage.process(inL[static_cast<std::size_t>(i)], inR[static_cast<std::size_t>(i)], a, b);
                sink += a + b;
            }
            const double us = threadMicroseconds() - t0;
            worst = std::max(worst, us);
            total += us;
            ++blocks;
        }
        benchmark::DoNotOptimize(sink);
    }
    setBlockCounters(state, worst, total, blocks, 48000.0);
}

std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Building and preparing one instance (the message-thread work: sixteen responses and their
// spectra), and the heap it keeps.
void benchPrepare(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const int index = fx::findFxTypeIndex("convolution_space");
    std::size_t kept = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto unit = fx::createFx(index);
        unit->prepare(rate, 512);
        kept = heapInUse() - before;
        benchmark::DoNotOptimize(unit.get());
    }
    state.counters["memoryMB"] = static_cast<double>(kept) / (1024.0 * 1024.0);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("Convolution/WorstBlock64", benchUnitBlocks)
        ->Arg(48000)->Arg(96000)->Arg(192000)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Convolution/TailStageWorstBlock64/spread", benchTailStage)
        ->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Convolution/TailStageWorstBlock64/plain", benchTailStage)
        ->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Convolution/Prepare", benchPrepare)
        ->Arg(44100)->Arg(48000)->Arg(96000)->Arg(192000)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
