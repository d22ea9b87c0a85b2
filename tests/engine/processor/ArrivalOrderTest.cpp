#include "engine/processor/ArrivalOrder.h"
#include "engine/processor/OrreryProcessor.h"
#include "dsp/sample/SoundSourceLibrary.h"
#include "engine/voice/LayerOffsets.h"
#include "params/ParamRead.h"
#include "tests/engine/library/LibraryTestKit.h"
#include "tests/engine/processor/HeldChange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orrery {
namespace {

// A change that names what it replaced: a whole change names every part, a part change its part.
struct Change {
    std::string name;
    std::optional<int> part;  // none: a whole change
};

// The engine the order applies to, as far as these cases need it: a change names its part in the
// session's record; a part's sound is the one value its name gives.
class NamingTarget final : public ArrivalOrder::Target {
public:
    void put(Session& session, int part, const PartChange& change, const SoundLock&) override
    {
        session.partRecords[static_cast<std::size_t>(part)].name = change.patch ? change.patch->name : "Init Patch";
    }
    void setValue(int, float) override {}
    void setSource(const SourceEdit&) override {}
    void tell(const juce::String&) override {}
};

// The change names its parts in the session, unless the order drops it as overtaken.
void applyInOrder(ArrivalOrder& order, NamingTarget& target, const ArrivalOrder::Place& place, const Change& change,
                  Session& session)
{
    if (change.part) {
        PatchData patch;
        patch.name = change.name;
        order.applyPart(place, session, target, { .patch = patch, .part = *change.part });
        return;
    }
    order.applyWhole(place, session, target, { .what = "a restore", .apply = [&](Session& s) {
                                                  for (PatchData& record : s.partRecords)
                                                      record.name = change.name;
                                              } });
}

struct Case {
    const char* what;
    std::vector<Change> arrivals;     // in the order they arrive
    std::vector<std::string> applies;  // the order their file work ends in
    std::string part0, part1;          // what the two parts then name
};

const Case kCases[] = {
    { "in order", { { "W1", {} }, { "P2", 0 } }, { "W1", "P2" }, "P2", "W1" },
    { "a later part load that finished first stays", { { "P1", 0 }, { "P2", 0 } }, { "P2", "P1" }, "P2", "Init" },
    { "part loads into two parts both stay", { { "P1", 0 }, { "P2", 1 } }, { "P2", "P1" }, "P1", "P2" },
    { "a later whole change that finished first stays", { { "W1", {} }, { "W2", {} } }, { "W2", "W1" }, "W2", "W2" },
    { "a part load that arrived before a whole change is dropped", { { "P1", 0 }, { "W2", {} } }, { "W2", "P1" }, "W2", "W2" },
    { "a program chosen after a restore arrived stays", { { "W1", {} }, { "P2", 0 } }, { "P2", "W1" }, "P2", "W1" },
    { "loads after a restore stay in their own order",
      { { "W1", {} }, { "P2", 0 }, { "P3", 0 }, { "P4", 1 } },
      { "P4", "P3", "P2", "W1" },
      "P3",
      "P4" },
};

TEST(ArrivalOrder, ChangesEndAsIfAppliedInTheOrderTheyArrived)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ArrivalOrder order;
        NamingTarget target;
        Session session;
        std::map<std::string, ArrivalOrder::Place> places;
        std::map<std::string, Change> changes;
        for (const Change& change : c.arrivals) {
            places.emplace(change.name, order.arrive());
            changes.emplace(change.name, change);
        }
        for (const std::string& name : c.applies) {
            applyInOrder(order, target, places.at(name), changes.at(name), session);
        }
        EXPECT_EQ(session.partRecords[0].name, c.part0);
        EXPECT_EQ(session.partRecords[1].name, c.part1);
    }
}

// Changes arrive, apply and leave the order interleaved, as they do in the processor: a change's
// place ends when it returns, so the list of what applied is trimmed between arrivals while an
// earlier change still runs. "+X" arrives, "X" applies (unless a later whole change applied first),
// "-X" leaves.
struct Script {
    const char* what;
    std::vector<Change> changes;
    std::vector<std::string> steps;
    std::string part0, part1;
};

