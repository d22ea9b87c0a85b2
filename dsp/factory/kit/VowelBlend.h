#pragma once
// A vowel between two others, for formant stages that morph while they run: formant
// frequencies move geometrically (equal steps in pitch), levels in dB and bandwidths linearly.
#include "dsp/filter/Vowels.h"

#include <cmath>

namespace orrery::dsp::detail {

// w = 0 gives a, w = 1 gives b.
inline Vowel blendVowels(const Vowel& a, const Vowel& b, double w) noexcept
{
    Vowel v {};
    for (int k = 0; k < 5; ++k) {
        v.freq[k] = a.freq[k] * std::pow(b.freq[k] / a.freq[k], w);
        v.gainDb[k] = a.gainDb[k] + w * (b.gainDb[k] - a.gainDb[k]);
        v.bandwidth[k] = a.bandwidth[k] + w * (b.bandwidth[k] - a.bandwidth[k]);
    }
    return v;
}

} // namespace orrery::dsp::detail
