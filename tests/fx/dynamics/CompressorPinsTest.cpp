// The FET Limiter, Bus Compressor, Tube Compressor and Opto Leveler measured from outside: their
// static curves and how their gain moves in time.
//
// The input is a square wave. Its magnitude is the same on every sample, so every detector reads
// a steady level and the gain holds still between transitions; the valve stage and the DC
// blocker pass each transition's jump almost unchanged, so the jump reads the gain applied at
// that moment. Expected values come from the units' gain laws, written out below: the soft-knee
// computer, the units' time constants and detectors, and the valve stage that has unity gain for
// small signals.
#include "tests/fx/FxProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orrery::fx::test {
namespace {

constexpr double kRate = 48000.0;
constexpr int kHalfPeriod = 8; // a 3 kHz square: transitions every 8 samples

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
double gainToDb(double g) { return 20.0 * std::log10(g); }

// The shared tanh approximant: a rational fit, clamped where it meets +-1.
double tanhApprox(double x)
{
    x = std::clamp(x, -4.97, 4.97);
    const double s = x * x;
    return x * (135135.0 + s * (17325.0 + s * (378.0 + s))) / (135135.0 + s * (62370.0 + s * (3150.0 + 28.0 * s)));
}

// The valve stage: unity gain for small signals around its bias point.
double valve(double x, double drive, double bias)
{
    const double offset = tanhApprox(drive * bias);
    const double norm = 1.0 / (drive * std::max(1.0 - offset * offset, 0.05));
    return norm * (tanhApprox((x + bias) * drive) - offset);
}

// The soft-knee gain computer: reduction in dB (0 or negative).
double kneeGain(double overshoot, double kneeDb, double slope)
{
    if (kneeDb <= 0.01)
        return overshoot > 0.0 ? -slope * overshoot : 0.0;
    if (2.0 * overshoot <= -kneeDb)
        return 0.0;
    if (2.0 * overshoot >= kneeDb)
        return -slope * overshoot;
    const double u = overshoot + kneeDb / 2.0;
    return -slope * u * u / (2.0 * kneeDb);
}

double slopeOf(double ratio) { return 1.0 - 1.0 / std::max(ratio, 1.0); }

double coeff(double ms) { return 1.0 - std::exp(-1.0 / (kRate * ms * 0.001)); }

double levelDb(double x) { return std::max(20.0 * std::log10(std::max(x, 1e-12)), -120.0); }

// Square wave whose level (dB) is given per sample by `level`.
template <typename LevelAt>
std::vector<float> square(int n, LevelAt level)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(((i / kHalfPeriod) % 2 == 0 ? 1.0 : -1.0) * dbToGain(level(i)));
    return x;
}

// |out[n] - out[n - 1]| at the transition n (a multiple of the half period).
double jumpAt(const std::vector<float>& y, int n)
{
    return std::fabs(static_cast<double>(y[static_cast<std::size_t>(n)]) - y[static_cast<std::size_t>(n - 1)]);
}

std::vector<float> run(FxProbe& probe, std::vector<float> in)
{
    std::vector<float> right = in;
    for (std::size_t pos = 0; pos < in.size(); pos += 256) {
        const int n = static_cast<int>(std::min<std::size_t>(256, in.size() - pos));
        probe.process(in.data() + pos, right.data() + pos, n);
    }
    return in;
}

// ---------------------------------------------------------------------------------------------
// Static curves: the steady reduction for a steady level, read from the transition jump after
// several seconds. `drive` gives the valve drive for the reduction (none for the Bus Compressor).

enum class Unit { Fet, Bus, Tube, Opto };

struct StaticCase {
    const char* what;
    Unit unit;
    std::vector<Setting> settings;
    double inputDb;     // square level
    double expectRedDb; // the law's reduction, worked out by hand
};

