#pragma once
// The patch mutator behind the side panel's variations: a randomly varied copy of a part's patch.
//
// Which parameters move, and how far, follows the parameter groups of a part: the sources and
// oscillators, the layer outputs, filters, envelopes, LFOs, the modulation matrix, the racks and
// (from an amount of 0.5 on) the arpeggiator; never a layer's switches, pitch or glide, the patch
// level or the Vortex, nor any group the patch lock protects, nor a layer that is off. Continuous
// values move on their normalised scale, choices only within their family (waves within their
// category, filter types within their family; a filter that is off stays off).
//
// Every random number comes from one xorshift generator started from the seed, drawn in index
// order, so one seed always gives one result. Reads the parameter layout, the wave list, the
// filter table and the effect registry; changes nothing but its result. Any thread.
#include "engine/patch/PatchData.h"
#include "engine/patch/SoundLock.h"

namespace orrery {

class MultiView;

struct Mutator {
    // The strengths of the variations menu.
    struct Strength {
        const char* label;
        float amount;
    };
    static constexpr Strength kStrengths[] = { { "Subtle", 0.15f }, { "Mild", 0.35f }, { "Bold", 0.60f }, { "Extreme", 0.95f } };

    // base varied by `amount` (0..1; the probability that a parameter moves is 0.25 + 0.55 x
    // amount); base's name and metadata stay.
    static PatchData mutate(const PatchData& base, float amount, unsigned seed, const MultiView& multi, const SoundLock& lock);
};

} // namespace orrery
