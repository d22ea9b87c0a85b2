// The distortion units: multiband distortion, tube overdrive, grind box, fuzz, bitcrusher,
// decimator, waveshaper and foldback.
//
// Shared conventions: every smoothed parameter advances once per sample before the channels
// run (left, then right, sharing the smoothed values); filters that follow a smoothed corner
// (held as log2 of the frequency) are redesigned every 16 samples; shaping happens at 2x or 4x
// with the drive inside the shaper and any make-up gain after the down-sampler; DC blocking,
// tone and the dry/wet mix follow at the base rate. No unit reads the tempo and none reports
// latency, although the half-band stages delay the wet path by a few samples.
#include "fx/distortion/DistortionUnits.h"

#include "dsp/XorShift32.h"
#include "fx/distortion/DistortionShaping.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxMath.h"
#include "dsp/NonFinite.h"
#include "fx/kit/Oversampler.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

// Damping is 1/Q. The lowpass and highpass calls here take Q, while designAllpass and
// lowpassDamped take the damping, hence both forms.
constexpr float kButterworthDamping = 1.4142135f; // k = √2
constexpr float kButterworthQ = 1.0f / kButterworthDamping;
constexpr int kRefreshInterval = 15; // countdown restart: a refresh every 16 samples

inline float dbToGain(float db) noexcept
{
    return std::pow(10.0f, db / 20.0f);
}

// Nearest integer, halves away from zero.
inline float nearestInt(float z) noexcept
{
    // std::round ignores the current rounding mode and treats both signs alike, so a quantiser
    // built on it is symmetric and maps silence to exactly 0.
    return std::round(z);
}

// The allpass design of the state-variable section, used to give the multiband's low band the
// phase of the two upper bands.
inline void designAllpass(SvfSection& s, float sampleRate, float f, float damping) noexcept
{
    // Input minus twice the damped band signal has unit gain at all frequencies and turns only the
    // phase. A Linkwitz-Riley pair made of two Butterworth sections sums to this same second-order
    // allpass, so one section is enough.
    s.setCoefficients(SvfSection::warp(sampleRate, f), damping, 1.0f, -2.0f * damping, 0.0f);
}

// The DC blocker's output, with tiny values stored as exact zero.
inline float dcStep(DcBlocker& d, float x) noexcept
{
    return flush(d.process(x));
}

// Coefficient refresh shared by units whose filters follow smoothed corners: true on the
// first sample after construction or reset, then every 16 samples.
inline bool refreshDue(int& countdown) noexcept
{
    // From 0 the call returns true and sets 15; the next 15 calls count down to 0 and return
    // false, and the 16th is true again. Setting the counter to 0 therefore forces a redesign on
    // the next sample.
    if (countdown <= 0) {
        countdown = kRefreshInterval;
        return true;
    }
    --countdown;
    return false;
}

// The base-rate tail of the oversampled shapers: the DC blocker, then a Butterworth low-pass
// whose corner (log2 of the frequency) is smoothed and redesigned every 16 samples.
struct ToneTail {
    // State is kept per channel, while corner and countdown are shared, so both channels get the
    // same filter design at the same sample.
    DcBlocker dc[2];
    SvfSection tone[2];
    // The owner sets the target, as log2 of Hz, and snaps it when fresh. Smoothing in octaves
    // makes a sweep move evenly in pitch.
    Smoother corner;
    int refreshCountdown = 0;

    // Leaves the low-pass undesigned; the first advance does that, because the countdown starts at
    // 0.
    void prepare(float sampleRate, float dcHz) noexcept
    {
        corner.setTimeConstant(0.04f, sampleRate);
        for (auto& d : dc)
            d.setCorner(sampleRate, dcHz);
    }

    // Keeps the corner where it is and asks for a redesign, so the next advance sets both
    // low-passes from the current corner.
    void reset() noexcept
    {
        for (int ch = 0; ch < 2; ++ch) {
            dc[ch].reset();
            tone[ch].reset();
        }
        refreshCountdown = 0;
    }

    // Once per sample before the channels run; true when the low-pass was redesigned, so the
    // owner can redesign filters of its own on the same beat.
    bool advance(float sampleRate) noexcept
    {
        // The corner has to move on each sample even though the filters pick it up every 16th;
        // otherwise its glide would take 16 times as long.
        corner.next();
        if (!refreshDue(refreshCountdown))
            return false;
        const float f = std::exp2(corner.current);
        for (auto& t : tone)
            t.lowpass(sampleRate, f, kButterworthQ);
        return true;
    }

    // Asymmetric curves leave an offset in the wet signal, which is taken out before the low-pass.
    // Call once per channel and base-rate sample, after advance.
    float process(int channel, float wet) noexcept { return tone[channel].process(dcStep(dc[channel], wet)); }
};

// ---------------------------------------------------------------------------------------------
// Multiband Distortion: three bands split by two Linkwitz-Riley crossovers, each driven
// through the chosen character at 2x, summed with per-band make-up.

