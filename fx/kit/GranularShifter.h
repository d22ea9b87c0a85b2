#pragma once
// The stereo pitch shifter inside the Pitch Shifter, Half Speed and Grain Shifter units.
//
// Two to four overlapping grains read a circular buffer at the pitch ratio, each under a sin^2
// window (evenly spaced windows of n grains sum to n/2, hence the 2/n output gain). When a grain
// restarts it may look for the start offset whose waveform best matches what the other audible
// grains are about to play (normalised cross-correlation of the L+R sum), which keeps the
// overlap-add free of phase cancellation, and it may randomise its start ("jitter").
//
// The owner calls prepare off the audio thread (it allocates), sets ratio, grain, numGrains,
// jitter and align at will (numGrains through initGrains), and calls process once per sample.
// A new grain length takes effect at each grain's next restart, a new ratio at once.
//
// Unlike GrainPitchShifter (two fixed grains, mono, for feedback paths), this one is stereo,
// aligns its grains and follows a grain length set at any time.
#include "dsp/XorShift32.h"

#include <cstdint>
#include <vector>

namespace orrery::fx::detail {

struct Grain {
    float phase = 0.0f;        // 0..1 through the grain
    float increment = 0.001f;  // 1 / grain length at its start
    float delay = 64.0f;       // current read delay in samples
};

struct GranularShifter {
    static constexpr int kMaxGrains = 4;
    static constexpr int kMaxReference = 256;

    std::vector<float> bufL, bufR;
    std::vector<float> bufSum;      // L + R, for the alignment search only
    int mask = 0;
    std::uint32_t writeCount = 0;   // indices are writeCount & mask (wraps harmlessly)
    Grain grains[kMaxGrains];
    float reference[kMaxReference] = {};
    int refCount = 0;
    int numGrains = 2;
    int corrLength = 256;           // compared stretch, samples
    int searchRange = 480;          // largest extra start delay tried, samples
    int step = 1;                   // spacing of compared points and of the coarse search
    float sampleRate = 48000.0f;
    float minDelay = 260.0f;
    float maxGrain = 4096.0f;
    float maxDelay = 1000.0f;
    float grain = 2400.0f;          // grain length in samples
    float ratio = 1.0f;
    float jitter = 0.0f;            // 0..1 of a quarter grain
    bool align = true;
    dsp::XorShift32 rng { 0x5EED1234u };

    // Sizes the buffers for grains of at most maxGrainMs. Allocates: message thread only.
    void prepare(float rate, float maxGrainMs);

    // Buffers zeroed, write count 0, grains restarted.
    void clear() noexcept;

    // Evenly spaced phases and start delays for numGrains grains.
    void initGrains() noexcept;

    void process(float inL, float inR, float& outL, float& outR) noexcept;

private:
    void restart(int g, int e) noexcept;
    int searchOffset(int g, int e, float startDelay) noexcept;
    float score(int base) const noexcept;
};

} // namespace orrery::fx::detail
