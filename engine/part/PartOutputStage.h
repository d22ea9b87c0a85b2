#pragma once
// The last stage of a part, after its racks and ambience: tone tilt, three-band tone EQ,
// master filter, level and pan, limiter.
//
// In:   the part's stereo sub-block (at most 64 samples) and the modulated patch-level values
//       of that sub-block ("Tone", "ToneLow/Mid/High", master filter, "Level", "Pan",
//       "Limiter").
// Out:  the same pair, processed in place.
// Threads: audio thread; prepare() while audio is stopped. No allocation.
namespace orrery {

struct PartOutputStage {
    // Biquad in direct form I with stereo state.
    struct Band {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float x1[2] {}, x2[2] {}, y1[2] {}, y2[2] {};
        float gainDb = 0.0f;  // the gain the coefficients were made for
    };

    void prepare(double newSampleRate) noexcept;
    // Clears every filter state, the level ramp (unity) and the limiter gain (unity).
    void reset() noexcept;

    // Runs all five stages on n samples; `patchValues` are the 47 modulated patch values.
    void process(float* left, float* right, int n, const float* patchValues) noexcept;

    // The stages, in the order process() runs them.
    void applyTilt(float* left, float* right, int n, float tone) noexcept;
    void applyToneEq(float* left, float* right, int n, float lowDb, float midDb, float highDb) noexcept;
    void applyMasterFilter(float* left, float* right, int n, int type, float cutoffHz, float resonance) noexcept;
    void applyLevelPan(float* left, float* right, int n, float levelDb, float pan) noexcept;
    void applyLimiter(float* left, float* right, int n, float amount) noexcept;

    double sampleRate = 48000.0;
    float tiltLow[2] {};
    Band bands[3];  // low shelf 250 Hz, peak 1200 Hz, high shelf 5000 Hz
    float filterIc1[2] {};
    float filterIc2[2] {};
    float levelGain = 1.0f;    // level gain reached at the end of the last sub-block
    float limiterGain = 1.0f;
};

} // namespace orrery