const Script kScripts[] = {
    { "part loads that left are applied again when the restore that arrived before them applies",
      { { "W1", {} }, { "P2", 0 }, { "P3", 1 } },
      { "+W1", "+P2", "P2", "-P2", "+P3", "P3", "-P3", "W1", "-W1" },
      "P2",
      "P3" },
    { "a whole change that left still drops the part load that arrived before it",
      { { "P1", 1 }, { "W2", {} }, { "P3", 0 } },
      { "+P1", "+W2", "W2", "-W2", "+P3", "P3", "-P3", "P1", "-P1" },
      "P3",
      "W2" },
    { "a load that applied and left between two running ones is applied again by the first",
      { { "P1", 0 }, { "P2", 0 }, { "P3", 0 } },
      { "+P1", "+P2", "+P3", "P3", "-P3", "P2", "-P2", "P1", "-P1" },
      "P3",
      "Init" },
    { "a change that leaves before a running one keeps what applied after that one",
      { { "P1", 0 }, { "W2", {} }, { "P3", 1 }, { "P4", 0 } },
      { "+P1", "+W2", "+P3", "P3", "-P3", "P1", "-P1", "+P4", "P4", "-P4", "W2", "-W2" },
      "P4",
      "P3" },
};

TEST(ArrivalOrder, ChangesThatLeaveMidwayEndAsIfAppliedInTheOrderTheyArrived)
{
    for (const Script& c : kScripts) {
        SCOPED_TRACE(c.what);
        ArrivalOrder order;
        NamingTarget target;
        Session session;
        std::map<std::string, ArrivalOrder::Place> places;
        std::map<std::string, Change> changes;
        for (const Change& change : c.changes)
            changes.emplace(change.name, change);
        for (const std::string& step : c.steps) {
            if (step[0] == '+') {
                places.emplace(step.substr(1), order.arrive());
                continue;
            }
            if (step[0] == '-') {
                places.erase(step.substr(1));
                continue;
            }
            applyInOrder(order, target, places.at(step), changes.at(step), session);
        }
        EXPECT_EQ(session.partRecords[0].name, c.part0);
        EXPECT_EQ(session.partRecords[1].name, c.part1);
    }
}

// What is kept while a change still runs stays bounded: part changes up to kMaxKeptChanges (one
// more is refused, with nothing changed), and edits of one thing as one, however many are made.
// Once the running change leaves, nothing is kept and changes apply again.
TEST(ArrivalOrder, WhatIsKeptBehindARunningChangeStaysBounded)
{
    ArrivalOrder order;
    NamingTarget target;
    Session session;
    auto load = [&](const std::string& name) {
        PatchData patch;
        patch.name = name;
        const ArrivalOrder::Place place = order.arrive();
        return order.applyPart(place, session, target, { .patch = patch, .part = 0 });
    };
    {
        const ArrivalOrder::Place running = order.arrive();
        for (std::size_t i = 0; i < ArrivalOrder::kMaxKeptChanges; ++i)
            ASSERT_TRUE(load(juce::String("P" + juce::String(static_cast<int>(i))).toStdString()).applied());
        const ArrivalOrder::Outcome refused = load("one too many");
        EXPECT_EQ(refused.why, ArrivalOrder::Outcome::Why::full);
        EXPECT_EQ(session.partRecords[0].name, std::string("P") + juce::String(static_cast<int>(ArrivalOrder::kMaxKeptChanges) - 1).toStdString());

        for (int i = 0; i < 10000; ++i) {
            order.edited(ValueEdit { 5, static_cast<float>(i) });
            order.edited(SourceEdit { 1, 2, 0, i % 7 });
            order.edited(ShownPartEdit { i % kNumParts, (i + kNumParts - 1) % kNumParts });
            order.edited(ViewEdit { "MAIN", {}, 1.0f + static_cast<float>(i % 2) });
        }
        EXPECT_EQ(order.keptCount(), ArrivalOrder::kMaxKeptChanges + 4);
    }
    EXPECT_EQ(order.keptCount(), 0u);
    EXPECT_TRUE(load("after").applied());
    EXPECT_EQ(session.partRecords[0].name, "after");
}

