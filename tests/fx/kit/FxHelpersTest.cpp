/*
 * Checks the small signal-processing parts the effects share: LFO, half-band resamplers,
 * saturation curves, filter sections, parameter smoother and tempo sync. Filters are judged mainly
 * by their measured gain: one helper feeds a sine through a callable, lets it settle and compares
 * levels, while tables list the frequency, expected dB and tolerance. The other parts are checked
 * through returned values and public state, often for exact equality, because silence has to end
 * in true zeros and smoothed values have to land on their target. Measurements use fresh objects,
 * since the parts carry state from sample to sample.
 */
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxLfo.h"
#include "fx/FxSync.h"
#include "fx/kit/Halfband.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace orrery::fx::detail {
namespace {

// Steady-state gain in dB of a per-sample process at one frequency: one second to settle,
// then the RMS ratio over the next 0.25 s.
double measureGainDb(const std::function<float(float)>& process, double hz, double sampleRate)
{
    // The callable keeps its state between samples, so callers pass a fresh filter and this first
    // second absorbs its start-up. The 0.25 s measured afterwards holds whole half cycles at the
    // frequencies probed here, even 7.5 cycles at 30 Hz, so the mean squares aren't skewed by a
    // cut cycle.
    const int settle = static_cast<int>(sampleRate);
    const int measure = static_cast<int>(sampleRate / 4);
    double in2 = 0.0, out2 = 0.0;
    for (int i = 0; i < settle + measure; ++i) {
        const float x = static_cast<float>(std::sin(2.0 * M_PI * hz * i / sampleRate));
        const float y = process(x);
        if (i >= settle) {
            in2 += double(x) * x;
            out2 += double(y) * y;
        }
    }
    // The sums are already squares, hence 10 and not 20 in front of the logarithm. An output of
    // exact zeros gives minus infinity, which still passes an upper limit such as the one used for
    // the notch.
    return 10.0 * std::log10(out2 / in2);
}

// ---- Lfo -----------------------------------------------------------------------------------

TEST(FxLfo, SineHitsItsPeaksAndZeros)
{
    struct Case { float phase, expect; };
    constexpr Case kCases[] = { { 0.0f, 0.0f }, { 0.25f, 1.0f }, { 0.5f, 0.0f }, { 0.75f, -1.0f } };
    for (const Case& c : kCases) {
        // next() returns the value at the current phase before it advances, so setting phase by
        // hand picks the point of the wave to be read.
        Lfo lfo;
        lfo.phase = c.phase;
        EXPECT_NEAR(lfo.next(), c.expect, 0.001f) << c.phase;
    }
    // Within 0.001 of the true sine everywhere.
    double worst = 0.0;
    for (int i = 0; i < 1000; ++i) {
        Lfo lfo;
        lfo.phase = i / 1000.0f;
        worst = std::max(worst, std::fabs(lfo.next() - std::sin(2.0 * M_PI * i / 1000.0)));
    }
    EXPECT_LT(worst, 0.0011);
}

TEST(FxLfo, ShapesAtQuarterPhase)
{
    struct Case { int shape; float expect; };
    // A quarter phase tells the two ramps apart: shape 2 gives 2 * 0.25 - 1 = -0.5 and shape 3
    // gives 1 - 2 * 0.25 = 0.5. The unknown shape 9 must give 0 and not a stale or random value.
    constexpr Case kCases[] = { { 1, 0.0f }, { 2, -0.5f }, { 3, 0.5f }, { 4, 1.0f }, { 9, 0.0f } };
    for (const Case& c : kCases) {
        Lfo lfo;
        lfo.shape = c.shape;
        lfo.phase = 0.25f;
        EXPECT_FLOAT_EQ(lfo.next(), c.expect) << c.shape;
    }
    Lfo square;
    square.shape = 4;
    square.phase = 0.75f;
    EXPECT_EQ(square.next(), -1.0f);
}

TEST(FxLfo, ZeroIncrementNeverMovesOrDraws)
{
    // The range includes the random shapes 5 and 6, which would be the ones to draw. No increment
    // is set, so the default of zero is tested as well.
    for (int shape = 0; shape <= 6; ++shape) {
        Lfo lfo;
        lfo.shape = shape;
        lfo.phase = 0.3f;
        const float first = lfo.next();
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(lfo.next(), first) << shape;
        // An unchanged generator state proves that nothing was drawn; comparing outputs alone
        // would miss a draw whose value was never used.
        EXPECT_EQ(lfo.rng, 2654435769u);
    }
}

TEST(FxLfo, DrawsOneRandomValuePerCycleAtTheWrap)
{
    Lfo lfo;
    lfo.shape = 5;
    lfo.increment = 0.1f;
    int draws = 0;
    std::uint32_t last = lfo.rng;
    for (int i = 0; i < 100; ++i) {
        const float v = lfo.next();
        ASSERT_GE(v, -1.0f);
        ASSERT_LT(v, 1.0f);
        // Draws are counted by the generator state, as this changes even if the output should not.
        // The phase check shows that a draw happens right at the wrap, within one increment of
        // zero.
        if (lfo.rng != last) {
            ++draws;
            last = lfo.rng;
            EXPECT_LT(lfo.phase, 0.1f);
        }
    }
    // A hundred steps of 0.1 add up to 10 cycles, but 0.1 isn't exact in float, so the last wrap
    // may fall just inside or just outside the loop.
    EXPECT_GE(draws, 9);
    EXPECT_LE(draws, 10);

    // An increment above 1 wraps (by floor) and draws on every call.
    Lfo fast;
    fast.shape = 5;
    // From 0.5 the next step reaches 2.0. Subtracting 1 once would leave 1.0, outside the allowed
    // range, whereas subtracting the floor gives 0.
    fast.increment = 1.5f;
    float held = fast.current;
    for (int i = 0; i < 10; ++i) {
        fast.next();
        EXPECT_NE(fast.current, held);
        EXPECT_GE(fast.phase, 0.0f);
        EXPECT_LT(fast.phase, 1.0f);
        held = fast.current;
    }
}

TEST(FxLfo, SmoothRandomGlidesFromPreviousToCurrent)
{
    Lfo lfo;
    lfo.shape = 6;
    lfo.previous = -0.5f;
    lfo.current = 0.5f;
    lfo.phase = 0.0f;
    EXPECT_FLOAT_EQ(lfo.next(), -0.5f);
    lfo.phase = 0.5f;
    EXPECT_FLOAT_EQ(lfo.next(), 0.0f);
    lfo.phase = 0.999f;
    // This rules out a straight line, which would give 0.499 here and miss by 1e-3. The glide has
    // to flatten out towards its end.
    EXPECT_NEAR(lfo.next(), 0.5f, 1e-4f);
}

// ---- Half-band ---------------------------------------------------------------------------

TEST(Halfband, DesignGivesIncreasingCoefficientsInsideUnitInterval)
{
    // Staying below 1 matters because the sections are recursive: with a coefficient of 1 their
    // state would no longer die away.
    float c[8] = {};
    halfband::design(c, 8, 0.04);
    for (int i = 0; i < 8; ++i) {
        EXPECT_GT(c[i], 0.0f) << i;
        EXPECT_LT(c[i], 1.0f) << i;
        if (i > 0) {
            EXPECT_GT(c[i], c[i - 1]) << i;
        }
    }
}

// Up- and downsampler are given the same coefficients, so that the two halves match and the round
// trip keeps the passband level.
struct SamplerPair {
    HalfbandUpsampler up;
    HalfbandDownsampler down;
    SamplerPair()
    {
        float c[8];
        halfband::design(c, 8, 0.04);
        up.setCoefficients(c);
        down.setCoefficients(c);
    }
};

TEST(Halfband, UpThenDownKeepsDcAndPassband)
{
    SamplerPair p;
    float y = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        float a, b;
        p.up.process(1.0f, a, b);
        y = p.down.process(a, b);
    }
    EXPECT_NEAR(y, 1.0f, 1e-5f);

