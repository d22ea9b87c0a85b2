// The parameter context menu, opened from a real widget by a right-click, driven item by item
// against a real processor: each item changes exactly what it names.
#include "tests/ui/UiTestKit.h"
#include "ui/widgets/IndexFunctions.h"
#include "ui/widgets/Knob.h"

namespace orrery::test {
namespace {

constexpr int kCutoff = 104;

class ParamMenu : public UiFixture {
protected:
    // Right-clicks a knob on `index`; the menu is then open in `menus`.
    void openMenuFor(int index)
    {
        knob.indexFn = [index] { return index; };
        Mouse(knob).click(20.0f, 20.0f, kRight);
        ASSERT_TRUE(menus.isOpen());
        ASSERT_EQ(menus.target(), &knob);
    }
    void choose(int index, const juce::String& text, const juce::String& path = {})
    {
        openMenuFor(index);
        menus.chooseText(text, path);
    }
    // Every value of the store, to see that an item changed nothing else.
    std::vector<float> snapshot() { return std::vector<float>(store().values.data(), store().values.data() + kNumParams); }
    std::vector<int> changedIndices(const std::vector<float>& before)
    {
        std::vector<int> out;
        for (int i = 0; i < kNumParams; ++i)
            if (!(before[static_cast<std::size_t>(i)] == value(i)))
                out.push_back(i);
        return out;
    }

