// What the user does at the editor while a state the host restores on its thread still reads its
// files (or while a program change or a load of the host's reads its own), through the editor's
// own controls: the parameter menu's MIDI learn, host automation and "Modulate with", SYSTEM's
// CLEAR ALL, the FX pages' unit moves, copy, paste and clear, the utility menu's pastes and saves.
// Once the held change applies, each ends as the same steps made after it: an edit whose meaning
// depends on what is there runs again on what the restore left; the editor's pastes are bounded
// while a host's program change never is; a save's name the restore replaced is told.
#include "tests/ui/shell/BehindARestoreKit.h"

#include "engine/multi/LearnTable.h"
#include "fx/FxRegistry.h"
#include "ui/pages/fx/FxPage.h"
#include "ui/pages/fx/MultiFxPage.h"
#include "ui/pages/mod/ModPage.h"
#include "ui/pages/system/HardwareProfiles.h"
#include "ui/pages/system/SystemPage.h"

#include <thread>
#include <vector>

namespace orrery::test {
namespace {

class HeldTableEdits : public BehindARestore {
protected:
    static constexpr int kSymmetry = kActedOn * kParamsPerPart + layerparam::symmetry;
    static constexpr int kMaster = 10, kAux = 9, kCommon = 5, kLayerB = 1;  // racks of the FX pages
    static constexpr int kRouteSource = 2, kRouteTarget = 6;

    static int rackBase(int rack, int part = kActedOn)
    {
        return rack >= 6 ? kMultiFxBase + (rack - 6) * kFxParamsPerRack
                         : part * kParamsPerPart + kFxRackBase + rack * kFxParamsPerRack;
    }
    static int typeOf(int rack, int slot) { return rackBase(rack) + slot * kFxSlotParams; }
    static int mod(int slot, int field) { return modSlotParamIndex(kActedOn, slot, field); }

    // The restored state: CC 20 on part 3's shape, part 3's symmetry in automation slot Auto 1,
    // part 3's matrix slot 1 routing 2 to 6 at 0.33, reverb and delay in the master rack's first
    // two units, delay and reverb in Multi Aux 4's. The session before it applies differs in the
    // matrix and the racks (an empty slot 1; a third type alone in each rack).
    HeldTableEdits()
    {
        verb = fx::findFxTypeIndex("grand_verb");
        delay = firstTypeWhere([](const fx::FxTypeInfo& t) { return juce::String(t.category) == "Delay"; });
        third = firstTypeWhere([this](const fx::FxTypeInfo& t) {
            const int i = fx::findFxTypeIndex(t.id);
            return i > 0 && i != verb && i != delay;
        });
        proc->prepareToPlay(48000.0, kBlock);
        proc->editMidiMapping(std::nullopt, LearnEntry { 20, 0, kActedShape, 0.0f, 1.0f });
        proc->assignHostAutomation(kSymmetry);
        setRoute(kRouteSource, kRouteTarget, 0.33f);
        setTypes(kMaster, verb, delay);
        setTypes(kAux, delay, verb);
        proc->getStateInformation(state);

        setRoute(0, 0, 0.0f);
        setTypes(kMaster, third, 0);
        setTypes(kAux, third, 0);
        proc->getStateInformation(live);
    }

    void setRoute(int source, int target, float depth)
    {
        proc->uiSetParam(mod(0, 0), static_cast<float>(source));
        proc->uiSetParam(mod(0, 3), static_cast<float>(target));
        proc->uiSetParam(mod(0, 4), depth);
        proc->uiSetParam(mod(0, 7), source > 0 ? 1.0f : 0.0f);
    }
    // Save Patch As... from the utility menu, answered with `patchName` and the rest as proposed.
    void savePatchAs(const char* patchName)
    {
        menu("Save Patch As...");
        ASSERT_TRUE(dialogs.formOpen);
        ui::Dialogs::PatchForm form = dialogs.form;
        form.name = patchName;
        dialogs.answerForm(1, form);
        ASSERT_EQ(name(kActedOn), patchName);
    }
    void setTypes(int rack, int first, int second)
    {
        proc->uiSetParam(typeOf(rack, 0), static_cast<float>(first));
        proc->uiSetParam(typeOf(rack, 1), static_cast<float>(second));
    }
    std::vector<int> types(int rack, int part = kActedOn)
    {
        return { static_cast<int>(value(rackBase(rack, part))), static_cast<int>(value(rackBase(rack, part) + kFxSlotParams)) };
    }

