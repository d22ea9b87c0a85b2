// A drag is a question: its press names what it edits, as it stands at the press's place among the
// session's changes, and a host's restore or program change that replaces that part or multi
// mid-drag ends it at the editor's tick after it applied, or at the release if that comes first:
// the host sees every gesture the drag began end, on the host parameter it began on, and the status
// line says why. What the restore put there stays. A press behind a restore that still reads its
// files drags what that restore puts there. SYSTEM's list of mappings follows the table again once
// the row that was dragged is gone; Delete Point made behind a restore that still reads its files
// deletes the point of the envelope the restore brings. A double-click is bound as a drag is: its
// edit acts on what its first click named, inside a host gesture of its own, or does nothing and
// says why.
#include "tests/ui/shell/BehindARestoreKit.h"

#include "engine/voice/LayerEnvelope.h"
#include "params/ParamIndex.h"
#include "ui/pages/arp/ArpPage.h"
#include "ui/pages/layer/LayerPage.h"
#include "ui/pages/layer/QuadzoneView.h"
#include "ui/pages/main/MainPage.h"
#include "ui/pages/stack/StackPage.h"
#include "ui/pages/system/SystemPage.h"
#include "ui/pages/vortex/VortexPage.h"

#include <map>
#include <vector>

namespace orrery::test {
namespace {

constexpr int kKeyLow = kPartMixBase + 5;
constexpr int kKeyHigh = kPartMixBase + 6;
constexpr int kFirstTranspose = kArpBase + 18 + 4;  // step 1's transpose
constexpr int kVortexX = 1, kVortexY = 2;           // in a part's Vortex block

int partIndex(int part, int offset)
{
    return part * kParamsPerPart + offset;
}

int ampEnvelope(int part, int offset)
{
    return partIndex(part, kEnvBlockBase + offset);  // layer A's amp envelope
}

class DragsAcrossARestore : public BehindARestore {
protected:
    // The restored state also gives part 3 the key range 36..96 and step 1 a transpose of +5.
    DragsAcrossARestore()
    {
        proc->uiSetParam(partIndex(kActedOn, kKeyLow), 36.0f);
        proc->uiSetParam(partIndex(kActedOn, kKeyHigh), 96.0f);
        proc->uiSetParam(partIndex(kActedOn, kFirstTranspose), 5.0f);
        proc->getStateInformation(state);
        proc->uiSetParam(partIndex(kActedOn, kKeyLow), 0.0f);
        proc->uiSetParam(partIndex(kActedOn, kKeyHigh), 127.0f);
        proc->uiSetParam(partIndex(kActedOn, kFirstTranspose), 0.0f);
    }
    ~DragsAcrossARestore() override { proc->removeListener(&host); }

