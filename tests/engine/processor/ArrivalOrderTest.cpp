#include "engine/processor/ArrivalOrder.h"
#include "engine/processor/EditorPort.h"
#include "engine/processor/OrreryProcessor.h"
#include "dsp/sample/SoundSourceLibrary.h"
#include "dsp/wavetable/WavetableBank.h"
#include "engine/voice/LayerOffsets.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "params/ParamStore.h"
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
// Scripts of what a host and a user do while a change reads its files: restores and multi loads,
// program changes from a second host thread, the editor's loads (a paste, Init, a side-panel row:
// into the part shown as the user acts), actions on a condition (a variation, a save's names:
// only while the part plays the load they name), the user's edits (a knob on any part or of the
// multi, a layer's source, the part shown, the patch lock), MIDI-learn and host automation edits,
// "Modulate with" and a rack's units moved, copied, pasted and cleared, a hardware controller moved
// (through the MIDI-learn table where it stands) and a mapping learned by moving one. One change of the script
// (a restore, a multi load, a program change, an editor load or a variation) is held at its file
// work from its arrival until before each later step in turn. The end must be what a small model
// of the session says the script gives applied one step at a time in arrival order: each editor
// action on the part, under the lock and on the load the user saw as they acted, each host
// program change into the part the session edits where it stands.

constexpr int kShape = layerparam::shape;  // layer A's shape: under the oscillator lock
constexpr int kCutoff = layeroffset::f1Type + filterparam::cutoff;  // layer A's first filter: under the filter lock
constexpr int kVolume = kPartMixBase + 0;  // the part's level: the multi's, no patch sets it
constexpr int kMaster = kGlobalBase;       // a value of the whole multi
constexpr int kLead = 0, kPad = 1, kBell = 2;  // the library's patches
constexpr int kShown = 2;  // part 3, shown when the script starts; the restored state edits part 1
constexpr int kMasterRack = kMultiFxBase;  // the first multi rack
constexpr int kFxType = 0, kFxBypass = 1, kFxFirstParam = 2;  // fields of a rack slot
constexpr int kModSource = 0, kModTarget = 3, kModDepth = 4, kModOn = 7;  // fields of a matrix slot

constexpr int flat(int part, int offset) { return part * kParamsPerPart + offset; }
constexpr int partRack(int part) { return partFxParamIndex(part, 0, 0, 0); }

enum class Act {
    restore, multi, program, paste, row, init, vary, name, knob, show, lock, source,
    learn, remap, forget, clearLearn, profile, assign, unassign, unbind, clearAuto,
    modulate, moveUnit, copyRack, pasteRack, clearRack, page, zoom, keyboard, move, learnMove
};

const char* const kActNames[] = { "restore", "multi load", "program", "paste", "row", "init", "variation", "name",
                                  "knob", "show", "lock", "source", "learn", "remap", "forget", "clear learn",
                                  "profile", "assign", "remove automation", "unbind", "clear automation",
                                  "modulate with", "move unit", "copy rack", "paste rack", "clear rack", "page", "zoom",
                                  "keyboard", "controller move", "learned by moving" };
static_assert(std::size(kActNames) == static_cast<std::size_t>(Act::learnMove) + 1);

struct Step {
    Act act = Act::restore;
    int part = kShown;   // vary, name, source, modulate; knob: -1 for a value of the whole multi
    int patch = kBell;   // program, paste, row
    SoundLock lock;      // lock
    int on = -1;         // vary, name: names the part's load as the user saw it after this step (-1: as the script starts)
    int param = kShape;  // knob: the offset within the part (the index itself for the whole multi); learn, remap
                         // (the parameter mapped to), forget, profile, assign, unassign: a flat index; modulate:
                         // the destination
    float value = 0.0f;          // knob; zoom: the scale; move, learnMove: the controller's value (0..127)
    int layer = 0, source = -1;  // source: the layer and the source's index (-1 none); modulate: the mod source
    int cc = -1;                 // learn, remap, profile, move, learnMove
    int from = -1;               // remap: the parameter whose mapping the row showed
    int slot = 0, direction = 1; // unbind: the automation slot; moveUnit: the unit and -1 up, +1 down
    int rack = kMasterRack;      // a rack's first field
    const char* page = "MAIN";   // page
    bool held = false;           // the change held at its file work (else the script's first restore)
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

SoundLock routes()
{
    SoundLock l;
    l.mod = true;
    return l;
}

Step restore() { return { .act = Act::restore }; }
Step multiLoad() { return { .act = Act::multi }; }
Step program(int patch) { return { .act = Act::program, .patch = patch }; }
Step paste(int patch) { return { .act = Act::paste, .patch = patch }; }
Step row(int patch) { return { .act = Act::row, .patch = patch }; }
Step init() { return { .act = Act::init }; }
Step vary(int part, int on) { return { .act = Act::vary, .part = part, .on = on }; }
Step name(int part, int on) { return { .act = Act::name, .part = part, .on = on }; }
Step knob(int part, int param, float value) { return { .act = Act::knob, .part = part, .param = param, .value = value }; }
Step show(int part) { return { .act = Act::show, .part = part }; }
Step lock(SoundLock l) { return { .act = Act::lock, .lock = l }; }
Step source(int part, int layer, int src) { return { .act = Act::source, .part = part, .layer = layer, .source = src }; }
Step learn(int param, int cc) { return { .act = Act::learn, .param = param, .cc = cc }; }
Step remap(int from, int to, int cc) { return { .act = Act::remap, .param = to, .cc = cc, .from = from }; }
Step forget(int param) { return { .act = Act::forget, .param = param }; }
Step clearLearn() { return { .act = Act::clearLearn }; }
Step profile(int cc, int param) { return { .act = Act::profile, .param = param, .cc = cc }; }
Step assign(int param) { return { .act = Act::assign, .param = param }; }
Step unassign(int param) { return { .act = Act::unassign, .param = param }; }
Step unbind(int slot) { return { .act = Act::unbind, .slot = slot }; }
Step clearAuto() { return { .act = Act::clearAuto }; }
Step modulate(int part, int src, int destination)
{
    return { .act = Act::modulate, .part = part, .param = destination, .source = src };
}
Step moveUnit(int rack, int slot, int direction) { return { .act = Act::moveUnit, .slot = slot, .direction = direction, .rack = rack }; }
Step copyRack(int rack) { return { .act = Act::copyRack, .rack = rack }; }
Step pasteRack(int rack) { return { .act = Act::pasteRack, .rack = rack }; }
Step clearRack(int rack) { return { .act = Act::clearRack, .rack = rack }; }
Step page(const char* name) { return { .act = Act::page, .page = name }; }
Step zoom(float scale) { return { .act = Act::zoom, .value = scale }; }
Step keyboard() { return { .act = Act::keyboard }; }
// A controller on channel 1 moved to `value`; or, learn armed for `param`, moved so.
Step move(int cc, int value) { return { .act = Act::move, .value = static_cast<float>(value), .cc = cc }; }
Step learnMove(int param, int cc, int value)
{
    return { .act = Act::learnMove, .param = param, .value = static_cast<float>(value), .cc = cc };
}
Step held(Step s)
{
    s.held = true;
    return s;
}

// A host's controller profile: its first controller onto `param`, the next onto the multi's value.
std::vector<int> profileCcs(const Step& s) { return { s.cc, s.cc + 1 }; }
std::vector<int> profileParams(const Step& s) { return { s.param, kMaster }; }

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
        text << (s.held ? "held " : "") << kActNames[static_cast<int>(s.act)];
        switch (s.act) {
        case Act::program:
        case Act::paste:
        case Act::row: text << " " << patches[s.patch]; break;
        case Act::vary:
        case Act::name: text << " on " << s.part + 1 << " as after step " << s.on; break;
        case Act::knob: text << " " << s.param << " on " << s.part + 1 << " = " << s.value; break;
        case Act::show: text << " " << s.part + 1; break;
        case Act::lock: text << " " << lockText(s.lock); break;
        case Act::source: text << " " << s.source << " on " << s.part + 1 << " layer " << s.layer; break;
        case Act::learn:
        case Act::profile: text << " cc " << s.cc << " to " << s.param; break;
        case Act::remap: text << " " << s.from << " to cc " << s.cc << " on " << s.param; break;
        case Act::forget:
        case Act::assign:
        case Act::unassign: text << " " << s.param; break;
        case Act::unbind: text << " slot " << s.slot; break;
        case Act::modulate: text << " " << s.source << " to " << s.param << " on " << s.part + 1; break;
        case Act::moveUnit: text << " " << s.slot << (s.direction < 0 ? " up" : " down") << " in " << s.rack; break;
        case Act::copyRack:
        case Act::pasteRack:
        case Act::clearRack: text << " " << s.rack; break;
        case Act::page: text << " " << s.page; break;
        case Act::zoom: text << " " << s.value; break;
        case Act::move: text << " cc " << s.cc << " to " << s.value; break;
        case Act::learnMove: text << " cc " << s.cc << " onto " << s.param << " at " << s.value; break;
        default: break;
        }
    }
    return text.str();
}

