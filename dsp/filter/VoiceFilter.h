#pragma once
// The voice filter: every voice layer owns two. It runs one of the 69 types of the filter type
// table on a stereo block, in place, on the audio thread.
//
// Per block the voice calls setType when its type parameter changed, then setParams with the
// knob values (which recomputes the coefficients; they glide from the previous block's values
// across the block), then process on the layer's two channel buffers. prepare runs whenever
// audio is prepared and may allocate (the comb delay lines); setType, setParams and process
// never allocate, lock or throw.
//
// Safety: output is limited to +-7.5; non-finite input, or a state that blows up, clears the
// filter and silences that block, and the next block starts from zero state.
#include "dsp/filter/FilterCore.h"

#include <memory>

namespace orrery::dsp {

struct VoiceFilter {
    using ImplPtr = std::unique_ptr<FilterCore>;

    ImplPtr impl;      // null only after a move; then setType and process do nothing
    int typeIndex = 0; // current row of the filter type table

    VoiceFilter();
    ~VoiceFilter();
    VoiceFilter(VoiceFilter&&) noexcept;
    VoiceFilter& operator=(VoiceFilter&&) noexcept;

    // sampleRate <= 1000 (or NaN) reads as 48000; any other rate is held to 8000..384000. Sizes
    // the comb lines for the rate, clears the state and makes the next setParams start on its
    // targets.
    void prepare(double sampleRate);

    // An index outside the table selects "off". A type of the same kind and kind parameter
    // keeps the state and glides to its coefficients; any other change restarts from zero state.
    void setType(int index) noexcept;

    // The per-block knob update: cutoff in Hz (20..20000), resonance, drive and variant 0..1;
    // a non-finite value leaves its knob unchanged. Recomputes the targets; right after
    // construction or prepare the coefficients snap to them instead of gliding.
    void setParams(float cutoffHz, float resonance, float drive, float variant) noexcept;

    // Filters n samples of both channels in place. Null buffers or n < 1 change nothing.
    void process(float* left, float* right, int n) noexcept;

    // Clears the filter state (and the comb lines), keeping type and coefficients.
    void reset() noexcept;
};

// Recomputes core.target (and the drive and saturation caches) from the knob block for the
// current type. Row 0 ("off") writes nothing.
void computeTargets(FilterCore& core) noexcept;

} // namespace orrery::dsp