    // A drag of the editor: what it edits of part 3 (or of part 3's mix in the multi) and where.
    struct Drag {
        const char* drag;
        juce::String subject;       // what its press names: "Part 3" or "the multi"
        int bound;                  // the index Auto 1 is bound to
        std::vector<int> watched;   // every index the drag could write
        std::function<juce::Component&()> target;
        std::function<juce::Point<float>()> pressAt;  // on the target as it shows after the setup
        juce::Point<float> step;    // each move goes this much further
    };
    // Every drag the editor has that edits values: on part 3, shown, while parts 1 and 3 play "Lead".
    std::vector<Drag> everyDrag()
    {
        const auto key = [this](int note) {
            ui::KeyRangeEditor& keys = mixer().keyRanges;
            return juce::Point<float>(keys.keyLeft(note) + 1.0f, keys.rowHeight() * (static_cast<float>(kActedOn) + 0.5f));
        };
        const auto both = [](int offset) { return std::vector<int> { partIndex(kActedOn, offset), partIndex(0, offset) }; };
        const auto bothOf = [&](int a, int b) {
            std::vector<int> out = both(a);
            for (const int i : both(b))
                out.push_back(i);
            return out;
        };
        const int zoneEnd = layerparam::qzCorners + 2;  // layer A's End corner on the Fader axis
        return {
            { "part 3's Shape knob on LAYER A", "Part 3", kActedShape, { kShape, kActedShape },
              [this]() -> juce::Component& { return *widget("LAYER A", kActedShape); },
              [] { return juce::Point<float>(10.0f, 10.0f); }, { 0.0f, -10.0f } },
            { "the decay handle of part 3's amp envelope", "Part 3", ampEnvelope(kActedOn, envparam::sustain),
              { ampEnvelope(0, envparam::decay), ampEnvelope(0, envparam::sustain),
                ampEnvelope(kActedOn, envparam::decay), ampEnvelope(kActedOn, envparam::sustain) },
              [this]() -> juce::Component& { return layerA().envelopeView; },
              [this] { return layerA().envelopeView.handles()[1]; }, { 6.0f, 5.0f } },
            { "the low end of part 3's key range on MIXER", "the multi", partIndex(kActedOn, kKeyLow),
              bothOf(kKeyLow, kKeyHigh),
              [this]() -> juce::Component& {
                  editor->showPage("MIXER");
                  return mixer().keyRanges;
              },
              [key] { return key(0); }, { 30.0f, 0.0f } },
            { "step 1's transpose lane on ARP", "Part 3", partIndex(kActedOn, kFirstTranspose), both(kFirstTranspose),
              [this]() -> juce::Component& { return arp().stepEditor; },
              [this] { return arp().stepEditor.cellOf(0, ui::StepEditor::transposeLane).getCentre(); }, { 0.0f, -8.0f } },
            { "layer A's zone morph pad on LAYER A", "Part 3", partIndex(kActedOn, layerparam::qzX),
              bothOf(layerparam::qzX, layerparam::qzY),
              [this]() -> juce::Component& { return morphPad(); },
              [this] {
                  const juce::Rectangle<float> f = morphPad().field();
                  return juce::Point<float>(f.getX() + 0.2f * f.getWidth(), f.getY() + 0.3f * f.getHeight());
              },
              { 12.0f, 9.0f } },
            { "layer A's level fader on the layer mixer", "Part 3", partIndex(kActedOn, layerparam::level),
              both(layerparam::level),
              [this]() -> juce::Component& {
                  editor->showPage("MAIN");
                  return *editor->layerMixer;
              },
              [this] { return editor->layerMixer->column(0).thumb.translated(thumbTravel(0), 0.0f).getCentre(); },
              { -15.0f, 0.0f } },
            { "the Vortex pad", "Part 3", vortexParamIndex(kActedOn, kVortexX),
              bothOf(vortexParamIndex(kActedOn, kVortexX) - partIndex(kActedOn, 0),
                     vortexParamIndex(kActedOn, kVortexY) - partIndex(kActedOn, 0)),
              [this]() -> juce::Component& { return vortexPad(); },
              [this] { return vortexPad().centre + juce::Point<float>(10.0f, -20.0f); }, { 8.0f, -6.0f } },
            { "the End corner of layer A's zone on MAIN's zone mix", "Part 3", partIndex(kActedOn, zoneEnd),
              both(zoneEnd),
              [this]() -> juce::Component& { return zoneEditor(); },
              [this, zoneEnd] {
                  ui::QuadzoneEditor& zones = zoneEditor();
                  return juce::Point<float>(zones.xOf(value(partIndex(kActedOn, zoneEnd))) - 2.0f, zones.laneRect(0).getCentreY());
              },
              { -40.0f, 0.0f } },
            { "the low end of part 3's lane on STACK", "the multi", partIndex(kActedOn, kKeyLow), bothOf(kKeyLow, kKeyHigh),
              [this]() -> juce::Component& { return stackLanes(); },
              [this] {
                  const float row = stackLanes().rowAreaHeight() / static_cast<float>(kNumParts);
                  return juce::Point<float>(1.0f, row * (static_cast<float>(kActedOn) + 0.5f));
              },
              { 30.0f, 0.0f } },
        };
    }