// Input gain, output gain, valve drive and bias of a unit at a reduction.
struct Stage {
    double in = 1.0, out = 1.0;
    bool hasValve = true;
    double drive = 1.0, bias = 0.0;
};

Stage stageOf(Unit unit, double reductionDb, bool allMode)
{
    switch (unit) {
    case Unit::Fet:
        return { .drive = std::max(allMode ? 1.35 - 0.06 * reductionDb : 1.12 - 0.025 * reductionDb, 0.05), .bias = 0.12 };
    case Unit::Tube: return { .drive = std::max(1.35 - 0.015 * reductionDb, 0.05), .bias = 0.03 };
    case Unit::Opto: return { .drive = 1.25, .bias = 0.06 };
    case Unit::Bus: return { .hasValve = false };
    }
    return {};
}

const char* idOf(Unit unit)
{
    switch (unit) {
    case Unit::Fet: return "fet_limiter";
    case Unit::Bus: return "bus_compressor";
    case Unit::Tube: return "tube_compressor";
    case Unit::Opto: return "opto_leveler";
    }
    return "";
}

FxProbe makeProbe(Unit unit, const std::vector<Setting>& settings)
{
    FxProbe probe(idOf(unit));
    for (const Setting& s : settings)
        probe.set(s.name, s.value);
    // Settings made after prepare snap at the first process call, as before prepare.
    return probe;
}

// The jump a unit gives for a square of amplitude a (after its input gain) at reduction r.
double expectedJump(Unit unit, double a, double reductionDb, bool allMode, double outGain = 1.0)
{
    const Stage st = stageOf(unit, reductionDb, allMode);
    const double v = a * dbToGain(reductionDb);
    if (!st.hasValve)
        return outGain * 2.0 * v;
    return outGain * (valve(v, st.drive, st.bias) - valve(-v, st.drive, st.bias));
}

