#pragma once
// Test rig for effect units reached the way the racks reach them: through the registry by id.
// It sets parameters by display name, renders whole signals in host-sized blocks while moving
// the host position along, and measures what a listener would notice (onsets, levels, the
// dominant frequency).
#include "fx/FxRegistry.h"
#include "fx/FxUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace orrery::fx::test {

struct Signal {
    std::vector<float> left, right;

    explicit Signal(int n = 0) : left(static_cast<std::size_t>(n), 0.0f), right(static_cast<std::size_t>(n), 0.0f) {}
    int size() const { return static_cast<int>(left.size()); }
};

struct Setting {
    const char* name;
    float value;
};

class UnitRig {
public:
    // Created by the registry, parameters set (when given) before prepare, then prepared and
    // reset the way the engine hands a unit to a slot.
    explicit UnitRig(const char* id, const std::vector<Setting>& settings = {}, double rate = 48000.0,
                     int maxBlock = 512)
        : sampleRate(rate)
    {
        const int index = findFxTypeIndex(id);
        EXPECT_GT(index, 0) << id;
        info = &getFxTypeInfo(index);
        unit = createFx(index);
        EXPECT_NE(unit, nullptr) << id << " has no unit";
        if (!unit)
            return;
        for (const Setting& s : settings)
            set(s.name, s.value);
        unit->prepare(rate, maxBlock);
        unit->reset();
    }

    void set(const char* name, float value)
    {
        for (int j = 0; j < info->numParams; ++j) {
            if (std::strcmp(info->params[j].name, name) == 0) {
                unit->setParam(j, value);
                return;
            }
        }
        ADD_FAILURE() << info->id << " has no parameter \"" << name << "\"";
    }

    // Renders `io` in place in blocks of `block` samples; a playing host's position advances
    // by each block's length in quarter notes.
    void render(Signal& io, FxContext& ctx, int block = 512, int from = 0, int to = -1)
    {
        if (to < 0)
            to = io.size();
        for (int pos = from; pos < to; pos += block) {
            const int n = std::min(block, to - pos);
            unit->process(io.left.data() + pos, io.right.data() + pos, n, ctx);
            if (ctx.isPlaying)
                ctx.ppqPosition += n / sampleRate * ctx.bpm / 60.0;
        }
    }

    void render(Signal& io, int block = 512)
    {
        FxContext ctx;
        render(io, ctx, block);
    }

    double sampleRate;
    const FxTypeInfo* info = nullptr;
    std::unique_ptr<FxUnit> unit;
};

inline Signal impulse(int n, int at = 0, float level = 1.0f)
{
    Signal s(n);
    s.left[static_cast<std::size_t>(at)] = s.right[static_cast<std::size_t>(at)] = level;
    return s;
}

inline Signal sine(int n, double hz, double rate, float level, int from = 0, int to = -1)
{
    Signal s(n);
    if (to < 0)
        to = n;
    for (int i = from; i < to; ++i)
        s.left[static_cast<std::size_t>(i)] = s.right[static_cast<std::size_t>(i)] =
            level * static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * hz * (i - from) / rate));
    return s;
}

inline Signal constant(int n, float level)
{
    Signal s(n);
    std::fill(s.left.begin(), s.left.end(), level);
    std::fill(s.right.begin(), s.right.end(), level);
    return s;
}

inline float peak(const std::vector<float>& x, int from = 0, int to = -1)
{
    if (to < 0)
        to = static_cast<int>(x.size());
    float p = 0.0f;
    for (int i = from; i < to; ++i)
        p = std::max(p, std::fabs(x[static_cast<std::size_t>(i)]));
    return p;
}

inline int peakIndex(const std::vector<float>& x, int from = 0, int to = -1)
{
    if (to < 0)
        to = static_cast<int>(x.size());
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::fabs(x[static_cast<std::size_t>(i)]) > std::fabs(x[static_cast<std::size_t>(best)]))
            best = i;
    return best;
}

// First sample whose magnitude exceeds `fraction` of the signal's peak in [from, to); -1 when
// the stretch is silent.
inline int onset(const std::vector<float>& x, float fraction = 1e-3f, int from = 0, int to = -1)
{
    const float p = peak(x, from, to);
    if (!(p > 0.0f))
        return -1;
    if (to < 0)
        to = static_cast<int>(x.size());
    for (int i = from; i < to; ++i)
        if (std::fabs(x[static_cast<std::size_t>(i)]) > fraction * p)
            return i;
    return -1;
}

inline double rms(const std::vector<float>& x, int from, int to)
{
    double e = 0.0;
    for (int i = from; i < to; ++i)
        e += double(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
    return std::sqrt(e / std::max(to - from, 1));
}

// A Hann-windowed stretch of a signal, for measuring the power of single frequencies in it.
class Windowed {
public:
    Windowed(const std::vector<float>& x, int from, int to, double rate) : sampleRate(rate)
    {
        const int n = to - from;
        data.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            data[static_cast<std::size_t>(i)] =
                (0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * i / (n - 1))) * x[static_cast<std::size_t>(from + i)];
    }

    // Goertzel power at hz.
    double power(double hz) const
    {
        const double c = 2.0 * std::cos(2.0 * 3.14159265358979323846 * hz / sampleRate);
        double s1 = 0.0, s2 = 0.0;
        for (const double v : data) {
            const double s0 = v + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    }

private:
    std::vector<double> data;
    double sampleRate;
};

inline double tonePower(const std::vector<float>& x, int from, int to, double hz, double rate)
{
    return Windowed(x, from, to, rate).power(hz);
}

// The strongest frequency between lo and hi Hz: a coarse scan, then a fine one around its best.
inline double dominantFrequency(const std::vector<float>& x, int from, int to, double rate, double lo, double hi)
{
    const Windowed w(x, from, to, rate);
    auto scan = [&](double a, double b, double step) {
        double best = a, bestPower = -1.0;
        for (double f = a; f <= b; f += step) {
            const double p = w.power(f);
            if (p > bestPower) {
                bestPower = p;
                best = f;
            }
        }
        return best;
    };
    const double coarse = scan(lo, hi, 4.0);
    return scan(coarse - 4.0, coarse + 4.0, 0.05);
}

// Power-weighted mean frequency between lo and hi Hz (1 Hz steps). A grain shifter's output is
// a comb of lines around the shifted pitch (the grains restart with phase jumps), so its pitch
// is read as the centre of that comb rather than as its strongest line.
inline double spectralCentroid(const std::vector<float>& x, int from, int to, double rate, double lo, double hi)
{
    const Windowed w(x, from, to, rate);
    double sum = 0.0, weighted = 0.0;
    for (double f = lo; f <= hi; f += 1.0) {
        const double p = w.power(f);
        sum += p;
        weighted += p * f;
    }
    return sum > 0.0 ? weighted / sum : 0.0;
}

} // namespace orrery::fx::test
