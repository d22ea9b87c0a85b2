// What the factory library costs: for every factory patch, the audio thread's time while it
// holds an 8-note chord (rtRatio = the audio thread's processor time / audio time; "core%"
// the same as a share of one core; the goal is at most 15 %), and the construction of a processor that builds the
// complete library (the goal is at most 100 ms). Each patch plays in a fresh engine, after
// its waves and sources are built and one second of warm-up; user folders are temporary.
//
// Run one patch with --benchmark_filter='patchCpu/Velvet Horizon'.
#include "engine/library/UserFolders.h"
#include "engine/patch/PatchIO.h"
#include "engine/processor/OrreryProcessor.h"
#include "factory/FactoryCategories.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orrery;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kChord[] = { 48, 52, 55, 59, 60, 64, 67, 72 };
constexpr double kWarmUpSeconds = 1.0;

// User folders in a temporary place for the program's life.
struct TempFolders {
    TempFolders()
    {
        root = juce::File::createTempFile("orrery-factory-bench");
        (void) root.createDirectory();
        PatchIO::setBaseFolders(root.getChildFile("Application Support"), root.getChildFile("Music"));
    }
    ~TempFolders()
    {
        PatchIO::setBaseFolders({}, {});
        (void) root.deleteRecursively();
    }
    juce::File root;
};

const std::vector<PatchData>& library()
{
    static const std::vector<PatchData> list = [] {
        Multi multi;
        return FactoryPatches::build(multi, factory::libraryCategories());
    }();
    return list;
}

// Waits (up to a minute each) for the waves and sources of the patch's layers, then hands the
// sources to the engine.
void waitForResources(Multi& multi, const PatchData& patch)
{
    const auto wait = [](auto ready) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ready() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    for (int l = 0; l < kNumLayers; ++l) {
        if (patch.get(l * kParamsPerLayer) < 0.5f)
            continue;
        const int wave = static_cast<int>(patch.get(l * kParamsPerLayer + 4));
        wait([&] { return multi.waveBank->getTable(wave) != nullptr; });
        for (const std::string& id : patch.sources[l]) {
            const int index = id.empty() ? -1 : multi.sourceLibrary->findIndexById(id);
            if (index < 0)
                continue;
            multi.sourceLibrary->request(index);
            wait([&] { return multi.sourceLibrary->getSource(index) != nullptr; });
        }
    }
    multi.syncResources();
}

// The calling thread's processor time: the audio thread's own cost, not inflated by other
// programs sharing the machine.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1.0e-9 * static_cast<double>(t.tv_nsec);
}

void patchCpu(benchmark::State& state, std::size_t index)
{
    const PatchData& patch = library()[index];
    auto multi = std::make_unique<Multi>();
    multi->prepare(kRate, kBlock);
    PatchIO::apply(*multi, 0, patch, SoundLock {});
    waitForResources(*multi, patch);

    std::vector<float> left(kBlock), right(kBlock);
    OutputBuses buses;
    buses.mainLeft = left.data();
    buses.mainRight = right.data();
    juce::MidiBuffer chord;
    for (int note : kChord)
        chord.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
    const juce::MidiBuffer none;
    multi->processBlock(chord, kBlock, HostInfo {}, buses);
    for (int b = 0; b * kBlock < static_cast<int>(kWarmUpSeconds * kRate); ++b)
        multi->processBlock(none, kBlock, HostInfo {}, buses);

    const double start = threadCpuSeconds();
    for (auto _ : state) {
        multi->processBlock(none, kBlock, HostInfo {}, buses);
        benchmark::DoNotOptimize(left.data());
    }
    const double elapsed = threadCpuSeconds() - start;
    const double rtRatio = elapsed / (static_cast<double>(state.iterations()) * kBlock / kRate);
    state.counters["rtRatio"] = rtRatio;
    state.counters["core%"] = 100.0 * rtRatio;
    state.counters["voices"] = multi->voiceCount.load();
}

void constructProcessor(benchmark::State& state)
{
    int programs = 0;
    for (auto _ : state) {
        auto processor = std::make_unique<OrreryProcessor>(factory::libraryCategories());
        programs = processor->getNumPrograms();
        benchmark::DoNotOptimize(processor.get());
    }
    state.counters["programs"] = programs;
}

} // namespace

int main(int argc, char** argv)
{
    TempFolders folders;
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("constructProcessor", constructProcessor)->Unit(benchmark::kMillisecond);
    for (std::size_t i = 0; i < library().size(); ++i)
        benchmark::RegisterBenchmark(("patchCpu/" + library()[i].name).c_str(), patchCpu, i)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.2);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
