// Inputs that span time are bound as a drag is: a Vortex motion recording from its start to its
// commit, a double-click from its first press to its reset, and a layer level drag that moves the
// linked layers, whose host gesture covers every level it moves. A recording or a double-click
// whose part a host's program change or restore replaced in between writes nothing into what
// replaced it, and the status line says why.
#include "tests/ui/shell/BehindARestoreKit.h"

#include "ui/pages/vortex/VortexPage.h"

#include <map>
#include <vector>

namespace orrery::test {
namespace {

class InputsThatSpanTime : public BehindARestore {
protected:
    ~InputsThatSpanTime() override { proc->removeListener(&host); }

    ui::VortexPage& vortexPage()
    {
        editor->showPage("VORTEX");
        auto& page = *dynamic_cast<ui::VortexPage*>(editor->page("VORTEX"));
        page.pad.clock = [this] { return padNow; };
        page.pad.lastStepTime = padNow;
        return page;
    }
    // The pad pixel of a point in Vortex units.
    static juce::Point<float> px(const ui::VortexPad& pad, float x, float y)
    {
        return { pad.centre.x + x * pad.radius, pad.centre.y - y * pad.radius };
    }
    // Part 3's whole Vortex block: its point, motion, path and slots.
    std::vector<float> partThreeVortex()
    {
        std::vector<float> v;
        for (int i = 0; i < kNumVortexParams; ++i)
            v.push_back(value(vortexParamIndex(kActedOn, i)));
        return v;
    }
    // The events the host saw on the host parameter bound to `index` (through Auto `slot`): each
    // value inside a gesture begun before it and ended after it.
    void expectEveryValueInsideAGesture(int slot, const char* what)
    {
        SCOPED_TRACE(what);
        const GestureTally t = tallyGestures(host, proc->autoParams[static_cast<std::size_t>(slot)]->getParameterIndex());
        EXPECT_EQ(t.valuesOutside, 0) << "values with no gesture begun on them";
        EXPECT_GE(t.values, 1);
        EXPECT_EQ(t.begun, 1);
        EXPECT_EQ(t.open, 0);
    }

