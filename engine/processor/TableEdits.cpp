// The processor's edits of the MIDI-learn table, the host automation slots, a part's modulation
// matrix, a rack's units and an envelope's points: the tables and routes a restore replaces, which
// the editor changes only through these. Each holds the session, refuses while the editor's bound is reached, makes
// the edit and takes its place in the arrival order as what the user asked (UserEdit), so that a
// change that arrived before it and applies late has it run again, on what is there then
// (redoTableEdit). The host hears of changed values and slots with nothing held.
#include "engine/processor/OrreryProcessor.h"
#include "engine/voice/LayerEnvelope.h"

#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"

#include <algorithm>
#include <type_traits>

namespace orrery {

namespace {

// Offsets of the fields within one matrix slot, handed to modSlotParamIndex as its last argument.
// They have to agree with the parameter layout: the edits below read and write by flat index, so a
// wrong offset would change a different field.
constexpr int kModSourceField = 0;
constexpr int kModTargetField = 3;
constexpr int kModDepthField = 4;
constexpr int kModOnField = 7;
// Offsets within one rack slot: the type, the bypass, then the unit's own parameters from offset 2
// on.
constexpr int kFxTypeField = 0;
constexpr int kFxBypassField = 1;
constexpr int kFxFirstParamField = 2;

// A breakpoint envelope: at most 16 points of three fields each (time, level, curve).
constexpr int kMaxEnvelopePoints = 16;
constexpr int kEnvelopePointFields = 3;
constexpr int kEnvelopesPerLayer = 3;

// True for the flat index of an envelope block's first field: a layer's amp, filter or mod envelope.
bool isEnvelopeBase(int index)
{
    // The parts' parameters fill the flat indexes from 0 to kNumParts * kParamsPerPart - 1, part
    // after part, so the remainder below is the field's place within its own part. The layers come
    // first in there.
    if (index < 0 || index >= kNumParts * kParamsPerPart)
        return false;
    const int within = index % kParamsPerPart;
    if (within >= kNumLayers * kParamsPerLayer)
        return false;
    // Negative for a layer field that lies before the envelope blocks. The test for block >= 0 is
    // needed beside the remainder: a field exactly one blockSize before the first envelope gives
    // -blockSize, whose remainder is 0 too.
    const int block = within % kParamsPerLayer - kEnvBlockBase;
    return block >= 0 && block < kEnvelopesPerLayer * envparam::blockSize && block % envparam::blockSize == 0;
}

// True for the flat index of a rack's first field: one of a part's six racks or a multi rack.
bool isRackBase(int index)
{
    // The multi's racks run from kMultiFxBase to the end of the parameters, one every
    // kFxParamsPerRack. A part's racks have the same spacing, counted from kFxRackBase within the
    // part.
    if (index >= kMultiFxBase && index < kNumParams)
        return (index - kMultiFxBase) % kFxParamsPerRack == 0;
    if (index < 0 || index >= kNumParts * kParamsPerPart)
        return false;
    const int within = index % kParamsPerPart - kFxRackBase;
    return within >= 0 && within < kFxRacksPerPart * kFxParamsPerRack && within % kFxParamsPerRack == 0;
}

juce::String paramName(int index)
{
    return juce::String::fromUTF8(ParamLayout::get().displayName(index).c_str());
}

juce::String partName(int part)
{
    return "Part " + juce::String(part + 1);
}

// What the user reads when an edit made again after `cause` ended otherwise than the click said:
// `now` is the outcome at its place, `said` what the click said (-1: no slot, a full table).
juce::String automationOutcomeWords(int param, int now, int said, const juce::String& cause)
{
    // Called through redoTableEdit when now and said differ, so they are not both -1. Slots count
    // from 0 and are shown from 1: now 2 with said 0 reads as Auto 3, not Auto 1.
    const juce::String after = " after " + cause + " that arrived before it";
    if (now < 0)
        return "Not assigned: " + paramName(param) + " found every host automation slot in use" + after;
    const juce::String slot = "host automation slot Auto " + juce::String(now + 1);
    if (said < 0)
        return paramName(param) + " is in " + slot + " after all: " + cause + " that arrived before it left a slot free";
    return paramName(param) + " is in " + slot + ", not Auto " + juce::String(said + 1) + "," + after;
}

juce::String routeOutcomeWords(int part, int now, int said, const juce::String& cause)
{
    const juce::String after = " after " + cause + " that arrived before it";
    if (now < 0)
        return "Not added: the mod matrix of " + partName(part) + " is full" + after;
    const juce::String slot = "matrix slot " + juce::String(now + 1) + " of " + partName(part);
    if (said < 0)
        return "Added modulation in " + slot + " after all: " + cause + " that arrived before it left room";
    return "The modulation is in " + slot + ", not slot " + juce::String(said + 1) + "," + after;
}

juce::String clearOutcomeWords(int part, int now, int said, const juce::String& cause)
{
    const auto slots = [](int n) { return juce::String(n) + " modulation slot" + (n == 1 ? "" : "s"); };
    return "Clear All cleared " + slots(now) + " of " + partName(part) + ", not " + juce::String(said) + ", after "
           + cause + " that arrived before it";
}

juce::String undoOutcomeWords(int part, bool restored, const juce::String& cause)
{
    // The earlier outcome is not needed as a number: there are two outcomes, and the words are
    // asked for when one turned into the other.
    if (restored)
        return "Undo Clear restored the mod matrix of " + partName(part) + " after all: " + cause
               + " that arrived before it put back what Clear All cleared";
    return "Not restored: " + cause + " that arrived before Undo Clear replaced " + partName(part) + " since Clear All";
}

juce::String profileOutcomeWords(const std::vector<int>& params, int now, int said, const juce::String& cause)
{
    const int n = static_cast<int>(params.size());
    juce::String words = "APPLY PROFILE: " + juce::String(now) + " of " + juce::String(n) + " controls mapped";
    // The first parameter decides which part is named for the whole profile. An empty list, or a
    // first parameter for which partOfIndex gives a negative number, names no part.
    if (!params.empty() && partOfIndex(params.front()) >= 0)
        words << " to " << partName(partOfIndex(params.front()));
    words << ", not " << juce::String(said) << ", after " << cause << " that arrived before it";
    if (now < n)
        words << ", because all " << kNumMidiMappings << " MIDI learn slots are in use";
    return words;
}

} // namespace

// ---- the edits as they run, now and again (inside the session's lock) -----------------------------

void OrreryProcessor::writeValue(int index, float value, std::vector<int>* written)
{
    // The edits that a click and a redo share change values through here. A click passes a list,
    // so that tellHost can announce the indexes once the session is free; a redo passes null and
    // collects nothing.
    multi.params.set(index, value);
    if (written != nullptr)
        written->push_back(index);
}

int OrreryProcessor::bindAutomation(int param)
{
    // A parameter that is already bound keeps its slot, and nothing is stored or counted for the
    // host. Assigning it twice therefore returns the same slot twice.
    if (const int bound = automationSlotOf(param); bound >= 0)
        return bound;
    for (std::size_t s = 0; s < autoParams.size(); ++s) {
        BridgeParam& p = *autoParams[s];
        // A negative index marks a free slot, and the first free one is taken.
        if (p.boundIndex.load(std::memory_order_acquire) < 0) {
            p.boundIndex.store(param, std::memory_order_release);
            // The slot starts from the parameter's present value in normalised form, not from what
            // its last binding left there.
            p.value.store(ParamLayout::get().def(param).toNormalised(loadParam(multi.params, param)),
                          std::memory_order_release);
            // No normalised value from 0 to 1 equals -1, so what was last sent for an earlier
            // binding of this slot no longer counts as sent.
            p.lastSent.store(-1.0f, std::memory_order_relaxed);
            // Only counted here, because the session is still held. tellHostOfSlots makes the
            // calls to the host after the caller has released it.
            hostInfoChanges.fetch_add(1, std::memory_order_acq_rel);
            return static_cast<int>(s);
        }
    }
    return -1;
}

bool OrreryProcessor::unbindSlot(int slot, int param)
{
    // The test for a negative param has to come first. automationBinding answers -1 for a free
    // slot and for one out of range, so slot -1 with param -1 would compare equal and index the
    // array with -1. With a real parameter, a slot that has since been bound to another one is
    // left alone.
    if (param < 0 || automationBinding(slot) != param)
        return false;
    BridgeParam& p = *autoParams[static_cast<std::size_t>(slot)];
    p.boundIndex.store(-1, std::memory_order_release);
    p.lastSent.store(-1.0f, std::memory_order_relaxed);
    hostInfoChanges.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

// Returns how many of the asked pairs the table holds afterwards, not how many were asked for: of
// 8 pairs with room for 6, it returns 6. A click and its redo both come here, inside the session's
// lock.
int OrreryProcessor::applyProfile(const std::vector<int>& ccs, const std::vector<int>& params,
                                  std::vector<LearnEntry>* replaced)
{
    // The lists are paired by position; what the longer one has beyond the end of the shorter one
    // is ignored.
    const std::size_t n = std::min(ccs.size(), params.size());
    // What stays: everything but the mappings of the profile's controllers on any channel; then
    // the profile's controls, which take over a kept mapping of the same parameter.
    std::vector<LearnEntry> before;
    const std::vector<LearnEntry> after = multi.midiLearn.edit([&](LearnLayout& table) {
        // Read inside the edit, so that the list of what was replaced is worked out from the same
        // table the new one is built on.
        before = activeEntries(table);
        std::vector<LearnEntry> next;
        // Only entries with channel 0 are dropped for their controller. A mapping of controller 20
        // on channel 3 goes into the new list even when the profile brings its own controller 20.
        for (const LearnEntry& e : before)
            if (!(e.channel == 0 && std::find(ccs.begin(), ccs.begin() + static_cast<std::ptrdiff_t>(n), e.cc)
                                        != ccs.begin() + static_cast<std::ptrdiff_t>(n)))
                next.push_back(e);
        for (std::size_t i = 0; i < n; ++i)
            next.push_back({ ccs[i], 0, params[i], 0.0f, 1.0f });
        table = placeMappings(next);
        return activeEntries(table);
    });
    // Counted from the table as the edit left it, because it may not have taken the whole list. A
    // pair counts when controller, channel 0 and parameter all match.
    int mapped = 0;
    for (std::size_t i = 0; i < n; ++i)
        mapped += std::any_of(after.begin(), after.end(),
                              [&](const LearnEntry& e) { return e.cc == ccs[i] && e.channel == 0 && e.param == params[i]; })
                      ? 1
                      : 0;
    // What it replaced: the mappings that were there and are not now.
    if (replaced != nullptr) {
        // Emptied first: a redo passes the very vector the click filled, and old entries would
        // otherwise pile up in it.
        replaced->clear();
        // A mapping that the profile set again unchanged is found in the new table and so is not
        // listed as replaced.
        for (const LearnEntry& e : before)
            if (std::none_of(after.begin(), after.end(), [&](const LearnEntry& a) { return a.sameAs(e); }))
                replaced->push_back(e);
    }
    return mapped;
}

int OrreryProcessor::routeInto(int part, int source, int destination, std::vector<int>* written)
{
    // A slot is free when both its source and its target are below 1. One with just one of them
    // set, say source 0 and target 5, is passed over, so a half-made route is not overwritten.
    for (int s = 0; s < kModSlots; ++s) {
        if (loadParam(multi.params, modSlotParamIndex(part, s, kModSourceField)) < 1.0f
            && loadParam(multi.params, modSlotParamIndex(part, s, kModTargetField)) < 1.0f) {
            writeValue(modSlotParamIndex(part, s, kModSourceField), static_cast<float>(source), written);
            writeValue(modSlotParamIndex(part, s, kModTargetField), static_cast<float>(destination), written);
            // A new route starts at a set depth and switched on, whatever the free slot held in
            // these two fields. Fields of the slot that are not written here keep their values.
            writeValue(modSlotParamIndex(part, s, kModDepthField), kNewModDepth, written);
            writeValue(modSlotParamIndex(part, s, kModOnField), 1.0f, written);
            return s;
        }
    }
    // The matrix has no free slot and nothing was written.
    return -1;
}

void OrreryProcessor::swapUnits(int rackBase, int slot, int other, std::vector<int>* written)
{
    // Every field of the two slots changes place, type and bypass included, so a unit moves whole.
    // The range is the caller's concern: moveRackUnit checks both slots before the edit is
    // recorded, and a redo uses the same numbers.
    for (int k = 0; k < kFxSlotParams; ++k) {
        const int a = rackBase + slot * kFxSlotParams + k;
        const int b = rackBase + other * kFxSlotParams + k;
        const float va = loadParam(multi.params, a);
        const float vb = loadParam(multi.params, b);
        writeValue(a, vb, written);
        writeValue(b, va, written);
    }
}

void OrreryProcessor::copyRackInto(int rackBase, RackClipboard& clipboard) const
{
    // The clipboard is filled in place. A redo of the copy refills the object that later pastes
    // hold, so those pastes see the new values when they are applied again.
    clipboard.values.resize(static_cast<std::size_t>(kFxParamsPerRack));
    for (int j = 0; j < kFxParamsPerRack; ++j)
        clipboard.values[static_cast<std::size_t>(j)] = loadParam(multi.params, rackBase + j);
    clipboard.fromPart = partOfIndex(rackBase);
}

void OrreryProcessor::pasteRackFrom(int rackBase, const RackClipboard& clipboard, std::vector<int>* written)
{
    // A clipboard that was never filled, or has another size, writes nothing; otherwise the loop
    // below would read past its end.
    if (clipboard.values.size() != static_cast<std::size_t>(kFxParamsPerRack))
        return;
    for (int j = 0; j < kFxParamsPerRack; ++j)
        writeValue(rackBase + j, clipboard.values[static_cast<std::size_t>(j)], written);
}

void OrreryProcessor::emptyRack(int rackBase, std::vector<int>* written)
{
    // Type 0 is the empty slot. Its own defaults fill the parameters it declares.
    const fx::FxTypeInfo& none = fx::getFxTypeInfo(0);
    for (int s = 0; s < kFxSlotsPerRack; ++s) {
        const int first = rackBase + s * kFxSlotParams;
        writeValue(first + kFxTypeField, 0.0f, written);
        // All kMaxFxParams fields are written, with 0 beyond those type 0 declares, so no value of
        // the unit that was there stays behind.
        for (int j = 0; j < fx::kMaxFxParams; ++j)
            writeValue(first + kFxFirstParamField + j, j < none.numParams ? none.params[j].def : 0.0f, written);
        writeValue(first + kFxBypassField, 0.0f, written);
    }
}

int OrreryProcessor::emptyMatrix(ClearedMatrix& cleared, std::vector<int>* written)
{
    // The caller has set cleared.part before this; it decides which matrix is emptied. The slots
    // lie one after another in the flat index, so one run of kModSlots * kModSlotFields values
    // covers them all.
    const int first = modSlotParamIndex(cleared.part, 0, 0);
    const int count = kModSlots * kModSlotFields;
    cleared.values.resize(static_cast<std::size_t>(count));
    // A reference into the record: the count is kept there for modClearOutcome as well as
    // returned, and a redo brings it up to date.
    int& used = cleared.used;
    used = 0;
    // Counted before the loop below overwrites the slots. A slot counts when source and target are
    // both at least 1 after the cast. A half-set slot is not counted, but its values are saved and
    // reset like the others.
    for (int s = 0; s < kModSlots; ++s)
        used += static_cast<int>(loadParam(multi.params, modSlotParamIndex(cleared.part, s, kModSourceField))) >= 1
                        && static_cast<int>(loadParam(multi.params, modSlotParamIndex(cleared.part, s, kModTargetField))) >= 1
                    ? 1
                    : 0;
    const ParamLayout& layout = ParamLayout::get();
    // Each value is saved just before it is overwritten, so the record holds the whole matrix as
    // it was. The reset goes to each parameter's own default, which need not be 0.
    for (int i = 0; i < count; ++i) {
        cleared.values[static_cast<std::size_t>(i)] = loadParam(multi.params, first + i);
        writeValue(first + i, layout.def(first + i).defaultValue, written);
    }
    return used;
}

void OrreryProcessor::putMatrixBack(const ClearedMatrix& cleared, std::vector<int>* written)
{
    const int first = modSlotParamIndex(cleared.part, 0, 0);
    // Bounded by the record as well as by the matrix: a record that was never filled puts nothing
    // back.
    for (std::size_t i = 0; i < cleared.values.size() && i < static_cast<std::size_t>(kModSlots * kModSlotFields); ++i)
        writeValue(first + static_cast<int>(i), cleared.values[i], written);
}

void OrreryProcessor::redoTableEdit(const UserEdit& edit, const juce::String& cause,
                                    const std::array<std::uint64_t, kNumParts>& loads)
{
    // The outcome at the edit's place, told when it is not what the user last read.
    const auto told = [this](const std::shared_ptr<int>& said, int now, const auto& words) {
        // An edit without a shared outcome has nothing to compare. Otherwise the user hears of a
        // change once: if the click said slot 2 and the redo gives 4, that is told and 4 is
        // stored, and a further redo that gives 4 again stays silent.
        if (said == nullptr || *said == now)
            return;
        // The words need the old outcome, so they are made before it is overwritten. What is
        // stored here is also what profileMapped reads, through the same pointer.
        tell(words(*said));
        *said = now;
    };
    // The edits run through the same helpers the click used, on what the tables hold at this place
    // in the order. The editor's bound is not asked again, no new edit is recorded and the host is
    // not called from here.
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, LearnEdit>) {
                if (e.kind == LearnEdit::Kind::place)
                    replaceMapping(multi, e.before, e.after);
                else if (e.kind == LearnEdit::Kind::clear)
                    writeMappings(multi, {});
                else {
                    // Fills the same vector as the click did, so profileReplaced answers with what
                    // this run replaced.
                    const int mapped = applyProfile(e.ccs, e.params, e.replaced.get());
                    told(e.said, mapped, [&](int said) { return profileOutcomeWords(e.params, mapped, said, cause); });
                }
            } else if constexpr (std::is_same_v<E, AutomationEdit>) {
                // Remove looks up the slot the parameter has now, wherever that is. Unbind names
                // the slot that was clicked and does nothing when another parameter sits there by
                // then.
                if (e.kind == AutomationEdit::Kind::assign) {
                    const int slot = bindAutomation(e.param);
                    told(e.said, slot, [&](int said) { return automationOutcomeWords(e.param, slot, said, cause); });
                }
                else if (e.kind == AutomationEdit::Kind::remove)
                    unbindSlot(automationSlotOf(e.param), e.param);
                else if (e.kind == AutomationEdit::Kind::unbind)
                    unbindSlot(e.slot, e.param);
                else
                    for (int s = 0; s < static_cast<int>(autoParams.size()); ++s)
                        unbindSlot(s, automationBinding(s));
            } else if constexpr (std::is_same_v<E, ModRouteEdit>) {
                // The search for a free slot starts afresh, so the route may land in another slot
                // than the click reported; told then says so.
                const int slot = routeInto(e.part, e.source, e.destination, nullptr);
                told(e.said, slot, [&](int said) { return routeOutcomeWords(e.part, slot, said, cause); });
            } else if constexpr (std::is_same_v<E, EnvelopePointEdit>) {
                // These two have no outcome to compare: a redo that finds no such point, or no
                // room for one, changes nothing and tells nothing.
                if (e.insert)
                    putEnvelopePoint(e.envBase, e.time, e.level, nullptr);
                else
                    removeEnvelopePoint(e.envBase, e.point, nullptr);
            } else if constexpr (std::is_same_v<E, RackEdit>) {
                // A copy is redone as well, into the clipboard object it made at the click. A
                // paste redone after it holds that object and so writes what the copy finds now,
                // not what it found at first.
                if (e.kind == RackEdit::Kind::move)
                    swapUnits(e.rackBase, e.slot, e.slot + e.direction, nullptr);
                else if (e.kind == RackEdit::Kind::copy)
                    copyRackInto(e.rackBase, *e.clipboard);
                else if (e.kind == RackEdit::Kind::paste)
                    pasteRackFrom(e.rackBase, *e.clipboard, nullptr);
                else
                    emptyRack(e.rackBase, nullptr);
            } else if constexpr (std::is_same_v<E, ModMatrixEdit>) {
                const int part = e.cleared->part;
                // Taken from the loads handed in, which belong to this redo, not from the
                // processor's own partLoads.
                const std::uint64_t load = loads[static_cast<std::size_t>(part)];
                if (e.kind == ModMatrixEdit::Kind::clear) {
                    const int used = emptyMatrix(*e.cleared, nullptr);
                    // Stamped with the load it cleared this time. The Undo Clear of this Clear All
                    // holds the same record, and its own redo compares against this number.
                    e.cleared->load = load;
                    told(e.said, used, [&](int said) { return clearOutcomeWords(part, used, said, cause); });
                } else {
                    // Only into the load its Clear All cleared, where that was made.
                    const bool restored = e.cleared->load == load;
                    if (restored)
                        putMatrixBack(*e.cleared, nullptr);
                    told(e.said, restored ? 1 : 0, [&](int) { return undoOutcomeWords(part, restored, cause); });
                }
            }
        },
        edit);
}

