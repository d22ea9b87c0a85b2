#pragma once
// Kind ResonatorBank: up to six parallel band-pass state-variable sections, each with its own
// frequency, damping, output weight and limiter, fed by one saturating input stage and summed.
// "Resonator" tunes six bands to harmonics that VARIANT bends towards a free bar's ratios,
// "Resonator Odd" to odd harmonics; "Formant" sweeps five formants through eight vowel-like
// sets, "Vowel" and "Vowel Soprano" through five vowels of a bass or soprano voice. The cutoff
// transposes the formants (800 Hz leaves them in place). Both channels share the coefficients.
#include "dsp/filter/FilterCore.h"

namespace orrery::dsp::detail {

struct Band {
    float freq;    // Hz
    float damping; // k of the section
    float gain;    // linear
};

// Five formants: frequencies (Hz), levels (dB) and bandwidths (Hz).
struct FormantSet {
    float freq[5];
    float levelDb[5];
    float bandwidth[5];
};

inline constexpr FormantSet kFormantSweep[8] = {
    { { 270, 2290, 3010, 3300, 3750 }, { 0, -14, -16, -20, -26 }, { 60, 90, 120, 150, 200 } },
    { { 390, 1990, 2550, 3300, 3750 }, { 0, -14, -16, -20, -26 }, { 60, 90, 120, 150, 200 } },
    { { 530, 1840, 2480, 3300, 3750 }, { 0, -9, -14, -20, -26 }, { 60, 90, 120, 150, 200 } },
    { { 660, 1720, 2410, 3300, 3750 }, { 0, -5, -13, -20, -26 }, { 70, 90, 120, 150, 200 } },
    { { 730, 1090, 2440, 3300, 3750 }, { 0, 0, -19, -22, -28 }, { 80, 90, 120, 150, 200 } },
    { { 570, 840, 2410, 3300, 3750 }, { 0, -1, -26, -26, -30 }, { 70, 80, 120, 150, 200 } },
    { { 440, 1020, 2240, 3300, 3750 }, { 0, -5, -25, -26, -30 }, { 60, 80, 120, 150, 200 } },
    { { 300, 870, 2240, 3300, 3750 }, { 0, -10, -32, -30, -34 }, { 50, 80, 120, 150, 200 } },
};

// The bass sets (vowels a, e, i, o, u), then the soprano sets, in one array.
inline constexpr FormantSet kVowelSets[10] = {
    { { 600, 1040, 2250, 2450, 2750 }, { 0, -7, -9, -9, -20 }, { 60, 70, 110, 120, 130 } },
    { { 400, 1620, 2400, 2800, 3100 }, { 0, -12, -9, -12, -18 }, { 40, 80, 100, 120, 120 } },
    { { 250, 1750, 2600, 3050, 3340 }, { 0, -30, -16, -22, -28 }, { 60, 90, 100, 120, 120 } },
    { { 400, 750, 2400, 2600, 2900 }, { 0, -11, -21, -20, -40 }, { 40, 80, 100, 120, 120 } },
    { { 350, 600, 2400, 2675, 2950 }, { 0, -20, -32, -28, -36 }, { 40, 80, 100, 120, 120 } },
    { { 800, 1150, 2900, 3900, 4950 }, { 0, -6, -32, -20, -50 }, { 80, 90, 120, 130, 140 } },
    { { 350, 2000, 2800, 3600, 4950 }, { 0, -20, -15, -40, -56 }, { 60, 100, 120, 150, 200 } },
    { { 270, 2140, 2950, 3900, 4950 }, { 0, -12, -26, -26, -44 }, { 60, 90, 100, 120, 120 } },
    { { 450, 800, 2830, 3800, 4950 }, { 0, -11, -22, -22, -50 }, { 70, 80, 100, 130, 135 } },
    { { 325, 700, 2700, 3800, 4950 }, { 0, -16, -35, -40, -60 }, { 50, 60, 170, 180, 200 } },
};
inline constexpr const FormantSet* kVowelBass = kVowelSets;
inline constexpr const FormantSet* kVowelSoprano = kVowelSets + 5;

void fillBank(FilterCore& core, const Ctx& ctx, const Band* bands, int count, float thresholdDiv,
              float outGain) noexcept;
void fillResonator(FilterCore& core, const Ctx& ctx, bool odd) noexcept;
void fillFormant(FilterCore& core, const Ctx& ctx, const FormantSet* sets, int count) noexcept;
void computeResonatorBank(const Ctx& ctx) noexcept;
void processResonatorBank(FilterCore& core, float* left, float* right, int n, bool hard) noexcept;

} // namespace orrery::dsp::detail