class MultibandDistortion final : public FxBase {
public:
    explicit MultibandDistortion(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    // Clears filter and half-band history. The smoothers are left alone; onParamsChanged snaps
    // them when the unit is fresh.
    void reset() noexcept override
    {
        for (auto& channel : crossover)
            for (auto& s : channel)
                s.reset();
        for (auto& channel : bands)
            for (auto& b : channel)
                b.reset();
        for (auto& d : dc)
            d.reset();
        refreshCountdown = 0;
    }

    // Public so that dsp::guardedBlock, which processBlock hands the whole unit to, can reach it.
    // The same holds for render in the other units.
    void render(float* left, float* right, int numSamples) noexcept
    {
        // The character is chosen once per block, so the curve is fixed at compile time inside the
        // sample loop.
        switch (character) {
        case 0: run<0>(left, right, numSamples); break;
        case 1: run<1>(left, right, numSamples); break;
        default: run<2>(left, right, numSamples); break;
        }
    }

protected:
    void onPrepare() override
    {
        lowCorner.setTimeConstant(0.04f, sampleRateF);
        highCorner.setTimeConstant(0.04f, sampleRateF);
        for (Smoother* s : { &lowDrive, &midDrive, &highDrive, &outputGain, &mix })
            s->setTimeConstant(0.03f, sampleRateF);
        for (auto& d : dc)
            d.setCorner(sampleRateF, 10.0f);
    }

    void onParamsChanged() noexcept override
    {
        lowCorner.target = std::log2(params[0]);
        // Keeps the high corner at least 1.5 times the low one, so the mid band cannot vanish or
        // turn inside out: Low 1000 Hz with High 1000 Hz gives 1500 Hz.
        highCorner.target = std::log2(std::max(params[1], 1.5f * params[0]));
        // 0.36 dB per percent: the default 30% is 10.8 dB, a gain of 3.47, and 100% is 36 dB, a
        // gain of 63.
        lowDrive.target = dbToGain(0.36f * params[2]);
        midDrive.target = dbToGain(0.36f * params[3]);
        highDrive.target = dbToGain(0.36f * params[4]);
        outputGain.target = dbToGain(params[6]);
        mix.target = params[7] / 100.0f;
        // A fresh unit takes its settings at once; otherwise the smoothers would glide in from
        // stale values at the start.
        if (fresh)
            for (Smoother* s : { &lowCorner, &highCorner, &lowDrive, &midDrive, &highDrive, &outputGain, &mix })
                s->snap();
        // The character switches with the next block, without a crossfade.
        character = static_cast<int>(params[5] + 0.5f);
        refreshCountdown = 0;
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    // Sections 0 and 1 pass the lows; 2 and 3 pass the rest, which 4 and 5 cut to the mids and 6
    // and 7 to the highs. Two equal Butterworth sections in a row make one 4th-order
    // Linkwitz-Riley slope, 6 dB down at the corner.
    void designCrossovers() noexcept
    {
        const float fL = std::exp2(lowCorner.current);
        const float fH = std::exp2(highCorner.current);
        for (auto& c : crossover) {
            c[0].lowpass(sampleRateF, fL, kButterworthQ);
            c[1].lowpass(sampleRateF, fL, kButterworthQ);
            c[2].highpass(sampleRateF, fL, kButterworthQ);
            c[3].highpass(sampleRateF, fL, kButterworthQ);
            c[4].lowpass(sampleRateF, fH, kButterworthQ);
            c[5].lowpass(sampleRateF, fH, kButterworthQ);
            c[6].highpass(sampleRateF, fH, kButterworthQ);
            c[7].highpass(sampleRateF, fH, kButterworthQ);
            designAllpass(c[8], sampleRateF, fH, kButterworthDamping);
        }
    }

    // Takes the already driven sample. Each curve returns 0 for 0, so a silent band adds no offset
    // to the sum.
    template <int Character>
    static float shape(float v) noexcept
    {
        if constexpr (Character == 0)
            return tanhApprox(v);
        else if constexpr (Character == 1)
            return overdriveCurve(v + 0.3f) - 0.29131263f; // the curve's value at the bias
        else
            return std::clamp(v, -1.0f, 1.0f);
    }

    // Moves all smoothers first, then takes each channel through split, shaping, sum, DC blocking
    // and mix. Advancing them inside the channel loop would run them at double speed and give left
    // and right different values.
    template <int Character>
    void run(float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i) {
            lowCorner.next();
            highCorner.next();
            if (refreshDue(refreshCountdown))
                designCrossovers();
            const float gL = lowDrive.next();
            // The make-up is set so that a band level of 0.22 leaves the tanh curve at 0.8 · 0.22
            // = 0.176. At gain 3.47 the curve gives about 0.643, so the factor is about 0.274. All
            // three characters use this tanh-based figure.
            const float nL = driveMakeup(gL, 0.22f, 0.8f);
            const float gM = midDrive.next();
            const float nM = driveMakeup(gM, 0.22f, 0.8f);
            const float gH = highDrive.next();
            const float nH = driveMakeup(gH, 0.22f, 0.8f);
            const float go = outputGain.next();
            const float m = mix.next();
            const float g[3] = { gL, gM, gH };
            const float n[3] = { nL, nM, nH };

            float* io[2] = { left + i, right + i };
            for (int ch = 0; ch < 2; ++ch) {
                SvfSection* c = crossover[ch];
                const float x = *io[ch];
                // The low band takes the allpass at the high corner so that it shares the phase of
                // the two upper bands and the three sum flat.
                const float low = c[8].process(c[1].process(c[0].process(x)));
                // Everything above the low corner, split once more at the high corner for the mid
                // and high bands.
                const float h = c[3].process(c[2].process(x));
                const float mid = c[5].process(c[4].process(h));
                const float high = c[7].process(c[6].process(h));
                const float band[3] = { low, mid, high };
                float sum = 0.0f;
                for (int b = 0; b < 3; ++b) {
                    const float gb = g[b];
                    // Each band of each channel has its own half-band stage, because the stage's
                    // filters carry history between samples. The drive is applied inside, at the
                    // doubled rate.
                    const float y = bands[ch][b].process(band[b], [gb](float s) { return shape<Character>(gb * s); });
                    // Make-up comes after the down-sampler, so it scales the band without changing
                    // how hard the curve is driven.
                    sum += n[b] * y;
                }
                *io[ch] = mixOutput(x, dcStep(dc[ch], sum), go, m);
            }
        }
    }

    // Nine sections per channel, numbered as designCrossovers lays them out; run depends on the
    // same numbering.
    SvfSection crossover[2][9];
    HalfbandStage<> bands[2][3];
    DcBlocker dc[2];
    Smoother lowCorner, highCorner, lowDrive, midDrive, highDrive, outputGain, mix;
    int character = 0;
    int refreshCountdown = 0;
};

// ---------------------------------------------------------------------------------------------
// Tube Overdrive: tightening high-pass and a fixed mid boost, then two saturating stages at 4x
// (a biased asymmetric first stage, a low-pass between the stages).

class TubeOverdrive final : public FxBase {
public:
    explicit TubeOverdrive(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    void reset() noexcept override
    {
        for (int ch = 0; ch < 2; ++ch) {
            tight[ch].reset();
            midBoost[ch].reset();
            interStage[ch].reset();
            oversampler[ch].reset();
        }
        tail.reset();
    }

    // Path per channel: high-pass, mid boost, two stages at 4x, make-up, tone tail, mix. The
    // values that depend on drive and bias are worked out once per sample and shared by both
    // channels.
    void render(float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i) {
            tightCorner.next();
            // The tightening high-pass shares the tail's 16-sample beat. Since tail.reset forces a
            // redesign, the first sample after a reset designs this filter too.
            if (tail.advance(sampleRateF)) {
                const float fTight = std::exp2(tightCorner.current);
                for (auto& t : tight)
                    t.highpass(sampleRateF, fTight, kButterworthQ);
            }
            const float g = drive.next();
            const float c = bias.next();
            const float go = outputGain.next();
            const float m = mix.next();

            const float n = driveMakeup(g, 0.35f, 0.75f);
            // The drive is split evenly, √g to each stage. At the default 40% it is 16 dB, so g =
            // 6.31 and √g = 2.51: the first stage gets 3.77 and the second 1.2 · 2.51 = 3.01.
            const float a = 1.5f * std::sqrt(g);
            const float b = std::sqrt(g);
            // The outputs of both stages for silence at the present bias. Subtracting them keeps
            // silence at zero while the bias glides, so turning the knob adds no thump.
            const float t0 = overdriveCurve(c);
            const float s0 = tanhApprox(0.1f * c);

            float* io[2] = { left + i, right + i };
            for (int ch = 0; ch < 2; ++ch) {
                const float x = *io[ch];
                const float y = midBoost[ch].process(tight[ch].process(x));
                OnePole& lp = interStage[ch];
                // The lambda runs once per oversampled sample, so the low-pass between the stages
                // advances at 4x the base rate; onPrepare designs it for that rate.
                const float o = oversampler[ch].process(y, [&](float s) {
                    // The bias moves the working point off the curve's centre, so the two
                    // half-waves are bent differently, which is where the even harmonics come
                    // from.
                    const float u = overdriveCurve(c + a * s) - t0;
                    const float l = lp.lowpass(u);
                    return tanhApprox(1.2f * b * l + 0.1f * c) - s0;
                });
                *io[ch] = mixOutput(x, tail.process(ch, n * o), go, m);
            }
        }
    }

protected:
    void onPrepare() override
    {
        for (Smoother* s : { &drive, &outputGain, &mix })
            s->setTimeConstant(0.03f, sampleRateF);
        bias.setTimeConstant(0.05f, sampleRateF);
        tail.prepare(sampleRateF, 8.0f);
        tightCorner.setTimeConstant(0.04f, sampleRateF);
        // Must use the oversampled rate: designed for sampleRateF, the 9 kHz corner would land at
        // about 36 kHz.
        for (auto& lp : interStage)
            lp.setCutoff(4.0f * sampleRateF, 9000.0f);
    }