    ui::Knob knob { ctx, {}, "K", juce::Colours::white };
    const int cutoff = layerParamIndex(0, 1, kCutoff);
};

TEST_F(ParamMenu, ListsItsItemsForTheParameterAsItIsNow)
{
    openMenuFor(cutoff);
    const juce::StringArray full { juce::String(ParamLayout::get().displayName(cutoff)), "Reset to Default",
                                   "Enter Value...", "---", "MIDI Learn", "Assign Host Automation", "---",
                                   "Modulate with", "Show in Mod Matrix" };
    EXPECT_EQ(menus.topLevel(), full);
    EXPECT_TRUE(menus.entries()[0].header);
    EXPECT_EQ(menus.idOf("LFO 1 (A)", "Modulate with / LFOs"), 1001);
    EXPECT_EQ(menus.idOf("Vortex Angle", "Modulate with / Vortex"), 1045);
    for (const auto& e : menus.entries())
        EXPECT_FALSE(e.ticked) << e.text;
    menus.dismiss();

    // Global, multi-rack, type and bypass parameters offer no modulation.
    for (int index : { globalParamIndex(0), multiFxParamIndex(1, 0, 4), partFxParamIndex(0, 0, 0, 0),
                       partFxParamIndex(0, 0, 0, 1), mixParamIndex(0, 0) }) {
        openMenuFor(index);
        const juce::StringArray plain { juce::String(ParamLayout::get().displayName(index)), "Reset to Default",
                                        "Enter Value...", "---", "MIDI Learn", "Assign Host Automation" };
        EXPECT_EQ(menus.topLevel(), plain) << index;
        menus.dismiss();
    }
}

TEST_F(ParamMenu, DismissingOrARightClickChangesNothing)
{
    set(cutoff, 900.0f);
    bindAutomation(0, cutoff);
    const auto before = snapshot();
    openMenuFor(cutoff);
    menus.dismiss();
    Mouse(knob).click(20.0f, 20.0f, kCtrlLeft);  // ctrl-click is a right-click too
    EXPECT_TRUE(menus.isOpen());
    menus.choose(0);
    EXPECT_TRUE(changedIndices(before).empty());
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(ParamMenu, ResetWritesTheDefaultButLeavesRawEffectValues)
{
    const int type = firstTypeWhere([](const fx::FxTypeInfo& t) { return t.numParams >= 2; });
    const int raw = partFxParamIndex(0, 0, 0, 3);
    ctx.setFxType(partFxParamIndex(0, 0, 0, 0), type);
    set(raw, 0.123f);
    set(cutoff, 900.0f);
    const auto before = snapshot();
    const int hostCutoff = bindAutomation(0, cutoff);

    choose(cutoff, "Reset to Default");
    EXPECT_EQ(value(cutoff), ParamLayout::get().def(cutoff).defaultValue);
    EXPECT_EQ(changedIndices(before), std::vector<int> { cutoff });
    ASSERT_EQ(host.events.size(), 1u);  // one write, announced to the host, no gesture
    EXPECT_EQ(host.events[0].kind, HostEvent::value);
    EXPECT_EQ(host.events[0].hostParam, hostCutoff);

    const int writes = changes();
    choose(raw, "Reset to Default");
    EXPECT_EQ(value(raw), 0.123f);
    EXPECT_EQ(changes(), writes + 1);  // written again, unchanged
}

TEST_F(ParamMenu, EnterValueWritesTheTypedNumber)
{
    struct Case {
        const char* typed;
        bool confirm;
        float expect;
    };
    const Case cases[] = {
        { "1500", true, 1500.0f },
        { "2e3 Hz", true, 2000.0f },      // the leading number counts
        { "loud", true, 20.0f },          // no number reads as 0, clamped to the minimum
        { "99999", true, 20000.0f },      // clamped to the maximum
        { "1e400", true, 700.0f },        // infinity is refused: the value stays
        { "-1e999", true, 700.0f },
        { "1e3080001191", true, 700.0f },  // past any double: refused, not wrapped to 0
        { "300", false, 700.0f },         // cancelled
    };
    for (const Case& c : cases) {
        set(cutoff, 700.0f);
        choose(cutoff, "Enter Value...");
        ASSERT_TRUE(prompt.isOpen());
        EXPECT_EQ(prompt.title, "Enter Value");
        EXPECT_EQ(prompt.message, juce::String(ParamLayout::get().displayName(cutoff)));
        EXPECT_EQ(prompt.initialText, juce::String(700.0));
        prompt.type(c.typed);
        if (c.confirm)
            prompt.pressReturn();
        else
            prompt.pressEscape();
        EXPECT_EQ(value(cutoff), c.expect) << c.typed;
    }
}

// The prompt opens with the stored value as the framework writes a number, never "-0": a stepped
// value rounded from just below zero is stored as a negative zero.
TEST_F(ParamMenu, EnterValueOpensWithTheStoredValueAndNeverMinusZero)
{
    const int coarse = layerParamIndex(0, 0, 89);  // "Coarse", whole semitones -24..24
    const int fine = layerParamIndex(0, 0, 90);    // "Fine", cents -100..100 with fractions
    set(coarse, -0.3f);
    ASSERT_TRUE(std::signbit(value(coarse)));  // the store's rounding leaves -0
    struct Case {
        int index;
        float stored;
        const char* shown;
    };
    const Case cases[] = {
        { coarse, -0.3f, "0" }, { coarse, -0.0f, "0" }, { coarse, -7.0f, "-7" },
        { fine, -0.0f, "0" },   { fine, -12.5f, "-12.5" }, { cutoff, 700.0f, "700" },
    };
    for (const Case& c : cases) {
        set(c.index, c.stored);
        choose(c.index, "Enter Value...");
        ASSERT_TRUE(prompt.isOpen());
        EXPECT_EQ(prompt.initialText, c.shown) << c.stored;
        prompt.pressEscape();
    }
}

TEST_F(ParamMenu, EnterValueKeepsRawEffectValuesInsideTheEffectsRange)
{
    const int type = firstTypeWhere([](const fx::FxTypeInfo& t) { return t.numParams >= 1 && t.params[0].max < 1e5f; });
    ctx.setFxType(partFxParamIndex(0, 0, 0, 0), type);
    const fx::FxParamInfo& p = fx::getFxTypeInfo(type).params[0];
    const int raw = partFxParamIndex(0, 0, 0, 2);

    choose(raw, "Enter Value...");
    prompt.type("1e9");
    prompt.pressReturn();
    EXPECT_EQ(value(raw), p.max);
    choose(raw, "Enter Value...");
    prompt.type("-1e9");
    prompt.pressReturn();
    EXPECT_EQ(value(raw), p.min);

    // An empty slot's raw value keeps to the slot's nominal range.
    const int emptySlot = partFxParamIndex(0, 0, 1, 2);
    choose(emptySlot, "Enter Value...");
    prompt.type("1e9");
    prompt.pressReturn();
    EXPECT_EQ(value(emptySlot), 1e6f);
}

TEST_F(ParamMenu, MidiLearnArmsTheRequestAndForgetClearsEveryMapping)
{
    const int other = layerParamIndex(0, 0, 5);
    choose(other, "MIDI Learn");
    EXPECT_EQ(proc->multi.learnRequest.load(), other);
    EXPECT_EQ(notices[0], "MIDI Learn: move a hardware control");

    // Armed for another parameter: this one's item reads plainly; choosing it moves the request.
    openMenuFor(cutoff);
    EXPECT_EQ(menus.topLevel()[4], "MIDI Learn");
    menus.chooseText("MIDI Learn");
    EXPECT_EQ(proc->multi.learnRequest.load(), cutoff);
    openMenuFor(cutoff);
    const int waitingId = menus.idOf("MIDI Learn (waiting... move a controller)");
    EXPECT_EQ(waitingId, 10);
    for (const auto& e : menus.entries())
        EXPECT_EQ(e.ticked, e.id == 10) << e.text;
    menus.dismiss();

    // Two mappings of the parameter: the menu names the later controller; Forget clears both.
    auto map = [&](int entry, int cc, int index) {
        proc->multi.midiLearn.edit([&](LearnLayout& t) { return t[static_cast<std::size_t>(entry)] = { cc, 0, index }; });
    };
    map(3, 20, cutoff);
    map(5, 33, other);
    map(9, 21, cutoff);
    openMenuFor(cutoff);
    EXPECT_NE(menus.idOf("Forget MIDI Learn (CC 21)"), 0);
    menus.chooseText("Forget MIDI Learn (CC 21)");
    const LearnLayout table = readLearnTable(proc->multi);
    EXPECT_EQ(table[3].cc, -1);
    EXPECT_EQ(table[3].param, -1);
    EXPECT_EQ(table[9].cc, -1);
    EXPECT_EQ(table[5].cc, 33);  // another parameter's mapping stays
    openMenuFor(cutoff);
    EXPECT_FALSE(menus.topLevel().contains("Forget MIDI Learn (CC 21)"));
    menus.dismiss();
}

TEST_F(ParamMenu, HostAutomationBindsTheFirstFreeSlotAndReleasesIt)
{
    set(cutoff, 1000.0f);
    proc->autoParams[0]->boundIndex.store(globalParamIndex(0));
    proc->autoParams[1]->lastSent = 0.7f;

    choose(cutoff, "Assign Host Automation");
    BridgeParam& slot = *proc->autoParams[1];
    EXPECT_EQ(slot.boundIndex.load(), cutoff);
    EXPECT_FLOAT_EQ(slot.value.load(), ParamLayout::get().def(cutoff).toNormalised(1000.0f));
    EXPECT_EQ(slot.lastSent, -1.0f);
    EXPECT_EQ(host.parameterInfoRequests, 1);
    EXPECT_EQ(notices.strings.getLast(), "Assigned to host automation slot Auto 2");
    EXPECT_TRUE(slot.getName(100).startsWith("Auto 2: "));

    // Bound now: the menu offers removal.
    choose(cutoff, "Remove Host Automation (Auto 2)");
    EXPECT_EQ(slot.boundIndex.load(), -1);
    EXPECT_EQ(slot.lastSent, -1.0f);
    EXPECT_EQ(host.parameterInfoRequests, 2);
    EXPECT_EQ(notices.size(), 1);  // removal says nothing

    // A slot bound meanwhile (after the menu was built) is reported, not doubled.
    openMenuFor(cutoff);
    proc->autoParams[7]->boundIndex.store(cutoff);
    menus.chooseText("Assign Host Automation");
    EXPECT_EQ(proc->autoParams[1]->boundIndex.load(), -1);
    EXPECT_EQ(notices.strings.getLast(), "Assigned to host automation slot Auto 8");
    EXPECT_EQ(host.parameterInfoRequests, 2);

    // A part volume, carried by a fixed host parameter, can still take an automation slot.
    choose(mixParamIndex(3, 0), "Assign Host Automation");
    EXPECT_EQ(proc->autoParams[1]->boundIndex.load(), mixParamIndex(3, 0));

    // All 64 slots bound: nothing is bound.
    for (BridgeParam* p : proc->autoParams)
        if (p->boundIndex.load() < 0)
            p->boundIndex.store(globalParamIndex(1));
    const int other = layerParamIndex(0, 0, 5);
    choose(other, "Assign Host Automation");
    EXPECT_EQ(notices.strings.getLast(), "All automation slots are in use");
    for (BridgeParam* p : proc->autoParams)
        EXPECT_NE(p->boundIndex.load(), other);
}

TEST_F(ParamMenu, ModulateWithFillsTheFirstFreeSlotOfThePart)
{
    proc->editedPart.store(2);
    const int cutoff2 = layerParamIndex(2, 1, kCutoff);
    const int destination = ctx.modTargetFor(cutoff2);
    // Slot 0 has its source cleared but still a destination: it is not free.
    set(modSlotParamIndex(2, 0, 3), 5.0f);
    set(modSlotParamIndex(2, 1, 6), 1.0f);  // slot 1 is free; its other fields stay
    const auto before = snapshot();

    choose(cutoff2, "A Filter Env", "Modulate with / Envelopes");
    const int source = ParamLayout::get().modSourceNames[10] == "A Filter Env" ? 10 : -1;
    ASSERT_EQ(source, 10);
    EXPECT_EQ(value(modSlotParamIndex(2, 1, 0)), 10.0f);
    EXPECT_EQ(value(modSlotParamIndex(2, 1, 3)), static_cast<float>(destination));
    EXPECT_EQ(value(modSlotParamIndex(2, 1, 4)), 0.25f);
    EXPECT_EQ(value(modSlotParamIndex(2, 1, 7)), 1.0f);
    EXPECT_EQ(value(modSlotParamIndex(2, 1, 6)), 1.0f);
    const std::vector<int> written { modSlotParamIndex(2, 1, 0), modSlotParamIndex(2, 1, 3),
                                     modSlotParamIndex(2, 1, 4) };  // "On" was already 1
    EXPECT_EQ(changedIndices(before), written);
    EXPECT_EQ(notices.strings.getLast(), "Added modulation in matrix slot 2");

    // A full matrix writes nothing.
    for (int s = 0; s < kModSlots; ++s)
        set(modSlotParamIndex(2, s, 0), 1.0f);
    const auto full = snapshot();
    choose(cutoff2, "Gate", "Modulate with / Special");
    EXPECT_TRUE(changedIndices(full).empty());
    EXPECT_EQ(notices.strings.getLast(), "Mod matrix is full");
}

TEST_F(ParamMenu, ShowInModMatrixOpensTheModPage)
{
    const auto before = snapshot();
    choose(cutoff, "Show in Mod Matrix");
    EXPECT_EQ(pagesShown, juce::StringArray { "MOD" });
    EXPECT_TRUE(changedIndices(before).empty());
}

TEST_F(ParamMenu, EmptyCallbacksSkipTheMessageButNotTheAction)
{
    ctx.notify = nullptr;
    ctx.showPage = nullptr;
    choose(cutoff, "MIDI Learn");
    EXPECT_EQ(proc->multi.learnRequest.load(), cutoff);
    choose(cutoff, "Assign Host Automation");
    EXPECT_EQ(proc->autoParams[0]->boundIndex.load(), cutoff);
    choose(cutoff, "Show in Mod Matrix");
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(pagesShown.isEmpty());
}

TEST_F(ParamMenu, AnAnswerAfterTheEditorClosedDoesNothing)
{
    auto context = std::make_unique<ui::UiContext>();
    context->port = ctx.port;
    menus.install(*context);
    prompt.install(*context);
    ui::Knob own(*context, [this] { return cutoff; }, "K", juce::Colours::white);
    Mouse(own).click(20.0f, 20.0f, kRight);
    const int reset = menus.idOf("Reset to Default");
    auto handler = menus.takeHandler();

    Mouse(own).click(20.0f, 20.0f, kRight);
    menus.chooseText("Enter Value...");
    ASSERT_TRUE(prompt.isOpen());

    set(cutoff, 900.0f);
    const int writes = changes();
    context.reset();
    handler(reset);
    prompt.type("50");
    prompt.pressReturn();
    EXPECT_EQ(changes(), writes);
    EXPECT_EQ(value(cutoff), 900.0f);
}

} // namespace
} // namespace orrery::test
