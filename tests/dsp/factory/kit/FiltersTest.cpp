// The kit's filters measured: the cookbook designs' responses, their frequency and Q limits,
// the resonator's decay time, the state-variable filter's outputs and the DC blocker.
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/DcBlocker.h"
#include "dsp/factory/kit/Svf.h"
#include "tests/dsp/factory/kit/KitTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace orrery::dsp::detail {
namespace {

using namespace kittest;

// The steady-state gain in dB of a filter for a sine at hz.
double gainDb(std::function<double(double)> filter, double hz)
{
    // One second of signal, of which only the second half is measured, so the filter's start-up
    // transient has died away. That half second holds whole cycles at the frequencies used here
    // (125 at 250 Hz), which keeps the single-bin reading exact.
    const std::size_t n = 48000;
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = filter(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
    return 20.0 * std::log10(std::abs(toneAt(y, n / 2, n, hz)));
}

double biquadDb(const Biquad& design, double hz)
{
    // The probes are const and process() advances a filter's state, so a copy runs; the lambda
    // refers to it, and it must outlive the gainDb call.
    Biquad b = design;
    return gainDb([&b](double x) { return b.process(x); }, hz);
}

TEST(Biquad, DesignsMeetTheirResponses)
{
    struct Probe {
        const char* name;
        Biquad design;
        double hz;
        double expectDb;
    };
    // The expected values include the bilinear transform's frequency warping. Two octaves above 1
    // kHz, tan(pi 4000/48000) / tan(pi 1000/48000) is 4.088 rather than 4, and 10 log10(1 +
    // 4.088^4) gives 24.48 dB; two octaves below, the ratio is 4.006 and the loss 24.1 dB.
    const Probe kProbes[] = {
        { "low-pass at its corner", Biquad::lowPass(1000.0, std::sqrt(0.5)), 1000.0, -3.01 },
        { "low-pass two octaves above", Biquad::lowPass(1000.0, std::sqrt(0.5)), 4000.0, -24.48 },
        { "high-pass at its corner", Biquad::highPass(1000.0, std::sqrt(0.5)), 1000.0, -3.01 },
        { "high-pass two octaves below", Biquad::highPass(1000.0, std::sqrt(0.5)), 250.0, -24.1 },
        { "band-pass at its centre", Biquad::bandPass(2000.0, 5.0), 2000.0, 0.0 },
        { "band-pass off centre", Biquad::bandPass(2000.0, 5.0), 1000.0, -17.6 },
        { "peaking at its centre", Biquad::peaking(3000.0, 2.0, 6.0), 3000.0, 6.0 },
        { "peaking far away", Biquad::peaking(3000.0, 2.0, 6.0), 100.0, 0.0 },
    };
    for (const Probe& p : kProbes)
        EXPECT_NEAR(biquadDb(p.design, p.hz), p.expectDb, 0.3) << p.name;
}

TEST(Biquad, FrequencyAndQAreLimited)
{
    // Exact equality is meant: an argument beyond a limit must give the very coefficients of the
    // limit itself.
    auto same = [](const Biquad& a, const Biquad& b) {
        return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
    };
    EXPECT_TRUE(same(Biquad::highPass(0.5, 0.7), Biquad::highPass(1.0, 0.7)));
    // NaN lands on the lower frequency limit instead of spreading into the coefficients.
    EXPECT_TRUE(same(Biquad::highPass(NAN, 0.7), Biquad::highPass(1.0, 0.7)));
    // The upper limit is 0.49 of the 48 kHz sample rate, just below Nyquist.
    EXPECT_TRUE(same(Biquad::bandPass(30000.0, 2.0), Biquad::bandPass(23520.0, 2.0)));
    EXPECT_TRUE(same(Biquad::bandPass(500.0, 0.0), Biquad::bandPass(500.0, 0.01)));
    EXPECT_TRUE(same(Biquad::lowPass(500.0, -3.0), Biquad::lowPass(500.0, 0.01)));
}

TEST(Biquad, ResonatorRingsAtItsFrequencyForItsDecayTime)
{
    Biquad r = Biquad::resonator(500.0, 0.5);
    std::vector<double> y(48000);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = r.process(i == 0 ? 1.0 : 0.0);
    EXPECT_NEAR(toneHz(y, 0, 24000, 500.0, 4800), 500.0, 0.5);
    // -60 dB after 0.5 s: 0.1 s later the ring is 12 dB down.
    const double a = std::abs(toneAt(y, 4800, 9600, 500.0));
    // This window starts 4800 samples after the first, and both hold 50 whole cycles of 500 Hz, so
    // their ratio shows the decay alone.
    const double b = std::abs(toneAt(y, 9600, 14400, 500.0));
    EXPECT_NEAR(20.0 * std::log10(b / a), -12.0, 0.2);
    // a2 is the product of the two poles.
    EXPECT_EQ(Biquad::resonator(500.0, 0.0).a2, 0.0);   // no ring at all
}

TEST(Svf, LowAndBandOutputsAndTheirLimits)
{
    Svf s;
    // The second argument is the damping 1/Q: sqrt(2) means Q 0.707, hence -3.01 dB at the cutoff.
    s.setCutoff(1000.0, std::sqrt(2.0));
    EXPECT_NEAR(gainDb([&s](double x) { return s.process(x).low; }, 1000.0), -3.01, 0.2);
    Svf b;
    b.setCutoff(1000.0, 1.0 / 4.0);   // Q 4: the band output peaks at Q times the input
    EXPECT_NEAR(gainDb([&b](double x) { return b.process(x).band; }, 1000.0), 20.0 * std::log10(4.0), 0.2);
    EXPECT_EQ(Svf::gainFor(1.0), Svf::gainFor(5.0));
    EXPECT_EQ(Svf::gainFor(NAN), Svf::gainFor(5.0));
    EXPECT_EQ(Svf::gainFor(40000.0), Svf::gainFor(23520.0));
    // Without a setCutoff call the low output stays at zero even for a non-zero input.
    Svf unset;
    EXPECT_EQ(unset.process(1.0).low, 0.0);
}

TEST(DcBlocker, RemovesAnOffsetAndPassesTone)
{
    DcBlocker d;
    double y = 0.0;
    for (int i = 0; i < 48000; ++i)
        y = d.process(1.0);
    // After one second of a constant 1.0, the offset must have fallen by more than 180 dB.
    EXPECT_LT(std::abs(y), 1e-9);
    DcBlocker t;
    EXPECT_NEAR(gainDb([&t](double x) { return t.process(x); }, 1000.0), 0.0, 0.01);
}

} // namespace
} // namespace orrery::dsp::detail
