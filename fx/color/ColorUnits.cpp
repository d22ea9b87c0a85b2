// The colour units: tape machine, exciter, tube saturator, noise bed, vinyl simulator and
// cassette.
//
// Random processes use fixed seeds set in onPrepare, so a unit renders the same noise after
// every prepare. Tone-like values are smoothed once per 32-sample sub-block and their filters
// redesigned only while they move; everything else is smoothed per sample.
#include "fx/color/ColorUnits.h"

#include "dsp/XorShift32.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxLfo.h"
#include "fx/kit/FxMath.h"
#include "dsp/NonFinite.h"
#include "fx/kit/Oversampler.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orrery::fx::detail {
namespace {

// Shapes stereo blocks in place with saturation, filters, modulated delays and generated noise. In
// each unit onPrepare sets time constants and whatever depends on the sample rate, onParamsChanged
// turns params into smoother targets and plain fields, and processBlock hands the unit to
// dsp::guardedBlock, while render holds the sample loop. Filter and envelope state is kept per
// channel, but smoothers and LFOs are shared and must advance exactly once per frame, outside the
// channel loop. When fresh is set, smoothers jump to their targets instead of gliding.
constexpr int kSubBlock = 32;

// Amplitude decibels: 20 dB gives 10, 0 dB gives 1 and -6 dB gives about 0.5.
inline float dbToGain(float db) noexcept
{
    return std::pow(10.0f, db / 20.0f);
}

// Step size of a one-pole follower that covers about 63 % of a jump within the given time. For 8
// ms at 48 kHz the exponent is -1/384, so the result is about 0.0026 per sample. Both arguments
// must be above zero.
inline float timeCoefficient(float seconds, float sampleRate) noexcept
{
    return 1.0f - std::exp(-1.0f / (seconds * sampleRate));
}

// Advances a smoother by a whole sub-block when it still moves; true when it moved.
inline bool stepForSubBlock(Smoother& s, int numSamples) noexcept
{
    // A settled smoother reports false, which lets callers keep their present filter coefficients
    // and skip the costly redesign. A design that has never been made must therefore be forced
    // elsewhere, as the units do when fresh is set.
    if (s.settled())
        return false;
    s.advance(numSamples);
    return true;
}

// The short modulated delay of the tape, vinyl and cassette units (wow and flutter): a
// power-of-two ring read with linear interpolation. A delay of D reads D - 1 samples back, so
// the smallest delay of 1 returns the sample just written.
struct ModDelay {
    // Empty until allocate runs, so process must not be called before it.
    std::vector<float> buffer;
    // Length minus one. Because the length is a power of two, a bitwise AND with this wraps an
    // index, including a negative one.
    int mask = 0;
    int write = 0;

    void allocate(int minLength)
    {
        // Rounds the length up to a power of two: a request for 204 samples gives 256 and mask
        // 255. The floor of 8 also keeps the upper clamp bound in process at 5 or more, above the
        // lower bound of 1, as std::clamp requires.
        const int length = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(8, minLength))));
        buffer.assign(static_cast<size_t>(length), 0.0f);
        mask = length - 1;
        write = 0;
    }

    // Clears the ring without changing its size, so no memory is allocated here.
    void reset() noexcept
    {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        write = 0;
    }

    float process(float x, float delay) noexcept
    {
        // The slot is remembered before write moves on, because the read positions below are
        // counted back from the sample just stored.
        const int written = write;
        buffer[static_cast<size_t>(written)] = x;
        write = (write + 1) & mask;
        // The upper bound keeps both interpolation points inside the ring, so the older one cannot
        // wrap round onto fresh data.
        const float d = std::clamp(delay, 1.0f, static_cast<float>(mask + 1 - 3));
        const int whole = static_cast<int>(d);
        const float frac = d - static_cast<float>(whole);
        // Example: with written = 10 and a delay of 2.25, whole is 2 and frac is 0.25, so a is
        // slot 9, b is slot 8 and the result is 0.75 a + 0.25 b. With written = 0 the same delay
        // makes b slot -2, which the mask of a 256-sample ring turns into 254.
        const float a = buffer[static_cast<size_t>((written - (whole - 1)) & mask)];
        const float b = buffer[static_cast<size_t>((written - whole) & mask)];
        return a + frac * (b - a);
    }
};

// ---------------------------------------------------------------------------------------------
// Crackle and pops of a worn record, one generator per channel (noise bed and vinyl).

struct CrackleGen {
    dsp::XorShift32 rng;
    SvfSection highPass, lowPass;
    OnePole popFilter;
    // Present burst amplitude. It shrinks by crackleDecay per sample while countdown runs.
    float crackleAmp = 0.0f;
    float crackleDecay = 0.8f;
    // Samples left in the present crackle burst. At zero the generator waits for a new one.
    int countdown = 0;
    float popAmp = 0.0f;
    float popDecay = 0.0f;
    float popSign = 1.0f;
    float invSampleRate = 1.0f / 48000.0f;
    float rateScale = 1.0f; // sampleRate / 48000: crackle lengths are counted at 48 kHz

    // Must run before next, since the filters, decays and rate conversion come from here. It
    // reseeds the generator but leaves the running burst and pop alone, which reset clears.
    void setup(std::uint32_t seed, float sampleRate) noexcept
    {
        rng.setSeed(seed);
        highPass.highpass(sampleRate, 700.0f, 0.707f);
        lowPass.lowpass(sampleRate, 9000.0f, 0.6f);
        popFilter.setCutoff(sampleRate, 450.0f);
        // Rescales the per-sample decay so that a burst fades equally fast in time at any rate:
        // 0.8 at 48 kHz becomes about 0.894 at 96 kHz, and two such steps give 0.8 again.
        crackleDecay = std::pow(0.8f, 48000.0f / sampleRate);
        // A pop falls to about 37 % in 4 ms.
        popDecay = std::exp(-1.0f / (0.004f * sampleRate));
        invSampleRate = 1.0f / sampleRate;
        rateScale = sampleRate / 48000.0f;
    }

    // Leaves the random generator where it is, so the pattern carries on after a reset and starts
    // over only with setup.
    void reset() noexcept
    {
        highPass.reset();
        lowPass.reset();
        popFilter.reset();
        crackleAmp = 0.0f;
        countdown = 0;
        popAmp = 0.0f;
    }

