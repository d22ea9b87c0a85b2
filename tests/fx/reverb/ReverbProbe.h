#pragma once
// Measurements shared by the reverb tests: band-limited decay time from an impulse response,
// levels of stretches of a render, and the first sample that carries sound.
#include "fx/kit/FxFilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orrery::fx::test {

// RT60 in seconds of a stereo impulse response, measured in the band [loHz, hiHz] (fourth-order
// Butterworth edges): the slope of the Schroeder energy-decay curve between -5 and -25 dB,
// fitted every 16th sample and extrapolated to 60 dB.
inline double rt60Seconds(std::vector<float> left, std::vector<float> right, double rate, double loHz, double hiHz)
{
    for (std::vector<float>* channel : { &left, &right }) {
        detail::CookbookBiquad hp1, hp2, lp1, lp2;
        hp1.design(detail::CookbookBiquad::highpass, rate, loHz, 0.70710678, 0.0);
        hp2 = hp1;
        lp1.design(detail::CookbookBiquad::lowpass, rate, hiHz, 0.70710678, 0.0);
        lp2 = lp1;
        for (float& v : *channel)
            v = lp2.process(lp1.process(hp2.process(hp1.process(v))));
    }
    const std::size_t n = left.size();
    std::vector<double> remaining(n + 1, 0.0);
    for (std::size_t i = n; i-- > 0;)
        remaining[i] = remaining[i + 1] + double(left[i]) * left[i] + double(right[i]) * right[i];
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    int count = 0;
    for (std::size_t i = 0; i < n; i += 16) {
        const double db = 10.0 * std::log10(remaining[i] / remaining[0] + 1e-300);
        if (db <= -5.0 && db >= -25.0) {
            const double t = static_cast<double>(i) / rate;
            sx += t;
            sy += db;
            sxx += t * t;
            sxy += t * db;
            ++count;
        }
    }
    if (count < 2)
        return 0.0;
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}

// Energy (sum of squares of both channels) of samples [from, to).
inline double energyOf(const std::vector<float>& left, const std::vector<float>& right, int from, int to)
{
    double e = 0.0;
    for (int i = std::max(from, 0); i < std::min(to, static_cast<int>(left.size())); ++i)
        e += double(left[static_cast<std::size_t>(i)]) * left[static_cast<std::size_t>(i)]
             + double(right[static_cast<std::size_t>(i)]) * right[static_cast<std::size_t>(i)];
    return e;
}

inline double dbRatio(double energyA, double energyB)
{
    return 10.0 * std::log10((energyA + 1e-300) / (energyB + 1e-300));
}

// Index of the first sample of either channel whose magnitude exceeds `floor`; -1 when none.
inline int firstSound(const std::vector<float>& left, const std::vector<float>& right, float floor = 0.0f)
{
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::fabs(left[i]) > floor || std::fabs(right[i]) > floor)
            return static_cast<int>(i);
    return -1;
}

} // namespace orrery::fx::test
