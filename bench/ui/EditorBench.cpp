// The editor's costs on the message thread: building the window, one 30 Hz tick, painting the
// whole window in the software renderer at zoom 1.0 and 2.0, and the open editor at rest on each
// page. Goals: construction <= 150 ms, a tick <= 1 ms, a full repaint <= 16 ms at zoom 1.0; at
// rest no area repainted and <= 1.5 % of one core.
//
// The processor has the whole factory library (the side panel lists it) and user folders in a
// fresh temporary place. The figures at rest want a display: run under xvfb-run -a. The program
// gives that display a 60 Hz mode, so windows refresh at the rate a common desktop display runs
// at; --refresh_hz=N picks another rate, and --refresh_hz=0 leaves Xvfb's mode, which reports no
// rate (the framework then refreshes windows at its fallback of 100 Hz).
#include "engine/library/UserFolders.h"
#include "engine/processor/OrreryProcessor.h"
#include "factory/FactoryCategories.h"
#include "tests/support/DisplayRefreshRate.h"
#include "tests/support/PointerMotion.h"
#include "tests/support/RepaintRecorder.h"
#include "tests/support/WindowManagerAtoms.h"
#include "ui/shell/OrreryEditor.h"
#include "ui/shell/PageTable.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

// One step of the framework's own message loop, as its Linux plug-in wrappers run it: waits for
// the next event, timer or message and dispatches it. (MessageManager::runDispatchLoopUntil polls
// every millisecond instead, which would swamp the cost of an idle window.)
namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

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
        editor.tick();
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

// ---- at rest ----------------------------------------------------------------------------------

bool onDisplay = false;  // set by main() before the framework opens the display
std::string displayNote;  // the rate the windows refresh at, as the framework sees the display
constexpr int kSettleMs = 1500;
constexpr int kIdleMs = 4000;

// Runs the message loop as the window's program does, calling afterEach after every message.
template <typename Step>
void runMessageLoop(int ms, Step afterEach)
{
    auto done = std::make_shared<bool>(false);
    juce::Timer::callAfterDelay(ms, [done] { *done = true; });
    while (!*done) {
        juce::dispatchNextMessageOnSystemQueue(false);
        afterEach();
    }
}

// Time on a core, and times scheduled in, of the threads the open editor runs on: this, the
// message thread, and the framework's timer thread, which wakes it for every timer. At rest the
// process's other threads (the wave and source builders; there is no audio thread here) have
// nothing to do: they are left out so that a builder still at work from start-up cannot blur the
// figures. Wake-ups are what an idle window mostly costs, and unlike CPU time they do not swell
// when the machine is busy.
struct ThreadUse {
    double seconds = 0.0;
    double wakeups = 0.0;
};

ThreadUse editorThreadsUse()
{
    ThreadUse use;
    const juce::String self(static_cast<int>(gettid()));
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false)) {
        if (task.getFileName() != self && task.getChildFile("comm").loadFileAsString().trim() != "JUCE Timer")
            continue;
        std::ifstream schedstat(task.getChildFile("schedstat").getFullPathName().toStdString());
        double onCpuNs = 0.0, waitingNs = 0.0, slices = 0.0;
        if (schedstat >> onCpuNs >> waitingNs >> slices) {
            use.seconds += onCpuNs * 1e-9;
            use.wakeups += slices;
        }
    }
    return use;
}

// What a window costs at rest: the area repainted per editor tick (each tick's requests joined,
// as the window joins them into one paint), and per second of wall time its CPU, in percent of a
// core, and its threads' wake-ups.
struct Rest {
    double pixelsPerTick = 0.0;
    double cpuPercent = 0.0;
    double wakeupsPerSecond = 0.0;
};

Rest measureRest(juce::Component& window, const int* tickCount)
{
    orrery::test::RepaintRecorder recorder(window);
    runMessageLoop(kSettleMs, [] {});
    recorder.take();
    const int firstTick = tickCount != nullptr ? *tickCount : 0;
    int lastTick = firstTick;
    juce::int64 pixels = 0;
    const ThreadUse before = editorThreadsUse();
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    runMessageLoop(kIdleMs, [&] {
        if (tickCount != nullptr && *tickCount != lastTick) {
            lastTick = *tickCount;
            pixels += orrery::test::RepaintRecorder::pixels(recorder.take());
        }
    });
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - t0) * 0.001;
    const ThreadUse after = editorThreadsUse();
    Rest rest;
    rest.cpuPercent = 100.0 * (after.seconds - before.seconds) / seconds;
    rest.wakeupsPerSecond = (after.wakeups - before.wakeups) / seconds;
    pixels += orrery::test::RepaintRecorder::pixels(recorder.take());
    rest.pixelsPerTick = static_cast<double>(pixels) / std::max(lastTick - firstTick, 1);
    return rest;
}

// Where the mouse rests while a window is measured: away from it, as while the user works in
// another window, or over its middle, as while the user reads it (the editor then looks for tips).
enum class Pointer { away, over };

