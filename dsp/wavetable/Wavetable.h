#pragma once
// One playable wavetable: a stack of single-cycle frames that morph from the first to the last,
// each stored as ten band-limited mip levels (dsp/Mip.h).
//
// Threads: tables are built and published by the wavetable bank's build thread and never change
// afterwards. process() is called per output sample on the audio thread (it allocates nothing
// and is safe for any phase, position or increment, finite or not; processBlock() is its run form
// for oscillators that hold increment and position over a chunk); getPreview() draws one cycle
// for the editor and is meant for the message thread.
#include <memory>
#include <vector>

namespace orrery::dsp {

class Wavetable {
public:
    virtual ~Wavetable() = default;

    virtual int getNumFrames() const noexcept = 0;

    // One band-limited sample. phase in cycles (only its fractional part counts); position 0 =
    // first frame, 1 = last frame; increment = frequency / sample rate (its sign is ignored).
    // An increment of 0.5 or more, or any non-finite phase or increment, gives silence.
    virtual float process(double phase, float position, float increment) const noexcept = 0;

    // n samples at the given phases with one position and increment: exactly what n calls of
    // process() return, but a table may choose its mip level and frame once for the whole run.
    virtual void processBlock(const double* phases, float position, float increment, float* out,
                              int n) const noexcept;

    // Writes count values of one cycle at that position; nothing when out is null or count < 1.
    virtual void getPreview(float position, float* out, int count) const = 0;
};

namespace detail {

// A base table over frames * kMipFrameSize floats in mip frame layout (frames < 1 counts as
// one frame; data shorter than that is zero-padded).
std::unique_ptr<Wavetable> makeBaseTable(int frames, std::vector<float> data);

// A view over a base table made by makeBaseTable (null for any other table) that mixes it
// with a shifted or faster copy of itself: variant 0 hollow, 1 octaves, anything else twelfths.
// It stores no samples; the base must outlive it.
std::unique_ptr<Wavetable> makeDerivedTable(const Wavetable& base, int variant);

} // namespace detail
} // namespace orrery::dsp
