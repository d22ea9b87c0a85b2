#pragma once
// Measuring effect units from the outside: build a unit by its type id with named parameter
// settings, feed it stereo test signals, read levels at single frequencies.
#include "fx/FxRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace orrery::test {

struct ParamSetting {
    const char* name;
    float value;
};

// The parameter index of a display name within a type; -1 when the type has no such parameter.
inline int fxParamIndex(const fx::FxTypeInfo& info, const char* name)
{
    for (int j = 0; j < info.numParams; ++j)
        if (std::strcmp(info.params[j].name, name) == 0)
            return j;
    return -1;
}

// A unit of the type with that id, prepared, every parameter at its default and then the given
// settings applied (they snap at the first process call). Null for an unknown id or name.
inline std::unique_ptr<fx::FxUnit> makeFxUnit(const char* id, const std::vector<ParamSetting>& settings = {},
                                              double sampleRate = 48000.0, int maxBlock = 512)
{
    const int index = fx::findFxTypeIndex(id);
    auto unit = fx::createFx(index);
    if (!unit)
        return nullptr;
    const fx::FxTypeInfo& info = fx::getFxTypeInfo(index);
    unit->prepare(sampleRate, maxBlock);
    for (int j = 0; j < info.numParams; ++j)
        unit->setParam(j, info.params[j].def);
    for (const ParamSetting& s : settings) {
        const int j = fxParamIndex(info, s.name);
        if (j < 0)
            return nullptr;
        unit->setParam(j, s.value);
    }
    return unit;
}

struct StereoSignal {
    std::vector<float> left, right;

    explicit StereoSignal(int numSamples) : left(static_cast<size_t>(numSamples)), right(static_cast<size_t>(numSamples)) {}
    int size() const { return static_cast<int>(left.size()); }
};

inline StereoSignal sineSignal(double hz, double amplitude, int numSamples, double sampleRate = 48000.0)
{
    StereoSignal s(numSamples);
    for (int i = 0; i < numSamples; ++i) {
        const float v = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / sampleRate));
        s.left[static_cast<size_t>(i)] = v;
        s.right[static_cast<size_t>(i)] = v;
    }
    return s;
}

// Processes the whole signal in place, in blocks of the given size.
inline void processSignal(fx::FxUnit& unit, StereoSignal& s, int blockSize = 512, const fx::FxContext& ctx = {})
{
    for (int start = 0; start < s.size(); start += blockSize) {
        const int n = std::min(blockSize, s.size() - start);
        unit.process(s.left.data() + start, s.right.data() + start, n, ctx);
    }
}

// Amplitude of the component at `hz` within x[start, start + count), by a single DFT bin under a
// 4-term Blackman-Harris window (sidelobes near -92 dB, so strong neighbours do not leak in).
inline double amplitudeAt(const std::vector<float>& x, int start, int count, double hz, double sampleRate = 48000.0)
{
    double re = 0.0, im = 0.0, wsum = 0.0;
    const double w0 = 2.0 * std::numbers::pi / (count - 1);
    const double step = 2.0 * std::numbers::pi * hz / sampleRate;
    for (int i = 0; i < count; ++i) {
        const double w = 0.35875 - 0.48829 * std::cos(w0 * i) + 0.14128 * std::cos(2.0 * w0 * i) - 0.01168 * std::cos(3.0 * w0 * i);
        const double v = x[static_cast<size_t>(start + i)] * w;
        re += v * std::cos(step * i);
        im -= v * std::sin(step * i);
        wsum += w;
    }
    return 2.0 * std::sqrt(re * re + im * im) / wsum;
}

inline double rmsOf(const std::vector<float>& x, int start, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<double>(x[static_cast<size_t>(start + i)]) * x[static_cast<size_t>(start + i)];
    return std::sqrt(sum / count);
}

inline double toDb(double ratio)
{
    return 20.0 * std::log10(std::max(ratio, 1e-30));
}

// Level in dB at `hz` of a unit fed a sine of that frequency and amplitude (both channels),
// measured on the left channel after `settleSeconds`.
inline double sineResponseDb(const char* id, const std::vector<ParamSetting>& settings, double hz, double amplitude,
                             double sampleRate = 48000.0, double settleSeconds = 0.25, double measureSeconds = 0.25)
{
    auto unit = makeFxUnit(id, settings, sampleRate);
    if (!unit)
        return -1000.0;
    const int settle = static_cast<int>(settleSeconds * sampleRate);
    const int measure = static_cast<int>(measureSeconds * sampleRate);
    StereoSignal s = sineSignal(hz, amplitude, settle + measure, sampleRate);
    processSignal(*unit, s);
    return toDb(amplitudeAt(s.left, settle, measure, hz, sampleRate) / amplitude);
}

} // namespace orrery::test