// ---- Through the processor -------------------------------------------------------------------
//
// Scripts of what a host and a user do while a host restores a state: program changes from a
// second host thread, the editor's loads (a paste, Init, a side-panel row), loads on a condition
// (an import, a variation, a revert: only while the part plays the load they name) and the user's
// edits (a knob on any part or of the multi, a layer's source, the part shown, the patch lock).
// Each editor step names the part the user acts on and the lock the user sees, as the user saw
// them. A script runs with the restore's file reads held from its arrival until before each later
// step in turn, and must end as the same script applied one at a time in arrival order on a fresh
// processor, from the script alone.

constexpr int kShape = layerparam::shape;  // layer A's shape: under the oscillator lock
constexpr int kCutoff = layeroffset::f1Type + filterparam::cutoff;  // layer A's first filter: under the filter lock
constexpr int kVolume = kPartMixBase + 0;  // the part's level: the multi's, no patch sets it
constexpr int kMaster = kGlobalBase;       // a value of the whole multi
constexpr int kLead = 0, kPad = 1, kBell = 2;  // the library's patches
constexpr int kShown = 2;  // part 3, shown when the script starts; the restored state edits part 1
constexpr std::uint64_t kNoLoad = ~std::uint64_t { 0 };

enum class Act { restore, program, paste, init, row, onlyIf, knob, show, lock, source };

struct Step {
    Act act = Act::restore;
    int part = kShown;  // the part the user acts on; knob: -1 for a value of the whole multi
    int patch = kBell;  // program, paste, row
    SoundLock lock;     // row, lock
    int on = -1;        // onlyIf: names the part's load as the user saw it after this step (-1: as the script starts)
    int param = kShape;  // knob: the offset within the part (the index itself for the whole multi)
    float value = 0.0f;
    int layer = 0, source = -1;  // source: the layer and the source's index (-1 none)
};

SoundLock oscillators()
{
    SoundLock l;
    l.src = true;
    return l;
}

SoundLock filters()
{
    SoundLock l;
    l.filt = true;
    return l;
}

Step restore() { return { .act = Act::restore }; }
Step program(int patch) { return { .act = Act::program, .patch = patch }; }
Step paste(int part, int patch) { return { .act = Act::paste, .part = part, .patch = patch }; }
Step init(int part) { return { .act = Act::init, .part = part }; }
Step row(int part, int patch, SoundLock lock = {}) { return { .act = Act::row, .part = part, .patch = patch, .lock = lock }; }
Step onlyIf(int part, int on) { return { .act = Act::onlyIf, .part = part, .on = on }; }
Step knob(int part, int param, float value) { return { .act = Act::knob, .part = part, .param = param, .value = value }; }
Step show(int part) { return { .act = Act::show, .part = part }; }
Step lock(SoundLock l) { return { .act = Act::lock, .lock = l }; }
Step source(int part, int layer, int src) { return { .act = Act::source, .part = part, .layer = layer, .source = src }; }

std::string lockText(const SoundLock& l)
{
    std::ostringstream text;
    for (const SoundLockFlag& f : kSoundLockFlags)
        if (l.*f.flag)
            text << (text.tellp() > 0 ? "+" : "") << f.name;
    return text.tellp() > 0 ? text.str() : std::string("none");
}

std::string describe(const std::vector<Step>& steps)
{
    static const char* const patches[] = { "Lead", "Pad", "Bell" };
    std::ostringstream text;
    for (const Step& s : steps) {
        if (text.tellp() > 0)
            text << "; ";
        const int part = s.part + 1;
        switch (s.act) {
        case Act::restore: text << "restore"; break;
        case Act::program: text << "program " << patches[s.patch]; break;
        case Act::paste: text << "paste " << patches[s.patch] << " on " << part; break;
        case Act::init: text << "init " << part; break;
        case Act::row: text << "row " << patches[s.patch] << " on " << part << " lock " << lockText(s.lock); break;
        case Act::onlyIf: text << "variation on " << part << " as after step " << s.on; break;
        case Act::knob: text << "knob " << s.param << " on " << part << " = " << s.value; break;
        case Act::show: text << "show " << part; break;
        case Act::lock: text << "lock " << lockText(s.lock); break;
        case Act::source: text << "source " << s.source << " on " << part << " layer " << s.layer; break;
        }
    }
    return text.str();
}

