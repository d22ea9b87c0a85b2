// The FX page through its real components: slot strips, rack buttons, the signal-flow strip and
// the rack actions, against a real processor and its engine.
#include "tests/ui/UiTestKit.h"
#include "ui/pages/fx/FxPage.h"
#include "ui/pages/fx/FxRacks.h"
#include "ui/look/Colours.h"

#include <cmath>

namespace orrery::test {
namespace {

// Drives the FX page as a user would and checks the results in the parameter store, in the units
// the engine holds and in the controls on the strips. Two index helpers turn rack, slot and field
// into a parameter number; field 0 is the unit type, field 1 its bypass and fields 2 to 9 its
// eight values. Racks 0 to 5 belong to a part, 6 to 10 to the whole multi. The strips show the
// page's current rack, so a test picks a rack before it chooses a type. A type written straight to
// the store reaches its strip at the next tick.
constexpr int kPartRack(int part, int rack, int slot, int field)
{
    return part * kParamsPerPart + kFxRackBase + rack * kFxParamsPerRack + slot * kFxSlotParams + field;
}
// Takes page rack numbers 6 to 10; subtracting 6 gives the index used by multiRacks. Master, rack
// 10, is entry 4 there, so its first slot's first value is kMultiFxBase + 4 * kFxParamsPerRack +
// 2. A rack below 6 would point in front of the multi racks.
constexpr int kMultiRack(int rack, int slot, int field)
{
    return kMultiFxBase + (rack - 6) * kFxParamsPerRack + slot * kFxSlotParams + field;
}

class FxPageTest : public UiFixture {
protected:
    FxPageTest()
    {
        page.setBounds(0, 0, 1100, 678);
    }

    // The page reuses its four strips for whichever rack is current, so the same reference shows
    // another slot after clickRack.
    ui::SlotStrip& strip(int s) { return *page.strips[static_cast<std::size_t>(s)]; }
    void clickRack(int rack) { Mouse(*page.rackButtons[static_cast<std::size_t>(rack)]).click(30, 10); }

    // Chooses an effect type in a slot's type box as a user does: a click, then the menu item.
    void chooseType(int s, int type)
    {
        Mouse(strip(s).typeBox).click(20, 10);
        // In a helper ASSERT only leaves the helper; the failure is recorded, but the calling test
        // goes on.
        ASSERT_TRUE(menus.isOpen());
        const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
        // "None" sits at the top level of the menu, while the other types are in a submenu named
        // after their category.
        menus.chooseText(info.name, type == 0 ? juce::String() : juce::String(info.category));
    }

    int typeWithChoiceAt(int k)
    {
        // Finds the first type whose value k is picked from a list of at least two named entries.
        // The number of values is tested first, so those beyond a type's own are not looked at.
        return firstTypeWhere([k](const fx::FxTypeInfo& t) {
            return t.numParams > k && t.params[k].numChoices >= 2 && t.params[k].choices != nullptr;
        });
    }

    ui::FxPage page { ctx };
};

TEST_F(FxPageTest, ChoosingATypeWritesItsDefaultsBuildsTheUnitAndShowsItsControls)
{
    const int verb = fx::findFxTypeIndex("grand_verb");
    ASSERT_GT(verb, 0);
    clickRack(5);
    set(kPartRack(0, 5, 1, 4), 123.0f);  // a value left over from an earlier unit
    set(kPartRack(0, 5, 1, 1), 1.0f);    // bypass is the user's and stays
    chooseType(1, verb);

    const fx::FxTypeInfo& info = fx::getFxTypeInfo(verb);
    EXPECT_EQ(value(kPartRack(0, 5, 1, 0)), static_cast<float>(verb));
    // Unit value k lives in field 2 + k, so the 123 written to field 4 must give way to the
    // default of value 2.
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(value(kPartRack(0, 5, 1, 2 + k)), info.params[k].def) << k;
    EXPECT_EQ(value(kPartRack(0, 5, 1, 1)), 1.0f);

    // The unit has to be in the engine's slot right after the menu choice, with no tick or refresh
    // in between.
    const FxUnitHolder* holder = proc->multi.parts[0]->racks[5].slots[1].holder.load();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->typeIndex, verb);

