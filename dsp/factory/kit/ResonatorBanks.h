#pragma once
// Parallel banks of constant-peak band-passes: BodyResonator colours a signal like an
// instrument body (its resonances plus a direct path); FormantFilter shapes it into a vowel
// (five formants from a Vowel record). Re-setting a FormantFilter keeps its states, so a vowel
// can morph while the filter runs without a click.
#include "dsp/factory/kit/Biquad.h"
#include "dsp/filter/Vowels.h"

#include <array>
#include <vector>

namespace orrery::dsp::detail {

class BodyResonator {
public:
    struct Res {
        double freq = 100.0;   // Hz
        double q = 1.0;
        double gain = 0.0;
    };

    // One section per resonance, states zero; `dry` is the gain of the direct path.
    void init(const std::vector<Res>& resonances, double dry);

    // dry x + sum of gain_k section_k(x).
    double process(double x) noexcept;

private:
    std::vector<Biquad> sections;
    std::vector<double> gains;
    double dryGain = 1.0;
};

class FormantFilter {
public:
    // Formant k at min(freqScale freq[k], 21600) Hz with bandwidth max(bandwidthScale
    // bandwidth[k], 10) Hz and level 10^(gainDb[k] / 20); states are kept.
    void set(const Vowel& vowel, double freqScale, double bandwidthScale) noexcept;

    // The sum of the five gain-weighted band-passes, all fed x.
    double process(double x) noexcept;

private:
    std::array<Biquad, 5> sections {};
    std::array<double, 5> gains {};
};

} // namespace orrery::dsp::detail
