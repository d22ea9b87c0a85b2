#pragma once
// The building blocks of the reverb units, and the output stage the convolution unit shares.
//
//   ReverbFdn<N>      feedback delay network of N modulated lines (N = 8 or 16), Hadamard mixing,
//                     per-line bass shelf and damping, a soft limiter in every feedback write
//   ReverbDiffuser    four allpass stages in series (ReverbDiffuserPair: one per side)
//   ReverbEarly<N>    N stereo early-reflection taps, some crossing to the other channel
//   ReverbPreDelay    the smoothed pre-delay pair
//   ReverbOutput      low cut, high cut, stereo width and the dry/wet mix, written over the dry pair
//
// Every prepare() sizes its rings for the largest size and depth the owning unit can ask for
// (message thread, may allocate); everything else runs on the audio thread on those rings
// without allocating. Rings are power-of-two DelayLines: a required length n, a floor and a
// pad give the smallest power of two not below max(n, floor) + pad. Randomness comes from
// fixed seeds, so every sample rate draws the same signs, phases and tap patterns.
#include "fx/kit/DelayLine.h"
#include "dsp/NonFinite.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxMath.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include "dsp/XorShift32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orrery::fx::detail {

// The reverbs move their network controls once per sub-block. Advances every control by one
// sub-block and says whether the network needs new parameters: a control was still gliding, or a
// choice changed (`changed`, which this clears).
template <class... Controls>
inline bool advanceControls(int len, bool& changed, Controls&... controls) noexcept
{
    const bool update = changed || (!controls.settled() || ...);
    (controls.advance(len), ...);
    if (update)
        changed = false;
    return update;
}

// The network controls glide alike in every reverb: the size slowest (its lines' lengths move
// audibly), the decay faster, the damping fastest.
inline void prepareNetworkControls(float rate, Smoother& size, Smoother& decay, Smoother& damping) noexcept
{
    size.setTimeConstant(0.2f, rate);
    decay.setTimeConstant(0.1f, rate);
    damping.setTimeConstant(0.05f, rate);
}

// Delay-line lengths in milliseconds: the first four feed network lines, the last four the
// diffusers. Mutually prime-ish spacings keep the echo density even.
inline constexpr float kHallMs[16] = { 31.7f, 37.1f, 41.9f, 46.3f, 51.7f, 56.3f, 61.1f, 66.7f,
                                       71.3f, 77.9f, 83.1f, 89.7f, 94.3f, 101.9f, 107.3f, 113.9f };
inline constexpr float kMidMs[8] = { 29.3f, 34.7f, 39.9f, 45.1f, 50.3f, 57.7f, 63.1f, 70.9f };
inline constexpr float kRoomMs[8] = { 9.7f, 11.3f, 13.9f, 16.1f, 18.7f, 21.4f, 24.3f, 27.1f };
inline constexpr float kSmallMs[16] = { 3.1f, 4.3f, 5.2f, 6.1f, 7.3f, 8.2f, 9.4f, 10.6f,
                                        11.9f, 13.1f, 14.6f, 16.2f, 17.9f, 19.6f, 21.7f, 23.9f };
inline constexpr float kDiffL[4] = { 4.77f, 3.59f, 12.73f, 9.3f };
inline constexpr float kDiffR[4] = { 4.21f, 3.13f, 11.57f, 8.64f };
inline constexpr float kShortDiffL[4] = { 1.31f, 2.13f, 3.37f, 5.29f };
inline constexpr float kShortDiffR[4] = { 1.19f, 1.97f, 3.61f, 4.87f };

inline constexpr int kReverbSubBlock = 32;
inline constexpr float kHalfPi = 1.5707964f;

// Sizes a ring for a delay of n samples: the smallest power of two not below max(n, floor) + pad.
inline void sizeRing(DelayLine& ring, int n, int floor, int pad)
{
    ring.setup(std::max(n, floor) + pad);
}

// The sample written n samples before the ring's write position (n held to [1, mask]).
// Called before a write it delays by exactly n; after a write, distance 1 is the newest sample.
inline float tapRead(const DelayLine& ring, int n) noexcept
{
    const int d = n < 1 ? 1 : (n > ring.mask ? ring.mask : n);
    return ring.buffer[static_cast<std::size_t>((ring.writeIndex - d) & ring.mask)];
}