    double padNow = 1000.0;
    HostRecorder host;
};

// Recording motion on part 3 ("Lead"): a host's program change puts "Bell" into the part mid-drag.
// However the recording would end (at the next tick, by STOP REC before it, or by the release
// before it), it ends uncommitted: Bell keeps its own Vortex point, motion and path, nothing plays,
// and the status line says why. The hand moving on changes nothing either.
TEST_F(InputsThatSpanTime, ARecordingAcrossAProgramChangeWritesNothingIntoTheProgram)
{
    struct Case {
        const char* end;
        std::function<void(ui::VortexPage&, Mouse&, juce::Point<float>)> after;
    };
    const std::vector<Case> cases = {
        { "the next tick", [this](ui::VortexPage&, Mouse&, juce::Point<float>) { ticks(1); } },
        { "STOP REC before the next tick",
          [](ui::VortexPage& page, Mouse&, juce::Point<float>) { Mouse(*page.recordButton).click(5.0f, 5.0f); } },
        { "the release before the next tick",
          [this](ui::VortexPage&, Mouse& mouse, juce::Point<float> at) {
              padNow += 0.09;  // the hand rests before it lets go: no fling
              mouse.release(at.x, at.y);
              ticks(1);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        leadOnPartThreeShown();
        ui::VortexPage& page = vortexPage();
        ui::VortexPad& pad = page.pad;
        Mouse(*page.recordButton).click(5.0f, 5.0f);
        ASSERT_EQ(pad.recordState, ui::VortexPad::armed);
        Mouse mouse(pad);
        juce::Point<float> at = px(pad, 0.1f, 0.1f);
        mouse.press(at.x, at.y);
        for (int i = 1; i <= 6; ++i) {
            padNow += 1.0 / 30.0;
            at = px(pad, 0.1f + 0.1f * static_cast<float>(i), 0.1f);
            mouse.drag(at.x, at.y);
            ticks(1);
        }
        ASSERT_EQ(pad.recordState, ui::VortexPad::recording);
        ASSERT_GE(pad.recorded.size(), 6u);

        programFromAHostThread(kBell);
        { const auto hold = proc->editSession(); }  // what the host thread parked, taken over
        ASSERT_EQ(name(kActedOn), "Bell");
        const std::vector<float> bells = partThreeVortex();
        c.after(page, mouse, at);
        EXPECT_EQ(pad.recordState, ui::VortexPad::idle);
        EXPECT_EQ(status(), "Not recorded: Part 3 changed during the recording");
        for (int i = 1; i <= 3; ++i) {
            padNow += 1.0 / 30.0;
            mouse.drag(at.x - 20.0f * static_cast<float>(i), at.y);
            ticks(1);
        }
        padNow += 0.09;
        mouse.release(at.x - 60.0f, at.y);
        ticks(3);

        EXPECT_EQ(partThreeVortex(), bells) << "the recording, or the hand, wrote into Bell";
        EXPECT_EQ(pad.recordState, ui::VortexPad::idle);
        EXPECT_EQ(status(), "Not recorded: Part 3 changed during the recording");
    }
}

// A double-click whose second click comes after a host's restore applied resets nothing: not part
// 3's Shape (the knob on LAYER A, which then shows part 1's), nor part 3's level on MIXER, nor the
// Vortex point of part 3 (the pad, which then shows part 1's), all of which the restore set; the
// status line says why. Without a restore between its clicks, it resets.
TEST_F(InputsThatSpanTime, ADoubleClickAcrossARestoreResetsNothingTheRestorePutThere)
{
    const int level = mixParamIndex(kActedOn, 0);
    const int pointX = vortexParamIndex(kActedOn, 1), pointY = vortexParamIndex(kActedOn, 2);
    const int shownX = vortexParamIndex(0, 1), shownY = vortexParamIndex(0, 2);
    for (const auto& [index, v] : std::map<int, float> { { level, -6.0f }, { pointX, 0.3f }, { pointY, 0.2f },
                                                          { shownX, 0.4f }, { shownY, -0.4f } })
        proc->uiSetParam(index, v);
    proc->getStateInformation(state);
    struct Case {
        const char* widget;
        std::function<juce::Component&()> target;
        std::function<juce::Point<float>()> at;
        int index;  // what a double-click without a restore resets
        std::map<int, float> restored;  // every index the double-click could write, as restored
        juce::String why;
    };
    const auto corner = [] { return juce::Point<float>(10.0f, 10.0f); };
    const std::vector<Case> cases = {
        { "part 3's Shape knob on LAYER A", [this]() -> juce::Component& { return *widget("LAYER A", kActedShape); },
          corner, kActedShape, { { kActedShape, 0.9f }, { kShape, 0.9f } },
          "Not reset: Part 3 changed during the double-click" },
        { "part 3's level fader on MIXER", [&]() -> juce::Component& { return *widget("MIXER", level); }, corner, level,
          { { level, -6.0f } }, "Not reset: the multi changed during the double-click" },
        { "the Vortex pad of part 3", [this]() -> juce::Component& { return vortexPage().pad; },
          [this] { return px(vortexPage().pad, 0.5f, 0.5f); }, pointX,
          { { pointX, 0.3f }, { pointY, 0.2f }, { shownX, 0.4f }, { shownY, -0.4f } },
          "Not centred: Part 3 changed during the double-click" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        leadOnPartThreeShown();
        juce::Component& target = c.target();
        const juce::Point<float> at = c.at();
        proc->uiSetParam(c.index, 0.5f);
        Mouse(target).doubleClick(at.x, at.y);
        EXPECT_FLOAT_EQ(value(c.index), ParamLayout::get().def(c.index).defaultValue) << "a double-click resets";

        proc->uiSetParam(c.index, 0.5f);
        editor->notify({});
        Mouse(target).doubleClick(at.x, at.y, [this] {
            std::thread(restoring()).join();
            ticks(1);
        });
        ASSERT_EQ(name(kActedOn), "Pad X");
        for (const auto& [index, restored] : c.restored)
            EXPECT_FLOAT_EQ(value(index), restored) << "index " << index;
        EXPECT_EQ(status(), c.why);
    }
}

// Layers A and B of part 1 linked, each level bound to a host automation slot: a drag of A's fader
// moves both, and the host sees every value of each inside one gesture begun on it.
TEST_F(InputsThatSpanTime, ALinkedLevelDragIsAGestureOnEveryLevelItMoves)
{
    editor->showPage("MAIN");
    ui::LayerMixer& strip = *editor->layerMixer;
    const auto layer = [](int l, int offset) { return l * kParamsPerLayer + offset; };
    for (int l = 0; l < 2; ++l) {
        proc->uiSetParam(layer(l, ui::LayerMixer::kLinkOffset), 1.0f);
        proc->autoParams[static_cast<std::size_t>(l)]->boundIndex.store(layer(l, ui::LayerMixer::kLevelOffset));
    }
    const float before = value(layer(1, ui::LayerMixer::kLevelOffset));
    host.clear();
    proc->addListener(&host);

    const auto col = strip.column(0);
    const auto start = col.faderHit.getCentre().toFloat();
    Mouse(strip).dragBy(start.x, start.y, 0.3f * static_cast<float>(col.trackWidth), 5.0f);
    proc->removeListener(&host);

    EXPECT_NE(value(layer(1, ui::LayerMixer::kLevelOffset)), before) << "the linked layer moved";
    expectEveryValueInsideAGesture(0, "layer A, dragged");
    expectEveryValueInsideAGesture(1, "layer B, linked");
}

} // namespace
} // namespace orrery::test