    // One sample; rates are events per second. Every draw advances the one generator, in a
    // fixed order, so the pattern repeats exactly from a seed.
    float next(float crackleRate, float popRate) noexcept
    {
        float crackle = 0.0f;
        // While a burst runs no new one can be drawn, so crackleRate is the rate during idle time
        // and the real density is a little lower.
        if (countdown >= 1) {
            crackle = crackleAmp * (2.0f * rng.nextUnit() - 1.0f);
            crackleAmp *= crackleDecay;
            --countdown;
        } else if (rng.nextUnit() < crackleRate * invSampleRate) {
            const float u = rng.nextUnit();
            // The fourth power makes loud crackles rare: a draw of 0.5 gives only about 0.09,
            // while a draw near 1 gives almost 1. The added 0.03 keeps the faintest ones from
            // vanishing.
            crackleAmp = 0.97f * u * u * u * u + 0.03f;
            // Draws 1 to 20 steps, stretches them to the sample rate and adds one, so a burst
            // lasts 2 to 21 samples at 48 kHz and never zero.
            countdown = static_cast<int>(rateScale * static_cast<float>(rng.next() % 20u + 1u)) + 1;
        }

        float pop = 0.0f;
        // A full-size pop needs about 37 ms to fall below this threshold, and no other pop can
        // start before then.
        if (popAmp > 1e-4f) {
            pop = popAmp * popSign;
            popAmp *= popDecay;
        } else {
            popAmp = 0.0f;
            if (rng.nextUnit() < popRate * invSampleRate) {
                popAmp = 0.2f + 0.8f * rng.nextUnit();
                popSign = rng.nextUnit() < 0.5f ? -1.0f : 1.0f;
            }
        }
        return lowPass.process(highPass.process(crackle)) + 1.5f * popFilter.lowpass(pop);
    }
};

// ---------------------------------------------------------------------------------------------
// Tape machine: pre-emphasis, 2x saturation with a bias-dependent memory, de-emphasis, head
// bump and roll-off, wow and flutter, a console stage, hiss and a dry/wet mix.

struct TapeSpeedDef {
    // Besides the bump itself, this frequency places the dip at 2.6 times and the low cut at 0.35
    // times its value, so changing it moves all three filters.
    float headBumpHz;
    float bumpDb;
    // Upper band limit before the bias correction in onParamsChanged, which scales it by 1.25 down
    // to 0.75 and then caps it below half the sample rate.
    float highLimitHz;
    float wowRateHz;
};

// Indexed by the Speed choice, so the rows must keep the order of kTapeSpeeds.
constexpr TapeSpeedDef kTapeSpeedDefs[] = {
    { .headBumpHz = 55.0f, .bumpDb = 3.0f, .highLimitHz = 13000.0f, .wowRateHz = 0.45f },  // 7.5 ips
    { .headBumpHz = 80.0f, .bumpDb = 2.5f, .highLimitHz = 21000.0f, .wowRateHz = 0.6f },   // 15 ips
    { .headBumpHz = 115.0f, .bumpDb = 1.8f, .highLimitHz = 26000.0f, .wowRateHz = 0.8f },  // 30 ips
};

// The console stage's value at rest, removed so silence stays silent.
constexpr float kConsoleRest = 0.0798298f;

// Runs the wet path with two saturators: the tape curve between opposite shelves, then the console
// curve after the delay. Each has a matching gain that holds its output near the input level at an
// amplitude of 0.25, so more drive changes the colour more than the loudness.
class AnalogTapeConsole final : public FxBase {
public:
    explicit AnalogTapeConsole(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    // Clears the audio history but keeps coefficients, smoother values and the state of the noise
    // generators, so hiss does not restart here.
    void reset() noexcept override
    {
        for (Channel& c : channels) {
            for (SvfSection* s : { &c.preEmphasis, &c.deEmphasis, &c.headBump, &c.highCut, &c.dip, &c.lowCut })
                s->reset();
            c.stage.reset();
            c.last = 0.0f;
            c.delay.reset();
            c.dc.reset();
            c.hissFilter.reset();
        }
        for (Lfo& l : lfos) {
            l.phase = 0.0f;
            l.current = 0.0f;
            l.previous = 0.0f; // so a smooth-random LFO glides from the same value after every reset
        }
    }

    void render(float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i) {
            // Taken once per frame and shared by both channels. Calling next inside the channel
            // loop would make the smoothers glide twice as fast and give left and right different
            // values.
            const float drv = drive.next();
            const float tn = tapeNorm.next();
            const float cg = consoleGain.next();
            const float cn = consoleNorm.next();
            const float wow = wowDepth.next();
            const float flutter = flutterDepth.next();
            const float hiss = hissLevel.next();
            const float out = outputGain.next();
            const float m = mix.next();
            const float l1 = lfos[0].next();
            const float l2 = lfos[1].next();
            const float l3 = lfos[2].next();
            const float l4 = lfos[3].next();
            // The LFO weights in each bracket add up to 1, so for LFO values between -1 and 1 a
            // bracket stays between 0 and 1 and the delay between 1 and 1 + wow + flutter. At 48
            // kHz and full depth that is at most 61 samples.
            const float delaySamples = 1.0f + wow * (0.5f + 0.5f * (0.65f * l1 + 0.35f * l2))
                                       + flutter * (0.5f + 0.5f * (0.6f * l3 + 0.4f * l4));
            float* io[2] = { left + i, right + i };
            for (int ch = 0; ch < 2; ++ch) {
                Channel& c = channels[ch];
                // The dry sample is kept because the buffer is overwritten in place and the final
                // mix still needs it.
                const float x = *io[ch];
                float y = c.preEmphasis.process(x);
                // The tape's memory: each oversampled output leans on the previous one.
                y = c.stage.process(y, [&](float s) {
                    c.last = flush(tanhApprox((1.0f - memory) * drv * s + memory * c.last));
                    return c.last;
                });
                y *= tn;
                // Read from the inside out: de-emphasis, head bump, high cut, dip, low cut.
                // De-emphasis undoes the shelf that made the highs hit the saturation harder.
                y = c.lowCut.process(c.dip.process(c.highCut.process(c.headBump.process(c.deEmphasis.process(y)))));
                const float read = c.delay.process(y, delaySamples);
                // The offset of 0.08 makes the curve uneven, which adds even harmonics. It also
                // produces a level-dependent DC shift that the constant kConsoleRest cannot
                // remove, hence the DC blocker.
                const float console = c.dc.process(cn * (tanhApprox(cg * read + 0.08f) - kConsoleRest));
                const float noise = c.hissRng.nextBipolar();
                // Hiss joins after the delay and the console stage, so it is neither
                // pitch-modulated nor saturated, but the output gain and the mix still apply to
                // it.
                const float h = c.hissFilter.lowpass(hiss * noise);
                *io[ch] = flush(x + m * (out * (console + h) - x));
            }
        }
    }

protected:
    void onPrepare() override
    {
        for (Smoother* s : smoothers())
            s->setTimeConstant(0.03f, sampleRateF);
        // Room for 4 ms plus a margin, whereas wow and flutter together reach 1.25 ms. Raising the
        // depths in onParamsChanged beyond this would make ModDelay clamp the delay and flatten
        // the modulation.
        const int length = static_cast<int>(0.004 * sampleRate) + 12;
        for (Channel& c : channels) {
            c.delay.allocate(length);
            c.dc.setCorner(sampleRateF, 8.0f);
        }
        lfos[0].shape = 0;
        lfos[1].shape = 6;
        lfos[1].rng = 5369127u;
        lfos[2].shape = 0;
        lfos[3].shape = 6;
        lfos[3].rng = 37583892u;
        // Starting rates that match the 15 ips row, as 0.37 times 0.6 is 0.222. onParamsChanged
        // replaces them with those of the chosen speed.
        const float rates[4] = { 0.6f, 0.222f, 7.0f, 11.9f };
        for (int j = 0; j < 4; ++j)
            lfos[j].increment = rates[j] / sampleRateF;
        // Different seeds keep the hiss of the two channels unrelated, so it sounds wide instead
        // of sitting in the centre.
        channels[0].hissRng.setSeed(19088743u);
        channels[1].hissRng.setSeed(124076833u);
    }