// The first step marked held, else the first restore; none when the script has neither.
std::optional<std::size_t> heldStep(const std::vector<Step>& steps)
{
    auto it = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.held; });
    if (it == steps.end())
        it = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.act == Act::restore; });
    if (it == steps.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - steps.begin());
}

std::string mappingText(const LearnEntry& e)
{
    std::ostringstream text;
    text << "cc " << e.cc << "/" << e.channel << " to " << e.param << " [" << e.min << ", " << e.max << "]";
    return text.str();
}

// What the listener and the editor meet at the end.
struct EndState {
    std::vector<float> values;  // the whole store
    std::vector<int> sources;   // every layer zone's source
    std::array<std::string, kNumParts> names;
    int edited = 0;
    std::string lock;
    std::string multiName;
    std::string view;                // the page, the zoom and the on-screen keyboard
    std::vector<std::string> learn;  // the MIDI-learn mappings, by parameter
    std::vector<int> automation;     // each automation slot's parameter, -1 none
    int program = 0;                 // the program the host reads back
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
            line() << "value " << i << " (part " << i / kParamsPerPart + 1 << " offset " << i % kParamsPerPart
                   << "): " << a.values[i] << " vs " << b.values[i];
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
    if (a.multiName != b.multiName)
        line() << "multi " << a.multiName << " vs " << b.multiName;
    if (a.view != b.view)
        line() << "view " << a.view << " vs " << b.view;
    if (a.program != b.program)
        line() << "current program " << a.program << " vs " << b.program;
    if (a.learn != b.learn) {
        std::ostream& out = line() << "learn";
        for (const std::string& m : a.learn)
            out << " {" << m << "}";
        out << " vs";
        for (const std::string& m : b.learn)
            out << " {" << m << "}";
    }
    for (std::size_t s = 0; s < a.automation.size() && s < b.automation.size(); ++s)
        if (a.automation[s] != b.automation[s])
            line() << "automation slot " << s + 1 << ": " << a.automation[s] << " vs " << b.automation[s];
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

// ---- The model -------------------------------------------------------------------------------

// The session as the script alone says it stands: every value and layer zone's source, each
// part's record name and the step whose load it plays (-1: the load it played as the script
// started), the part shown, the lock, the multi's name, the editor's view, the MIDI-learn mappings
// by parameter, the automation slots, the host's current program, the rack clipboard, and the
// variations that did not apply.
struct ModelSession {
    std::vector<float> values;
    std::vector<int> sources;
    std::array<std::string, kNumParts> names;
    std::array<int, kNumParts> loads {};
    int shown = 0;
    SoundLock lock;
    std::string multiName;
    std::string page;
    float zoom = 1.0f;
    bool keyboard = false;
    std::map<int, LearnEntry> learn;
    std::vector<int> automation;
    int program = 0;
    std::vector<float> clipboard;
    std::set<int> told;

    EndState end() const
    {
        std::ostringstream view;
        view << "page " << page << " zoom " << zoom << " keyboard " << (keyboard ? "shown" : "hidden");
        EndState s { values, sources, names, shown, lockText(lock), multiName, view.str(), {}, automation, program, told };
        for (const auto& [param, mapping] : learn)
            s.learn.push_back(mappingText(mapping));
        return s;
    }
};

std::size_t zoneOf(int part, int layer, int zone)
{
    return static_cast<std::size_t>((part * kNumLayers + layer) * kLayerZones + zone);
}

// What the model starts from, each read from a processor that did it with nothing else running:
// the session as the script starts, what the state restores, what the multi file loads, the
// initial patch of a part; and the patches the steps load.
struct Fixtures {
    ModelSession start, restored, multi;
    std::vector<float> initValues;  // a part's block up to kPatchParamEnd after Init
    std::vector<int> initSources;   // its layer zones' sources
    std::vector<PatchData> patches;
    PatchData varied;
};

// A user action resolved as the user made it: the part an editor load went into and the lock it
// went under, the step whose load a condition names, the parameter an automation row showed, the
// keyboard a toggle showed or hid.
struct Resolved {
    int part = 0;
    SoundLock lock;
    int named = -1;
    int param = -1;
    bool keyboard = false;
};

// The model of a script: each step resolved as the user made it (from what the user saw, the held
// change applied only once let go), then every step applied in arrival order to a ModelSession. It
// shares no code with the order or the processor's edits: a patch is the parameters' defaults and
// its values outside what the lock's groups protect; what a restore, a multi load and Init give is
// read from processors that did only that.
class Reference {
public:
    Reference(const Fixtures& f, const std::vector<Step>& s, std::size_t holdAt, std::size_t release)
        : fixtures(f), steps(s), held(holdAt), released(release), resolved(s.size())
    {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            // What the user sees as they act: the held change applied only once it was let go.
            const ModelSession view = run(i, released <= i);
            Resolved& r = resolved[i];
            const Step& step = steps[i];
            r.part = view.shown;
            r.lock = view.lock;
            r.keyboard = !view.keyboard;
            if (step.act == Act::unbind)
                r.param = view.automation[static_cast<std::size_t>(step.slot)];
            if (step.act == Act::vary || step.act == Act::name) {
                const ModelSession seen = step.on < 0 ? fixtures.start : run(static_cast<std::size_t>(step.on) + 1,
                                                                                released <= static_cast<std::size_t>(step.on));
                r.named = seen.loads[static_cast<std::size_t>(step.part)];
            }
        }
    }