    // A second pair is used because the first still holds the settled DC value.
    SamplerPair q;
    const double db = measureGainDb([&](float x) {
        float a, b;
        q.up.process(x, a, b);
        return q.down.process(a, b);
    }, 5000.0, 48000.0);
    EXPECT_NEAR(db, 0.0, 0.01);
}

// The point of oversampling: images above the original Nyquist are rejected on the way up,
// and content above the new Nyquist is rejected on the way down.
TEST(Halfband, RejectsImagesAndAliases)
{
    SamplerPair p;
    // Upsample a 2 kHz tone at 48 kHz; its image sits at 46 kHz of the 96 kHz stream. Demodulate
    // by (-1)^n, which moves the image to 2 kHz and the wanted tone to 46 kHz.
    std::vector<float> up(2 * 48000);
    for (int i = 0; i < 48000; ++i)
        p.up.process(static_cast<float>(std::sin(2.0 * M_PI * 2000.0 * i / 48000.0)), up[2 * i], up[2 * i + 1]);
    double tone = 0.0, toneQ = 0.0, image = 0.0, imageQ = 0.0;
    // The first 0.5 s is left out as settling time. The 48000 samples that remain hold 1000 whole
    // cycles of 2 kHz, so tone and image don't leak into each other's sums, and using sine and
    // cosine makes the unknown filter delay irrelevant.
    for (int n = 48000; n < 96000; ++n) {
        const double ph = 2.0 * M_PI * 2000.0 * n / 96000.0;
        const double flip = (n & 1) ? -1.0 : 1.0;
        tone += up[n] * std::sin(ph);
        toneQ += up[n] * std::cos(ph);
        image += up[n] * flip * std::sin(ph);
        imageQ += up[n] * flip * std::cos(ph);
    }
    const double rejection = 10.0 * std::log10((tone * tone + toneQ * toneQ) / (image * image + imageQ * imageQ));
    EXPECT_GT(rejection, 60.0);

    // Downsample a 40 kHz tone at 96 kHz: it must not fold back to 8 kHz at full level.
    SamplerPair d;
    double in2 = 0.0, out2 = 0.0;
    // One output is made from each pair of inputs, so a and b are samples 2i and 2i + 1 of the 96
    // kHz stream. At 48 kHz a 40 kHz tone would appear at 48 - 40 = 8 kHz.
    for (int i = 0; i < 48000; ++i) {
        const float a = static_cast<float>(std::sin(2.0 * M_PI * 40000.0 * (2 * i) / 96000.0));
        const float b = static_cast<float>(std::sin(2.0 * M_PI * 40000.0 * (2 * i + 1) / 96000.0));
        const float y = d.down.process(a, b);
        if (i > 4800) {
            // Two inputs go with one output, so their squares are averaged to compare power per
            // sample at both rates.
            in2 += 0.5 * (double(a) * a + double(b) * b);
            out2 += double(y) * y;
        }
    }
    EXPECT_LT(10.0 * std::log10(out2 / in2), -60.0);
}

