// An answer acts on what its question named, the part and the load it played, or does nothing and
// says why: the ARP page's Patterns menu and Load Pattern chooser, the envelope's point menu, a
// parameter's menu and its Enter Value box, MIXER's key-range menu and SYSTEM's channel menu,
// answered after an ordinary restore that shows part 1; and MOD's Undo Clear after another patch
// came into the part cleared (a side panel row, a host's program change).
#include "tests/ui/shell/BehindARestoreKit.h"

#include "engine/multi/LearnTable.h"
#include "engine/processor/EditorPort.h"
#include "engine/patch/XmlFile.h"
#include "engine/voice/LayerEnvelope.h"
#include "ui/pages/arp/ArpIO.h"
#include "ui/pages/arp/ArpPage.h"
#include "ui/pages/layer/LayerPage.h"
#include "ui/pages/mixer/MultiPage.h"
#include "ui/pages/mod/ModPage.h"
#include "ui/pages/system/MappingRow.h"
#include "ui/pages/system/SystemPage.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace orrery::test {
namespace {

class AnswersNameTheirQuestion : public BehindARestore {
protected:
    static constexpr int kEnv = kActedOn * kParamsPerPart + kEnvBlockBase;  // part 3, layer A, envelope 1
    static constexpr int kRestoredEnv = kEnvBlockBase;                      // part 1's
    static constexpr int kRestoredCc = 20, kLiveCc = 21;

    // The restored state: as the kit's, with part 1's first envelope three breakpoints and CC 20
    // mapped onto part 1's shape.
    AnswersNameTheirQuestion()
    {
        breakpoints(kRestoredEnv, { 0.0f, 1.0f, 0.0f });
        proc->editMidiMapping(std::nullopt, LearnEntry { kRestoredCc, 0, kShape, 0.0f, 1.0f });
        proc->getStateInformation(state);
    }