    // What the restore puts at each index.
    std::map<int, float> restoredValues(const std::vector<int>& indexes)
    {
        restoring()();
        std::map<int, float> out;
        for (const int i : indexes)
            out[i] = value(i);
        return out;
    }
    // Parts 1 and 3 play "Lead", part 3 shown, on the page of the drag; Auto 1 is bound to what it
    // edits, and the host listens from now on.
    juce::Component& readyToDrag(const Drag& d)
    {
        leadOnPartThreeShown();
        proc->uiSetParam(partIndex(kActedOn, kKeyLow), 0.0f);
        proc->uiSetParam(partIndex(kActedOn, kKeyHigh), 127.0f);
        proc->uiSetParam(partIndex(kActedOn, kFirstTranspose), 0.0f);
        EXPECT_GE(proc->assignHostAutomation(d.bound), 0);
        juce::Component& target = d.target();
        host.clear();
        proc->addListener(&host);
        return target;
    }
    // Each gesture the host saw begin ended, on the same host parameter.
    void expectEveryGestureEnded(int bound)
    {
        std::map<int, int> open;
        int begun = 0;
        for (const HostEvent& e : host.events) {
            if (e.kind == HostEvent::begin) {
                ++open[e.hostParam];
                ++begun;
            } else if (e.kind == HostEvent::end) {
                --open[e.hostParam];
            }
        }
        EXPECT_GE(begun, 1) << "the drag began no gesture on the host parameter of " << bound;
        for (const auto& [param, count] : open)
            EXPECT_EQ(count, 0) << "host parameter " << param;
    }
    // Every value the host heard of automation slot `slot`'s host parameter inside a gesture on it,
    // the last of them in one that ended last.
    void expectEveryValueInsideAGesture(int slot)
    {
        const GestureTally t = tallyGestures(host, proc->autoParams[static_cast<std::size_t>(slot)]->getParameterIndex());
        EXPECT_EQ(t.valuesOutside, 0) << "values with no gesture begun on them";
        EXPECT_GE(t.values, 1);
        EXPECT_EQ(t.open, 0);
        EXPECT_EQ(t.last, HostEvent::end);
    }
    // Field 0 (time), 1 (level) or 2 (curve) of breakpoint i.
    static int point(int i, int field) { return envparam::firstPoint + 3 * i + field; }
    // Part 3's amp envelope as breakpoints of these levels, point i at time * i and curve 0.1 * i.
    void setEnvelope(const std::vector<float>& levels, float time)
    {
        proc->uiSetParam(ampEnvelope(kActedOn, envparam::mode), 1.0f);
        proc->uiSetParam(ampEnvelope(kActedOn, envparam::numPoints), static_cast<float>(levels.size()));
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const int p = static_cast<int>(i);
            proc->uiSetParam(ampEnvelope(kActedOn, point(p, 0)), i == 0 ? 0.0f : time * static_cast<float>(p));
            proc->uiSetParam(ampEnvelope(kActedOn, point(p, 1)), levels[i]);
            proc->uiSetParam(ampEnvelope(kActedOn, point(p, 2)), 0.1f * static_cast<float>(p));
        }
    }
    ui::LayerPage& layerA()
    {
        editor->showPage("LAYER A");
        return *dynamic_cast<ui::LayerPage*>(editor->page("LAYER A"));
    }
    ui::XYPad& morphPad()
    {
        ui::LayerPage& page = layerA();
        page.selectSection(ui::LayerPage::morph);
        return dynamic_cast<ui::QuadzoneView&>(*page.sections[ui::LayerPage::morph]).pad;
    }
    ui::ArpPage& arp()
    {
        editor->showPage("ARP");
        return *dynamic_cast<ui::ArpPage*>(editor->page("ARP"));
    }
    ui::SystemPage& system()
    {
        editor->showPage("SYSTEM");
        return *dynamic_cast<ui::SystemPage*>(editor->page("SYSTEM"));
    }
    // The pad on VORTEX, on a clock that stands still: a release flings nothing on.
    ui::VortexPad& vortexPad()
    {
        editor->showPage("VORTEX");
        ui::VortexPad& pad = dynamic_cast<ui::VortexPage*>(editor->page("VORTEX"))->pad;
        pad.clock = [] { return 1000.0; };
        return pad;
    }
    // MAIN's zone mix editor, opened by its tab.
    ui::QuadzoneEditor& zoneEditor()
    {
        editor->showPage("MAIN");
        auto& page = *dynamic_cast<ui::MainPage*>(editor->page("MAIN"));
        Mouse(page.zoneMixTab).click(5.0f, 5.0f);
        return page.zoneZoom.editor;
    }
    ui::StackLanes& stackLanes()
    {
        editor->showPage("STACK");
        return dynamic_cast<ui::StackPage*>(editor->page("STACK"))->lanes;
    }
    // How far along its track the layer mixer shows a layer's level fader of the part shown.
    float thumbTravel(int layer)
    {
        const int i = partIndex(proc->editedPart.load(), layerparam::level + layer * kParamsPerLayer);
        return ParamLayout::get().def(i).toNormalised(value(i)) * static_cast<float>(editor->layerMixer->column(layer).trackWidth);
    }