TEST(Halfband, SilenceDecaysToExactZero)
{
    SamplerPair p;
    // y starts at 1 so that the final check can't pass on a value that was never updated. Exact
    // zeros are demanded because a recursive filter could otherwise go on working with denormals
    // for a long time.
    float a = 0.0f, b = 0.0f, y = 1.0f;
    p.up.process(1.0f, a, b);
    for (int i = 0; i < 20000; ++i) {
        p.up.process(0.0f, a, b);
        y = p.down.process(a, b);
    }
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

// ---- Curves ------------------------------------------------------------------------------

TEST(SaturationCurves, TanhApproxClampsAndIsOdd)
{
    EXPECT_EQ(tanhApprox(10.0f), tanhApprox(4.97f));
    EXPECT_EQ(tanhApprox(-1e30f), tanhApprox(-4.97f));
    EXPECT_EQ(tanhApprox(0.0f), 0.0f);
    EXPECT_NEAR(tanhApprox(4.97f), 1.0f, 1e-3f);
    // The sweep runs to 6 and so crosses the clamp at 4.97, which covers both the curve itself and
    // the flat part behind it.
    for (float x = 0.0f; x < 6.0f; x += 0.01f) {
        ASSERT_EQ(tanhApprox(-x), -tanhApprox(x)) << x;
        ASSERT_NEAR(tanhApprox(x), std::tanh(x), 2e-3f) << x;
    }
}

TEST(SaturationCurves, ShapesOfTheSharedCurves)
{
    EXPECT_EQ(tubeCurve(1.0f), tanhApprox(1.0f));
    // The negative side is tanh(0.6 x) / 0.6. Its slope at zero is 1 like that of the positive
    // side, so the halves join without a kink, yet at -1 it gives about -0.895 against 0.762 at
    // +1.
    EXPECT_FLOAT_EQ(tubeCurve(-1.0f), tanhApprox(-0.6f) / 0.6f);
    EXPECT_GT(-tubeCurve(-1.0f), tubeCurve(1.0f)); // softer, so it gives more on the negative side
    EXPECT_FLOAT_EQ(solidCurve(1.0f), 1.0f / std::pow(2.0f, 0.25f));
    EXPECT_FLOAT_EQ(solidCurve(-2.0f), -solidCurve(2.0f));
    // Inside 1.5 the curve is x - 4/27 x^3. At 1.5 this is 1.5 - 0.5 = 1 with a slope of zero, so
    // it meets the flat part smoothly; at 0.5 it is 0.4815.
    EXPECT_FLOAT_EQ(cubicClip(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(cubicClip(7.0f), 1.0f);
    EXPECT_FLOAT_EQ(cubicClip(-3.0f), -1.0f);
    EXPECT_FLOAT_EQ(cubicClip(0.5f), 0.5f - 4.0f / 27.0f * 0.125f);
}

// ---- Filter sections ---------------------------------------------------------------------

struct SvfProbe {
    const char* what;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*design)(SvfSection&, float sr);
    double hz;
    double expectDb;
    double tolDb;
};

// With Q = 0.7071 the pass filters are 3.01 dB down at their corner. A shelf reaches half its gain
// in dB there, which is why the -9 dB shelf is expected at -4.5 dB.
const SvfProbe kSvfProbes[] = {
    { "lowpass corner", [](SvfSection& s, float sr) { s.lowpass(sr, 1000.0f, 0.70710678f); }, 1000.0, -3.01, 0.05 },
    { "highpass corner", [](SvfSection& s, float sr) { s.highpass(sr, 1000.0f, 0.70710678f); }, 1000.0, -3.01, 0.05 },
    { "highpass pass", [](SvfSection& s, float sr) { s.highpass(sr, 100.0f, 0.70710678f); }, 5000.0, 0.0, 0.05 },
    { "bell centre", [](SvfSection& s, float sr) { s.bell(sr, 2000.0f, 1.0f, 6.0f); }, 2000.0, 6.0, 0.05 },
    { "bell far", [](SvfSection& s, float sr) { s.bell(sr, 2000.0f, 1.0f, 6.0f); }, 100.0, 0.0, 0.2 },
    { "low shelf low", [](SvfSection& s, float sr) { s.lowShelf(sr, 500.0f, 0.70710678f, -9.0f); }, 30.0, -9.0, 0.1 },
    { "low shelf high", [](SvfSection& s, float sr) { s.lowShelf(sr, 500.0f, 0.70710678f, -9.0f); }, 10000.0, 0.0, 0.1 },
    { "low shelf corner", [](SvfSection& s, float sr) { s.lowShelf(sr, 500.0f, 0.70710678f, -9.0f); }, 500.0, -4.5, 0.1 },
    { "high shelf high", [](SvfSection& s, float sr) { s.highShelf(sr, 2000.0f, 0.70710678f, 6.0f); }, 18000.0, 6.0, 0.2 },
    { "high shelf low", [](SvfSection& s, float sr) { s.highShelf(sr, 2000.0f, 0.70710678f, 6.0f); }, 50.0, 0.0, 0.05 },
    { "pass-through", [](SvfSection& s, float) { s.setPassThrough(); }, 3000.0, 0.0, 1e-4 },
};

TEST(SvfSection, MeasuredResponses)
{
    for (double sr : { 48000.0, 96000.0 }) {
        for (const SvfProbe& probe : kSvfProbes) {
            SvfSection s;
            probe.design(s, static_cast<float>(sr));
            const double db = measureGainDb([&](float x) { return s.process(x); }, probe.hz, sr);
            EXPECT_NEAR(db, probe.expectDb, probe.tolDb) << probe.what << " at " << sr;
        }
    }
}

// The section is the bilinear image of 1 / (s^2 + k s + 1) with the corner pre-warped.
TEST(SvfSection, LowpassMatchesItsPrewarpedPrototype)
{
    for (double sr : { 44100.0, 192000.0 }) {
        for (double hz : { 200.0, 3000.0, 12000.0 }) {
            SvfSection s;
            s.lowpass(static_cast<float>(sr), 1500.0f, 2.0f);
            // The bilinear transform squeezes the frequency axis, so the distance from the corner
            // is a ratio of tangents. For 3 kHz at 44.1 kHz it is 2.023 and not 2, which gives
            // -10.25 dB; the plain ratio would give -10.0 dB and miss the tolerance. The factor
            // 0.25 is 1 / Q^2 for Q = 2.
            const double w = std::tan(M_PI * hz / sr) / std::tan(M_PI * 1500.0 / sr);
            const double expect = -10.0 * std::log10((1.0 - w * w) * (1.0 - w * w) + 0.25 * w * w);
            EXPECT_NEAR(measureGainDb([&](float x) { return s.process(x); }, hz, sr), expect, 0.05) << hz << " at " << sr;
        }
    }
}

TEST(SvfSection, DampingOfCommonQs)
{
    SvfSection s;
    s.lowpass(48000.0f, 1000.0f, 0.6f);
    // The damping is 1 / Q, so 0.6 gives 1.6667 and 0.707 gives 1.4144.
    EXPECT_FLOAT_EQ(s.k, 1.6666666f);
    s.lowpass(48000.0f, 1000.0f, 0.7f);
    EXPECT_FLOAT_EQ(s.k, 1.4285715f);
    s.lowpass(48000.0f, 1000.0f, 0.707f);
    EXPECT_FLOAT_EQ(s.k, 1.4144272f);
}

TEST(SvfSection, CornerIsHeldInsideNyquistAndSilenceFlushes)
{
    SvfSection s;
    // The tangent in the design blows up at half the sample rate and changes sign beyond it, so a
    // corner of 1e9 must be pulled back to 23856 Hz first.
    s.lowpass(48000.0f, 1e9f, 0.707f); // held to 0.497 sr: finite coefficients
    EXPECT_TRUE(std::isfinite(s.a1) && std::isfinite(s.a2) && std::isfinite(s.a3));
    s.lowpass(48000.0f, 1000.0f, 0.707f);
    s.process(1.0f);
    for (int i = 0; i < 48000; ++i)
        s.process(0.0f);
    // Both integrator states must reach true zero after a second of silence; a leftover would keep
    // the section computing on denormals.
    EXPECT_EQ(s.ic1, 0.0f);
    EXPECT_EQ(s.ic2, 0.0f);
}

TEST(OnePole, CornerIsThreeDbDown)
{
    for (double sr : { 44100.0, 192000.0 }) {
        OnePole p;
        p.setCutoff(static_cast<float>(sr), 1000.0f);
        EXPECT_NEAR(measureGainDb([&](float x) { return p.lowpass(x); }, 1000.0, sr), -3.01, 0.03);
        // A separate instance, so the high-pass doesn't start from the state the low-pass
        // measurement left behind.
        OnePole h;
        h.setCutoff(static_cast<float>(sr), 1000.0f);
        EXPECT_NEAR(measureGainDb([&](float x) { return h.highpass(x); }, 1000.0, sr), -3.01, 0.03);
    }
    OnePole top;
    top.setCutoff(48000.0f, 1e6f);
    EXPECT_TRUE(std::isfinite(top.G));
    EXPECT_LT(top.G, 1.0f);
}

TEST(DcBlocker, RemovesOffsetAndPassesAudio)
{
    DcBlocker d;
    d.setCorner(48000.0f, 10.0f);
    // For 10 Hz at 48 kHz this is 0.99869, a time constant of about 764 samples. The 48000 samples
    // that follow are far more than the offset needs to fade below 1e-4.
    EXPECT_FLOAT_EQ(d.R, 1.0f - 2.0f * 3.14159265f * 10.0f / 48000.0f);
    float y = 1.0f;
    for (int i = 0; i < 48000; ++i)
        y = d.process(1.0f);
    EXPECT_LT(std::fabs(y), 1e-4f);
    DcBlocker a;
    a.setCorner(48000.0f, 10.0f);
    EXPECT_NEAR(measureGainDb([&](float x) { return a.process(x); }, 1000.0, 48000.0), 0.0, 0.01);
}

struct BiquadProbe {
    int type;
    double designHz, q, gainDb, probeHz, expectDb, tolDb;
};

// The band-pass two rows below the high-pass shows how to read the tolerances: at a tenth of its
// centre and Q = 2 its gain is 1 / sqrt(1 + 4 * 9.9^2), about -26 dB, inside -25 +- 1.5. The
// all-pass rows check level only, not phase, and the unknown type 42 must leave the signal as it
// is.
constexpr BiquadProbe kBiquadProbes[] = {
    { CookbookBiquad::lowpass, 1000, 0.70710678, 0, 1000, -3.01, 0.02 },
    { CookbookBiquad::lowpass, 1000, 0.70710678, 0, 100, 0.0, 0.02 },
    { CookbookBiquad::highpass, 1000, 0.70710678, 0, 1000, -3.01, 0.02 },
    { CookbookBiquad::highpass, 1000, 0.70710678, 0, 10000, 0.0, 0.05 },
    { CookbookBiquad::bandpass, 1000, 2.0, 0, 1000, 0.0, 0.02 },
    { CookbookBiquad::bandpass, 1000, 2.0, 0, 100, -25.0, 1.5 },
    { CookbookBiquad::notch, 1000, 2.0, 0, 1000, -60.0, 100.0 /* at most -60 */ },
    { CookbookBiquad::peaking, 2500, 1.4, 3.5, 2500, 3.5, 0.02 },
    { CookbookBiquad::peaking, 450, 1.0, -2.5, 450, -2.5, 0.02 },
    { CookbookBiquad::lowShelf, 200, 0.70710678, 6, 20, 6.0, 0.1 },
    { CookbookBiquad::highShelf, 4000, 0.70710678, -6, 20000, -6.0, 0.2 },
    { CookbookBiquad::allpass, 1000, 0.70710678, 0, 300, 0.0, 0.01 },
    { CookbookBiquad::allpass, 1000, 0.70710678, 0, 3000, 0.0, 0.01 },
    { 42, 1000, 0.70710678, 0, 3000, 0.0, 1e-6 },
};

TEST(CookbookBiquad, MeasuredResponses)
{
    for (const BiquadProbe& probe : kBiquadProbes) {
        CookbookBiquad b;
        b.design(probe.type, 48000.0, probe.designHz, probe.q, probe.gainDb);
        const double db = measureGainDb([&](float x) { return b.process(x); }, probe.probeHz, 48000.0);
        // A perfect notch has no finite level to compare with, so its expected value serves as an
        // upper limit and its tolerance goes unused.
        if (probe.type == CookbookBiquad::notch)
            EXPECT_LT(db, probe.expectDb);
        else
            EXPECT_NEAR(db, probe.expectDb, probe.tolDb) << probe.type << " @ " << probe.probeHz;
    }
}

TEST(CookbookBiquad, ExtremeDesignsStayFinite)
{
    CookbookBiquad b;
    // A Q of zero would mean a division by zero and a corner of 1e9 lies far above half the sample
    // rate, so both have to be held before the coefficients are computed. The next design tries
    // the low side with a negative corner.
    b.design(CookbookBiquad::lowpass, 48000.0, 1e9, 0.0, 0.0); // corner and Q held
    EXPECT_TRUE(std::isfinite(b.b0) && std::isfinite(b.a1) && std::isfinite(b.a2));
    b.design(CookbookBiquad::highpass, 48000.0, -5.0, 1e-9, 0.0);
    EXPECT_TRUE(std::isfinite(b.b0) && std::isfinite(b.a1) && std::isfinite(b.a2));
    b.design(CookbookBiquad::peaking, 48000.0, 1000.0, 1.0, 6.0);
    b.process(1.0f);
    for (int i = 0; i < 200000; ++i)
        b.process(0.0f);
    EXPECT_EQ(b.s1, 0.0);
    EXPECT_EQ(b.s2, 0.0);
}

// ---- Smoother and sync -------------------------------------------------------------------

TEST(Smoother, ReachesTargetWithItsTimeConstantAndLandsExactly)
{
    Smoother s;
    s.setTimeConstant(0.01f, 48000.0f);
    // 10 ms at 48 kHz is 480 samples, so each step covers about 0.21 % of the remaining distance,
    // and 480 steps cover 1 - 1/e, or 63 %.
    EXPECT_FLOAT_EQ(s.coefficient, 1.0f - std::exp(-1.0f / 480.0f));
    s.setTarget(1.0f, false);
    for (int i = 0; i < 480; ++i)
        s.next();
    EXPECT_NEAR(s.current, 1.0f - std::exp(-1.0f), 2e-3f); // one time constant: 63 %
    // It lands exactly, also where a step has become too small to move a float.
    for (int i = 0; i < 48000; ++i)
        s.next();
    EXPECT_EQ(s.current, 1.0f);
    // This is the hard case for landing: a step covers about 1/96000 of the distance, and floats
    // near 5000 are 0.00049 apart. Plain stepping would stall about 23 below the target, where a
    // step rounds away to nothing, so the smoother has to finish the move itself. The loop allows
    // 60 s, or 30 time constants.
    Smoother slow;
    slow.setTimeConstant(2.0f, 48000.0f);
    slow.setTarget(5000.0f, false);
    for (int i = 0; i < 48000 * 60 && !slow.settled(); ++i)
        slow.next();
    EXPECT_TRUE(slow.settled());
    s.setTarget(0.25f, true);
    EXPECT_EQ(s.current, 0.25f);
    Smoother blocky;
    blocky.setTimeConstant(0.01f, 48000.0f);
    blocky.setTarget(1.0f, false);
    // The copy is taken before advance(), so both start alike. The exact comparison demands that
    // advance(32) give the same rounding as 32 single steps, which a closed formula might not.
    Smoother single = blocky;
    blocky.advance(32);
    for (int i = 0; i < 32; ++i)
        single.next();
    EXPECT_EQ(blocky.current, single.current);
}

TEST(FxSync, NoteValues)
{
    struct Case { int choice; double beats; };
    // Values are in beats. Dotted notes are one and a half times the plain one (0.1875 = 1.5 *
    // 0.125) and triplets two thirds of it (4/3 = 2 * 2/3). Choice 0 and choices outside the list,
    // such as 17 and -1, give 0.
    constexpr Case kCases[] = { { 0, 0.0 }, { 1, 1.0 / 12.0 }, { 2, 0.125 }, { 3, 0.1875 }, { 5, 0.25 }, { 6, 0.375 },
                                { 11, 1.0 }, { 12, 1.5 }, { 13, 4.0 / 3.0 }, { 15, 3.0 }, { 16, 4.0 },
                                { 17, 0.0 }, { -1, 0.0 } };
    for (const Case& c : kCases)
        EXPECT_NEAR(syncBeats(c.choice), c.beats, 1e-12) << c.choice;
    // The tempo is held between 20 and 999 BPM, so at 10 BPM a beat still lasts 60 / 20 = 3 s.
    // Infinity goes to the upper limit, while NaN falls back to 120 BPM.
    EXPECT_DOUBLE_EQ(syncSeconds(11, 10.0), 3.0);
    EXPECT_DOUBLE_EQ(syncSeconds(11, 120.0), 0.5);
    EXPECT_DOUBLE_EQ(syncSeconds(16, 5000.0), 4.0 * 60.0 / 999.0);
    EXPECT_DOUBLE_EQ(syncSeconds(11, std::numeric_limits<double>::quiet_NaN()), 0.5);
    EXPECT_DOUBLE_EQ(syncSeconds(11, std::numeric_limits<double>::infinity()), 60.0 / 999.0);
    EXPECT_DOUBLE_EQ(syncPhase(9.0, 4.0), 0.25);
    // Song positions before the start must still give a phase from 0 up to 1: -1 / 4 = -0.25
    // becomes 0.75 by taking off the floor, where a plain remainder would stay negative.
    EXPECT_DOUBLE_EQ(syncPhase(-1.0, 4.0), 0.75);
    EXPECT_EQ(syncPhase(std::numeric_limits<double>::quiet_NaN(), 4.0), 0.0);
}

} // namespace
} // namespace orrery::fx::detail