    // The session as it stands before each case, part 3 shown, nothing held.
    void liveSessionPartThreeShown()
    {
        proc->setStateInformation(live.getData(), static_cast<int>(live.getSize()));
        proc->timerCallback();
        editor->showPage("MAIN");
        Mouse(*editor->topBar->partButtons[kActedOn]).click(5, 5);
        ticks(1);
        editor->notify({});
        (void) proc->takeNotices();
        ASSERT_EQ(proc->editedPart.load(), kActedOn);
    }

    // The parameter menu of the widget LAYER A shows for `index`, an item chosen in it.
    void choose(int index, const juce::String& item, const juce::String& path = {})
    {
        ui::ParamWidget* w = widget("LAYER A", index);
        ASSERT_NE(w, nullptr);
        Mouse(*w).click(5, 5, kRight);
        ASSERT_TRUE(menus.isOpen());
        menus.chooseText(item, path);
    }
    // The FX page that shows `rack` (MULTI FX for a multi rack), that rack chosen.
    ui::FxPage& showRack(int rack)
    {
        ui::FxPage* page = nullptr;
        if (rack >= 6) {
            editor->context.pendingFxRack = rack;
            editor->showPage("MAIN");
            editor->showPage("MULTI FX");
            page = dynamic_cast<ui::FxPage*>(dynamic_cast<ui::MultiFxPage*>(editor->page("MULTI FX"))->inner.get());
        } else {
            editor->showPage("FX");
            page = dynamic_cast<ui::FxPage*>(editor->page("FX"));
            Mouse(*page->rackButtons[static_cast<std::size_t>(rack)]).click(30, 10);
        }
        EXPECT_EQ(page->currentRack, rack);
        return *page;
    }
    // A controller moved on the hardware: the audio thread's next block.
    void controller(int cc, int amount)
    {
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, cc, amount), 0);
        proc->processBlock(buffer, midi);
    }
    std::vector<LearnEntry> mappingsOf(int param)
    {
        std::vector<LearnEntry> found;
        for (const LearnEntry& e : activeMappings(proc->multi))
            if (e.param == param)
                found.push_back(e);
        return found;
    }
    // What the processor tells the status line, the session taken over first (nothing ticks the
    // editor, which would take the words itself).
    std::vector<juce::String> notices()
    {
        { const auto hold = proc->editSession(); }
        return proc->takeNotices();
    }

    static constexpr int kBlock = 256;
    int verb = 0, delay = 0, third = 0;
    juce::MemoryBlock live;
};