TEST(CompressorPins, StaticCurvesFollowEachUnitsLaw)
{
    const StaticCase kCases[] = {
        // FET: "Input" 0 dB so the detector reads the square; ratio rows (ratio, knee, threshold).
        { "fet 4:1 above the knee", Unit::Fet, { { "Input", 0 }, { "Ratio", 0 } }, -10.0, -0.75 * 10.0 },
        { "fet 4:1 knee centre", Unit::Fet, { { "Input", 0 }, { "Ratio", 0 } }, -20.0, -0.75 * 3.5 * 3.5 / 14.0 },
        { "fet 4:1 below", Unit::Fet, { { "Input", 0 }, { "Ratio", 0 } }, -30.0, 0.0 },
        { "fet 8:1", Unit::Fet, { { "Input", 0 }, { "Ratio", 1 } }, -6.0, -0.875 * 12.0 },
        { "fet 12:1", Unit::Fet, { { "Input", 0 }, { "Ratio", 2 } }, -7.0, -(11.0 / 12.0) * 10.0 },
        { "fet 20:1", Unit::Fet, { { "Input", 0 }, { "Ratio", 3 } }, -6.0, -0.95 * 10.0 },
        { "fet all: 30:1 at -18 dB, scaled by 1.12", Unit::Fet, { { "Input", 0 }, { "Ratio", 4 } }, -8.0,
          -(29.0 / 30.0) * 10.0 * 1.12 },
        { "fet input gain feeds the detector", Unit::Fet, { { "Input", 12 }, { "Ratio", 0 } }, -22.0, -0.75 * 10.0 },
        // Bus: threshold, ratio choice, 4 dB knee.
        { "bus 4:1 above", Unit::Bus, { { "Threshold", -12 }, { "Ratio", 1 } }, -2.0, -0.75 * 10.0 },
        { "bus 4:1 knee centre", Unit::Bus, { { "Threshold", -12 }, { "Ratio", 1 } }, -12.0, -0.75 * 4.0 / 8.0 },
        { "bus 2:1", Unit::Bus, { { "Threshold", -20 }, { "Ratio", 0 } }, -4.0, -0.5 * 16.0 },
        { "bus 10:1", Unit::Bus, { { "Threshold", -30 }, { "Ratio", 2 } }, -10.0, -0.9 * 20.0 },
        { "bus below", Unit::Bus, { { "Threshold", -12 }, { "Ratio", 2 } }, -20.0, 0.0 },
        // Tube: threshold -0.4 dB per %, knee 12 + 18 b, ratio 4 + 8 (1 - b).
        { "tube bias 50", Unit::Tube, { { "Threshold", 50 }, { "Bias", 50 } }, -5.0, -0.875 * 15.0 },
        { "tube bias 50 knee centre", Unit::Tube, { { "Threshold", 50 }, { "Bias", 50 } }, -20.0,
          -0.875 * 10.5 * 10.5 / 42.0 },
        { "tube bias 0: 12:1, 12 dB knee", Unit::Tube, { { "Threshold", 25 }, { "Bias", 0 } }, 0.0, -(11.0 / 12.0) * 10.0 },
        { "tube bias 100: 4:1, 30 dB knee", Unit::Tube, { { "Threshold", 75 }, { "Bias", 100 } }, -25.0,
          -0.75 * (5.0 + 15.0) * (5.0 + 15.0) / 60.0 },
        // Opto: threshold -0.45 dB per %; the side chain reads the square 3 dB hot (times sqrt 2).
        { "opto compress", Unit::Opto, { { "Peak Reduction", 50 }, { "Emphasis", 0 } }, -10.0,
          -0.71428573 * (-10.0 + 3.0103 + 22.5) },
        { "opto limit", Unit::Opto, { { "Peak Reduction", 50 }, { "Emphasis", 0 }, { "Mode", 1 } }, -10.0,
          -0.9166667 * (-10.0 + 3.0103 + 22.5) },
        { "opto knee", Unit::Opto, { { "Peak Reduction", 40 }, { "Emphasis", 0 } }, -21.0103,
          -0.71428573 * 7.0 * 7.0 / 28.0 },
    };
    for (const StaticCase& c : kCases) {
        SCOPED_TRACE(c.what);
        FxProbe probe = makeProbe(c.unit, c.settings);
        const int n = static_cast<int>(6.0 * kRate);
        const std::vector<float> y = run(probe, square(n, [&](int) { return c.inputDb; }));
        double inGain = 1.0;
        for (const Setting& s : c.settings)
            if (std::string(s.name) == "Input")
                inGain = dbToGain(s.value);
        const bool allMode = c.unit == Unit::Fet && std::any_of(c.settings.begin(), c.settings.end(), [](const Setting& s) {
            return std::string(s.name) == "Ratio" && s.value == 4.0f;
        });
        const double a = inGain * dbToGain(c.inputDb);
        const double expect = expectedJump(c.unit, a, c.expectRedDb, allMode);
        const int at = n - 4 * kHalfPeriod;
        EXPECT_NEAR(gainToDb(jumpAt(y, at) / expect), 0.0, 0.03) << "reduction " << c.expectRedDb << " dB";
    }
}

// ---------------------------------------------------------------------------------------------
// Timing: a side chain of each unit's detector and envelopes, written out below and run on the
// same levels sample by sample. The reduction it gives is compared with the one read from the
// output.

struct Envelope {
    double attack, release, state = 0.0;

    double step(double target)
    {
        state += (target < state ? attack : release) * (target - state);
        if (std::fabs(state) < 1e-6)
            state = 0.0;
        return state;
    }
};

struct Detector {
    double attack, release, state = 0.0;

    double step(double x)
    {
        state += (x > state ? attack : release) * (x - state);
        return state;
    }
};

// Reduction (dB) after each sample for a square whose level in dB is `level(i)`.
struct SideChain {
    virtual ~SideChain() = default;
    virtual double step(double magnitude) = 0;
};

