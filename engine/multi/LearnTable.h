#pragma once
// The MIDI-learn table: up to 128 mappings of a controller (on one channel or any) onto the
// normalised range min..max of one parameter, which the audio thread matches every controller
// against; and the ways a list of mappings is laid out in it.
//
// In:   whole layouts from the other threads (a restore, the processor's MIDI-learn edits, which
//       the editor's controls and the SYSTEM page make), one at a time; the audio thread's block
//       counter and `processing` flag.
// Out:  the layout the audio thread reads, published whole through one atomic pointer: a block
//       sees the table as it stood before a change or after it, never an entry half rewritten
//       nor a table half emptied, so a controller mapped on both sides of a restore never slips
//       through to the parts meanwhile. The layout a change replaces is freed once no block can
//       still hold it: once the block counter has moved on from the exchange, or at once when no
//       block runs.
// Threads: read, publish, edit and the free functions on any thread but the audio thread, under
//       a lock of the table's own; live on the audio thread, with no lock and no allocation. The
//       audio thread never writes the table: a controller it learns plays from aside until the
//       processor has taken it over as the user's edit (Multi::applyMidiLearn).
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace orrery {

class Multi;

inline constexpr int kNumMidiMappings = 128;

// One entry: cc -1 marks a free one.
struct LearnEntry {
    int cc = -1;         // 0..127
    int channel = 0;     // 0 any, else 1..16
    int param = -1;      // flat parameter index
    float min = 0.0f;    // controller 0 maps here; min > max inverts
    float max = 1.0f;    // controller 127 maps here

    bool active() const noexcept { return cc >= 0 && param >= 0; }
    // True when a move of `controller` on `channel` (1..16) sets this entry's parameter.
    bool drives(int controller, int midiChannel) const noexcept;
    // The plain value a move of the controller to `value` (0..127) sets the parameter to.
    float plainFor(int value) const noexcept;
    bool operator==(const LearnEntry&) const = default;
    // Same controller, channel and parameter, bounds within a millionth.
    bool sameAs(const LearnEntry& other) const noexcept;
};

using LearnLayout = std::array<LearnEntry, kNumMidiMappings>;

class LearnTable {
public:
    LearnTable(const std::atomic<std::uint64_t>& blockCounter, const std::atomic<bool>& processing);
    ~LearnTable();
    LearnTable(const LearnTable&) = delete;
    LearnTable& operator=(const LearnTable&) = delete;

    // A copy of the layout as it stands.
    LearnLayout read() const;
    // `layout` becomes the table.
    void publish(const LearnLayout& layout);
    // `change(layout)` on a copy of the layout as it stands, which becomes the table unless the
    // layout is left as it was; no other change comes between the reading and the publishing.
    // What `change` returns.
    template <typename Change>
    auto edit(Change&& change)
    {
        const std::lock_guard<std::mutex> hold(lock);
        LearnLayout layout = *current.load(std::memory_order_acquire);
        auto result = std::forward<Change>(change)(layout);
        publishHeld(layout);
        return result;
    }
    // The replaced layouts no block can hold any more freed (the message thread's passes).
    void collectGarbage();
    std::size_t retiredCount() const;

    // Audio thread: the table as it stands, valid until the end of the block that read it. Read
    // in the one order of the block's `processing` store and the writers' exchange and checks
    // (all sequentially consistent): a writer that exchanged the table after this read sees the
    // block running, or the counter moved on from it.
    const LearnLayout& live() const noexcept { return *current.load(std::memory_order_seq_cst); }

private:
    void publishHeld(const LearnLayout& layout);  // inside `lock`
    void collectHeld();                          // inside `lock`

    struct Retired {
        const LearnLayout* layout = nullptr;
        std::uint64_t stamp = 0;  // the block counter read right after the exchange
    };
    const std::atomic<std::uint64_t>& blocks;
    const std::atomic<bool>& processing;
    std::atomic<const LearnLayout*> current;
    mutable std::mutex lock;  // the writers and the copies; never the audio thread
    std::vector<Retired> retired;
};

// The entry `param` is learned or placed into in `table`: the one that maps it, else the first
// free one; -1 when the table is full. No allocation, no lock (the audio thread asks it too).
int learnTarget(const LearnLayout& table, int param) noexcept;

// The table's layout as it stands.
LearnLayout readLearnTable(const Multi& multi);

// The active entries in table order.
std::vector<LearnEntry> activeMappings(const Multi& multi);
std::vector<LearnEntry> activeEntries(const LearnLayout& table);

// Where a list of mappings lands in an empty table: each goes into the entry that already holds
// its parameter, else the first free entry, else nowhere (the table is full).
LearnLayout placeMappings(const std::vector<LearnEntry>& mappings);

// Makes the table hold `mappings` as placeMappings lays them out.
void writeMappings(Multi& multi, const std::vector<LearnEntry>& mappings);

// One mapping edited in place, the other entries left where they are: the entry that maps
// `before`'s parameter (none: nothing) freed, then `after` (none: nothing) written into the entry
// that maps its parameter, else the entry `before` freed, else the first free entry. False when
// `after` found no entry (the table is full).
bool replaceMapping(LearnLayout& table, const std::optional<LearnEntry>& before, const std::optional<LearnEntry>& after);
bool replaceMapping(Multi& multi, const std::optional<LearnEntry>& before, const std::optional<LearnEntry>& after);

} // namespace orrery
