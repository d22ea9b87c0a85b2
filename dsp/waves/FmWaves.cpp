#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

#include <cmath>
#include <vector>

// Frequency-modulation timbres: one cycle of a small operator patch computed in the time domain
// and analysed into a spectrum. The tables sweep a modulation index, a feedback amount or the
// modulator ratio. Every generator depends only on pos.
namespace orrery::dsp::detail {
namespace {

// Two operators at fixed integer ratios; the index grows with the square of the position, so the
// first frame is a pure sine on the carrier harmonic and the brightness arrives late in the table.
struct RatioFm {
    double maxIndex;
    int carrier;
    int modulator;

    void operator()(int, double pos, Spectrum& s) const
    {
        const double index = maxIndex * (pos * pos);
        const double c = kTwoPi * carrier;
        const double m = kTwoPi * modulator;
        s.fromTime([index, c, m](double t) { return std::sin(c * t + index * std::sin(m * t)); });
    }
};

// The modulator ratio glides from 1 to 8 by crossfading the spectra of the two neighbouring
// integer ratios (a non-integer ratio would not give a periodic cycle).
void ratioSweep(int, double pos, Spectrum& s)
{
    const double r = 1.0 + 7.0 * pos;
    const double n = std::trunc(r);
    const double f = r - n;
    const double ma = kTwoPi * n;
    const double mb = kTwoPi * (n + 1.0);
    Spectrum a;
    a.fromTime([ma](double t) { return std::sin(kTwoPi * t + 2.0 * std::sin(ma * t)); });
    Spectrum b;
    b.fromTime([mb](double t) { return std::sin(kTwoPi * t + 2.0 * std::sin(mb * t)); });
    for (std::size_t k = 0; k < s.re.size(); ++k) {
        s.re[k] += (1.0 - f) * a.re[k];
        s.im[k] += (1.0 - f) * a.im[k];
        s.re[k] += f * b.re[k];
        s.im[k] += f * b.im[k];
    }
}

// One operator feeding back on itself through its averaged output. The recursion needs the
// previous sample, so it runs sequentially: five passes over the cycle let the feedback state
// settle and the sixth is kept. Mode 1 is the operator itself; any other mode runs it at
// harmonic `mode` and lets it modulate a carrier at harmonic 1 with index 1.2.
// The state starts from 0 on every call, so every build gives the same cycle. The sample buffer
// is kept per thread, like the sampled cycles' buffers, so a frame allocates nothing after the
// thread's first.
void feedbackFm(Spectrum& out, double feedback, int mode)
{
    thread_local std::vector<double> buffer(static_cast<std::size_t>(Spectrum::kAnalysisSize), 0.0);
    const double w = mode * kTwoPi;
    double state = 0.0;
    for (int pass = 0; pass < 6; ++pass) {
        for (int i = 0; i < Spectrum::kAnalysisSize; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(Spectrum::kAnalysisSize);
            const double y = std::sin(w * t + feedback * state);
            state = (state + y) * 0.5;
            buffer[static_cast<std::size_t>(i)] = mode == 1 ? y : std::sin(kTwoPi * t + 1.2 * y);
        }
    }
    out.fromSamples(buffer.data(), Spectrum::kAnalysisSize);
}

void feedback(int, double pos, Spectrum& s) { feedbackFm(s, 1.6 * pos, 1); }

void feedbackSquare(int, double pos, Spectrum& s) { feedbackFm(s, 1.4 * pos, 2); }

// Ratio 3 modulates ratio 1 (index 0.4a), which modulates the carrier at ratio 1 (index a).
void brass(int, double pos, Spectrum& s)
{
    const double a = 0.3 + 2.7 * pos;
    s.fromTime([a](double t) {
        return std::sin(kTwoPi * t + a * std::sin(kTwoPi * t + 0.4 * a * std::sin(kTwoPi * 3.0 * t)));
    });
}

// Two modulators in parallel, at ratios 1 and 2.
void bass(int, double pos, Spectrum& s)
{
    const double a = 0.5 + 3.0 * pos;
    const double b = 1.5 * pos;
    s.fromTime([a, b](double t) {
        return std::sin(kTwoPi * t + a * std::sin(kTwoPi * t) + b * std::sin(kTwoPi * 2.0 * t));
    });
}

// Ratio 3 modulates ratio 2 (index b), which modulates the carrier at ratio 1 (index a).
void threeOp(int, double pos, Spectrum& s)
{
    const double a = 0.2 + 2.3 * pos;
    const double b = 3.0 * (pos * pos);
    s.fromTime([a, b](double t) {
        return std::sin(kTwoPi * t + a * std::sin(kTwoPi * 2.0 * t + b * std::sin(kTwoPi * 3.0 * t)));
    });
}

// Two carrier/modulator pairs, 1/4 and 2/6, mixed 0.6 : 0.4.
void pmOrgan(int, double pos, Spectrum& s)
{
    const double a = 1.5 * pos;
    s.fromTime([a](double t) {
        return 0.6 * std::sin(kTwoPi * t + a * std::sin(kTwoPi * 4.0 * t))
             + 0.4 * std::sin(kTwoPi * 2.0 * t + 0.5 * a * std::sin(kTwoPi * 6.0 * t));
    });
}

// Carrier 2 and modulator 7 give only the harmonics |2 + 7n|, so the added fundamental stays
// a clean sine under the inharmonic-sounding bell partials.
void ratioBell(int, double pos, Spectrum& s)
{
    const double a = 3.0 - 2.8 * pos;
    s.fromTime([a](double t) {
        return std::sin(kTwoPi * 2.0 * t + a * std::sin(kTwoPi * 7.0 * t)) + 0.3 * std::sin(kTwoPi * t);
    });
}

} // namespace

void addFmWaves(Builder& b)
{
    constexpr const char* kCategory = "FM";
    b.add("fm/ratio_1_1",       "FM 1:1 Index",       kCategory, 12, RatioFm { 6.0, 1, 1 });
    b.add("fm/ratio_1_2",       "FM 1:2 Index",       kCategory, 12, RatioFm { 5.0, 1, 2 });
    b.add("fm/ratio_1_3",       "FM 1:3 Index",       kCategory, 12, RatioFm { 4.5, 1, 3 });
    b.add("fm/ratio_2_1",       "FM 2:1 Index",       kCategory, 12, RatioFm { 5.0, 2, 1 });
    b.add("fm/ratio_3_2",       "FM 3:2 Index",       kCategory, 12, RatioFm { 4.0, 3, 2 });
    b.add("fm/ratio_1_4",       "FM 1:4 Metallic",    kCategory, 12, RatioFm { 4.0, 1, 4 });
    b.add("fm/ratio_1_7",       "FM 1:7 Glassy",      kCategory, 12, RatioFm { 3.0, 1, 7 });
    b.add("fm/ratio_sweep",     "FM Ratio Sweep",     kCategory, 24, ratioSweep);
    b.add("fm/feedback",        "Feedback FM",        kCategory, 12, feedback);
    b.add("fm/feedback_square", "Feedback FM Square", kCategory, 12, feedbackSquare);
    b.add("fm/brass",           "FM Brass",           kCategory, 12, brass);
    b.add("fm/bass",            "FM Bass",            kCategory, 12, bass);
    b.add("fm/three_op",        "FM 3-Op Stack",      kCategory, 12, threeOp);
    b.add("fm/pm_organ",        "PM Organ",           kCategory, 12, pmOrgan);
    b.add("fm/ratio_bell",      "FM Bell",            kCategory, 12, ratioBell);
}

} // namespace orrery::dsp::detail