    // Every step applied one at a time in arrival order.
    EndState end() const { return run(steps.size(), true).end(); }

private:
    // The first `count` steps applied in order, the held one only `withHeld`.
    ModelSession run(std::size_t count, bool withHeld) const
    {
        ModelSession m = fixtures.start;
        for (std::size_t i = 0; i < count; ++i)
            if (i != held || withHeld)
                apply(m, i);
        return m;
    }

    void put(ModelSession& m, int part, const PatchData& patch, const SoundLock& lock, std::size_t step) const
    {
        const ParamLayout& layout = ParamLayout::get();
        const auto base = static_cast<std::size_t>(flat(part, 0));
        for (int i = 0; i < kPatchParamEnd; ++i)
            if (!lock.protects(i))
                m.values[base + static_cast<std::size_t>(i)] = layout.def(i).defaultValue;
        for (const auto& [i, v] : patch.values)
            if (i >= 0 && i < kPatchParamEnd && !lock.protects(i))
                m.values[base + static_cast<std::size_t>(i)] = v;
        if (!lock.src)
            for (int l = 0; l < kNumLayers; ++l)
                for (int z = 0; z < kLayerZones; ++z)
                    m.sources[zoneOf(part, l, z)] = -1;  // the patches name no source
        m.names[static_cast<std::size_t>(part)] = patch.name;
        m.loads[static_cast<std::size_t>(part)] = static_cast<int>(step);
    }

    void reset(ModelSession& m, int part, std::size_t step) const
    {
        const auto base = static_cast<std::size_t>(flat(part, 0));
        std::copy(fixtures.initValues.begin(), fixtures.initValues.end(), m.values.begin() + static_cast<std::ptrdiff_t>(base));
        std::copy(fixtures.initSources.begin(), fixtures.initSources.end(),
                  m.sources.begin() + static_cast<std::ptrdiff_t>(zoneOf(part, 0, 0)));
        m.names[static_cast<std::size_t>(part)] = "Init Patch";
        m.loads[static_cast<std::size_t>(part)] = static_cast<int>(step);
    }

    static float& field(ModelSession& m, int index) { return m.values[static_cast<std::size_t>(index)]; }

    // A controller on channel 1 moved to `value`: every parameter the table maps it onto, across
    // the mapping's range, as the store keeps the value.
    static void moveController(ModelSession& m, int cc, int value)
    {
        static ParamStore store;
        for (const auto& [param, mapping] : m.learn) {
            if (mapping.cc != cc || (mapping.channel != 0 && mapping.channel != 1))
                continue;
            const float x = std::clamp(mapping.min + (mapping.max - mapping.min) * (static_cast<float>(value) / 127.0f),
                                       0.0f, 1.0f);
            store.set(param, ParamLayout::get().def(param).fromNormalised(x));
            field(m, param) = store.values[param];
        }
    }

    void apply(ModelSession& m, std::size_t i) const
    {
        const Step& s = steps[i];
        const Resolved& r = resolved[i];
        const auto part = static_cast<std::size_t>(std::clamp(s.part, 0, kNumParts - 1));
        switch (s.act) {
        case Act::restore: {
            // A restore chooses no program: the host reads back the one it chose before.
            ModelSession next = fixtures.restored;
            next.program = m.program;
            next.clipboard = std::move(m.clipboard);
            next.told = std::move(m.told);
            m = std::move(next);
            m.loads.fill(static_cast<int>(i));
            break;
        }
        case Act::multi:
            m.values = fixtures.multi.values;
            m.sources = fixtures.multi.sources;
            m.names = fixtures.multi.names;
            m.multiName = fixtures.multi.multiName;
            m.loads.fill(static_cast<int>(i));
            break;
        case Act::program:
            put(m, m.shown, fixtures.patches[static_cast<std::size_t>(s.patch)], m.lock, i);
            m.program = s.patch;
            break;
        case Act::paste: put(m, r.part, fixtures.patches[static_cast<std::size_t>(s.patch)], SoundLock {}, i); break;
        case Act::row: put(m, r.part, fixtures.patches[static_cast<std::size_t>(s.patch)], r.lock, i); break;
        case Act::init: reset(m, r.part, i); break;
        case Act::vary:
            if (m.loads[part] == r.named)
                put(m, s.part, fixtures.varied, SoundLock {}, i);
            else
                m.told.insert(static_cast<int>(i));
            break;
        case Act::name:
            if (m.loads[part] == r.named)
                m.names[part] = "Saved " + std::to_string(i);
            else
                m.told.insert(static_cast<int>(i));
            break;
        case Act::knob: field(m, s.part < 0 ? s.param : flat(s.part, s.param)) = s.value; break;
        case Act::show: m.shown = s.part; break;
        case Act::lock: m.lock = s.lock; break;
        case Act::source: m.sources[zoneOf(s.part, s.layer, 0)] = s.source; break;
        case Act::learn: m.learn[s.param] = { s.cc, 0, s.param, 0.0f, 1.0f }; break;
        case Act::remap:
            m.learn.erase(s.from);
            m.learn[s.param] = { s.cc, 0, s.param, 0.0f, 1.0f };
            break;
        case Act::forget: m.learn.erase(s.param); break;
        case Act::clearLearn: m.learn.clear(); break;
        case Act::profile: {
            const std::vector<int> ccs = profileCcs(s), params = profileParams(s);
            std::erase_if(m.learn, [&](const auto& e) {
                return e.second.channel == 0 && std::find(ccs.begin(), ccs.end(), e.second.cc) != ccs.end();
            });
            for (std::size_t k = 0; k < ccs.size(); ++k)
                m.learn[params[k]] = { ccs[k], 0, params[k], 0.0f, 1.0f };
            break;
        }
        case Act::assign:
            if (std::find(m.automation.begin(), m.automation.end(), s.param) == m.automation.end())
                if (const auto free = std::find(m.automation.begin(), m.automation.end(), -1); free != m.automation.end())
                    *free = s.param;
            break;
        case Act::unassign:
            if (const auto bound = std::find(m.automation.begin(), m.automation.end(), s.param); bound != m.automation.end())
                *bound = -1;
            break;
        case Act::unbind:
            if (r.param >= 0 && m.automation[static_cast<std::size_t>(s.slot)] == r.param)
                m.automation[static_cast<std::size_t>(s.slot)] = -1;
            break;
        case Act::clearAuto: std::fill(m.automation.begin(), m.automation.end(), -1); break;
        case Act::page: m.page = s.page; break;
        case Act::zoom: m.zoom = s.value; break;
        case Act::keyboard: m.keyboard = r.keyboard; break;
        case Act::learnMove:
            m.learn[s.param] = { s.cc, 0, s.param, 0.0f, 1.0f };
            moveController(m, s.cc, static_cast<int>(s.value));
            break;
        case Act::move: moveController(m, s.cc, static_cast<int>(s.value)); break;
        case Act::modulate:
            for (int slot = 0; slot < kModSlots; ++slot) {
                if (field(m, modSlotParamIndex(s.part, slot, kModSource)) < 1.0f
                    && field(m, modSlotParamIndex(s.part, slot, kModTarget)) < 1.0f) {
                    field(m, modSlotParamIndex(s.part, slot, kModSource)) = static_cast<float>(s.source);
                    field(m, modSlotParamIndex(s.part, slot, kModTarget)) = static_cast<float>(s.param);
                    field(m, modSlotParamIndex(s.part, slot, kModDepth)) = OrreryProcessor::kNewModDepth;
                    field(m, modSlotParamIndex(s.part, slot, kModOn)) = 1.0f;
                    break;
                }
            }
            break;
        case Act::moveUnit: {
            const int other = s.slot + s.direction;
            if (other >= 0 && other < kFxSlotsPerRack)
                for (int k = 0; k < kFxSlotParams; ++k)
                    std::swap(field(m, s.rack + s.slot * kFxSlotParams + k), field(m, s.rack + other * kFxSlotParams + k));
            break;
        }
        case Act::copyRack:
            m.clipboard.assign(m.values.begin() + s.rack, m.values.begin() + s.rack + kFxParamsPerRack);
            break;
        case Act::pasteRack:
            if (!m.clipboard.empty())
                std::copy(m.clipboard.begin(), m.clipboard.end(), m.values.begin() + s.rack);
            break;
        case Act::clearRack: {
            const fx::FxTypeInfo& none = fx::getFxTypeInfo(0);
            for (int slot = 0; slot < kFxSlotsPerRack; ++slot) {
                const int first = s.rack + slot * kFxSlotParams;
                field(m, first + kFxType) = 0.0f;
                field(m, first + kFxBypass) = 0.0f;
                for (int j = 0; j < fx::kMaxFxParams; ++j)
                    field(m, first + kFxFirstParam + j) = j < none.numParams ? none.params[j].def : 0.0f;
            }
            break;
        }
        }
    }