// What the listener and the editor meet at the end.
struct EndState {
    std::vector<float> values;  // the whole store
    std::vector<int> sources;   // every layer zone's source
    std::array<std::string, kNumParts> names;
    int edited = 0;
    std::string lock;
    std::set<int> told;  // the steps the status line said did not stay (or did not apply)
};

// What differs, in words; empty when nothing does.
std::string differences(const EndState& a, const EndState& b)
{
    std::ostringstream text, beyond;  // the first twelve lines, and the rest
    int shown = 0;
    auto line = [&]() -> std::ostream& { return ++shown <= 12 ? text << "\n  " : beyond; };
    for (std::size_t i = 0; i < a.values.size() && i < b.values.size(); ++i)
        if (a.values[i] != b.values[i])
            line() << "value " << i << ": " << a.values[i] << " vs " << b.values[i];
    for (std::size_t i = 0; i < a.sources.size() && i < b.sources.size(); ++i)
        if (a.sources[i] != b.sources[i])
            line() << "source " << i << ": " << a.sources[i] << " vs " << b.sources[i];
    for (std::size_t p = 0; p < a.names.size(); ++p)
        if (a.names[p] != b.names[p])
            line() << "part " << p + 1 << ": " << a.names[p] << " vs " << b.names[p];
    if (a.edited != b.edited)
        line() << "edited part " << a.edited + 1 << " vs " << b.edited + 1;
    if (a.lock != b.lock)
        line() << "lock " << a.lock << " vs " << b.lock;
    if (a.told != b.told) {
        std::ostream& out = line() << "told of steps";
        for (int i : a.told)
            out << " " << i;
        out << " vs";
        for (int i : b.told)
            out << " " << i;
    }
    return text.str();
}

class ModelRun {
public:
    // "Lead" (shape 0.2), "Pad X" (0.9), "Bell" (0.4). The state restored plays "Pad X" in parts 1
    // and 3, edits part 1 and locks nothing; the script starts with both playing "Lead", part 3
    // shown and the oscillators locked.
    ModelRun()
    {
        proc->library->setFactoryPatches({ test::makePatch("Lead", "Keys", "User", {}, { { kShape, 0.2f } }),
                                           test::makePatch("Pad X", "Pads", "User", {}, { { kShape, 0.9f }, { kCutoff, 3000.0f } }),
                                           test::makePatch("Bell", "Bells", "User", {}, { { kShape, 0.4f } }) });
        proc->loadPatch(0, kPad);
        proc->loadPatch(kShown, kPad);
        proc->setEditedPart(0);
        proc->getStateInformation(state);
        proc->loadPatch(0, kLead);
        proc->loadPatch(kShown, kLead);
        proc->setEditedPart(kShown);
        proc->soundLock.src = true;
    }