    for (int k = 0; k < 8; ++k) {
        EXPECT_TRUE(strip(1).knobs[k]->isVisible()) << k;
        EXPECT_EQ(strip(1).knobs[k]->label, juce::String(info.params[k].name));
        EXPECT_EQ(strip(1).knobs[k]->colour, ui::categoryColour("Reverb"));
    }
    EXPECT_EQ(strip(1).typeBox.currentText(), juce::String(info.name));
    EXPECT_TRUE(strip(1).bypassToggle.isVisible());
}

TEST_F(FxPageTest, AReverbInTheCommonRackIsHeardAsATail)
{
    // Renders a short note and returns the output energy well after its release.
    const auto tailEnergy = [this] {
        proc->prepareToPlay(48000.0, 512);
        juce::AudioBuffer<float> buffer(proc->getTotalNumOutputChannels(), 512);
        double energy = 0.0;
        // At 48 kHz, 220 blocks of 512 last about 2.35 s. The note runs from block 2 to block 30,
        // at 0.32 s, and the energy is summed from block 150, at 1.6 s, to the end.
        for (int b = 0; b < 220; ++b) {
            juce::MidiBuffer midi;
            if (b == 2)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.9f), 0);
            if (b == 30)
                midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
            proc->processBlock(buffer, midi);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i) {
                    const float x = buffer.getSample(c, i);
                    EXPECT_TRUE(std::isfinite(x));
                    if (b >= 150)
                        energy += static_cast<double>(x) * x;
                }
        }
        proc->releaseResources();
        return energy;
    };

    // The dry render comes first, as the chosen reverb stays in the rack. Its near-zero energy
    // shows that the note itself has died away by then, so what the second render measures comes
    // from the reverb.
    const double dry = tailEnergy();
    clickRack(5);
    chooseType(0, fx::findFxTypeIndex("grand_verb"));
    const double wet = tailEnergy();
    EXPECT_LT(dry, 1e-6);
    EXPECT_GT(wet, 1e-3);
}

TEST_F(FxPageTest, ATypeWithANamedChoiceShowsAChoiceInItsColumnAndKnobsElsewhere)
{
    const int type = typeWithChoiceAt(2);
    ASSERT_GT(type, 0);
    const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
    chooseType(0, type);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const bool used = k < info.numParams;
        // A value with choices gets a choice control instead of a knob, and columns past the
        // type's own values show neither.
        const bool choice = used && info.params[k].numChoices > 0;
        EXPECT_EQ(strip(0).knobs[k]->isVisible(), used && !choice);
        EXPECT_EQ(strip(0).choices[k]->isVisible(), choice);
    }
    ASSERT_NE(strip(0).choices[2]->info(), nullptr);
    EXPECT_STREQ(strip(0).choices[2]->info()->name, info.params[2].name);
    EXPECT_EQ(strip(0).choices[2]->currentChoice(), static_cast<int>(info.params[2].def));
    // Control k sits in column k.
    EXPECT_EQ(strip(0).choices[2]->getX(), 226 + 2 * ((932 - 232) / 8));
}