    void breakpoints(int env, const std::vector<float>& levels)
    {
        proc->uiSetParam(env + envparam::mode, 1.0f);
        proc->uiSetParam(env + envparam::numPoints, static_cast<float>(levels.size()));
        for (std::size_t i = 0; i < levels.size(); ++i) {
            proc->uiSetParam(env + envparam::firstPoint + 3 * static_cast<int>(i) + 1, levels[i]);
            if (i > 0)
                proc->uiSetParam(env + envparam::firstPoint + 3 * static_cast<int>(i), 0.1f);
        }
    }
    // An ordinary restore from a host thread, applied and shown while the question is open.
    void restoreWhileOpen()
    {
        std::thread(restoring()).join();
        proc->timerCallback();
        ticks(1);
        ASSERT_EQ(proc->editedPart.load(), 0);
    }
    std::vector<float> values(int first, int count)
    {
        std::vector<float> v;
        for (int i = 0; i < count; ++i)
            v.push_back(value(first + i));
        return v;
    }
    // Everything an answer could write into: parts 1 and 3 whole, the multi's mix, the learn table.
    struct Snapshot {
        std::vector<float> parts, mix, mappings;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot()
    {
        Snapshot s { values(0, kParamsPerPart), {}, {} };
        for (const LearnEntry& e : activeMappings(proc->multi))
            s.mappings.insert(s.mappings.end(), { static_cast<float>(e.cc), static_cast<float>(e.channel),
                                                  static_cast<float>(e.param), e.min, e.max });
        const auto third = values(kActedOn * kParamsPerPart, kParamsPerPart);
        s.parts.insert(s.parts.end(), third.begin(), third.end());
        for (int p = 0; p < kNumParts; ++p) {
            const auto mix = values(p * kParamsPerPart + kPartMixBase, kNumMixParams);
            s.mix.insert(s.mix.end(), mix.begin(), mix.end());
        }
        return s;
    }
    ui::ArpPage& arp() { return *dynamic_cast<ui::ArpPage*>(editor->page("ARP")); }
    ui::LayerPage& layerA() { return *dynamic_cast<ui::LayerPage*>(editor->page("LAYER A")); }
    ui::SystemPage& system() { return *dynamic_cast<ui::SystemPage*>(editor->page("SYSTEM")); }
    ui::ModPage& modPage() { return *dynamic_cast<ui::ModPage*>(editor->page("MOD")); }
};

// Each question opened on part 3 (which plays "Lead"), a host restore that shows part 1 applied
// while it is open, then answered: neither part 1 nor part 3 changes from what the restore put
// there, the learn table and the mix stay as restored, and the status line says why.
TEST_F(AnswersNameTheirQuestion, AQuestionAnsweredAfterARestoreLeavesWhatTheRestorePutThereAndSaysWhy)
{
    const juce::File pattern = ui::ArpIO::patternFolder().getChildFile("Probe.xml");
    struct Case {
        const char* question;
        std::function<void()> open;
        std::function<void()> answer;
        const char* said;
    };
    const std::vector<Case> cases = {
        { "the Patterns menu",
          [&] {
              editor->showPage("ARP");
              Mouse(*arp().patternsButton).click(5, 5);
          },
          [&] { menus.chooseText("Straight 8ths", "Basic"); }, "Not applied: Part 3 changed while the menu was open" },
        { "a user pattern from the Patterns menu",
          [&] {
              editor->showPage("ARP");
              Mouse(*arp().patternsButton).click(5, 5);
          },
          [&] { menus.chooseText("Probe", "User Patterns"); }, "Not loaded: Part 3 changed while the menu was open" },
        { "Load Pattern's chooser",
          [&] {
              editor->showPage("ARP");
              Mouse(*arp().loadButton).click(5, 5);
              ASSERT_TRUE(dialogs.pendingFile);
          },
          [&] { dialogs.answerFile(pattern); }, "Not loaded: Part 3 changed while the file was chosen" },
        { "the envelope's point menu, Delete Point on point 3",
          [&] {
              editor->showPage("LAYER A");
              ui::EnvelopeView& view = layerA().envelopeView;
              const auto h = view.handles();
              ASSERT_EQ(h.size(), 5u);
              Mouse(view).click(h[3].x, h[3].y, kRight);
          },
          [&] { menus.chooseText("Delete Point"); }, "Not changed: Part 3 changed while the menu was open" },
        { "a parameter's menu, Reset to Default",
          [&] { Mouse(*widget("LAYER A", kActedShape)).click(5, 5, kRight); },
          [&] { menus.chooseText("Reset to Default"); }, "Not changed: Part 3 changed while the menu was open" },
        { "a parameter's Enter Value box",
          [&] {
              Mouse(*widget("LAYER A", kActedShape)).click(5, 5, kRight);
              menus.chooseText("Enter Value...");
              ASSERT_TRUE(prompt.isOpen());
              prompt.type("0.5");
          },
          [&] { prompt.pressReturn(); }, "Not changed: Part 3 changed while the value was typed" },
        { "MIXER's key-range menu, Lower Half",
          [&] {
              editor->showPage("MIXER");
              ui::KeyRangeEditor& keys = mixer().keyRanges;
              Mouse(keys).click(keys.keyLeft(60), keys.rowHeight() * (kActedOn + 0.5f), kRight);
              ASSERT_TRUE(menus.entries()[0].text == "Part 3 Key Range");
          },
          [&] { menus.chooseText("Lower Half (C-2 - B2)"); }, "Not changed: the multi changed while the menu was open" },
        { "SYSTEM's channel menu",
          [&] {
              editor->showPage("SYSTEM");
              ASSERT_EQ(system().mappingRows.size(), 1u);
              Mouse(system().mappingRows[0]->channelButton).click(5, 5);
          },
          [&] { menus.chooseText("Channel 5"); }, "Not changed: the mapping of CC 21 changed while the menu was open" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        leadOnPartThreeShown();
        breakpoints(kEnv, { 0.0f, 1.0f, 0.6f, 0.3f, 0.0f });
        proc->clearMidiLearn();
        proc->editMidiMapping(std::nullopt, LearnEntry { kLiveCc, 0, kActedShape, 0.0f, 1.0f });
        ASSERT_TRUE(writeXmlFile(*ui::ArpIO::toXml(editor->context, "Probe"), pattern));
        ticks(1);

        c.open();
        ASSERT_TRUE(menus.isOpen() || dialogs.pendingFile || prompt.isOpen());
        restoreWhileOpen();
        const Snapshot restored = snapshot();
        ASSERT_FLOAT_EQ(value(kRestoredEnv + envparam::numPoints), 3.0f);
        c.answer();
        proc->timerCallback();

        EXPECT_TRUE(snapshot() == restored) << "the answer wrote into what the restore put there";
        EXPECT_FLOAT_EQ(value(kRestoredEnv + envparam::numPoints), 3.0f);
        expectRestoredPartOne();
        EXPECT_EQ(status(), c.said);
        editor->notify({});
    }
}

// While the part the question named still plays what it did, the answer goes into that part even
// when another part is shown by then: the envelope's point menu and the Patterns menu.
TEST_F(AnswersNameTheirQuestion, AnAnswerGoesIntoThePartItsQuestionNamed)
{
    leadOnPartThreeShown();
    breakpoints(kEnv, { 0.0f, 1.0f, 0.6f, 0.3f, 0.0f });
    breakpoints(kRestoredEnv, { 0.0f, 1.0f, 0.0f });
    editor->showPage("LAYER A");
    const auto h = layerA().envelopeView.handles();
    ASSERT_EQ(h.size(), 5u);
    Mouse(layerA().envelopeView).click(h[3].x, h[3].y, kRight);
    Mouse(*editor->topBar->partButtons[0]).click(5, 5);
    menus.chooseText("Delete Point");
    EXPECT_FLOAT_EQ(value(kEnv + envparam::numPoints), 4.0f);
    EXPECT_FLOAT_EQ(value(kEnv + envparam::firstPoint + 3 * 3 + 1), 0.0f) << "point 5's level moved to point 4";
    EXPECT_FLOAT_EQ(value(kRestoredEnv + envparam::numPoints), 3.0f);

    Mouse(*editor->topBar->partButtons[kActedOn]).click(5, 5);
    editor->showPage("ARP");
    const std::vector<float> partOne = values(kArpBase, kNumArpParams);
    Mouse(*arp().patternsButton).click(5, 5);
    Mouse(*editor->topBar->partButtons[0]).click(5, 5);
    menus.chooseText("Straight 8ths", "Basic");
    EXPECT_EQ(values(kArpBase, kNumArpParams), partOne);
    EXPECT_EQ(status(), "Arp pattern: Straight 8ths");
    EXPECT_FLOAT_EQ(value(kActedOn * kParamsPerPart + kArpBase + 7), 8.0f) << "the pattern's length in part 3";
}

// A host restore brought from another thread after an answer's check found part 3 as the question
// named it, and before its act: a parameter menu's Reset to Default (an edit) and the utility
// menu's Paste Patch (a load). The check and the act are one step: the act comes before the
// restore, which then replaces it, or the answer finds the restore and does nothing; neither writes
// into what the restore puts there.
TEST_F(AnswersNameTheirQuestion, ARestoreArrivingBetweenAnAnswersCheckAndItsActLeavesWhatItPutThere)
{
    struct Case {
        const char* answer;
        std::function<void()> open;
        std::function<void()> choose;
    };
    const std::vector<Case> cases = {
        { "a parameter's menu, Reset to Default", [&] { Mouse(*widget("LAYER A", kActedShape)).click(5, 5, kRight); },
          [&] { menus.chooseText("Reset to Default"); } },
        { "the utility menu's Paste Patch", [&] { Mouse(editor->topBar->menuButton).click(5, 5); },
          [&] { menus.chooseText("Paste Patch"); } },
    };
    proc->loadPatch(kActedOn, kBell);
    proc->setEditedPart(kActedOn);
    ticks(1);
    menu("Copy Patch");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        leadOnPartThreeShown();
        c.open();
        ASSERT_TRUE(menus.isOpen());
        std::thread host;
        bool brought = false;
        proc->afterAnswerCheck = [&] {
            if (std::exchange(brought, true))
                return;
            const std::uint64_t marked = proc->arrivalMark();
            host = std::thread(restoring());
            // Until the restore has its place, or waits to take one after the act.
            for (int i = 0; i < 100 && !proc->changeRunsSince(marked); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        c.choose();
        if (host.joinable())
            host.join();
        proc->afterAnswerCheck = nullptr;
        ASSERT_TRUE(brought);
        proc->timerCallback();
        ticks(1);

        EXPECT_EQ(name(kActedOn), "Pad X");
        EXPECT_FLOAT_EQ(value(kActedShape), 0.9f) << "the answer wrote into what the restore put there";
        expectRestoredPartOne();
        editor->notify({});
    }
}

// Clear All on part 3 (a route 2 -> 6 at 0.33), then another patch into part 3 within the offer's
// time: by a row of the side panel, which withdraws the offer at once, or by a host's program
// change, after which a click on the button as it still reads "Undo Clear" writes nothing into the
// new patch and says why. At the next tick the button offers Clear All.
TEST_F(AnswersNameTheirQuestion, UndoClearAfterAnotherPatchCameIntoThePartDoesNothingAndSaysWhy)
{
    struct Case {
        const char* between;
        std::function<void()> load;
        bool withdrawn;  // at once, or only at the next tick
    };
    const Case cases[] = {
        { "a click on Bell's row in the side panel", [&] { clickRow(kBell); }, true },
        { "a host's program change to Bell", [&] { programFromAHostThread(kBell); }, false },
    };
    const int route = modSlotParamIndex(kActedOn, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        leadOnPartThreeShown();
        proc->uiSetParam(route + 0, 2.0f);
        proc->uiSetParam(route + 3, 6.0f);
        proc->uiSetParam(route + 4, 0.33f);
        proc->uiSetParam(route + 7, 1.0f);
        editor->showPage("MOD");
        Mouse(modPage().clearAll).click(5, 5);
        ASSERT_EQ(modPage().clearAll.label, "Undo Clear");
        ASSERT_FLOAT_EQ(value(route), 0.0f);

        c.load();
        { const auto hold = proc->editSession(); }  // what a host thread parked, taken over
        ASSERT_EQ(name(kActedOn), "Bell");
        EXPECT_EQ(modPage().clearAll.label, c.withdrawn ? "Clear All" : "Undo Clear");
        editor->notify({});
        Mouse(modPage().clearAll).click(5, 5);

        EXPECT_FLOAT_EQ(value(route), 0.0f) << "Lead's route written into Bell";
        EXPECT_FLOAT_EQ(value(route + 4), 0.0f);
        EXPECT_EQ(status(), c.withdrawn ? "Cleared 0 modulation slots - click Undo Clear to restore"
                                        : "Not restored: Part 3 changed since Clear All");
        if (!c.withdrawn) {
            ticks(1);
            EXPECT_EQ(modPage().clearAll.label, "Clear All");
        }
    }

    // Within its time and with the part unchanged, the offer puts the route back.
    leadOnPartThreeShown();
    proc->uiSetParam(route + 0, 2.0f);
    proc->uiSetParam(route + 4, 0.33f);
    editor->showPage("MOD");
    Mouse(modPage().clearAll).click(5, 5);
    Mouse(modPage().clearAll).click(5, 5);
    EXPECT_FLOAT_EQ(value(route), 2.0f);
    EXPECT_FLOAT_EQ(value(route + 4), 0.33f);
    EXPECT_EQ(status(), "Restored the mod matrix");

    // A side panel row clicked and then the button after a tick: it clears the new patch.
    Mouse(modPage().clearAll).click(5, 5);
    clickRow(kBell);
    ticks(1);
    EXPECT_EQ(modPage().clearAll.label, "Clear All");
}

// Clear All's words offer Undo Clear; once another patch comes into the part cleared (a side
// panel row, a host's program change) the offer ends, and so do the words that offered it: the
// status line keeps what was cleared.
TEST_F(AnswersNameTheirQuestion, TheWordsOfferingUndoClearEndWithTheOffer)
{
    const int route = modSlotParamIndex(kActedOn, 0, 0);
    const std::pair<const char*, std::function<void()>> cases[] = {
        { "a click on Bell's row in the side panel", [&] { clickRow(kBell); } },
        { "a host's program change to Bell", [&] { programFromAHostThread(kBell); } },
    };
    for (const auto& [between, load] : cases) {
        SCOPED_TRACE(between);
        leadOnPartThreeShown();
        proc->uiSetParam(route + 0, 2.0f);
        proc->uiSetParam(route + 3, 6.0f);
        editor->showPage("MOD");
        Mouse(modPage().clearAll).click(5, 5);
        ASSERT_EQ(status(), "Cleared 1 modulation slot - click Undo Clear to restore");
        load();
        ticks(1);
        ASSERT_EQ(name(kActedOn), "Bell");
        EXPECT_EQ(modPage().clearAll.label, "Clear All");
        EXPECT_EQ(status(), "Cleared 1 modulation slot");
    }
}

} // namespace
} // namespace orrery::test
