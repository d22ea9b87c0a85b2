// The patch library's costs on the message thread: scanning 2,000 user patch files, one
// browser query over them, and building the factory library as every instance's constructor
// does (the factory step alone and the whole processor construction). User folders are put
// in a temporary folder, so the user's own files are neither read nor touched.
#include "engine/library/FactoryPatches.h"
#include "engine/multi/Multi.h"
#include "engine/processor/OrreryProcessor.h"
#include "engine/patch/PatchFile.h"
#include "engine/library/PatchLibrary.h"
#include "engine/library/UserFolders.h"
#include "factory/FactoryCategories.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace orrery;

constexpr int kUserPatches = 2000;

const char* const kCategories[] = { "Pads", "Keys", "Bass", "Leads", "Plucks", "Bells", "Textures", "Strings" };
const char* const kTags[] = { "Warm", "Bright", "Dark", "Lush", "Wide", "Analog", "Digital", "Gritty" };

// A temporary user folder holding kUserPatches patch files in 8 category folders, made once.
struct UserPatchFixture {
    UserPatchFixture()
    {
        root = juce::File::createTempFile("orrery-library-bench");
        (void) root.createDirectory();
        PatchIO::setBaseFolders(root.getChildFile("Application Support"), root.getChildFile("Music"));
        const juce::File patches = PatchIO::userPatchFolder();
        for (int i = 0; i < kUserPatches; ++i) {
            PatchData p;
            p.name = "User Patch " + std::to_string(i) + (i % 7 == 0 ? " Warm Pad" : "");
            p.category = kCategories[i % 8];
            p.tags = { kTags[i % 8], kTags[(i / 8) % 8] };
            p.description = "A patch made for measuring.";
            for (int k = 0; k < 40; ++k)  // a typical user patch stores a few dozen values
                p.set((k * 61 + i) % kPatchParamEnd, 0.25f + 0.01f * static_cast<float>(k));
            p.sources[0][0] = "factory:pads/warm_strings";
            (void) PatchIO::saveToFile(p, multi, patches.getChildFile(p.category).getChildFile(p.name + ".orrpatch"));
        }
    }
    ~UserPatchFixture()
    {
        PatchIO::setBaseFolders({}, {});
        (void) root.deleteRecursively();
    }

    Multi multi;
    juce::File root;
};

UserPatchFixture& fixture()
{
    static UserPatchFixture f;
    return f;
}

void scanUserPatches(benchmark::State& state)
{
    UserPatchFixture& f = fixture();
    int found = 0;
    for (auto _ : state) {
        PatchLibrary library(f.multi);
        library.setFactoryPatches({});
        library.rescanUser();
        found = library.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["patches"] = found;
}
BENCHMARK(scanUserPatches)->Unit(benchmark::kMillisecond)->Iterations(3);

// One browser query over the scanned library: a two-word search with a tag, sorted by name
// (the goal is 5 ms or less).
void queryUserPatches(benchmark::State& state)
{
    UserPatchFixture& f = fixture();
    PatchLibrary library(f.multi);
    library.setFactoryPatches({});
    library.rescanUser();
    PatchLibrary::Query q;
    q.search = state.range(0) == 0 ? "" : "warm pad";
    q.tags = { "Warm" };
    q.sort = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = library.query(q).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["entries"] = library.size();
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(queryUserPatches)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The similarity search over the same library.
void soundMatchUserPatches(benchmark::State& state)
{
    UserPatchFixture& f = fixture();
    PatchLibrary library(f.multi);
    library.setFactoryPatches({});
    library.rescanUser();
    const PatchData reference = library[0];
    for (auto _ : state)
        benchmark::DoNotOptimize(library.soundMatch(reference, 20));
    state.counters["entries"] = library.size();
}
BENCHMARK(soundMatchUserPatches)->Unit(benchmark::kMillisecond);

// The factory step of the constructor alone, and the whole constructor (with no user patches).
void buildFactoryLibrary(benchmark::State& state)
{
    Multi multi;
    std::size_t patches = 0;
    for (auto _ : state) {
        const std::vector<PatchData> list = FactoryPatches::build(multi, factory::libraryCategories());
        patches = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["patches"] = static_cast<double>(patches);
}
BENCHMARK(buildFactoryLibrary)->Unit(benchmark::kMillisecond);

void constructProcessor(benchmark::State& state)
{
    const juce::File root = juce::File::createTempFile("orrery-processor-bench");
    (void) root.createDirectory();
    PatchIO::setBaseFolders(root.getChildFile("Application Support"), root.getChildFile("Music"));
    int programs = 0;
    for (auto _ : state) {
        auto proc = std::make_unique<OrreryProcessor>(factory::libraryCategories());
        programs = proc->getNumPrograms();
        benchmark::DoNotOptimize(proc.get());
    }
    state.counters["programs"] = programs;
    PatchIO::setBaseFolders({}, {});
    (void) root.deleteRecursively();
}
BENCHMARK(constructProcessor)->Unit(benchmark::kMillisecond);

} // namespace