    void onParamsChanged() noexcept override
    {
        // 0.4 dB per percent, up to 40 dB, a gain of 100.
        drive.target = dbToGain(0.4f * params[0]);
        // The default 30% gives a bias of 0.24, and 100% gives 0.8.
        bias.target = 0.008f * params[2];
        // At 50% the sum is 12.466, about 5657 Hz; at 100% it is 16 kHz.
        tail.corner.target = 10.965784f + 0.03f * params[1]; // log2(2000) + 3 octaves over the range
        tightCorner.target = std::log2(params[3]);
        outputGain.target = dbToGain(params[4]);
        mix.target = params[5] / 100.0f;
        if (fresh)
            for (Smoother* s : { &drive, &bias, &tail.corner, &tightCorner, &outputGain, &mix })
                s->snap();
        // A fixed 5 dB boost at 800 Hz ahead of the stages, so the mids are driven harder than the
        // rest.
        for (auto& s : midBoost)
            s.bell(sampleRateF, 800.0f, 0.8f, 5.0f);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    SvfSection tight[2];
    SvfSection midBoost[2];
    OnePole interStage[2];
    Oversampler4x<8> oversampler[2];
    ToneTail tail;
    Smoother drive, bias, tightCorner, outputGain, mix;
};

// ---------------------------------------------------------------------------------------------
// Grind Box: a gated high-gain distortion with four voicings around two 4x stages, a tone
// stack and a fixed cabinet-like low-pass.

struct Voicing {
    // The high-pass and bell 1 come before the distortion and decide what is driven hard. Bell 2
    // comes after it and only colours the result.
    float highPassHz;
    float bell1Hz;
    float bell1Db;
    float bell2Hz;
    float bell2Db;
};

// Row order is the order of the "Voicing" choices, and the clamp in onParamsChanged assumes four
// rows.
constexpr Voicing kVoicingTable[] = {
    { .highPassHz = 180.0f, .bell1Hz = 1200.0f, .bell1Db = 5.0f, .bell2Hz = 700.0f, .bell2Db = -2.0f }, // Tight
    { .highPassHz = 90.0f, .bell1Hz = 900.0f, .bell1Db = 3.0f, .bell2Hz = 600.0f, .bell2Db = 0.0f },    // Classic
    { .highPassHz = 50.0f, .bell1Hz = 500.0f, .bell1Db = 3.0f, .bell2Hz = 300.0f, .bell2Db = 2.0f },    // Fat
    { .highPassHz = 110.0f, .bell1Hz = 1000.0f, .bell1Db = 2.0f, .bell2Hz = 650.0f, .bell2Db = -8.0f }, // Scooped
};

class GrindBox final : public FxBase {
public:
    explicit GrindBox(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    // Leaves the gate shut with its gain at 0, so after a reset the wet signal fades in through
    // the gate instead of starting abruptly.
    void reset() noexcept override
    {
        for (int ch = 0; ch < 2; ++ch) {
            for (SvfSection* s : { &voicingHp[ch], &voicingBell1[ch], &voicingBell2[ch], &bass[ch], &mid[ch],
                                   &treble[ch], &cabinet1[ch], &cabinet2[ch] })
                s->reset();
            stageLowPass[ch].reset();
            stageHighPass[ch].reset();
            oversampler[ch].reset();
            dc[ch].reset();
        }
        gateEnvelope = 0.0f;
        gateGain = 0.0f;
        gateOpen = false;
    }

    void render(float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i) {
            // The gain is smoothed in dB and converted here on each sample, so a knob move is even
            // in loudness.
            const float totalDb = gainDb.next();
            const float go = outputGain.next();
            const float m = mix.next();
            // The first stage takes 55% of the dB and the second 45%. At the default, 40 dB in
            // all, that is 22 dB (12.6) and 18 dB (7.94).
            const float g1 = dbToGain(0.55f * totalDb);
            const float g2 = dbToGain(0.45f * totalDb);

            // One gate serves both channels, driven by the louder one, so a quiet side is not cut
            // on its own and the stereo image holds.
            const float level = std::max(std::fabs(left[i]), std::fabs(right[i]));
            gateEnvelope = flush(gateEnvelope + (level - gateEnvelope) * (level > gateEnvelope ? gateAttack : gateRelease));
            float target;
            // A disabled gate counts as open. If it is switched on later, it starts open and shuts
            // only when the envelope has dropped below the closing level.
            if (!gateEnabled) {
                gateOpen = true;
                target = 1.0f;
            } else if (gateOpen) {
                // Opening takes more than the threshold, closing less than half of it. The gap of
                // about 6 dB stops a note decaying around the threshold from chattering the gate.
                gateOpen = !(gateEnvelope < gateCloseLevel);
                target = gateOpen ? 1.0f : 0.0f;
            } else {
                gateOpen = gateEnvelope > gateThreshold;
                target = gateOpen ? 1.0f : 0.0f;
            }
            // The open or shut decision is smoothed, about 1 ms up and 60 ms down, so the gate
            // does not click.
            gateGain = flush(gateGain + (target - gateGain) * (target > gateGain ? gateOpenCoeff : gateCloseCoeff));

            float* io[2] = { left + i, right + i };
            for (int ch = 0; ch < 2; ++ch) {
                const float x = *io[ch];
                // The gate acts on the wet path only; the dry signal x reaches the mix ungated.
                const float v = voicingBell1[ch].process(voicingHp[ch].process(x * gateGain));
                OnePole& lp = stageLowPass[ch];
                OnePole& hp = stageHighPass[ch];
                const float o = oversampler[ch].process(v, [&](float s) {
                    const float u = overdriveCurve(g1 * s + 0.25f) - 0.24491867f; // value at the bias
                    const float l = lp.lowpass(u);
                    // The asymmetric first stage shifts the signal's average under load. This
                    // high-pass takes the shift out before the second stage, which would otherwise
                    // clip one side more.
                    const float h = hp.highpass(l);
                    return tanhApprox(g2 * h);
                });
                const float d = dcStep(dc[ch], o);
                // Even at full drive the second stage stays near ±1, so a fixed 0.3 sets the level
                // here instead of a drive-dependent make-up.
                float e = voicingBell2[ch].process(0.3f * d);
                e = bass[ch].process(e);
                e = mid[ch].process(e);
                e = treble[ch].process(e);
                e = cabinet2[ch].process(cabinet1[ch].process(e));
                *io[ch] = mixOutput(x, e, go, m);
            }
        }
    }

protected:
    void onPrepare() override
    {
        for (Smoother* s : { &gainDb, &outputGain, &mix })
            s->setTimeConstant(0.03f, sampleRateF);
        gateAttack = timeCoefficient(0.0005f);
        // Slow enough to ride over the gaps between the cycles of low notes, where a fast release
        // would let the envelope dip.
        gateRelease = timeCoefficient(0.06f);
        gateOpenCoeff = timeCoefficient(0.001f);
        gateCloseCoeff = timeCoefficient(0.06f);
        for (int ch = 0; ch < 2; ++ch) {
            dc[ch].setCorner(sampleRateF, 10.0f);
            // Both filters run inside the 4x lambda, so they are designed for four times the base
            // rate.
            stageLowPass[ch].setCutoff(4.0f * sampleRateF, 6500.0f);
            stageHighPass[ch].setCutoff(4.0f * sampleRateF, 40.0f);
        }
    }

