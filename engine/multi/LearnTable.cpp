/*
 * Keeps the table that maps MIDI controllers to parameters and replaces it as a whole whenever it
 * changes. A writer prepares a complete layout, exchanges the current pointer under the lock and
 * retires the old layout, which is deleted once no running block can hold it. The free functions
 * work on plain copies of a layout, deciding which entry a mapping goes into, and reach the shared
 * table only through read, publish and edit.
 */
#include "engine/multi/LearnTable.h"

#include "engine/multi/Multi.h"
#include "params/ParamIndex.h"
#include "params/ParamLayout.h"

#include <algorithm>
#include <cmath>

namespace orrery {

namespace {

constexpr float kBoundTolerance = 0.000001f;

bool sameBound(float a, float b) noexcept
{
    return std::abs(a - b) <= kBoundTolerance;
}

} // namespace

bool LearnEntry::sameAs(const LearnEntry& other) const noexcept
{
    return cc == other.cc && channel == other.channel && param == other.param && sameBound(min, other.min)
           && sameBound(max, other.max);
}

// The range check on param also protects plainFor, which looks the parameter up without checking
// it.
bool LearnEntry::drives(int controller, int midiChannel) const noexcept
{
    return cc == controller && (channel == 0 || channel == midiChannel) && param >= 0 && param < kNumParams;
}

float LearnEntry::plainFor(int value) const noexcept
{
    // With min 0.25 and max 0.75, value 0 gives 0.25 and 127 gives 0.75; with min 1 and max 0,
    // value 127 gives 0. The clamp keeps bounds outside 0..1 from leaving the normalised range.
    const float x = std::clamp(min + (max - min) * (static_cast<float>(value) / 127.0f), 0.0f, 1.0f);
    return ParamLayout::get().def(param).fromNormalised(x);
}

LearnTable::LearnTable(const std::atomic<std::uint64_t>& blockCounter, const std::atomic<bool>& processingFlag)
    : blocks(blockCounter), processing(processingFlag), current(new LearnLayout {})
{
}

LearnTable::~LearnTable()
{
    // Audio has stopped: everything goes at once.
    for (const Retired& r : retired)
        delete r.layout;
    delete current.load();
}

LearnLayout LearnTable::read() const
{
    // The lock also keeps the layout alive during the copy, since replaced layouts are deleted
    // only under it.
    const std::lock_guard<std::mutex> hold(lock);
    return *current.load(std::memory_order_acquire);
}

void LearnTable::publish(const LearnLayout& layout)
{
    const std::lock_guard<std::mutex> hold(lock);
    publishHeld(layout);
}

void LearnTable::publishHeld(const LearnLayout& layout)
{
    // An exact comparison, unlike sameAs, so even a tiny change of a bound is published.
    if (layout == *current.load(std::memory_order_acquire))
        return;  // the table the audio thread reads already
    const LearnLayout* old = current.exchange(new LearnLayout(layout), std::memory_order_seq_cst);
    // Only a block that was running at the exchange can still hold the old layout.
    retired.push_back({ old, blocks.load(std::memory_order_seq_cst) });
    // Collecting on each change as well keeps the retired list short when edits come in quick
    // succession.
    collectHeld();
}

void LearnTable::collectGarbage()
{
    const std::lock_guard<std::mutex> hold(lock);
    collectHeld();
}

void LearnTable::collectHeld()
{
    const std::uint64_t counter = blocks.load(std::memory_order_seq_cst);
    const bool running = processing.load(std::memory_order_seq_cst);
    std::erase_if(retired, [&](const Retired& r) {
        // An equal stamp during a running block means that block may have loaded the layout before
        // the exchange.
        if (running && r.stamp == counter)
            return false;
        delete r.layout;
        return true;
    });
}

std::size_t LearnTable::retiredCount() const
{
    const std::lock_guard<std::mutex> hold(lock);
    return retired.size();
}

// The first pass covers the whole table before a free entry is considered, so a parameter already
// mapped at entry 9 is found there even when entry 2 is free.
int learnTarget(const LearnLayout& table, int param) noexcept
{
    for (int i = 0; i < kNumMidiMappings; ++i)
        if (table[static_cast<std::size_t>(i)].active() && table[static_cast<std::size_t>(i)].param == param)
            return i;
    for (int i = 0; i < kNumMidiMappings; ++i)
        if (table[static_cast<std::size_t>(i)].cc < 0)
            return i;
    return -1;
}

LearnLayout readLearnTable(const Multi& multi)
{
    return multi.midiLearn.read();
}

std::vector<LearnEntry> activeMappings(const Multi& multi)
{
    return activeEntries(readLearnTable(multi));
}

std::vector<LearnEntry> activeEntries(const LearnLayout& table)
{
    std::vector<LearnEntry> list;
    for (const LearnEntry& e : table)
        if (e.active())
            list.push_back(e);
    return list;
}

LearnLayout placeMappings(const std::vector<LearnEntry>& mappings)
{
    LearnLayout table;
    // A later mapping of the same parameter overwrites the earlier one in its place: parameters 7,
    // 9, 7 leave the third mapping in entry 0 and the second in entry 1.
    for (const LearnEntry& m : mappings)
        if (const int target = learnTarget(table, m.param); target >= 0)
            table[static_cast<std::size_t>(target)] = m;
    return table;
}

void writeMappings(Multi& multi, const std::vector<LearnEntry>& mappings)
{
    multi.midiLearn.publish(placeMappings(mappings));
}

bool replaceMapping(LearnLayout& table, const std::optional<LearnEntry>& before, const std::optional<LearnEntry>& after)
{
    int freed = -1;
    // Freeing comes before the search for a target, so when both mappings name the same parameter,
    // the new one lands in the entry just freed and keeps its place.
    if (before && before->param >= 0)
        for (int i = 0; i < kNumMidiMappings; ++i)
            if (LearnEntry& e = table[static_cast<std::size_t>(i)]; e.param == before->param) {
                e = LearnEntry {};
                if (freed < 0)
                    freed = i;
            }
    if (!after || !after->active())
        return true;
    int target = -1;
    for (int i = 0; i < kNumMidiMappings && target < 0; ++i)
        if (table[static_cast<std::size_t>(i)].active() && table[static_cast<std::size_t>(i)].param == after->param)
            target = i;
    if (target < 0)
        target = freed;
    if (target < 0)
        target = learnTarget(table, after->param);
    // Reached only when nothing was freed, so a false result leaves the table as it was.
    if (target < 0)
        return false;
    table[static_cast<std::size_t>(target)] = *after;
    return true;
}

bool replaceMapping(Multi& multi, const std::optional<LearnEntry>& before, const std::optional<LearnEntry>& after)
{
    // edit holds the lock from the copy to the publishing, so two edits at once cannot overwrite
    // each other's result.
    return multi.midiLearn.edit([&](LearnLayout& table) { return replaceMapping(table, before, after); });
}

} // namespace orrery