    // The held run: the first restore is held from its arrival and applies just before step
    // `releaseBefore` (the step count: after the last). A variation names the load its part played
    // as the user saw it after the step it names; `named` gets, for each variation, the step that
    // gave that load (-1: the part's load as the script started).
    EndState playHeld(const std::vector<Step>& steps, std::size_t releaseBefore, std::vector<int>& named)
    {
        return play(steps, releaseBefore, named);
    }
    // The same script applied one at a time in arrival order, each variation naming the load the
    // step `named` gives it gave here.
    EndState playInOrder(const std::vector<Step>& steps, std::vector<int> named)
    {
        return play(steps, std::nullopt, named);
    }

private:
    EndState play(const std::vector<Step>& steps, std::optional<std::size_t> releaseBefore, std::vector<int>& named)
    {
        std::optional<test::HeldChange> holding;
        if (releaseBefore)
            holding.emplace(*proc);
        std::optional<std::size_t> heldStep;
        named.resize(steps.size(), -1);
        // What each step gave (its part's load, the restore's load of every part), and which step
        // gave each load the parts played.
        std::vector<std::uint64_t> gave(steps.size(), kNoLoad);
        std::map<std::uint64_t, int> stepOf;
        const std::array<std::uint64_t, kNumParts> atStart = proc->partLoads;
        for (std::uint64_t load : atStart)
            stepOf[load] = -1;
        std::vector<std::array<std::uint64_t, kNumParts>> seen(steps.size());  // after each step, as the user saw it
        std::set<int> told;

        for (std::size_t i = 0; i <= steps.size(); ++i) {
            if (releaseBefore && *releaseBefore == i) {
                const std::uint64_t before = proc->multiLoad;
                holding->letGo();
                if (proc->multiLoad != before) {  // applied, not overtaken by a later restore
                    gave[*heldStep] = proc->multiLoad;
                    stepOf[gave[*heldStep]] = static_cast<int>(*heldStep);
                }
            }
            if (i == steps.size())
                break;
            const Step& step = steps[i];
            const auto at = static_cast<std::size_t>(std::clamp(step.part, 0, kNumParts - 1));
            const PatchData& patch = (*proc->library)[step.patch];
            auto gives = [&](bool applied, std::size_t into) {
                if (!applied)
                    return;
                gave[i] = proc->partLoads[into];
                stepOf[gave[i]] = static_cast<int>(i);
            };
            switch (step.act) {
            case Act::restore:
                if (holding && !heldStep) {
                    heldStep = i;
                    holding->hold(restoring());
                } else {
                    std::thread(restoring()).join();
                    gave[i] = proc->multiLoad;
                    stepOf[gave[i]] = static_cast<int>(i);
                }
                break;
            case Act::program:
                std::thread([&] { proc->setCurrentProgram(step.patch); }).join();
                gives(true, static_cast<std::size_t>(proc->shownPart()));
                break;
            case Act::paste: gives(proc->loadPatch(step.part, patch, SoundLock {}), at); break;
            case Act::init: gives(proc->initPart(step.part).has_value(), at); break;
            case Act::row: gives(proc->loadPatch(step.part, patch, step.lock), at); break;
            case Act::onlyIf: {
                std::uint64_t load = kNoLoad;
                if (releaseBefore) {
                    load = step.on < 0 ? atStart[at] : seen[static_cast<std::size_t>(step.on)][at];
                    const auto source = stepOf.find(load);
                    named[i] = source != stepOf.end() ? source->second : -2;
                } else if (named[i] == -1) {
                    load = atStart[at];
                } else if (named[i] >= 0) {
                    load = gave[static_cast<std::size_t>(named[i])];
                }
                juce::String why;
                const bool applied = proc->loadPatchIfUnchanged(step.part, varied, load, "step " + juce::String(static_cast<int>(i)),
                                                                {}, SoundLock {}, &why);
                if (!applied)
                    told.insert(static_cast<int>(i));
                gives(applied, at);
                break;
            }
            case Act::knob:
                proc->uiSetParam(step.part < 0 ? step.param : step.part * kParamsPerPart + step.param, step.value);
                break;
            case Act::show: proc->setEditedPart(step.part); break;
            case Act::lock: proc->setSoundLock(step.lock); break;
            case Act::source: proc->uiSetSource(step.part, step.layer, 0, step.source); break;
            }
            seen[i] = proc->partLoads;
        }
        for (const juce::String& words : proc->takeNotices()) {
            const int step = words.fromFirstOccurrenceOf("step ", false, true).getIntValue();
            if (words.contains("after all"))
                told.erase(step);
            else
                told.insert(step);
        }
        return endState(std::move(told));
    }

    std::function<void()> restoring()
    {
        return [this] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); };
    }
    EndState endState(std::set<int> told) const
    {
        EndState s;
        s.values.assign(proc->multi.params.values, proc->multi.params.values + kNumParams);
        for (int p = 0; p < kNumParts; ++p)
            for (int l = 0; l < kNumLayers; ++l)
                for (int z = 0; z < kLayerZones; ++z)
                    s.sources.push_back(proc->multi.requestedSource[p][l][z].load());
        for (std::size_t p = 0; p < kNumParts; ++p)
            s.names[p] = proc->partRecords[p].name;
        s.edited = proc->editedPart.load();
        s.lock = lockText(proc->soundLock);
        s.told = std::move(told);
        return s;
    }

    test::TempUserFolders folders;
    std::unique_ptr<OrreryProcessor> proc = std::make_unique<OrreryProcessor>();
    juce::MemoryBlock state;
    const PatchData varied = test::makePatch("Varied", "Keys", "User", {}, { { kShape, 0.55f } });
};