    void onParamsChanged() noexcept override
    {
        // Rounds the choice and holds it to the table's four rows. A new voicing applies at once,
        // since these filters are not smoothed.
        const int row = std::clamp(static_cast<int>(params[1] + 0.5f), 0, 3);
        const Voicing& v = kVoicingTable[row];
        for (int ch = 0; ch < 2; ++ch) {
            voicingHp[ch].highpass(sampleRateF, v.highPassHz, kButterworthQ);
            voicingBell1[ch].bell(sampleRateF, v.bell1Hz, 0.7f, v.bell1Db);
            voicingBell2[ch].bell(sampleRateF, v.bell2Hz, 0.8f, v.bell2Db);
            bass[ch].lowShelf(sampleRateF, 120.0f, 0.7f, params[2]);
            mid[ch].bell(sampleRateF, 800.0f, 0.7f, params[3]);
            treble[ch].highShelf(sampleRateF, 3200.0f, 0.7f, params[4]);
            // The two sections, with Q 0.6 and 0.9, form one steeper 4th-order slope at 7500 Hz.
            cabinet1[ch].lowpass(sampleRateF, 7500.0f, 0.6f);
            cabinet2[ch].lowpass(sampleRateF, 7500.0f, 0.9f);
        }
        // Runs from 10 to 60 dB, so the stages are still driven at a Gain of 0%.
        gainDb.target = 10.0f + 0.5f * params[0];
        outputGain.target = dbToGain(params[6]);
        mix.target = params[7] / 100.0f;
        if (fresh)
            for (Smoother* s : { &gainDb, &outputGain, &mix })
                s->snap();
        // The bottom half decibel of the range means no gate: -90 dB switches it off instead of
        // setting a very low threshold.
        gateEnabled = params[5] > -89.5f;
        gateThreshold = dbToGain(params[5]);
        // Half the threshold as amplitude: the default -70 dB opens at 0.000316 and closes below
        // 0.000158, about -76 dB.
        gateCloseLevel = 0.5f * gateThreshold;
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    // Step of a one-pole follower that covers 63% of the distance in the given time: 0.06 s at 48
    // kHz gives about 0.000347 per sample. Valid once the sample rate is set, hence the calls from
    // onPrepare.
    float timeCoefficient(float seconds) const noexcept
    {
        return 1.0f - std::exp(-1.0f / (seconds * sampleRateF));
    }

    SvfSection voicingHp[2], voicingBell1[2], voicingBell2[2];
    SvfSection bass[2], mid[2], treble[2];
    SvfSection cabinet1[2], cabinet2[2];
    OnePole stageLowPass[2];
    OnePole stageHighPass[2];
    Oversampler4x<8> oversampler[2];
    DcBlocker dc[2];
    float gateAttack = 1.0f;
    float gateRelease = 1.0f;
    float gateEnvelope = 0.0f;
    Smoother gainDb, outputGain, mix;
    float gateGain = 0.0f;
    float gateOpenCoeff = 1.0f;
    float gateCloseCoeff = 1.0f;
    float gateThreshold = 0.0f;
    float gateCloseLevel = 0.0f;
    bool gateEnabled = true;
    bool gateOpen = false;
};

// ---------------------------------------------------------------------------------------------
// Fuzz: an asymmetric high-gain clipper at 4x behind a starved-bias dead zone, with an
// octave-up blend by rectification and a low-pass/high-pass tone blend.

class Fuzz final : public FxBase {
public:
    explicit Fuzz(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    void reset() noexcept override
    {
        for (int ch = 0; ch < 2; ++ch) {
            inputHp[ch].reset();
            toneLp[ch].reset();
            toneHp[ch].reset();
            outputLp[ch].reset();
            oversampler[ch].reset();
            dc[ch].reset();
        }
    }

    // Path per channel: high-pass, dead zone at the base rate, clipper and octave at 4x, DC
    // blocker, tone blend, output low-pass, mix.
    void render(float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i) {
            const float g = gain.next();
            const float t = toneMix.next();
            const float b = bias.next();
            const float o = octave.next();
            const float go = outputGain.next();
            const float m = mix.next();

            float* io[2] = { left + i, right + i };
            for (int ch = 0; ch < 2; ++ch) {
                const float x = *io[ch];
                // The subtraction below divides by b, so a bias near zero skips it. At the default
                // b = 0.0024, an input of 0.0006 shrinks to about 0.000012 while 0.024 becomes
                // about 0.0216.
                float h = inputHp[ch].process(x);
                // A starved bias: signals well below b are nearly cancelled, larger ones shifted
                // towards zero by about b.
                if (b > 0.000001f)
                    h -= b * tanhApprox(h / b);
                const float y = oversampler[ch].process(h, [g, o](float s) {
                    const float n = g * s;
                    // The negative half is driven less (0.7) and stops lower (0.85), so the
                    // clipping is lopsided and adds even harmonics.
                    const float a = n >= 0.0f ? tanhApprox(n) : 0.85f * tanhApprox(0.7f * n);
                    // Blends from a at o = 0 to 1.6 · |a| at o = 1. Rectifying repeats a wave's
                    // shape twice per cycle, which gives the octave; the offset it brings is
                    // removed by the DC blocker that follows.
                    return a + o * (1.6f * std::fabs(a) - a);
                });
                const float d = dcStep(dc[ch], y);
                const float lp = toneLp[ch].process(d);
                const float hp = toneHp[ch].process(d);
                // t = 0 is the low-pass alone, t = 1 the high-pass times 1.3, and 0.5 gives 0.5 ·
                // lp + 0.65 · hp. The corners overlap, 1100 Hz against 700 Hz.
                const float c = lp + t * (1.3f * hp - lp);
                const float l = outputLp[ch].lowpass(c);
                *io[ch] = mixOutput(x, 0.6f * l, go, m);
            }
        }
    }

protected:
    void onPrepare() override
    {
        for (Smoother* s : { &gain, &toneMix, &bias, &octave, &outputGain, &mix })
            s->setTimeConstant(0.03f, sampleRateF);
        for (int ch = 0; ch < 2; ++ch) {
            dc[ch].setCorner(sampleRateF, 12.0f);
            // These filters depend on the sample rate alone, so they are designed once here and
            // not in onParamsChanged.
            inputHp[ch].highpass(sampleRateF, 70.0f, kButterworthQ);
            toneLp[ch].lowpass(sampleRateF, 1100.0f, 0.6f);
            toneHp[ch].highpass(sampleRateF, 700.0f, 0.6f);
            // The limit keeps the corner below Nyquist at sample rates under about 16.3 kHz.
            outputLp[ch].setCutoff(sampleRateF, std::min(0.49f * sampleRateF, 8000.0f));
        }
    }