    HostRecorder host;
};

// Parts 1 and 3 play "Lead", part 3 shown; the host automation slot Auto 1 is bound to what the
// drag edits. The user presses, moves twice, and the host restores a state that shows part 1 and
// plays "Pad X" in parts 1 and 3. Held still, the drag has ended at the editor's next tick: every
// gesture the host saw begin has ended and the status line says why; the user then moves twice
// more and lets go, and the host sees no gesture begin again. Let go at once, before any tick and
// with no move between, the release does the same. Either way every value the drag could have
// reached (part 3's and, through the controls that follow the part shown, part 1's) is what the
// restore put there.
TEST_F(DragsAcrossARestore, ADragThatSpansARestoreLeavesWhatTheRestorePutThere)
{
    for (const bool heldStill : { true, false })
        for (const Drag& c : everyDrag()) {
            SCOPED_TRACE(heldStill ? "held still" : "let go at once");
            SCOPED_TRACE(c.drag);
            const std::map<int, float> restored = restoredValues(c.watched);
            juce::Component& target = readyToDrag(c);
            const juce::Point<float> at = c.pressAt();
            const auto to = [&](float moves) { return at + c.step * moves; };

            Mouse mouse(target);
            mouse.press(at.x, at.y);
            mouse.drag(to(1).x, to(1).y);
            mouse.drag(to(2).x, to(2).y);
            const float moved = value(c.bound);
            restoring()();
            if (heldStill) {
                ticks(1);
                expectEveryGestureEnded(c.bound);
                EXPECT_EQ(status(), "Not changed: a restore replaced " + c.subject + " during the drag");
                const int begun = host.count(HostEvent::begin);
                mouse.drag(to(3).x, to(3).y);
                mouse.drag(to(4).x, to(4).y);
                mouse.release(to(4).x, to(4).y);
                EXPECT_EQ(host.count(HostEvent::begin), begun);
            } else {
                mouse.release(to(2).x, to(2).y);
                EXPECT_EQ(status(), "Not changed: a restore replaced " + c.subject + " during the drag");
            }
            proc->removeListener(&host);

            EXPECT_NE(moved, restored.at(c.bound)) << "the drag moved nothing before the restore";
            for (const auto& [index, v] : restored)
                EXPECT_FLOAT_EQ(value(index), v) << "index " << index;
            expectEveryGestureEnded(c.bound);
            proc->clearHostAutomation();
        }
}

// The same for a host's program change into the part shown: the knob still shows part 3's Shape,
// but what it plays is "Bell" now, whose Shape stays 0.4. The drag ends at the tick after the
// program change, before the user moves again.
TEST_F(DragsAcrossARestore, AKnobDragThatSpansAProgramChangeLeavesTheProgramsValue)
{
    leadOnPartThreeShown();
    ui::ParamWidget* knob = widget("LAYER A", kActedShape);
    ASSERT_NE(knob, nullptr);
    ASSERT_GE(proc->assignHostAutomation(kActedShape), 0);
    host.clear();
    proc->addListener(&host);

    Mouse mouse(*knob);
    mouse.press(10.0f, 10.0f);
    mouse.drag(10.0f, 0.0f);
    EXPECT_GT(value(kActedShape), 0.2f);
    proc->setCurrentProgram(kBell);
    ASSERT_EQ(name(kActedOn), "Bell");
    ticks(1);
    expectEveryGestureEnded(kActedShape);
    EXPECT_EQ(status(), "Not changed: a program change replaced Part 3 during the drag");
    mouse.drag(10.0f, -10.0f);
    mouse.drag(10.0f, -20.0f);
    mouse.release(10.0f, -20.0f);
    proc->removeListener(&host);

    EXPECT_FLOAT_EQ(value(kActedShape), 0.4f);
    expectEveryGestureEnded(kActedShape);
}

// The restore that puts "Pad X" into part 3 still reads its files when the user presses part 3's
// Shape, which shows "Lead" (0.2), and drags; the restore applies mid-drag. One at a time, the
// restore came first and the whole drag went into Pad X: the drag goes on past the restore's
// tick, every move lands (from the 0.2 shown at the press, 30 pixels up: 0.35), the host's gesture
// ends only at the release and nothing is refused.
TEST_F(DragsAcrossARestore, APressBehindAHeldRestoreDragsWhatTheRestorePutsThere)
{
    leadOnPartThreeShown();
    ui::ParamWidget* knob = widget("LAYER A", kActedShape);
    ASSERT_NE(knob, nullptr);
    ASSERT_GE(proc->assignHostAutomation(kActedShape), 0);
    held.hold(restoring());
    host.clear();
    proc->addListener(&host);

    Mouse mouse(*knob);
    mouse.press(10.0f, 10.0f);
    mouse.drag(10.0f, 0.0f);
    mouse.drag(10.0f, -10.0f);
    held.letGo();
    ticks(1);
    EXPECT_EQ(name(kActedOn), "Pad X");
    EXPECT_NEAR(value(kActedShape), 0.3f, 1e-4f) << "the moves before the restore applied are kept at their place";
    EXPECT_EQ(host.count(HostEvent::end), 0) << "the drag ended at the restore's tick";
    mouse.drag(10.0f, -20.0f);
    EXPECT_NEAR(value(kActedShape), 0.35f, 1e-4f);
    mouse.release(10.0f, -20.0f);
    proc->removeListener(&host);

    EXPECT_EQ(name(kActedOn), "Pad X");
    EXPECT_NEAR(value(kActedShape), 0.35f, 1e-4f);
    expectEveryGestureEnded(kActedShape);
    EXPECT_FALSE(status().startsWith("Not changed")) << status();
}

// SYSTEM lists the mapping of CC 20. The user presses its controller number; the host restores a
// state whose table maps CC 30, and the editor lists that in place of the row pressed, which goes
// with its drag. A mapping made afterwards (CC 40) is listed at the page's next reading of the
// table, without leaving the page.
TEST_F(DragsAcrossARestore, SystemListsAMappingMadeAfterARestoreMidDrag)
{
    ui::SystemPage& page = system();  // the restored state shows SYSTEM too
    const LearnEntry cc30 { .cc = 30, .param = kShape };
    ASSERT_TRUE(proc->editMidiMapping(std::nullopt, cc30));
    proc->getStateInformation(state);
    proc->clearMidiLearn();
    ASSERT_TRUE(proc->editMidiMapping(std::nullopt, LearnEntry { .cc = 20, .param = kLevel }));
    ticks(10);
    ASSERT_EQ(page.mappingRows.size(), 1u);
    ASSERT_EQ(page.mappingRows[0]->ccBox.value, 20);
    Mouse(page.mappingRows[0]->ccBox).press(5.0f, 5.0f);

    restoring()();
    ticks(1);  // the editor shows the restored state: the rows are listed anew
    ASSERT_EQ(editor->currentPage, "SYSTEM");
    ASSERT_EQ(page.mappingRows.size(), 1u);
    EXPECT_EQ(page.mappingRows[0]->ccBox.value, 30);

    ASSERT_TRUE(proc->editMidiMapping(std::nullopt, LearnEntry { .cc = 40, .param = kActedShape }));
    ticks(20);
    ASSERT_EQ(page.mappingRows.size(), 2u);
    EXPECT_TRUE(page.mappingRows[0]->ccBox.value == 40 || page.mappingRows[1]->ccBox.value == 40);
}

// SYSTEM lists the mapping of CC 20 (onto part 1's level); the restored state maps CC 30 alone. The
// user drags the row's controller number or the low end of its range, and the host restores. Held
// still, the drag ends at the tick after the restore (the row goes with the table it listed);
// moved on, or let go at once, it ends there. Each time the status line says why and the table is
// the restored one: no move reached it past the restore.
TEST_F(DragsAcrossARestore, AMappingRowDragThatSpansARestoreEndsWhenTheRestoreApplies)
{
    ui::SystemPage& page = system();  // the restored state shows SYSTEM too
    ASSERT_TRUE(proc->editMidiMapping(std::nullopt, LearnEntry { .cc = 30, .param = kShape }));
    proc->getStateInformation(state);
    struct Control {
        const char* name;
        std::function<juce::Component&(ui::MappingRow&)> of;
        juce::Point<float> press, step;
    };
    const std::vector<Control> controls = {
        { "the controller number", [](ui::MappingRow& r) -> juce::Component& { return r.ccBox; }, { 5.0f, 5.0f },
          { 0.0f, -8.0f } },
        { "the range's low end", [](ui::MappingRow& r) -> juce::Component& { return r.rangeBar; }, { 6.0f, 12.0f },
          { 20.0f, 0.0f } },
    };
    enum Script { heldStill, movedOn, letGoAtOnce };
    for (const Control& control : controls)
        for (const Script script : { heldStill, movedOn, letGoAtOnce }) {
            SCOPED_TRACE(control.name);
            SCOPED_TRACE(script);
            proc->clearMidiLearn();
            ASSERT_TRUE(proc->editMidiMapping(std::nullopt, LearnEntry { .cc = 20, .param = kLevel }));
            ticks(10);
            editor->notify({});
            ASSERT_EQ(page.mappingRows.size(), 1u);
            Mouse mouse(control.of(*page.mappingRows[0]));
            const juce::Point<float> at = control.press;
            mouse.press(at.x, at.y);
            mouse.drag(at.x + control.step.x, at.y + control.step.y);
            ASSERT_FALSE(activeMappings(proc->multi)[0].sameAs(LearnEntry { .cc = 20, .param = kLevel }))
                << "the drag changed nothing before the restore";
            restoring()();
            if (script == heldStill) {
                ticks(1);  // the row goes: the page lists the restored table
            } else {
                if (script == movedOn)
                    mouse.drag(at.x + 2.0f * control.step.x, at.y + 2.0f * control.step.y);
                mouse.release(at.x + 2.0f * control.step.x, at.y + 2.0f * control.step.y);
            }
            EXPECT_EQ(status(), "Not changed: a restore replaced the mapping of CC 20 during the drag");
            const std::vector<LearnEntry> table = activeMappings(proc->multi);
            ASSERT_EQ(table.size(), 1u);
            EXPECT_TRUE(table[0].sameAs(LearnEntry { .cc = 30, .param = kShape }));
            ticks(10);
            ASSERT_EQ(page.mappingRows.size(), 1u);
            EXPECT_EQ(page.mappingRows[0]->ccBox.value, 30);
        }
}

// SYSTEM lists the mapping of CC 20 while a restore whose table maps CC 30 alone reads its files.
// The user presses the row's controller number; the restore applies. One at a time, the restore
// came first and the row pressed was gone by then: the drag ends at the restore's tick and says so
// in true words, and the table is the restored one.
TEST_F(DragsAcrossARestore, AMappingPressedBehindAHeldRestoreThatDropsItEndsInTrueWords)
{
    ui::SystemPage& page = system();
    ASSERT_TRUE(proc->editMidiMapping(std::nullopt, LearnEntry { .cc = 30, .param = kShape }));
    proc->getStateInformation(state);
    proc->clearMidiLearn();
    ASSERT_TRUE(proc->editMidiMapping(std::nullopt, LearnEntry { .cc = 20, .param = kLevel }));
    ticks(10);
    ASSERT_EQ(page.mappingRows.size(), 1u);
    held.hold(restoring());
    Mouse(page.mappingRows[0]->ccBox).press(5.0f, 5.0f);
    held.letGo();
    ticks(1);

    EXPECT_EQ(status(), "Not changed: a restore that arrived before the drag replaced the mapping of CC 20");
    const std::vector<LearnEntry> table = activeMappings(proc->multi);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_TRUE(table[0].sameAs(LearnEntry { .cc = 30, .param = kShape }));
}

// Part 3 plays "Lead" with a breakpoint amp envelope of four points; the restored state gives it
// one of five. While the restore reads its files, the user deletes point 2 from the envelope view's
// menu. One at a time, the restore applies and then point 2 goes from the restored envelope: the
// restored points 3 and 4 move up, the count becomes 4; none of "Lead"'s points are written in.
TEST_F(DragsAcrossARestore, DeletePointBehindARestoreDeletesThePointOfTheRestoredEnvelope)
{
    const std::vector<float> restoredLevels { 0.0f, 0.9f, 0.7f, 0.5f, 0.3f };
    leadOnPartThreeShown();
    setEnvelope(restoredLevels, 0.05f);
    proc->getStateInformation(state);
    setEnvelope({ 0.0f, 1.0f, 0.6f, 0.2f }, 0.1f);

    ui::EnvelopeView& view = layerA().envelopeView;
    ASSERT_EQ(view.pointCount(), 4);
    held.hold(restoring());
    const juce::Point<float> second = view.handles()[2];
    Mouse(view).click(second.x, second.y, kRight);
    menus.chooseText("Delete Point");
    held.letGo();

    EXPECT_FLOAT_EQ(value(ampEnvelope(kActedOn, envparam::numPoints)), 4.0f);
    const int kept[] = { 0, 1, 3, 4 };  // the restored points left, in order
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int was = kept[i];
        EXPECT_FLOAT_EQ(value(ampEnvelope(kActedOn, point(i, 1))), restoredLevels[static_cast<std::size_t>(was)]);
        EXPECT_FLOAT_EQ(value(ampEnvelope(kActedOn, point(i, 2))), 0.1f * static_cast<float>(was));
        if (i > 0) {
            EXPECT_FLOAT_EQ(value(ampEnvelope(kActedOn, point(i, 0))), 0.05f * static_cast<float>(was));
        }
    }
}