// The process-wide source library kept alive while scripts run, with the sources their steps choose
// rendered once: the last processor to let go of the library takes it with it, and each new one
// would render them again.
class SourcesKept {
public:
    SourcesKept()
    {
        for (int i = 0; i < 2; ++i) {
            library->request(i);
            // A hang guard no load reaches: a factory source renders in well under a second.
            for (int wait = 0; wait < 60000 && library->getSource(i) == nullptr; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_NE(library->getSource(i), nullptr);
        }
    }

private:
    juce::SharedResourcePointer<dsp::SoundSourceLibrary> library;
};

// Runs the script with the restore applying before every later step in turn and compares each
// end with the script applied one at a time in arrival order. What differs, in words.
std::string checkScript(const std::vector<Step>& steps)
{
    const auto first = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.act == Act::restore; });
    if (first == steps.end())
        return "no restore";
    std::string failures;
    for (auto release = static_cast<std::size_t>(first - steps.begin()) + 1; release <= steps.size(); ++release) {
        std::vector<int> named;
        const EndState held = ModelRun().playHeld(steps, release, named);
        const std::string diff = differences(held, ModelRun().playInOrder(steps, named));
        if (!diff.empty())
            failures += "\nthe restore applying before step " + juce::String(static_cast<int>(release)).toStdString()
                        + " (held run vs in order):" + diff;
    }
    return failures;
}

struct ModelScript {
    const char* what;
    std::vector<Step> steps;
};

const ModelScript kModelScripts[] = {
    { "a program change from a second host thread", { restore(), program(kBell) } },
    { "two program changes", { restore(), program(kBell), program(kLead) } },
    { "a paste, then a variation of it", { restore(), paste(kShown, kBell), onlyIf(kShown, 1) } },
    { "a paste turned after it", { restore(), paste(kShown, kBell), knob(kShown, kShape, 0.7f), knob(kShown, kVolume, -12.0f) } },
    { "Init, an import made on it, turned", { restore(), init(kShown), onlyIf(kShown, 1), knob(kShown, kShape, 0.3f) } },
    { "side-panel rows under the oscillator lock, turned in between",
      { restore(), row(kShown, kBell, oscillators()), knob(kShown, kShape, 0.7f), row(kShown, kLead, oscillators()),
        onlyIf(kShown, 3) } },
    { "a revert of what the part played as the script started", { restore(), onlyIf(kShown, -1), paste(kShown, kPad) } },
    { "a program change, then a variation of it", { restore(), program(kBell), onlyIf(kShown, 1) } },
    { "a program change, a paste turned, then a variation of it",
      { restore(), program(kBell), paste(kShown, kPad), knob(kShown, kShape, 0.3f), onlyIf(kShown, 2),
        knob(kShown, kVolume, -20.0f) } },
    { "a program change that arrived before the restore", { program(kBell), restore(), paste(kShown, kLead), onlyIf(kShown, 2) } },
    // The user's own edits while the restore reads its files.
    { "a shape turned on the part shown", { restore(), knob(kShown, kShape, 0.7f) } },
    { "a level on another part", { restore(), knob(1, kVolume, -12.0f) } },
    { "a source chosen on LAYER A", { restore(), source(kShown, 0, 0) } },
    { "a level set, then a paste", { restore(), knob(kShown, kVolume, -12.0f), paste(kShown, kBell) } },
    { "a click on part 2", { restore(), show(1) } },
    { "a click on part 2, then a program change", { restore(), show(1), program(kBell) } },
    { "a value of the whole multi", { restore(), knob(-1, kMaster, -6.0f) } },
    { "the lock set, then a program change", { restore(), lock(filters()), program(kPad) } },
    // Edits after a change that is applied again.
    { "a program change the restore moves, then a shape on the part shown",
      { restore(), program(kLead), knob(kShown, kShape, 0.5f) } },
    { "a variation taken back, then a level", { restore(), onlyIf(kShown, -1), knob(kShown, kVolume, -15.0f) } },
    { "a row under the oscillator lock, then the shape it left",
      { restore(), row(kShown, kLead, oscillators()), knob(kShown, kShape, 0.2f) } },
    { "a variation refused for a program change that the restore then moves to its own part",
      { restore(), init(kShown), program(kPad), onlyIf(kShown, 1) } },
    { "a variation of a variation, both behind a restore a second restore overtakes",
      { restore(), onlyIf(0, -1), onlyIf(0, 1), restore() } },
    { "a variation of a program change, both behind a restore a second restore overtakes",
      { restore(), program(kPad), onlyIf(kShown, 1), restore() } },
    { "a second restore overtakes the first", { restore(), knob(kShown, kShape, 0.7f), restore(), knob(1, kVolume, -3.0f) } },
};

