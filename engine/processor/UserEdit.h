#pragma once
// An edit of the user's as the arrival order keeps it (ArrivalOrder): what was set, not how the
// sound differs afterwards, so that it is applied again in its place once a change that arrived
// before it applies late, on the part it was made on, whatever that change did. A knob, a layer
// zone's source, the part shown, the patch lock, the names a save gives a part or the multi, the
// editor's view; and the edits whose meaning depends on what is there (a MIDI-learn mapping, a
// host automation slot, a modulation route into the first free slot, a rack's units, a hardware
// controller's move), kept as the operation the user asked for (the message the controller sent)
// and run again on what is there when applied again.
#include "engine/multi/LearnTable.h"
#include "engine/patch/PatchData.h"
#include "engine/patch/SoundLock.h"
#include "params/ParamIndex.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace orrery {

// A value of the store: the flat index and the plain value as the edit set it.
struct ValueEdit {
    int index = 0;
    float value = 0.0f;
};

// A layer zone's source: an index of the process-wide sound-source library, -1 for none.
struct SourceEdit {
    int part = 0, layer = 0, zone = 0;
    int source = -1;
};

// The part the editor shows and edits, and the one it showed before (what a change that arrived
// before this edit and applies after it finds).
struct ShownPartEdit {
    int part = 0;
    int was = 0;
};

// The patch lock, and the lock it replaced (as above).
struct LockEdit {
    SoundLock lock;
    SoundLock was;
};

// The record a save gave a part (its names, library and file), only while the part still plays
// the load the save wrote.
struct NameEdit {
    int part = 0;
    PatchData record;
    std::uint64_t onlyFrom = 0;
};

// The editor's view as the user left it: the page (and the one BROWSER was entered from), the
// zoom, the on-screen keyboard; and which of them the user set, the only ones made again (a page
// chosen while a restore reads its files leaves the restored zoom and keyboard as they come).
struct ViewEdit {
    enum Field : std::uint8_t { pageField = 1, zoomField = 2, keyboardField = 4, allFields = 7 };
    juce::String page, pageBeforeBrowser;
    float zoom = 1.0f;
    bool keyboardVisible = false;
    std::uint8_t fields = allFields;
};

// The name and file a save gave the multi, only while the session still plays the whole change
// (Session::multiLoad) the save wrote.
struct MultiNameEdit {
    juce::String name;
    juce::File file;
    std::uint64_t onlyFrom = 0;
};

// What the user read of an edit whose outcome depends on what is there (a slot, a route, a count)
// as it was made: shared by the kept edit and its copies, so that, made again on what a change that
// arrived before it left, the outcome is told once it differs from what the user last read, and
// then becomes what the user read.
inline std::shared_ptr<int> saidAtClick(int outcome)
{
    return std::make_shared<int>(outcome);
}

// An edit of the MIDI-learn table: `before`'s mapping freed and `after` placed, as the table
// places mappings (a mapping edited, placed, forgotten, or learned from a controller); every
// mapping removed; or a hardware profile applied (replaceMapping, applyControllerProfile).
struct LearnEdit {
    enum class Kind { place, clear, profile };
    Kind kind = Kind::place;
    std::optional<LearnEntry> before, after;
    std::vector<int> ccs, params;
    // A profile: how many of its controls the user last read were mapped (saidAtClick), and the
    // mappings it replaced where it last applied.
    std::shared_ptr<int> said;
    std::shared_ptr<std::vector<LearnEntry>> replaced;
};

// An edit of the host automation slots: `param` into the first free slot unless a slot holds it;
// the first slot that holds `param` unbound; slot `slot` unbound while it holds `param`; every slot
// unbound.
struct AutomationEdit {
    enum class Kind { assign, remove, unbind, clear };
    Kind kind = Kind::assign;
    int param = -1;
    int slot = -1;
    // An assign: the slot the user last read it went to, -1 for none (saidAtClick).
    std::shared_ptr<int> said;
};

// "Modulate with": a route from `source` to `destination` of part `part` in the first slot of the
// part's matrix that is free when it applies.
struct ModRouteEdit {
    int part = 0;
    int source = 0;
    int destination = 0;
    // The matrix slot the user last read the route went to, -1 for a full matrix (saidAtClick).
    std::shared_ptr<int> said;
};

// What MOD's Clear All found in a part's matrix as it cleared it (every field of every slot, in
// index order), the load the part played there and how many slots in use it cleared: filled by the
// Clear All where it applies, again when it is made again, and read by its undo, which puts the
// values back only into that load.
struct ClearedMatrix {
    int part = 0;
    std::vector<float> values;
    std::uint64_t load = 0;
    int used = 0;
};

// MOD's Clear All of a part's matrix, what it found kept in `cleared`; or that Clear All undone,
// what it cleared put back into the matrix it came from.
struct ModMatrixEdit {
    enum class Kind { clear, restore };
    Kind kind = Kind::clear;
    std::shared_ptr<ClearedMatrix> cleared;
    // A clear: how many slots in use the user last read it cleared; a restore: 1 when the user
    // last read that it put the matrix back, 0 when not (saidAtClick).
    std::shared_ptr<int> said;
};