// Each alone, then all of them one after another: once the restore applies, what the user did
// stays as the same steps made after it, on what the restore left. Assign and Remove Host
// Automation, Forget MIDI Learn, SYSTEM's CLEAR ALL, a mapping learned from a controller,
// "Modulate with" (into the first slot the restored matrix has free: its slot-1 route stays),
// the master rack's unit 1 moved down (the restored units swapped), a rack copied, cleared and
// pasted (what the restore put there copied), and a paste of a rack copied before the restore
// arrived (what was copied then).
TEST_F(HeldTableEdits, WhatTheUserDidToTheTablesWhileARestoreReadsItsFilesStaysAsTheSameSteps)
{
    float destination = 0.0f;
    struct Case {
        const char* edit;
        std::function<void()> before;  // before the restore arrives
        std::function<void()> make;    // while it is held
        std::function<void()> stays;
    };
    const std::vector<Case> cases = {
        { "Assign Host Automation on part 3's shape", {},
          [&] {
              choose(kActedShape, "Assign Host Automation");
              EXPECT_EQ(status(), "Assigned to host automation slot Auto 2");
          },
          [&] { EXPECT_EQ(proc->automationSlotOf(kActedShape), 1); } },
        { "Remove Host Automation on part 3's symmetry", {},
          [&] {
              choose(kSymmetry, "Remove Host Automation (Auto 1)");
              ASSERT_EQ(proc->automationSlotOf(kSymmetry), -1);
          },
          [&] { EXPECT_EQ(proc->automationSlotOf(kSymmetry), -1); } },
        { "Forget MIDI Learn (CC 20) on part 3's shape", {},
          [&] {
              choose(kActedShape, "Forget MIDI Learn (CC 20)");
              ASSERT_TRUE(mappingsOf(kActedShape).empty());
          },
          [&] { EXPECT_TRUE(mappingsOf(kActedShape).empty()); } },
        { "SYSTEM's CLEAR ALL", {},
          [&] {
              editor->showPage("SYSTEM");
              Mouse(dynamic_cast<ui::SystemPage*>(editor->page("SYSTEM"))->clearMappingsButton).click(5, 5);
              ASSERT_TRUE(activeMappings(proc->multi).empty());
          },
          [&] { EXPECT_TRUE(mappingsOf(kActedShape).empty()); } },
        { "Modulate with LFO 1 (A) on part 3's shape", {},
          [&] {
              choose(kActedShape, "LFO 1 (A)", "Modulate with / LFOs");
              EXPECT_EQ(status(), "Added modulation in matrix slot 1");
              destination = value(mod(0, 3));
              ASSERT_GE(destination, 1.0f);
          },
          [&] {
              EXPECT_FLOAT_EQ(value(mod(0, 0)), static_cast<float>(kRouteSource));
              EXPECT_FLOAT_EQ(value(mod(0, 3)), static_cast<float>(kRouteTarget));
              EXPECT_FLOAT_EQ(value(mod(0, 4)), 0.33f);
              EXPECT_FLOAT_EQ(value(mod(1, 0)), 1.0f);
              EXPECT_FLOAT_EQ(value(mod(1, 3)), destination);
              EXPECT_FLOAT_EQ(value(mod(1, 4)), OrreryProcessor::kNewModDepth);
          } },
        { "the master rack's unit 1 moved down",
          {},
          [&] {
              Mouse(showRack(kMaster).strips[0]->downButton).click(5, 5);
              ASSERT_EQ(types(kMaster), (std::vector<int> { 0, third }));
          },
          [&] { EXPECT_EQ(types(kMaster), (std::vector<int> { delay, verb })); } },
        { "Multi Aux 4 copied before the restore arrived, pasted into part 3's Layer B rack",
          [&] { Mouse(showRack(kAux).copyButton).click(10, 10); },
          [&] { Mouse(showRack(kLayerB).pasteButton).click(10, 10); },
          [&] { EXPECT_EQ(types(kLayerB), (std::vector<int> { third, 0 })); } },
        { "Multi Aux 4 copied, cleared, and pasted into part 3's Patch Common rack", {},
          [&] {
              ui::FxPage& aux = showRack(kAux);
              Mouse(aux.copyButton).click(10, 10);
              Mouse(aux.clearButton).click(10, 10);
              Mouse(showRack(kCommon).pasteButton).click(10, 10);
              ASSERT_EQ(types(kCommon), (std::vector<int> { third, 0 }));
          },
          [&] {
              EXPECT_EQ(types(kCommon), (std::vector<int> { delay, verb }));
              EXPECT_EQ(types(kAux), (std::vector<int> { 0, 0 }));
          } },
        { "MIDI Learn on part 3's symmetry, CC 30 moved", {},
          [&] {
              choose(kSymmetry, "MIDI Learn");
              controller(30, 64);
              proc->timerCallback();  // the mapping the audio thread learned reaches the message thread
              ASSERT_EQ(mappingsOf(kSymmetry).size(), 1u);
          },
          [&] {
              const std::vector<LearnEntry> learned = mappingsOf(kSymmetry);
              ASSERT_EQ(learned.size(), 1u);
              EXPECT_EQ(learned[0].cc, 30);
          } },
    };

    auto run = [&](const std::vector<const Case*>& edits) {
        liveSessionPartThreeShown();
        for (const Case* c : edits)
            if (c->before)
                c->before();
        held.hold(restoring());
        for (const Case* c : edits) {
            SCOPED_TRACE(c->edit);
            c->make();
        }
        held.letGo();
        proc->timerCallback();

        for (const Case* c : edits) {
            SCOPED_TRACE(c->edit);
            c->stays();
        }
        EXPECT_EQ(name(0), "Pad X");
        if (std::find(edits.begin(), edits.end(), &cases[1]) == edits.end()) {
            EXPECT_EQ(proc->automationBinding(0), kSymmetry) << "Auto 1 as restored";
        }
    };
    eachAloneThenAll(cases, run);
}

