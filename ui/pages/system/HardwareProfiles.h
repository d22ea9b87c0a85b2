#pragma once
// Hardware controller profiles: the controller numbers that common keyboards and control
// surfaces send from their knobs and faders, and the sound targets of a part they map onto.
#include "engine/multi/LearnTable.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace orrery::ui {

struct Profile {
    const char* group;         // maker heading of the profile menu
    const char* name;          // shown in the menu and the status text
    std::vector<int> ccs;      // one controller number per control, in control order
    std::vector<int> targets;  // kTargets rows, one per control; empty: control i takes row i mod 16
    int mpeBendRange = 0;      // above 0: an MPE controller, and the bend range APPLY PROFILE sets
};

// One sound target of a part: kind 0 is a patch-level parameter at `offset`, kind k >= 1 the
// parameter `offset` of layer k - 1.
struct ProfileTarget {
    int kind;
    int offset;
    const char* name;
};

inline constexpr int kNumProfileTargets = 16;
extern const ProfileTarget kTargets[kNumProfileTargets];

// The 35 profiles, built on first use.
const std::vector<Profile>& profiles();

// `count` consecutive controller numbers from `first`; `a` followed by `b`.
std::vector<int> ccRange(int first, int count);
std::vector<int> concat(std::vector<int> a, const std::vector<int>& b);

// The flat index of target row `row` in part `part`.
int targetParam(int part, int row);

// The flat index each control of the profile drives in part `part`.
std::vector<int> profileParams(const Profile& profile, int part);

// The active mappings that applying `ccs` onto `params` replaces, in table order: those that
// collide with a control (the same controller on any channel, or the same parameter) without
// being exactly that control's full-range mapping already.
std::vector<LearnEntry> mappingsReplacedBy(const std::vector<LearnEntry>& active, const std::vector<int>& ccs,
                                           const std::vector<int>& params);

// "CC 21 Part 1 Tone, CC 22 ...": the first `limit` mappings (all when 0), then " and N more".
juce::String describeMappings(const std::vector<LearnEntry>& list, int limit);

} // namespace orrery::ui
