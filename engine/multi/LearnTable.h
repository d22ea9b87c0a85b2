#pragma once
// The message thread's side of the MIDI-learn table: plain copies of its entries, and the one way
// a list of mappings is written back (the processor's MIDI-learn edits, which the editor's
// controls and the SYSTEM page make).
//
// The audio thread matches controllers against the table while it is edited, and writes an
// entry itself when it learns one; there is no lock. Writing a list therefore never empties the
// table first: the layout the list asks for (its mappings from the first entry on, in order, one
// entry per parameter) is worked out aside, and only the entries that differ are rewritten, in
// ascending order, each by the entry protocol (cc -1 first, the controller number last). Moves
// go toward lower entries, so a mapping is written at its new place before its old place is
// freed, and a mapped controller never slips through to the parts while the page edits.
#include "engine/multi/MidiMapping.h"

#include <array>
#include <optional>
#include <vector>

namespace orrery {

class Multi;

// A copy of one entry (the table's own fields are atomics).
struct LearnEntry {
    int cc = -1;
    int channel = 0;
    int param = -1;
    float min = 0.0f;
    float max = 1.0f;

    bool active() const { return cc >= 0 && param >= 0; }
    // Same controller, channel and parameter, bounds within a millionth.
    bool sameAs(const LearnEntry& other) const;
};

using LearnLayout = std::array<LearnEntry, kNumMidiMappings>;

// Every entry of the table, read field by field with atomic loads.
LearnLayout readLearnTable(const Multi& multi);

// The active entries in table order.
std::vector<LearnEntry> activeMappings(const Multi& multi);
std::vector<LearnEntry> activeEntries(const LearnLayout& table);

// Where a list of mappings lands in an empty table: each goes into the entry that already holds
// its parameter, else the first free entry, else nowhere (the table is full).
LearnLayout placeMappings(const std::vector<LearnEntry>& mappings);

// Makes the table hold `mappings` as placeMappings lays them out, rewriting only entries that
// differ. An entry the audio thread has learned since `before` was read is left alone when the
// new layout would only have freed it.
void writeMappings(Multi& multi, const std::vector<LearnEntry>& mappings, const LearnLayout& before);
void writeMappings(Multi& multi, const std::vector<LearnEntry>& mappings);

// One mapping edited in place, the other entries left where they are: the entry that maps
// `before`'s parameter (none: nothing) freed, then `after` (none: nothing) written into the entry
// that maps its parameter, else the entry `before` freed, else the first free entry. False when
// `after` found no entry (the table is full).
bool replaceMapping(Multi& multi, const std::optional<LearnEntry>& before, const std::optional<LearnEntry>& after);

} // namespace orrery