// A controller moved while a restore is held, which applies before the message thread takes the
// mapping the audio thread learned: the mapping takes its place as it reaches the message thread,
// on the table the restore left, and stays beside the restored one.
TEST_F(HeldTableEdits, AMappingLearnedJustBeforeARestoreAppliesIsKeptWhenTheMessageThreadTakesIt)
{
    liveSessionPartThreeShown();
    held.hold(restoring());
    choose(kSymmetry, "MIDI Learn");
    controller(30, 64);
    held.letGo();  // the restore rewrites the table before the timer's next pass
    proc->timerCallback();

    const std::vector<LearnEntry> learned = mappingsOf(kSymmetry);
    ASSERT_EQ(learned.size(), 1u);
    EXPECT_EQ(learned[0].cc, 30);
    ASSERT_EQ(mappingsOf(kActedShape).size(), 1u) << "the restored mapping stays";
    EXPECT_EQ(mappingsOf(kActedShape)[0].cc, 20);
}

// Past the bound of what the editor keeps behind a held restore, one more paste, or one more edit
// of a table, is refused with words and changes nothing; a host's program change chosen then is
// never refused: it plays, in the part the restored state shows, and the host reads it back. The
// host's program changes are not what the bound counts: ten thousand of them keep a few.
TEST_F(HeldTableEdits, TheEditorsPastesAreBoundedBehindARestoreAndAHostsProgramChangeIsNot)
{
    liveSessionPartThreeShown();
    menu("Copy Patch");
    held.hold(restoring());
    for (std::size_t i = 0; i < ArrivalOrder::kMaxKeptChanges + 2; ++i)
        menu("Paste Patch");
    const std::vector<juce::String> refused = notices();
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0], "Not loaded: Part 3 - 128 changes already wait for one that arrived before them and still "
                          "reads its files");

    editor->notify({});
    choose(kActedShape, "LFO 1 (A)", "Modulate with / LFOs");
    EXPECT_FLOAT_EQ(value(mod(0, 0)), 0.0f) << "the refused route changed nothing";
    EXPECT_EQ(status(), "") << "not \"Mod matrix is full\": the matrix is not";
    choose(kSymmetry, "MIDI Learn");
    EXPECT_EQ(proc->armedMidiLearn(), -1);
    EXPECT_EQ(status(), "") << "nothing was armed";
    (void) notices();
    choose(kActedShape, "Assign Host Automation");
    EXPECT_EQ(status(), "") << "not \"All automation slots are in use\"";
    EXPECT_EQ(proc->automationSlotOf(kActedShape), -1);
    (void) notices();
    choose(kActedShape, "LFO 1 (A)", "Modulate with / LFOs");
    EXPECT_EQ(notices(), std::vector<juce::String> { "Not added: 128 changes already wait for one that arrived before "
                                                     "them and still reads its files" });

    programFromAHostThread(kBell);
    EXPECT_EQ(proc->getCurrentProgram(), kBell);
    std::thread([this] {
        for (int i = 0; i < 10000; ++i)
            proc->setCurrentProgram(i % 2 == 0 ? kLead : kBell);
    }).join();
    EXPECT_LE(proc->keptChanges(), ArrivalOrder::kMaxKeptChanges + 3);

    held.letGo();
    proc->timerCallback();
    EXPECT_EQ(proc->getCurrentProgram(), kBell);
    EXPECT_EQ(name(0), "Bell") << "the last program, in the part the restored state shows";
    EXPECT_EQ(name(kActedOn), "Pad X") << "the pastes went into part 3, and the last program into part 1";
    EXPECT_EQ(proc->keptChanges(), 0u);
}

// A save answered while the restore is held names the multi, or part 3, after its file; once the
// restore applies it replaces them, and the user reads that the file is saved all the same.
TEST_F(HeldTableEdits, ASavesNameTheRestoreReplacesIsTold)
{
    liveSessionPartThreeShown();
    const juce::File multiFile = folders.root.getChildFile("Probe.orrmulti");
    held.hold(restoring());
    dialogs.queuedFiles.push_back(multiFile);
    menu("Save Multi...");
    ASSERT_EQ(proc->multiName, "Probe");
    savePatchAs("ProbeHeld");
    if (HasFatalFailure())
        return;
    held.letGo();

    EXPECT_EQ(notices(), (std::vector<juce::String> {
                             "A restore replaced the multi saved to \"Probe.orrmulti\"; the file is saved",
                             "A restore replaced Part 3 after it was saved as \"ProbeHeld\"; the file is saved" }));
    EXPECT_NE(proc->multiName, "Probe");
    EXPECT_EQ(name(kActedOn), "Pad X");
    EXPECT_TRUE(multiFile.existsAsFile());
}

