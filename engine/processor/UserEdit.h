#pragma once
// An edit of the user's as the arrival order keeps it (ArrivalOrder): what was set, not how the
// sound differs afterwards, so that it is applied again in its place once a change that arrived
// before it applies late, on the part it was made on, whatever that change did. A knob, a layer
// zone's source, the part shown, the patch lock, the names a save gives a part, the editor's view.
#include "engine/patch/PatchData.h"
#include "engine/patch/SoundLock.h"
#include "params/ParamIndex.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <variant>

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
// zoom, the on-screen keyboard.
struct ViewEdit {
    juce::String page, pageBeforeBrowser;
    float zoom = 1.0f;
    bool keyboardVisible = false;
};

using UserEdit = std::variant<ValueEdit, SourceEdit, ShownPartEdit, LockEdit, NameEdit, ViewEdit>;

// The part an edit changes, -1 for one of the whole session (the part shown, the lock, the view,
// a value outside the parts' blocks).
inline int editedPartOf(const UserEdit& edit)
{
    if (const auto* v = std::get_if<ValueEdit>(&edit))
        return v->index >= 0 && v->index < kNumParts * kParamsPerPart ? v->index / kParamsPerPart : -1;
    if (const auto* s = std::get_if<SourceEdit>(&edit))
        return s->part;
    if (const auto* n = std::get_if<NameEdit>(&edit))
        return n->part;
    return -1;
}

} // namespace orrery