// As above, the user double-clicks the envelope view between "Lead"'s points 1 and 2 (some 0.25 s
// from its start, at level 0.8) while the restore reads its files. One at a time, the point goes
// into the restored envelope at that time: before its point 3, which keeps its place in time and
// moves down one with the point after it; the count becomes 6; none of "Lead"'s points are written in.
TEST_F(DragsAcrossARestore, InsertPointBehindARestoreInsertsThePointIntoTheRestoredEnvelope)
{
    const std::vector<float> restoredLevels { 0.0f, 0.9f, 0.7f, 0.5f, 0.3f };  // ending at 0.05, 0.15, 0.3, 0.5 s
    leadOnPartThreeShown();
    setEnvelope(restoredLevels, 0.05f);
    proc->getStateInformation(state);
    setEnvelope({ 0.0f, 1.0f, 0.6f, 0.2f }, 0.1f);  // ending at 0.1, 0.3, 0.6 s

    ui::EnvelopeView& view = layerA().envelopeView;
    ASSERT_EQ(view.pointCount(), 4);
    held.hold(restoring());
    const auto h = view.handles();
    Mouse(view).doubleClick(h[1].x + 0.8f * (h[2].x - h[1].x), (h[1].y + h[2].y) / 2.0f);
    held.letGo();

    EXPECT_FLOAT_EQ(value(ampEnvelope(kActedOn, envparam::numPoints)), 6.0f);
    const int was[] = { 0, 1, 2, -1, 3, 4 };  // the restored point each holds; -1 the new one
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        if (was[i] < 0) {
            EXPECT_NEAR(value(ampEnvelope(kActedOn, point(i, 1))), 0.8f, 0.02f);
            continue;
        }
        EXPECT_FLOAT_EQ(value(ampEnvelope(kActedOn, point(i, 1))), restoredLevels[static_cast<std::size_t>(was[i])]);
        EXPECT_FLOAT_EQ(value(ampEnvelope(kActedOn, point(i, 2))), 0.1f * static_cast<float>(was[i]));
        if (i > 0 && i != 4) {
            EXPECT_FLOAT_EQ(value(ampEnvelope(kActedOn, point(i, 0))), 0.05f * static_cast<float>(was[i]));
        }
    }
    EXPECT_NEAR(value(ampEnvelope(kActedOn, point(3, 0))) + value(ampEnvelope(kActedOn, point(4, 0))), 0.15f, 1e-5f)
        << "the restored point 3 kept its place in time";
}