    const Fixtures& fixtures;
    const std::vector<Step>& steps;
    std::size_t held, released;
    std::vector<Resolved> resolved;
};

// ---- The processor ---------------------------------------------------------------------------

// The processor's session, read as the model keeps it (the loads left to the model).
ModelSession read(OrreryProcessor& proc)
{
    ModelSession s;
    s.values.assign(proc.multi.params.values.data(), proc.multi.params.values.data() + kNumParams);
    for (int p = 0; p < kNumParts; ++p)
        for (int l = 0; l < kNumLayers; ++l)
            for (int z = 0; z < kLayerZones; ++z)
                s.sources.push_back(proc.multi.requestedSource[p][l][z].load());
    for (std::size_t p = 0; p < kNumParts; ++p)
        s.names[p] = proc.partRecords[p].name;
    s.loads.fill(-1);
    s.shown = proc.editedPart.load();
    s.lock = proc.soundLock;
    s.multiName = proc.multiName.toStdString();
    s.page = proc.pageName.toStdString();
    s.zoom = proc.zoom;
    s.keyboard = proc.keyboardVisible;
    for (const LearnEntry& e : activeMappings(proc.multi))
        s.learn[e.param] = e;
    for (int slot = 0; slot < static_cast<int>(proc.autoParams.size()); ++slot)
        s.automation.push_back(proc.automationBinding(slot));
    s.program = proc.getCurrentProgram();
    return s;
}

std::vector<PatchData> libraryPatches()
{
    return { test::makePatch("Lead", "Keys", "User", {}, { { kShape, 0.2f } }),
             test::makePatch("Pad X", "Pads", "User", {}, { { kShape, 0.9f }, { kCutoff, 3000.0f } }),
             test::makePatch("Bell", "Bells", "User", {}, { { kShape, 0.4f } }) };
}

// What every run of a script starts from, made once by a processor that does it with nothing else
// running: the state a script's restores restore, the multi file its multi loads load, the state
// each run starts from, and the model's fixtures read from them.
class Scene {
    // The editor's view as the user leaves it.
    static void view(OrreryProcessor& proc, const char* page, float zoom, bool keyboard)
    {
        const auto edit = proc.editSession();
        proc.pageName = page;
        proc.zoom = zoom;
        proc.keyboardVisible = keyboard;
        proc.viewEdited();
    }

public:
    // "Lead" (shape 0.2), "Pad X" (0.9), "Bell" (0.4). The state restored plays "Pad X" in parts 1
    // and 3 with a route in part 1's first matrix slot, two units in the master rack, two MIDI
    // mappings and one automation slot, edits part 1 and locks nothing. The multi file plays "Bell"
    // and "Pad X" in parts 1 and 2, with other units and levels. The script starts with parts 1
    // and 3 playing "Lead", a route in part 3's first slot, other units, mappings and slots, part
    // 3 shown and the oscillators locked.
    Scene()
    {
        OrreryProcessor proc;
        proc.library->setFactoryPatches(libraryPatches());
        proc.loadPatch(0, kPad);
        proc.loadPatch(kShown, kPad);
        proc.setEditedPart(0);
        proc.addModRoute(0, 2, 6);
        proc.uiSetParam(modSlotParamIndex(0, 0, kModDepth), 0.33f);
        proc.uiSetParam(kMasterRack + kFxType, 1.0f);
        proc.uiSetParam(kMasterRack + kFxSlotParams + kFxType, 2.0f);
        view(proc, "FX", 1.5f, true);
        proc.editMidiMapping(std::nullopt, LearnEntry { 20, 0, flat(kShown, kShape), 0.0f, 1.0f });
        proc.editMidiMapping(std::nullopt, LearnEntry { 21, 0, kMaster, 0.25f, 0.75f });
        proc.assignHostAutomation(flat(0, kCutoff));
        proc.getStateInformation(restoredState);
        proc.setStateInformation(restoredState.getData(), static_cast<int>(restoredState.getSize()));
        fixtures.restored = read(proc);

        proc.loadPatch(0, kBell);
        proc.loadPatch(1, kPad);
        proc.uiSetParam(flat(1, kVolume), -6.0f);
        proc.uiSetParam(kMaster, -3.0f);
        proc.uiSetParam(kMasterRack + kFxType, 4.0f);
        multiFile = folders.root.getChildFile("Probe.orrmulti");
        EXPECT_TRUE(proc.saveMultiFile(multiFile).written);
        PatchIO::ReadReport report;
        EXPECT_TRUE(proc.loadMultiFile(multiFile, report));
        fixtures.multi = read(proc);

        proc.loadPatch(0, kLead);
        proc.loadPatch(kShown, kLead);
        proc.addModRoute(kShown, 3, 7);
        proc.uiSetParam(kMasterRack + kFxType, 3.0f);
        proc.uiSetParam(kMasterRack + kFxSlotParams + kFxType, 0.0f);
        proc.clearMidiLearn();
        proc.editMidiMapping(std::nullopt, LearnEntry { 30, 0, flat(0, kShape), 0.0f, 1.0f });
        proc.clearHostAutomation();
        proc.assignHostAutomation(flat(kShown, kShape));
        proc.assignHostAutomation(kMaster);
        proc.setEditedPart(kShown);
        proc.setSoundLock(oscillators());
        view(proc, "MIXER", 1.0f, false);
        proc.getStateInformation(startState);

        // A part's initial patch, as Init gives it.
        proc.multi.resetPart(kNumParts - 1);
        const ModelSession reset = read(proc);
        const auto base = reset.values.begin() + flat(kNumParts - 1, 0);
        fixtures.initValues.assign(base, base + kPatchParamEnd);
        const auto zones = reset.sources.begin() + static_cast<std::ptrdiff_t>(zoneOf(kNumParts - 1, 0, 0));
        fixtures.initSources.assign(zones, zones + kNumLayers * kLayerZones);
        for (int i = 0; i < proc.library->size(); ++i)
            fixtures.patches.push_back((*proc.library)[i]);
        fixtures.varied = test::makePatch("Varied", "Keys", "User", {}, { { kShape, 0.55f } });
    }

