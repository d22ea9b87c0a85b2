#pragma once
// The current plain value of every parameter: one float per flat index.
//
// In:   writes from the host's threads (its automation, as it arrives, the audio thread among
//       them), the audio thread (MIDI-learn values) and the message thread (editor edits, patch
//       and multi loading, resets).
// Out:  `values`, read directly by index on every thread (writable only through a writable
//       store: a const store's values are const), and `changeCount`, which readers compare with
//       the value they saw last to learn that a value changed.
// Threads: no lock. Each element is one aligned float written with a single store, so a reader
//       sees the old or the new value; a multi-element update (a patch load) is not atomic as a
//       whole. set() allocates nothing and takes no lock once the parameter table exists.
#include "params/ParamIndex.h"

#include <atomic>
#include <concepts>
#include <memory>

namespace orrery {

class ParamStore {
public:
    // Every value starts at zero; the engine's start-up calls resetRange(0, kNumParams).
    ParamStore();
    ParamStore(const ParamStore&) = delete;
    ParamStore& operator=(const ParamStore&) = delete;

    // Stores one value by its definition's rules:
    //  - an index outside 0..20796 is ignored (the counter does not move);
    //  - a raw effect-slot value (kind FxValue) is stored unchanged, unless it is not finite:
    //    then it is ignored and the old value stays;
    //  - any other value: non-finite -> default, clamped to the range, rounded half away from
    //    zero unless the kind keeps fractions.
    // Counts one change when it stores.
    void set(int index, float value) noexcept;

    // Writes every definition's default into first <= i < end (clamped to the flat range) and
    // counts one change, also for an empty range.
    void resetRange(int first, int end) noexcept;

    // The flat array of values; its constness is the store's.
    class Values {
    public:
        explicit Values(float* array) noexcept : first(array) {}
        Values(const Values&) = delete;
        Values& operator=(const Values&) = delete;
        template <std::integral Index>
        float& operator[](Index i) noexcept
        {
            return first[i];
        }
        template <std::integral Index>
        const float& operator[](Index i) const noexcept
        {
            return first[i];
        }
        float* data() noexcept { return first; }
        const float* data() const noexcept { return first; }

    private:
        float* const first;
    };

    // Value `index` read through an atomic view, as another thread may write it meanwhile
    // (ParamRead.h).
    float load(int index) const noexcept { return std::atomic_ref<float>(storage[index]).load(std::memory_order_relaxed); }

private:
    std::unique_ptr<float[]> storage;  // declared first: `values` points into it

public:
    Values values;                        // values[i] is the plain value of flat index i
    std::atomic<int> changeCount { 0 };   // +1 per stored set() and per resetRange()
};

} // namespace orrery
