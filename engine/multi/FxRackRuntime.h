#pragma once
// A rack of four effect slots run in series on the audio thread.
//
// In:   the rack's 40 parameter values (per slot: type as a registry index, bypass, then the
//       unit's eight plain values), optional per-parameter modulation in normalised units, the
//       transport.
// Out:  the stereo pair, processed in place.
// Threads: FxManager (message thread) fills the slots by atomic exchange; process() (audio
//       thread) only loads them. A slot pointer is loaded once per slot per call, so the unit
//       seen stays valid for the rest of the block: the manager frees a retired unit only after
//       the block that could have loaded it has finished.
#include "fx/FxUnit.h"

#include <atomic>
#include <memory>

namespace orrery {

inline constexpr int kRackSlots = 4;
inline constexpr int kSlotValues = 10;          // type, bypass, 8 unit parameters
inline constexpr int kRackValues = kRackSlots * kSlotValues;
inline constexpr int kRackModValues = kRackSlots * fx::kMaxFxParams;  // mod[8 * slot + param]

// What an effect slot points to: a unit and the registry index it was made for. Created once and
// never changed; owned by the slot, then by a retired list, then deleted (by FxManager for the
// instrument's racks, by FxRackProcessor for the FX Rack's slots).
struct FxUnitHolder {
    std::unique_ptr<fx::FxUnit> unit;
    int typeIndex = 0;
};

// One slot: null when empty. Loads and the manager's exchange are sequentially consistent,
// which together with the engine's `processing` flag lets the manager free a unit at once when
// no block is running.
struct FxSlotRuntime {
    std::atomic<FxUnitHolder*> holder { nullptr };
};

struct FxRackRuntime {
    FxSlotRuntime slots[kRackSlots];

    // Runs every slot whose type is 1 or more, that is not bypassed (bypass < 0.5) and whose
    // holder matches the type, in slot order and in place. `mod` may be null (no modulation).
    // Audio thread; allocates nothing, takes no lock.
    void process(float* left, float* right, int numSamples, const float* params, const float* mod,
                 const fx::FxContext& context) noexcept;

    // True when at least one slot's type value (truncated) is above 0: the rack has work to do.
    static bool anySlotInUse(const float* params) noexcept;

    // A modulation amount (normalised units) applied to an effect parameter through its skew:
    // normalise, add, clamp to 0..1, map back; whole choices for choice parameters. An empty
    // range returns the value unchanged.
    static float modulateFxParam(const fx::FxParamInfo& p, float value, float mod) noexcept;
};

} // namespace orrery