TEST_F(FxPageTest, AChoiceControlStepsAndWrapsAtItsEndsAndTheWheelStopsThere)
{
    const int type = typeWithChoiceAt(2);
    ASSERT_GT(type, 0);
    const int n = fx::getFxTypeInfo(type).params[2].numChoices;
    chooseType(0, type);
    ui::FxChoice& choice = *strip(0).choices[2];
    const int field = kPartRack(0, 0, 0, 4);

    set(field, 0.0f);
    Mouse(choice).click(8, 20);  // left arrow from the first choice: the last
    // With n choices the stored values run from 0 to n - 1; the arrows wrap round that range,
    // unlike the wheel below.
    EXPECT_EQ(value(field), static_cast<float>(n - 1));
    Mouse(choice).click(static_cast<float>(choice.getWidth() - 5), 20);  // right arrow wraps to the first
    EXPECT_EQ(value(field), 0.0f);

    Mouse(choice).wheel(1.0f);  // wheel up on the first choice stays there
    EXPECT_EQ(value(field), 0.0f);
    // Wheel down goes one choice forward; typeWithChoiceAt looks for at least two choices, so
    // choice 1 exists.
    Mouse(choice).wheel(-1.0f);
    EXPECT_EQ(value(field), 1.0f);
    Mouse(choice).wheel(0.0f, {}, 1.0f);  // sideways scroll changes nothing
    EXPECT_EQ(value(field), 1.0f);

    Mouse(choice).click(static_cast<float>(choice.getWidth() / 2), 20);
    ASSERT_TRUE(menus.isOpen());
    EXPECT_EQ(static_cast<int>(menus.entries().size()), n);
    menus.chooseText(fx::getFxTypeInfo(type).params[2].choices[n - 1]);
    EXPECT_EQ(value(field), static_cast<float>(n - 1));
}

TEST_F(FxPageTest, AnEmptySlotOpensTheTypeMenuFromItsDashedBox)
{
    Mouse(strip(2)).click(500, 50);  // inside the dashed box
    ASSERT_TRUE(menus.isOpen());
    // The press lands on the strip, yet the menu belongs to its type box, as if the box had been
    // clicked.
    EXPECT_EQ(menus.target(), &strip(2).typeBox);
    EXPECT_EQ(menus.topLevel()[0], "None");
    const int delay = firstTypeWhere([](const fx::FxTypeInfo& t) { return juce::String(t.category) == "Delay"; });
    menus.chooseText(fx::getFxTypeInfo(delay).name, "Delay");
    EXPECT_EQ(value(kPartRack(0, 0, 2, 0)), static_cast<float>(delay));
    EXPECT_EQ(strip(2).lastType, delay);
    EXPECT_TRUE(strip(2).bypassToggle.isVisible());

    // A slot holding a unit opens nothing on the strip itself.
    Mouse(strip(2)).click(500, 50);
    EXPECT_FALSE(menus.isOpen());

    EXPECT_EQ(ui::categoryColour("Utility"), ui::Colours::textDim);
}

TEST_F(FxPageTest, MovingAUnitSwapsEveryFieldOfTheTwoSlots)
{
    const int verb = fx::findFxTypeIndex("grand_verb");
    clickRack(2);
    chooseType(1, verb);
    set(kPartRack(0, 2, 1, 1), 1.0f);
    set(kPartRack(0, 2, 1, 3), 9.5f);

    // Strips count from 0 and the notices from 1, so the strip at index 1 is unit 2.
    Mouse(strip(1).downButton).click(5, 5);
    EXPECT_EQ(notices.strings.getLast(), "Moved unit 2 down");
    // Slot 2 was empty, so its zeros come back to slot 1: the move is a true exchange and leaves
    // no stale type or bypass behind.
    EXPECT_EQ(value(kPartRack(0, 2, 1, 0)), 0.0f);
    EXPECT_EQ(value(kPartRack(0, 2, 1, 1)), 0.0f);
    EXPECT_EQ(value(kPartRack(0, 2, 2, 0)), static_cast<float>(verb));
    EXPECT_EQ(value(kPartRack(0, 2, 2, 1)), 1.0f);
    EXPECT_EQ(value(kPartRack(0, 2, 2, 3)), 9.5f);
    EXPECT_EQ(proc->multi.parts[0]->racks[2].slots[1].holder.load(), nullptr);
    ASSERT_NE(proc->multi.parts[0]->racks[2].slots[2].holder.load(), nullptr);
    EXPECT_TRUE(strip(2).knobs[0]->isVisible());
    EXPECT_FALSE(strip(1).knobs[0]->isVisible());

    Mouse(strip(2).upButton).click(5, 5);
    EXPECT_EQ(notices.strings.getLast(), "Moved unit 3 up");
    EXPECT_EQ(value(kPartRack(0, 2, 1, 3)), 9.5f);

    // The ends: the arrows are disabled and a move past them does nothing.
    EXPECT_FALSE(strip(0).upButton.isEnabled());
    EXPECT_FALSE(strip(3).downButton.isEnabled());
    const int before = changes();
    Mouse(strip(0).upButton).click(5, 5);
    // Called directly, because a disabled button would hide whether moveUnit itself refuses the
    // step from slot 3 to a slot 4.
    page.moveUnit(3, +1);
    EXPECT_EQ(changes(), before);
}