// Names and the view kept behind a restore: a paste into part 3 and then a save that names it
// after its file, the page and the zoom the user chose. Once the restore applies the paste is
// made again, and the name the save gave the paste's load stays; so do the page and the zoom.
// A page chosen while a restore reads its files is the page alone: the zoom and keyboard the user
// had set before the restore arrived give way to the restored ones, as when the page is chosen
// after it applied.
TEST_F(HeldTableEdits, APageChosenBehindARestoreLeavesItsZoomAndKeyboard)
{
    liveSessionPartThreeShown();
    const float restoredZoom = proc->zoom;
    const bool restoredKeyboard = proc->keyboardVisible;
    editor->context.setZoom(restoredZoom + 0.25f);
    editor->toggleKeyboard();
    ASSERT_NE(proc->keyboardVisible, restoredKeyboard);

    held.hold(restoring());
    editor->showPage("MIXER");
    held.letGo();
    proc->timerCallback();

    EXPECT_EQ(proc->pageName, "MIXER");
    EXPECT_FLOAT_EQ(proc->zoom, restoredZoom);
    EXPECT_EQ(proc->keyboardVisible, restoredKeyboard);
}

TEST_F(HeldTableEdits, ASavesNameOfWhatTheRestoreMakesAgainAndTheViewStay)
{
    liveSessionPartThreeShown();
    proc->loadPatch(kActedOn, kBell);
    menu("Copy Patch");
    held.hold(restoring());
    menu("Paste Patch");
    savePatchAs("ProbeKept");
    if (HasFatalFailure())
        return;
    editor->showPage("MIXER");
    editor->context.setZoom(1.25f);
    held.letGo();
    proc->timerCallback();

    EXPECT_EQ(name(kActedOn), "ProbeKept");
    EXPECT_EQ(name(0), "Pad X");
    EXPECT_EQ(proc->pageName, "MIXER");
    EXPECT_FLOAT_EQ(proc->zoom, 1.25f);
    EXPECT_TRUE(notices().empty());
}