TEST(ArrivalOrder, ScriptsEndAsAppliedOneAtATimeInArrivalOrderWhereverTheRestoreApplies)
{
    const SourcesKept sources;
    for (const ModelScript& script : kModelScripts) {
        const std::string failures = checkScript(script.steps);
        EXPECT_TRUE(failures.empty()) << script.what << ": " << describe(script.steps) << failures;
    }
}

// Random scripts of every kind of step on a few parts, so that changes and edits meet on one part.
std::vector<Step> randomScript(std::mt19937& random)
{
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const int count = 2 + pick(8);
    const int restoreAt = pick(std::min(3, count));
    const int parts[] = { 0, 1, kShown };
    const SoundLock locks[] = { SoundLock {}, oscillators(), filters() };
    std::vector<Step> steps;
    std::vector<int> partChanges;  // steps a variation may name
    for (int i = 0; i < count; ++i) {
        const int part = parts[pick(3)];
        if (i == restoreAt) {
            steps.push_back(restore());
            continue;
        }
        const int kind = pick(20);
        if (kind < 2) {
            steps.push_back(program(pick(3)));
        } else if (kind < 3) {
            steps.push_back(paste(part, pick(3)));
        } else if (kind < 4) {
            steps.push_back(init(part));
        } else if (kind < 5) {
            steps.push_back(row(part, pick(3), locks[pick(3)]));
        } else if (kind < 7) {
            const int on = partChanges.empty() || pick(3) == 0 ? -1 : partChanges[static_cast<std::size_t>(pick(static_cast<int>(partChanges.size())))];
            steps.push_back(onlyIf(part, on));
        } else if (kind < 12) {
            static const float shapes[] = { 0.2f, 0.4f, 0.5f, 0.9f };
            static const float cutoffs[] = { 3000.0f, 500.0f };
            static const float levels[] = { -12.0f, 0.0f, -15.0f };
            switch (pick(4)) {
            case 0: steps.push_back(knob(part, kShape, shapes[pick(4)])); break;
            case 1: steps.push_back(knob(part, kCutoff, cutoffs[pick(2)])); break;
            case 2: steps.push_back(knob(part, kVolume, levels[pick(3)])); break;
            default: steps.push_back(knob(-1, kMaster, levels[pick(3)])); break;
            }
        } else if (kind < 15) {
            steps.push_back(show(part));
        } else if (kind < 17) {
            steps.push_back(lock(locks[pick(3)]));
        } else if (kind < 19) {
            steps.push_back(source(part, pick(2), pick(3) - 1));
        } else {
            steps.push_back(i > restoreAt ? restore() : show(part));
        }
        const Act act = steps.back().act;
        if (act == Act::program || act == Act::paste || act == Act::init || act == Act::row || act == Act::onlyIf)
            partChanges.push_back(i);
    }
    return steps;
}

// A few hundred random scripts in the suite; ORRERY_ORDER_SCRIPTS sets how many (thousands for a
// longer search) and ORRERY_ORDER_SEED the first seed.
TEST(ArrivalOrder, RandomScriptsEndAsAppliedOneAtATimeInArrivalOrder)
{
    const int scripts = std::max(1, juce::SystemStats::getEnvironmentVariable("ORRERY_ORDER_SCRIPTS", "200").getIntValue());
    const auto firstSeed = static_cast<unsigned>(juce::SystemStats::getEnvironmentVariable("ORRERY_ORDER_SEED", "1").getIntValue());
    const SourcesKept sources;
    int failed = 0;
    for (int n = 0; n < scripts && failed < 5; ++n) {
        const unsigned seed = firstSeed + static_cast<unsigned>(n);
        std::mt19937 random(seed);
        const std::vector<Step> steps = randomScript(random);
        const std::string failures = checkScript(steps);
        if (!failures.empty())
            ++failed;
        EXPECT_TRUE(failures.empty()) << "seed " << seed << ": " << describe(steps) << failures;
    }
}

} // namespace
} // namespace orrery