    void onParamsChanged() noexcept override
    {
        // From 12 dB at 0% to 54 dB at 100%; the default 60% is 37.2 dB, a gain of about 72.
        gain.target = dbToGain(12.0f + 0.42f * params[0]);
        toneMix.target = params[1] / 100.0f;
        const float b = params[2] / 100.0f;
        // Squared for finer control near zero: 20% gives 0.0024, 100% gives 0.06.
        bias.target = 0.06f * b * b;
        octave.target = params[3] / 100.0f;
        outputGain.target = dbToGain(params[4]);
        mix.target = params[5] / 100.0f;
        if (fresh)
            for (Smoother* s : { &gain, &toneMix, &bias, &octave, &outputGain, &mix })
                s->snap();
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    SvfSection inputHp[2];
    SvfSection toneLp[2];
    SvfSection toneHp[2];
    OnePole outputLp[2];
    Oversampler4x<8> oversampler[2];
    DcBlocker dc[2];
    Smoother gain, toneMix, bias, octave, outputGain, mix;
};

// ---------------------------------------------------------------------------------------------
// Bitcrusher: quantisation to a continuously variable bit depth after a drive into a hard
// limit, with triangular dither that fades out on silence.

class Bitcrusher final : public FxBase {
public:
    explicit Bitcrusher(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    // The random generator is not reseeded, so a dithered render after a reset uses new noise.
    void reset() noexcept override { envelope = 0.0f; }

    // Works at the base rate, without oversampling: envelope, drive, limit, dither, rounding and
    // mix all happen once per sample.
    void render(float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i) {
            const float bitDepth = bits.next();
            const float d = drive.next();
            const float t = dither.next();
            const float go = outputGain.next();
            const float m = mix.next();

            // 8 bits give 128 steps, 8.5 bits about 181, and 1 bit a single step, leaving the
            // levels -1, 0 and 1. Fractional depths make the control continuous.
            const float q = std::exp2(bitDepth - 1.0f); // steps per unit of amplitude
            const float step = 1.0f / q;
            const float level = std::max(std::fabs(left[i]), std::fabs(right[i]));
            envelope = flush(envelope + (level - envelope) * (level > envelope ? envRise : envFall));
            // The dither fades out below about 1/2000 of full scale, so silence stays silent.
            const float gate = std::clamp(2000.0f * envelope, 0.0f, 1.0f);
            // At 100% the dither amplitude is one quantiser step, so it follows the bit depth.
            const float a = step * t * gate;

            float* io[2] = { left + i, right + i };
            for (int ch = 0; ch < 2; ++ch) {
                const float x = *io[ch];
                // Limits before quantising, so overdrive ends at full scale instead of adding
                // levels beyond it.
                const float v = std::clamp(d * x, -1.0f, 1.0f);
                float y;
                if (a > 0.0f) {
                    const float u1 = rng.nextUnit();
                    const float u2 = rng.nextUnit();
                    // The difference of two uniform values has a triangular spread around zero. It
                    // is added before the rounding, where it breaks up the error's link to the
                    // signal; each channel draws its own pair.
                    y = step * nearestInt(q * (v + a * (u1 - u2)));
                } else {
                    y = step * nearestInt(q * v);
                }
                // Dither or a fractional depth can round past full scale: with 181.6 steps, an
                // input of 1 rounds to 182 steps, or 1.002.
                y = std::clamp(y, -1.0f, 1.0f);
                *io[ch] = x + m * (go * y - x);
            }
        }
    }

protected:
    void onPrepare() override
    {
        bits.setTimeConstant(0.02f, sampleRateF);
        for (Smoother* s : { &drive, &dither, &outputGain, &mix })
            s->setTimeConstant(0.03f, sampleRateF);
        // The envelope rises in about 1 ms, so dither is present when a sound starts, and falls
        // over 50 ms, so it does not flutter within a cycle.
        envRise = 1.0f - std::exp(-1.0f / (0.001f * sampleRateF));
        envFall = 1.0f - std::exp(-1.0f / (0.05f * sampleRateF));
    }