bool OrreryProcessor::removeEnvelopePoint(int envBase, int point, std::vector<int>* written)
{
    const auto get = [&](int offset) { return loadParam(multi.params, envBase + offset); };
    const float stored = get(envparam::numPoints);
    // The stored count is brought into 2 to 16 before it is used as a bound: 0 or 1 becomes 2, and
    // 20 becomes 16.
    const int count = stored >= 2.0f ? std::min(static_cast<int>(stored), kMaxEnvelopePoints) : 2;
    // Point 0 cannot be removed, and neither can a point when just two are left. The last point
    // can: the loop below then does nothing and the smaller count alone drops it.
    if (point < 1 || point >= count || count <= 2)
        return false;
    // Each later point moves down by one, in rising order so that it is read before it is
    // overwritten. With 5 points and point 2 removed, points 3 and 4 move to 2 and 3 and the count
    // becomes 4. Each time is a distance from the point before, so the later points also come
    // earlier by the removed point's time.
    for (int i = point; i <= count - 2; ++i)
        for (int field = 0; field < kEnvelopePointFields; ++field) {
            const int at = envparam::firstPoint + kEnvelopePointFields * i + field;
            writeValue(envBase + at, get(at + kEnvelopePointFields), written);
        }
    writeValue(envBase + envparam::numPoints, static_cast<float>(count - 1), written);
    return true;
}