// Shows the window at the display's top left and moves the pointer where asked; false when the
// window covers the whole display, so that the pointer cannot be away from it.
bool showOnDisplay(juce::Component& c, Pointer pointer)
{
    if (!onDisplay)
        return true;
    c.addToDesktop(juce::ComponentPeer::windowHasDropShadow);
    c.setVisible(true);
    const juce::Rectangle<int> screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    const juce::Rectangle<int> window = c.getScreenBounds();
    const juce::Point<int> corner = screen.getBottomRight() - juce::Point<int>(1, 1);
    // Moved as a user's mouse moves (a warp of the pointer sends the window no events), and over the
    // window with the focus a click into it would give.
    const juce::Point<int> at = pointer == Pointer::over ? window.getCentre() : corner;
    if (!orrery::test::movePointerTo(at.x, at.y))
        std::fprintf(stderr, "ui_bench: the display cannot move the pointer (no XTEST)\n");
    if (pointer == Pointer::over)
        c.getPeer()->grabFocus();
    return pointer == Pointer::over || !window.contains(corner);
}

// The open editor on one page with nothing playing: the area its timers repaint per 30 Hz tick,
// and (on a display, where the window really paints) its CPU and wake-ups.
void idleOnPage(benchmark::State& state, const ui::PageRow& row, Pointer pointer)
{
    OrreryProcessor& proc = processor();
    proc.zoom = 1.0f;
    ui::OrreryEditor editor(proc);
    editor.showPage(row.key);
    const bool placed = showOnDisplay(editor, pointer);
    Rest rest;
    for (auto _ : state) {
        rest = measureRest(editor, &editor.tickCount);
        state.SetIterationTime(kIdleMs * 0.001);
    }
    state.counters["px/tick"] = rest.pixelsPerTick;
    if (onDisplay) {
        state.counters["cpu%"] = rest.cpuPercent;
        state.counters["wakeups/s"] = rest.wakeupsPerSecond;
    }
    state.SetLabel(std::string(row.key) + (!onDisplay ? " (no display: cpu% only under xvfb-run -a)"
                                           : ", " + displayNote + (placed ? "" : ", the window covers the display")));
}

// With the mouse away from the window.
void BM_EditorIdle(benchmark::State& state)
{
    idleOnPage(state, ui::pageTable()[static_cast<std::size_t>(state.range(0))], Pointer::away);
}
BENCHMARK(BM_EditorIdle)->DenseRange(0, 15)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// MAIN with the mouse resting over the window, where tooltips are looked for.
void BM_EditorIdleUnderMouse(benchmark::State& state)
{
    for (const ui::PageRow& row : ui::pageTable())
        if (juce::String(row.key) == "MAIN")
            idleOnPage(state, row, Pointer::over);
}
BENCHMARK(BM_EditorIdleUnderMouse)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor under those figures: an empty window of the same size beside the same processor, so
// the toolkit's own wake-ups (the window's display refresh, the processor's 30 Hz timer) show apart
// from the editor's.
void BM_EmptyWindowIdle(benchmark::State& state)
{
    if (!onDisplay) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    juce::Component window;
    window.setSize(ui::OrreryEditor::kBaseWidth, ui::OrreryEditor::kBaseHeight);
    showOnDisplay(window, Pointer::away);
    Rest rest;
    for (auto _ : state) {
        rest = measureRest(window, nullptr);
        state.SetIterationTime(kIdleMs * 0.001);
    }
    state.counters["cpu%"] = rest.cpuPercent;
    state.counters["wakeups/s"] = rest.wakeupsPerSecond;
    state.SetLabel(displayNote);
}
BENCHMARK(BM_EmptyWindowIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The refresh rate asked for with --refresh_hz=N (60 when not given), taken out of the arguments
// the benchmark library reads.
int takeRefreshRate(int& argc, char** argv)
{
    constexpr const char* kFlag = "--refresh_hz=";
    int hz = 60;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) == 0)
            hz = std::atoi(argv[i] + std::strlen(kFlag));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return hz;
}

std::string describeDisplay()
{
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const double hz = display != nullptr ? display->verticalFrequencyHz.value_or(0.0) : 0.0;
    return hz > 0.0 ? "display " + juce::String(hz, 1).toStdString() + " Hz"
                    : std::string("display reports no rate (windows refresh at 100 Hz)");
}

} // namespace

// The framework's GUI state must outlive every editor and processor and end before the program's
// static objects do, so main() owns it rather than a static.
int main(int argc, char** argv)
{
    // Before the framework opens the display, which reads the window manager's atoms and the
    // displays' modes once.
    const int hz = takeRefreshRate(argc, argv);
    onDisplay = orrery::test::onDisplayWithWindowManagerAtoms();
    if (onDisplay && hz > 0 && !orrery::test::giveDisplayRefreshRate(hz))
        std::fprintf(stderr, "ui_bench: the display refused a %d Hz mode; the figures at rest use its own\n", hz);
    juce::ScopedJuceInitialiser_GUI gui;
    if (onDisplay)
        displayNote = describeDisplay();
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