    test::TempUserFolders folders;
    juce::MemoryBlock restoredState, startState;
    juce::File multiFile;
    Fixtures fixtures;  // all but the start, which each run reads as it starts
};

class ModelRun {
public:
    // A processor that plays the scene's library, with the state a script starts from restored.
    explicit ModelRun(const Scene& s)
        : fixtures(s.fixtures), scene(s)
    {
        proc->library->setFactoryPatches(libraryPatches());
        proc->setStateInformation(scene.startState.getData(), static_cast<int>(scene.startState.getSize()));
        fixtures.start = read(*proc);
    }

    // The script with step `holdAt` held at its file work from its arrival until just before step
    // `releaseBefore` (the step count: after the last). A variation or a save's names name the
    // load their part played as the user saw it after the step they name.
    EndState play(const std::vector<Step>& steps, std::size_t holdAt, std::size_t releaseBefore)
    {
        test::HeldChange holding(*proc);
        // The status line's clock as the script starts: every notice the script makes is fresh
        // however long the run takes.
        const juce::uint32 began = juce::Time::getMillisecondCounter();
        const std::array<std::uint64_t, kNumParts> atStart = proc->partLoads;
        std::vector<std::array<std::uint64_t, kNumParts>> seen(steps.size());  // after each step, as the user saw it
        std::set<int> told;
        bool heldTold = false;
        std::size_t keptSteps = 0;  // what the order may keep for the steps behind the held change

        for (std::size_t i = 0; i <= steps.size(); ++i) {
            if (i == releaseBefore) {
                holding.letGo();
                if (heldTold)
                    told.insert(static_cast<int>(holdAt));
            }
            if (i == steps.size())
                break;
            const Step& step = steps[i];
            const auto part = static_cast<std::size_t>(std::clamp(step.part, 0, kNumParts - 1));
            const std::uint64_t named = step.on < 0 ? atStart[part] : seen[static_cast<std::size_t>(step.on)][part];
            const std::function<bool()> act = [this, &step, i, named] { return perform(step, i, named); };
            const bool onHostThread = step.act == Act::restore || step.act == Act::multi || step.act == Act::program;
            if (i == holdAt)
                holding.hold([&heldTold, act] { heldTold = act(); });
            else if (onHostThread)
                std::thread([act] { act(); }).join();
            else if (act())
                told.insert(static_cast<int>(i));
            seen[i] = proc->partLoads;
            // Behind the held change the order keeps at most one entry for each step after it (two
            // for a mapping learned by moving a controller: the mapping and the move).
            if (i > holdAt)
                keptSteps += step.act == Act::learnMove ? 2 : 1;
            if (i > holdAt && i < releaseBefore && proc->keptChanges() > keptSteps)
                keptFaults += "\n  " + std::to_string(proc->keptChanges()) + " kept after step " + std::to_string(i)
                              + ", with " + std::to_string(i - holdAt) + " behind the held change";
        }
        // What the audio thread learned is in the table by the editor's next tick.
        { const auto edit = proc->editSession(); }
        if (proc->keptChanges() != 0)
            keptFaults += "\n  " + std::to_string(proc->keptChanges()) + " kept once every change returned";
        for (const juce::String& words : proc->takeNotices(began)) {
            // What corrects the outcome an edit of a table said at its click (a slot, a route, a
            // profile's count) once a late change decided it otherwise is no step's undoing: the
            // editor's held-table tests pin those words.
            if (words.contains("host automation slot") || words.contains("matrix slot") || words.contains("mod matrix of")
                || words.startsWith("APPLY PROFILE"))
                continue;
            // A variation's words name it by its action; a save's names by the name it gave.
            const int step = (words.containsIgnoreCase("step ") ? words.fromFirstOccurrenceOf("step ", false, true)
                                                      : words.fromFirstOccurrenceOf("\"Saved ", false, false))
                                 .getIntValue();
            if (words.contains("after all"))
                told.erase(step);
            else
                told.insert(step);
        }
        ModelSession end = read(*proc);
        end.told = std::move(told);
        return end.end();
    }

    Fixtures fixtures;
    // What the order kept beyond its bound while the script played, in words.
    std::string keptFaults;

private:
    // The step through the entry point the host or the editor reaches; true when the user reads
    // why it did not apply (a variation of a part that changed, one a whole change that arrived
    // after it overtook saying nothing; a save's names for a part that plays another load).
    bool perform(const Step& s, std::size_t i, std::uint64_t named)
    {
        const PatchData& patch = (*proc->library)[s.patch];
        switch (s.act) {
        case Act::restore:
            proc->setStateInformation(scene.restoredState.getData(), static_cast<int>(scene.restoredState.getSize()));
            break;
        case Act::multi: {
            PatchIO::ReadReport report;
            proc->loadMultiFile(scene.multiFile, report);
            break;
        }
        case Act::program: proc->setCurrentProgram(s.patch); break;
        case Act::paste: proc->loadPatchIntoEditedPart(patch, SoundLock {}); break;
        case Act::row: proc->loadPatchIntoEditedPart(s.patch); break;
        case Act::init: proc->initEditedPart(); break;
        case Act::vary: {
            juce::String why;
            return !proc->loadPatchIfUnchanged(s.part, fixtures.varied, named, "step " + juce::String(static_cast<int>(i)),
                                               {}, SoundLock {}, &why)
                   && why.isNotEmpty();
        }
        case Act::name: {
            PatchData record = patch;
            record.name = "Saved " + std::to_string(i);
            return !proc->namePart(s.part, record, named);
        }
        case Act::knob: proc->uiSetParam(s.part < 0 ? s.param : flat(s.part, s.param), s.value); break;
        case Act::show: proc->setEditedPart(s.part); break;
        case Act::lock: proc->setSoundLock(s.lock); break;
        case Act::source: proc->uiSetSource(s.part, s.layer, 0, s.source); break;
        case Act::learn: proc->editMidiMapping(std::nullopt, LearnEntry { s.cc, 0, s.param, 0.0f, 1.0f }); break;
        case Act::remap: {
            LearnEntry before;
            before.param = s.from;
            proc->editMidiMapping(before, LearnEntry { s.cc, 0, s.param, 0.0f, 1.0f });
            break;
        }
        case Act::forget: proc->forgetMidiLearn(s.param); break;
        case Act::clearLearn: proc->clearMidiLearn(); break;
        case Act::profile: proc->applyControllerProfile(profileCcs(s), profileParams(s)); break;
        case Act::assign: proc->assignHostAutomation(s.param); break;
        case Act::unassign: proc->removeHostAutomation(s.param); break;
        case Act::unbind:
            // The cross of the row as the user sees it: none on an empty row.
            if (const int bound = proc->automationBinding(s.slot); bound >= 0)
                proc->unbindAutomationSlot(s.slot, bound);
            break;
        case Act::clearAuto: proc->clearHostAutomation(); break;
        case Act::page:
        case Act::zoom:
        case Act::keyboard: {
            // As the editor shows a page, takes a size or toggles the keyboard: the field the user
            // set, through the editor's port.
            EditorPort port(*proc);
            if (s.act == Act::page)
                port.editView(ViewEdit::pageField, [&](ViewEdit& v) { v.page = s.page; });
            else if (s.act == Act::zoom)
                port.editView(ViewEdit::zoomField, [&](ViewEdit& v) { v.zoom = s.value; });
            else
                port.editView(ViewEdit::keyboardField, [](ViewEdit& v) { v.keyboardVisible = !v.keyboardVisible; });
            break;
        }
        case Act::modulate: proc->addModRoute(s.part, s.source, s.param); break;
        case Act::moveUnit: proc->moveRackUnit(s.rack, s.slot, s.direction); break;
        case Act::copyRack: proc->copyRack(s.rack); break;
        case Act::pasteRack: proc->pasteRack(s.rack); break;
        case Act::clearRack: proc->clearRack(s.rack); break;
        case Act::learnMove: proc->armMidiLearn(s.param); [[fallthrough]];
        case Act::move: {
            // The message as the audio thread hands it to the multi: a whole block would take the
            // host's values too, which these scripts leave out.
            const std::uint8_t message[] = { 0xB0, static_cast<std::uint8_t>(s.cc), static_cast<std::uint8_t>(s.value) };
            proc->multi.handleMidi(message, 3, 0);
            break;
        }
        }
        return false;
    }

