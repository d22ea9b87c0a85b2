// The editor's costs on the message thread: building the window, one 30 Hz tick, and painting
// the whole window in the software renderer at zoom 1.0 and 2.0. Goals: construction <= 150 ms,
// a tick <= 1 ms, a full repaint <= 16 ms at zoom 1.0.
//
// The processor has the whole factory library (the side panel lists it) and user folders in a
// fresh temporary place.
#include "engine/library/UserFolders.h"
#include "engine/processor/OrreryProcessor.h"
#include "factory/FactoryCategories.h"
#include "ui/shell/OrreryEditor.h"
#include "ui/shell/PageTable.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>

namespace {

using namespace orrery;

// One processor for the whole run, made by main() on the main thread.
OrreryProcessor* theProcessor = nullptr;

OrreryProcessor& processor()
{
    return *theProcessor;
}

void BM_EditorConstruction(benchmark::State& state)
{
    OrreryProcessor& proc = processor();
    proc.zoom = 1.0f;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto editor = std::make_unique<ui::OrreryEditor>(proc);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(editor.get());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        editor.reset();
    }
}
BENCHMARK(BM_EditorConstruction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One tick on each page, with a parameter written before each so the tick's repaint path runs
// and the part's modulation check sees sounding voices.
void BM_EditorTick(benchmark::State& state)
{
    OrreryProcessor& proc = processor();
    proc.zoom = 1.0f;
    ui::OrreryEditor editor(proc);
    const ui::PageRow& row = ui::pageTable()[static_cast<std::size_t>(state.range(0))];
    editor.showPage(row.key);
    state.SetLabel(row.key);
    proc.uiSetParam(kModMatrixBase, 1.0f);
    proc.uiSetParam(kModMatrixBase + 3, 1.0f);
    proc.multi.parts[0]->activeVoiceCount.store(4);
    float v = 0.0f;
    for (auto _ : state) {
        v = v > 0.5f ? 0.0f : v + 0.01f;
        proc.uiSetParam(5, v);
        editor.timerCallback();
    }
    proc.multi.parts[0]->activeVoiceCount.store(0);
}
BENCHMARK(BM_EditorTick)->DenseRange(0, 15)->Unit(benchmark::kMicrosecond);

// The whole window painted into an image, as the host's window would be at that zoom.
void BM_EditorRepaint(benchmark::State& state)
{
    OrreryProcessor& proc = processor();
    const float zoom = static_cast<float>(state.range(0)) / 100.0f;
    proc.zoom = zoom;
    ui::OrreryEditor editor(proc);
    editor.showPage("MAIN");
    juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    state.SetLabel(juce::String(editor.getWidth()).toStdString() + " x " + juce::String(editor.getHeight()).toStdString());
    for (auto _ : state) {
        juce::Graphics g(image);
        editor.paintEntireComponent(g, true);
        benchmark::ClobberMemory();
    }
    proc.zoom = 1.0f;
}
BENCHMARK(BM_EditorRepaint)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

// The framework's GUI state must outlive every editor and processor and end before the program's
// static objects do, so main() owns it rather than a static.
int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File home = juce::File::createTempFile("tessella-ui-bench");
    (void) home.createDirectory();
    orrery::PatchIO::setBaseFolders(home.getChildFile("Application Support"), home.getChildFile("Music"));
    {
        orrery::OrreryProcessor proc(orrery::factory::libraryCategories());
        theProcessor = &proc;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        theProcessor = nullptr;
    }
    orrery::PatchIO::setBaseFolders({}, {});
    (void) home.deleteRecursively();
    return 0;
}