// tapRead as it would read `ahead` writes from now: the chunked loops read a whole stretch
// of samples before writing it, each read placed where the per-sample order would have made it.
inline float tapReadAhead(const DelayLine& ring, int ahead, int n) noexcept
{
    const int d = n < 1 ? 1 : (n > ring.mask ? ring.mask : n);
    return ring.buffer[static_cast<std::size_t>((ring.writeIndex + ahead - d) & ring.mask)];
}

// A copy of n floats; a whole sub-block is a fixed size the compiler writes out inline.
inline void copyRun(const float* from, int n, float* to) noexcept
{
    if (n == kReverbSubBlock)
        std::memcpy(to, from, sizeof(float) * kReverbSubBlock);
    else
        std::copy_n(from, n, to);
}

// `len` successive tapReadAhead(ring, ahead + i, n) into out: the samples of one distance for
// a stretch of the loop, copied in at most two pieces so the loops over them vectorise.
inline void readRun(const DelayLine& ring, int ahead, int n, float* out, int len) noexcept
{
    const int d = n < 1 ? 1 : (n > ring.mask ? ring.mask : n);
    const int first = (ring.writeIndex + ahead - d) & ring.mask;
    const int size = ring.mask + 1;
    const int head = std::min(len, size - first);
    copyRun(ring.buffer.data() + first, head, out);
    if (head < len)
        std::copy_n(ring.buffer.data(), len - head, out + head);
}

// `len` successive write() calls.
inline void writeRun(DelayLine& ring, const float* in, int len) noexcept
{
    const int size = ring.mask + 1;
    const int head = std::min(len, size - ring.writeIndex);
    copyRun(in, head, ring.buffer.data() + ring.writeIndex);
    if (head < len)
        std::copy_n(in + head, len - head, ring.buffer.data());
    ring.writeIndex = (ring.writeIndex + len) & ring.mask;
}

// One-pole low-pass corner for the reverbs: held to [1 Hz, 0.49 rate].
inline void setOnePole(OnePole& filter, float rate, float hz) noexcept
{
    filter.setCutoff(rate, hz < 1.0f ? 1.0f : hz);
}

// Passes |v| <= 2 untouched and bends larger values smoothly towards 4, so no feedback loop
// can run away whatever its gains. Branch-free, so a network's lines run it side by side.
inline float softLimit(float v) noexcept
{
    const float a = std::fabs(v);
    const float bent = 2.0f + 2.0f * tanhApprox((a - 2.0f) * 0.5f);
    return std::copysign(a > 2.0f ? bent : a, v);
}

// The parabolic sine of a phase already in [0, 1): the fast sine without its floor, so a
// network's modulators run side by side.
inline float unitPhaseSine(float p) noexcept
{
    const float t = p - (p < 0.5f ? 0.0f : 1.0f);
    const float x = t * kTwoPi;
    const float y = 1.2732395f * x - 0.4052847f * x * std::fabs(x);
    return y + 0.225f * (y * std::fabs(y) - y);
}

// Uniform draw in [0, 1) and sign draw (bit 0 of the new state) from the blocks' generator.
inline float uniformDraw(dsp::XorShift32& rng) noexcept { return rng.nextUnit(); }
inline float signDraw(dsp::XorShift32& rng) noexcept { return (rng.next() & 1u) != 0 ? 1.0f : -1.0f; }

// Dry and wet gains of a "Mix" percentage: an equal-power law whose ends are exact, so Mix 0
// is the dry signal bit for bit and Mix 100 carries no dry at all.
struct MixGains {
    float dry;
    float wet;
};

inline MixGains mixGains(float mixPercent, float wetScale = 1.0f) noexcept
{
    const float m = mixPercent * 0.01f;
    const float angle = std::clamp(m, 0.0f, 1.0f) * kHalfPi;
    return { m >= 1.0f ? 0.0f : std::cos(angle), m <= 0.0f ? 0.0f : wetScale * std::sin(angle) };
}

//==============================================================================================
// Feedback delay network: N lines read with a slowly modulated fractional delay, each line's
// output shelved (bass multiplier), damped, scaled to the decay time, mixed by an orthonormal
// Hadamard matrix and written back with the input. The feedback gain of a line of mean length
// L samples is 10^(-3 L / (T rate)), so every pass loses 60 dB per T seconds.
template <int N>
struct ReverbFdn {
    static_assert(N == 8 || N == 16);

