#pragma once
// What the processor keeps beside the engine for the editor and the saved state: the record of
// each part's patch, the patch lock, the part the editor edits, the editor's view and the multi's
// name and file. A plain value type: the processor holds its own members of these names (the
// message thread's); a copy of this type is what a save reads and what a host thread's restore or
// program change hands to the message thread.
#include "engine/patch/PatchData.h"
#include "engine/patch/SoundLock.h"
#include "params/ParamIndex.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace orrery {

struct Session {
    std::array<PatchData, kNumParts> partRecords;
    SoundLock soundLock;
    int editedPart = 0;
    juce::String pageName { "MAIN" };
    juce::String pageBeforeBrowser;
    juce::String multiName { "New Multi" };
    // The file the multi was loaded from or saved to; for a restored multi, the one its state
    // names (none when the state names none).
    juce::File multiFile;
    bool keyboardVisible = false;
    float zoom = 1.0f;
    // Which load each part's sound and record came from (a patch, a multi, a restored state, a new
    // multi): a number no other load has (a load applied again after a change that arrived before
    // it keeps its own). A save reads it with the sound and names the result only while it has not
    // moved.
    std::array<std::uint64_t, kNumParts> partLoads {};
    // The change of the whole multi the session plays (a restored state, a multi load, a new
    // multi), numbered as loads are; a load into one part leaves it. A multi save names the
    // session after its file only while this has not moved.
    std::uint64_t multiLoad = 0;
};

} // namespace orrery