    void onParamsChanged() noexcept override
    {
        bits.target = params[0];
        drive.target = dbToGain(params[1]);
        dither.target = params[2] / 100.0f;
        outputGain.target = dbToGain(params[3]);
        mix.target = params[4] / 100.0f;
        if (fresh)
            for (Smoother* s : { &bits, &drive, &dither, &outputGain, &mix })
                s->snap();
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    float envRise = 1.0f;
    float envFall = 0.01f;
    float envelope = 0.0f;
    dsp::XorShift32 rng { 186106078u };
    Smoother bits, drive, dither, outputGain, mix;
};

// ---------------------------------------------------------------------------------------------
// Decimator: a jittered sample-and-hold with its own quantiser, an optional 4th-order
// anti-alias low-pass before the hold and a smoothing low-pass after it.

class Decimator final : public FxBase {
public:
    explicit Decimator(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    void reset() noexcept override
    {
        for (int ch = 0; ch < 2; ++ch) {
            antiAlias[ch][0].reset();
            antiAlias[ch][1].reset();
            smoothLp[ch].reset();
        }
        held[0] = held[1] = 0.0f;
        // Starting at 1 makes the first sample after a reset a capture; from 0 the unit would
        // first hold silence for a whole period.
        phase = 1.0f;
        refreshCountdown = 0;
    }

    void render(float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i) {
            const float lr = rateLog2.next();
            const float bitDepth = bits.next();
            const float j = jitter.next();
            const float s = smooth.next();
            const float m = mix.next();
            // Above the sample rate there is nothing left to hold, so the rate stops there.
            const float rate = std::min(std::exp2(lr), sampleRateF);

            if (refreshDue(refreshCountdown)) {
                const float top = std::log2(0.49f * sampleRateF);
                const float bottom = std::log2(std::max(0.5f * rate, 20.0f));
                // Interpolates between the corners in octaves. At 48 kHz with an 8 kHz rate the
                // ends are 23 520 and 4000 Hz, so 50% gives about 9700 Hz.
                const float smoothing = std::exp2(top + s * (bottom - top));
                // Just below half the hold rate: 3600 Hz for 8 kHz.
                const float aa = std::min(0.45f * sampleRateF, 0.45f * rate);
                for (int ch = 0; ch < 2; ++ch) {
                    // Two sections of a 4th-order Butterworth low-pass.
                    antiAlias[ch][0].lowpassDamped(sampleRateF, aa, 1.8477458f);
                    // The dampings are 2·cos(22.5°) and 2·cos(67.5°). The two sections form a
                    // Butterworth slope only as this pair.
                    antiAlias[ch][1].lowpassDamped(sampleRateF, aa, 0.76534516f);
                    smoothLp[ch].lowpass(sampleRateF, smoothing, kButterworthQ);
                }
            }
            const float q = std::exp2(bitDepth - 1.0f);

            // A copy, because the anti-alias filter must not touch the dry signal that the mix
            // reads from the buffers later.
            float in[2] = { left[i], right[i] };
            if (antiAliasOn)
                for (int ch = 0; ch < 2; ++ch)
                    in[ch] = antiAlias[ch][1].process(antiAlias[ch][0].process(in[ch]));

            const float u = rng.nextUnit();
            // At 48 kHz an 8 kHz rate adds 1/6 per sample, a capture every six samples. Full
            // jitter scales each step between 0.1 and 1.9, so the phase still moves forward.
            phase += (rate / sampleRateF) * (1.0f + 0.9f * j * (2.0f * u - 1.0f));
            if (phase >= 1.0f) {
                // Keeps the fraction so that the average rate stays right. floor is needed instead
                // of subtracting 1, since with full jitter at the top rate the phase can pass 2.
                phase -= std::floor(phase);
                // Both channels are captured at the same moment, which keeps them aligned under
                // jitter. Quantising happens here, so a bit-depth change is heard from the next
                // capture.
                for (int ch = 0; ch < 2; ++ch)
                    held[ch] = nearestInt(q * std::clamp(in[ch], -1.0f, 1.0f)) / q;
            }

            float* io[2] = { left + i, right + i };
            for (int ch = 0; ch < 2; ++ch)
                *io[ch] = mixOutput(*io[ch], smoothLp[ch].process(held[ch]), 1.0f, m);
        }
    }

protected:
    void onPrepare() override
    {
        bits.setTimeConstant(0.02f, sampleRateF);
        for (Smoother* s : { &rateLog2, &jitter, &smooth, &mix })
            s->setTimeConstant(0.03f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        rateLog2.target = std::log2(params[0]);
        bits.target = params[1];
        jitter.target = params[2] / 100.0f;
        smooth.target = params[4] / 100.0f;
        mix.target = params[5] / 100.0f;
        if (fresh)
            for (Smoother* s : { &rateLog2, &bits, &jitter, &smooth, &mix })
                s->snap();
        antiAliasOn = static_cast<int>(params[3] + 0.5f) == 1;
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    SvfSection antiAlias[2][2];
    SvfSection smoothLp[2];
    dsp::XorShift32 rng { 57025u };
    Smoother rateLog2, bits, jitter, smooth, mix;
    float held[2] = { 0.0f, 0.0f };
    float phase = 1.0f;
    bool antiAliasOn = false;
    int refreshCountdown = 0;
};

// ---------------------------------------------------------------------------------------------
// Waveshaper: a drive into a transfer curve morphing through the five curves of shapeCurve,
// with a bias, at 4x.

class Waveshaper final : public FxBase {
public:
    explicit Waveshaper(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    void reset() noexcept override
    {
        for (int ch = 0; ch < 2; ++ch) {
            oversampler[ch].reset();
        }
        tail.reset();
    }

    void render(float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i) {
            tail.advance(sampleRateF);
            const float g = drive.next();
            const float w = shape.next();
            const float b = bias.next();
            const float go = outputGain.next();
            const float m = mix.next();

            // The make-up assumes the tanh curve whichever shape is selected, so levels differ
            // somewhat between shapes.
            const float n = driveMakeup(g, 0.3f, 1.0f);
            // Stopping at 3 keeps curveIndex + 1 within the five curves. Shape 60% is w = 2.4,
            // which mixes 0.6 of curve 2 with 0.4 of curve 3; at 100% the index is 3 and f is 1,
            // curve 4 alone.
            const int curveIndex = std::min(static_cast<int>(w), 3);
            const float f = w - static_cast<float>(curveIndex);
            const auto curve = [curveIndex, f](float x) {
                return (1.0f - f) * shapeCurve(curveIndex, x) + f * shapeCurve(curveIndex + 1, x);
            };
            // Recomputed for each sample, since both bias and shape may be gliding.
            const float offset = curve(b); // the curve's value for a silent input

            float* io[2] = { left + i, right + i };
            for (int ch = 0; ch < 2; ++ch) {
                const float x = *io[ch];
                const float o = oversampler[ch].process(x, [&](float s) { return curve(g * s + b) - offset; });
                *io[ch] = mixOutput(x, tail.process(ch, n * o), go, m);
            }
        }
    }

protected:
    void onPrepare() override
    {
        for (Smoother* s : { &drive, &shape, &bias, &outputGain, &mix })
            s->setTimeConstant(0.03f, sampleRateF);
        tail.prepare(sampleRateF, 10.0f);
    }

    void onParamsChanged() noexcept override
    {
        drive.target = dbToGain(0.36f * params[0]);
        // 100% maps to 4, the number of the last curve.
        shape.target = 0.04f * params[1];
        bias.target = 0.005f * params[2];
        tail.corner.target = std::log2(params[3]);
        outputGain.target = dbToGain(params[4]);
        mix.target = params[5] / 100.0f;
        if (fresh)
            for (Smoother* s : { &drive, &shape, &bias, &tail.corner, &outputGain, &mix })
                s->snap();
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    Oversampler4x<8> oversampler[2];
    ToneTail tail;
    Smoother drive, shape, bias, outputGain, mix;
};

// ---------------------------------------------------------------------------------------------
// Foldback: a triangle wavefolder at 4x whose first fold is band-limited by first-order
// antiderivative anti-aliasing, with up to three further plain folds.

class Foldback final : public FxBase {
public:
    explicit Foldback(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    // Zero is a matching pair for the fold state, as foldTriangleIntegral(0) is 0; an unmatched
    // pair would give a false first slope.
    void reset() noexcept override
    {
        for (int ch = 0; ch < 2; ++ch) {
            oversampler[ch].reset();
            foldState[ch][0] = foldState[ch][1] = 0.0f;
        }
        tail.reset();
    }

    void render(float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i) {
            tail.advance(sampleRateF);
            const float g = drive.next();
            // The threshold is a divisor below, so it is kept away from zero.
            const float th = std::max(threshold.next(), 0.02f);
            const float sy = symmetry.next();
            const float go = outputGain.next();
            const float m = mix.next();
            const float inv = 1.0f / th;
            // Undoes the threshold scaling and the drive: at gain 1 and threshold 0.5 a small
            // signal is doubled, then halved here. The 0.35 floor keeps heavy folding from
            // becoming too quiet.
            const float c = std::clamp(th / g, 0.35f, 1.0f); // level compensation
            const float restOffset = foldTriangle(sy);
            const int extraFolds = stages - 1;

            float* io[2] = { left + i, right + i };
            for (int ch = 0; ch < 2; ++ch) {
                const float x = *io[ch];
                float* state = foldState[ch];
                const float o = oversampler[ch].process(x, [&](float s) {
                    // Scaled so that the threshold becomes 1, where foldTriangle turns back;
                    // symmetry then shifts the wave against the folds.
                    const float u = g * s * inv + sy;
                    const float p = state[0];
                    const float fu = foldTriangleIntegral(u);
                    float y;
                    // The slope of the integral between two inputs is the fold's average over that
                    // stretch, which softens the corners and so the aliasing. For nearly equal
                    // inputs the quotient would be mostly rounding error, so the midpoint's value
                    // is used.
                    if (std::fabs(u - p) > 0.001f)
                        y = (fu - state[1]) / (u - p);
                    else
                        y = foldTriangle(0.5f * (u + p));
                    state[0] = u;
                    state[1] = fu;
                    // An average of values within ±1 stays there too, so the clamp only catches
                    // rounding in the division.
                    y = std::clamp(y, -1.0f, 1.0f) - restOffset;
                    // Each extra fold pushes the signal past the corner again: a peak of 1 becomes
                    // 1.7 and folds back to 0.3. Any offset that symmetry adds here is left to the
                    // DC blocker.
                    for (int k = 0; k < extraFolds; ++k)
                        y = foldTriangle(1.7f * y + 0.15f * sy);
                    return y;
                });
                *io[ch] = mixOutput(x, tail.process(ch, c * o), go, m);
            }
        }
    }

protected:
    void onPrepare() override
    {
        for (Smoother* s : { &drive, &threshold, &symmetry, &outputGain, &mix })
            s->setTimeConstant(0.03f, sampleRateF);
        tail.prepare(sampleRateF, 10.0f);
    }

    void onParamsChanged() noexcept override
    {
        drive.target = dbToGain(0.24f * params[0]);
        threshold.target = params[1] / 100.0f;
        symmetry.target = params[3] / 100.0f;
        tail.corner.target = std::log2(params[4]);
        outputGain.target = dbToGain(params[5]);
        mix.target = params[6] / 100.0f;
        if (fresh)
            for (Smoother* s : { &drive, &threshold, &symmetry, &tail.corner, &outputGain, &mix })
                s->snap();
        // Index 0 means one stage, so render's extraFolds runs from 0 to 3.
        stages = std::clamp(static_cast<int>(params[2] + 0.5f) + 1, 1, 4);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    Oversampler4x<8> oversampler[2];
    float foldState[2][2] = {}; // per channel: previous normalised input, its antiderivative
    ToneTail tail;
    Smoother drive, threshold, symmetry, outputGain, mix;
    int stages = 1;
};

} // namespace

// Curves 0 to 4 for Waveshaper, which blends neighbours; each returns 0 for 0. The order sets what
// the Shape control passes through.
float shapeCurve(int type, float x) noexcept
{
    switch (type) {
    case 0:
        return tanhApprox(x);
    case 1:
        return std::clamp(x, -1.0f, 1.0f);
    case 2: {
        // The effect LFO's parabolic sine at phase x/4: about sin(πx/2), folding every 4 units.
        float p = x / 4.0f - std::floor(x / 4.0f);
        // Brings the phase into -0.5 to 0.5, where the parabola below holds: x = 3 gives 0.75,
        // then -0.25, and the result is -1.
        if (p >= 0.5f)
            p -= 1.0f;
        const float a = 6.2831855f * p;
        const float y = 1.2732395f * a - 0.4052847f * a * std::fabs(a);
        // Bends the parabola closer to a sine without moving 0 or ±1. At x = 0.5 it turns 0.75
        // into about 0.708, against 0.7071 for the sine.
        return y + 0.225f * (y * std::fabs(y) - y);
    }
    case 3: {
        const float t = tanhApprox(x);
        // Half of t minus half of the third Chebyshev polynomial, which together are 2t − 2t³. The
        // output peaks at about 0.77 near t = 0.577 and falls back towards 0 as t nears 1, so loud
        // input folds inwards.
        return 0.5f * t - 0.5f * (4.0f * t * t * t - 3.0f * t);
    }
    default:
        // The negative half has half the input gain and 0.35 of the height, so the output is
        // strongly one-sided and rich in even harmonics.
        return x >= 0.0f ? tanhApprox(x) : 0.35f * tanhApprox(0.5f * x);
    }
}

// A triangle of period 4 that returns z itself from -1 to 1 and turns back beyond: 0.5 stays 0.5,
// 1.5 gives 0.5 and 3 gives -1.
float foldTriangle(float z) noexcept
{
    const float a = (z + 1.0f) / 4.0f;
    return 1.0f - 4.0f * std::fabs(a - std::floor(a) - 0.5f);
}

// t places z within one period, from -1 to 3. The rising half integrates to t²/2 and the falling
// half to 2t − t²/2 − 1; both are 0.5 at t = 1. The value is 0.5 again at either end, so the
// integral is periodic and Foldback may take differences across a wrap.
float foldTriangleIntegral(float z) noexcept
{
    const float a = (z + 1.0f) / 4.0f;
    const float t = 4.0f * (a - std::floor(a)) - 1.0f;
    return t < 1.0f ? 0.5f * t * t : 2.0f * t - 0.5f * t * t - 1.0f;
}

// The unit classes are local to this file, so these functions are how the type table reaches them.
// Each class expects the parameter order of the row that names its factory.
std::unique_ptr<FxUnit> createMultibandDistortion(const FxTypeInfo& info) { return makeFx<MultibandDistortion>(info); }
std::unique_ptr<FxUnit> createTubeOverdrive(const FxTypeInfo& info) { return makeFx<TubeOverdrive>(info); }
std::unique_ptr<FxUnit> createGrindBox(const FxTypeInfo& info) { return makeFx<GrindBox>(info); }
std::unique_ptr<FxUnit> createFuzz(const FxTypeInfo& info) { return makeFx<Fuzz>(info); }
std::unique_ptr<FxUnit> createBitcrusher(const FxTypeInfo& info) { return makeFx<Bitcrusher>(info); }
std::unique_ptr<FxUnit> createDecimator(const FxTypeInfo& info) { return makeFx<Decimator>(info); }
std::unique_ptr<FxUnit> createWaveshaper(const FxTypeInfo& info) { return makeFx<Waveshaper>(info); }
std::unique_ptr<FxUnit> createFoldback(const FxTypeInfo& info) { return makeFx<Foldback>(info); }

} // namespace orrery::fx::detail