    // The identity line effect; the shimmer passes its own in its place.
    struct NoLineFx {
        float operator()(int, float f) const noexcept { return f; }
    };

    DelayLine lines[N];
    float bassG[N], bassS[N];
    float dampG[N], dampS[N];
    float baseLength[N] = {};
    float length[N] = {};
    float depth[N] = {};
    float gain[N] = {};
    float shelf[N] = {};
    float increment[N] = {};
    float phase[N] = {};
    float rateFactor[N] = {};
    float depthFactor[N] = {};
    float startPhase[N] = {};
    float inputSign[N] = {};
    float leftSign[N] = {};
    float rightSign[N] = {};
    float sampleRate = 48000.0f;
    float maxDepth = 100.0f;
    float normalisation = 1.0f;

    static constexpr float kInputGain = N == 16 ? 0.35355338f : 0.5f; // sqrt(2 / N)
    static constexpr float kMixScale = N == 16 ? 0.25f : 0.35355338f; // 1 / sqrt(N)

    ReverbFdn() noexcept
    {
        std::fill(std::begin(bassG), std::end(bassG), 0.5f);
        std::fill(std::begin(dampG), std::end(dampG), 0.5f);
        std::fill(std::begin(bassS), std::end(bassS), 0.0f);
        std::fill(std::begin(dampS), std::end(dampS), 0.0f);
    }

    // Sizes the lines for sizes up to maxSize plus the largest modulation; allocates.
    void prepare(float rate, const float* lengthsMs, float maxSize, std::uint32_t seed)
    {
        sampleRate = rate;
        maxDepth = 0.004f * rate;
        dsp::XorShift32 rng(seed);
        for (int i = 0; i < N; ++i) {
            baseLength[i] = lengthsMs[i] * 0.001f * rate;
            sizeRing(lines[i], static_cast<int>(baseLength[i] * maxSize + 2.0f * maxDepth), -12, 20);
            rateFactor[i] = 0.55f + 0.9f * uniformDraw(rng);
            depthFactor[i] = 0.6f + 0.4f * uniformDraw(rng);
            startPhase[i] = 0.1f * uniformDraw(rng) + static_cast<float>(i) / N;
            inputSign[i] = signDraw(rng);
            leftSign[i] = signDraw(rng);
            (void)signDraw(rng); // drawn and unused: keeps the sequence of every later line
        }
        for (int i = 0; i < N; ++i)
            rightSign[i] = (i & 1) == 0 ? leftSign[i] : -leftSign[i];
        reset();
    }

    void reset() noexcept
    {
        for (int i = 0; i < N; ++i) {
            lines[i].clear();
            bassS[i] = dampS[i] = 0.0f;
            phase[i] = startPhase[i] - std::floor(startPhase[i]);
        }
    }

    // Lengths, modulation, decay gains and filter corners; per sub-block at most.
    void setParams(float size, float decaySeconds, float dampingHz, float bassMultiplier, float bassHz, float modDepth,
                   float modRateHz) noexcept
    {
        const float s = std::sqrt(std::max(size, 0.1f));
        const float t = std::max(decaySeconds, 0.01f);
        const float tLow = std::max(decaySeconds * bassMultiplier, 0.01f);
        OnePole bass, damp;
        setOnePole(bass, sampleRate, bassHz);
        setOnePole(damp, sampleRate, dampingHz);
        float sumSquares = 0.0f;
        for (int i = 0; i < N; ++i) {
            length[i] = std::max(size * baseLength[i], 2.0f);
            depth[i] = std::min({ modDepth * 0.0022f * sampleRate * depthFactor[i] * s, 0.45f * length[i], maxDepth });
            const float loop = length[i] + depth[i];
            gain[i] = std::min(std::pow(10.0f, -3.0f * loop / (t * sampleRate)), 0.99995f);
            const float lowGain = std::min(std::pow(10.0f, -3.0f * loop / (tLow * sampleRate)), 0.99995f);
            shelf[i] = lowGain / gain[i] - 1.0f;
            increment[i] = modRateHz * rateFactor[i] / sampleRate;
            bassG[i] = bass.G;
            dampG[i] = damp.G;
            sumSquares += gain[i] * gain[i];
        }
        normalisation = std::pow(std::max(1.0f - sumSquares / N, 0.0001f), 0.25f);
    }

