#pragma once
// Small reading kit for the wave generator tests: run a factory wave's generator for one frame
// and read levels, phases and the set of harmonics it wrote.
#include "dsp/Mip.h"
#include "dsp/wavetable/WaveDefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace orrery::test {

using dsp::detail::Spectrum;
using dsp::detail::WaveDef;

inline const WaveDef& def(std::string_view id)
{
    static const std::vector<WaveDef> list = dsp::detail::makeWaveDefs();
    for (const WaveDef& d : list)
        if (d.id == id)
            return d;
    ADD_FAILURE() << "no wave " << id;
    return list.front();
}

inline double positionOf(const WaveDef& d, int j) { return d.frames < 2 ? 0.0 : static_cast<double>(j) / (d.frames - 1); }

inline Spectrum frame(std::string_view id, int j)
{
    const WaveDef& d = def(id);
    Spectrum s;
    d.generator(j, positionOf(d, j), s);
    return s;
}

inline Spectrum lastFrame(std::string_view id) { return frame(id, def(id).frames - 1); }

inline double level(const Spectrum& s, int k)
{
    return std::hypot(s.re[static_cast<std::size_t>(k)], s.im[static_cast<std::size_t>(k)]);
}

// The phase phi of A sin(2 pi k t + phi), the form in which partials are written.
inline double phaseOf(const Spectrum& s, int k)
{
    return std::atan2(s.re[static_cast<std::size_t>(k)], s.im[static_cast<std::size_t>(k)]);
}

inline double maxDifference(const Spectrum& a, const Spectrum& b)
{
    double m = 0.0;
    for (std::size_t k = 1; k < a.re.size(); ++k)
        m = std::max({ m, std::fabs(a.re[k] - b.re[k]), std::fabs(a.im[k] - b.im[k]) });
    return m;
}

// Largest level among the harmonics that the predicate selects.
template <typename Pred>
double largestWhere(const Spectrum& s, Pred pred)
{
    double m = 0.0;
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k)
        if (pred(k))
            m = std::max(m, level(s, k));
    return m;
}

inline bool isEven(int k) { return k % 2 == 0; }

// The harmonics whose level exceeds the floor, in rising order.
inline std::vector<int> harmonicsAbove(const Spectrum& s, double floor = 0.0)
{
    std::vector<int> ks;
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k)
        if (level(s, k) > floor)
            ks.push_back(k);
    return ks;
}

// The level-0 cycle of a spectrum, 2048 samples.
inline std::vector<float> cycle(const Spectrum& s)
{
    std::vector<float> f(dsp::detail::kMipFrameSize);
    dsp::detail::Mip::synthesize(s, f.data());
    return std::vector<float>(f.begin() + 1, f.begin() + 2049);
}

} // namespace orrery::test
