// The BROWSER page over a library of 5,000 patches: one filter change (a chip, a search word, the
// favourites switch, the sort order, in turn) with the query and the result list's refresh and
// repaint. Goal: <= 10 ms, so typing in the search box stays interactive.
#include "engine/library/UserFolders.h"
#include "engine/processor/EditorPort.h"
#include "engine/processor/OrreryProcessor.h"
#include "ui/context/UiContext.h"
#include "ui/look/OrreryLookAndFeel.h"
#include "ui/pages/browser/BrowserPage.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orrery;

// Set by main() to a processor on its own stack just before the benchmarks run, and null again
// before that processor is destroyed.
OrreryProcessor* theProcessor = nullptr;

// Every field follows from the index, so each run measures the same library. Patch 47 is in Quartz
// (47 % 5 = 2), Keys (9 % 8 = 1) and Warm (47 / 40 = 1), with the tags Vintage, Cold and Dark.
std::vector<PatchData> manyPatches(int count)
{
    static const char* const libraries[] = { "Factory", "Nebula", "Quartz", "Orbit", "User Sets" };
    static const char* const categories[] = { "Pads", "Keys", "Bass", "Leads", "Plucks", "Bells", "Textures", "Arps" };
    static const char* const subs[] = { "", "Warm", "Glass", "Analog", "Motion" };
    static const char* const tags[] = { "Dark", "Bright", "Warm", "Cold", "Lush", "Airy", "analog", "Digital",
                                        "Evolving", "Rhythmic", "Granular", "Vintage" };
    std::vector<PatchData> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        PatchData p;
        p.name = "Sound " + std::to_string(i) + (i % 7 == 0 ? " Glass" : "");
        p.library = libraries[i % 5];
        p.category = categories[(i / 5) % 8];
        p.subCategory = subs[(i / 40) % 5];
        // The three indices are base-12 digits of i, so a patch can carry the same tag more than
        // once: patch 0 gets Dark three times.
        p.tags = { tags[i % 12], tags[(i / 12) % 12], tags[(i / 144) % 12] };
        p.description = "A generated sound for measuring the browser";
        out.push_back(std::move(p));
    }
    return out;
}

// The image takes its size from the result list, so the page must have its bounds first. Its
// software type keeps the painting in main memory.
void BM_BrowserFilterChange(benchmark::State& state)
{
    OrreryProcessor& proc = *theProcessor;
    EditorPort port(proc);
    ui::UiContext ctx;
    ctx.port = &port;
    ui::BrowserPage page(ctx);
    page.setBounds(0, 0, 1100, 678);
    juce::Image image(juce::Image::ARGB, page.resultList.getWidth(), page.resultList.getHeight(), true,
                      juce::SoftwareImageType());

    // The order matters, as each change builds on those before it. The ninth leaves no tag, no
    // search text, favourites off and sort 0, so every later round of nine starts from the same
    // filters.
    const std::vector<std::function<void()>> changes = {
        [&] { page.tagCloud.selected.insert("Dark"); },
        [&] { page.searchBox.setText("glass", false); },
        [&] { page.favouritesOnly = true; },
        [&] { page.sortSelector.selected = 2; },
        [&] { page.tagCloud.selected.clear(); },
        [&] { page.searchBox.setText("sound 1", false); },
        [&] { page.favouritesOnly = false; },
        [&] { page.sortSelector.selected = 0; },
        [&] { page.searchBox.clear(); },
    };
    std::size_t step = 0;
    std::size_t listed = 0;
    for (auto _ : state) {
        changes[step++ % changes.size()]();
        page.runQuery();
        juce::Graphics g(image);
        page.resultList.paintEntireComponent(g, true);
        listed += page.rows.size();
        benchmark::ClobberMemory();
    }
    // kAvgIterations divides the sum by the iteration count, giving the mean number of rows listed
    // per change.
    state.counters["rows"] = benchmark::Counter(static_cast<double>(listed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BrowserFilterChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ui::OrreryLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    const juce::File home = juce::File::createTempFile("tessella-browser-bench");
    (void) home.createDirectory();
    // Set before the processor exists, so that the user rescan below looks in the temporary
    // folder.
    PatchIO::setBaseFolders(home.getChildFile("Application Support"), home.getChildFile("Music"));
    {
        // The inner scope destroys the processor before the base folders are reset and the
        // temporary folder is deleted.
        OrreryProcessor proc;
        proc.library->setFactoryPatches(manyPatches(5000));
        proc.library->rescanUser();
        // Rates 200 patches. As 25 % 6 is 1, the ratings run 0, 1, 2, 3, 4, 5 and repeat from
        // patch 150.
        for (int i = 0; i < 5000; i += 25)
            proc.library->setRating(i, i % 6);
        theProcessor = &proc;
        // Takes the library's own flags out of argv, so whatever is left counts as unrecognised
        // and ends the program with 1.
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        theProcessor = nullptr;
    }
    // The default must stop pointing at lookAndFeel before that local is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    PatchIO::setBaseFolders({}, {});
    (void) home.deleteRecursively();
    return 0;
}