TEST_F(FxPageTest, CopyPasteAndClearActOnExactlyOneRack)
{
    const int verb = fx::findFxTypeIndex("grand_verb");
    const int delay = firstTypeWhere([](const fx::FxTypeInfo& t) { return juce::String(t.category) == "Delay"; });
    clickRack(5);
    chooseType(0, verb);
    chooseType(3, delay);
    set(kPartRack(0, 5, 0, 2), 12.0f);  // a value that is not the default
    set(kPartRack(0, 5, 3, 1), 1.0f);
    clickRack(1);
    chooseType(2, delay);

    Mouse(page.pasteButton).click(10, 10);
    EXPECT_EQ(notices.strings.getLast(), "Nothing to paste - copy a rack first");

    clickRack(5);
    Mouse(page.copyButton).click(10, 10);
    EXPECT_EQ(notices.strings.getLast(), "Copied Part 1  Patch Common rack");

    clickRack(10);
    Mouse(page.pasteButton).click(10, 10);
    EXPECT_EQ(notices.strings.getLast(), "Pasted into Master rack");
    // Forty fields are four slots of ten: j = 37 is slot 3, field 7.
    for (int j = 0; j < 40; ++j)
        EXPECT_EQ(value(kMultiRack(10, j / 10, j % 10)), value(kPartRack(0, 5, j / 10, j % 10))) << j;
    EXPECT_EQ(value(kMultiRack(10, 0, 2)), 12.0f);  // the copied value, not the default
    ASSERT_NE(proc->multi.multiRacks[4].slots[3].holder.load(), nullptr);
    // Racks other than the target are untouched.
    for (int j = 0; j < 40; ++j)
        EXPECT_EQ(value(kMultiRack(9, j / 10, j % 10)), ParamLayout::get().def(kMultiRack(9, j / 10, j % 10)).defaultValue);
    EXPECT_EQ(value(kPartRack(0, 1, 2, 0)), static_cast<float>(delay));

    clickRack(5);
    Mouse(page.clearButton).click(10, 10);
    // A cleared rack is zero in every field, the values as well as type and bypass, and not at the
    // defaults of the units it held.
    for (int j = 0; j < 40; ++j)
        EXPECT_EQ(value(kPartRack(0, 5, j / 10, j % 10)), 0.0f) << j;
    EXPECT_EQ(proc->multi.parts[0]->racks[5].slots[0].holder.load(), nullptr);
    EXPECT_EQ(value(kMultiRack(10, 0, 0)), static_cast<float>(verb));  // Master keeps its paste
    EXPECT_EQ(value(kPartRack(0, 1, 2, 0)), static_cast<float>(delay));  // Layer B keeps its unit
    EXPECT_EQ(page.strips[0]->lastType, 0);
}