    // One sample through the network; lineFx(i, f) may replace line i's feedback value.
    template <class LineFx>
    void process(float inLeft, float inRight, float& outLeft, float& outRight, LineFx&& lineFx) noexcept
    {
        // Modulated read distances for all lines side by side, then the reads themselves.
        float d[N];
        for (int i = 0; i < N; ++i) {
            float p = phase[i] + increment[i];
            p -= p >= 1.0f ? 1.0f : 0.0f;
            phase[i] = p;
            d[i] = length[i] + depth[i] * (1.0f + unitPhaseSine(p));
        }
        float y[N];
        for (int i = 0; i < N; ++i)
            y[i] = lines[i].linear(d[i]);
        float wetL = 0.0f, wetR = 0.0f;
        for (int i = 0; i < N; ++i) {
            wetL += leftSign[i] * y[i];
            wetR += rightSign[i] * y[i];
        }
        float f[N];
        for (int i = 0; i < N; ++i) {
            const float vb = (y[i] - bassS[i]) * bassG[i];
            const float low = bassS[i] + vb;
            bassS[i] = flush(low + vb);
            const float z = y[i] + shelf[i] * low;
            const float vd = (z - dampS[i]) * dampG[i];
            const float damped = dampS[i] + vd;
            dampS[i] = flush(damped + vd);
            f[i] = gain[i] * damped;
        }
        for (int i = 0; i < N; ++i)
            f[i] = lineFx(i, f[i]);
        for (int h = 1; h < N; h <<= 1) {
            for (int j = 0; j < N; j += 2 * h) {
                for (int k = j; k < j + h; ++k) {
                    const float a = f[k], b = f[k + h];
                    f[k] = a + b;
                    f[k + h] = a - b;
                }
            }
        }
        float v[N];
        for (int k = 0; k < N; ++k) {
            const float in = (k & 1) == 0 ? inLeft : inRight;
            v[k] = flush(softLimit(f[k] * kMixScale + inputSign[k] * in * kInputGain));
        }
        for (int k = 0; k < N; ++k)
            lines[k].write(v[k]);
        outLeft = wetL * normalisation * kInputGain;
        outRight = wetR * normalisation * kInputGain;
    }

    void process(float inLeft, float inRight, float& outLeft, float& outRight) noexcept
    {
        process(inLeft, inRight, outLeft, outRight, NoLineFx {});
    }
};

extern template struct ReverbFdn<8>;
extern template struct ReverbFdn<16>;

//==============================================================================================
// Four allpass stages in series; the owning unit picks the coefficient per sub-block.
struct ReverbDiffuser {
    DelayLine stages[4];
    int delay[4] = { 2, 2, 2, 2 };

    void prepare(float rate, const float* delaysMs)
    {
        for (int k = 0; k < 4; ++k) {
            delay[k] = std::max(static_cast<int>(rate * (delaysMs[k] * 0.001f)), 2);
            sizeRing(stages[k], delay[k], 2, 10);
        }
    }

    void reset() noexcept
    {
        for (DelayLine& s : stages)
            s.clear();
    }

    float process(float x, float g) noexcept
    {
        for (int k = 0; k < 4; ++k)
            x = stage(stages[k], delay[k], x, g);
        return x;
    }

    // One allpass stage with its own delay (also used by the plate's diffusers).
    static float stage(DelayLine& ring, int delaySamples, float x, float g) noexcept
    {
        const float z = tapRead(ring, delaySamples);
        const float v = x + g * z;
        ring.write(flush(v));
        return z - g * v;
    }

    // stage() over a run of at most kReverbSubBlock samples, in place. A delay at least the
    // run's length reads the whole run before writing it (the same values, in loops that
    // vectorise); a shorter one steps sample by sample.
    static void stageRun(DelayLine& ring, int delaySamples, float g, float* x, int len) noexcept
    {
        if (delaySamples < len) {
            for (int i = 0; i < len; ++i)
                x[i] = stage(ring, delaySamples, x[i], g);
            return;
        }
        float z[kReverbSubBlock], v[kReverbSubBlock];
        readRun(ring, 0, delaySamples, z, len);
        for (int i = 0; i < len; ++i) {
            const float vi = x[i] + g * z[i];
            v[i] = flush(vi);
            x[i] = z[i] - g * vi;
        }
        writeRun(ring, v, len);
    }

