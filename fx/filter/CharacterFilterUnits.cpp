// The character "Filter" units: Wah-Wah (a saturating band-pass swept by pedal, envelope or
// LFO), Formant Filter (four parallel band-passes morphing between five vowels), Comb Filter
// (tuned feedback or feed-forward comb with damping) and Lo-Fi Radio (band-limited, resonant,
// oversampled-distorted mono voice with noise and wobble, five device models).
#include "dsp/NonFinite.h"
#include "fx/kit/FilterLfo.h"
#include "fx/filter/FilterUnits.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/Halfband.h"
#include "fx/kit/ResoFilter.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace orrery::fx::detail {
namespace {

// Choice parameters arrive as floats, so rounding picks the nearest entry: 1.999 gives 2, where a
// plain cast would give 1. Nothing is clamped here; callers that use the result as a table index
// must do that themselves.
inline int choice(float v) noexcept
{
    return static_cast<int>(std::lround(v));
}

// Per-sample step of a one-pole glide that closes about 63 % of a gap in `ms` milliseconds. At
// 48000 Hz, 3 ms is 144 samples and the step is 1 - e^(-1/144), about 0.0069. Both arguments must
// be above zero.
inline float msCoefficient(float sampleRate, float ms) noexcept
{
    return 1.0f - std::exp(-1.0f / (sampleRate * ms * 0.001f));
}

// Level follower with separate rise and fall speeds. With the default coefficients of 1 it copies
// its input, so the owner has to set both before any smoothing happens.
struct Follower {
    float attack = 1.0f;
    float release = 1.0f;
    float state = 0.0f;