// A host's program change, or a load, whose own file work runs longer than the clicks the user
// makes after it arrived: the program goes where the session edited when it arrived and the load
// where the user acted, and the part the user clicked meanwhile stays shown.
TEST_F(HeldTableEdits, AChangeWhoseOwnFileWorkRunsLongerThanALaterClickLandsWhereItArrived)
{
    struct Case {
        const char* change;
        std::function<void()> run;
    };
    const Case cases[] = {
        { "a host's program change", [this] { proc->setCurrentProgram(kBell); } },
        { "a load of the part shown", [this] { proc->loadPatchIntoEditedPart((*proc->library)[kBell]); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        liveSessionPartThreeShown();
        const std::string before = name(1);
        held.hold(c.run);
        Mouse(*editor->topBar->partButtons[1]).click(5, 5);
        turn("MIXER", mixParamIndex(kActedOn, 0), -6.0f);
        held.letGo();
        proc->timerCallback();

        EXPECT_EQ(name(kActedOn), "Bell");
        EXPECT_EQ(name(1), before);
        EXPECT_EQ(proc->editedPart.load(), 1);
        EXPECT_FLOAT_EQ(value(mixParamIndex(kActedOn, 0)), -6.0f);
    }
}

// Words said at the click of an edit whose outcome depends on what is there, made while a restore
// reads its files, are corrected where the outcome is decided, once the restore applies: against a
// restored state that differs (Auto 1 and matrix slot 1 taken) and one that is full (every automation
// slot, every slot of part 3's matrix and the whole learn table in use). A route refused at the
// click because the live matrix is full is kept, and lands once the restore leaves room.
class HeldTableWords : public HeldTableEdits {
protected:
    juce::String shapeName() const { return juce::String::fromUTF8(ParamLayout::get().displayName(kActedShape).c_str()); }
    const ui::Profile& profile() const { return ui::profiles().front(); }
    int profileCount() const { return static_cast<int>(profile().ccs.size()); }
    // Every automation slot bound, every slot of part 3's matrix routed, the learn table full on
    // channel 1 (no profile's mapping on any channel replaces one).
    void fillTables()
    {
        for (int s = 0; s < static_cast<int>(proc->autoParams.size()); ++s)
            proc->assignHostAutomation(s);
        fillMatrix();
        for (int i = 0; i < kNumMidiMappings; ++i)
            proc->editMidiMapping(std::nullopt, LearnEntry { i % 128, 1 + i / 128, i, 0.0f, 1.0f });
        ASSERT_EQ(static_cast<int>(activeMappings(proc->multi).size()), kNumMidiMappings);
    }
    void fillMatrix()
    {
        for (int s = 0; s < kModSlots; ++s) {
            proc->uiSetParam(mod(s, 0), 1.0f);
            proc->uiSetParam(mod(s, 3), 1.0f);
        }
    }
    // The live session, its automation slots and learn table emptied, part 3 shown, SYSTEM's
    // profile box on the first profile; then the restore held.
    void liveAndHeld()
    {
        liveSessionPartThreeShown();
        proc->clearHostAutomation();
        proc->clearMidiLearn();
        auto& system = *dynamic_cast<ui::SystemPage*>(editor->page("SYSTEM"));
        editor->showPage("SYSTEM");
        Mouse(system.profileBox).click(10.0f, 10.0f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        menus.chooseText(profile().name);
        editor->showPage("MAIN");
        held.hold(restoring());
    }
    void assignAndModulate(const juce::String& assigned, const juce::String& added)
    {
        choose(kActedShape, "Assign Host Automation");
        EXPECT_EQ(status(), assigned);
        choose(kActedShape, "LFO 1 (A)", "Modulate with / LFOs");
        EXPECT_EQ(status(), added);
    }
    void applyProfile()
    {
        auto& system = *dynamic_cast<ui::SystemPage*>(editor->page("SYSTEM"));
        editor->showPage("SYSTEM");
        Mouse(system.applyProfileButton).click(10.0f, 10.0f);
        EXPECT_TRUE(status().startsWith("Applied " + juce::String(profile().name) + ": " + juce::String(profileCount())
                                        + " controls mapped to Part 3"))
            << status();
    }
    int profileMapped()
    {
        int n = 0;
        for (const LearnEntry& e : activeMappings(proc->multi))
            n += e.channel == 0 && std::find(profile().ccs.begin(), profile().ccs.end(), e.cc) != profile().ccs.end() ? 1 : 0;
        return n;
    }
    juce::String after() const { return " after a restore that arrived before it"; }
};

TEST_F(HeldTableWords, WhatTheClickSaidIsCorrectedWhereARestoredTableThatDiffersDecides)
{
    liveAndHeld();
    assignAndModulate("Assigned to host automation slot Auto 1", "Added modulation in matrix slot 1");
    held.letGo();

    EXPECT_EQ(notices(), (std::vector<juce::String> {
                             shapeName() + " is in host automation slot Auto 2, not Auto 1," + after(),
                             "The modulation is in matrix slot 2 of Part 3, not slot 1," + after() }));
    EXPECT_EQ(proc->automationSlotOf(kActedShape), 1);
    EXPECT_EQ(proc->automationBinding(0), kSymmetry);
    EXPECT_FLOAT_EQ(value(mod(1, 0)), 1.0f);
    EXPECT_FLOAT_EQ(value(mod(0, 3)), static_cast<float>(kRouteTarget));
}

TEST_F(HeldTableWords, WhatTheClickSaidIsCorrectedWhereAFullRestoredTableDecides)
{
    fillTables();
    if (HasFatalFailure())
        return;
    proc->getStateInformation(state);
    liveAndHeld();
    assignAndModulate("Assigned to host automation slot Auto 1", "Added modulation in matrix slot 1");
    applyProfile();
    held.letGo();

    EXPECT_EQ(notices(),
              (std::vector<juce::String> {
                  "Not assigned: " + shapeName() + " found every host automation slot in use" + after(),
                  "Not added: the mod matrix of Part 3 is full" + after(),
                  "APPLY PROFILE: 0 of " + juce::String(profileCount()) + " controls mapped to Part 3, not "
                      + juce::String(profileCount()) + "," + after() + ", because all 128 MIDI learn slots are in use" }));
    EXPECT_EQ(proc->automationSlotOf(kActedShape), -1);
    EXPECT_EQ(profileMapped(), 0);
    for (int s = 0; s < kModSlots; ++s)
        EXPECT_FLOAT_EQ(value(mod(s, 0)), 1.0f) << "slot " << s + 1 << " as restored";
}

TEST_F(HeldTableWords, ARouteRefusedForAFullLiveMatrixLandsWhereTheRestoreLeavesRoom)
{
    liveSessionPartThreeShown();
    fillMatrix();
    held.hold(restoring());
    choose(kActedShape, "LFO 1 (A)", "Modulate with / LFOs");
    EXPECT_EQ(status(), "Mod matrix is full");
    held.letGo();

    EXPECT_EQ(notices(), std::vector<juce::String> { "Added modulation in matrix slot 2 of Part 3 after all: a restore "
                                                     "that arrived before it left room" });
    EXPECT_FLOAT_EQ(value(mod(0, 3)), static_cast<float>(kRouteTarget)) << "the restored route stays";
    EXPECT_FLOAT_EQ(value(mod(1, 0)), 1.0f);
    EXPECT_FLOAT_EQ(value(mod(1, 4)), OrreryProcessor::kNewModDepth);
    EXPECT_FLOAT_EQ(value(mod(2, 0)), 0.0f);
}

// Behind a held restore the editor pastes 127 times while the host chooses a program between each
// two pastes: the host's programs are not what the bound counts, so a 128th paste still waits.
// Then a thousand more pastes and a route are refused: the status line tells each kind once, with
// how many times, and how many kinds follow, and what waits for it stays two notices.
TEST_F(HeldTableEdits, AThousandRefusedEditsLeaveABoundedQueueAndTheHostsProgramsAreNotCounted)
{
    useTestClock();
    liveSessionPartThreeShown();
    menu("Copy Patch");
    held.hold(restoring());
    for (std::size_t i = 0; i + 1 < ArrivalOrder::kMaxKeptChanges; ++i) {
        menu("Paste Patch");
        programFromAHostThread(i % 2 == 0 ? kLead : kBell);
    }
    menu("Paste Patch");
    ticks(1);
    EXPECT_EQ(status(), "") << "the editor's 128th change waits";

    const juce::String waiting = "128 changes already wait for one that arrived before them and still reads its files";
    for (int i = 0; i < 1000; ++i) {
        if (i == 500)
            choose(kActedShape, "LFO 1 (A)", "Modulate with / LFOs");
        menu("Paste Patch");
    }
    ticks(1);
    EXPECT_EQ(status(), "Not loaded: Part 3 - " + waiting + " (1000 times)   (1 more)");
    now += ui::OrreryEditor::kNoticeReadMs;
    ticks(1);
    EXPECT_EQ(status(), "Not added: " + waiting);
    now += ui::OrreryEditor::kNoticeReadMs;
    ticks(1);
    EXPECT_TRUE(proc->takeNotices(now).empty()) << "nothing more waits";

    held.letGo();
    proc->timerCallback();
    EXPECT_EQ(name(kActedOn), "Pad X") << "the pastes that waited are in";
    EXPECT_EQ(proc->keptChanges(), 0u);
}

// MOD's Clear All, and Clear All then Undo Clear, on part 3 while the restore is held: part 3's
// live matrix routes 3 to 7 at 0.5 in slot 1 and 4 to 9 in slot 2, the restored one 2 to 6 at 0.33
// in slot 1. Once the restore applies each ends as the same steps one at a time after it: Clear
// All clears the restored matrix, and the count the click said is corrected where it applied;
// Undo Clear puts back the restored route that Clear All cleared, nothing of the live one.
TEST_F(HeldTableWords, ClearAllAndUndoClearBehindARestoreEndAsTheSameStepsAfterIt)
{
    auto& page = *dynamic_cast<ui::ModPage*>(editor->page("MOD"));
    const auto matrix = [this] {
        std::vector<float> v;
        for (int s = 0; s < kModSlots; ++s)
            for (int f = 0; f < kModSlotFields; ++f)
                v.push_back(value(mod(s, f)));
        return v;
    };
    for (const bool undo : { false, true }) {
        SCOPED_TRACE(undo ? "Clear All, then Undo Clear" : "Clear All");
        liveSessionPartThreeShown();
        setRoute(3, 7, 0.5f);
        proc->uiSetParam(mod(1, 0), 4.0f);
        proc->uiSetParam(mod(1, 3), 9.0f);
        held.hold(restoring());
        editor->showPage("MOD");
        Mouse(page.clearAll).click(5, 5);
        ASSERT_EQ(status(), "Cleared 2 modulation slots - click Undo Clear to restore");
        if (undo) {
            Mouse(page.clearAll).click(5, 5);
            ASSERT_EQ(status(), "Restored the mod matrix");
            ASSERT_FLOAT_EQ(value(mod(0, 0)), 3.0f);
        }
        held.letGo();

        // The same steps one at a time: the restore, then each click on what it left.
        const std::vector<float> seen = matrix();
        const std::vector<juce::String> told = notices();
        proc->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        proc->timerCallback();
        ASSERT_FLOAT_EQ(value(mod(0, 3)), static_cast<float>(kRouteTarget));
        const auto cleared = proc->clearModMatrix(kActedOn);
        EXPECT_EQ(cleared.used, 1);
        if (undo)
            proc->undoModClear(cleared.id);
        EXPECT_EQ(seen, matrix());
        EXPECT_FLOAT_EQ(seen[4], undo ? 0.33f : 0.0f) << "slot 1's depth";
        EXPECT_EQ(told, std::vector<juce::String> { "Clear All cleared 1 modulation slot of Part 3, not 2," + after() });
    }
}

// APPLY PROFILE behind a held restore whose learn table is full: SYSTEM's result text, which said
// every control was mapped, says what the table holds where the profile applied, as the status
// line does.
TEST_F(HeldTableWords, TheProfilesResultTextIsCorrectedWhereAFullRestoredTableDecides)
{
    fillTables();
    if (HasFatalFailure())
        return;
    proc->getStateInformation(state);
    liveAndHeld();
    applyProfile();
    auto& system = *dynamic_cast<ui::SystemPage*>(editor->page("SYSTEM"));
    const juce::String applied = "Applied " + juce::String(profile().name) + ": ";
    ASSERT_TRUE(system.profileResult.getText().startsWith(applied + juce::String(profileCount()) + " controls mapped"))
        << system.profileResult.getText();
    held.letGo();
    proc->timerCallback();
    editor->showPage("SYSTEM");
    ticks(1);

    EXPECT_EQ(profileMapped(), 0);
    EXPECT_TRUE(system.profileResult.isVisible());
    EXPECT_TRUE(system.profileResult.getText().startsWith(applied + "no controls mapped because all 128 MIDI learn "
                                                                     "slots are in use"))
        << system.profileResult.getText();
}

// A controller learned for part 3's shape (CC 22) before a host restore arrives whose table maps
// CC 20 onto it, both within one pass of the processor's timer: the restore came after the
// learning, so its CC 20 stays. And a state saved in such a window holds the learned mapping.
TEST_F(HeldTableEdits, AControllerLearnedTakesItsPlaceWhenItMovedNotAtTheNextTick)
{
    liveSessionPartThreeShown();
    proc->clearMidiLearn();
    choose(kActedShape, "MIDI Learn");
    controller(22, 64);
    std::thread(restoring()).join();
    proc->timerCallback();
    const std::vector<LearnEntry> mapped = mappingsOf(kActedShape);
    ASSERT_EQ(mapped.size(), 1u);
    EXPECT_EQ(mapped[0].cc, 20) << "the restore arrived after the controller moved";

    liveSessionPartThreeShown();
    choose(kSymmetry, "MIDI Learn");
    controller(30, 64);
    juce::MemoryBlock saved;
    proc->getStateInformation(saved);
    proc->clearMidiLearn();
    proc->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    proc->timerCallback();
    const std::vector<LearnEntry> learned = mappingsOf(kSymmetry);
    ASSERT_EQ(learned.size(), 1u) << "the saved state holds the mapping learned before the save";
    EXPECT_EQ(learned[0].cc, 30);
}

} // namespace
} // namespace orrery::test