bool OrreryProcessor::putEnvelopePoint(int envBase, float time, float level, std::vector<int>* written)
{
    const auto get = [&](int offset) { return loadParam(multi.params, envBase + offset); };
    const auto timeOf = [](int i) { return envparam::firstPoint + kEnvelopePointFields * i; };
    // Refuses at 16 stored points. With 15 there is room for one more, which takes the last place.
    if (get(envparam::numPoints) > static_cast<float>(kMaxEnvelopePoints - 1))
        return false;
    const float stored = get(envparam::numPoints);
    const int count = stored >= 2.0f ? std::min(static_cast<int>(stored), kMaxEnvelopePoints) : 2;
    // Before the first point that ends after `time`.
    int at = count;
    float endBefore = 0.0f;
    float end = 0.0f;
    // Point times are distances from the point before, so they are added up from point 1 on to
    // find where each ends. A point that ends exactly at the wanted time stays before the new one.
    for (int i = 1; i < count; ++i) {
        end += get(timeOf(i));
        if (end > time) {
            at = i;
            break;
        }
        endBefore = end;
    }
    // The distance from the point before. With distances 1 and 2 and a wanted time of 1.5, the new
    // point goes in at index 2 with 0.5, and the old point 2 becomes 1.5 and still ends at 3. A
    // time before the start gives 0. A time past the end appends the point, measured from the last
    // one.
    const float newTime = std::max(time - endBefore, 0.0f);
    if (at < count) {
        // Moves the points up from the last one down, since in rising order each would overwrite
        // the next before that was copied.
        for (int i = count - 1; i >= at; --i)
            for (int field = 0; field < kEnvelopePointFields; ++field)
                writeValue(envBase + timeOf(i + 1) + field, get(timeOf(i) + field), written);
        // The point after the new one keeps its place in time.
        writeValue(envBase + timeOf(at + 1), std::max(get(timeOf(at + 1)) - newTime, 0.0f), written);
    }
    writeValue(envBase + timeOf(at), newTime, written);
    writeValue(envBase + timeOf(at) + 1, level, written);
    // The third field is the curve; a new point starts with 0.
    writeValue(envBase + timeOf(at) + 2, 0.0f, written);
    writeValue(envBase + envparam::numPoints, static_cast<float>(count + 1), written);
    return true;
}

