// Wavetable costs: reading a table on the audio thread, and building the process-wide bank.
//
//   BM_WavetableProcess   time per wavetable sample, "perSample" (goal <= 15 ns), at 48 kHz
//   BM_FirstTablePublished  time from constructing the bank until the first table is readable
//   BM_WholeBankBuild     time to build all 644 tables (one build thread, so one core), with the
//                         bank's sample memory and the process's resident-memory growth
#include "dsp/Mip.h"
#include "dsp/wavetable/WavetableBank.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace orrery::dsp;

namespace {

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;

void waitFor(const WavetableBank& bank, int index)
{
    while (bank.getTable(index) == nullptr)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

const WavetableBank& builtBank()
{
    static WavetableBank bank;
    waitFor(bank, bank.getNumWaves() - 1);
    return bank;
}

double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One voice reading a table: phase accumulation, a slow sweep through the frames.
void BM_WavetableProcess(benchmark::State& state, const char* id, double hz)
{
    const WavetableBank& bank = builtBank();
    const Wavetable* table = bank.getTable(bank.findById(id));
    const auto increment = static_cast<float>(hz / kSampleRate);
    double phase = 0.0;
    float position = 0.0f;
    float out[kBlock];
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i) {
            out[i] = table->process(phase, position, increment);
            phase += increment;
            if (phase >= 1.0)
                phase -= 1.0;
            position += 1.0f / 48000.0f;
            if (position > 1.0f)
                position = 0.0f;
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    const auto samples = static_cast<double>(state.iterations()) * kBlock;
    // Seconds per sample, printed with an SI prefix: "14.7n" is 14.7 ns.
    state.counters["perSample"] = benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rtRatio"] = benchmark::Counter(samples / kSampleRate, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_WavetableProcess, saw_55Hz_level0, "analog/saw", 55.0);
BENCHMARK_CAPTURE(BM_WavetableProcess, saw_440Hz, "analog/saw", 440.0);
BENCHMARK_CAPTURE(BM_WavetableProcess, saw_2820Hz_crossfade, "analog/saw", 2820.0);
BENCHMARK_CAPTURE(BM_WavetableProcess, supersaw_440Hz, "analog/supersaw", 440.0);
BENCHMARK_CAPTURE(BM_WavetableProcess, saw_hollow_440Hz, "analog/saw_hollow", 440.0);
BENCHMARK_CAPTURE(BM_WavetableProcess, saw_octaves_440Hz, "analog/saw_octaves", 440.0);

void BM_FirstTablePublished(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto bank = std::make_unique<WavetableBank>();
        waitFor(*bank, 0);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        bank.reset(); // stops after the wave in progress
    }
}
BENCHMARK(BM_FirstTablePublished)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WholeBankBuild(benchmark::State& state)
{
    double residentGrowth = 0.0;
    double sampleMiB = 0.0;
    for (auto _ : state) {
        const double before = residentMiB();
        const auto start = std::chrono::steady_clock::now();
        auto bank = std::make_unique<WavetableBank>();
        waitFor(*bank, bank->getNumWaves() - 1);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        residentGrowth = residentMiB() - before;
        double floats = 0.0;
        for (int i = 0; i < WavetableBank::kNumBaseWaves; ++i)
            floats += static_cast<double>(bank->getTable(i)->getNumFrames()) * orrery::dsp::detail::kMipFrameSize;
        sampleMiB = floats * sizeof(float) / (1024.0 * 1024.0);
    }
    state.counters["tableMiB"] = sampleMiB;
    state.counters["residentGrowthMiB"] = residentGrowth;
}
BENCHMARK(BM_WholeBankBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
