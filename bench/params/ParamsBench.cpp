// Parameter model costs: building the table on first use (once per process, in the processor's
// constructor), and the lookups that run per file load, per host query and per audio block.
#include "params/ParamLayout.h"
#include "params/ParamStore.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace orrery;

// Registered first and run once: the only call that constructs the table in this process.
void BM_LayoutFirstGet(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ParamLayout& layout = ParamLayout::get();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(&layout);
        state.counters["firstGetMs"] = std::chrono::duration<double, std::milli>(end - start).count();
    }
}
BENCHMARK(BM_LayoutFirstGet)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FindByFullId(benchmark::State& state)
{
    const ParamLayout& layout = ParamLayout::get();
    std::vector<std::string> ids;
    for (int i = 0; i < kNumParams; i += 97)
        ids.push_back(layout.fullId(i));
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(layout.findByFullId(ids[k]));
        k = k + 1 == ids.size() ? 0 : k + 1;
    }
}
BENCHMARK(BM_FindByFullId);

void BM_FullId(benchmark::State& state)
{
    const ParamLayout& layout = ParamLayout::get();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(layout.fullId(i));
        i = (i + 97) % kNumParams;
    }
}
BENCHMARK(BM_FullId);

void BM_DisplayName(benchmark::State& state)
{
    const ParamLayout& layout = ParamLayout::get();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(layout.displayName(i));
        i = (i + 97) % kNumParams;
    }
}
BENCHMARK(BM_DisplayName);

void BM_Def(benchmark::State& state)
{
    const ParamLayout& layout = ParamLayout::get();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&layout.def(i));
        i = (i + 97) % kNumParams;
    }
}
BENCHMARK(BM_Def);

void BM_StoreSet(benchmark::State& state)
{
    ParamStore store;
    store.resetRange(0, kNumParams);
    int i = 0;
    float v = 0.37f;
    for (auto _ : state) {
        store.set(i, v);
        i = (i + 97) % kNumParams;
        v = v * 1.1f + 0.01f;
        if (v > 100.0f)
            v = 0.37f;
    }
    benchmark::DoNotOptimize(store.values[0]);
}
BENCHMARK(BM_StoreSet);

// The engine's modulated read of a skewed layer value: normalise, offset, map back.
void BM_ModulatedMapping(benchmark::State& state)
{
    const ParamDef& cutoff = ParamLayout::get().layerDefs[104];
    float a = 0.0f;
    for (auto _ : state) {
        const float n = cutoff.toNormalised(1000.0f) + a;
        benchmark::DoNotOptimize(cutoff.fromNormalised(n));
        a = a > 0.4f ? -0.4f : a + 0.001f;
    }
}
BENCHMARK(BM_ModulatedMapping);

void BM_Format(benchmark::State& state)
{
    const ParamDef& cutoff = ParamLayout::get().layerDefs[104];
    float v = 20.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cutoff.format(v));
        v = v > 19000.0f ? 20.0f : v * 1.01f;
    }
}
BENCHMARK(BM_Format);

} // namespace