    // process() over a run, in place: the four stages one after another.
    void processRun(float* x, float g, int len) noexcept
    {
        for (int k = 0; k < 4; ++k)
            stageRun(stages[k], delay[k], g, x, len);
    }
};

// The stereo pair of diffusers in front of a network, one delay table per side.
struct ReverbDiffuserPair {
    ReverbDiffuser left, right;

    void prepare(float rate, const float* leftMs, const float* rightMs)
    {
        left.prepare(rate, leftMs);
        right.prepare(rate, rightMs);
    }

    void reset() noexcept
    {
        left.reset();
        right.reset();
    }

    void process(float inL, float inR, float g, float& outL, float& outR) noexcept
    {
        outL = left.process(inL, g);
        outR = right.process(inR, g);
    }
};

//==============================================================================================
// N taps per side spread over maxMs with a slight bias towards the start, gains falling with
// the tap position and normalised to unit energy per side; about 30 % of the taps read the
// other channel. The owning unit sets the stretch of every tap and the tone corner (setShape).
template <int N>
struct ReverbEarly {
    DelayLine left, right;
    OnePole toneLeft, toneRight;
    float leftTap[N] = {}, rightTap[N] = {};
    float leftGain[N] = {}, rightGain[N] = {};
    bool leftCross[N] = {}, rightCross[N] = {};
    float sampleRate = 48000.0f;
    float sizeScale = 1.0f;

    void prepare(float rate, float maxMs, float maxScale, std::uint32_t seed)
    {
        sampleRate = rate;
        const float span = rate * maxMs * 0.001f;
        sizeRing(left, static_cast<int>(maxScale * span), -12, 20);
        sizeRing(right, static_cast<int>(maxScale * span), -12, 20);
        dsp::XorShift32 rng(seed);
        float sumL = 0.0f, sumR = 0.0f;
        for (int k = 0; k < N; ++k) {
            const float pL = (0.6f * uniformDraw(rng) + static_cast<float>(k) + 0.3f) / N;
            leftTap[k] = (std::pow(pL, 0.7f) * 0.96f + 0.04f) * span;
            const float pR = (0.6f * uniformDraw(rng) + static_cast<float>(k) + 0.3f) / N;
            rightTap[k] = (std::pow(pR, 0.7f) * 0.96f + 0.04f) * span;
            const float g = 1.0f / (1.0f + 2.5f * pL);
            leftGain[k] = signDraw(rng) * g;
            rightGain[k] = signDraw(rng) * g;
            leftCross[k] = uniformDraw(rng) < 0.3f;
            rightCross[k] = uniformDraw(rng) < 0.3f;
            sumL += leftGain[k] * leftGain[k];
            sumR += rightGain[k] * rightGain[k];
        }
        const float nL = 1.0f / std::sqrt(sumL), nR = 1.0f / std::sqrt(sumR);
        for (int k = 0; k < N; ++k) {
            leftGain[k] *= nL;
            rightGain[k] *= nR;
        }
        placeTaps();
        reset();
    }

    void reset() noexcept
    {
        left.clear();
        right.clear();
        toneLeft.reset();
        toneRight.reset();
    }

    void setTone(float hz) noexcept
    {
        setOnePole(toneLeft, sampleRate, hz);
        toneRight.G = toneLeft.G;
    }

    // The taps stretch by `stretch` (never below 0.05, so they never collapse onto the write
    // point) and the tone corner moves to `hz`.
    void setShape(float stretch, float hz) noexcept
    {
        sizeScale = std::max(stretch, 0.05f);
        setTone(hz);
        placeTaps();
    }

    void process(float inLeft, float inRight, float& outLeft, float& outRight) noexcept
    {
        left.write(inLeft);
        right.write(inRight);
        float sumL = 0.0f, sumR = 0.0f;
        for (int k = 0; k < N; ++k) {
            sumL += leftGain[k] * read(leftCross[k] ? right : left, leftWhole[k], leftFrac[k]);
            sumR += rightGain[k] * read(rightCross[k] ? left : right, rightWhole[k], rightFrac[k]);
        }
        outLeft = toneLeft.lowpass(sumL);
        outRight = toneRight.lowpass(sumR);
    }

private:
    // Each tap's DelayLine::linear split once per shape: its whole samples and its fraction.
    int leftWhole[N] = {}, rightWhole[N] = {};
    float leftFrac[N] = {}, rightFrac[N] = {};

