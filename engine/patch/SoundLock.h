#pragma once
// The patch lock: eight groups of a part's parameters that applying a patch leaves as they are.
// The processor owns one, the editor sets it, the plug-in state saves it. The protected ranges
// are part offsets (0 .. kPatchParamEnd - 1); layer ranges hold in each of the four layers.
// The layer switches, the pitch and level controls of each layer and the patch-level controls
// are never protected: they always come from the applied patch.
#include "params/ParamIndex.h"

namespace orrery {

struct SoundLock {
    bool src = false;     // oscillator, sample and noise settings of every layer, and its sources
    bool filt = false;    // both filters of every layer, routing and balance
    bool env = false;     // the amp, filter and mod envelopes of every layer
    bool lfo = false;     // the two LFOs of every layer
    bool fx = false;      // the six part racks
    bool arp = false;     // the arpeggiator
    bool mod = false;     // the modulation matrix
    bool vortex = false;  // the Vortex

    // True when a set flag protects this part offset.
    constexpr bool protects(int offset) const noexcept
    {
        if (offset < 0 || offset >= kPatchParamEnd)
            return false;
        if (offset < kPatchParamBase) {
            const int m = offset % kParamsPerLayer;
            return (src && m >= 3 && m <= 87) || (filt && m >= 103 && m <= 120)
                || (env && m >= 121 && m <= 312) || (lfo && m >= 313 && m <= 332);
        }
        if (offset < kModMatrixBase)
            return false;
        if (offset < kFxRackBase)
            return mod;
        if (offset < kArpBase)
            return fx;
        if (offset < kVortexBase)
            return arp;
        return vortex;
    }
};

// The flags by the names the plug-in state stores them under, in their stored order.
struct SoundLockFlag {
    const char* name;
    bool SoundLock::*flag;
};

inline constexpr SoundLockFlag kSoundLockFlags[] = {
    { "src", &SoundLock::src }, { "filt", &SoundLock::filt }, { "env", &SoundLock::env },
    { "lfo", &SoundLock::lfo }, { "fx", &SoundLock::fx },     { "arp", &SoundLock::arp },
    { "mod", &SoundLock::mod }, { "vortex", &SoundLock::vortex },
};

} // namespace orrery
