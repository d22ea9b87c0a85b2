/*
 * Turns a part's modulation settings into two compact lists of routes and applies them to the
 * values they target. build() reads the snapshot and lets addRoute() sort each usable slot by its
 * target: layer targets go to the voice list, patch and effect targets to the part list.
 * evaluatePartRoutes() then sums the part list into patchMod, which computePatchValues() takes as
 * input, while evaluateVoiceRoutes() fills one voice's own sums. Evaluation only reads the lists;
 * the smoothing state lives with the caller or the voice under the route's slot number, so one
 * list serves many voices.
 */
#include "engine/part/ModRoutes.h"

#include "engine/voice/Voice.h"
#include "params/ParamLayout.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace orrery {

namespace {

// Fields of one matrix slot.
namespace slotField {
inline constexpr int source = 0, morphTo = 1, via = 2, target = 3, depth = 4, smooth = 5, invert = 6, on = 7;
}

// The Vortex block: on, X, Y, inertia, depth, play motion, path length, then 16 slots of
// (axis, target, amount).
inline constexpr int kVortexOn = kVortexBase + 0;
inline constexpr int kVortexDepth = kVortexBase + 4;
inline constexpr int kVortexSlots = kVortexBase + 7;
inline constexpr int kNumVortexSlots = 16;
inline constexpr int kFirstVortexSource = 42;

// Vortex routes glide with a fixed 11.75 ms time constant, so a dragged puck never steps.
inline constexpr double kVortexSmoothSeconds = 0.01175;

// Indexed by source number; it decides how a voice route inverts its source and reads its via
// value.
constexpr bool kBipolar[kNumModSources] = {
    false,                                                  // 0 None
    true,  true,  true,  true,  true,  true,  true,  true,  // 1-8 LFOs
    false, false, false, false, false, false, false, false, false, false, false, false,  // 9-20 envelopes
    false,                                                  // 21 Velocity
    true,                                                   // 22 Note (Keytrack)
    false,                                                  // 23 Mod Wheel
    true,                                                   // 24 Pitch Bend
    false, false, false, false,                             // 25-28 pressures, slide
    true,                                                   // 29 MPE Glide
    false, false, false, false, false, false, false,        // 30-36 controllers
    true,  true,  true,                                     // 37-39 Random, Alternating, 3-Step
    false, false,                                           // 40 Bias, 41 Gate
    true,  true,  false, false,                             // 42-45 Vortex X, Y, Radius, Angle
};

int truncated(float v) noexcept
{
    // Non-finite and huge values land outside every valid range.
    return std::isfinite(v) && std::abs(v) < 1.0e6f ? static_cast<int>(v) : -1;
}

// The share of the old value kept at each evaluation. For the Vortex time at 48 kHz a voice route
// keeps exp(-(32 / 48000) / 0.01175), about 0.945. `seconds` must be above 0, which addRoute()
// checks.
float smoothingCoefficient(double step, double seconds) noexcept
{
    return static_cast<float>(std::exp(-step / seconds));
}

void addRoute(ModRoutes& routes, const ModTargetDef& def, ModRoute route, double sampleRate, double seconds) noexcept
{
    const bool voiceLevel = def.kind == ModTargetKind::Layer || def.kind == ModTargetKind::AllLayers;
    // The two lists run at different intervals, so the coefficient is taken for the list's own
    // step and a given time means the same glide in both.
    const double step = (voiceLevel ? kVoiceRouteStep : kPartRouteStep) / sampleRate;
    route.kind = def.kind;
    route.smoothing = seconds > 0.0 ? smoothingCoefficient(step, seconds) : 0.0f;
    if (voiceLevel) {
        route.layer = static_cast<std::int16_t>(def.kind == ModTargetKind::Layer ? def.layer : -1);
        route.target = static_cast<std::int16_t>(def.targetIndex);
        // The evaluators index their arrays with the target unchecked, so a route out of range is
        // dropped here.
        if (route.target < 0 || route.target >= kNumLayerTargets || routes.numVoiceRoutes >= kMaxRoutes)
            return;
        routes.voiceRoutes[routes.numVoiceRoutes++] = route;
    } else {
        route.layer = -1;
        route.target = static_cast<std::int16_t>(def.param);
        // Effect targets are numbered through the racks in a row: 6 racks of 32 values allow
        // 0..191.
        const int limit = def.kind == ModTargetKind::Patch ? kNumPatchParams : kFxRacksPerPart * kRackModSize;
        if (route.target < 0 || route.target >= limit || routes.numPartRoutes >= kMaxRoutes)
            return;
        routes.partRoutes[routes.numPartRoutes++] = route;
    }
}

} // namespace

