#pragma once
// Which mapped controllers stop something the instrument listens to. A controller that a
// MIDI-learn entry matches sets its parameter and never reaches a part, so mapping the sustain
// pedal, the mod wheel, a patch's "CC A".."CC D" source or MPE slide silently switches that off.
#include "params/ParamStore.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace orrery::ui {

struct Profile;

// One item per (controller, channel) source that stops something, joined by "; ": "CC 64 stops
// Sustain", "CC 1 on channel 2 stops Mod Wheel and the Split crossfade and CC A (Part 3)".
// Channel 0 means any channel. Empty when no source stops anything.
juce::String describeStoppedSources(std::vector<std::pair<int, int>> sources, const ParamStore& store, bool mpe);

// The SYSTEM page's warning: "Mapped CCs don't reach the parts: ..." for the mapped sources, then
// "APPLY PROFILE would add: ..." for the controllers of `profile` (null: none selected) that no
// mapping on any channel holds yet. An MPE profile switches MPE on when applied, so what it would
// add is judged with MPE on; the mapped sources with `mpe` as it is.
juce::String ccStopWarningText(const std::vector<std::pair<int, int>>& mapped, const Profile* profile,
                               const ParamStore& store, bool mpe);

} // namespace orrery::ui
