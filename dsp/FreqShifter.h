#pragma once
// Single-sideband frequency shifter: moves every frequency of a stereo signal by a fixed number of
// hertz (up or down), in place, with a dry/wet mix. Two allpass chains per channel form a
// 90-degree phase-difference network; a recursive quadrature oscillator mixes them.
//
// Audio thread only, one instance per voice layer and section; allocates nothing, takes no lock.
// The filter and oscillator state runs on from block to block; the mix glides from the previous
// block's target to the new one across each block, the shift changes at block boundaries.
// Non-finite input silences the affected channel for that block and clears its state.
namespace orrery::dsp {

struct FreqShifter {
    static constexpr int kSections = 4; // per chain

    // One first-order allpass in z^2: y[n] = c (x[n] + y[n-2]) - x[n-2].
    struct Section {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };
    struct Channel {
        Section a[kSections];
        Section b[kSections];
        double delayedB = 0.0; // chain B's output of the previous sample
    };

    Channel channels[2];          // left, right
    double sampleRate = 48000.0;  // set by the owner before use
    double cosPhase = 1.0;
    double sinPhase = 0.0;
    float lastMix = 0.0f;
    bool hasLastMix = false;

    // shiftHz may be negative (shift down) and is limited to +-0.45 x the sample rate; mix 0 is
    // dry, 1 fully shifted. Non-finite shift or mix act as 0. Null buffers or count < 1 change
    // nothing.
    void process(float* left, float* right, int count, float shiftHz, float mix) noexcept;

    // Back to the defaults: zero state, oscillator at (1, 0), no mix history.
    void reset() noexcept;
};

} // namespace orrery::dsp