bool isBipolarSource(int source) noexcept
{
    return source >= 0 && source < kNumModSources && kBipolar[source];
}

void ModRoutes::build(const float* snapshot, double sampleRate) noexcept
{
    numVoiceRoutes = 0;
    numPartRoutes = 0;
    const ParamLayout& layout = ParamLayout::get();
    const int numTargets = static_cast<int>(layout.modTargets.size());
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;

    for (int s = 0; s < kModSlots; ++s) {
        const float* f = snapshot + kModMatrixBase + s * kModSlotFields;
        const int source = truncated(f[slotField::source]);
        const int target = truncated(f[slotField::target]);
        const float depth = f[slotField::depth];
        // The switch test is a negated comparison so that a NaN counts as off.
        if (!(f[slotField::on] >= 0.5f) || source < 1 || source >= kNumModSources || target <= 0
            || target >= numTargets || depth == 0.0f || !std::isfinite(depth))
            continue;
        const ModTargetDef& def = layout.modTargets[static_cast<std::size_t>(target)];
        if (def.kind == ModTargetKind::None)
            continue;
        ModRoute r;
        r.source = static_cast<std::int16_t>(source);
        // A damaged number reads as -1 and clamps to 0, which means no morph; the same holds for
        // via.
        r.morphTo = static_cast<std::int16_t>(std::clamp(truncated(f[slotField::morphTo]), 0, kNumModSources - 1));
        r.via = static_cast<std::int16_t>(std::clamp(truncated(f[slotField::via]), 0, kNumModSources - 1));
        r.invert = f[slotField::invert] >= 0.5f;
        r.depth = depth;
        r.slot = static_cast<std::int16_t>(s);
        const float smooth = f[slotField::smooth];
        // The setting acts by its square: 0.4 gives 0.5 x 0.16 + 0.0005 = 0.0805 s. The half
        // millisecond keeps tiny settings from dividing by almost nothing.
        const double seconds = smooth > 0.0f ? 0.5 * double(smooth) * double(smooth) + 0.0005 : 0.0;
        addRoute(*this, def, r, rate, seconds);
    }

    if (!(snapshot[kVortexOn] >= 0.5f))
        return;
    const float vortexDepth = snapshot[kVortexDepth];
    for (int k = 0; k < kNumVortexSlots; ++k) {
        const float* f = snapshot + kVortexSlots + 3 * k;
        const int target = truncated(f[1]);
        const float depth = f[2] * vortexDepth;
        if (target <= 0 || target >= numTargets || depth == 0.0f || !std::isfinite(depth))
            continue;
        const ModTargetDef& def = layout.modTargets[static_cast<std::size_t>(target)];
        if (def.kind == ModTargetKind::None)
            continue;
        ModRoute r;
        r.source = static_cast<std::int16_t>(kFirstVortexSource + std::clamp(truncated(f[0]), 0, 3));
        r.depth = depth;
        // Numbers 48..63 give Vortex routes their own smoothing state beside the matrix slots.
        r.slot = static_cast<std::int16_t>(kFirstVortexRouteSlot + k);
        addRoute(*this, def, r, rate, kVortexSmoothSeconds);
    }
}

void ModRoutes::evaluatePartRoutes(const float* sources, const float* voiceSources, float* routeValue,
                                   float* patchMod, float (*fxMod)[kRackModSize], bool* fxModActive,
                                   float* liveMod) const noexcept
{
    std::fill_n(patchMod, kNumPatchParams, 0.0f);
    for (int j = 0; j < kFxRacksPerPart; ++j) {
        std::fill_n(fxMod[j], kRackModSize, 0.0f);
        fxModActive[j] = false;
    }

    for (int i = 0; i < numPartRoutes; ++i) {
        const ModRoute& r = partRoutes[i];
        float u = sources[r.source];
        // With a morph source, via sets the blend, or 0.5 when there is no via: 0.2 towards 1.0 at
        // via 0.25 gives 0.4. Without a morph source, via scales the source.
        if (r.morphTo > 0)
            u += (sources[r.morphTo] - u) * (r.via < 1 ? 0.5f : std::clamp(sources[r.via], 0.0f, 1.0f));
        else if (r.via > 0)
            u *= sources[r.via];
        float v = r.depth * (r.invert ? -u : u);
        if (r.smoothing > 0.0f)
            v += (routeValue[r.slot] - v) * r.smoothing;
        // Kept for unsmoothed routes too, so smoothing switched on later glides from the slot's
        // last value.
        routeValue[r.slot] = v;
        if (r.kind == ModTargetKind::Patch) {
            patchMod[r.target] += v;
        } else {
            // Target 70 is value 6 of rack 2.
            const int rack = r.target / kRackModSize;
            fxMod[rack][r.target % kRackModSize] += v;
            fxModActive[rack] = true;
        }
        if (r.slot < kModSlots)
            std::atomic_ref<float>(liveMod[r.slot]).store(v, std::memory_order_relaxed);
    }

    // What the editor's rings show for layer routes: the last voice's source, or the part's.
    const float* shown = voiceSources != nullptr ? voiceSources : sources;
    // Only depth times source is stored here; morph, via, inversion and smoothing are left out.
    for (int i = 0; i < numVoiceRoutes; ++i) {
        const ModRoute& r = voiceRoutes[i];
        if (r.slot < kModSlots)
            std::atomic_ref<float>(liveMod[r.slot]).store(r.depth * shown[r.source], std::memory_order_relaxed);
    }
}