// True when the edit must not go ahead, with the user already told. Callers ask while they hold
// the session and before they change anything, so a refused edit leaves the tables as they were
// and takes no place in the order.
bool OrreryProcessor::refusedEdit(const juce::String& action)
{
    if (!arrivals.editorFull())
        return false;
    tell(waitingEditWords(action, ArrivalOrder::kMaxKeptChanges));
    return true;
}

bool OrreryProcessor::editIfStill(const std::function<bool()>& check, const std::function<void()>& act)
{
    {
        // The session is taken first and the arrival order closed second; they are released in the
        // opposite order when the block ends.
        const auto edit = editSession();
        // No change takes its place between the check and the act: one that another thread brings
        // meanwhile arrives after the act.
        const ArrivalOrder::Closed closed(arrivals);
        // Nothing has been changed at this point, so false means the act did not run.
        if (!check())
            return false;
        if (afterAnswerCheck)
            afterAnswerCheck();
        // What it tells the host (a gesture, a value, the slots) goes out once the session is free.
        act();
    }
    return true;
}

// Called after the block that held the session has ended: first each value that was written, then
// the slots bound or unbound meanwhile.
void OrreryProcessor::tellHost(const std::vector<int>& written)
{
    for (const int index : written)
        tellHostValue(index);
    tellHostOfSlots();
}