    const Scene& scene;
    std::unique_ptr<OrreryProcessor> proc = std::make_unique<OrreryProcessor>();
};

// The process-wide source library and wavetable bank kept alive while scripts run, with the sources
// their steps choose rendered once: the last processor to let go of either takes it with it, and
// each new one would build it again.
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
    juce::SharedResourcePointer<dsp::WavetableBank> bank;
};

// Whether the user is told of a save's names that a later save of the same part's names replaced
// is left open: the later names are what the part would carry.
EndState withoutReplacedNames(EndState end, const std::vector<Step>& steps)
{
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].act == Act::name
            && std::any_of(steps.begin() + static_cast<std::ptrdiff_t>(i) + 1, steps.end(),
                           [&](const Step& later) { return later.act == Act::name && later.part == steps[i].part; }))
            end.told.erase(static_cast<int>(i));
    return end;
}

// Runs the script with its held change applying before every later step in turn and compares
// each end with what the model says the script gives. What differs, in words.
std::string checkScript(const Scene& scene, const std::vector<Step>& steps)
{
    const std::optional<std::size_t> holdAt = heldStep(steps);
    if (!holdAt)
        return "nothing held";
    std::string failures;
    for (std::size_t release = *holdAt + 1; release <= steps.size(); ++release) {
        ModelRun run(scene);
        const EndState held = withoutReplacedNames(run.play(steps, *holdAt, release), steps);
        const std::string diff
            = differences(held, withoutReplacedNames(Reference(run.fixtures, steps, *holdAt, release).end(), steps))
              + run.keptFaults;
        if (!diff.empty())
            failures += "\nthe held change applying before step " + std::to_string(release)
                        + " (processor vs model):" + diff;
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
    { "a paste, then a variation of it", { restore(), paste(kBell), vary(kShown, 1) } },
    { "a paste turned after it", { restore(), paste(kBell), knob(kShown, kShape, 0.7f), knob(kShown, kVolume, -12.0f) } },
    { "Init, an import made on it, turned", { restore(), init(), vary(kShown, 1), knob(kShown, kShape, 0.3f) } },
    { "side-panel rows under the oscillator lock, turned in between",
      { restore(), row(kBell), knob(kShown, kShape, 0.7f), row(kLead), vary(kShown, 3) } },
    { "a revert of what the part played as the script started", { restore(), vary(kShown, -1), paste(kPad) } },
    { "a program change, then a variation of it", { restore(), program(kBell), vary(kShown, 1) } },
    { "a program change, a paste turned, then a variation of it",
      { restore(), program(kBell), paste(kPad), knob(kShown, kShape, 0.3f), vary(kShown, 2), knob(kShown, kVolume, -20.0f) } },
    { "a program change that arrived before the restore", { program(kBell), restore(), paste(kLead), vary(kShown, 2) } },
    // The user's own edits while the restore reads its files.
    { "a shape turned on the part shown", { restore(), knob(kShown, kShape, 0.7f) } },
    { "a level on another part", { restore(), knob(1, kVolume, -12.0f) } },
    { "a source chosen on LAYER A", { restore(), source(kShown, 0, 0) } },
    { "a level set, then a paste", { restore(), knob(kShown, kVolume, -12.0f), paste(kBell) } },
    { "a click on part 2", { restore(), show(1) } },
    { "a click on part 2, then a program change", { restore(), show(1), program(kBell) } },
    { "a click on part 2, then a paste and Init where the user acted", { restore(), show(1), paste(kBell), show(0), init() } },
    { "a value of the whole multi", { restore(), knob(-1, kMaster, -6.0f) } },
    { "the lock set, then a program change", { restore(), lock(filters()), program(kPad) } },
    { "the lock set, then a row under it", { restore(), lock(filters()), row(kBell) } },
    { "a save's names of the part shown, and of a part the restore replaces", { restore(), name(kShown, -1), name(1, -1) } },
    { "a save's names after a paste", { restore(), paste(kBell), name(kShown, 1) } },
    // Edits after a change that is applied again.
    { "a program change the restore moves, then a shape on the part shown",
      { restore(), program(kLead), knob(kShown, kShape, 0.5f) } },
    { "a variation taken back, then a level", { restore(), vary(kShown, -1), knob(kShown, kVolume, -15.0f) } },
    { "a row under the oscillator lock, then the shape it left", { restore(), row(kLead), knob(kShown, kShape, 0.2f) } },
    { "a row under the oscillator lock the restore takes off", { restore(), row(kBell) } },
    { "a variation refused for a program change that the restore then moves to its own part",
      { restore(), init(), program(kPad), vary(kShown, 1) } },
    { "a variation of a variation, both behind a restore a second restore overtakes",
      { restore(), vary(0, -1), vary(0, 1), restore() } },
    { "a variation of a program change, both behind a restore a second restore overtakes",
      { restore(), program(kPad), vary(kShown, 1), restore() } },
    { "a second restore overtakes the first", { restore(), knob(kShown, kShape, 0.7f), restore(), knob(1, kVolume, -3.0f) } },
    // The tables and routes a restore replaces, edited while it reads its files: each edit stays as
    // what the user asked, applied to what the restore left.
    { "Assign Host Automation on part 3's shape", { restore(), assign(flat(kShown, kCutoff)) } },
    { "Forget MIDI Learn of the controller the restore maps, then Remove Host Automation",
      { restore(), forget(flat(kShown, kShape)), unassign(flat(0, kCutoff)) } },
    { "SYSTEM CLEAR of both tables", { restore(), clearLearn(), clearAuto() } },
    { "a mapping learned, a row edited, a profile applied",
      { restore(), learn(flat(1, kShape), 40), remap(flat(0, kShape), flat(1, kCutoff), 41), profile(20, flat(1, kVolume)) } },
    { "an automation row's cross", { restore(), unbind(0), unbind(1) } },
    { "Modulate with on the part the restore routes", { restore(), modulate(0, 5, 9) } },
    { "Modulate with on the part shown", { restore(), modulate(kShown, 5, 9) } },
    { "Modulate with under the route lock, behind a program change",
      { restore(), lock(routes()), program(kBell), modulate(0, 4, 8) } },
    { "the master rack's first unit moved down", { restore(), moveUnit(kMasterRack, 0, 1) } },
    { "the master rack copied into part 2's rack, then cleared",
      { restore(), copyRack(kMasterRack), pasteRack(partRack(1)), clearRack(kMasterRack) } },
    { "part 1's rack pasted before anything was copied, then a unit moved up",
      { restore(), pasteRack(partRack(0)), moveUnit(kMasterRack, 1, -1) } },
    // Changes other than a restore held at their file work.
    { "a program change reads its samples longer than a click on part 2", { held(program(kBell)), show(1), knob(1, kShape, 0.7f) } },
    { "a program change reads its samples longer than the lock's change", { held(program(kBell)), lock(SoundLock {}) } },
    { "a program change behind a restore reads longer", { held(program(kPad)), restore(), program(kBell) } },
    // A program change a later whole change overtook is still the host's choice: neither a restore
    // nor a multi load chooses a program.
    { "a program change overtaken by a restore", { held(program(kBell)), restore(), knob(0, kShape, 0.5f) } },
    { "a program change overtaken by a multi load", { held(program(kPad)), multiLoad(), show(1) } },
    { "a paste reads its samples longer than a click on part 2", { held(paste(kBell)), show(1), paste(kPad), vary(kShown, 0) } },
    { "a row reads its samples longer than the lock's change", { held(row(kBell)), lock(filters()), row(kPad), knob(kShown, kShape, 0.7f) } },
    { "a variation reads longer than a paste into its part", { paste(kBell), held(vary(kShown, 0)), paste(kPad) } },
    // Applied in its turn it stays until the restore replaces it: nothing to tell.
    { "a variation reads longer than a restore that arrived after it", { held(vary(kShown, -1)), restore() } },
    // A change a later whole change overtook tells what it would have kept from applying in its
    // turn: a program change the part shown where it arrived, a paste a save's names.
    { "a variation of what a program change that a restore overtakes would have replaced",
      { held(program(kLead)), vary(kShown, -1), restore() } },
    { "a save's names of what a paste that a restore overtakes would have replaced", { held(paste(kLead)), name(kShown, -1), restore() } },
    // A load under the lock keeps what its part played at its place, not what a later action that
    // it then takes back left.
    { "a row under the oscillator lock reads longer than a variation it takes back", { held(row(kBell)), vary(kShown, -1) } },
    { "a multi load reads longer than a program change and edits",
      { held(multiLoad()), program(kBell), knob(1, kVolume, -12.0f), moveUnit(kMasterRack, 0, 1), modulate(0, 2, 3) } },
    { "a multi load overtaken by a restore", { held(multiLoad()), restore(), knob(0, kShape, 0.5f) } },
    // A multi load replaces the parts, the levels and the multi's values, not the tables, the part
    // shown or the lock: a restore that arrived before it leaves those.
    { "a restore, then a multi load that applies first", { restore(), multiLoad() } },
    { "a restore, then a multi load and a program change into the part the restore shows",
      { restore(), multiLoad(), program(kBell), learn(flat(1, kShape), 40) } },
    { "a row under the route lock reads longer than a route into its part",
      { lock(routes()), held(row(kBell)), modulate(kShown, 5, 9) } },
    // A controller moved while a change reads its files sets what the table where it stands maps it
    // onto, on the parts there then; a mapping learned by moving one takes its place there too.
    { "a controller the restored table maps, moved", { restore(), move(20, 127), move(21, 64) } },
    { "a controller only the table before the restore maps, moved", { restore(), move(30, 127) } },
    { "a mapping edited, then its controller moved", { restore(), remap(flat(kShown, kShape), flat(1, kShape), 20), move(20, 100) } },
    { "a controller moved, then its mapping forgotten", { restore(), move(20, 100), forget(flat(kShown, kShape)) } },
    { "a controller moved behind a second restore", { restore(), move(20, 50), restore(), move(21, 70) } },
    { "a controller learned onto the part the restore shows, then a program change",
      { restore(), learnMove(flat(0, kShape), 22, 100), program(kBell) } },
    { "a controller learned onto the part shown, then a program change",
      { restore(), learnMove(flat(kShown, kShape), 22, 100), program(kBell) } },
    { "a controller moved behind a program change into its part that reads longer",
      { learn(flat(kShown, kShape), 23), held(program(kBell)), move(23, 90), move(30, 10), knob(kShown, kCutoff, 500.0f) } },
    { "a controller moved behind a multi load that reads longer", { held(multiLoad()), move(30, 64), learnMove(kMaster, 22, 5) } },
    // The editor's view: a page, a size or the keyboard changes only what the user changed.
    { "a page shown", { restore(), page("MAIN") } },
    { "the editor resized, then the keyboard shown", { restore(), zoom(1.25f), keyboard() } },
    { "a page shown behind a second restore", { restore(), page("MAIN"), restore(), keyboard() } },
};

TEST(ArrivalOrder, ScriptsEndAsAppliedOneAtATimeInArrivalOrderWhereverTheHeldChangeApplies)
{
    const SourcesKept sources;
    const Scene scene;
    for (const ModelScript& script : kModelScripts) {
        const std::string failures = checkScript(scene, script.steps);
        EXPECT_TRUE(failures.empty()) << script.what << ": " << describe(script.steps) << failures;
    }
}

// Random scripts of every kind of step on a few parts, so that changes and edits meet on one part;
// or, longer, mostly the host's program changes with clicks on a part, lock changes and what reads
// a part between them (a save's names, a variation, a route, a rack copied), where the order lets
// one program change replace another.
std::vector<Step> randomScript(std::mt19937& random, bool programs = false)
{
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const int count = programs ? 6 + pick(11) : 2 + pick(9);
    const int heldAt = pick(std::min(3, count));
    const int parts[] = { 0, 1, kShown };
    const SoundLock locks[] = { SoundLock {}, oscillators(), filters(), routes() };
    const int params[] = { flat(0, kShape), flat(kShown, kShape), flat(0, kCutoff), kMaster };
    const int racks[] = { kMasterRack, kMasterRack, partRack(0), partRack(kShown) };
    const char* const pages[] = { "MAIN", "FX", "MIXER" };
    static const float shapes[] = { 0.2f, 0.4f, 0.5f, 0.9f };
    static const float cutoffs[] = { 3000.0f, 500.0f };
    static const float levels[] = { -12.0f, 0.0f, -15.0f };
    const int controllers[] = { 20, 21, 22, 30 };  // mapped by the restored table, either, and the start's
    std::vector<int> partChanges;  // steps a variation or a save's names may name
    auto on = [&] {
        return partChanges.empty() || pick(3) == 0 ? -1 : partChanges[static_cast<std::size_t>(pick(static_cast<int>(partChanges.size())))];
    };
    auto param = [&] { return params[pick(4)]; };
    int at = 0;  // the step being made
    // The changes that can be held, then every kind of step by weight.
    const std::vector<std::pair<int, std::function<Step(int)>>> holdable = {
        { 8, [&](int) { return restore(); } },
        { 2, [&](int) { return multiLoad(); } },
        { 2, [&](int) { return program(pick(3)); } },
        { 1, [&](int) { return paste(pick(3)); } },
        { 1, [&](int) { return row(pick(3)); } },
        { 1, [&](int part) { return vary(part, on()); } },
    };
    const std::vector<std::pair<int, std::function<Step(int)>>> kinds = {
        { 2, [&](int) { return program(pick(3)); } },
        { 1, [&](int) { return paste(pick(3)); } },
        { 1, [&](int) { return row(pick(3)); } },
        { 1, [&](int) { return init(); } },
        { 2, [&](int part) { return vary(part, on()); } },
        { 1, [&](int part) { return name(part, on()); } },
        { 2, [&](int part) { return knob(part, kShape, shapes[pick(4)]); } },
        { 1, [&](int part) { return knob(part, kCutoff, cutoffs[pick(2)]); } },
        { 1, [&](int part) { return knob(part, kVolume, levels[pick(3)]); } },
        { 1, [&](int) { return knob(-1, kMaster, levels[pick(3)]); } },
        { 3, [&](int part) { return show(part); } },
        { 2, [&](int) { return lock(locks[pick(4)]); } },
        { 2, [&](int part) { return source(part, pick(2), pick(3) - 1); } },
        { 1, [&](int) { return learn(param(), 20 + pick(3)); } },
        { 1, [&](int) { return remap(param(), param(), 20 + pick(3)); } },
        { 1, [&](int) { return forget(param()); } },
        { 1, [&](int) { return pick(3) == 0 ? clearLearn() : profile(20 + pick(3), param()); } },
        { 2, [&](int) { return assign(param()); } },
        { 1, [&](int) { return unassign(param()); } },
        { 1, [&](int) { return pick(3) == 0 ? clearAuto() : unbind(pick(3)); } },
        { 2, [&](int part) { return modulate(part, 1 + pick(3), 1 + pick(3)); } },
        { 2, [&](int) { return moveUnit(racks[pick(4)], pick(3), pick(2) == 0 ? -1 : 1); } },
        { 1, [&](int) { return copyRack(racks[pick(4)]); } },
        { 1, [&](int) { return pasteRack(racks[pick(4)]); } },
        { 1, [&](int) { return clearRack(racks[pick(4)]); } },
        { 1, [&](int) { return page(pages[pick(3)]); } },
        { 1, [&](int) { return pick(2) == 0 ? zoom(pick(2) == 0 ? 1.25f : 1.0f) : keyboard(); } },
        { 1, [&](int) { return pick(2) == 0 ? restore() : multiLoad(); } },
        { 2, [&](int) { return move(controllers[pick(4)], pick(128)); } },
        { 1, [&](int) { return learnMove(param(), 22 + pick(2), pick(128)); } },
    };
    const std::vector<std::pair<int, std::function<Step(int)>>> programKinds = {
        { 8, [&](int) { return program(pick(3)); } },
        { 4, [&](int part) { return show(part); } },
        { 4, [&](int) { return lock(locks[pick(2)]); } },
        { 2, [&](int part) { return knob(part, kShape, shapes[pick(4)]); } },
        { 1, [&](int part) { return source(part, pick(2), pick(3) - 1); } },
        // A save of what the part plays as the user saves (a save's names refused at the click are
        // not kept for a change that applies late to make them apply: left out here).
        { 2, [&](int part) { return name(part, at - 1); } },
        { 1, [&](int part) { return vary(part, on()); } },
        { 1, [&](int) { return paste(pick(3)); } },
        { 1, [&](int part) { return modulate(part, 1 + pick(3), 1 + pick(3)); } },
        { 1, [&](int) { return copyRack(racks[2 + pick(2)]); } },
        { 1, [&](int) { return pasteRack(racks[pick(4)]); } },
        { 1, [&](int) { return learn(param(), 20 + pick(3)); } },
        { 1, [&](int) { return pick(2) == 0 ? restore() : multiLoad(); } },
        { 2, [&](int) { return move(controllers[pick(4)], pick(128)); } },
        { 1, [&](int) { return learnMove(param(), 22 + pick(2), pick(128)); } },
    };
    auto choose = [&](const auto& table, int part) {
        int total = 0;
        for (const auto& k : table)
            total += k.first;
        int n = pick(total);
        for (const auto& k : table)
            if ((n -= k.first) < 0)
                return k.second(part);
        return table.back().second(part);
    };
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        at = i;
        const int part = parts[programs ? 1 + pick(2) : pick(3)];
        steps.push_back(i == heldAt ? held(choose(holdable, part)) : choose(programs ? programKinds : kinds, part));
        const Act act = steps.back().act;
        if (act == Act::program || act == Act::paste || act == Act::init || act == Act::row || act == Act::vary)
            partChanges.push_back(i);
    }
    return steps;
}