TEST_F(FxPageTest, RacksFollowTheEditedPartAndTheSendPanelFitsTheRack)
{
    // Every knob of every rack's send panel, for part 3: label, parameter (part offsets and the
    // globals 20584 Master Volume, 20585..20588 Aux 1..4 Return) and colour.
    struct SendKnob {
        juce::String label;
        int index;
        juce::Colour colour;
    };
    const int p = 2 * kParamsPerPart;
    const auto& layer = ui::Colours::layerColours;
    const juce::Colour a1 = ui::Colours::accent, a2 = ui::Colours::accent2;
    std::vector<SendKnob> sends[11];
    // The layers lie 333 parameters apart: Layer B's aux send is 333 + 102 = 435, the same
    // parameter that rack 4 shows as Send B.
    for (int l = 0; l < 4; ++l)
        sends[l] = { { "Level", p + 333 * l + 99, layer[l] }, { "Pan", p + 333 * l + 100, layer[l] },
                     { "Aux Send", p + 333 * l + 102, layer[l] } };
    sends[4] = { { "Send A", p + 102, layer[0] }, { "Send B", p + 435, layer[1] }, { "Send C", p + 768, layer[2] },
                 { "Send D", p + 1101, layer[3] }, { "Aux Return", p + 1344, a2 } };
    sends[5] = { { "Patch Level", p + 1332, a2 }, { "Patch Pan", p + 1333, a2 }, { "To Aux 1", p + 2566, a1 },
                 { "To Aux 2", p + 2567, a1 },    { "To Aux 3", p + 2568, a1 },  { "To Aux 4", p + 2569, a1 } };
    const std::vector<SendKnob> returns = { { "Aux 1 Ret", 20585, a1 }, { "Aux 2 Ret", 20586, a1 },
                                            { "Aux 3 Ret", 20587, a1 }, { "Aux 4 Ret", 20588, a1 } };
    // Rack 6 gives n = 1 and parameter p + 2566, the one rack 5 shows as To Aux 1; the four
    // returns are the same in racks 6 to 9.
    for (int n = 1; n <= 4; ++n) {
        sends[5 + n] = { { "P3 Send", p + 2565 + n, a2 } };
        sends[5 + n].insert(sends[5 + n].end(), returns.begin(), returns.end());
    }
    sends[10] = returns;
    sends[10].push_back({ "Master", 20584, a1 });

    proc->editedPart = 2;
    page.refresh();
    for (int rack = 0; rack < 11; ++rack) {
        SCOPED_TRACE(rack);
        clickRack(rack);
        const std::vector<SendKnob>& expected = sends[rack];
        for (std::size_t i = 0; i < page.sendKnobs.size(); ++i) {
            const ui::Knob& knob = *page.sendKnobs[i];
            // Exactly as many knobs show as the rack needs; the rest are hidden, and skipped
            // before expected is read past its end.
            ASSERT_EQ(knob.isVisible(), i < expected.size()) << i;
            if (i >= expected.size())
                continue;
            EXPECT_EQ(knob.label, expected[i].label) << i;
            EXPECT_EQ(knob.currentIndex(), expected[i].index) << expected[i].label;
            EXPECT_EQ(knob.colour, expected[i].colour) << expected[i].label;
        }
    }

    // A slot strip on Layer B of part 3 edits part 3's rack; after a part change, part 5's.
    clickRack(1);
    EXPECT_EQ(ui::rackName(page.currentRack, 2).toUpperCase(), "PART 3  LAYER B");
    EXPECT_EQ(page.strips[0]->typeBox.currentIndex(), kPartRack(2, 1, 0, 0));
    proc->editedPart = 4;
    page.refresh();
    // The rack choice outlives the change of part; only the parameters behind the strips move.
    EXPECT_EQ(page.currentRack, 1);
    EXPECT_EQ(page.strips[0]->typeBox.currentIndex(), kPartRack(4, 1, 0, 0));
    clickRack(6);
    EXPECT_EQ(page.sendKnobs[0]->label, "P5 Send");
    EXPECT_EQ(page.sendKnobs[0]->currentIndex(), 4 * kParamsPerPart + 2566);
}