// Takes the whole count in one exchange, so two threads that come here together do not announce
// the same change twice. A change counted after the exchange is left for the next call.
void OrreryProcessor::tellHostOfSlots()
{
    // Once for each slot bound or unbound, as the slot changed.
    for (int n = hostInfoChanges.exchange(0, std::memory_order_acq_rel); n > 0; --n)
        hostCalls.parameterInfoChanged();
}

// ---- MIDI learn -----------------------------------------------------------------------------------

void OrreryProcessor::armMidiLearn(int param)
{
    const auto edit = editSession();
    // An index out of range becomes -1, which withdraws the present request and arms nothing.
    const int armed = param >= 0 && param < kNumParams ? param : -1;
    // Only arming can be refused; withdrawing goes through even when the editor's bound is
    // reached.
    if (armed >= 0 && refusedEdit("learned"))
        return;
    // The request before this one withdrawn first: the audio thread either took it already (what
    // it learned then is taken over now, for that request's parameter) or never will. Only then is
    // this one armed, so nothing learned for it goes anywhere else.
    if (whileArming)
        whileArming();
    // If the request was still there, nothing was learned for it, and clearing learnArmed makes
    // the takeover below skip it. If the audio thread had taken it, the exchange gives -1,
    // learnArmed keeps its parameter, and takeAudioEdits places the mapping for that parameter.
    const int was = multi.learnRequest.exchange(-1, std::memory_order_acq_rel);
    if (was == learnArmed)
        learnArmed = -1;
    takeAudioEdits();
    if (whileArming)
        whileArming();
    // learnedMapping takes a request that differs from learnArmed as one the audio thread has
    // taken, so both have to hold the new parameter before the session is released.
    learnArmed = armed;
    multi.learnRequest.store(armed, std::memory_order_release);
}

int OrreryProcessor::armedMidiLearn() const noexcept
{
    return multi.learnRequest.load(std::memory_order_acquire);
}

std::optional<OrreryProcessor::Learned> OrreryProcessor::learnedMapping()
{
    // The audio thread writes what it learned before it takes the request.
    if (learnArmed < 0 || multi.learnRequest.load(std::memory_order_acquire) == learnArmed)
        return std::nullopt;
    return takeLearned();
}

// learnArmed is cleared as it is read, so one learned mapping is handed out once. It is cleared
// for a full table too, which ends that request.
std::optional<OrreryProcessor::Learned> OrreryProcessor::takeLearned()
{
    const int param = std::exchange(learnArmed, -1);
    const int cc = multi.learnedController.load(std::memory_order_acquire);
    if (cc < 0)
        return std::nullopt;  // the table was full: nothing learned
    return Learned { param, cc, multi.learnedNumber.load(std::memory_order_acquire) };
}

