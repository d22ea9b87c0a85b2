#pragma once
// Measuring rig for effect-unit tests: builds a unit by its id, sets parameters by display
// name before prepare (so every smoother starts at its target), renders buffers, and measures
// magnitude responses from impulse responses.
#include "fx/FxRegistry.h"
#include "fx/FxUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace orrery::fx::test {

struct Setting {
    const char* name;
    float value;
};

class FxProbe {
public:
    FxProbe(const char* id, std::initializer_list<Setting> settings = {}, double sampleRate = 48000.0, int maxBlock = 512)
        : rate(sampleRate)
    {
        const int index = findFxTypeIndex(id);
        EXPECT_GT(index, 0) << id;
        info = &getFxTypeInfo(index);
        unit = createFx(index);
        EXPECT_NE(unit, nullptr) << id;
        for (const Setting& s : settings)
            set(s.name, s.value);
        unit->prepare(sampleRate, maxBlock);
    }

    // Sets a parameter by display name (takes effect at the next process call).
    void set(const char* name, float value)
    {
        for (int j = 0; j < info->numParams; ++j) {
            if (std::strcmp(info->params[j].name, name) == 0) {
                unit->setParam(j, value);
                return;
            }
        }
        ADD_FAILURE() << "no parameter " << name << " in " << info->id;
    }

    void process(float* left, float* right, int n, const FxContext& ctx = {})
    {
        unit->process(left, right, n, ctx);
    }

    void process(std::vector<float>& left, std::vector<float>& right, const FxContext& ctx = {})
    {
        unit->process(left.data(), right.data(), static_cast<int>(left.size()), ctx);
    }

    // Left output for an impulse of `amplitude` fed to both channels, scaled back by 1/amplitude.
    std::vector<float> impulseResponse(int length, float amplitude = 1.0f, bool rightChannel = false)
    {
        std::vector<float> l(static_cast<size_t>(length), 0.0f), r(static_cast<size_t>(length), 0.0f);
        l[0] = r[0] = amplitude;
        process(l, r);
        std::vector<float>& out = rightChannel ? r : l;
        for (float& v : out)
            v /= amplitude;
        return out;
    }

    FxUnit& operator*() { return *unit; }
    FxUnit* operator->() { return unit.get(); }

    double rate;
    const FxTypeInfo* info = nullptr;
    std::unique_ptr<FxUnit> unit;
};

// Magnitude in dB of a response at one frequency (direct DFT of the whole response).
inline double magnitudeDb(const std::vector<float>& response, double hz, double sampleRate)
{
    const double w = 2.0 * 3.14159265358979323846 * hz / sampleRate;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < response.size(); ++i) {
        re += response[i] * std::cos(w * static_cast<double>(i));
        im -= response[i] * std::sin(w * static_cast<double>(i));
    }
    return 10.0 * std::log10(re * re + im * im + 1e-300);
}

// The frequency of the largest magnitude on a logarithmic grid between lo and hi.
inline double peakFrequency(const std::vector<float>& response, double lo, double hi, double sampleRate, int steps = 400)
{
    double best = lo, bestDb = -1e9;
    for (int i = 0; i <= steps; ++i) {
        const double f = lo * std::pow(hi / lo, static_cast<double>(i) / steps);
        const double db = magnitudeDb(response, f, sampleRate);
        if (db > bestDb) {
            bestDb = db;
            best = f;
        }
    }
    return best;
}

// Response of a bilinear-warped second-order state-variable section with the output mix
// (m0, m1, m2) of input, band and low: H = m0 + m1 s / D + m2 / D with D = s^2 + k s + 1 and
// s = j tan(pi f / sr) / g. This is the analogue prototype the sections implement.
inline std::complex<double> svfResponse(double g, double k, double m0, double m1, double m2, double hz, double sampleRate)
{
    const std::complex<double> s(0.0, std::tan(3.14159265358979323846 * hz / sampleRate) / g);
    const std::complex<double> d = s * s + k * s + 1.0;
    return m0 + m1 * s / d + m2 / d;
}

inline double toDb(std::complex<double> h)
{
    return 20.0 * std::log10(std::abs(h) + 1e-300);
}

inline double rms(const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / n);
}

inline std::vector<float> sine(double hz, double sampleRate, int n, float amplitude)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * hz * i / sampleRate));
    return x;
}

} // namespace orrery::fx::test