void ModRoutes::evaluateVoiceRoutes(Voice& voice) const noexcept
{
    std::fill(std::begin(voice.modSums), std::end(voice.modSums), 0.0f);
    const float* s = voice.sourceValues;
    for (int i = 0; i < numVoiceRoutes; ++i) {
        const ModRoute& r = voiceRoutes[i];
        float u = s[r.source];
        if (r.morphTo > 0) {
            float w = s[r.via];
            // A bipolar via source morphs across its whole swing.
            if (r.via < 44 && kBipolar[r.via])
                w = 0.5f * w + 0.5f;
            // A bend of -0.5 as via has become weight 0.25 above; with no via the blend stays at
            // 0.5 and w goes unused.
            u += (s[r.morphTo] - u) * (r.via < 1 ? 0.5f : std::clamp(w, 0.0f, 1.0f));
        } else if (r.via > 0) {
            u *= s[r.via];
        }
        // Bipolar sources flip around 0, others within their range: 0.3 becomes 0.7. A part route
        // negates either sort.
        if (r.invert)
            u = kBipolar[r.source] ? -u : 1.0f - u;
        float v = r.depth * u;
        // The state belongs to the voice, so each note glides on its own.
        if (r.smoothing > 0.0f)
            v += (voice.routeState[r.slot] - v) * r.smoothing;
        voice.routeState[r.slot] = v;
        if (r.layer >= 0) {
            voice.modSums[r.layer * kNumLayerModSlots + r.target] += v;
        } else {
            for (int l = 0; l < kNumLayers; ++l)
                voice.modSums[l * kNumLayerModSlots + r.target] += v;
        }
    }
}

void computePatchValues(const float* snapshot, const float* patchMod, float* patchValues) noexcept
{
    const ParamLayout& layout = ParamLayout::get();
    for (int k = 0; k < kNumPatchParams; ++k) {
        const float base = snapshot[kPatchParamBase + k];
        const float m = patchMod[k];
        // Unmodulated values skip the round trip below, which could change them by rounding, and
        // keep what the snapshot holds.
        if (m == 0.0f) {
            patchValues[k] = base;
            continue;
        }
        const ParamDef& d = layout.patchDefs[static_cast<std::size_t>(k)];
        const float range = d.max - d.min;
        const float e = d.skew;
        // Modulation moves the value in its skewed 0..1 range: for 0..10 with skew 0.5, a base of
        // 2.5 is 0.25, skewed 0.5; adding 0.25 gives 0.75, which unskews to 0.5625 and returns
        // 5.625.
        float n = range > 0.0f ? std::clamp((base - d.min) / range, 0.0f, 1.0f) : 0.0f;
        // Only NaN differs from itself, and the clamp lets it through.
        if (!(n == n))
            n = 0.0f;
        if (n > 0.0f && e != 1.0f)
            n = std::pow(n, e);
        n = std::clamp(n + m, 0.0f, 1.0f);
        if (!(n == n))
            n = 0.0f;
        if (n > 0.0f && e != 1.0f)
            n = std::pow(n, 1.0f / e);
        float v = d.min + range * n;
        if (!std::isfinite(v))
            v = d.defaultValue;
        // Float arithmetic can land just past an end of the range.
        v = std::clamp(v, d.min, d.max);
        if (!ParamKind::keepsFractions(d.kind))
            v = roundParamValue(v);
        patchValues[k] = v;
    }
}

} // namespace orrery