void OrreryProcessor::placeLearned(const Learned& learned)
{
    // Placed on the table as it stands, where the controller moved: a restore that arrived after
    // that applies after this and replaces it; one that arrived before and applies later makes it
    // again on what it leaves. In the entry the audio thread plays it from meanwhile; only then
    // does that stop.
    const LearnEntry mapping { learned.controller, 0, learned.param, 0.0f, 1.0f };
    // The mapping goes in for channel 0 with the full range from 0 to 1 and names no mapping to
    // replace.
    replaceMapping(multi, std::nullopt, mapping);
    // A local copy, because compare_exchange_strong writes the value it found into it on failure.
    // The exchange succeeds only while learnedController still holds this controller, so a
    // different one stored there since is not wiped out.
    int cc = learned.controller;
    multi.learnedController.compare_exchange_strong(cc, -1, std::memory_order_acq_rel);
    // Recorded at the number the audio thread gave it, not at the present end of the order.
    arrivals.editedAt(LearnEdit { .kind = LearnEdit::Kind::place, .after = mapping }, learned.number);
}

void OrreryProcessor::takeAudioEdits()
{
    takeMoves();
}

// Merges two sources into one order by their numbers. With a mapping learned at 7 and moves at 5
// and 9, move 5 lands first, then the mapping is placed, then move 9 lands and can already drive
// it.
bool OrreryProcessor::takeMoves()
{
    // What the audio thread learned is read first: the moves it handed over before it learned are
    // taken with it, each in its place.
    const std::optional<Learned> learned = learnedMapping();
    const std::vector<ControllerMoves::Moved> moves = multi.controllerMoves.take();
    bool placed = !learned;
    for (const ControllerMoves::Moved& m : moves) {
        if (!placed && m.number > learned->number) {
            placeLearned(*learned);
            placed = true;
        }
        ControllerEdit move { m.channel, m.controller, m.value, std::make_shared<std::vector<std::pair<int, float>>>() };
        // The move's targets are noted either way; the values are written here only for a move
        // that was held back.
        landMove(move, m.heldBack);
        arrivals.editedAt(move, m.number);
    }
    // Still waiting when no move has a higher number, or when there were no moves at all.
    if (!placed)
        placeLearned(*learned);
    // Tells about moves alone: a mapping placed without any move gives false.
    return !moves.empty();
}

void OrreryProcessor::landMove(const ControllerEdit& move, bool write)
{
    // Emptied first, so that landing the same move again leaves just the mappings that exist now.
    // The list is shared by the copies of the move, and one controller can add several parameters
    // to it.
    move.landed->clear();
    for (const LearnEntry& m : readLearnTable(multi))
        if (m.drives(move.controller, move.channel)) {
            const float plain = m.plainFor(move.value);
            move.landed->emplace_back(m.param, plain);
            if (write)
                multi.params.set(m.param, plain);
        }
}

bool OrreryProcessor::editMidiMapping(std::optional<LearnEntry> before, std::optional<LearnEntry> after)
{
    const auto edit = editSession();
    if (refusedEdit(after ? "mapped" : "removed"))
        return false;
    const bool placed = replaceMapping(multi, before, after);
    // Recorded whatever replaceMapping answered, so a mapping that was not placed now is tried
    // again in a redo.
    edited(LearnEdit { .kind = LearnEdit::Kind::place, .before = before, .after = after });
    return placed;
}

void OrreryProcessor::forgetMidiLearn(int param)
{
    // Only the parameter is filled in; the other fields keep the defaults of LearnEntry. With
    // nothing given as the new mapping, the redo is a removal too.
    LearnEntry mapping;
    mapping.param = param;
    const auto edit = editSession();
    if (refusedEdit("forgotten"))
        return;
    replaceMapping(multi, mapping, std::nullopt);
    edited(LearnEdit { .kind = LearnEdit::Kind::place, .before = mapping });
}

void OrreryProcessor::clearMidiLearn()
{
    const auto edit = editSession();
    if (refusedEdit("cleared"))
        return;
    // An empty list leaves no mapping; the redo in redoTableEdit does the same.
    writeMappings(multi, {});
    edited(LearnEdit { .kind = LearnEdit::Kind::clear });
}

int OrreryProcessor::applyControllerProfile(const std::vector<int>& ccs, const std::vector<int>& params)
{
    const auto edit = editSession();
    if (refusedEdit("applied"))
        return 0;
    // Shared between the recorded edit and the processor, so that a redo which fills it again also
    // changes what profileReplaced returns.
    auto replaced = std::make_shared<std::vector<LearnEntry>>();
    const int mapped = applyProfile(ccs, params, replaced.get());
    // Numbers this profile as the latest. A refused one returns before this, so the earlier
    // profile's answers stay available.
    ++profileApplies;
    profileSaid = saidAtClick(mapped);
    profileReplacedMappings = replaced;
    // The edit keeps its own copies of both lists for a redo. The vector is moved in last, after
    // the processor has taken its share of it.
    edited(LearnEdit { .kind = LearnEdit::Kind::profile, .ccs = ccs, .params = params, .said = profileSaid,
                       .replaced = std::move(replaced) });
    return mapped;
}

std::uint64_t OrreryProcessor::latestProfile() const
{
    const auto hold = holdSession();
    return profileApplies;
}

int OrreryProcessor::profileMapped(std::uint64_t profile) const
{
    const auto hold = holdSession();
    // Answers for the latest profile alone, with the count as the last redo left it; -1 for an
    // older number or when none was applied.
    return profile == profileApplies && profileSaid != nullptr ? *profileSaid : -1;
}

std::vector<LearnEntry> OrreryProcessor::profileReplaced(std::uint64_t profile) const
{
    const auto hold = holdSession();
    // An older profile gives an empty list, which looks the same as a profile that replaced
    // nothing.
    return profile == profileApplies && profileReplacedMappings != nullptr ? *profileReplacedMappings
                                                                           : std::vector<LearnEntry> {};
}

// ---- host automation ------------------------------------------------------------------------------

int OrreryProcessor::automationSlotOf(int param) const noexcept
{
    // Free slots hold a negative index, so without this test a search for -1 would find the first
    // free slot.
    if (param < 0)
        return -1;
    for (std::size_t s = 0; s < autoParams.size(); ++s)
        if (autoParams[s]->boundIndex.load(std::memory_order_acquire) == param)
            return static_cast<int>(s);
    return -1;
}