struct BusChain : SideChain {
    double threshold, slope;
    Detector det { coeff(0.05), coeff(8.0) };
    Envelope first, second;
    bool autoRelease;

    BusChain(double thr, double ratio, double attackMs, double releaseMs, bool autoRel)
        : threshold(thr), slope(slopeOf(ratio)), first { coeff(attackMs), coeff(autoRel ? 100.0 : releaseMs) },
          second { coeff(attackMs), coeff(1200.0) }, autoRelease(autoRel)
    {
    }
    double step(double x) override
    {
        const double g = kneeGain(levelDb(det.step(x)) - threshold, 4.0, slope);
        const double a = first.step(g);
        return autoRelease ? 0.6 * a + 0.4 * second.step(g) : a;
    }
};

struct TubeChain : SideChain {
    double threshold, knee, slope;
    Detector det { coeff(0.05), coeff(15.0) };
    Envelope first, second;
    bool dual;

    TubeChain(double thrPercent, double biasPercent, double attackMs, double releaseMs, double slowMs)
        : threshold(-0.4 * thrPercent), knee(12.0 + 18.0 * biasPercent / 100.0),
          slope(slopeOf(4.0 + 8.0 * (1.0 - biasPercent / 100.0))), first { coeff(attackMs), coeff(releaseMs) },
          second { coeff(500.0), coeff(slowMs > 0.0 ? slowMs : releaseMs) }, dual(slowMs > 0.0)
    {
    }
    double step(double x) override
    {
        const double g = kneeGain(levelDb(det.step(x)) - threshold, knee, slope);
        const double a = first.step(g);
        return dual ? 0.6 * a + 0.4 * second.step(g) : a;
    }
};

struct FetChain : SideChain {
    double threshold, knee, slope, scale;
    Envelope fast, slow;

    FetChain(double thr, double kneeDb, double ratio, double attackMs, double releaseMs, bool allMode)
        : threshold(thr), knee(kneeDb), slope(slopeOf(ratio)), scale(allMode ? 1.12 : 1.0),
          fast { coeff(attackMs * (allMode ? 3.0 : 1.0)), coeff(releaseMs) },
          slow { coeff(40.0 * attackMs * (allMode ? 3.0 : 1.0)), coeff(2.5 * releaseMs) }
    {
    }
    double step(double x) override
    {
        const double g = kneeGain(levelDb(x) - threshold, knee, slope) * scale;
        return 0.75 * fast.step(g) + 0.25 * slow.step(g);
    }
};

struct OptoChain : SideChain {
    double threshold, knee, slope;
    Detector det { coeff(2.0), coeff(25.0) };
    Envelope fast { coeff(10.0), coeff(60.0) }, slow { coeff(400.0), coeff(1800.0) };

    OptoChain(double peakReduction, bool limit)
        : threshold(-0.45 * peakReduction), knee(limit ? 6.0 : 14.0), slope(limit ? 0.9166667 : 0.71428573)
    {
    }
    double step(double x) override
    {
        const double w = x * std::sqrt(2.0);
        const double g = kneeGain(levelDb(std::sqrt(det.step(w * w))) - threshold, knee, slope);
        return 0.65 * fast.step(g) + 0.35 * slow.step(g);
    }
};

struct TimingCase {
    const char* what;
    Unit unit;
    std::vector<Setting> settings;
    double loudDb, quietDb, loudSeconds, totalSeconds;
    SideChain* chain;
    bool allMode = false;
};