    void placeTaps() noexcept
    {
        const auto place = [this](float d, int& whole, float& frac) {
            const float top = static_cast<float>(left.mask - 2);
            if (!(d >= 1.0f))
                d = 1.0f;
            if (d > top)
                d = top;
            whole = static_cast<int>(d);
            frac = d - static_cast<float>(whole);
        };
        for (int k = 0; k < N; ++k) {
            place(sizeScale * leftTap[k], leftWhole[k], leftFrac[k]);
            place(sizeScale * rightTap[k], rightWhole[k], rightFrac[k]);
        }
    }

    static float read(const DelayLine& ring, int whole, float frac) noexcept
    {
        const float y0 = ring.buffer[static_cast<std::size_t>((ring.writeIndex - whole) & ring.mask)];
        const float y1 = ring.buffer[static_cast<std::size_t>((ring.writeIndex - whole - 1) & ring.mask)];
        return y0 + frac * (y1 - y0);
    }
};

extern template struct ReverbEarly<16>;
extern template struct ReverbEarly<24>;

//==============================================================================================
// A stereo pre-delay whose length glides (0.08 s), read with linear interpolation; below one
// sample the input passes straight through.
struct ReverbPreDelay {
    DelayLine left, right;
    Smoother samples;

    void prepare(float rate, float maxSeconds)
    {
        sizeRing(left, static_cast<int>(maxSeconds * rate), -4, 12);
        sizeRing(right, static_cast<int>(maxSeconds * rate), -4, 12);
        samples.setTimeConstant(0.08f, rate);
    }

    void setMs(float ms, float rate, bool snap) noexcept { samples.setTarget(ms * 0.001f * rate, snap); }

    void reset() noexcept
    {
        left.clear();
        right.clear();
    }

    void process(float inLeft, float inRight, float& outLeft, float& outRight) noexcept
    {
        const float d = samples.next();
        left.write(inLeft);
        right.write(inRight);
        if (d < 1.0f) {
            outLeft = inLeft;
            outRight = inRight;
        } else {
            // Distance 1 is the sample just written, so d + 1 delays by exactly d.
            outLeft = left.linear(d + 1.0f);
            outRight = right.linear(d + 1.0f);
        }
    }

    // process() over a stretch of samples; a settled length is read once.
    void processBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
    {
        if (!samples.settled()) {
            for (int i = 0; i < n; ++i)
                process(inLeft[i], inRight[i], outLeft[i], outRight[i]);
            return;
        }
        const float d = samples.current;
        // DelayLine::linear(d + 1) split once; every read comes after its own sample's write,
        // so a run is written first and then read back at the same places.
        float r = d + 1.0f;
        const float top = static_cast<float>(left.mask - 2);
        if (!(r >= 1.0f))
            r = 1.0f;
        if (r > top)
            r = top;
        const int whole = static_cast<int>(r);
        const float frac = r - static_cast<float>(whole);
        for (int done = 0; done < n; done += kReverbSubBlock) {
            const int len = std::min(kReverbSubBlock, n - done);
            writeRun(left, inLeft + done, len);
            writeRun(right, inRight + done, len);
            if (d < 1.0f) {
                std::copy_n(inLeft + done, len, outLeft + done);
                std::copy_n(inRight + done, len, outRight + done);
                continue;
            }
            lerpRun(left, whole, frac, outLeft + done, len);
            lerpRun(right, whole, frac, outRight + done, len);
        }
    }

private:
    static void lerpRun(const DelayLine& ring, int whole, float frac, float* out, int len) noexcept
    {
        float y0[kReverbSubBlock], y1[kReverbSubBlock];
        readRun(ring, 1 - len, whole, y0, len);
        readRun(ring, 1 - len, whole + 1, y1, len);
        for (int i = 0; i < len; ++i)
            out[i] = y0[i] + frac * (y1[i] - y0[i]);
    }
};