int OrreryProcessor::automationBinding(int slot) const noexcept
{
    if (slot < 0 || slot >= static_cast<int>(autoParams.size()))
        return -1;
    const int index = autoParams[static_cast<std::size_t>(slot)]->boundIndex.load(std::memory_order_acquire);
    // Any negative index is reported as -1, so callers have one value for a slot that is free.
    return index >= 0 ? index : -1;
}

// Returns the slot, -1 when the parameter is out of range or every slot is in use, or kRefused
// when the editor's bound is reached. Callers have to tell the last two apart, since a full table
// is still recorded for a redo and a refusal is not.
int OrreryProcessor::assignHostAutomation(int param)
{
    if (param < 0 || param >= kNumParams)
        return -1;
    int slot = -1;
    {
        const auto edit = editSession();
        if (refusedEdit("assigned"))
            return kRefused;
        slot = bindAutomation(param);
        // Kept when every slot is in use too: a change that arrived before it may leave one free.
        edited(AutomationEdit { .kind = AutomationEdit::Kind::assign, .param = param, .said = saidAtClick(slot) });
    }
    tellHostOfSlots();
    return slot;
}

void OrreryProcessor::removeHostAutomation(int param)
{
    {
        const auto edit = editSession();
        if (refusedEdit("removed"))
            return;
        // A parameter without a slot gives slot -1, which unbindSlot turns down. The edit is
        // recorded even so, because a change applied late may bring a binding that this removal
        // has to take away.
        unbindSlot(automationSlotOf(param), param);
        edited(AutomationEdit { .kind = AutomationEdit::Kind::remove, .param = param });
    }
    tellHostOfSlots();
}

bool OrreryProcessor::unbindAutomationSlot(int slot, int param)
{
    bool unbound = false;
    {
        const auto edit = editSession();
        if (refusedEdit("removed"))
            return false;
        unbound = unbindSlot(slot, param);
        // Unlike the removal by parameter, this is recorded only when the slot was really unbound:
        // a click on a slot that had changed meanwhile takes no place in the order.
        if (unbound)
            edited(AutomationEdit { .kind = AutomationEdit::Kind::unbind, .param = param, .slot = slot });
    }
    tellHostOfSlots();
    return unbound;
}

void OrreryProcessor::clearHostAutomation()
{
    {
        const auto edit = editSession();
        if (refusedEdit("cleared"))
            return;
        // Each slot is unbound from whatever it holds; free ones are skipped by unbindSlot. The
        // whole sweep is recorded as one edit.
        for (int s = 0; s < static_cast<int>(autoParams.size()); ++s)
            unbindSlot(s, automationBinding(s));
        edited(AutomationEdit { .kind = AutomationEdit::Kind::clear });
    }
    tellHostOfSlots();
}

// ---- modulation routes ----------------------------------------------------------------------------

int OrreryProcessor::addModRoute(int part, int source, int destination)
{
    // A source or destination below 1 is how routeInto recognises a free slot, so a route with one
    // would not properly occupy its slot.
    if (part < 0 || part >= kNumParts || source < 1 || destination < 1)
        return -1;
    std::vector<int> written;
    int slot = -1;
    {
        const auto edit = editSession();
        if (refusedEdit("added"))
            return kRefused;
        // Taken before the first write, since afterwards the part no longer has the sound the edit
        // started from. The other edits of a part's sound keep the same order.
        auto before = soundBeforeEdit(part);
        slot = routeInto(part, source, destination, &written);
        // Kept when the matrix is full too: a change that arrived before it may leave room.
        edited(ModRouteEdit { part, source, destination, saidAtClick(slot) }, std::move(before));
    }
    tellHost(written);
    return slot;
}

// ---- envelope points ------------------------------------------------------------------------------

bool OrreryProcessor::deleteEnvelopePoint(int envBase, int point)
{
    // Point offsets are added to this index, so a wrong base would write over unrelated
    // parameters.
    if (!isEnvelopeBase(envBase))
        return false;
    std::vector<int> written;
    bool removed = false;
    {
        const auto edit = editSession();
        if (refusedEdit("deleted"))
            return false;
        auto before = soundBeforeEdit(partOfIndex(envBase));
        removed = removeEnvelopePoint(envBase, point, &written);
        // Kept when there is no such point now too: a change that arrived before it may bring one.
        edited(EnvelopePointEdit { envBase, point }, std::move(before));
    }
    // Empty when nothing was removed; then no value goes out, just slot changes still waiting to
    // be told.
    tellHost(written);
    return removed;
}

bool OrreryProcessor::insertEnvelopePoint(int envBase, float time, float level)
{
    if (!isEnvelopeBase(envBase))
        return false;
    std::vector<int> written;
    bool inserted = false;
    {
        const auto edit = editSession();
        if (refusedEdit("inserted"))
            return false;
        auto before = soundBeforeEdit(partOfIndex(envBase));
        // A false result means that the envelope was full and nothing was written.
        inserted = putEnvelopePoint(envBase, time, level, &written);
        // Kept when the envelope is full now too: a change that arrived before it may leave room.
        edited(EnvelopePointEdit { .envBase = envBase, .insert = true, .time = time, .level = level }, std::move(before));
    }
    tellHost(written);
    return inserted;
}

