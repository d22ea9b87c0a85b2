#pragma once
// A change of one part's sound as the arrival order keeps it (ArrivalOrder): what goes in, where,
// under which patch lock, on what condition, and the words the user reads when it cannot apply in
// its turn. A plain value, applied again as often as changes that arrived before it apply late;
// never a function of the processor's.
#include "engine/patch/PatchData.h"
#include "engine/patch/SoundLock.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orrery {

struct PartChange {
    // The patch that goes in; none: the initial patch ("Init Patch"), the part reset.
    std::optional<PatchData> patch;
    // The part; none: the part the session edits where the change stands in the order (a host's
    // program change). An editor action names the part shown when the user acted.
    std::optional<int> part;
    // The patch lock it applies under; none: the session's where the change stands in the order.
    std::optional<SoundLock> lock;
    // Applies only while the part still plays this load (Session::partLoads): an import, a
    // variation, a revert, asked for what the part played then.
    std::optional<std::uint64_t> onlyFrom;
    // How the user's words name this change when, applying late, it replaced a part that a later
    // action had been asked for: "a program change".
    juce::String what { "a patch load" };
    // The user's words for it, put together by the functions below: what it does ("varied") and
    // the work under way as it applied ("while \"Pad (Subtle Variation)\" was written").
    juce::String action { "loaded" };
    juce::String during;

    // The part played another load when this one came to apply: "Not reverted: Part 3 changed
    // while its saved patch was read".
    juce::String changedWords(int partIndex) const;
    // `cause`, a change that arrived before this one and applied after it, replaced the part this
    // one was asked for: "Not varied: a restore replaced Part 3 while ...".
    juce::String replacedWords(const juce::String& cause, int partIndex) const;
    // It could not take its place: `waiting` changes wait already for one that arrived before
    // them and still reads its files.
    juce::String waitingWords(int partIndex, std::size_t waiting) const;
    // It did not apply in its turn at first, and does once `cause`, a change that arrived before it
    // and applied after it, gave the part back the load it names: "Varied after all: a restore put
    // back what Part 3 played".
    juce::String afterAllWords(const juce::String& cause, int partIndex) const;
};

} // namespace orrery