TEST(CompressorPins, GainMovesWithEachUnitsTimeConstants)
{
    BusChain busManual(-20.0, 4.0, 10.0, 300.0, false), busAuto(-20.0, 10.0, 3.0, 0.0, true),
        busFastAttack(-20.0, 4.0, 30.0, 100.0, false);
    TubeChain tubeSingle(50.0, 50.0, 0.2, 800.0, 0.0), tubeDual(50.0, 50.0, 0.4, 2000.0, 10000.0);
    FetChain fet(-20.0, 7.0, 4.0, 0.8, 300.0, false), fetAll(-18.0, 1.0, 30.0, 0.25, 600.0, true);
    OptoChain opto(50.0, false);
    const TimingCase kCases[] = {
        { "bus 10 ms / 0.3 s", Unit::Bus, { { "Threshold", -20 }, { "Ratio", 1 }, { "Attack", 4 }, { "Release", 1 } },
          0.0, -40.0, 1.0, 2.5, &busManual },
        { "bus 30 ms / 0.1 s", Unit::Bus, { { "Threshold", -20 }, { "Ratio", 1 }, { "Attack", 5 }, { "Release", 0 } },
          -4.0, -40.0, 0.5, 1.2, &busFastAttack },
        { "bus auto release", Unit::Bus, { { "Threshold", -20 }, { "Ratio", 2 }, { "Attack", 3 }, { "Release", 4 } },
          0.0, -40.0, 1.0, 4.0, &busAuto },
        { "tube TC 2", Unit::Tube, { { "Threshold", 50 }, { "Bias", 50 }, { "Time Constant", 1 } }, -2.0, -40.0, 0.5, 3.0,
          &tubeSingle },
        { "tube TC 5 (dual)", Unit::Tube, { { "Threshold", 50 }, { "Bias", 50 }, { "Time Constant", 4 } }, -2.0, -40.0,
          3.0, 8.0, &tubeDual },
        { "fet 4:1", Unit::Fet, { { "Input", 0 }, { "Ratio", 0 }, { "Attack", 0.8f }, { "Release", 300 } }, -4.0, -40.0,
          0.3, 2.0, &fet },
        { "fet all", Unit::Fet, { { "Input", 0 }, { "Ratio", 4 }, { "Attack", 0.25f }, { "Release", 600 } }, -4.0, -40.0,
          0.3, 3.0, &fetAll, true },
        { "opto compress", Unit::Opto, { { "Peak Reduction", 50 }, { "Emphasis", 0 } }, -6.0, -40.0, 3.0, 8.0, &opto },
    };
    for (const TimingCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const int loud = static_cast<int>(c.loudSeconds * kRate);
        const int n = static_cast<int>(c.totalSeconds * kRate);
        auto level = [&](int i) { return i < loud ? c.loudDb : c.quietDb; };
        FxProbe probe = makeProbe(c.unit, c.settings);
        const std::vector<float> y = run(probe, square(n, level));

        // The reference reduction after every sample, read at the transitions.
        std::vector<double> reduction(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            reduction[static_cast<std::size_t>(i)] = c.chain->step(dbToGain(level(i)));
        int checked = 0;
        for (int at = 2 * kHalfPeriod; at < n; at += kHalfPeriod) {
            // Skip the step itself, and the first 60 ms after the loud part: the DC blocker
            // still sheds the offset the valve gave the loud square, which tilts small jumps.
            if (at % (kHalfPeriod * 24) != 0 || (at >= loud && at < loud + static_cast<int>(0.06 * kRate)))
                continue;
            const double r = reduction[static_cast<std::size_t>(at)];
            const double expect = expectedJump(c.unit, dbToGain(level(at)), r, c.allMode);
            const double errDb = gainToDb(jumpAt(y, at) / expect);
            ++checked;
            if (std::fabs(errDb) > 0.05) {
                ADD_FAILURE() << "at " << at / kRate * 1000.0 << " ms the reduction should be " << r << " dB; off by "
                              << errDb << " dB";
                break;
            }
        }
        EXPECT_GT(checked, 100);
        // The case moved the gain far enough for the times to matter.
        const double deepest = *std::min_element(reduction.begin(), reduction.end());
        EXPECT_LT(deepest, -6.0);
    }
}

} // namespace
} // namespace orrery::fx::test