OrreryProcessor::ModClear OrreryProcessor::clearModMatrix(int part)
{
    if (part < 0 || part >= kNumParts)
        return {};
    std::vector<int> written;
    ModClear done;
    {
        const auto edit = editSession();
        if (refusedEdit("cleared"))
            return {};
        auto before = soundBeforeEdit(part);
        // Its own record of what it cleared: an undo reads the one its Clear All filled, also when
        // that Clear All is made again on what a change that arrived before it left.
        auto cleared = std::make_shared<ClearedMatrix>();
        cleared->part = part;
        // The load the matrix belonged to. undoModClear compares it with the part's load then, so
        // the old routes do not go into another patch.
        cleared->load = partLoads[static_cast<std::size_t>(part)];
        done.used = emptyMatrix(*cleared, &written);
        done.part = part;
        done.load = cleared->load;
        done.id = ++lastModClear;
        // The map and the recorded edit share one record, so a redo's new count and load show up
        // under the same id.
        modClears[done.id] = cleared;
        // Bounds how many clears can be undone by id. A record erased here lives on while a
        // recorded edit still holds it, so a redo can go on using it.
        while (modClears.size() > kKeptModClears)
            modClears.erase(modClears.begin());
        edited(ModMatrixEdit { .kind = ModMatrixEdit::Kind::clear, .cleared = std::move(cleared),
                               .said = saidAtClick(done.used) },
               std::move(before));
    }
    tellHost(written);
    return done;
}

OrreryProcessor::ModClear OrreryProcessor::modClearOutcome(std::uint64_t id) const
{
    const auto hold = holdSession();
    const auto found = modClears.find(id);
    // An id that is unknown or no longer kept gives an empty ModClear. Otherwise the answer
    // reflects the latest run of that Clear All, not just the click.
    if (found == modClears.end())
        return {};
    const ClearedMatrix& cleared = *found->second;
    return { .id = id, .used = cleared.used, .part = cleared.part, .load = cleared.load };
}

bool OrreryProcessor::undoModClear(std::uint64_t id, juce::String* why)
{
    std::vector<int> written;
    {
        const auto edit = editSession();
        const auto found = modClears.find(id);
        // No reason is given in this case; why is filled in only when the part's load has changed.
        if (found == modClears.end())
            return false;
        const std::shared_ptr<ClearedMatrix> cleared = found->second;
        // Compared before the editor's bound is asked, so a part that has changed is reported as
        // such and not as a refusal.
        if (partLoads[static_cast<std::size_t>(cleared->part)] != cleared->load) {
            if (why != nullptr)
                *why = "Not restored: " + partName(cleared->part) + " changed since Clear All";
            return false;
        }
        if (refusedEdit("restored"))
            return false;
        auto before = soundBeforeEdit(cleared->part);
        putMatrixBack(*cleared, &written);
        // The click has restored the matrix, so its outcome is 1. A redo that finds another load
        // gives 0 and tells the user. The record stays in the map, and the same id can be undone
        // again while the load is the same.
        edited(ModMatrixEdit { .kind = ModMatrixEdit::Kind::restore, .cleared = cleared, .said = saidAtClick(1) },
               std::move(before));
    }
    tellHost(written);
    return true;
}

// ---- racks ----------------------------------------------------------------------------------------

bool OrreryProcessor::moveRackUnit(int rackBase, int slot, int direction)
{
    // Both ends are checked below: slot 0 with direction -1 gives -1, and the last slot with
    // direction 1 gives kFxSlotsPerRack, and both are turned down before anything is held.
    const int other = slot + direction;
    if (!isRackBase(rackBase) || slot < 0 || slot >= kFxSlotsPerRack || other < 0 || other >= kFxSlotsPerRack)
        return false;
    std::vector<int> written;
    {
        const auto edit = editSession();
        if (refusedEdit("moved"))
            return false;
        auto before = soundBeforeEdit(partOfIndex(rackBase));
        swapUnits(rackBase, slot, other, &written);
        edited(RackEdit { .kind = RackEdit::Kind::move, .rackBase = rackBase, .slot = slot, .direction = direction },
               std::move(before));
    }
    // Runs once the session is released and before the host hears of the new values, as in the
    // other edits that change a rack's units.
    multi.syncResources();
    tellHost(written);
    return true;
}

void OrreryProcessor::copyRack(int rackBase)
{
    if (!isRackBase(rackBase))
        return;
    const auto edit = editSession();
    if (refusedEdit("copied"))
        return;
    // A clipboard of its own: a paste made before reads the one it read, also when applied again.
    auto clipboard = std::make_shared<RackClipboard>();
    // Copying changes no parameter, so there is no earlier sound to keep and no value to tell the
    // host. It is still recorded, because a change applied late may alter what this copy should
    // have read.
    copyRackInto(rackBase, *clipboard);
    rackClipboard = clipboard;
    edited(RackEdit { .kind = RackEdit::Kind::copy, .rackBase = rackBase, .clipboard = std::move(clipboard) });
}

bool OrreryProcessor::pasteRack(int rackBase)
{
    if (!isRackBase(rackBase))
        return false;
    std::vector<int> written;
    {
        const auto edit = editSession();
        // Whether there is a clipboard is asked first, so pasting with nothing copied fails
        // silently instead of telling the user about waiting changes.
        if (!rackCopied() || refusedEdit("pasted"))
            return false;
        auto before = soundBeforeEdit(partOfIndex(rackBase));
        pasteRackFrom(rackBase, *rackClipboard, &written);
        // The edit holds the clipboard it pasted. A later copy makes a new object, so it does not
        // change what this paste writes when it is redone.
        edited(RackEdit { .kind = RackEdit::Kind::paste, .rackBase = rackBase, .clipboard = rackClipboard },
               std::move(before));
    }
    multi.syncResources();
    tellHost(written);
    return true;
}

void OrreryProcessor::clearRack(int rackBase)
{
    if (!isRackBase(rackBase))
        return;
    std::vector<int> written;
    {
        const auto edit = editSession();
        if (refusedEdit("cleared"))
            return;
        auto before = soundBeforeEdit(partOfIndex(rackBase));
        // Leaves each slot with type 0 and its bypass at 0.
        emptyRack(rackBase, &written);
        edited(RackEdit { .kind = RackEdit::Kind::clear, .rackBase = rackBase }, std::move(before));
    }
    multi.syncResources();
    tellHost(written);
}

bool OrreryProcessor::rackCopied() const noexcept
{
    // Without the session held, this can change before the caller acts on it; pasteRack therefore
    // asks again inside its own block.
    return rackClipboard != nullptr;
}

} // namespace orrery
