#include "engine/processor/ArrivalOrder.h"
#include "engine/processor/OrreryProcessor.h"
#include "engine/voice/LayerOffsets.h"
#include "params/ParamRead.h"
#include "tests/engine/library/LibraryTestKit.h"
#include "tests/engine/processor/HeldChange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    PartSound read(int) const override { return {}; }
    void edit(int, const PartEdits&) override {}
    std::uint64_t nextLoad() override { return ++loads; }
    void tell(const juce::String&) override {}

private:
    std::uint64_t loads = 0;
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
    order.applyWhole(place, session, target, false, [&](Session& s) {
        for (PatchData& record : s.partRecords)
            record.name = change.name;
    });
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

// ---- Through the processor -------------------------------------------------------------------
//
// Scripts of what a host and a user do while a host restores a state: program changes from a
// second host thread, the editor's loads (a paste, Init, a side-panel row), loads on a condition
// (an import, a variation, a revert: only while the part plays the load they name) and knob
// turns on the part an editor action went into. Each runs with the restore's file reads held from
// its arrival until before each later step in turn, and ends as the same script applied one at a
// time in arrival order on a fresh processor. The user acts where they saw the part and the lock
// as they acted: in the ordered run each editor action goes into the part and under the lock it
// went in under in the held run.

constexpr int kShape = layerparam::shape;  // layer A's shape: a mark of the sound a part plays
constexpr int kVolume = kPartMixBase + 0;  // the part's level: the multi's, no patch sets it
constexpr int kLead = 0, kPad = 1, kBell = 2;  // the library's patches
constexpr int kShown = 2;  // part 3, edited when the script starts; the restored state edits part 1

enum class Act { restore, program, paste, init, row, onlyIf, knob };

struct Step {
    Act act;
    int patch = kBell;  // program, paste, row: the library patch
    int on = -1;        // onlyIf: the step whose load it names, -1 the part's load as the script starts;
                        // knob: the step whose part it turns
    int param = kShape;
    float value = 0.0f;
};

Step restore() { return { Act::restore }; }
Step program(int patch) { return { Act::program, patch }; }
Step paste(int patch) { return { Act::paste, patch }; }
Step init() { return { Act::init }; }
Step row(int patch) { return { Act::row, patch }; }
Step onlyIf(int on) { return { Act::onlyIf, kBell, on }; }
Step knob(int on, int param, float value) { return { Act::knob, kBell, on, param, value }; }

struct ModelScript {
    const char* what;
    std::vector<Step> steps;
};

const ModelScript kModelScripts[] = {
    { "a program change from a second host thread", { restore(), program(kBell) } },
    { "two program changes", { restore(), program(kBell), program(kLead) } },
    { "a paste, then a load on its condition (a variation of it)", { restore(), paste(kBell), onlyIf(1) } },
    { "a paste turned after it", { restore(), paste(kBell), knob(1, kShape, 0.7f), knob(1, kVolume, -12.0f) } },
    { "Init, an import made on it, turned", { restore(), init(), onlyIf(1), knob(2, kShape, 0.3f) } },
    { "side-panel rows under the oscillator lock, turned in between",
      { restore(), row(kBell), knob(1, kShape, 0.7f), row(kLead), onlyIf(3) } },
    { "a revert of what the part played as the script started", { restore(), onlyIf(-1), paste(kPad) } },
    { "a program change, then a load on its condition", { restore(), program(kBell), onlyIf(1) } },
    { "a program change, a paste turned, then a load on its condition",
      { restore(), program(kBell), paste(kPad), knob(2, kShape, 0.3f), onlyIf(2), knob(2, kVolume, -20.0f) } },
    { "a program change that arrived before the restore", { program(kBell), restore(), paste(kLead), onlyIf(2) } },
};

// What the listener and the editor meet at the end.
struct EndState {
    std::array<std::string, kNumParts> names;
    std::array<float, kNumParts> shapes {}, volumes {};
    int edited = 0;
    bool oscillatorsLocked = false;
    std::set<juce::String> told;  // the status line's words for what did not stay

    bool operator==(const EndState&) const = default;
};

void PrintTo(const EndState& s, std::ostream* os)
{
    for (int p = 0; p < kNumParts; ++p) {
        const auto i = static_cast<std::size_t>(p);
        *os << "\n  part " << p + 1 << ": " << s.names[i] << " shape " << s.shapes[i] << " volume " << s.volumes[i];
    }
    *os << "\n  edited part " << s.edited + 1 << (s.oscillatorsLocked ? ", oscillators locked" : "");
    for (const juce::String& t : s.told)
        *os << "\n  told: " << t;
}

// Where the user acted, as the held run saw it.
struct Seen {
    int part = kShown;
    SoundLock lock;
};

class ModelRun {
public:
    // "Lead" (shape 0.2), "Pad X" (0.9), "Bell" (0.4). The state restored plays "Pad X" in parts 1
    // and 3, edits part 1 and locks nothing; the script starts with both playing "Lead", part 3
    // edited and the oscillators locked.
    ModelRun()
    {
        proc->library->setFactoryPatches({ test::makePatch("Lead", "Keys", "User", {}, { { kShape, 0.2f } }),
                                           test::makePatch("Pad X", "Pads", "User", {}, { { kShape, 0.9f } }),
                                           test::makePatch("Bell", "Bells", "User", {}, { { kShape, 0.4f } }) });
        proc->loadPatch(0, kPad);
        proc->loadPatch(kShown, kPad);
        proc->getStateInformation(state);
        proc->loadPatch(0, kLead);
        proc->loadPatch(kShown, kLead);
        proc->setEditedPart(kShown);
        proc->soundLock.src = true;
    }

