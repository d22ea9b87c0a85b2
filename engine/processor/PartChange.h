#pragma once
// A change of one part's sound as the arrival order keeps it (ArrivalOrder): what goes in, where,
// under which patch lock, on what condition, and what the user is told when it applied once and
// cannot apply again after a change that arrived before it. A plain value, applied again as
// often as changes that arrived before it apply late; never a function of the processor's.
//
// Beside it, the sound of a part as a change leaves it (PartSound) and the edits the user made
// on top (PartEdits): what a change applied again gives back once it is in.
#include "engine/patch/PatchData.h"
#include "engine/patch/SoundLock.h"
#include "engine/voice/Voice.h"  // kLayerZones
#include "params/ParamIndex.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orrery {

struct PartChange {
    // The patch that goes in; none: the initial patch ("Init Patch"), the part reset.
    std::optional<PatchData> patch;
    // The part; none: the part the session edits.
    std::optional<int> part;
    // The patch lock it applies under; none: the session's.
    std::optional<SoundLock> lock;
    // For a part or lock left to the session: a host's program change goes where the session a
    // restored state leaves edits, under that state's lock, so it follows a restore that arrived
    // before it and applies after it. Otherwise (an editor action) both are fixed as the change
    // first applies: the part the user acted on, the lock it went in under.
    bool followsSession = false;
    // Applies only while the part still plays this load (Session::partLoads): an import, a
    // variation, a revert, asked for what the part played then.
    std::optional<std::uint64_t> onlyFrom;
    // The status line's words when the condition above no longer holds once a change that
    // arrived before it has applied: "Not reverted: Part 3 changed while its saved patch was read".
    juce::String ifChanged;
};

// A part's sound in the engine: every value of its block of the store (the patch and its mix)
// and the source each layer zone asks for.
struct PartSound {
    std::vector<float> values;  // kParamsPerPart, or empty when not read
    std::array<std::array<std::string, kLayerZones>, kNumLayers> sources;
};

// What the user changed on a part between two sounds of it: the values and sources that differ,
// as the later sound has them.
struct PartEdits {
    struct Source {
        int layer = 0;
        int zone = 0;
        std::string id;
    };
    std::vector<std::pair<int, float>> values;  // (index within the part's block, plain value)
    std::vector<Source> sources;

    bool empty() const noexcept { return values.empty() && sources.empty(); }
};

// The edits that lead from `from` to `to`; none when either was not read.
PartEdits editsBetween(const PartSound& from, const PartSound& to);

} // namespace orrery
