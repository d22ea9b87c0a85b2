#pragma once
// Formant shaping shared by the vocal waves and the talking basses: blending two entries of the
// vowel table and the envelope of their five resonances over frequency.
#include "dsp/filter/Vowels.h"
#include "dsp/waves/WaveBlocks.h"

#include <algorithm>
#include <cmath>

namespace orrery::dsp::detail {

// Formants between two vowel entries at e (0..1): frequencies glide geometrically, levels and
// bandwidths linearly.
inline Vowel blendVowels(const Vowel& a, const Vowel& b, double e)
{
    Vowel v {};
    for (int i = 0; i < 5; ++i) {
        v.freq[i] = a.freq[i] * std::pow(b.freq[i] / a.freq[i], e);
        v.gainDb[i] = a.gainDb[i] + (b.gainDb[i] - a.gainDb[i]) * e;
        v.bandwidth[i] = a.bandwidth[i] + (b.bandwidth[i] - a.bandwidth[i]) * e;
    }
    return v;
}

// The formants of `voice` at x along a sequence of vowels: each segment is crossed with a
// smoothstep, so the sound dwells briefly on every vowel; x = 0 is the first vowel exactly and
// x = 1 the last.
template <int L>
Vowel vowelMorph(int voice, const int (&seq)[L], double x)
{
    static_assert(L >= 2);
    const double s = (L - 1) * std::clamp(x, 0.0, 1.0);
    const int seg = std::min(static_cast<int>(s), L - 2);
    const double e = smoothstep(s - seg);
    const int v = std::clamp(voice, 0, kNumVowelVoices - 1);
    const int a = std::clamp(seq[seg], 0, kNumVowels - 1);
    const int b = std::clamp(seq[seg + 1], 0, kNumVowels - 1);
    return blendVowels(kVowels[v][a], kVowels[v][b], e);
}

// Sum of the five formants at f Hz: each has its linear level at its centre and falls off like a
// one-pole resonance of half-width c * B / 2 (c the bandwidth scale).
class FormantEnvelope {
public:
    explicit FormantEnvelope(const Vowel& v, double bandwidthScale = 1.0) noexcept
    {
        for (int i = 0; i < 5; ++i) {
            freq[i] = v.freq[i];
            level[i] = std::pow(10.0, v.gainDb[i] / 20.0);
            halfWidth[i] = bandwidthScale * v.bandwidth[i] / 2.0;
        }
    }

    double operator()(double f) const noexcept
    {
        double e = 0.0;
        for (int i = 0; i < 5; ++i) {
            const double y = (f - freq[i]) / halfWidth[i];
            e += level[i] / std::sqrt(1.0 + y * y);
        }
        return e;
    }

private:
    double freq[5];
    double level[5];
    double halfWidth[5];
};

} // namespace orrery::dsp::detail
