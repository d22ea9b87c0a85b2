// Measured responses of the filter units. Small signals keep the saturating integrators and
// drive stages in their linear range, so responses can be compared with the state-variable
// prototype of each mode; swept units are measured at rest or by where their peak sits.
#include "tests/fx/FxProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace orrery::fx::test {
namespace {

// The analysis helpers and expected values take this rate directly; the comb's first echo at
// sample 96, for example, is 48000 / 500 and holds only while the probe also renders at 48 kHz.
constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

// Damping of the resonance law shared by the Synth and Auto Filters: Q = 0.55 80^r.
double resonanceK(double r)
{
    // At r = 0 this gives Q = 0.55 and a damping of 1.82, at r = 0.25 Q = 1.645 and 0.608, at r =
    // 1 Q = 44 and 0.023. The floor of 0.3 on Q takes hold only below about r = -0.14, so it
    // leaves the range 0 to 1 untouched.
    return 1.0 / std::max(0.55 * std::pow(80.0, r), 0.3);
}

// One saturating-SVF stage in a mode (0 low, 1 high, 2 band with unity peak, 3 notch).
std::complex<double> stageResponse(int mode, double g, double k, double hz, double rate)
{
    // The three numbers after k weigh the input, the band output and the low output. High is input
    // - k * band - low and notch is input - k * band. Band alone peaks at 1 / k at the cutoff, so
    // weighing it by k brings the peak to unity at any resonance.
    switch (mode) {
    case 1: return svfResponse(g, k, 1.0, -k, -1.0, hz, rate);
    case 2: return svfResponse(g, k, 0.0, k, 0.0, hz, rate);
    case 3: return svfResponse(g, k, 1.0, -k, 0.0, hz, rate);
    default: return svfResponse(g, k, 0.0, 0.0, 1.0, hz, rate);
    }
}

std::complex<double> filterResponse(int mode, bool fourPole, double cutoff, double k, double hz, double rate)
{
    // The tangent pre-warps the cutoff, so the bilinear response puts its corner exactly at that
    // frequency for the given rate. The rate must therefore be the one the filter runs at, which
    // can differ from the rate of the audio.
    const double g = std::tan(kPi * cutoff / rate);
    if (!fourPole)
        return stageResponse(mode, g, k, hz, rate);
    // Only the second stage carries the resonance; the first stays at Q = 0.707. At zero resonance
    // the four-pole low-pass is thus -3.0 - 5.2 = -8.2 dB at its cutoff, while at 50 % (Q = 4.92)
    // it rises to -3.0 + 13.8 = +10.8 dB.
    return stageResponse(mode, g, std::sqrt(2.0), hz, rate) * stageResponse(mode, g, k, hz, rate);
}

// ---------------------------------------------------------------------------------------------
TEST(SynthFilter, ModesFollowTheResonantPrototypeAtTwiceTheRate)
{
    struct Case { int type; int slope; float cutoff; float resonance; };
    constexpr Case kCases[] = {
        { 0, 0, 1000.0f, 0.0f }, { 0, 1, 1000.0f, 0.0f }, { 0, 1, 3000.0f, 50.0f }, { 1, 0, 500.0f, 20.0f },
        { 1, 1, 2000.0f, 0.0f }, { 2, 0, 1500.0f, 30.0f }, { 3, 0, 800.0f, 0.0f },
    };
    // Each case gets a fresh probe, so no filter state carries over from the one before.
    for (const Case& c : kCases) {
        FxProbe probe("synth_filter", { { "Type", static_cast<float>(c.type) }, { "Slope", static_cast<float>(c.slope) },
                                        { "Cutoff", c.cutoff }, { "Resonance", c.resonance } });
        const std::vector<float> ir = probe.impulseResponse(1 << 15, 1e-4f);
        const double k = resonanceK(c.resonance * 0.01);
        for (double hz : { 0.25 * c.cutoff, 0.5 * c.cutoff, 1.0 * c.cutoff, 2.0 * c.cutoff, 4.0 * c.cutoff }) {
            // The highest frequency probed with this table is 4 * 3000 = 12 kHz, so the skip
            // begins to matter once a case has a cutoff above 3750 Hz.
            if (hz > 15000.0)
                continue; // the half-band filters roll off the top
            const double expect = toDb(filterResponse(c.type, c.slope == 1, c.cutoff, k, hz, 2.0 * kRate));
            // Within this table only the notch at its own cutoff falls under the limit. The
            // steepest other points, the four-pole cases two octaves from their cutoff, stay near
            // -48 to -50 dB and are compared.
            if (expect < -60.0)
                continue; // notch floor: only its depth matters
            EXPECT_NEAR(magnitudeDb(ir, hz, kRate), expect, 0.1) << "type " << c.type << " slope " << c.slope << " at " << hz;
        }
        if (c.type == 3) {
            EXPECT_LT(magnitudeDb(ir, c.cutoff, kRate), -40.0);
        }
        if (c.type == 2) {
            EXPECT_NEAR(magnitudeDb(ir, c.cutoff, kRate), 0.0, 0.1);
        }
    }
}

TEST(SynthFilter, FullResonanceSelfOscillationStaysBounded)
{
    FxProbe probe("synth_filter", { { "Resonance", 100.0f }, { "Drive", 100.0f }, { "Slope", 0.0f } });
    std::vector<float> l = sine(110.0, kRate, 48000, 1.0f), r = l;
    probe.process(l, r);
    float peak = 0.0f;
    for (float v : l) {
        // This check can't be left to the peak: std::max(peak, NaN) returns peak, so a NaN in the
        // output would pass unnoticed.
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_LT(peak, 6.0f); // integrator states saturate at +-3
    // The lower bound keeps an output that has collapsed to silence from passing as bounded.
    EXPECT_GT(peak, 0.1f);
}

// ---------------------------------------------------------------------------------------------
TEST(AutoFilter, AtRestIsTheStaticResonantFilter)
{
    // One Type value picks both the mode and the slope, so each row spells out which prototype it
    // stands for: type 3, for instance, is the four-pole high-pass.
    struct Case { float type; int mode; bool fourPole; };
    constexpr Case kCases[] = { { 0, 0, false }, { 1, 0, true }, { 2, 1, false }, { 3, 1, true }, { 4, 2, false } };
    for (const Case& c : kCases) {
        // Zero LFO depth pins the cutoff at 1200 Hz for the whole impulse response; a moving
        // cutoff would have no single response to compare with. The prototype is evaluated at
        // kRate here, not at twice the rate as for the Synth Filter.
        FxProbe probe("auto_filter", { { "Type", c.type }, { "LFO Depth", 0.0f }, { "Cutoff", 1200.0f }, { "Resonance", 25.0f } });
        const std::vector<float> ir = probe.impulseResponse(1 << 15, 1e-5f);
        const double k = resonanceK(0.25);
        for (double hz : { 300.0, 600.0, 1200.0, 2400.0, 4800.0 })
            EXPECT_NEAR(magnitudeDb(ir, hz, kRate), toDb(filterResponse(c.mode, c.fourPole, 1200.0, k, hz, kRate)), 0.1)
                << "type " << c.type << " at " << hz;
    }
}

TEST(AutoFilter, SyncedLfoLocksToTheSongPosition)
{
    // "1 Bar" at 120 BPM: one LFO cycle per 4 beats. While playing, two renders whose song
    // positions are a whole bar apart sweep identically; half a bar apart they differ.
    const auto render = [](double ppq) {
        // The 4800 samples rendered last 0.1 s, or 0.2 beats at 120 BPM, so each render sees a
        // short piece of the cycle that begins at its own song position.
        FxProbe probe("auto_filter", { { "Sync", 16.0f }, { "LFO Depth", 100.0f } });
        std::vector<float> l = sine(700.0, kRate, 4800, 0.2f), r = l;
        probe.process(l, r, FxContext{ 120.0, ppq, true });
        return l;
    };
    // Positions 1 and 5 both leave a phase of 0.25 in a 4-beat cycle, and position 3 leaves 0.75.
    // These fractions are exact in binary, which is why the renders can be compared bit for bit.
    EXPECT_EQ(render(1.0), render(5.0));
    EXPECT_NE(render(1.0), render(3.0));
}

TEST(AutoFilter, FreeLfoSweepsThreeOctavesEachWay)
{
    // Square LFO at full depth: the cutoff alternates between 800 / 8 = 100 Hz and 6400 Hz.
    FxProbe probe("auto_filter", { { "Shape", 4.0f }, { "Rate", 0.5f }, { "LFO Depth", 100.0f }, { "Resonance", 100.0f } });
    // At 0.5 Hz the LFO cycle lasts 96000 samples, so each half of the square lasts 48000.
    const int half = 48000;
    std::vector<float> l(static_cast<size_t>(2 * half), 0.0f), r = l;
    l[24000] = r[24000] = 1e-4f;      // inside the first half cycle (square +1: 6400 Hz)
    l[half + 24000] = r[half + 24000] = 1e-4f; // inside the second (-1: 100 Hz)
    probe.process(l, r);
    // Each impulse falls in the middle of its half cycle, and the 16384 samples read after it end
    // at 40384 of 48000, before the square flips. A longer window would mix both cutoffs.
    const std::vector<float> high(l.begin() + 24000, l.begin() + 24000 + 16384);
    const std::vector<float> low(l.begin() + half + 24000, l.begin() + half + 24000 + 16384);
    EXPECT_NEAR(peakFrequency(high, 1000.0, 20000.0, kRate), 6400.0, 6400.0 * 0.03);
    EXPECT_NEAR(peakFrequency(low, 30.0, 1000.0, kRate), 100.0, 100.0 * 0.03);
}

// ---------------------------------------------------------------------------------------------
TEST(EnvelopeFilter, RestsAtTheBottomOrTopOfItsRange)
{
    // Direction "Up" rests at the base of the range and "Down" at its top: 300 * 2^4.3 is about
    // 5909 Hz for "High" and 150 * 2^3.6 about 1819 Hz for "Low".
    struct Case { float range; float direction; double expectHz; };
    const Case kCases[] = {
        { 1.0f, 0.0f, 300.0 },                        // "High", "Up": rests at the base
        { 0.0f, 0.0f, 150.0 },                        // "Low", "Up"
        { 1.0f, 1.0f, 300.0 * std::pow(2.0, 4.3) },   // "High", "Down": rests at the top
        { 0.0f, 1.0f, 150.0 * std::pow(2.0, 3.6) },
    };
    for (const Case& c : kCases) {
        FxProbe probe("envelope_filter", { { "Range", c.range }, { "Direction", c.direction }, { "Sensitivity", 0.0f } });
        // The impulse is this small so that the input itself hardly moves the envelope and the
        // filter is measured in its rest position.
        const std::vector<float> ir = probe.impulseResponse(1 << 15, 1e-7f);
        EXPECT_NEAR(peakFrequency(ir, 50.0, 15000.0, kRate, 800), c.expectHz, c.expectHz * 0.02)
            << "range " << c.range << " direction " << c.direction;
    }
}

TEST(EnvelopeFilter, BandpassAtFullResonanceIsCompensatedBySqrtQ)
{
    FxProbe probe("envelope_filter", { { "Resonance", 100.0f }, { "Sensitivity", 0.0f }, { "Range", 1.0f } });
    const std::vector<float> ir = probe.impulseResponse(1 << 16, 1e-7f);
    // The expected peak is sqrt(11.7) = 3.42, or 10.7 dB. That is halfway in dB between a
    // unity-peak band-pass and one whose peak equals its Q of 11.7 (21.4 dB).
    EXPECT_NEAR(magnitudeDb(ir, 300.0, kRate), 20.0 * std::log10(std::sqrt(11.7)), 0.1);
}

TEST(EnvelopeFilter, LoudInputSweepsTheFilterUp)
{
    FxProbe probe("envelope_filter", { { "Mode", 0.0f }, { "Range", 1.0f }, { "Sensitivity", 100.0f }, { "Resonance", 0.0f } });
    // A steady loud 2 kHz tone opens the low-pass towards 5.9 kHz, so it passes nearly
    // unattenuated; at rest (300 Hz) it would lose about 33 dB.
    std::vector<float> l = sine(2000.0, kRate, 24000, 0.5f), r = l;
    // process() works in place, so the input is copied first to serve as the level reference.
    const std::vector<float> in = l;
    probe.process(l, r);
    // Only the last 0.1 s is compared, after the envelope has had 0.4 s to open the filter. It
    // holds 200 whole periods of the 2 kHz tone, so the RMS values don't depend on phase.
    const int tail = 4800;
    EXPECT_GT(20.0 * std::log10(rms(l.data() + 24000 - tail, tail) / rms(in.data() + 24000 - tail, tail)), -3.0);
}

// ---------------------------------------------------------------------------------------------
TEST(WahWah, ManualPedalSpansItsRange)
{
    struct Case { float pedal; float range; double expectHz; };
    // Range 0 runs from 380 to 2200 Hz and range 1 from 250 to 3500 Hz. Testing both pedal ends
    // for each catches swapped or shared limits, and full resonance makes the peak easy to locate.
    constexpr Case kCases[] = { { 0.0f, 0.0f, 380.0 }, { 100.0f, 0.0f, 2200.0 }, { 0.0f, 1.0f, 250.0 }, { 100.0f, 1.0f, 3500.0 } };
    for (const Case& c : kCases) {
        FxProbe probe("wah_wah", { { "Mode", 0.0f }, { "Pedal", c.pedal }, { "Range", c.range }, { "Resonance", 100.0f } });
        const std::vector<float> ir = probe.impulseResponse(1 << 15, 1e-5f);
        EXPECT_NEAR(peakFrequency(ir, 100.0, 8000.0, kRate, 800), c.expectHz, c.expectHz * 0.03)
            << "pedal " << c.pedal << " range " << c.range;
    }
}

// ---------------------------------------------------------------------------------------------
TEST(FormantFilter, FirstFormantFollowsVowelAndShift)
{
    struct Case { float vowel; float shift; double expectHz; };
    // The halfway vowel tells geometric from linear blending: linear would give 360 Hz, just
    // outside the 3 % allowed around 348.57 Hz (up to 359.0). A shift of 12 semitones doubles 800
    // Hz to 1600 Hz.
    constexpr Case kCases[] = {
        { 0.0f, 0.0f, 800.0 }, { 2.0f, 0.0f, 270.0 }, { 3.0f, 0.0f, 450.0 }, { 0.0f, 12.0f, 1600.0 },
        { 2.5f, 0.0f, 348.57 }, // halfway, geometrically: sqrt(270 * 450)
    };
    for (const Case& c : kCases) {
        FxProbe probe("formant_filter", { { "Vowel", c.vowel }, { "Shift", c.shift } });
        const std::vector<float> ir = probe.impulseResponse(1 << 15, 1e-4f);
        // The local peak around the first formant (the others lie well above it).
        EXPECT_NEAR(peakFrequency(ir, 0.75 * c.expectHz, 1.33 * c.expectHz, kRate, 400), c.expectHz, c.expectHz * 0.03)
            << "vowel " << c.vowel << " shift " << c.shift;
    }
}

// ---------------------------------------------------------------------------------------------
TEST(CombFilter, PeaksSitOnTheHarmonicsOfItsFrequency)
{
    FxProbe probe("comb_filter", { { "Frequency", 500.0f }, { "Feedback", 90.0f }, { "Damping", 0.0f }, { "Spread", 100.0f } });
    const std::vector<float> left = probe.impulseResponse(1 << 15, 1e-3f);
    FxProbe probe2("comb_filter", { { "Frequency", 500.0f }, { "Feedback", 90.0f }, { "Damping", 0.0f }, { "Spread", 100.0f } });
    // The last argument selects the right channel, which the full Spread tunes a semitone above
    // the left: 529.7 Hz against 500 Hz. A second probe is used because the first still holds the
    // echoes of its own impulse.
    const std::vector<float> right = probe2.impulseResponse(1 << 15, 1e-3f, true);
    const double rightHz = 500.0 * std::pow(2.0, 1.0 / 12.0); // one semitone up
    for (int h = 1; h <= 4; ++h) {
        // With a loop gain of 0.9 the peaks reach 1 / (1 - 0.9) = 10 and the dips 1 / 1.9 = 0.53,
        // about 25.6 dB apart, so a limit of 20 dB leaves some margin.
        EXPECT_GT(magnitudeDb(left, 500.0 * h, kRate) - magnitudeDb(left, 500.0 * (h - 0.5), kRate), 20.0) << h;
        EXPECT_GT(magnitudeDb(right, rightHz * h, kRate) - magnitudeDb(right, rightHz * (h - 0.5), kRate), 20.0) << h;
    }
    // The first echo of the left comb arrives 96 samples (48 kHz / 500 Hz) after the impulse.
    const auto echo = std::max_element(left.begin() + 10, left.begin() + 200,
                                       [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    // The search starts at sample 10 to step over the direct impulse. Its end at 200 also takes in
    // the second echo at 192, which has been round the loop once more and is weaker.
    EXPECT_EQ(echo - left.begin(), 96);
}

// Inverting the loop flips each echo, so repeats 96 samples apart add up for a tone that turns
// over in 96 samples. That is 250 Hz, while 500 Hz now cancels.
TEST(CombFilter, NegativePolarityPutsPeaksBetweenHarmonics)
{
    FxProbe probe("comb_filter", { { "Frequency", 500.0f }, { "Feedback", 90.0f }, { "Damping", 0.0f }, { "Polarity", 1.0f } });
    const std::vector<float> ir = probe.impulseResponse(1 << 15, 1e-3f);
    EXPECT_GT(magnitudeDb(ir, 250.0, kRate) - magnitudeDb(ir, 500.0, kRate), 20.0);
}

// ---------------------------------------------------------------------------------------------
TEST(LoFiRadio, FullMixIsMonoAndBandLimited)
{
    FxProbe probe("lo_fi_radio", { { "Distortion", 0.0f } });
    // The two channels get different tones, so equal outputs can come only from a mono sum and not
    // from equal inputs.
    std::vector<float> l = sine(440.0, kRate, 9600, 0.3f), r = sine(1300.0, kRate, 9600, 0.2f);
    probe.process(l, r);
    EXPECT_EQ(l, r);

    FxProbe bands("lo_fi_radio", { { "Distortion", 0.0f } });
    const std::vector<float> ir = bands.impulseResponse(1 << 15, 1e-4f);
    const double mid = magnitudeDb(ir, 1200.0, kRate);
    EXPECT_GT(mid - magnitudeDb(ir, 80.0, kRate), 20.0);
    EXPECT_GT(mid - magnitudeDb(ir, 12000.0, kRate), 20.0);
}

TEST(LoFiRadio, ToneMovesTheBandByAnOctave)
{
    for (float tone : { -100.0f, 100.0f }) {
        FxProbe probe("lo_fi_radio", { { "Distortion", 0.0f }, { "Tone", tone }, { "Model", 2.0f } }); // Megaphone, 9 dB bell
        const std::vector<float> ir = probe.impulseResponse(1 << 15, 1e-4f);
        // The bell is expected at 900 Hz and 3600 Hz. The 8 % tolerance keeps both well away from
        // the untouched 1800 Hz, so a Tone control without effect would fail.
        const double expect = 1800.0 * (tone > 0 ? 2.0 : 0.5);
        EXPECT_NEAR(peakFrequency(ir, 300.0, 10000.0, kRate, 800), expect, expect * 0.08) << tone;
    }
}

TEST(LoFiRadio, NoiseFollowsTheInputSoSilenceStaysSilent)
{
    FxProbe probe("lo_fi_radio", { { "Noise", 100.0f }, { "Wobble", 100.0f } });
    std::vector<float> l(48000, 0.0f), r(48000, 0.0f);
    probe.process(l, r);
    // Counting exact zeros is stricter than a level limit: a single faint noise sample would lower
    // the count.
    EXPECT_EQ(std::count(l.begin(), l.end(), 0.0f), 48000);
    EXPECT_EQ(std::count(r.begin(), r.end(), 0.0f), 48000);
}

} // namespace
} // namespace orrery::fx::test