//==============================================================================================
// The wet pair's low cut and high cut (state-variable sections, Q 0.6), its width and the
// dry/wet mix, written over the dry pair in place. A low cut at or below 20.5 Hz and a high cut
// at or above min(0.45 rate, 19900) Hz switch their filter pair off.
struct ReverbOutput {
    static constexpr float kDamping = 1.6666666f;

    SvfSection highpassL, highpassR, lowpassL, lowpassR;
    Smoother lowCut, highCut, dry, wet, width;
    bool lowCutActive = false;
    bool highCutActive = false;
    float sampleRate = 48000.0f;

    // Smoothing: cutoffs 0.05 s; dry, wet and width 0.03 s.
    void prepare(float rate) noexcept;
    void setFilters(float lowCutHz, float highCutHz, bool snap) noexcept;
    void setMix(float mixPercent, bool snap, float wetScale = 1.0f) noexcept;
    // Once per sub-block: glides the cutoffs by `samples` steps and redesigns while they move.
    void control(int samples) noexcept;
    void reset() noexcept;

    void process(float& left, float& right, float wetLeft, float wetRight) noexcept
    {
        float a = wetLeft, b = wetRight;
        if (lowCutActive) {
            a = highpassL.process(a);
            b = highpassR.process(b);
        }
        if (highCutActive) {
            a = lowpassL.process(a);
            b = lowpassR.process(b);
        }
        const float w = width.next();
        const float d = dry.next();
        const float g = wet.next();
        const float mid = 0.5f * (a + b);
        const float side = 0.5f * (a - b) * w;
        left = left * d + (mid + side) * g;
        right = right * d + (mid - side) * g;
    }

    // process() over a stretch of samples; settled width and gains are read once.
    void processBlock(float* left, float* right, const float* wetLeft, const float* wetRight, int n) noexcept
    {
        if (!(width.settled() && dry.settled() && wet.settled())) {
            for (int i = 0; i < n; ++i)
                process(left[i], right[i], wetLeft[i], wetRight[i]);
            return;
        }
        const float w = width.current, d = dry.current, g = wet.current;
        for (int i = 0; i < n; ++i) {
            float a = wetLeft[i], b = wetRight[i];
            if (lowCutActive) {
                a = highpassL.process(a);
                b = highpassR.process(b);
            }
            if (highCutActive) {
                a = lowpassL.process(a);
                b = lowpassR.process(b);
            }
            const float mid = 0.5f * (a + b);
            const float side = 0.5f * (a - b) * w;
            left[i] = left[i] * d + (mid + side) * g;
            right[i] = right[i] * d + (mid - side) * g;
        }
    }

private:
    void design() noexcept;
};

// runReverbBlock with `chunk(start, len)` taking each whole sub-block at once, for units that
// run their stages one after another over the sub-block.
template <class Unit, class Control, class Chunk>
inline void runReverbChunks(Unit& unit, ReverbOutput& output, float* left, float* right, int n, Control&& control,
                            Chunk&& chunk) noexcept
{
    if (dsp::silenceNonFinite(left, right, n))
        unit.reset();
    for (int start = 0; start < n; start += kReverbSubBlock) {
        const int len = std::min(kReverbSubBlock, n - start);
        control(len);
        output.control(len);
        chunk(start, len);
    }
    if (dsp::silenceNonFinite(left, right, n))
        unit.reset();
}

// The block frame every reverb shares: a non-finite input or output resets the unit (its own
// reset()), and the block runs in sub-blocks of kReverbSubBlock samples. Per sub-block
// `control(len)` moves the unit's controls, then the output stage glides its filters; then
// `sample(i)` runs once per sample index of the sub-block.
template <class Unit, class Control, class Sample>
inline void runReverbBlock(Unit& unit, ReverbOutput& output, float* left, float* right, int n, Control&& control,
                           Sample&& sample) noexcept
{
    if (dsp::silenceNonFinite(left, right, n))
        unit.reset();
    for (int start = 0; start < n; start += kReverbSubBlock) {
        const int len = std::min(kReverbSubBlock, n - start);
        control(len);
        output.control(len);
        for (int i = start; i < start + len; ++i)
            sample(i);
    }
    if (dsp::silenceNonFinite(left, right, n))
        unit.reset();
}

} // namespace orrery::fx::detail