// The rack clipboard (one per instance): the raw values of a rack's four units, and the part whose
// rack they were copied from (-1: a multi rack). A copy fills its own; a paste reads the one the
// latest copy before it filled, which a copy applied again fills anew.
struct RackClipboard {
    std::vector<float> values;
    int fromPart = -1;
};

// An edit of a rack's units (`rackBase`: the flat index of the rack's first field): slot `slot`'s
// unit swapped with its neighbour `direction` away; the rack copied into `clipboard`; `clipboard`
// pasted into the rack as it stands then; every slot emptied.
struct RackEdit {
    enum class Kind { move, copy, paste, clear };
    Kind kind = Kind::move;
    int rackBase = 0;
    int slot = 0;
    int direction = 0;
    std::shared_ptr<RackClipboard> clipboard;
};

// "Delete Point": point `point` of the breakpoint envelope whose first parameter is `envBase`
// taken out, the points after it moving up one and the count one less, on the envelope as it
// stands when it runs (nothing while it has two points, or fewer than point + 1). A double-click
// (insert): a point put in at `time` seconds from the envelope's start with `level`, before the
// first point that ends after that time, the point after it keeping its place in time, on the
// envelope as it stands when it runs (nothing while it has 16 points).
struct EnvelopePointEdit {
    int envBase = 0;
    int point = 0;
    bool insert = false;
    float time = 0.0f;
    float level = 0.0f;
};

// A hardware controller's move as the controller sent it: it sets what the MIDI-learn table maps
// the controller onto where the move stands in the order, on the parts there then. `landed`: the
// parameters it set the last time it applied in its place and their plain values, shared with its
// copies; a part change applying late sets those of its part again, the table there being the same.
struct ControllerEdit {
    int channel = 1;     // 1..16
    int controller = 0;  // 0..127
    int value = 0;       // 0..127
    std::shared_ptr<std::vector<std::pair<int, float>>> landed;
};

using UserEdit = std::variant<ValueEdit, SourceEdit, ShownPartEdit, LockEdit, NameEdit, ViewEdit, MultiNameEdit,
                              LearnEdit, AutomationEdit, ModRouteEdit, RackEdit, EnvelopePointEdit, ModMatrixEdit,
                              ControllerEdit>;

// No part and not the whole session: what a rack copy changes (the clipboard alone), what most
// edits read besides the part they change.
inline constexpr int kNoPart = -2;

// The part whose block holds a flat index, -1 for one outside the parts' blocks.
inline int partOfIndex(int index)
{
    return index >= 0 && index < kNumParts * kParamsPerPart ? index / kParamsPerPart : -1;
}

// The part an edit changes, -1 for one of the whole session (the part shown, the lock, the view,
// the multi's names, a value outside the parts' blocks, a multi rack, the learn table and the
// automation slots).
inline int editedPartOf(const UserEdit& edit)
{
    if (const auto* v = std::get_if<ValueEdit>(&edit))
        return partOfIndex(v->index);
    if (const auto* s = std::get_if<SourceEdit>(&edit))
        return s->part;
    if (const auto* n = std::get_if<NameEdit>(&edit))
        return n->part;
    if (const auto* r = std::get_if<ModRouteEdit>(&edit))
        return r->part;
    if (const auto* r = std::get_if<RackEdit>(&edit))
        return r->kind == RackEdit::Kind::copy ? kNoPart : partOfIndex(r->rackBase);
    if (const auto* p = std::get_if<EnvelopePointEdit>(&edit))
        return partOfIndex(p->envBase);
    if (const auto* m = std::get_if<ModMatrixEdit>(&edit))
        return m->cleared != nullptr ? m->cleared->part : kNoPart;
    return -1;
}

// The part whose sound an edit reads besides the one it changes: a paste, the part its clipboard
// was copied from (-1: a multi rack); a copy, its rack's. kNoPart for the others.
inline int readPartOf(const UserEdit& edit)
{
    if (const auto* r = std::get_if<RackEdit>(&edit)) {
        if (r->kind == RackEdit::Kind::paste && r->clipboard != nullptr)
            return r->clipboard->fromPart;
        if (r->kind == RackEdit::Kind::copy)
            return partOfIndex(r->rackBase);
    }
    return kNoPart;
}

// The edits that change what a restore replaces by reading what is there (the learn table, the
// automation slots, a matrix, a rack, an envelope's points): kept one by one, none replacing
// another, so the editor's bound counts them (ArrivalOrder::kMaxKeptChanges).
inline bool readsWhatIsThere(const UserEdit& edit)
{
    return std::holds_alternative<LearnEdit>(edit) || std::holds_alternative<AutomationEdit>(edit)
           || std::holds_alternative<ModRouteEdit>(edit) || std::holds_alternative<RackEdit>(edit)
           || std::holds_alternative<EnvelopePointEdit>(edit)
           || std::holds_alternative<ModMatrixEdit>(edit);
}

// The user's words for an edit refused since `waiting` changes and edits already wait for one that
// arrived before them and still reads its files: "Not moved: 128 changes already wait ...".
inline juce::String waitingEditWords(const juce::String& action, std::size_t waiting)
{
    return "Not " + action + ": " + juce::String(static_cast<juce::int64>(waiting))
           + " changes already wait for one that arrived before them and still reads its files";
}

} // namespace orrery