    float follow(float x) noexcept
    {
        state += (x > state ? attack : release) * (x - state);
        state = flush(state);
        return state;
    }
};

//==============================================================================================
class WahWah final : public FxBase {
public:
    explicit WahWah(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    // Also called from processBlock when a non-finite sample turns up. The knob smoothers are left
    // alone, so a recovery does not make the controls glide in again.
    void reset() override
    {
        stage[0].clear();
        stage[1].clear();
        dc[0].reset();
        dc[1].reset();
        lfo.reset();
        envelope.state = 0.0f;
        sweep.current = sweep.target = 0.0f;
        // Zero makes the next sample recompute the filter coefficients instead of waiting out the
        // old interval.
        countdown = 0;
    }

protected:
    void onPrepare() override
    {
        pedal.setTimeConstant(0.015f, sampleRateF);
        depth.setTimeConstant(0.030f, sampleRateF);
        resonance.setTimeConstant(0.030f, sampleRateF);
        mix.setTimeConstant(0.030f, sampleRateF);
        sweep.setTimeConstant(0.003f, sampleRateF);
        dc[0].setCorner(sampleRateF, 10.0f);
        dc[1].setCorner(sampleRateF, 10.0f);
    }

    // Percentages become 0 to 1 here. Mode, rate, sync and range are not smoothed and are read
    // straight from params in processBlock.
    void onParamsChanged() noexcept override
    {
        pedal.setTarget(params[1] * 0.01f, fresh);
        depth.setTarget(params[2] * 0.01f, fresh);
        resonance.setTarget(params[5] * 0.01f, fresh);
        mix.setTarget(params[7] * 0.01f, fresh);
        envelope.attack = msCoefficient(sampleRateF, 3.0f);
        envelope.release = msCoefficient(sampleRateF, 120.0f);
        lfo.shape = 0;
    }

    void processBlock(float* left, float* right, int n, const FxContext& ctx) noexcept override
    {
        // A NaN that entered the recursive filters or the follower would stay there, so the input
        // is checked before any state sees it. The same check after the loop catches state that
        // has blown up during the block.
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        const int mode = std::clamp(choice(params[0]), 0, 2);
        const bool wide = choice(params[6]) == 1;
        const float bottom = wide ? 250.0f : 380.0f;
        // Width of the sweep in octaves: log2(2200 / 380) is about 2.53 for the vintage range and
        // log2(3500 / 250) about 3.81 for the wide one.
        const float octaves = std::log2((wide ? 3500.0f : 2200.0f) / bottom);
        lfo.followTempo(ctx, choice(params[4]), params[3], sampleRateF);
        float* io[2] = { left, right };
        for (int i = 0; i < n; ++i) {
            // The follower runs in all three modes, so a switch to the envelope mode finds it
            // already settled on the current level.
            const float env = envelope.follow(std::fabs(0.5f * (left[i] + right[i])));
            pedal.next();
            depth.next();
            resonance.next();
            const float m = mix.next();
            // The test passes at 0 and then fails for 7 down to 1, so this branch runs once every
            // eight samples. That spares the exp2 and tan calls on the samples between.
            if (countdown-- <= 0) {
                countdown = 7;
                // The pedal is the base position and the modes add to it. In envelope mode a level
                // of 0.0625 gives sqrt(0.25), half of the depth, and any level from 0.25 up gives
                // the full depth.
                float p = pedal.current;
                if (mode == 1)
                    p += depth.current * std::sqrt(std::clamp(4.0f * env, 0.0f, 1.0f));
                else if (mode == 2)
                    p += 0.5f * depth.current * lfo.value();
                sweep.setTarget(std::clamp(p, 0.0f, 1.0f), fresh && i == 0);
                // Must match the interval set by the countdown, since the sweep's time constant is
                // given in samples at the full rate.
                sweep.advance(8);
                const float position = sweep.current;
                // Equal steps of position are equal musical intervals: halfway through the vintage
                // range is about 914 Hz, the geometric mean of 380 and 2200. The upper limit stays
                // below half the sample rate, where the tan on the next line would run off to
                // infinity.
                const float f = std::clamp(bottom * std::exp2(octaves * position), 5.0f, 0.49f * sampleRateF);
                const float g = std::tan(kPi * f / sampleRateF);
                // The band narrows as the pedal opens, like the inductor circuit it imitates.
                const float q = (2.0f + 6.0f * resonance.current) * (0.8f + 0.4f * position);
                // Q runs from 1.6 (no resonance, pedal closed) to 9.6 (full resonance, pedal
                // open); the filter takes its reciprocal as damping.
                const float k = 1.0f / std::max(q, 0.3f);
                stage[0].set(g, k);
                stage[1].set(g, k);
            }
            lfo.advance();
            for (int c = 0; c < 2; ++c) {
                const float x = io[c][i];
                stage[c].tick(x);
                // Mostly band-pass, with a little low-pass to keep some body. Dividing by 1.5
                // before the curve and multiplying after it leaves quiet signals at their level
                // and bends loud ones towards a ceiling of about 1.5.
                const float w = 1.5f * tanhApprox((2.2f * stage[c].band + 0.25f * stage[c].low) * (1.0f / 1.5f));
                // The wet path, DC blocker included, is computed even at zero mix, so raising the
                // mix does not start from stale filter state.
                io[c][i] = x + m * (dc[c].process(w) - x);
            }
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    ResoStage stage[2];
    DcBlocker dc[2];
    FilterLfo lfo;
    Follower envelope;
    Smoother pedal;
    Smoother depth;
    Smoother resonance;
    Smoother mix;
    Smoother sweep;
    int countdown = 0;
};

//==============================================================================================
// Four formants per vowel position: frequency (Hz), gain (dB), bandwidth (Hz).
struct FormantVowel {
    float freq[4];
    float gainDb[4];
    float bandwidth[4];
};

// Rows are vowel positions 0 to 4, and updateFormants blends each row with the next. Column order
// matters too, because formant j of one row glides into formant j of its neighbour.
constexpr FormantVowel kVowels[5] = {
    { { 800.0f, 1150.0f, 2900.0f, 3900.0f }, { 0.0f, -6.0f, -32.0f, -20.0f }, { 80.0f, 90.0f, 120.0f, 130.0f } },
    { { 350.0f, 2000.0f, 2800.0f, 3600.0f }, { 0.0f, -20.0f, -15.0f, -40.0f }, { 60.0f, 100.0f, 120.0f, 150.0f } },
    { { 270.0f, 2140.0f, 2950.0f, 3900.0f }, { 0.0f, -12.0f, -26.0f, -26.0f }, { 60.0f, 90.0f, 100.0f, 120.0f } },
    { { 450.0f, 800.0f, 2830.0f, 3800.0f }, { 0.0f, -11.0f, -22.0f, -22.0f }, { 70.0f, 80.0f, 100.0f, 130.0f } },
    { { 325.0f, 700.0f, 2700.0f, 3800.0f }, { 0.0f, -16.0f, -35.0f, -40.0f }, { 50.0f, 60.0f, 170.0f, 180.0f } },
};

// Each channel feeds four band-passes in parallel and sums them through four gains shared by both
// channels. The vowel position, moved by the LFO, decides frequency, width and gain of all four
// every eight samples.
class FormantFilter final : public FxBase {
public:
    explicit FormantFilter(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        for (auto& channel : sections)
            for (auto& s : channel)
                s.reset();
        lfo.reset();
        countdown = 0;
    }

protected:
    void onPrepare() override
    {
        // Gain targets change only once per eight samples; this short glide turns those steps into
        // a smooth per-sample curve.
        for (auto& g : gains)
            g.setTimeConstant(0.010f, sampleRateF);
        vowel.setTimeConstant(0.040f, sampleRateF);
        shift.setTimeConstant(0.040f, sampleRateF);
        resonance.setTimeConstant(0.040f, sampleRateF);
        depth.setTimeConstant(0.040f, sampleRateF);
        mix.setTimeConstant(0.030f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        // Not a percentage: the value is the fractional row position in kVowels, so 1.5 lies
        // midway between the second and third rows.
        vowel.setTarget(params[0], fresh);
        shift.setTarget(params[1], fresh);
        resonance.setTarget(params[2] * 0.01f, fresh);
        depth.setTarget(params[4] * 0.01f, fresh);
        mix.setTarget(params[6] * 0.01f, fresh);
        lfo.shape = 1;
    }

    void processBlock(float* left, float* right, int n, const FxContext& ctx) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        lfo.followTempo(ctx, choice(params[5]), params[3], sampleRateF);
        float* io[2] = { left, right };
        for (int i = 0; i < n; ++i) {
            vowel.next();
            shift.next();
            resonance.next();
            depth.next();
            const float m = mix.next();
            if (countdown-- <= 0) {
                countdown = 7;
                // Gains jump to their targets only on the first sample of a fresh block, and only
                // if the countdown is zero there, which reset arranges.
                updateFormants(fresh && i == 0);
            }
            lfo.advance();
            // Advanced once per sample, outside the channel loop; inside it the glide would run
            // twice as fast and the channels would get different gains.
            float g[4];
            for (int j = 0; j < 4; ++j)
                g[j] = gains[j].next();
            for (int c = 0; c < 2; ++c) {
                const float x = io[c][i];
                float s = 0.0f;
                for (int j = 0; j < 4; ++j)
                    s += g[j] * sections[c][j].process(x);
                // The curve keeps small sums at unity and holds stacked resonances to about 2 in
                // either direction.
                io[c][i] = x + m * (2.0f * tanhApprox(0.5f * s) - x);
            }
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    void updateFormants(bool snap) noexcept
    {
        float v = vowel.current + 2.0f * depth.current * lfo.value();
        // The sweep reflects at the ends of the vowel row instead of sticking there.
        if (v < 0.0f)
            v = -v;
        // A position of 4.6 folds back to 3.4, just as -0.5 became 0.5 above.
        if (v > 4.0f)
            v = 8.0f - v;
        v = std::clamp(v, 0.0f, 4.0f);
        // Stopping at 3 keeps row w + 1 inside the table. At the very end, v = 4 gives w = 3 and t
        // = 1, which is the last row in full.
        const int w = std::min(static_cast<int>(v), 3);
        const float t = v - static_cast<float>(w);
        const FormantVowel& a = kVowels[w];
        const FormantVowel& b = kVowels[w + 1];
        const float shiftRatio = std::exp2(shift.current / 12.0f);
        const float sharpness = 0.5f + 2.5f * resonance.current;
        for (int j = 0; j < 4; ++j) {
            // Frequencies blend in octaves: halfway from 800 to 350 Hz is about 529 Hz, not the
            // 575 Hz of a straight average. Bandwidth and decibels are blended linearly.
            const float la = std::log2(a.freq[j]);
            const float f = std::exp2(la + t * (std::log2(b.freq[j]) - la));
            const float bw = a.bandwidth[j] + t * (b.bandwidth[j] - a.bandwidth[j]);
            const float gainDb = a.gainDb[j] + t * (b.gainDb[j] - a.gainDb[j]);
            // At half resonance the sharpness is 1.75, so the first formant of the first row gets
            // 1.75 * 800 / 80 = 17.5. Q uses the unshifted frequency, so Shift moves the formants
            // without altering their relative width.
            const float q = std::clamp(sharpness * f / bw, 0.7f, 60.0f);
            const float k = 1.0f / std::max(q, 0.025f);
            const float gw = SvfSection::warp(sampleRateF, f * shiftRatio);
            // Weighting the band output by k, the reciprocal of Q, holds the peak at unity, which
            // leaves the level entirely to the gains below.
            sections[0][j].setCoefficients(gw, k, 0.0f, k, 0.0f);
            sections[1][j].setCoefficients(gw, k, 0.0f, k, 0.0f);
            // The table's level differences are reduced to 55 %, so -20 dB acts as -11 dB and weak
            // formants stay audible. The sqrt(q) factor makes up for the energy a narrower band
            // lets through less of.
            gains[j].setTarget(std::pow(10.0f, 0.55f * gainDb / 20.0f) * std::sqrt(q) * 0.9f, snap);
        }
    }

    SvfSection sections[2][4];
    Smoother gains[4];
    FilterLfo lfo;
    Smoother vowel;
    Smoother shift;
    Smoother resonance;
    Smoother depth;
    Smoother mix;
    int countdown = 0;
};

//==============================================================================================
class CombFilter final : public FxBase {
public:
    explicit CombFilter(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        for (int c = 0; c < 2; ++c) {
            std::fill(line[c].begin(), line[c].end(), 0.0f);
            damping[c].reset();
            dc[c].reset();
        }
        writeIndex = 0;
    }

protected:
    void onPrepare() override
    {
        // Long enough for 20 Hz, plus room for the interpolation taps.
        const int length = static_cast<int>(std::bit_ceil(static_cast<unsigned>(static_cast<int>(sampleRateF / 20.0f) + 20)));
        // The size is rounded up to a power of two: at 48000 Hz, 2400 + 20 becomes 4096. The lines
        // are allocated here and nowhere else, which keeps allocation out of processBlock.
        for (auto& l : line)
            l.assign(static_cast<size_t>(length), 0.0f);
        // With a power-of-two length, AND with the mask wraps an index, including the negative
        // ones that read produces by subtraction.
        mask = length - 1;
        logFrequency.setTimeConstant(0.040f, sampleRateF);
        spread.setTimeConstant(0.040f, sampleRateF);
        feedback.setTimeConstant(0.030f, sampleRateF);
        mix.setTimeConstant(0.030f, sampleRateF);
        dc[0].setCorner(sampleRateF, 10.0f);
        dc[1].setCorner(sampleRateF, 10.0f);
    }

    void onParamsChanged() noexcept override
    {
        // Smoothed as a logarithm so that a glide moves evenly in pitch. The frequency must be
        // above zero; the parameter starts at 20 Hz.
        logFrequency.setTarget(std::log2(params[1]), fresh);
        // Capped below 1 so that each pass round the loop loses some level even at 100 %.
        feedback.setTarget(std::min(params[2] * 0.01f, 0.98f), fresh);
        spread.setTarget(params[5] * 0.01f, fresh);
        mix.setTarget(params[6] * 0.01f, fresh);
        // Damping lowers the cutoff by up to 4.5 octaves: 0 % is 20000 Hz, 20 % about 10700 Hz and
        // 100 % about 884 Hz.
        const float fd = std::clamp(20000.0f * std::exp2(-4.5f * params[3] * 0.01f), 1.0f, 0.49f * sampleRateF);
        damping[0].setCutoff(sampleRateF, fd);
        damping[1].setCutoff(sampleRateF, fd);
        feedbackMode = choice(params[0]) == 0;
        // A negative sign inverts the delayed signal; in feedback mode the resonances then fall on
        // odd multiples of half the tuned frequency.
        polarity = choice(params[4]) == 1 ? -1.0f : 1.0f;
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        // The furthest tap in read lies two samples beyond the whole delay, so this limit keeps it
        // within the line instead of wrapping round to new samples.
        const float maxDelay = static_cast<float>(mask - 3);
        float* io[2] = { left, right };
        for (int i = 0; i < n; ++i) {
            // The delay is the sample rate divided by the frequency: 48000 / 220 is about 218.2
            // samples. Full spread shortens the right one to about 205.9.
            const float lf = logFrequency.next();
            const float sp = spread.next();
            const float fb = feedback.next();
            const float m = mix.next();
            // The right comb is tuned up to one semitone above the left.
            const float delay[2] = { std::clamp(sampleRateF * std::exp2(-lf), 2.0f, maxDelay),
                                     std::clamp(sampleRateF * std::exp2(-(lf + sp / 12.0f)), 2.0f, maxDelay) };
            // Feed-forward peaks at 1 + fb, so dividing by that brings the peak back to 1.
            // Feedback peaks far higher, and the factor tames it only partly: at 0.7 it is 0.44
            // against an undamped peak of about 3.3.
            const float normalisation = feedbackMode ? 1.0f - 0.8f * fb : 1.0f / (1.0f + fb);
            for (int c = 0; c < 2; ++c) {
                const float x = io[c][i];
                // In feedback mode the low-pass sits inside the loop, so high harmonics lose more
                // on every pass and die away first.
                const float lp = damping[c].lowpass(read(line[c], delay[c]));
                const float mixed = x + polarity * fb * lp;
                // Feed-forward stores the plain input and yields a single echo. Feedback stores
                // the sum, so the echo is fed round again.
                float written = x;
                if (feedbackMode) {
                    // Bounds what enters the line to about 2 in either direction, so the loop
                    // cannot grow without limit.
                    written = 2.0f * tanhApprox(0.5f * mixed);
                    written = std::isfinite(written) ? flush(written) : 0.0f;
                }
                // Stored only after the read above: at that moment the slot still holds the oldest
                // sample, and the newest is one step behind it.
                line[c][static_cast<size_t>(writeIndex)] = written;
                const float y = dc[c].process(normalisation * mixed);
                io[c][i] = x + m * (y - x);
            }
            // Both lines share one index, so it moves only after both channels have been written.
            writeIndex = (writeIndex + 1) & mask;
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    // Catmull-Rom read `d` samples behind the write index (1 = the newest sample).
    float read(const std::vector<float>& buffer, float d) const noexcept
    {
        // The caller keeps d at 2 or more, so the nearest tap, di - 1, is at least 1 and never
        // touches the slot about to be overwritten.
        const int di = static_cast<int>(d);
        const float t = d - static_cast<float>(di);
        const float y0 = buffer[static_cast<size_t>((writeIndex - (di - 1)) & mask)];
        const float y1 = buffer[static_cast<size_t>((writeIndex - di) & mask)];
        const float y2 = buffer[static_cast<size_t>((writeIndex - (di + 1)) & mask)];
        const float y3 = buffer[static_cast<size_t>((writeIndex - (di + 2)) & mask)];
        const float c1 = 0.5f * (y2 - y0);
        const float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
        const float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
        // The cubic passes through the samples themselves: t = 0 returns y1, di samples behind,
        // and t = 1 returns y2, one further back. A delay of 218.2 therefore lies a fifth of the
        // way from y1 to y2.
        return ((c3 * t + c2) * t + c1) * t + y1;
    }

    std::vector<float> line[2];
    int mask = 0;
    int writeIndex = 0;
    OnePole damping[2];
    DcBlocker dc[2];
    Smoother logFrequency;
    Smoother spread;
    Smoother feedback;
    Smoother mix;
    bool feedbackMode = true;
    float polarity = 1.0f;
};

//==============================================================================================
// One device model of the Lo-Fi Radio.
struct RadioModel {
    // The three frequencies are the values at neutral tone and no wobble; updateFilters scales
    // them together. clipBlend is the share of hard clipping before the Distortion knob adds its
    // own.
    float highpassHz, lowpassHz, resonanceHz, resonanceDb, resonanceQ, drive, clipBlend;
};

constexpr RadioModel kRadio[5] = {
    { 320.0f, 3400.0f, 1500.0f, 4.0f, 1.2f, 1.5f, 0.2f }, // Telephone
    { 160.0f, 4500.0f, 2000.0f, 3.0f, 0.8f, 1.2f, 0.0f }, // AM Radio
    { 520.0f, 4200.0f, 1800.0f, 9.0f, 2.0f, 3.0f, 0.6f }, // Megaphone
    { 420.0f, 2900.0f, 1400.0f, 6.0f, 1.5f, 4.0f, 0.8f }, // Walkie-Talkie
    { 260.0f, 5000.0f, 1100.0f, 6.0f, 1.0f, 1.0f, 0.0f }, // Gramophone
};

// Both channels are summed to mono, high-passed, given a resonant bump, distorted at twice the
// sample rate and low-passed. Hiss and a slow level wobble follow, and the one result is mixed
// back into both channels.
class LoFiRadio final : public FxBase {
public:
    // Must not be zero, since the xorshift generator would then produce zeros for ever. Returning
    // to it in reset makes the hiss repeat exactly from run to run.
    static constexpr std::uint32_t kNoiseSeed = 267309347u;

    explicit LoFiRadio(const FxTypeInfo& typeInfo) : FxBase(typeInfo)
    {
        float coefficients[kHalfbandCoeffs];
        halfband::design(coefficients, kHalfbandCoeffs, 0.04);
        up.setCoefficients(coefficients);
        down.setCoefficients(coefficients);
    }

    void reset() override
    {
        highpass1.reset();
        highpass2.reset();
        lowpass1.reset();
        lowpass2.reset();
        bell.reset();
        up.reset();
        down.reset();
        envelope.state = 0.0f;
        dc.reset();
        noiseFilter.reset();
        noiseState = kNoiseSeed;
        lfo.reset();
        countdown = 0;
    }

protected:
    void onPrepare() override
    {
        tone.setTimeConstant(0.040f, sampleRateF);
        distortion.setTimeConstant(0.030f, sampleRateF);
        noise.setTimeConstant(0.030f, sampleRateF);
        wobble.setTimeConstant(0.050f, sampleRateF);
        mix.setTimeConstant(0.030f, sampleRateF);
        envelope.attack = msCoefficient(sampleRateF, 5.0f);
        envelope.release = msCoefficient(sampleRateF, 300.0f);
        dc.setCorner(sampleRateF, 15.0f);
        // The limit matters only for sample rates below about 12.2 kHz, where 6000 Hz would come
        // too close to half the rate.
        noiseFilter.setCutoff(sampleRateF, std::min(0.49f * sampleRateF, 6000.0f));
        lfo.increment = 0.9 / sampleRate; // a slow 0.9 Hz wobble
    }

    void onParamsChanged() noexcept override
    {
        // Used unchecked as an index into kRadio, so it is clamped here.
        model = std::clamp(choice(params[0]), 0, 4);
        tone.setTarget(params[1] * 0.01f, fresh);
        distortion.setTarget(params[2] * 0.01f, fresh);
        noise.setTarget(params[3] * 0.01f, fresh);
        wobble.setTarget(params[4] * 0.01f, fresh);
        mix.setTarget(params[5] * 0.01f, fresh);
        lfo.shape = 6;
        // Applies a new model's filters at once rather than up to 15 samples later. It takes the
        // smoothed tone, not its target, so the knob still glides.
        updateFilters(tone.current, 0.0f);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        const RadioModel& row = kRadio[model];
        for (int i = 0; i < n; ++i) {
            tone.next();
            const float dist = distortion.next();
            const float noiseAmount = noise.next();
            const float wob = wobble.next();
            const float m = mix.next();
            const float l = lfo.value();
            lfo.advance();
            if (countdown-- <= 0) {
                countdown = 15;
                // A swing of 0.35 octaves moves the filter frequencies up by about 27 % or down by
                // about 22 %.
                updateFilters(tone.current, wob * 0.35f * l);
            }
            const float v = 0.5f * (left[i] + right[i]);
            // Measured before the filters, so input outside the model's band still raises the
            // hiss.
            const float env = envelope.follow(std::fabs(v));

            float s = bell.process(highpass2.process(highpass1.process(v)));

            // The knob multiplies the model's drive by 1 to about 15.8. At 30 % the factor is
            // about 2.3, which takes the first model from 1.5 to about 3.4.
            const float drive = std::pow(10.0f, 1.2f * dist) * row.drive;
            const float blend = std::clamp(0.4f * dist + row.clipBlend, 0.0f, 1.0f);
            // Scales the soft curve so that a level of 0.35 comes out at 0.35 whatever the drive.
            // Drive is at least 1 here, so the divisor cannot reach zero.
            const float norm = 0.35f / tanhApprox(0.35f * drive);
            float os[2];
            // Clipping creates new harmonics. At the doubled rate there is room for more of them,
            // and the downsampler filters them off before they can fold back into the audible
            // band.
            up.process(s, os[0], os[1]);
            for (float& o : os) {
                const float q = drive * o;
                const float soft = tanhApprox(q);
                // The factor 1.4286 is 1 / 0.7, giving the hard clip the same ceiling of 1 as the
                // soft curve, so the blend changes character more than peak level.
                const float hard = std::clamp(q, -0.7f, 0.7f) * 1.4286f;
                o = norm * (soft + blend * (hard - soft));
            }
            s = lowpass2.process(lowpass1.process(down.process(os[0], os[1])));

            if (noiseAmount > 0.0f) {
                // The hiss follows the input, so silence stays silent.
                noiseState ^= noiseState << 13;
                noiseState ^= noiseState >> 17;
                noiseState ^= noiseState << 5;
                // The top 24 bits fit a float exactly; dividing by 2^24 and rescaling gives values
                // from -1 up to, but not including, 1.
                const float white = static_cast<float>(noiseState >> 8) * (1.0f / 16777216.0f) * 2.0f - 1.0f;
                // The hiss reaches its full level once the follower reads 0.125. It joins after
                // the distortion and low-pass, so neither shapes it.
                s += noiseAmount * noiseFilter.lowpass(white) * 0.08f * std::clamp(8.0f * env, 0.0f, 1.0f);
            }
            // At full wobble the gain moves between 1 and 0.75 as the LFO goes from -1 to 1. It
            // shares the LFO reading with the filters, so pitch and level sway together.
            s *= 1.0f - 0.25f * wob * (0.5f + 0.5f * l);
            // Written as a cross-fade so that at full mix both channels carry exactly y.
            const float y = dc.process(s);
            left[i] = (1.0f - m) * left[i] + m * y;
            right[i] = (1.0f - m) * right[i] + m * y;
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    // Tone and wobble in octaves: every frequency of the model moves by 2^(tone + wobble).
    void updateFilters(float toneOctaves, float wobbleOctaves) noexcept
    {
        const RadioModel& row = kRadio[model];
        // Tone at -100 % halves every frequency: the first model's 320 to 3400 Hz band becomes 160
        // to 1700 Hz.
        const float c = std::exp2(toneOctaves + wobbleOctaves);
        const float gh = SvfSection::warp(sampleRateF, c * row.highpassHz);
        const float gl = SvfSection::warp(sampleRateF, c * row.lowpassHz);
        // Fourth-order Butterworth pairs.
        constexpr float k1 = 1.8477458f;
        constexpr float k2 = 0.76534516f;
        // The two damping values belong to different sections, about Q 0.54 and Q 1.31. Only the
        // pair together gives the flat fourth-order response, so they must be changed as a set.
        highpass1.setCoefficients(gh, k1, 1.0f, -k1, -1.0f);
        highpass2.setCoefficients(gh, k2, 1.0f, -k2, -1.0f);
        lowpass1.setCoefficients(gl, k1, 0.0f, 0.0f, 1.0f);
        lowpass2.setCoefficients(gl, k2, 0.0f, 0.0f, 1.0f);
        // Dividing by 40 makes A the square root of the peak gain: 4 dB gives about 1.259, and A *
        // A about 1.585. The band weight (A * A - 1) * k then adds exactly the part above unity at
        // the centre.
        const float A = std::pow(10.0f, row.resonanceDb / 40.0f);
        const float k = 1.0f / (std::max(row.resonanceQ, 0.025f) * A);
        bell.setCoefficients(SvfSection::warp(sampleRateF, c * row.resonanceHz), k, 1.0f, (A * A - 1.0f) * k, 0.0f);
    }

    SvfSection highpass1;
    SvfSection highpass2;
    SvfSection lowpass1;
    SvfSection lowpass2;
    SvfSection bell;
    HalfbandUpsampler up;
    HalfbandDownsampler down;
    Follower envelope;
    DcBlocker dc;
    OnePole noiseFilter;
    FilterLfo lfo;
    std::uint32_t noiseState = kNoiseSeed;
    Smoother tone;
    Smoother distortion;
    Smoother noise;
    Smoother wobble;
    Smoother mix;
    int model = 0;
    int countdown = 0;
};

} // namespace

// The unit classes are local to this file, so these four functions are the way to construct them
// from outside; the type table stores their addresses.
std::unique_ptr<FxUnit> createWahWah(const FxTypeInfo& info) { return makeFx<WahWah>(info); }
std::unique_ptr<FxUnit> createFormantFilter(const FxTypeInfo& info) { return makeFx<FormantFilter>(info); }
std::unique_ptr<FxUnit> createCombFilter(const FxTypeInfo& info) { return makeFx<CombFilter>(info); }
std::unique_ptr<FxUnit> createLoFiRadio(const FxTypeInfo& info) { return makeFx<LoFiRadio>(info); }

} // namespace orrery::fx::detail