// Every double-click the editor has besides the parameter widgets' and the Vortex pad's, on part 3
// (or its mix in the multi), shown, while parts 1 and 3 play "Lead"; Auto 1 is bound to what it
// edits. A plain double-click makes its edit inside a host gesture of its own. A double-click whose
// second click comes after a host's restore applied (it shows part 1 and plays "Pad X" in parts 1
// and 3, with key ranges, zones and transposes of its own) writes nothing, neither into part 3 nor
// into part 1, which the controls then show, and the status line says why.
TEST_F(DragsAcrossARestore, ADoubleClickAcrossARestoreDoesNothingAndSaysWhy)
{
    const auto corners = [](int part) {
        std::vector<int> out;
        for (int k = 0; k < 4; ++k)
            out.push_back(partIndex(part, layerparam::qzCorners + k));  // layer A's, on the fader axis
        return out;
    };
    const auto setCorners = [&](int part, const std::vector<float>& v) {
        for (int k = 0; k < 4; ++k)
            proc->uiSetParam(corners(part)[static_cast<std::size_t>(k)], v[static_cast<std::size_t>(k)]);
    };
    const std::vector<float> someZone { 10.0f, 20.0f, 100.0f, 110.0f };
    // The restored state: besides the fixture's, part 1's step 1 transposes by 7, and layer A of
    // parts 1 and 3 covers a zone of the fader axis.
    proc->uiSetParam(partIndex(kActedOn, kKeyLow), 36.0f);
    proc->uiSetParam(partIndex(kActedOn, kKeyHigh), 96.0f);
    proc->uiSetParam(partIndex(kActedOn, kFirstTranspose), 5.0f);
    proc->uiSetParam(partIndex(0, kFirstTranspose), 7.0f);
    setCorners(0, someZone);
    setCorners(kActedOn, someZone);
    proc->getStateInformation(state);

    const auto both = [](int offset) { return std::vector<int> { partIndex(kActedOn, offset), partIndex(0, offset) }; };
    const auto keys = [&] {
        std::vector<int> out = both(kKeyLow);
        for (const int i : both(kKeyHigh))
            out.push_back(i);
        return out;
    };
    const auto envelope = [&](std::vector<int> offsets) {
        std::vector<int> out;
        for (const int offset : offsets)
            for (const int part : { kActedOn, 0 })
                out.push_back(ampEnvelope(part, offset));
        return out;
    };
    std::vector<int> zones = corners(kActedOn);
    for (const int i : corners(0))
        zones.push_back(i);
    const auto row = [](float height) { return height * (static_cast<float>(kActedOn) + 0.5f); };

    struct Case {
        const char* widget;
        std::function<void()> live;   // part 3 as the user has it, before each double-click
        std::function<juce::Component&()> target;
        std::function<juce::Point<float>()> at;
        int bound;                    // Auto 1's, and what a plain double-click sets to `to`
        float to;
        std::vector<int> watched;     // every index the double-click could write
        juce::String why;
    };
    const std::vector<Case> cases = {
        { "part 3's key range on MIXER",
          [this] {
              proc->uiSetParam(partIndex(kActedOn, kKeyLow), 40.0f);
              proc->uiSetParam(partIndex(kActedOn, kKeyHigh), 80.0f);
          },
          [this]() -> juce::Component& {
              editor->showPage("MIXER");
              return mixer().keyRanges;
          },
          [&] { return juce::Point<float>(mixer().keyRanges.keyLeft(60), row(mixer().keyRanges.rowHeight())); },
          partIndex(kActedOn, kKeyHigh), 127.0f, keys(), "Not reset: the multi changed during the double-click" },
        { "part 3's lane on STACK",
          [this] {
              proc->uiSetParam(partIndex(kActedOn, kKeyLow), 40.0f);
              proc->uiSetParam(partIndex(kActedOn, kKeyHigh), 80.0f);
          },
          [this]() -> juce::Component& { return stackLanes(); },
          [&] {
              ui::StackLanes& lanes = stackLanes();
              return juce::Point<float>(0.47f * static_cast<float>(lanes.getWidth()),
                                        row(lanes.rowAreaHeight() / static_cast<float>(kNumParts)));
          },
          partIndex(kActedOn, kKeyLow), 0.0f, keys(), "Not reset: the multi changed during the double-click" },
        { "step 1's transpose lane on ARP", [this] { proc->uiSetParam(partIndex(kActedOn, kFirstTranspose), 3.0f); },
          [this]() -> juce::Component& { return arp().stepEditor; },
          [this] { return arp().stepEditor.cellOf(0, ui::StepEditor::transposeLane).getCentre(); },
          partIndex(kActedOn, kFirstTranspose), 0.0f, both(kFirstTranspose),
          "Not reset: Part 3 changed during the double-click" },
        { "layer A's lane on MAIN's zone mix", [&] { setCorners(kActedOn, someZone); },
          [this]() -> juce::Component& { return zoneEditor(); },
          [this] {
              const juce::Rectangle<float> lane = zoneEditor().laneRect(0);
              return juce::Point<float>(zoneEditor().xOf(60.0f), lane.getCentreY());
          },
          corners(kActedOn)[3], 127.0f, zones, "Not reset: Part 3 changed during the double-click" },
        { "layer A's amp envelope on LAYER A, ADSR", [] {}, [this]() -> juce::Component& { return layerA().envelopeView; },
          [this] { return layerA().envelopeView.getLocalBounds().getCentre().toFloat(); },
          ampEnvelope(kActedOn, envparam::mode), 1.0f, envelope({ envparam::mode, envparam::numPoints }),
          "Not switched to breakpoints: Part 3 changed during the double-click" },
        { "layer A's amp envelope on LAYER A, breakpoints", [this] { setEnvelope({ 0.0f, 1.0f, 0.6f, 0.2f }, 0.1f); },
          [this]() -> juce::Component& { return layerA().envelopeView; },
          [this] {
              const auto h = layerA().envelopeView.handles();
              return juce::Point<float>((h[1].x + h[2].x) / 2.0f, (h[1].y + h[2].y) / 2.0f);
          },
          ampEnvelope(kActedOn, envparam::numPoints), 5.0f,
          envelope({ envparam::mode, envparam::numPoints, point(1, 0), point(1, 1), point(2, 0), point(2, 1) }),
          "Not inserted: Part 3 changed during the double-click" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        const std::map<int, float> restored = restoredValues(c.watched);
        leadOnPartThreeShown();
        c.live();
        const int slot = proc->assignHostAutomation(c.bound);
        ASSERT_GE(slot, 0);
        juce::Component& target = c.target();
        ASSERT_NE(value(c.bound), c.to);
        host.clear();
        proc->addListener(&host);
        const juce::Point<float> at = c.at();
        Mouse(target).doubleClick(at.x, at.y);
        proc->removeListener(&host);
        EXPECT_FLOAT_EQ(value(c.bound), c.to) << "a plain double-click makes its edit";
        expectEveryValueInsideAGesture(slot);

        leadOnPartThreeShown();
        c.live();
        ASSERT_NE(value(c.bound), c.to);
        editor->notify({});
        Mouse(c.target()).doubleClick(at.x, at.y, [this] {
            std::thread(restoring()).join();
            ticks(1);
        });
        ASSERT_EQ(name(kActedOn), "Pad X");
        for (const auto& [index, v] : restored)
            EXPECT_FLOAT_EQ(value(index), v) << "index " << index;
        EXPECT_EQ(status(), c.why);
        proc->clearHostAutomation();
    }
}

// SYSTEM lists the mapping of CC 20 (its range 0.2..0.8); a restore whose table maps CC 30 alone
// (0.3..0.6) applies between the clicks of a double-click on the row's range. Whether the second
// click lands on the row it pressed first (before the page lists the table again) or on the row
// listed again in its place, the restored table stays as it is and the status line says why. A
// plain double-click gives the mapping the full range.
TEST_F(DragsAcrossARestore, ADoubleClickOnAMappingsRangeAcrossARestoreChangesNothing)
{
    ui::SystemPage& page = system();
    const LearnEntry restored { .cc = 30, .param = kShape, .min = 0.3f, .max = 0.6f };
    ASSERT_TRUE(proc->editMidiMapping(std::nullopt, restored));
    proc->getStateInformation(state);
    const auto listCc20 = [&]() -> ui::MappingRow& {
        proc->clearMidiLearn();
        EXPECT_TRUE(proc->editMidiMapping(std::nullopt, LearnEntry { .cc = 20, .param = kLevel, .min = 0.2f, .max = 0.8f }));
        ticks(10);
        editor->notify({});
        EXPECT_EQ(page.mappingRows.size(), 1u);
        return *page.mappingRows[0];
    };
    const juce::Point<float> at { 30.0f, 12.0f };

    Mouse(listCc20().rangeBar).doubleClick(at.x, at.y);
    std::vector<LearnEntry> table = activeMappings(proc->multi);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_TRUE(table[0].sameAs(LearnEntry { .cc = 20, .param = kLevel, .min = 0.0f, .max = 1.0f }));

    for (const bool listedAgain : { false, true }) {
        SCOPED_TRACE(listedAgain ? "on the row listed again" : "on the row pressed first");
        Mouse(listCc20().rangeBar).click(at.x, at.y);
        restoring()();
        if (listedAgain)
            ticks(1);
        ASSERT_EQ(page.mappingRows.size(), 1u);
        Mouse(page.mappingRows[0]->rangeBar).secondClick(at.x, at.y);
        table = activeMappings(proc->multi);
        EXPECT_EQ(table.size(), 1u);
        EXPECT_TRUE(!table.empty() && table[0].sameAs(restored));
        EXPECT_EQ(status(), "Not reset: the mapping of CC 20 changed during the double-click");
    }
}

} // namespace
} // namespace orrery::test
