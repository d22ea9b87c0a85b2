#pragma once
// Small measuring kit for the voice filter tests: drive a filter with steady knobs, take its
// impulse response and read magnitudes from it by a direct DFT.
#include "dsp/filter/FilterTypes.h"
#include "dsp/filter/VoiceFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orrery::test {

struct Knobs {
    float cutoff = 1000.0f;
    float resonance = 0.0f;
    float drive = 0.0f;
    float variant = 0.0f;
};

inline dsp::VoiceFilter makeFilter(const char* typeId, double sampleRate, Knobs k = {})
{
    dsp::VoiceFilter f;
    f.prepare(sampleRate);
    f.setType(dsp::findFilterTypeById(typeId));
    f.setParams(k.cutoff, k.resonance, k.drive, k.variant);
    return f;
}

// Runs both channels through the filter in blocks, re-sending the same knobs every block as the
// voice does.
inline void run(dsp::VoiceFilter& f, std::vector<float>& left, std::vector<float>& right, Knobs k, int block = 256)
{
    const int n = static_cast<int>(left.size());
    for (int pos = 0; pos < n; pos += block) {
        const int len = std::min(block, n - pos);
        f.setParams(k.cutoff, k.resonance, k.drive, k.variant);
        f.process(left.data() + pos, right.data() + pos, len);
    }
}

// Impulse responses of both channels. The impulse is small, so the saturation stage (unit
// small-signal gain) stays linear; the result is scaled back to a unit impulse.
struct StereoResponse {
    std::vector<float> left, right;
};

inline StereoResponse impulseResponse(const char* typeId, double sampleRate, Knobs k, int length,
                                      float amplitude = 1e-3f)
{
    auto f = makeFilter(typeId, sampleRate, k);
    StereoResponse r { std::vector<float>(static_cast<std::size_t>(length)),
                       std::vector<float>(static_cast<std::size_t>(length)) };
    r.left[0] = r.right[0] = amplitude;
    run(f, r.left, r.right, k);
    for (std::size_t i = 0; i < r.left.size(); ++i) {
        r.left[i] /= amplitude;
        r.right[i] /= amplitude;
    }
    return r;
}

inline double magnitudeAt(const std::vector<float>& ir, double hz, double sampleRate)
{
    // e^{-jwn} by a rotation recurrence (double precision keeps it accurate over a second).
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const double cw = std::cos(w), sw = std::sin(w);
    double c = 1.0, s = 0.0, re = 0.0, im = 0.0;
    for (float x : ir) {
        re += x * c;
        im -= x * s;
        const double nc = c * cw - s * sw;
        s = s * cw + c * sw;
        c = nc;
    }
    return std::hypot(re, im);
}

inline double gainDbAt(const std::vector<float>& ir, double hz, double sampleRate)
{
    return 20.0 * std::log10(magnitudeAt(ir, hz, sampleRate) + 1e-30);
}

// The frequency of the largest magnitude in lo..hi, searched on a grid of the given ratio.
inline double peakFrequency(const std::vector<float>& ir, double lo, double hi, double sampleRate, double ratio = 1.0005)
{
    double best = -1.0, bestHz = lo;
    for (double hz = lo; hz <= hi; hz *= ratio) {
        const double m = magnitudeAt(ir, hz, sampleRate);
        if (m > best) {
            best = m;
            bestHz = hz;
        }
    }
    return bestHz;
}

// Frequency of a one-pole coefficient P = g / (1 + g), g = tan(pi f / sr).
inline double frequencyOfPole(float P, double sampleRate)
{
    return std::atan(P / (1.0 - P)) * sampleRate / std::numbers::pi;
}

} // namespace orrery::test
