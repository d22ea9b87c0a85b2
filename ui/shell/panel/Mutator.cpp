/*
 * Varies a copy of a patch in two passes. The first walks the patch parameters by index: a table
 * of offset ranges gives each its group, the lock and the amount decide whether it takes part, one
 * draw decides whether it moves, and its kind decides how. The second scales the modulation depths
 * that are then non-zero. Both passes share one generator and the copy itself, so what is skipped
 * or written early affects what later parameters draw and read.
 */
#include "ui/shell/panel/Mutator.h"

#include "dsp/XorShift32.h"
#include "dsp/filter/FilterTypes.h"
#include "engine/multi/FxRackRuntime.h"
#include "engine/processor/EngineView.h"
#include "fx/FxRegistry.h"
#include "params/ChoiceLists.h"
#include "params/ParamLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace orrery {

namespace {

// The groups of a part's patch parameters that the mutator varies, with the patch-lock flag that
// protects each (none for the layer outputs). Everything else is never varied: a layer's
// switches (offsets 0..2), pitch and glide (88..98), the patch level and the Vortex.
enum class Group { src, output, filt, env, lfo, mod, fx, arp };

// A null `flag` means no lock can hold the group back. Rows of one table must not overlap, since
// the first match wins.
struct GroupRow {
    int from, to;  // inclusive; layer offsets for the layer groups, part offsets for the others
    Group group;
    bool SoundLock::*flag;
};
constexpr GroupRow kLayerGroups[] = {
    { 3, 87, Group::src, &SoundLock::src },       { 99, 102, Group::output, nullptr },
    { 103, 120, Group::filt, &SoundLock::filt },  { 121, 312, Group::env, &SoundLock::env },
    { 313, 332, Group::lfo, &SoundLock::lfo },
};
constexpr GroupRow kPartGroups[] = {
    { kModMatrixBase, kFxRackBase - 1, Group::mod, &SoundLock::mod },
    { kFxRackBase, kArpBase - 1, Group::fx, &SoundLock::fx },
    { kArpBase, kVortexBase - 1, Group::arp, &SoundLock::arp },
};

// The group of a part offset 0..2555, or null when it is never varied.
const GroupRow* groupOf(int i)
{
    // All layers share one table, so the index is first reduced to its offset within the layer.
    if (i < kPatchParamBase) {
        const int o = i % kParamsPerLayer;
        for (const GroupRow& r : kLayerGroups)
            if (o >= r.from && o <= r.to)
                return &r;
        return nullptr;
    }
    for (const GroupRow& r : kPartGroups)
        if (i >= r.from && i <= r.to)
            return &r;
    return nullptr;
}

constexpr int kLevelOffset = 99;
constexpr int kLfoWaveOffsets[] = { 313, 323 };
constexpr int kLastFilterType = 68;
constexpr int kModDepthField = 4;

class Draws {
public:
    // The unsigned arithmetic wraps, spreading neighbouring seeds apart; seed 0 starts from a
    // non-zero state, which an xorshift generator needs to leave zero.
    explicit Draws(unsigned seed)
        : rng(static_cast<std::uint32_t>(seed) * 747796405u + 2891336453u)
    {
    }
    float unit() { return rng.nextUnit(); }
    // The mean of three bipolar draws: in (-1, 1), near 0 more often than near the ends.
    float bipolar()
    {
        // Separate statements fix which draw is added first, so rounding cannot differ between
        // builds.
        const float a = rng.nextBipolar();
        const float b = rng.nextBipolar();
        const float c = rng.nextBipolar();
        return (a + b + c) / 3.0f;
    }

private:
    dsp::XorShift32 rng;
};

// Maps u to an index by truncation: 5 candidates and u = 0.5 give 2. The cap catches a product
// rounded up to the size. The list must not be empty, or size() - 1 wraps.
int pick(const std::vector<int>& candidates, float u)
{
    const auto k = static_cast<std::size_t>(u * static_cast<float>(candidates.size()));
    return candidates[std::min(k, candidates.size() - 1)];
}

} // namespace

