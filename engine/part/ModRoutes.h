#pragma once
// A part's modulation routes: the 48 matrix slots and the 16 Vortex slots turned into a compact
// list once per part call, then evaluated at two rates.
//
// In:   the part's parameter snapshot (matrix at part offset 1379, Vortex at 2245) and sample
//       rate; per sub-block the part-level source values; per voice chunk the voice's own
//       source values.
// Out:  part routes (patch-level and effect targets) summed into patchMod / fxMod once per
//       sub-block of at most 64 samples; voice routes (layer targets) summed into a voice's
//       modSums once per chunk of at most 32 samples; the modulated patch-level values.
// Threads: audio thread only; fixed capacities, no allocation.
#include "params/ModTargetDef.h"
#include "params/ParamIndex.h"

#include <cstdint>

namespace orrery {

struct Voice;

inline constexpr int kMaxRoutes = 64;         // 48 matrix slots + 16 Vortex slots always fit
inline constexpr int kFirstVortexRouteSlot = 48;
inline constexpr int kPartRouteStep = 64;     // samples between part-route evaluations
inline constexpr int kVoiceRouteStep = 32;    // samples between voice-route evaluations
inline constexpr int kRackModSize = 32;       // modulation values per part rack (4 slots x 8)

struct ModRoute {
    std::int16_t source = 0;
    std::int16_t morphTo = 0;
    std::int16_t via = 0;
    std::int16_t layer = -1;   // -1: all four layers
    std::int16_t target = -1;  // layer target slot (voice routes); patch offset or rack index (part routes)
    std::int16_t slot = 0;     // 0..47 matrix slot, 48 + k Vortex slot k
    std::uint8_t kind = ModTargetKind::None;
    float depth = 0.0f;
    float smoothing = 0.0f;    // one-pole coefficient per evaluation step; 0 = none
    bool invert = false;
};

// True for the sources whose values run -1..1 (LFOs, keytrack, bends, random family, Vortex X/Y).
bool isBipolarSource(int source) noexcept;

struct ModRoutes {
    ModRoute voiceRoutes[kMaxRoutes] {};
    int numVoiceRoutes = 0;
    ModRoute partRoutes[kMaxRoutes] {};
    int numPartRoutes = 0;

    // Rebuilds both lists from the matrix and the Vortex slots of `snapshot` (the part's values).
    void build(const float* snapshot, double sampleRate) noexcept;

    // Part routes of one sub-block. `sources` are the 46 part-level source values. Clears and
    // fills patchMod[47], fxMod[6][32] and fxModActive[6]; routeValue[64] keeps each route's
    // smoothing state; liveMod[48] receives the slots' current values for the editor, each stored
    // through std::atomic_ref (relaxed) as the editor loads them while this runs.
    // `voiceSources` are the sources of the part's last voice while it is active (else null):
    // voice routes show depth x that value (or the part-level one) in liveMod.
    void evaluatePartRoutes(const float* sources, const float* voiceSources, float* routeValue, float* patchMod,
                            float (*fxMod)[kRackModSize], bool* fxModActive, float* liveMod) const noexcept;

    // Voice routes of one chunk: clears the voice's modSums and sums every voice route into
    // them from the voice's sourceValues, keeping the smoothing state in the voice.
    void evaluateVoiceRoutes(Voice& voice) const noexcept;
};

// The modulated patch-level values: each of the 47 values moved by its summed modulation in
// its parameter's normalised, skewed range, clamped, and rounded for whole-number kinds.
void computePatchValues(const float* snapshot, const float* patchMod, float* patchValues) noexcept;

} // namespace orrery