TEST_F(FxPageTest, RackRequestsAreTakenOnceAndRackNumbersAreClamped)
{
    // pendingFxRack is a request to the page, with -1 for none. Taking it resets it, so the second
    // refresh leaves the rack as it is.
    ctx.pendingFxRack = 7;
    page.refresh();
    EXPECT_EQ(page.currentRack, 7);
    EXPECT_EQ(ctx.pendingFxRack, -1);
    page.refresh();
    EXPECT_EQ(page.currentRack, 7);

    ctx.pendingFxRack = 3;  // while shown, the tick takes it
    page.setVisible(true);
    page.tick();
    EXPECT_EQ(page.currentRack, 3);
    EXPECT_EQ(ctx.pendingFxRack, -1);

    // Numbers beyond 0 to 10 go to the nearest end, and rackName does the same for its titles.
    page.setRack(42);
    EXPECT_EQ(page.currentRack, 10);
    page.setRack(-5);
    EXPECT_EQ(page.currentRack, 0);
    EXPECT_EQ(ui::rackName(-5, 0), "Part 1  Layer A");
    EXPECT_EQ(ui::rackName(99, 0), "Master");
    EXPECT_TRUE(page.rackButtons[0]->selected);
    EXPECT_FALSE(page.rackButtons[10]->selected);
}

TEST_F(FxPageTest, TheFlowViewSelectsRacksByClickAndItsPartBoxDoesNothing)
{
    ui::FlowView& flow = page.flowView;
    EXPECT_EQ(flow.getWidth(), 932);
    const juce::Rectangle<int> master = flow.boxes[10];
    Mouse(flow).click(static_cast<float>(master.getCentreX()), static_cast<float>(master.getCentreY()));
    EXPECT_EQ(page.currentRack, 10);
    EXPECT_EQ(flow.selectedRack, 10);
    EXPECT_TRUE(page.rackButtons[10]->selected);

    // Neither the part box nor the empty corner at 2, 2 selects a rack, so Master stays.
    Mouse(flow).click(static_cast<float>(flow.partBox.getCentreX()), static_cast<float>(flow.partBox.getCentreY()));
    Mouse(flow).click(2, 2);
    EXPECT_EQ(page.currentRack, 10);

    const juce::Rectangle<int> aux = flow.boxes[4];
    Mouse(flow).click(static_cast<float>(aux.getX() + 1), static_cast<float>(aux.getCentreY()), kRight);
    EXPECT_EQ(page.currentRack, 4);

    // Narrower than the row: the widths stay and the row is cut at both sides.
    flow.setSize(600, 66);
    // The 836 px row is centred: (600 - 836) / 2 + 10 = -108, so the first box starts left of the
    // view.
    EXPECT_EQ(flow.boxes[0].getX(), (600 - 836) / 2 + 10);
    EXPECT_EQ(flow.boxes[10].getWidth(), 76);
}

TEST_F(FxPageTest, TheUnitCountFollowsTheStoreAndATickRebuildsAStripChangedElsewhere)
{
    const int verb = fx::findFxTypeIndex("grand_verb");
    const int delay = firstTypeWhere([](const fx::FxTypeInfo& t) { return juce::String(t.category) == "Delay"; });
    set(kPartRack(0, 0, 1, 0), static_cast<float>(verb));
    set(kPartRack(0, 0, 3, 0), static_cast<float>(delay));
    // usedSlots reads the store and is right at once, while the strip still shows the old type
    // until the tick rebuilds it.
    EXPECT_EQ(ui::usedSlots(ctx, 0), 2);
    EXPECT_EQ(strip(1).lastType, 0);
    page.tick();
    EXPECT_EQ(strip(1).lastType, verb);
    EXPECT_TRUE(strip(1).knobs[0]->isVisible());
    EXPECT_EQ(strip(3).lastType, delay);
}

} // namespace
} // namespace orrery::test
