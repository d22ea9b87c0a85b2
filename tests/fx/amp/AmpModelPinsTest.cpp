// The amp model rows measured from outside: how each model's gain law, stage count and bias set
// the small-signal gain across the Gain (Drive) range, how the guitar amp's power stage sags after
// a loud passage, and the cabinet responses. Expected values come from each model's curves, gain
// law, stages, bias and sag and each cabinet's filter stages, written out below and evaluated here
// in double precision.
#include "tests/fx/FxUnitProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace orrery::test {
namespace {

constexpr double kRate = 48000.0;

double tanhApprox(double x)
{
    x = std::clamp(x, -4.97, 4.97);
    const double s = x * x;
    return x * (135135.0 + s * (17325.0 + s * (378.0 + s))) / (135135.0 + s * (62370.0 + s * (3150.0 + 28.0 * s)));
}
double tubeCurve(double x) { return x >= 0.0 ? tanhApprox(x) : tanhApprox(0.6 * x) / 0.6; }
double solidCurve(double x) { return x / std::pow(1.0 + x * x * x * x, 0.25); }
double cubicClip(double x)
{
    x = std::clamp(x, -1.5, 1.5);
    return x - (4.0 / 27.0) * x * x * x;
}

// Small-signal gain (dB) of a unit at `hz`, fed a sine of the given amplitude.
double gainDb(const char* id, std::vector<ParamSetting> settings, double hz, double amplitude)
{
    return sineResponseDb(id, settings, hz, amplitude, kRate, 0.2, 0.2);
}

// ---------------------------------------------------------------------------------------------
// Guitar amp model rows: drive at gain 0 and 100, stage count and bias.

struct GuitarRow {
    const char* name;
    double driveMin, driveMax;
    int stages;
    double bias;
};

constexpr GuitarRow kGuitarRows[] = {
    { "Clean", 1, 9, 2, 0.1 },   { "Crunch", 2, 70, 2, 0.25 },   { "Brit", 4, 250, 3, 0.3 },
    { "Lead", 8, 700, 3, 0.35 }, { "Modern", 12, 1200, 3, 0.4 },
};

double guitarDrive(const GuitarRow& row, double gain) { return row.driveMin * std::pow(row.driveMax / row.driveMin, gain / 100.0); }

// The preamp's small-signal gain apart from the bias slope (which does not move with Gain): the
// drive itself times the normalisation taken from the static response to 0.25.
double guitarPreampDb(const GuitarRow& row, double gain)
{
    const double drive = guitarDrive(row, gain);
    const double d = std::pow(drive, 1.0 / row.stages);
    double h = 0.25;
    for (int j = 0; j < row.stages; ++j)
        h = tubeCurve(row.bias + d * h) - tubeCurve(row.bias);
    const double norm = std::pow(0.25 / std::max(std::fabs(h), 1e-4), 0.85);
    return 20.0 * std::log10(drive * norm);
}

// The input stays so small against the drive that every stage works on its tangent; the
// normalisation still comes from the 0.25 reference, so the gain across the knob shows the
// drive law, the stage count and the bias of the row.
TEST(AmpModelPins, GuitarGainLawFollowsEachModelRow)
{
    for (int m = 0; m < 5; ++m) {
        const GuitarRow& row = kGuitarRows[m];
        auto measure = [&](double gain) {
            return gainDb("guitar_amp", { { "Model", static_cast<float>(m) }, { "Gain", static_cast<float>(gain) }, { "Cab", 0 } },
                          1000.0, 1e-3 / guitarDrive(row, gain));
        };
        const double at0 = measure(0.0);
        for (double gain : { 50.0, 100.0 }) {
            const double expect = guitarPreampDb(row, gain) - guitarPreampDb(row, 0.0);
            EXPECT_NEAR(measure(gain) - at0, expect, 0.1) << row.name << " gain " << gain;
        }
    }
}

// Sag: after a loud passage the envelope of the presence output holds the power stage's drive
// down by 1 / (1 + sag x envelope); the envelope releases with 150 ms. A quiet 3 kHz probe that
// runs through the passage reads the power gain; the passage's own level at the presence output
// follows from the small-signal gain behind it (power drive, normalisation, trim).
TEST(AmpModelPins, GuitarPowerStageSagsAfterALoudPassageByEachModelsSag)
{
    struct Row {
        double sag, powerDrive, trim;
    };
    constexpr Row kRows[] = { { 0.25, 1.2, 0.9 }, { 0.35, 2.0, 0.8 }, { 0.3, 2.2, 0.75 }, { 0.25, 2.5, 0.7 }, { 0.2, 3.0, 0.7 } };
    constexpr double kBurstHz = 500.0, kProbeHz = 3000.0;
    const int burstEnd = static_cast<int>(0.6 * kRate), n = static_cast<int>(1.0 * kRate);

    for (int m = 0; m < 5; ++m) {
        SCOPED_TRACE(kGuitarRows[m].name);
        const Row& row = kRows[m];
        const std::vector<ParamSetting> settings = { { "Model", static_cast<float>(m) }, { "Gain", 0 }, { "Cab", 0 } };
        auto render = [&](double burstAmp, double probeAmp) {
            auto unit = makeFxUnit("guitar_amp", settings);
            StereoSignal s(n);
            for (int i = 0; i < n; ++i) {
                const double t = i / kRate;
                const double v = (i < burstEnd ? burstAmp * std::sin(2.0 * std::numbers::pi * kBurstHz * t) : 0.0)
                               + probeAmp * std::sin(2.0 * std::numbers::pi * kProbeHz * t);
                s.left[static_cast<std::size_t>(i)] = s.right[static_cast<std::size_t>(i)] = static_cast<float>(v);
            }
            processSignal(*unit, s);
            return s.left;
        };

        // The linear gain from the input to the output at the burst frequency, and the part of
        // it behind the presence output: power drive x slope 1 at rest x normalisation x trim.
        const double u = row.powerDrive * 0.25;
        const double powerNorm = 0.25 / std::fabs(0.5 * (cubicClip(u) + tanhApprox(u)));
        const double behind = row.powerDrive * powerNorm * row.trim;
        const double tiny = 1e-4;
        const std::vector<float> small = render(tiny, 0.0);
        const double preGain = amplitudeAt(small, burstEnd / 2, burstEnd / 2, kBurstHz) / tiny / behind;

        // A burst that puts 0.05 at the presence output: every stage before it stays nearly linear.
        const double presence = 0.05;
        const double burstAmp = presence / preGain;
        const double probeAmp = burstAmp * 1e-3;
        const std::vector<float> both = render(burstAmp, probeAmp);
        const std::vector<float> burst = render(burstAmp, 0.0);
        const std::vector<float> probe = render(0.0, probeAmp);

        // The envelope of the presence output: 5 ms attack, 150 ms release.
        const double attack = 1.0 - std::exp(-1.0 / (0.005 * kRate)), release = 1.0 - std::exp(-1.0 / (0.15 * kRate));
        std::vector<double> env(static_cast<std::size_t>(n));
        double e = 0.0;
        for (int i = 0; i < n; ++i) {
            const double x = i < burstEnd ? std::fabs(presence * std::sin(2.0 * std::numbers::pi * kBurstHz * i / kRate)) : 0.0;
            e += (x > e ? attack : release) * (x - e);
            env[static_cast<std::size_t>(i)] = e;
        }

        // Probe gain in 10 ms windows after the passage, relative to the probe alone.
        for (double afterMs : { 20.0, 100.0, 250.0 }) {
            const int centre = burstEnd + static_cast<int>(afterMs * 0.001 * kRate);
            double dp = 0.0, pp = 0.0;
            for (int i = centre - 240; i < centre + 240; ++i) {
                const double d = static_cast<double>(both[static_cast<std::size_t>(i)]) - burst[static_cast<std::size_t>(i)];
                const double p = probe[static_cast<std::size_t>(i)];
                dp += d * p;
                pp += p * p;
            }
            const double dip = pp / dp - 1.0; // sag x envelope
            const double expect = row.sag * env[static_cast<std::size_t>(centre)];
            EXPECT_NEAR(dip, expect, 0.04 * expect) << afterMs << " ms after the passage";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Cabinets: the response of each cabinet against "Off", at frequencies across its stages.

struct Biquad {
    int type;
    double hz, q, db;
};

// Magnitude of one cookbook stage (low-pass 0, high-pass 1, peaking 4) at f.
double cookbookMagnitude(const Biquad& s, double f, double rate)
{
    const double w0 = 2.0 * std::numbers::pi * std::clamp(s.hz, 1.0, 0.49 * rate) / rate;
    const double alpha = std::sin(w0) / (2.0 * std::max(s.q, 0.01));
    const double c = std::cos(w0);
    const double A = std::pow(10.0, s.db / 40.0);
    double b0, b1, b2, a0, a1, a2;
    switch (s.type) {
    case 0: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
    case 1: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
    default:
        b0 = 1 + alpha * A; b1 = -2 * c; b2 = 1 - alpha * A; a0 = 1 + alpha / A; a1 = -2 * c; a2 = 1 - alpha / A; break;
    }
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * f / rate);
    return std::abs((b0 + b1 * z + b2 * z * z) / (a0 + a1 * z + a2 * z * z));
}

struct CabCase {
    const char* id;
    const char* name;
    int choice;
    std::vector<Biquad> stages;
    double output;
};

TEST(AmpModelPins, CabinetsRespondAsTheirFilterStagesInSeries)
{
    const double plusOneDb = 1.1220185;
    const CabCase kCabs[] = {
        { "guitar_amp", "1x12", 1,
          { { 1, 85, 0.9, 0 }, { 4, 120, 1.2, 3 }, { 4, 450, 1, -2.5 }, { 4, 2200, 1.4, 3.5 }, { 0, 5500, 0.75, 0 },
            { 0, 6500, 0.6, 0 } },
          plusOneDb },
        { "guitar_amp", "2x12", 2,
          { { 1, 75, 1, 0 }, { 4, 110, 1.3, 4 }, { 4, 600, 1, -2 }, { 4, 1800, 1.2, 3 }, { 4, 3200, 2, 2 },
            { 0, 5000, 0.7, 0 }, { 0, 6000, 0.6, 0 } },
          plusOneDb },
        { "guitar_amp", "4x12", 3,
          { { 1, 70, 1.1, 0 }, { 4, 105, 1.4, 3.5 }, { 4, 500, 0.9, -3 }, { 4, 2500, 1.8, 4.5 }, { 4, 4200, 2.5, -3 },
            { 0, 4600, 0.7, 0 }, { 0, 5500, 0.65, 0 } },
          1.0 },
        { "guitar_amp", "Open", 4,
          { { 1, 100, 0.7, 0 }, { 4, 180, 1, 1.5 }, { 4, 1200, 1, 2 }, { 4, 3000, 1.5, 3 }, { 0, 7000, 0.7, 0 },
            { 0, 8500, 0.6, 0 } },
          plusOneDb },
        { "bass_amp", "1x15", 1,
          { { 1, 42, 1, 0 }, { 4, 85, 1.2, 3 }, { 4, 700, 1, -2 }, { 4, 1500, 1.5, 1.5 }, { 0, 3000, 0.7, 0 },
            { 0, 4000, 0.6, 0 } },
          plusOneDb },
        { "bass_amp", "4x10", 2,
          { { 1, 55, 1, 0 }, { 4, 120, 1.1, 2 }, { 4, 500, 1, -1.5 }, { 4, 2500, 1.4, 3 }, { 0, 5000, 0.7, 0 },
            { 0, 6500, 0.6, 0 } },
          plusOneDb },
        { "bass_amp", "8x10", 3,
          { { 1, 48, 1.1, 0 }, { 4, 80, 1.3, 4 }, { 4, 400, 0.9, -2.5 }, { 4, 1800, 1.3, 2 }, { 0, 4000, 0.7, 0 },
            { 0, 5000, 0.6, 0 } },
          1.0 },
    };
    const double kFreqs[] = { 60, 100, 180, 450, 1000, 2200, 3200, 4500, 6500 };
    for (const CabCase& cab : kCabs) {
        const std::vector<ParamSetting> base = { { "Model", 0 }, { "Gain", 0 } };
        for (double f : kFreqs) {
            std::vector<ParamSetting> off = base, on = base;
            off.push_back({ "Cab", 0 });
            on.push_back({ "Cab", static_cast<float>(cab.choice) });
            // The same signal reaches the cabinet in both renders, so the ratio is the cabinet's.
            const double measured = gainDb(cab.id, on, f, 0.01) - gainDb(cab.id, off, f, 0.01);
            double expect = cab.output;
            for (const Biquad& s : cab.stages)
                expect *= cookbookMagnitude(s, f, kRate);
            EXPECT_NEAR(measured, 20.0 * std::log10(expect), 0.1) << cab.id << " " << cab.name << " at " << f << " Hz";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Bass and organ amp drive laws: small-signal gain across the knob, set by each model's drive
// law and the normalisation from its static curve at 0.25 x drive.

struct CurveLaw {
    const char* id;
    const char* knob;
    const char* modelKnob;
    int model;
    double (*drive)(double knob01);
    double (*curve)(double x); // the static curve the normalisation evaluates
    double hz;
};

double bassTube(double x)
{
    const double f = tubeCurve(x + 0.2) - 0.19737533;
    return 0.5 * (f + 0.5 * (cubicClip(0.8 * f) + tanhApprox(0.8 * f)));
}
double bassFuzz(double x) { return solidCurve(x + 0.1) - 0.09999751; }
double organFirst(double x) { return tubeCurve(x + 0.25) - 0.24491867; }
double organCombo(double x)
{
    const double y = organFirst(x);
    return 0.6 * solidCurve(1.3 * y) + 0.4 * tubeCurve(y);
}
double organOther(double x) { return tubeCurve(0.9 * organFirst(x) + 0.15) - 0.14888503; }

TEST(AmpModelPins, BassAndOrganDriveLawsFollowEachModel)
{
    const CurveLaw kLaws[] = {
        { "bass_amp", "Gain", "Model", 0, [](double g) { return std::pow(30.0, g); }, &bassTube, 1000.0 },
        { "bass_amp", "Gain", "Model", 1, [](double g) { return std::pow(20.0, g); }, &solidCurve, 1000.0 },
        // The fuzz model distorts only the band above 220 Hz; measured far above it.
        { "bass_amp", "Gain", "Model", 2, [](double g) { return 3.0 * std::pow(100.0, g); }, &bassFuzz, 6000.0 },
        { "organ_amp", "Drive", "Type", 0, [](double d) { return 1.2 * std::pow(40.0, d); }, &organOther, 1000.0 },
        { "organ_amp", "Drive", "Type", 1, [](double d) { return 1.2 * std::pow(40.0, d); }, &organCombo, 1000.0 },
        { "organ_amp", "Drive", "Type", 2, [](double d) { return std::pow(2.0, 3.0 * d); }, &organOther, 1000.0 },
    };
    for (const CurveLaw& law : kLaws) {
        auto measure = [&](double knob) {
            std::vector<ParamSetting> s = { { law.modelKnob, static_cast<float>(law.model) }, { law.knob, static_cast<float>(knob) } };
            if (std::string(law.id) == "bass_amp")
                s.push_back({ "Cab", 0 });
            return gainDb(law.id, s, law.hz, 1e-3 / law.drive(knob / 100.0));
        };
        // drive x 0.2 / |curve(0.25 drive)|, relative to knob 0.
        auto expectDb = [&](double knob) {
            const double drive = law.drive(knob / 100.0);
            return 20.0 * std::log10(drive / std::max(std::fabs(law.curve(0.25 * drive)), 1e-4));
        };
        const double at0 = measure(0.0);
        for (double knob : { 50.0, 100.0 })
            EXPECT_NEAR(measure(knob) - at0, expectDb(knob) - expectDb(0.0), 0.1)
                << law.id << " " << law.modelKnob << " " << law.model << " " << law.knob << " " << knob;
    }
}

} // namespace
} // namespace orrery::test
