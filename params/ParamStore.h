#pragma once
// The current plain value of every parameter: one float per flat index.
//
// In:   writes from the audio thread (host automation at the start of a block, MIDI-learn
//       values) and the message thread (editor edits, patch and multi loading, resets).
// Out:  `values`, read directly by index on every thread, and `changeCount`, which readers
//       compare with the value they saw last to learn that something was written.
// Threads: no lock. Each element is one aligned float written with a single store, so a reader
//       sees the old or the new value; a multi-element update (a patch load) is not atomic as a
//       whole. set() allocates nothing and takes no lock once the parameter table exists.
#include "params/ParamIndex.h"

#include <atomic>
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

private:
    std::unique_ptr<float[]> storage;  // declared first: `values` points into it

public:
    float* const values;                  // values[i] is the plain value of flat index i
    std::atomic<int> changeCount { 0 };   // +1 per stored set() and per resetRange()
};

} // namespace orrery
