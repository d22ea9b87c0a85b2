// The open editor in a real window on a virtual display (the test runs under xvfb-run), with every
// timer of the editor, its bars, its pages and the framework running as they do for a user: at
// rest nothing repaints on any page; a change made elsewhere (automation, a learned controller, a
// restored state, a host's program change, the patch lock set in another view, the engine's
// meters, the mode flags, the multi's name) repaints what shows it within a few ticks; a playing
// note moves the meters and keys that show it; while a part sounds, its modulation keeps
// repainting the knob it moves, and when the part falls silent the knob rests too. The tooltip
// window is there only while the mouse is over the editor.
#include "tests/support/MessageLoop.h"
#include "tests/support/PointerMotion.h"
#include "tests/support/RepaintRecorder.h"
#include "tests/support/WindowManagerAtoms.h"
#include "tests/ui/shell/EditorTestKit.h"

#include "params/ParamLayout.h"
#include "ui/pages/browser/BrowserPage.h"
#include "ui/pages/live/LivePage.h"
#include "ui/pages/mixer/MultiPage.h"
#include "ui/pages/system/SystemPage.h"
#include "ui/shell/PageTable.h"
#include "ui/widgets/Knob.h"

#include <functional>
#include <optional>

namespace orrery::test {
namespace {

class EditorRepaint : private WindowManagerAtomsFirst, public EditorFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(onDisplayWithWindowManagerAtoms()) << "no X display: run this on a virtual display (xvfb-run -a)";
        editor->addToDesktop(juce::ComponentPeer::windowHasDropShadow);
        editor->setVisible(true);
        recorder = std::make_unique<RepaintRecorder>(*editor);
    }
    void TearDown() override
    {
        recorder.reset();
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    // Runs the message loop, as the window's program does, until the editor has ticked n more
    // times (every other timer runs meanwhile at its own rate); the hang guard counts the loop's
    // passes, never the time they take.
    void runTicks(int n)
    {
        const int until = editor->tickCount + n;
        ASSERT_TRUE(dispatchUntil([&] { return editor->tickCount >= until; })) << "the editor did not tick";
    }

    // What was asked for, named by the component at the middle of each rectangle.
    juce::String describe(const juce::RectangleList<int>& area)
    {
        juce::String text;
        for (const auto& r : area) {
            const juce::Component* c = editor->getComponentAt(r.getCentre());
            text << r.toString() << " (" << (c != nullptr ? typeid(*c).name() : "?") << ")  ";
        }
        return text;
    }

    juce::Rectangle<int> boundsOf(const juce::Component& c) { return editor->getLocalArea(&c, c.getLocalBounds()); }
    bool covers(const juce::RectangleList<int>& area, const juce::Component& c) { return area.containsRectangle(boundsOf(c)); }

    // The first knob the page shows (depth first) whose parameter is a modulation destination.
    ui::Knob* firstModulatableKnob(juce::Component& page)
    {
        for (juce::Component* c : page.getChildren()) {
            if (auto* k = dynamic_cast<ui::Knob*>(c); k != nullptr && k->isShowing() && k->currentIndex() >= 0
                                                      && editor->context.modTargetFor(k->currentIndex()) > 0)
                return k;
            if (auto* k = firstModulatableKnob(*c))
                return k;
        }
        return nullptr;
    }

    std::unique_ptr<RepaintRecorder> recorder;
};

TEST_F(EditorRepaint, NothingRepaintsAtRestOnAnyPage)
{
    for (const ui::PageRow& row : ui::pageTable()) {
        editor->showPage(row.key);
        runTicks(12);  // the page and the bars settle on what they show
        recorder->take();
        runTicks(20);
        const auto area = recorder->take();
        EXPECT_TRUE(area.isEmpty()) << row.key << ": " << RepaintRecorder::pixels(area)
                                    << " pixels repainted at rest: " << describe(area);
    }
}

TEST_F(EditorRepaint, AChangeMadeElsewhereRepaintsWhatShowsIt)
{
    // Values written as host automation or a learned controller writes them: straight into the
    // store; names as a restored plug-in state or a host's program change sets them.
    auto nudge = [&](int index) {
        const ParamDef& def = ParamLayout::get().def(index);
        const float before = value(index);
        store().set(index, def.fromNormalised(def.toNormalised(before) > 0.5f ? 0.2f : 0.8f));
        ASSERT_NE(value(index), before) << index;
    };
    auto knobOn = [&](const char* page) { return firstModulatableKnob(*editor->page(page)); };
    ui::SystemPage& system = dynamic_cast<ui::SystemPage&>(*editor->page("SYSTEM"));
    ui::LivePage& live = dynamic_cast<ui::LivePage&>(*editor->page("LIVE"));
    ui::BrandBand& band = *editor->brandBand;
    ui::PatchPanel& panel = *editor->patchPanel;
    auto& browser = dynamic_cast<ui::BrowserPage&>(*editor->page("BROWSER"));

    struct Case {
        const char* what;
        const char* page;
        std::function<juce::Rectangle<int>()> shows;  // in the editor's coordinates
        std::function<void()> change;
    };
    const auto topBarArea = [&](juce::Rectangle<int> area) { return editor->getLocalArea(editor->topBar.get(), area); };
    const Case cases[] = {
        { "a knob's value", "MAIN", [&] { return boundsOf(*knobOn("MAIN")); }, [&] { nudge(knobOn("MAIN")->currentIndex()); } },
        { "a knob's value", "LAYER C", [&] { return boundsOf(*knobOn("LAYER C")); },
          [&] { nudge(knobOn("LAYER C")->currentIndex()); } },
        { "the master volume", "FX", [&] { return boundsOf(editor->topBar->masterSlider); },
          [&] { nudge(editor->topBar->masterSlider.currentIndex()); } },
        { "a layer level", "LAYER B", [&] { return boundsOf(*editor->layerMixer); },
          [&] { nudge(editor->layerMixer->index(1, ui::LayerMixer::kLevelOffset)); } },
        { "layer C switched on", "MAIN", [&] { return boundsOf(*band.partTabs[4]); },
          [&] { store().set(layerParamIndex(0, 2, 0), 1.0f); } },
        { "the patch name", "MAIN", [&] { return editor->getLocalArea(&band, band.patchBox); },
          [&] { proc->partRecords[0].name = "Renamed Elsewhere"; } },
        { "a part's name", "LIVE", [&] { return boundsOf(*live.rows[3].focus); },
          [&] { proc->partRecords[3].name = "Renamed Too"; } },
        { "the voice count", "MOD", [&] { return editor->getLocalArea(editor->topBar.get(), editor->topBar->readoutArea()); },
          [&] { proc->multi.voiceCount.store(3); } },
        { "the processing load", "SYSTEM", [&] { return editor->getLocalArea(&system, system.cpuArea); },
          [&] { proc->multi.cpuLoad.store(0.5f); } },
        { "MPE switched on", "MAIN", [&] { return topBarArea(editor->topBar->modeArea); },
          [&] { store().set(kGlobalBase + 9, 1.0f); } },
        { "split mode switched on", "LAYER D", [&] { return topBarArea(editor->topBar->modeArea); },
          [&] { store().set(kGlobalBase + 7, 1.0f); } },
        { "the multi's name", "MIXER", [&] { return topBarArea(editor->topBar->nameArea); },
          [&] { proc->multiName = "Renamed Multi"; } },
        // The patch lock lives in the processor: each view of it follows the other.
        { "the patch lock set on BROWSER", "BROWSER", [&] { return boundsOf(panel.lockButton); },
          [&] { Mouse(*browser.lockToggles[2]).click(5.0f, 5.0f); } },
        { "the patch lock set in the side panel", "BROWSER", [&] { return boundsOf(*browser.lockToggles[1]); },
          [&] {
              Mouse(panel.lockButton).click(5.0f, 5.0f);
              menus.chooseText("Filters");
          } },
        { "a host's program change", "MAIN", [&] { return boundsOf(panel.list); },
          [&] {
              proc->library->setFactoryPatches({ makePatch("Glass"), makePatch("Stone") });
              proc->setCurrentProgram(1);
          } },
    };
    for (const Case& c : cases) {
        editor->showPage(c.page);
        runTicks(12);
        recorder->take();
        c.change();
        runTicks(7);  // the slowest look is the brand band's, every sixth tick
        const auto area = recorder->take();
        EXPECT_TRUE(area.containsRectangle(c.shows())) << c.what << " on " << c.page << ": " << describe(area);
    }
}

TEST_F(EditorRepaint, ModulationOfASoundingPartKeepsRepaintingTheKnobItMoves)
{
    editor->showPage("LAYER A");
    ui::Knob* knob = firstModulatableKnob(*editor->page("LAYER A"));
    ASSERT_NE(knob, nullptr);
    const int slot = 5;
    proc->uiSetParam(modSlotParamIndex(0, slot, 0), 1.0f);                                          // a source
    proc->uiSetParam(modSlotParamIndex(0, slot, 3), static_cast<float>(editor->context.modTargetFor(knob->currentIndex())));
    proc->uiSetParam(modSlotParamIndex(0, slot, 4), 0.5f);                                          // depth

    proc->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(proc->getTotalNumOutputChannels(), 256);
    auto block = [&](std::optional<juce::MidiMessage> m) {
        juce::MidiBuffer midi;
        if (m)
            midi.addEvent(*m, 0);
        proc->processBlock(buffer, midi);
    };
    block(juce::MidiMessage::noteOn(1, 60, 0.8f));
    ASSERT_GT(proc->multi.parts[0]->activeVoiceCount.load(), 0);
    runTicks(12);
    recorder->take();

    // Nothing is written while the note holds: only the modulation repaints the knob.
    for (int round = 0; round < 3; ++round) {
        runTicks(2);
        const auto area = recorder->take();
        EXPECT_TRUE(covers(area, *knob)) << "round " << round << ": " << describe(area);
    }

    block(juce::MidiMessage::noteOff(1, 60));
    for (int i = 0; i < 2000 && proc->multi.parts[0]->activeVoiceCount.load() > 0; ++i)
        block({});
    ASSERT_EQ(proc->multi.parts[0]->activeVoiceCount.load(), 0);
    runTicks(12);
    recorder->take();
    runTicks(20);
    const auto area = recorder->take();
    EXPECT_TRUE(area.isEmpty()) << "after the note: " << describe(area);
}

// While a note plays, the meters and the keys that show it move: the part's and the master meter
// on the MIXER page, its held-key row, the on-screen keyboard's key and the OUT readout; and the
// key lets go when the note ends.
TEST_F(EditorRepaint, WhileANotePlaysItsMetersAndKeysRepaint)
{
    editor->showPage("MIXER");
    Mouse(editor->topBar->keyboardButton).click(5.0f, 5.0f);
    ASSERT_NE(editor->keyboard, nullptr);
    auto* mixer = dynamic_cast<ui::MultiPage*>(editor->page("MIXER"));
    ASSERT_NE(mixer, nullptr);
    const auto keyArea = [&] {
        return editor->getLocalArea(editor->keyboard.get(), editor->keyboard->getRectangleForKey(60).toNearestInt());
    };

    proc->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(proc->getTotalNumOutputChannels(), 256);
    // A few ticks with the audio running meanwhile, as a host calls the processor.
    auto play = [&](std::optional<juce::MidiMessage> m, int ticks) {
        juce::MidiBuffer midi;
        if (m)
            midi.addEvent(*m, 0);
        proc->processBlock(buffer, midi);
        for (int t = 0; t < ticks; ++t) {
            runTicks(1);
            juce::MidiBuffer none;
            proc->processBlock(buffer, none);
        }
    };
    play({}, 12);
    recorder->take();

    play(juce::MidiMessage::noteOn(1, 60, 0.8f), 4);
    ASSERT_GT(proc->multi.parts[0]->activeVoiceCount.load(), 0);
    auto area = recorder->take();
    const std::pair<const char*, juce::Rectangle<int>> shown[] = {
        { "part 1's meter", boundsOf(mixer->strips[0]->meter) },
        { "the master meter", boundsOf(mixer->masterMeter) },
        { "the held keys", editor->getLocalArea(&mixer->keyRanges, mixer->keyRanges.getLocalBounds().removeFromBottom(38)) },
        { "the keyboard's key", keyArea() },
        { "the OUT readout", editor->getLocalArea(editor->topBar.get(), editor->topBar->readoutArea()) },
    };
    for (const auto& [what, where] : shown)
        EXPECT_TRUE(area.containsRectangle(where)) << what << ": " << describe(area);

    play(juce::MidiMessage::noteOff(1, 60), 4);
    area = recorder->take();
    EXPECT_TRUE(area.containsRectangle(keyArea())) << "the key let go: " << describe(area);
    EXPECT_TRUE(area.containsRectangle(shown[2].second)) << "the held keys let go: " << describe(area);
}

// The tooltip window looks for the component under the mouse several times a second and has the
// display asked where the mouse is: it is there only while the mouse is over the editor.
TEST_F(EditorRepaint, TipsShowUnderTheMouseAndNothingLooksForThemOnceItLeaves)
{
    editor->showPage("MAIN");
    // Tips show only in the application whose window has the focus, which a window manager gives.
    editor->getPeer()->grabFocus();
    const juce::Rectangle<int> screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    const juce::Point<int> away = screen.getBottomRight() - juce::Point<int>(1, 1);
    ASSERT_FALSE(editor->getScreenBounds().contains(away)) << "the display is too small to move the mouse off the editor";
    ASSERT_TRUE(movePointerTo(away.x, away.y)) << "the display cannot move the pointer (no XTEST)";
    runTicks(3);
    EXPECT_EQ(editor->tooltips.window(), nullptr);

    auto& slider = editor->topBar->masterSlider;
    ASSERT_EQ(slider.getTooltip(), "Master volume");
    const juce::Point<int> over = slider.getScreenBounds().getCentre();
    movePointerTo(over.x, over.y);
    (void) dispatchUntil([this] { return editor->tooltips.window() != nullptr && editor->tooltips.window()->isVisible(); });
    ASSERT_NE(editor->tooltips.window(), nullptr) << "no tooltip window while the mouse is over the editor";
    EXPECT_TRUE(editor->tooltips.window()->isVisible()) << "the master fader's tip did not show";

    movePointerTo(away.x, away.y);
    runTicks(3);
    EXPECT_EQ(editor->tooltips.window(), nullptr) << "the tooltip window outlived the mouse's stay";
}

} // namespace
} // namespace orrery::test
