// Render cost of the factory sound sources: each source with a generator, rendered on one core
// (no zone workers), with its CPU time and the memory its zones occupy; then all of them in
// turn, kept as a library that was asked for everything keeps them, once on one core and once
// with the calling thread and three zone workers as the library's loader renders them. Each
// full render shows its CPU seconds, its wall seconds, its slowest source, the bank it builds
// (MiB), the process's peak resident memory during that render (peakRssMiB) and how far that
// peak lies above the bank (overBankMiB). Goals: no source over 1 s of one core, at most 20 s
// of one core in all, a bank of at most 800 MiB, and a peak at most 80 MiB above the bank.
//
// The peak is the kernel's high-water mark of the process, reset when a full render starts
// (where the kernel allows it; otherwise it is the process's peak so far): run one full render
// alone (--benchmark_filter=FactorySources/All/ or =AllOnFourZoneThreads) to read it clear of
// whatever ran before in the process.
//
// FactorySources/KeyboardTable prints, instead of a time, the table the factory keyboard test
// checks: every zone's level, its step from the zone below, channel balance and correlation, the
// swing of a looped zone's level over its loop (marked * where the zone plays in a room chosen
// per zone), a harder layer's step from the softer one at its root, and the fundamental's decay
// against its design; then, for every zone in a room chosen per zone, its left, right, mono, side
// and image swings, balance, correlation, and its room's share and lean with their steps from
// the zone below, in the still room beside its own room, and the figure its chooser names as
// relaxed where no blend met them all; then every offender with its numbers.
//
// Run: build/bench/factory_sources_bench (all), --benchmark_filter=atmos/ for one category, or
// --benchmark_filter=KeyboardTable for the table alone.
#include "dsp/factory/FactoryDef.h"
#include "tests/dsp/factory/harness/KeyboardMeasure.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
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

SoundSource render(const kit::FactoryDef& def, unsigned hardwareThreads = 1)
{
    SoundSource s;
    s.id = def.id;
    s.pitched = def.pitched;
    const kit::ScopedZoneThreads threads(hardwareThreads);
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

// The process's peak resident memory (MiB): the kernel's high-water mark, or the peak rusage
// reports when /proc cannot be read.
double peakRssMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;   // "VmHWM:   123456 kB"
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Sets the high-water mark back to what the process holds now; false where the kernel refuses.
bool resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

void renderAll(benchmark::State& state, unsigned hardwareThreads)
{
    for (auto _ : state) {
        const bool reset = resetPeakRss();
        const auto wall0 = std::chrono::steady_clock::now();
        double total = 0.0, slowest = 0.0, mib = 0.0;
        std::string slowestId;
        int sources = 0;
        std::vector<SoundSource> kept;   // all at once, as a library that was asked for everything
        for (const kit::FactoryDef& def : defs()) {
            if (!def.build)
                continue;
            const double t0 = cpuSeconds();
            kept.push_back(render(def, hardwareThreads));
            const double t = cpuSeconds() - t0;
            total += t;
            if (t > slowest) {
                slowest = t;
                slowestId = def.id;
            }
            mib += zoneMiB(kept.back());
            ++sources;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double peak = peakRssMiB();
        std::printf("%s: %d sources, %.1f s CPU, %.1f s wall, slowest %s %.2f s CPU; bank %.1f MiB, peak %.1f MiB "
                    "(%+.1f MiB over the bank)%s\n",
                    hardwareThreads > 1 ? "four zone threads" : "one core", sources, total, wall, slowestId.c_str(),
                    slowest, mib, peak, peak - mib, reset ? "" : "; peak not reset: the process's peak so far");
        std::fflush(stdout);
        state.counters["sources"] = sources;
        state.counters["cpuSeconds"] = total;
        state.counters["wallSeconds"] = wall;
        state.counters["slowestSeconds"] = slowest;
        state.counters["MiB"] = mib;
        state.counters["peakRssMiB"] = peak;
        state.counters["overBankMiB"] = peak - mib;
    }
}

void keyboardTable(benchmark::State& state)
{
    namespace measure = orrery::test::factory;
    for (auto _ : state) {
        std::vector<measure::Offence> all;
        std::vector<measure::SourceReading> inRooms;
        measure::printHeader(stdout);
        for (const kit::FactoryDef& def : defs()) {
            if (!def.build)
                continue;
            measure::SourceReading reading = measure::measureSource(def);
            measure::printReading(stdout, reading);
            for (measure::Offence& o : measure::offences(reading))
                all.push_back(std::move(o));
            if (reading.readInRooms)
                inRooms.push_back(std::move(reading));
        }
        std::printf("\nZones in a room chosen per zone, beside the same zone in the still room:\n");
        measure::printRoomHeader(stdout);
        for (const measure::SourceReading& reading : inRooms)
            measure::printRooms(stdout, reading);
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
    benchmark::RegisterBenchmark("FactorySources/All", renderAll, 1u)->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::RegisterBenchmark("FactorySources/AllOnFourZoneThreads", renderAll, 5u)
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RegisterBenchmark("FactorySources/KeyboardTable", keyboardTable)->Unit(benchmark::kSecond)->Iterations(1);
    return true;
}();

} // namespace
