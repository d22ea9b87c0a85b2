#include "engine/multi/LearnTable.h"

#include "engine/multi/Multi.h"

#include <cmath>

namespace orrery {

namespace {

constexpr float kBoundTolerance = 0.000001f;

bool sameBound(float a, float b)
{
    return std::abs(a - b) <= kBoundTolerance;
}

LearnEntry load(const MidiMapping& m)
{
    LearnEntry e;
    e.cc = m.cc.load(std::memory_order_acquire);
    e.channel = m.channel.load(std::memory_order_acquire);
    e.param = m.paramIndex.load(std::memory_order_acquire);
    e.min = m.min.load(std::memory_order_acquire);
    e.max = m.max.load(std::memory_order_acquire);
    return e;
}

// Identical as far as the audio thread can tell; a free entry equals any other free entry.
bool sameEntry(const LearnEntry& a, const LearnEntry& b)
{
    if (!a.active() || !b.active())
        return a.active() == b.active();
    return a.sameAs(b);
}

void store(MidiMapping& m, const LearnEntry& e)
{
    m.cc.store(-1, std::memory_order_release);
    m.channel.store(e.channel, std::memory_order_release);
    m.paramIndex.store(e.param, std::memory_order_release);
    m.min.store(e.min, std::memory_order_release);
    m.max.store(e.max, std::memory_order_release);
    m.cc.store(e.cc, std::memory_order_release);
}

void clear(MidiMapping& m)
{
    m.paramIndex.store(-1, std::memory_order_release);
    m.cc.store(-1, std::memory_order_release);
}

} // namespace

bool LearnEntry::sameAs(const LearnEntry& other) const
{
    return cc == other.cc && channel == other.channel && param == other.param && sameBound(min, other.min)
           && sameBound(max, other.max);
}

LearnLayout readLearnTable(const Multi& multi)
{
    LearnLayout table;
    for (int i = 0; i < kNumMidiMappings; ++i)
        table[static_cast<std::size_t>(i)] = load(multi.midiLearn[i]);
    return table;
}

std::vector<LearnEntry> activeMappings(const Multi& multi)
{
    std::vector<LearnEntry> list;
    for (const MidiMapping& m : multi.midiLearn) {
        if (m.cc.load(std::memory_order_acquire) < 0 || m.paramIndex.load(std::memory_order_acquire) < 0)
            continue;
        const LearnEntry e = load(m);
        if (e.active())
            list.push_back(e);
    }
    return list;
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
    for (const LearnEntry& m : mappings) {
        LearnEntry* target = nullptr;
        for (LearnEntry& e : table)
            if (e.cc >= 0 && e.param == m.param) {
                target = &e;
                break;
            }
        if (target == nullptr)
            for (LearnEntry& e : table)
                if (e.cc < 0) {
                    target = &e;
                    break;
                }
        if (target != nullptr)
            *target = m;
    }
    return table;
}

void writeMappings(Multi& multi, const std::vector<LearnEntry>& mappings, const LearnLayout& before)
{
    const LearnLayout wanted = placeMappings(mappings);
    // Placed entries first, lowest first: every move goes down the table, so its new place is
    // written before its old place is overwritten or freed.
    for (int i = 0; i < kNumMidiMappings; ++i) {
        const LearnEntry& want = wanted[static_cast<std::size_t>(i)];
        if (want.active() && !sameEntry(load(multi.midiLearn[i]), want))
            store(multi.midiLearn[i], want);
    }
    for (int i = 0; i < kNumMidiMappings; ++i) {
        if (wanted[static_cast<std::size_t>(i)].active())
            continue;
        const LearnEntry now = load(multi.midiLearn[i]);
        // Learned by the audio thread after `before` was read: not ours to free.
        if (now.active() && sameEntry(now, before[static_cast<std::size_t>(i)]))
            clear(multi.midiLearn[i]);
        else if (!now.active() && (now.cc >= 0 || now.param >= 0))
            clear(multi.midiLearn[i]);
    }
}

bool replaceMapping(Multi& multi, const std::optional<LearnEntry>& before, const std::optional<LearnEntry>& after)
{
    int freed = -1;
    if (before && before->param >= 0)
        for (int i = 0; i < kNumMidiMappings; ++i)
            if (multi.midiLearn[i].paramIndex.load(std::memory_order_acquire) == before->param) {
                clear(multi.midiLearn[i]);
                if (freed < 0)
                    freed = i;
            }
    if (!after || !after->active())
        return true;
    int target = -1;
    for (int i = 0; i < kNumMidiMappings && target < 0; ++i)
        if (load(multi.midiLearn[i]).active() && multi.midiLearn[i].paramIndex.load(std::memory_order_acquire) == after->param)
            target = i;
    if (target < 0)
        target = freed;
    for (int i = 0; i < kNumMidiMappings && target < 0; ++i)
        if (multi.midiLearn[i].cc.load(std::memory_order_acquire) < 0)
            target = i;
    if (target < 0)
        return false;
    store(multi.midiLearn[target], *after);
    return true;
}

void writeMappings(Multi& multi, const std::vector<LearnEntry>& mappings)
{
    writeMappings(multi, mappings, readLearnTable(multi));
}

} // namespace orrery
