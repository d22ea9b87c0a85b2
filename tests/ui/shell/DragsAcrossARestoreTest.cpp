// A drag is a question: its press names what it edits, and a host's restore that replaces that
// part or multi mid-drag ends it. What the restore put there stays, and the host sees every gesture
// the drag began end, on the host parameter it began on. SYSTEM's list of mappings follows the
// table again once the row that was dragged is gone; Delete Point made behind a restore that still
// reads its files deletes the point of the envelope the restore brings.
#include "tests/ui/shell/BehindARestoreKit.h"

#include "engine/voice/LayerEnvelope.h"
#include "ui/pages/arp/ArpPage.h"
#include "ui/pages/layer/LayerPage.h"
#include "ui/pages/system/SystemPage.h"

#include <map>
#include <vector>

namespace orrery::test {
namespace {

constexpr int kKeyLow = kPartMixBase + 5;
constexpr int kKeyHigh = kPartMixBase + 6;
constexpr int kFirstTranspose = kArpBase + 18 + 4;  // step 1's transpose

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

    // What the restore puts at each index.
    std::map<int, float> restoredValues(const std::vector<int>& indexes)
    {
        restoring()();
        std::map<int, float> out;
        for (const int i : indexes)
            out[i] = value(i);
        return out;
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

    HostRecorder host;
};

// Parts 1 and 3 play "Lead", part 3 shown; the host automation slot Auto 1 is bound to what the
// drag edits. The user presses, moves twice, the host restores a state that shows part 1 and plays
// "Pad X" in parts 1 and 3, and the user moves twice more and lets go. Every value the drag could
// have reached (part 3's and, through the controls that follow the part shown, part 1's) is what
// the restore put there, and the host's gesture ended.
TEST_F(DragsAcrossARestore, ADragThatSpansARestoreLeavesWhatTheRestorePutThere)
{
    struct Case {
        const char* drag;
        int bound;                  // the index Auto 1 is bound to
        std::vector<int> watched;   // every index the drag could write
        std::function<juce::Component&()> target;
        std::function<juce::Point<float>()> pressAt;  // on the target as it shows after the setup
        juce::Point<float> step;    // each move goes this much further
    };
    const auto key = [this](int note) {
        ui::KeyRangeEditor& keys = mixer().keyRanges;
        return juce::Point<float>(keys.keyLeft(note) + 1.0f, keys.rowHeight() * (static_cast<float>(kActedOn) + 0.5f));
    };
    const std::vector<Case> cases = {
        { "part 3's Shape knob on LAYER A", kActedShape, { kShape, kActedShape },
          [this]() -> juce::Component& { return *widget("LAYER A", kActedShape); },
          [] { return juce::Point<float>(10.0f, 10.0f); }, { 0.0f, -10.0f } },
        { "the decay handle of part 3's amp envelope", ampEnvelope(kActedOn, envparam::sustain),
          { ampEnvelope(0, envparam::decay), ampEnvelope(0, envparam::sustain), ampEnvelope(kActedOn, envparam::decay),
            ampEnvelope(kActedOn, envparam::sustain) },
          [this]() -> juce::Component& { return layerA().envelopeView; },
          [this] { return layerA().envelopeView.handles()[1]; }, { 6.0f, 5.0f } },
        { "the low end of part 3's key range on MIXER", partIndex(kActedOn, kKeyLow),
          { partIndex(kActedOn, kKeyLow), partIndex(kActedOn, kKeyHigh), partIndex(0, kKeyLow), partIndex(0, kKeyHigh) },
          [this]() -> juce::Component& {
              editor->showPage("MIXER");
              return mixer().keyRanges;
          },
          [&] { return key(0); }, { 30.0f, 0.0f } },
        { "step 1's transpose lane on ARP", partIndex(kActedOn, kFirstTranspose),
          { partIndex(kActedOn, kFirstTranspose), partIndex(0, kFirstTranspose) },
          [this]() -> juce::Component& { return arp().stepEditor; },
          [this] { return arp().stepEditor.cellOf(0, ui::StepEditor::transposeLane).getCentre(); }, { 0.0f, -8.0f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        const std::map<int, float> restored = restoredValues(c.watched);
        leadOnPartThreeShown();
        proc->uiSetParam(partIndex(kActedOn, kKeyLow), 0.0f);
        proc->uiSetParam(partIndex(kActedOn, kKeyHigh), 127.0f);
        proc->uiSetParam(partIndex(kActedOn, kFirstTranspose), 0.0f);
        ASSERT_GE(proc->assignHostAutomation(c.bound), 0);
        juce::Component& target = c.target();
        const juce::Point<float> at = c.pressAt();
        host.clear();
        proc->addListener(&host);

        Mouse mouse(target);
        mouse.press(at.x, at.y);
        mouse.drag(at.x + c.step.x, at.y + c.step.y);
        mouse.drag(at.x + 2.0f * c.step.x, at.y + 2.0f * c.step.y);
        const float moved = value(c.bound);
        restoring()();
        ticks(1);
        mouse.drag(at.x + 3.0f * c.step.x, at.y + 3.0f * c.step.y);
        mouse.drag(at.x + 4.0f * c.step.x, at.y + 4.0f * c.step.y);
        mouse.release(at.x + 4.0f * c.step.x, at.y + 4.0f * c.step.y);
        proc->removeListener(&host);

        EXPECT_NE(moved, restored.at(c.bound)) << "the drag moved nothing before the restore";
        for (const auto& [index, v] : restored)
            EXPECT_FLOAT_EQ(value(index), v) << "index " << index;
        expectEveryGestureEnded(c.bound);
        EXPECT_TRUE(status().startsWith("Not changed: Part 3 changed during the drag")
                    || status().startsWith("Not changed: the multi changed during the drag"))
            << status();
        proc->clearHostAutomation();
    }
}

// The same for a host's program change into the part shown: the knob still shows part 3's Shape,
// but what it plays is "Bell" now, whose Shape stays 0.4.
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
    mouse.drag(10.0f, -10.0f);
    mouse.drag(10.0f, -20.0f);
    mouse.release(10.0f, -20.0f);
    proc->removeListener(&host);

    EXPECT_FLOAT_EQ(value(kActedShape), 0.4f);
    expectEveryGestureEnded(kActedShape);
    EXPECT_TRUE(status().startsWith("Not changed: Part 3 changed during the drag")) << status();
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

} // namespace
} // namespace orrery::test