// A few hundred random scripts of each kind in the suite; ORRERY_ORDER_SCRIPTS sets how many
// (thousands for a longer search) and ORRERY_ORDER_SEED the first seed.
void checkRandomScripts(bool programs)
{
    const int scripts = std::max(1, juce::SystemStats::getEnvironmentVariable("ORRERY_ORDER_SCRIPTS", "200").getIntValue());
    const auto firstSeed = static_cast<unsigned>(juce::SystemStats::getEnvironmentVariable("ORRERY_ORDER_SEED", "1").getIntValue());
    const SourcesKept sources;
    const Scene scene;
    int failed = 0;
    for (int n = 0; n < scripts && failed < 5; ++n) {
        const unsigned seed = firstSeed + static_cast<unsigned>(n);
        std::mt19937 random(seed);
        const std::vector<Step> steps = randomScript(random, programs);
        const std::string failures = checkScript(scene, steps);
        if (!failures.empty())
            ++failed;
        EXPECT_TRUE(failures.empty()) << "seed " << seed << ": " << describe(steps) << failures;
    }
}

TEST(ArrivalOrder, RandomScriptsEndAsAppliedOneAtATimeInArrivalOrder)
{
    checkRandomScripts(false);
}

TEST(ArrivalOrder, RandomScriptsOfProgramChangesEndAsAppliedOneAtATimeInArrivalOrder)
{
    checkRandomScripts(true);
}

} // namespace
} // namespace orrery