PatchData Mutator::mutate(const PatchData& base, float amount, unsigned seed, const MultiView& multi, const SoundLock& lock)
{
    const ParamLayout& layout = ParamLayout::get();
    const float a = std::min(amount, 1.0f);
    const float p = 0.25f + 0.55f * a;
    PatchData out = base;
    Draws draw(seed);

    for (int i = 0; i < kPatchParamEnd; ++i) {
        const GroupRow* row = groupOf(i);
        // Skipped parameters use up no draw, so the same seed under another lock gives different
        // values to the parameters after the locked group.
        if (row == nullptr || (row->flag != nullptr && lock.*(row->flag)))
            continue;
        const Group group = row->group;
        const bool layer = i < kPatchParamBase;
        const int o = i % kParamsPerLayer;
        // i - o is the layer's first parameter, its on switch. It belongs to no group, so the copy
        // still holds the base's value here.
        if (layer && (out.get(i - o) < 0.5f || o <= 3))
            continue;
        if (group == Group::arp && a < 0.5f)
            continue;
        if (draw.unit() > p)
            continue;

        const float v = out.get(i);
        const ParamDef& def = layout.def(i);
        switch (def.kind) {
        case ParamKind::Float:
            // The layer level moves in its own units, by less than 4 x a either way, not on the
            // normalised scale.
            if (layer && o == kLevelOffset) {
                out.set(i, std::clamp(v + 4.0f * a * draw.bipolar(), -30.0f, 6.0f));
            } else {
                // Envelopes take smaller steps: with a = 0.6 and r = 0.5 they move 0.054 of the
                // range, other values 0.084.
                const float s = group == Group::env ? 0.18f : 0.28f;
                const float r = draw.bipolar();
                out.set(i, def.fromNormalised(std::clamp(def.toNormalised(v) + a * s * r, 0.0f, 1.0f)));
            }
            break;
        case ParamKind::Choice:
            // Choices outside the LFO waves and the arpeggiator keep their value, though the draw
            // above is spent.
            if (group == Group::lfo && std::find(std::begin(kLfoWaveOffsets), std::end(kLfoWaveOffsets), o) != std::end(kLfoWaveOffsets)) {
                if (draw.unit() < 0.4f * a)
                    out.set(i, std::trunc(draw.unit() * static_cast<float>(lfoWaveNames().size())));
            } else if (group == Group::arp && a > 0.6f) {
                if (draw.unit() < 0.3f)
                    out.set(i, def.fromNormalised(draw.unit()));
            }
            break;
        case ParamKind::Wave:
            if (draw.unit() < 0.35f * a) {
                const dsp::WavetableBank& bank = *multi.waveBank;
                // Converting NaN or infinity to int is undefined, hence the check first.
                const int w0 = std::isfinite(v) ? static_cast<int>(v) : -1;
                const std::string category = bank.getInfo(w0).category;
                std::vector<int> candidates;
                // An empty category collects no candidates, so the wave stays. The current wave is
                // a candidate too and may be picked again.
                for (int w = 0; w < bank.getNumWaves() && !category.empty(); ++w)
                    if (bank.getInfo(w).category == category)
                        candidates.push_back(w);
                if (!candidates.empty())
                    out.set(i, static_cast<float>(pick(candidates, draw.unit())));
            }
            break;
        case ParamKind::FilterType:
            if (v > 0.0f && draw.unit() < 0.3f * a) {
                // Capping before the cast keeps infinity and huge values within int; anything past
                // the table then counts as type 0.
                int t = std::isfinite(v) ? static_cast<int>(std::min(v, 1000.0f)) : 0;
                if (t > kLastFilterType)
                    t = 0;
                const char* family = dsp::detail::kTypeDefs[t].family;
                std::vector<int> candidates;
                // Starts at 1 so that a running filter is never switched off.
                for (int k = 1; k <= kLastFilterType; ++k)
                    if (std::strcmp(dsp::detail::kTypeDefs[k].family, family) == 0)
                        candidates.push_back(k);
                if (!candidates.empty())
                    out.set(i, static_cast<float>(pick(candidates, draw.unit())));
            }
            break;
        case ParamKind::FxValue: {
            // j is the place within the effect slot, whose first parameter holds the type; the
            // effect's own parameters start at place 2.
            const int j = (i - kFxRackBase) % kFxSlotParams;
            const float typeValue = out.get(i - j);
            const int type = std::isfinite(typeValue) ? static_cast<int>(std::clamp(typeValue, -1.0f, 1000.0f)) : 0;
            const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
            const int k = j - 2;
            // The tests on type and j come before info.params[k] is read, as k is negative for the
            // first two places. Parameters with a list of choices stay put.
            if (type >= 1 && j >= 2 && k < info.numParams && info.params[k].numChoices == 0)
                out.set(i, FxRackRuntime::modulateFxParam(info.params[k], v, 0.3f * a * draw.bipolar()));
            break;
        }
        default:
            break;
        }
    }

    if (!lock.mod) {
        for (int s = 0; s < kModSlots; ++s) {
            const int m = kModMatrixBase + kModSlotFields * s + kModDepthField;
            const float d = out.get(m);
            // A zero depth stays zero and uses no draw.
            if (d == 0.0f || !(draw.unit() < p))
                continue;
            // Scaling keeps the sign, as the factor stays above 0: depth 0.5 with a = 0.6 and a
            // draw of 0.5 becomes 0.65.
            out.set(m, std::clamp(d * (1.0f + a * draw.bipolar()), -1.0f, 1.0f));
        }
    }
    return out;
}

} // namespace orrery
