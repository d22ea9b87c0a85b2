// Render cost of the factory sound sources: each source with a generator, rendered on one core
// (no zone workers), with its CPU time and the memory its zones occupy; then all of them in
// turn, with the totals the library must stay within when every source is requested (goals:
// at most 20 s of one core and 800 MiB of samples in all, no source over 1 s).
//
// FactorySources/KeyboardTable prints, instead of a time, the table the factory keyboard test
// checks: every zone's level, its step from the zone below, channel balance and correlation, the
// swing of a looped zone's level over its loop (marked * where it is checked), a harder layer's
// step from the softer one at its root, and the fundamental's decay against its design, then
// every offender with its numbers.
//
// Run: build/bench/factory_sources_bench (all), --benchmark_filter=atmos/ for one category, or
// --benchmark_filter=KeyboardTable for the table alone.
#include "dsp/factory/FactoryDef.h"
#include "tests/dsp/factory/harness/KeyboardMeasure.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

namespace {

namespace kit = orrery::dsp::detail;
using orrery::dsp::SoundSource;

const std::vector<kit::FactoryDef>& defs()
{
    static const std::vector<kit::FactoryDef> list = kit::makeFactoryDefs();
    return list;
}

double zoneMiB(const SoundSource& s)
{
    double bytes = 0.0;
    for (const orrery::dsp::SampleZone& z : s.zones)
        bytes += static_cast<double>((z.left.size() + z.right.size()) * sizeof(float));
    return bytes / (1024.0 * 1024.0);
}

double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

SoundSource render(const kit::FactoryDef& def)
{
    SoundSource s;
    s.id = def.id;
    s.pitched = def.pitched;
    const kit::ScopedZoneThreads oneCore(1);
    def.build(s);
    return s;
}

void renderOne(benchmark::State& state, const kit::FactoryDef* def)
{
    double mib = 0.0;
    for (auto _ : state) {
        SoundSource s = render(*def);
        mib = zoneMiB(s);
        benchmark::DoNotOptimize(s.zones.data());
    }
    state.counters["MiB"] = mib;
}

void renderAll(benchmark::State& state)
{
    for (auto _ : state) {
        double total = 0.0, slowest = 0.0, mib = 0.0;
        int sources = 0;
        std::vector<SoundSource> kept;   // all at once, as a library that was asked for everything
        for (const kit::FactoryDef& def : defs()) {
            if (!def.build)
                continue;
            const double t0 = cpuSeconds();
            kept.push_back(render(def));
            const double t = cpuSeconds() - t0;
            total += t;
            slowest = std::max(slowest, t);
            mib += zoneMiB(kept.back());
            ++sources;
        }
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["sources"] = sources;
        state.counters["cpuSeconds"] = total;
        state.counters["slowestSeconds"] = slowest;
        state.counters["MiB"] = mib;
        state.counters["peakRssMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
}

void keyboardTable(benchmark::State& state)
{
    namespace measure = orrery::test::factory;
    for (auto _ : state) {
        std::vector<measure::Offence> all;
        measure::printHeader(stdout);
        for (const kit::FactoryDef& def : defs()) {
            if (!def.build)
                continue;
            SoundSource s;
            s.id = def.id;
            s.pitched = def.pitched;
            {
                const kit::ScopedZoneThreads fourWorkers(5);
                def.build(s);
            }
            const measure::SourceReading reading = measure::readSource(def.id, s);
            measure::printReading(stdout, reading);
            for (measure::Offence& o : measure::offences(reading))
                all.push_back(std::move(o));
        }
        std::printf("\n%zu offences:\n", all.size());
        for (const measure::Offence& o : all)
            std::printf("  [%s] %s\n", measure::checkName(o.check), o.text.c_str());
        std::fflush(stdout);
        state.counters["offences"] = static_cast<double>(all.size());
    }
}

const bool registered = [] {
    for (const kit::FactoryDef& def : defs())
        if (def.build)
            benchmark::RegisterBenchmark(("FactorySource/" + def.id.substr(def.id.find(':') + 1)).c_str(), renderOne, &def)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    benchmark::RegisterBenchmark("FactorySources/All", renderAll)->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::RegisterBenchmark("FactorySources/KeyboardTable", keyboardTable)->Unit(benchmark::kSecond)->Iterations(1);
    return true;
}();

} // namespace
