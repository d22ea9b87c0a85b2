#pragma once
// The eleven effect racks as the editor numbers them, and the colours all the effect pages share.
//
//   0..3  layer racks A..D of the edited part     4  its patch Aux rack     5  its patch Common rack
//   6..9  multi Aux racks 1..4                   10  the Master rack
//
// A rack has 4 slots of 10 fields: 0 FX Type (an effect-registry index, below 1 empty), 1 Bypass,
// 2..9 the unit's raw parameter values. The part racks are found at every call from the
// processor's edited part, so whatever holds a rack number follows part changes.
#include <juce_graphics/juce_graphics.h>

namespace orrery::ui {

struct UiContext;

inline constexpr int kNumEditorRacks = 11;
inline constexpr int kFirstMultiRack = 6;
inline constexpr int kMasterRack = 10;

// Flat index of field `field` (0..9) of slot `slot` (0..3) of `rack` (clamped to 0..10).
int rackFieldIndex(const UiContext& ctx, int rack, int slot, int field);

// The stored value of a rack field.
float rackFieldValue(const UiContext& ctx, int rack, int slot, int field);

// The effect type a slot holds: the nearest integer of its FX Type value.
int slotType(const UiContext& ctx, int rack, int slot);

// How many of the rack's four slots hold a unit (FX Type 1 or more).
int usedSlots(const UiContext& ctx, int rack);

// "Part 1  Layer B" for the part racks, "Multi Aux 2" and "Master" for the multi racks.
juce::String rackName(int rack, int part);

juce::Colour rackColour(int rack);

// The colour of an effect category by its exact name; text-dim for any other name.
juce::Colour categoryColour(const char* category);

} // namespace orrery::ui