    void onParamsChanged() noexcept override
    {
        const float b = params[2] / 100.0f;
        // More bias means less memory: 0.42 at 0 %, 0.27 at 50 % and 0.12 at 100 %. It is not
        // smoothed, so render uses a new value at once.
        memory = 0.12f + 0.3f * (1.0f - b);
        // Drive spans -6 to +15 dB, and bias scales it by 1.3 down to 0.7. The defaults of 40 %
        // and 50 % give 2.4 dB times 1.0, a gain of about 1.32.
        drive.target = dbToGain(21.0f * params[0] / 100.0f - 6.0f) * (1.3f - 0.6f * b);
        const float t = std::fabs(tanhApprox(0.25f * drive.target));
        // Makes an input of 0.25 come out of the static curve at 0.25 again. A drive of 1.32 bends
        // 0.25 to about 0.318, so the gain becomes about 0.79. The threshold avoids a division by
        // a value close to zero. The memory term is not part of this estimate.
        tapeNorm.target = t > 1e-6f ? 0.25f / t : 1.0f;
        consoleGain.target = dbToGain(16.0f * params[3] / 100.0f);
        // The same levelling for the console curve, measured with its offset and rest value so
        // that it matches the formula in render. A change to one must be made in the other.
        const float cv = std::fabs(tanhApprox(0.25f * consoleGain.target + 0.08f) - kConsoleRest);
        consoleNorm.target = cv > 1e-6f ? 0.25f / cv : 1.0f;
        const float w = params[4] / 100.0f;
        // Wow grows with the square of the control and flutter linearly, so flutter outweighs wow
        // at small settings less strongly as the control rises. At 10 % and 48 kHz wow is 0.576
        // samples and flutter 0.24.
        wowDepth.target = sampleRateF * w * w * 0.0012f;
        flutterDepth.target = sampleRateF * w * 5e-5f;
        const float hiss = params[5] / 100.0f;
        // Squared for fine control of low levels: 50 % gives 0.0025 and 100 % gives 0.01, which is
        // -40 dB.
        hissLevel.target = hiss * hiss * 0.01f;
        outputGain.target = dbToGain(params[6]);
        mix.target = params[7] / 100.0f;
        if (fresh)
            for (Smoother* s : smoothers())
                s->snap();

        // The choice arrives as a float, so it is rounded, then clamped to keep the table index
        // valid.
        const TapeSpeedDef& speed = kTapeSpeedDefs[std::clamp(static_cast<int>(std::lround(params[1])), 0, 2)];
        lfos[0].increment = speed.wowRateHz / sampleRateF;
        lfos[1].increment = 0.37f * speed.wowRateHz / sampleRateF;
        lfos[2].increment = 7.0f / sampleRateF;
        lfos[3].increment = 11.9f / sampleRateF;

        // Higher bias dulls the top end. The cap keeps the cutoff below half the sample rate: 30
        // ips at 50 % bias asks for 26000 Hz but gets 21600 Hz at 48 kHz.
        const float fc = std::min((1.25f - 0.5f * b) * speed.highLimitHz, 0.45f * sampleRateF);
        for (Channel& c : channels) {
            // This shelf and the next are exact opposites, so they cancel for quiet signals. Any
            // change to frequency, slope or gain must be made in both.
            c.preEmphasis.highShelf(sampleRateF, 3000.0f, 0.6f, 5.0f);
            c.deEmphasis.highShelf(sampleRateF, 3000.0f, 0.6f, -5.0f);
            c.headBump.bell(sampleRateF, speed.headBumpHz, 1.1f, speed.bumpDb);
            c.highCut.lowpass(sampleRateF, fc, 0.68f);
            c.dip.bell(sampleRateF, 2.6f * speed.headBumpHz, 1.0f, -1.0f);
            c.lowCut.highpass(sampleRateF, 0.35f * speed.headBumpHz, 0.707f);
            c.hissFilter.setCutoff(sampleRateF, fc);
        }
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    // One list serves both the time constants and the jump to target. A new smoother must be added
    // here with the array size raised, or it would miss both.
    std::array<Smoother*, 9> smoothers() noexcept
    {
        return { &drive, &tapeNorm, &consoleGain, &consoleNorm, &wowDepth, &flutterDepth, &hissLevel, &outputGain, &mix };
    }

    struct Channel {
        SvfSection preEmphasis, deEmphasis, headBump, highCut, dip, lowCut;
        HalfbandStage<> stage;
        // Previous saturator output at the oversampled rate.
        float last = 0.0f;
        ModDelay delay;
        DcBlocker dc;
        OnePole hissFilter;
        dsp::XorShift32 hissRng;
    };

    Channel channels[2];
    Lfo lfos[4];
    // Feedback share of the tape curve, written by onParamsChanged and read directly in render.
    float memory = 0.27f;
    Smoother drive, tapeNorm, consoleGain, consoleNorm, wowDepth, flutterDepth, hissLevel, outputGain, mix;
};

// ---------------------------------------------------------------------------------------------
// Exciter: generated harmonics of the high band and a compressed, saturated low band added to
// the unchanged dry signal.

class Exciter final : public FxBase {
public:
    explicit Exciter(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    void reset() noexcept override
    {
        for (Channel& c : channels) {
            c.highPass.reset();
            c.stage.reset();
            c.harmonicsHighPass.reset();
            c.lowPass.reset();
            c.envelope = 0.0f;
            c.lowSmooth.reset();
        }
    }

    void render(float* left, float* right, int numSamples) noexcept
    {
        for (int start = 0; start < numSamples; start += kSubBlock) {
            const int n = std::min(kSubBlock, numSamples - start);
            // Both steps run before the test on purpose. Written inside the || expression, the
            // second would be skipped whenever the first returned true, and the low tuning would
            // lag behind.
            const bool highMoved = stepForSubBlock(highTune, n);
            const bool lowMoved = stepForSubBlock(lowTune, n);
            if (highMoved || lowMoved)
                designFilters();
            for (int i = start; i < start + n; ++i) {
                const float ha = highs.next();
                const float la = lows.next();
                const float k = harmonics.next();
                const float out = outputGain.next();
                float* io[2] = { left + i, right + i };
                for (int ch = 0; ch < 2; ++ch) {
                    Channel& c = channels[ch];
                    const float x = *io[ch];
                    // Subtracting the linear part leaves just what the curve adds, so the result
                    // is close to zero for quiet input and the dry signal is not doubled. k fades
                    // between the two curves: 1 gives the plain one alone and 0 the biased one
                    // alone.
                    float high = c.stage.process(c.highPass.process(x), [k](float s) {
                        const float v = 10.0f * s;
                        const float odd = tanhApprox(v) - v;
                        // The biased curve without its value and slope at rest: even orders only.
                        const float even = tanhApprox(v + 0.6f) - 0.5370496f - 0.7115777f * v;
                        return 0.2f * (k * odd + (1.0f - k) * even);
                    });
                    // The distortion also creates products below the band it was fed with. This
                    // second high-pass removes them so that they do not muddy the dry signal.
                    high = c.harmonicsHighPass.process(high);

                    const float l = c.lowPass.process(x);
                    const float level = std::fabs(l);
                    // Peak follower: a rising level uses the fast coefficient and a falling one
                    // the slow coefficient, which limits gain ripple within a bass cycle.
                    c.envelope = flush(c.envelope + (level > c.envelope ? envAttack : envRelease) * (level - c.envelope));
                    // Dividing by the envelope compresses the lows before they saturate. With the
                    // envelope equal to the input, 0.1 gives 0.25 / 1.6 = 0.156 and 1.0 gives 2.5
                    // / 7 = 0.357, so a 20 dB step shrinks to about 7 dB. The low-pass then
                    // softens the added harmonics.
                    const float low = c.lowSmooth.lowpass(tanhApprox(2.5f * l / (1.0f + 6.0f * c.envelope)) * 0.4f);
                    *io[ch] = flush(out * (x + ha * high + la * low));
                }
            }
        }
    }

protected:
    void onPrepare() override
    {
        for (Smoother* s : { &highs, &lows, &harmonics, &outputGain })
            s->setTimeConstant(0.03f, sampleRateF);
        // Tuning glides are advanced once per sub-block through stepForSubBlock, unlike the gains
        // above, which move per sample.
        highTune.setTimeConstant(0.04f, sampleRateF);
        lowTune.setTimeConstant(0.04f, sampleRateF);
        envAttack = timeCoefficient(0.008f, sampleRateF);
        envRelease = timeCoefficient(0.12f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        // The amounts go beyond unity: 40 % Highs gives 0.64 and 100 % gives 1.6.
        highs.target = 1.6f * params[0] / 100.0f;
        highTune.target = params[1];
        harmonics.target = params[2] / 100.0f;
        lows.target = 1.4f * params[3] / 100.0f;
        lowTune.target = params[4];
        outputGain.target = dbToGain(params[5]);
        // After the jump the tuning smoothers count as settled, so render would not design the
        // filters by itself. The explicit call gives them their first coefficients.
        if (fresh) {
            for (Smoother* s : { &highs, &lows, &harmonics, &outputGain, &highTune, &lowTune })
                s->snap();
            designFilters();
        }
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    // Uses the gliding current values, not the targets, so the filters follow the smoothing. At
    // 3500 Hz and 90 Hz the harmonics high-pass lands at 2800 Hz and the low smoothing at 360 Hz.
    void designFilters() noexcept
    {
        const float fh = highTune.current;
        const float fl = lowTune.current;
        for (Channel& c : channels) {
            c.highPass.highpass(sampleRateF, fh, 0.707f);
            c.harmonicsHighPass.highpass(sampleRateF, 0.8f * fh, 0.6f);
            c.lowPass.lowpass(sampleRateF, fl, 0.6f);
            c.lowSmooth.setCutoff(sampleRateF, 4.0f * fl);
        }
    }

    struct Channel {
        SvfSection highPass;
        HalfbandStage<> stage;
        SvfSection harmonicsHighPass;
        SvfSection lowPass;
        float envelope = 0.0f;
        OnePole lowSmooth;
    };

    Channel channels[2];
    // Replaced in onPrepare. A coefficient of 1 would make the envelope equal the level at once.
    float envAttack = 1.0f;
    float envRelease = 1.0f;
    Smoother highs, lows, harmonics, outputGain;
    Smoother highTune, lowTune;
};

// ---------------------------------------------------------------------------------------------
// Tube saturator: a 2x biased tube stage in three voicings whose bias sags with the level,
// a tilt tone control and a dry/wet mix.

class TubeSaturator final : public FxBase {
public:
    explicit TubeSaturator(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    void reset() noexcept override
    {
        for (Channel& c : channels) {
            c.envelope = 0.0f;
            c.stage.reset();
            c.lowPass.reset();
            c.dc.reset();
            c.lowShelf.reset();
            c.highShelf.reset();
        }
    }

    // The transfer curve at input x with bias b; every voicing maps 0 to 0.
    static float shape(float x, int type, float b) noexcept
    {
        switch (type) {
        case 0:
            return tubeCurve(x + b) - tubeCurve(b);
        case 1:
            return pentode(x + b) - pentode(b);
        default: {
            // A second, inverting stage with half the bias.
            const float t = tubeCurve(x + b) - tubeCurve(b);
            // With x = 0, t is 0 and u is 0.5 b, so the two terms below cancel and silence stays
            // silent. The gain of 1.6 into this stage is offset by the factor 0.625 after it.
            const float u = 0.5f * b - 1.6f * t;
            return 0.625f * (tubeCurve(u) - tubeCurve(0.5f * b));
        }
        }
    }

    void render(float* left, float* right, int numSamples) noexcept
    {
        const int t = type;
        for (int start = 0; start < numSamples; start += kSubBlock) {
            const int n = std::min(kSubBlock, numSamples - start);
            // Tone changes cost two shelf designs per channel, so they are made at most once per
            // sub-block.
            if (stepForSubBlock(tone, n))
                designTilt();
            for (int i = start; i < start + n; ++i) {
                const float drv = drive.next();
                const float nrm = norm.next();
                const float bs = bias.next();
                const float out = outputGain.next();
                const float m = mix.next();
                float* io[2] = { left + i, right + i };
                for (int ch = 0; ch < 2; ++ch) {
                    Channel& c = channels[ch];
                    const float x = *io[ch];
                    // Measured after the drive, so turning up Drive deepens the bias sag as louder
                    // input does.
                    const float level = std::fabs(drv * x);
                    c.envelope = flush(c.envelope + (level > c.envelope ? envAttack : envRelease) * (level - c.envelope));
                    // Loud passages pull the operating point down, shifting the even harmonics.
                    const float b = bs - 0.08f * std::min(c.envelope, 2.0f);
                    // The low-pass sits inside the callback and so runs on oversampled values,
                    // before the rate is brought down again. It trims high harmonics that would
                    // otherwise fold back. The bias b stays fixed across one input sample.
                    float y = c.stage.process(x, [&](float s) { return c.lowPass.lowpass(shape(drv * s, t, b)); });
                    // Bias and sag shift the average of the curve's output, and the DC blocker
                    // takes that out before the tilt filters and the mix.
                    y = c.dc.process(y) * nrm;
                    y = c.highShelf.process(c.lowShelf.process(y));
                    *io[ch] = flush(x + m * (out * y - x));
                }
            }
        }
    }

protected:
    void onPrepare() override
    {
        for (Smoother* s : { &drive, &norm, &bias, &outputGain, &mix })
            s->setTimeConstant(0.03f, sampleRateF);
        tone.setTimeConstant(0.04f, sampleRateF);
        envAttack = timeCoefficient(0.01f, sampleRateF);
        envRelease = timeCoefficient(0.2f, sampleRateF);
        for (Channel& c : channels) {
            c.dc.setCorner(sampleRateF, 8.0f);
            // The rate is doubled because this filter runs within the 2x stage. The cutoff is
            // 18000 Hz at 48 kHz and 14400 Hz at 32 kHz.
            c.lowPass.setCutoff(2.0f * sampleRateF, std::min(0.45f * sampleRateF, 18000.0f));
        }
    }

    void onParamsChanged() noexcept override
    {
        // Takes effect at once while drive, norm and bias glide towards their new targets.
        type = std::clamp(static_cast<int>(std::lround(params[0])), 0, 2);
        drive.target = dbToGain(30.0f * params[1] / 100.0f);
        bias.target = 0.6f * params[2] / 100.0f;
        // Finds the output for an input of 0.25 using the target drive and bias, without the sag.
        // The gain derived from it brings that level back to 0.25 and falls back to 1 when the
        // output is almost zero.
        const float v = std::fabs(shape(0.25f * drive.target, type, bias.target));
        norm.target = v > 1e-6f ? 0.25f / v : 1.0f;
        outputGain.target = dbToGain(params[4]);
        mix.target = params[5] / 100.0f;
        tone.target = params[3];
        if (fresh) {
            for (Smoother* s : { &drive, &norm, &bias, &outputGain, &mix, &tone })
                s->snap();
            designTilt();
        }
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    // Averages a cubic clipper and the tanh curve, giving a knee between the two.
    static float pentode(float v) noexcept { return 0.5f * (cubicClip(v) + tanhApprox(v)); }

    // Tilts around the middle with opposite shelves: Tone 100 gives -6 dB lows and +6 dB highs, 0
    // gives the reverse and 50 leaves both flat.
    void designTilt() noexcept
    {
        const float v = (tone.current - 50.0f) * 0.12f;
        for (Channel& c : channels) {
            c.lowShelf.lowShelf(sampleRateF, 300.0f, 0.6f, -v);
            c.highShelf.highShelf(sampleRateF, 3000.0f, 0.6f, v);
        }
    }

    struct Channel {
        float envelope = 0.0f;
        HalfbandStage<> stage;
        OnePole lowPass;
        DcBlocker dc;
        SvfSection lowShelf, highShelf;
    };

    Channel channels[2];
    int type = 0;
    float envAttack = 1.0f;
    float envRelease = 1.0f;
    Smoother drive, norm, bias, outputGain, mix;
    Smoother tone;
};

// ---------------------------------------------------------------------------------------------
// Noise bed: crackle and pops, filtered hiss and mains hum added to the untouched signal.

class NoiseBed final : public FxBase {
public:
    explicit NoiseBed(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    // The hum phase and the random generators carry on, since only onPrepare restarts them.
    void reset() noexcept override
    {
        for (Channel& c : channels) {
            c.crackle.reset();
            c.tone.reset();
            c.dc.reset();
        }
    }

    void render(float* left, float* right, int numSamples) noexcept
    {
        for (int start = 0; start < numSamples; start += kSubBlock) {
            const int n = std::min(kSubBlock, numSamples - start);
            if (stepForSubBlock(tone, n))
                designTone();
            for (int i = start; i < start + n; ++i) {
                const float cl = crackleLevel.next();
                const float hl = hissLevel.next();
                const float hum = humLevel.next();
                const float w = width.next();
                const float lv = level.next();
                humPhase += humIncrement;
                // Keeps the phase within 0 to 1, so precision does not fade during long playback.
                humPhase -= std::floor(humPhase);

                float bed[2];
                for (int ch = 0; ch < 2; ++ch) {
                    Channel& c = channels[ch];
                    // The generator runs even when the crackle level is zero, so its random
                    // sequence advances regardless of the level control.
                    const float noise = cl * c.crackle.next(crackleRate, popRate) + hl * c.hissRng.nextBipolar();
                    bed[ch] = c.dc.process(c.tone.process(noise));
                }
                const float a = humPhase;
                // The hum and its second, third and fifth harmonics come from one phase and
                // therefore stay locked together. The weights add up to 1.92, and 0.625 brings
                // their sum to 1.2.
                const float h = hum * 0.625f
                                * (parabolicSine(a) + 0.5f * parabolicSine(2.0f * a) + 0.3f * parabolicSine(3.0f * a)
                                   + 0.12f * parabolicSine(5.0f * a));
                // Hum enters the mid signal alone, so Width never affects it. At w = 1 the left
                // output gets exactly h + bed[0], and at w = 0 both sides get the same mono bed.
                const float mid = h + 0.5f * (bed[0] + bed[1]);
                const float side = w * 0.5f * (bed[0] - bed[1]);
                // The bed is added to the input, so Level scales the noise and never the programme
                // signal.
                left[i] += lv * (mid + side);
                right[i] += lv * (mid - side);
            }
        }
    }

protected:
    void onPrepare() override
    {
        for (Smoother* s : { &crackleLevel, &hissLevel, &humLevel, &width, &level })
            s->setTimeConstant(0.03f, sampleRateF);
        tone.setTimeConstant(0.04f, sampleRateF);
        // Each channel needs its own seed. Equal seeds would cancel in the side signal and leave
        // Width without effect.
        channels[0].crackle.setup(11256099u, sampleRateF);
        channels[1].crackle.setup(6221175u, sampleRateF);
        channels[0].hissRng.setSeed(38177486u);
        channels[1].hissRng.setSeed(20281789u);
        for (Channel& c : channels)
            c.dc.setCorner(sampleRateF, 15.0f);
        humPhase = 0.0f;
    }

    void onParamsChanged() noexcept override
    {
        const float c = params[0] / 100.0f;
        // The power of 1.5 gives finer steps at low settings: 30 % yields 0.5 times 0.164, about
        // 0.082.
        crackleLevel.target = 0.5f * c * std::sqrt(c);
        // Density rises together with loudness, from 2 to 402 crackles per second, with 38 at 30
        // %. Neither rate is smoothed, as they only change the chance of future events.
        crackleRate = 2.0f + 400.0f * c * c;
        popRate = 0.05f + 2.0f * c * c;
        const float hiss = params[1] / 100.0f;
        // Full hiss is -28 dB and full hum, below, is -26 dB, both before Level is applied.
        hissLevel.target = 0.039810713f * hiss * std::sqrt(hiss);
        const float hum = params[2] / 100.0f;
        humLevel.target = 0.05011873f * hum * std::sqrt(hum);
        // Phase step per sample: 60 Hz at 48 kHz is 0.00125 of a cycle.
        humIncrement = (std::lround(params[3]) == 1 ? 60.0f : 50.0f) / sampleRateF;
        width.target = params[5] / 100.0f;
        level.target = dbToGain(params[6]);
        tone.target = params[4];
        if (fresh) {
            for (Smoother* s : { &crackleLevel, &hissLevel, &humLevel, &width, &level, &tone })
                s->snap();
            designTone();
        }
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    void designTone() noexcept
    {
        for (Channel& c : channels)
            c.tone.lowpass(sampleRateF, tone.current, 0.6f);
    }

    struct Channel {
        CrackleGen crackle;
        dsp::XorShift32 hissRng;
        SvfSection tone;
        DcBlocker dc;
    };

    Channel channels[2];
    float humPhase = 0.0f;
    float humIncrement = 0.0f;
    float crackleRate = 0.0f;
    float popRate = 0.0f;
    Smoother crackleLevel, hissLevel, humLevel, width, level;
    Smoother tone;
};

// ---------------------------------------------------------------------------------------------
// Vinyl simulator: rotation-locked wow, crackle, a once-per-revolution tick, swelling surface
// noise, rumble, wear-dependent band limiting and width, mixed with the dry signal.

constexpr float kRotationRates[] = { 0.5556f, 0.75f, 1.3f }; // revolutions per second
// Position of 78 RPM in kRotationRates. It triggers more crackle and noise, deeper wow and a lower
// treble limit.
constexpr int kSpeed78 = 2;

class VinylSimulator final : public FxBase {
public:
    explicit VinylSimulator(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    // Rotation phase, LFOs and random generators keep running, so the record does not jump back to
    // its start here.
    void reset() noexcept override
    {
        for (Channel& c : channels) {
            c.delay.reset();
            c.crackle.reset();
            for (SvfSection* s : { &c.noiseBand, &c.wearHighPass, &c.wearLowPass, &c.wearShelf, &c.wearBell })
                s->reset();
        }
        rumbleLowPass.reset();
        rumbleHighPass.reset();
    }

    void render(float* left, float* right, int numSamples) noexcept
    {
        // At 33 RPM and 48 kHz one turn takes about 86400 samples, or 1.8 seconds.
        const float rotationIncrement = kRotationRates[speed] / sampleRateF;
        for (int start = 0; start < numSamples; start += kSubBlock) {
            const int n = std::min(kSubBlock, numSamples - start);
            if (stepForSubBlock(wear, n))
                designWear();
            for (int i = start; i < start + n; ++i) {
                const float wow = wowDepth.next();
                const float cl = crackleLevel.next();
                const float nl = noiseLevel.next();
                const float rl = rumbleLevel.next();
                const float w = width.next();
                const float m = mix.next();
                const float v = rotation.next();
                const float wander = drift.next();

                float tick = 0.0f;
                rotationPhase += rotationIncrement;
                // The wrap marks one full turn. The tick is a single-sample impulse that the wear
                // filters below then shape.
                if (rotationPhase >= 1.0f) {
                    rotationPhase -= std::floor(rotationPhase);
                    // Mutes the tick at low settings: a level of 0.05 is reached at about 23 %
                    // Crackle, so the default of 30 % lets it through.
                    if (cl > 0.05f)
                        tick = 0.6f * cl;
                }
                // One generator feeds both channels, so rumble is mono. The 18 Hz low-pass and 6
                // Hz high-pass leave a narrow band of very low noise.
                const float f = rumbleLowPass.process(rumbleRng.nextBipolar());
                const float rumble = rl * rumbleHighPass.highpass(f);
                // The surface noise swells once per revolution.
                const float noise = nl * (1.0f + 0.4f * parabolicSine(rotationPhase));
                const float delaySamples = 1.0f + wow * (0.5f + 0.5f * (0.75f * v + 0.25f * wander));

                float wet[2];
                for (int ch = 0; ch < 2; ++ch) {
                    Channel& c = channels[ch];
                    // Only the programme signal passes the wow delay. Crackle, tick and surface
                    // noise are added afterwards and keep a steady pitch.
                    float y = c.delay.process(ch == 0 ? left[i] : right[i], delaySamples);
                    y += cl * c.crackle.next(crackleRate, popRate);
                    y += ch == 0 ? tick : 0.8f * tick;
                    y += noise * c.noiseBand.process(c.noiseRng.nextBipolar());
                    // Rumble is added after this high-pass, which starts at 22 Hz and would
                    // otherwise remove much of it.
                    y = c.wearHighPass.process(y) + rumble;
                    wet[ch] = c.wearBell.process(c.wearShelf.process(c.wearLowPass.process(y)));
                }
                // Width narrows the wet signal only, including its noise. The mix then moves each
                // side from its dry input towards that result.
                const float mid = 0.5f * (wet[0] + wet[1]);
                const float side = w * 0.5f * (wet[0] - wet[1]);
                left[i] += m * (mid + side - left[i]);
                right[i] += m * (mid - side - right[i]);
            }
        }
    }

protected:
    void onPrepare() override
    {
        for (Smoother* s : { &wowDepth, &crackleLevel, &noiseLevel, &rumbleLevel, &width, &mix })
            s->setTimeConstant(0.03f, sampleRateF);
        wear.setTimeConstant(0.04f, sampleRateF);
        // Room for 5 ms. The deepest wow, at 78 RPM, takes 1.3 times 1.2 ms, or about 1.56 ms.
        const int length = static_cast<int>(0.005 * sampleRate) + 12;
        for (Channel& c : channels) {
            c.delay.allocate(length);
            // Unity gain at the centre: twice the band-pass output of a Q 0.5 section.
            c.noiseBand.lowpass(sampleRateF, 2500.0f, 0.5f);
            // These output weights must be set after lowpass, which is called for its frequency
            // and damping, so that the band-pass weights are the ones left in place.
            c.noiseBand.m0 = 0.0f;
            c.noiseBand.m1 = 2.0f;
            c.noiseBand.m2 = 0.0f;
        }
        channels[0].crackle.setup(7842321u, sampleRateF);
        channels[1].crackle.setup(1136076u, sampleRateF);
        channels[0].noiseRng.setSeed(14593470u);
        channels[1].noiseRng.setSeed(16706882u);
        rumbleRng.setSeed(201749u);
        rumbleLowPass.lowpass(sampleRateF, 18.0f, 1.5f);
        rumbleHighPass.setCutoff(sampleRateF, 6.0f);
        // Every prepare starts the record at the same place, so renders repeat.
        rotation = Lfo {};
        drift = Lfo {};
        rotation.shape = 0;
        drift.shape = 6;
        drift.rng = 10008u;
        rotationPhase = 0.0f;
        // Spreading the same noise over a wider band leaves less of it below 18 Hz at high sample
        // rates. The square root restores the level: the factor is 9 at 48 kHz and about 12.7 at
        // 96 kHz. onParamsChanged reads it, so it has to be set first.
        rumbleScale = 9.0f * std::sqrt(sampleRateF / 48000.0f);
    }

    void onParamsChanged() noexcept override
    {
        const int newSpeed = std::clamp(static_cast<int>(std::lround(params[6])), 0, 2);
        // Compared before speed is overwritten, because the filter redesign further down depends
        // on it.
        const bool speedChanged = newSpeed != speed;
        speed = newSpeed;
        const float r = kRotationRates[speed];
        rotation.increment = r / sampleRateF;
        drift.increment = 0.31f * r / sampleRateF;
        const float f = speed == kSpeed78 ? 1.6f : 1.0f;

        // Peak wow delay in samples: 20 % at 33 RPM and 48 kHz gives 11.52.
        wowDepth.target = (speed == kSpeed78 ? 1.3f : 1.0f) * sampleRateF * params[0] / 100.0f * 0.0012f;
        const float c = params[1] / 100.0f;
        crackleLevel.target = 0.45f * c * std::sqrt(c);
        crackleRate = f * (2.0f + 350.0f * c * c);
        popRate = f * (0.05f + 1.5f * c * c);
        const float nz = params[2] / 100.0f;
        noiseLevel.target = f * 0.031622775f * nz * std::sqrt(nz);
        const float rb = params[3] / 100.0f;
        rumbleLevel.target = rumbleScale * 0.039810713f * rb * rb;
        width.target = params[5] / 100.0f;
        mix.target = params[7] / 100.0f;
        wear.target = params[4] / 100.0f;
        if (fresh)
            for (Smoother* s : { &wowDepth, &crackleLevel, &noiseLevel, &rumbleLevel, &width, &mix, &wear })
                s->snap();
        // The treble limit depends on the speed too, and render redesigns only while wear moves.
        // Without this test a speed change with settled wear would keep the old filters.
        if (fresh || speedChanged)
            designWear();
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    void designWear() noexcept
    {
        const float w = wear.current;
        // Falls from 20000 Hz on a new record to 4400 Hz at full wear, with 15320 Hz at 30 %. The
        // caps below lower it further for 78 RPM and for low sample rates.
        float lowPassHz = 20000.0f * (1.0f - 0.78f * w);
        if (speed == kSpeed78)
            lowPassHz = std::min(lowPassHz, 7000.0f);
        lowPassHz = std::min(lowPassHz, 0.45f * sampleRateF);
        for (Channel& c : channels) {
            c.wearHighPass.highpass(sampleRateF, 22.0f + 130.0f * w, 0.707f);
            c.wearLowPass.lowpass(sampleRateF, lowPassHz, 0.707f);
            c.wearShelf.highShelf(sampleRateF, 7000.0f, 0.7f, -3.0f * w);
            // The bell still adds 1 dB at zero wear, so the wet signal is coloured even then.
            c.wearBell.bell(sampleRateF, 2500.0f, 0.8f, 1.0f + 1.5f * w);
        }
    }

    struct Channel {
        ModDelay delay;
        CrackleGen crackle;
        dsp::XorShift32 noiseRng;
        SvfSection noiseBand;
        SvfSection wearHighPass, wearLowPass, wearShelf, wearBell;
    };

    Channel channels[2];
    float rotationPhase = 0.0f;
    Lfo rotation;
    Lfo drift;
    dsp::XorShift32 rumbleRng;
    SvfSection rumbleLowPass;
    OnePole rumbleHighPass; // low-pass whose output is subtracted
    float rumbleScale = 9.0f;
    int speed = 0;
    float crackleRate = 0.0f;
    float popRate = 0.0f;
    Smoother wowDepth, crackleLevel, noiseLevel, rumbleLevel, width, mix;
    Smoother wear;
};

// ---------------------------------------------------------------------------------------------
// Cassette: pre-emphasis, 2x saturation with memory, de-emphasis, wow and flutter with a slight
// skew between the channels, ageing, hiss and random dropouts, with a dry/wet mix.

struct CassetteTypeDef {
    float bandLimitHz;
    float hissDb;
    float driveFactor;
};

// Rows follow the order of kCassetteTypes, since the Type choice is the index.
constexpr CassetteTypeDef kCassetteTypeDefs[] = {
    { .bandLimitHz = 12000.0f, .hissDb = -40.0f, .driveFactor = 1.3f }, // Type I
    { .bandLimitHz = 15000.0f, .hissDb = -44.0f, .driveFactor = 1.0f }, // Type II
    { .bandLimitHz = 17000.0f, .hissDb = -46.0f, .driveFactor = 0.75f }, // Type IV
};

class Cassette final : public FxBase {
public:
    explicit Cassette(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    void reset() noexcept override
    {
        for (Channel& c : channels) {
            for (SvfSection* s : { &c.preEmphasis, &c.deEmphasis, &c.highPass, &c.lowPass, &c.headBump, &c.hissLowPass })
                s->reset();
            c.stage.reset();
            c.memory = 0.0f;
            c.delay.reset();
            c.hissHighPass.reset();
            c.muffle.reset();
        }
    }

    void render(float* left, float* right, int numSamples) noexcept
    {
        for (int start = 0; start < numSamples; start += kSubBlock) {
            const int n = std::min(kSubBlock, numSamples - start);
            if (stepForSubBlock(age, n))
                designFilters();
            // Runs ahead of the sample loop, so a dropout that starts or ends here already steers
            // dropoutGain within this sub-block.
            stepDropouts(n);
            for (int i = start; i < start + n; ++i) {
                const float wow = wowDepth.next();
                const float flutter = flutterDepth.next();
                const float drv = drive.next();
                const float nrm = norm.next();
                const float hiss = hissLevel.next();
                const float m = mix.next();
                const float g = dropoutGain.next();
                float l[5];
                for (int j = 0; j < 5; ++j)
                    l[j] = lfos[j].next();
                const float delayLeft = 1.0f + wow * (0.5f + 0.5f * (0.65f * l[0] + 0.35f * l[1]))
                                        + flutter * (0.5f + 0.5f * (0.6f * l[2] + 0.4f * l[3]));
                // The right channel lags the left by a fixed tenth of the flutter depth plus a
                // slow drift of up to 4 % of the wow depth. At 48 kHz and full depths the gap
                // stays below 3.4 samples, and the left is never behind.
                const float delays[2] = { delayLeft, delayLeft + flutter * 0.1f + wow * 0.04f * (0.5f + 0.5f * l[4]) };

                float* io[2] = { left + i, right + i };
                for (int ch = 0; ch < 2; ++ch) {
                    Channel& c = channels[ch];
                    const float x = *io[ch];
                    float y = c.stage.process(c.preEmphasis.process(x), [&](float s) {
                        // Feedback with a fixed 0.3 share, unlike the tape machine, where Bias
                        // sets it.
                        c.memory = flush(tanhApprox(0.3f * c.memory + 0.7f * drv * s));
                        return c.memory;
                    });
                    y = c.deEmphasis.process(y * nrm);
                    y = c.delay.process(y, delays[ch]);
                    const float t = c.headBump.process(c.lowPass.process(c.highPass.process(y)));
                    const float noise = hiss * c.hissRng.nextBipolar();
                    const float h = c.hissLowPass.process(c.hissHighPass.highpass(noise));
                    // A dropout loses treble before level: as g falls, a muffled copy fills in at
                    // up to 40 %. At g = 0.15 the sum is 0.15 t plus 0.34 of the muffled signal.
                    // Hiss stays outside and keeps its level. The muffle filter runs even at g =
                    // 1, so its state is current when a dropout begins.
                    const float wet = g * t + 0.4f * (1.0f - g) * c.muffle.lowpass(t) + h;
                    *io[ch] = flush(x + m * (wet - x));
                }
            }
        }
    }

protected:
    void onPrepare() override
    {
        for (Smoother* s : { &wowDepth, &flutterDepth, &drive, &norm, &hissLevel, &mix })
            s->setTimeConstant(0.03f, sampleRateF);
        age.setTimeConstant(0.04f, sampleRateF);
        // Shorter than the other time constants so that the shortest dropouts of 30 ms can still
        // reach most of their depth.
        dropoutGain.setTimeConstant(0.012f, sampleRateF);
        const int length = static_cast<int>(0.006 * sampleRate) + 12;
        for (Channel& c : channels) {
            c.delay.allocate(length);
            c.hissHighPass.setCutoff(sampleRateF, 400.0f);
            c.muffle.setCutoff(sampleRateF, 2500.0f);
        }
        channels[0].hissRng.setSeed(24589u);
        channels[1].hissRng.setSeed(47829u);
        struct LfoSetup {
            int shape;
            float hz;
            std::uint32_t seed;
        };
        constexpr LfoSetup kLfos[5] = { { 0, 0.55f, 2654435769u },
                                        { 6, 0.2035f, 12648430u },
                                        { 0, 9.5f, 2654435769u },
                                        { 6, 16.15f, 88539013u },
                                        { 6, 0.2f, 2593u } };
        for (int j = 0; j < 5; ++j) {
            // A fresh object also clears the phase, so modulation starts from the same point after
            // each prepare.
            lfos[j] = Lfo {};
            lfos[j].shape = kLfos[j].shape;
            lfos[j].increment = kLfos[j].hz / sampleRateF;
            lfos[j].rng = kLfos[j].seed;
        }
        dropoutRng.setSeed(53769u);
        dropoutCountdown = 0;
    }

    void onParamsChanged() noexcept override
    {
        const int newType = std::clamp(static_cast<int>(std::lround(params[6])), 0, 2);
        const bool typeChanged = newType != type;
        type = newType;
        const CassetteTypeDef& def = kCassetteTypeDefs[type];
        wowDepth.target = params[0] / 100.0f * 0.0016f * sampleRateF;
        flutterDepth.target = params[1] / 100.0f * 6e-5f * sampleRateF;
        // Saturation spans -4 to +18 dB. At 30 % with Type I, 2.6 dB times 1.3 gives about 1.75,
        // and the norm below then becomes about 0.61 to hold an input of 0.25 at its level.
        drive.target = def.driveFactor * dbToGain(22.0f * params[2] / 100.0f - 4.0f);
        const float t = std::fabs(tanhApprox(0.25f * drive.target));
        norm.target = t > 1e-6f ? 0.25f / t : 1.0f;
        const float hiss = params[4] / 100.0f;
        hissLevel.target = hiss * std::sqrt(hiss) * dbToGain(def.hissDb + 12.0f);
        const float d = params[5] / 100.0f;
        // Expected dropout starts per second: 0.015 at the default 10 % and 1.5 at 100 %. At 0
        // none can start. A running dropout keeps the depth it was given.
        dropoutRate = 1.5f * d * d;
        dropoutDepth = 0.25f + 0.6f * d;
        mix.target = params[7] / 100.0f;
        age.target = params[3];
        if (fresh) {
            for (Smoother* s : { &wowDepth, &flutterDepth, &drive, &norm, &hissLevel, &mix, &age })
                s->snap();
            // Starts at full level without a fade-in. Writing both fields does the work of a jump
            // to target.
            dropoutGain.target = 1.0f;
            dropoutGain.current = 1.0f;
        }
        // The band limit comes from the type, while render redesigns only when age moves, so a new
        // type must trigger the design itself.
        if (typeChanged || fresh)
            designFilters();
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    // Dropouts are decided once per sub-block: a random start, a random length of 30 to
    // 250 ms and a random depth; the gain glides to its target over 12 ms.
    void stepDropouts(int n) noexcept
    {
        if (dropoutCountdown < 1) {
            // Scaling by n keeps the rate independent of how the host cuts its blocks, as a short
            // last sub-block gets a smaller chance. A full one at 48 kHz and 1.5 per second has a
            // chance of 0.001.
            if (dropoutRng.nextUnit() < dropoutRate * static_cast<float>(n) / sampleRateF) {
                dropoutCountdown = static_cast<int>((0.03f + 0.22f * dropoutRng.nextUnit()) * sampleRateF);
                // The random factor lies between 0.4 and 1. With Dropouts at 100 % the depth is
                // 0.85, so the gain target falls between 0.66 and 0.15.
                dropoutGain.target = 1.0f - (0.4f + 0.6f * dropoutRng.nextUnit()) * dropoutDepth;
            }
        } else {
            // Counted in whole sub-blocks, so a dropout may last up to one sub-block longer than
            // drawn. The next can be drawn in the following sub-block at the earliest.
            dropoutCountdown -= n;
            if (dropoutCountdown < 1)
                dropoutGain.target = 1.0f;
        }
    }

    void designFilters() noexcept
    {
        const CassetteTypeDef& def = kCassetteTypeDefs[type];
        const float a = age.current / 100.0f;
        const float band = std::min(def.bandLimitHz * (1.0f - 0.75f * a), 0.45f * sampleRateF);
        for (Channel& c : channels) {
            c.preEmphasis.highShelf(sampleRateF, 2500.0f, 0.6f, 4.0f);
            c.deEmphasis.highShelf(sampleRateF, 2500.0f, 0.6f, -4.0f);
            c.highPass.highpass(sampleRateF, 35.0f + 70.0f * a, 0.707f);
            c.lowPass.lowpass(sampleRateF, band, 0.75f);
            c.headBump.bell(sampleRateF, 120.0f, 0.9f, 1.5f);
            c.hissLowPass.lowpass(sampleRateF, 1.2f * band, 0.6f);
        }
    }

    struct Channel {
        SvfSection preEmphasis, deEmphasis;
        HalfbandStage<> stage;
        float memory = 0.0f;
        ModDelay delay;
        SvfSection highPass, lowPass, headBump;
        dsp::XorShift32 hissRng;
        OnePole hissHighPass; // low-pass whose output is subtracted
        SvfSection hissLowPass;
        OnePole muffle;
    };

    Channel channels[2];
    Lfo lfos[5];
    dsp::XorShift32 dropoutRng;
    // Samples left in the running dropout. Below 1 means that none is active.
    int dropoutCountdown = 0;
    float dropoutRate = 0.0f;
    float dropoutDepth = 0.25f;
    int type = 0;
    Smoother wowDepth, flutterDepth, drive, norm, hissLevel, mix;
    Smoother age;
    Smoother dropoutGain;
};

} // namespace

std::unique_ptr<FxUnit> createTapeMachine(const FxTypeInfo& info) { return makeFx<AnalogTapeConsole>(info); }
std::unique_ptr<FxUnit> createExciter(const FxTypeInfo& info) { return makeFx<Exciter>(info); }
std::unique_ptr<FxUnit> createTubeSaturator(const FxTypeInfo& info) { return makeFx<TubeSaturator>(info); }
std::unique_ptr<FxUnit> createNoiseBed(const FxTypeInfo& info) { return makeFx<NoiseBed>(info); }
std::unique_ptr<FxUnit> createVinylSimulator(const FxTypeInfo& info) { return makeFx<VinylSimulator>(info); }
std::unique_ptr<FxUnit> createCassette(const FxTypeInfo& info) { return makeFx<Cassette>(info); }

} // namespace orrery::fx::detail