    // With `releaseBefore`, the restore is held from its arrival and applies just before that
    // step (the step count: after the last), and `seen` is filled; without, every step applies
    // as it comes, the editor's where `seen` says.
    EndState play(const std::vector<Step>& steps, std::optional<std::size_t> releaseBefore, std::vector<Seen>& seen)
    {
        const bool held = releaseBefore.has_value();
        std::optional<test::HeldChange> holding;
        if (held)
            holding.emplace(*proc);
        seen.resize(steps.size());
        std::vector<std::uint64_t> gave(steps.size());
        const std::uint64_t atStart = proc->partLoads[kShown];
        std::set<juce::String> told;

        for (std::size_t i = 0; i <= steps.size(); ++i) {
            if (held && *releaseBefore == i)
                holding->letGo();
            if (i == steps.size())
                break;
            const Step& step = steps[i];
            Seen& where = seen[i];
            if (held)
                where = { std::clamp(proc->editedPart.load(), 0, kNumParts - 1), proc->soundLock };
            const PatchData& patch = (*proc->library)[step.patch];
            auto editor = [&](const std::function<std::optional<int>()>& act) {
                if (held) {
                    const std::optional<int> into = act();
                    if (into)
                        where.part = *into;
                } else {
                    asSeen(where, act);
                }
                gave[i] = proc->partLoads[static_cast<std::size_t>(where.part)];
            };
            switch (step.act) {
            case Act::restore:
                if (held)
                    holding->hold(restoring());
                else
                    std::thread(restoring()).join();
                break;
            case Act::program: {
                std::thread([&] { proc->setCurrentProgram(step.patch); }).join();
                const int into = std::clamp(proc->editedPart.load(), 0, kNumParts - 1);
                if (held)
                    where.part = into;  // where the user saw it, whatever the ordered run does
                gave[i] = proc->partLoads[static_cast<std::size_t>(into)];
                break;
            }
            case Act::paste: editor([&] { return proc->loadPatchIntoEditedPart(patch, SoundLock {}); }); break;
            case Act::init: editor([&] { return proc->initEditedPart(); }); break;
            case Act::row: editor([&] { return proc->loadPatchIntoEditedPart(patch); }); break;
            case Act::onlyIf: {
                if (held)
                    where.part = step.on < 0 ? kShown : seen[static_cast<std::size_t>(step.on)].part;
                const juce::String words = "step " + juce::String(static_cast<int>(i)) + ": Part "
                                           + juce::String(where.part + 1) + " changed";
                const std::uint64_t named = step.on < 0 ? atStart : gave[static_cast<std::size_t>(step.on)];
                if (!proc->loadPatchIfUnchanged(where.part, varied, named, words, SoundLock {}))
                    told.insert(words);
                gave[i] = proc->partLoads[static_cast<std::size_t>(where.part)];
                break;
            }
            case Act::knob:
                if (held)
                    where.part = seen[static_cast<std::size_t>(step.on)].part;
                proc->uiSetParam(where.part * kParamsPerPart + step.param, step.value);
                break;
            }
        }
        for (const juce::String& words : proc->takeNotices())
            told.insert(words);
        return endState(told);
    }

private:
    // The editor action with the part and the lock the user saw when acting in the held run; the
    // session's own come back after it (they are what the host's program changes go by).
    void asSeen(const Seen& where, const std::function<std::optional<int>()>& act)
    {
        const int edited = proc->editedPart.load();
        const SoundLock lock = proc->soundLock;
        proc->setEditedPart(where.part);
        proc->soundLock = where.lock;
        EXPECT_EQ(act(), where.part);
        proc->setEditedPart(edited);
        proc->soundLock = lock;
    }
    std::function<void()> restoring()
    {
        return [this] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); };
    }
    EndState endState(std::set<juce::String> told) const
    {
        EndState s;
        for (int p = 0; p < kNumParts; ++p) {
            const auto i = static_cast<std::size_t>(p);
            s.names[i] = proc->partRecords[i].name;
            s.shapes[i] = loadParam(proc->multi.params, p * kParamsPerPart + kShape);
            s.volumes[i] = loadParam(proc->multi.params, p * kParamsPerPart + kVolume);
        }
        s.edited = proc->editedPart.load();
        s.oscillatorsLocked = proc->soundLock.src;
        s.told = std::move(told);
        return s;
    }

    test::TempUserFolders folders;
    std::unique_ptr<OrreryProcessor> proc = std::make_unique<OrreryProcessor>();
    juce::MemoryBlock state;
    const PatchData varied = test::makePatch("Varied", "Keys", "User", {}, { { kShape, 0.55f } });
};

TEST(ArrivalOrder, ScriptsEndAsAppliedOneAtATimeInArrivalOrderWhereverTheRestoreApplies)
{
    for (const ModelScript& script : kModelScripts) {
        const auto restoreAt = static_cast<std::size_t>(
            std::find_if(script.steps.begin(), script.steps.end(), [](const Step& s) { return s.act == Act::restore; })
            - script.steps.begin());
        ASSERT_LT(restoreAt, script.steps.size()) << script.what;
        for (std::size_t release = restoreAt + 1; release <= script.steps.size(); ++release) {
            SCOPED_TRACE(juce::String(script.what) + ", the restore applying before step " + juce::String(static_cast<int>(release)));
            std::vector<Seen> seen;
            const EndState whileHeld = ModelRun().play(script.steps, release, seen);
            const EndState inOrder = ModelRun().play(script.steps, std::nullopt, seen);
            EXPECT_EQ(whileHeld, inOrder);
        }
    }
}

} // namespace
} // namespace orrery
