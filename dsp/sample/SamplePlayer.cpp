/*
 * Reads one recorded zone at a fractional position and adds it, pitch-shifted, into stereo
 * buffers. start picks the zone and sets what the blocks depend on: loop bounds, crossfade length,
 * corr, read position and start fade; until it has succeeded, render adds nothing. render turns
 * the frequency into a step per output sample and hands over to one of four renderBlock variants,
 * which carry pos and fadeGain from block to block. Samples come from interpolate, or from
 * crossfade near a loop's seam; both exist in an SSE2 and a scalar form that have to stay in step.
 */
#include "dsp/sample/SamplePlayer.h"

#include "dsp/XorShift32.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orrery::dsp {

namespace {

// Limits of the step through the zone per output sample. The lower one is above zero, so a
// one-shot keeps moving toward its end and renderBlock can divide by the step.
constexpr double kMinIncrement = 1.0 / 1024.0;
constexpr double kMaxIncrement = 64.0;
constexpr std::int64_t kMinZoneSamples = 4;
constexpr std::int64_t kMinAutoLoop = 16;     // a zone loop must be longer than this
constexpr std::int64_t kMinLoop = 4;          // shorter active loops play as one-shots
// Shorter crossfades skip the correlation measurement in start; corr stays 0 and they use the
// constant-power curve.
constexpr std::int64_t kMinCorrelationFade = 9;
constexpr int kCorrelationPoints = 256;
constexpr std::uint32_t kZeroSeedReplacement = 0x2545F491u;
constexpr double kStartFadeSeconds = 0.0015;
constexpr double kEndFadeSeconds = 0.002;
// Keeps the start point below the last sample, where a forward one-shot would finish before
// playing anything.
constexpr float kMaxStart = 0.999f;

float finiteOr(float x, float fallback) noexcept { return std::isfinite(x) ? x : fallback; }

// Frequency at which the zone plays at its recorded speed: rootNote 60 with 0 cents gives 440 *
// 2^(-9/12), about 261.6 Hz. Extreme imported values can make it infinite or zero, which start
// rejects.
double rootFrequency(const SampleZone& z) noexcept
{
    return 440.0 * std::exp2((static_cast<double>(z.rootNote) + static_cast<double>(z.fineCents) * 0.01 - 69.0) / 12.0);
}

struct Tap {
    std::int64_t i;   // floor of the position
    float u;          // fraction
};

inline Tap tapOf(double pos) noexcept
{
    // floor without a library call (x86-64 has no rounding instruction before SSE4.1).
    auto i = static_cast<std::int64_t>(pos);
    // The cast truncates toward zero, one too high for a negative fraction: -0.25 gives 0,
    // corrected here to -1 with u = 0.75.
    if (static_cast<double>(i) > pos)
        --i;
    return { i, static_cast<float>(pos - static_cast<double>(i)) };
}

// Non-finite sample data (a damaged import) plays as silence.
inline float sane(float x) noexcept { return std::isfinite(x) ? x : 0.0f; }

inline std::int64_t clampIndex(std::int64_t i, std::int64_t last) noexcept { return std::clamp<std::int64_t>(i, 0, last); }

#if defined(__SSE2__)

// Four interpolations in the lanes of one register: the same Catmull-Rom operations, lane by lane,
// as the scalar form below, so both give the same samples.
inline __m128 loadTaps(const float* x, std::int64_t n, std::int64_t i) noexcept
{
    // The unaligned load reads i - 1 to i + 2, so all four must lie inside the zone. Otherwise
    // each index is clamped and the edge sample repeats: with n = 1000 and i = 998 the taps are
    // 997, 998, 999, 999.
    if (i >= 1 && i + 2 < n)
        return _mm_loadu_ps(x + i - 1);
    const std::int64_t last = n - 1;
    return _mm_setr_ps(x[clampIndex(i - 1, last)], x[clampIndex(i, last)], x[clampIndex(i + 1, last)],
                       x[clampIndex(i + 2, last)]);
}

// Evaluates c3 u^3 + c2 u^2 + c1 u + y1. The slope is (y2 - y0) / 2 at y1 and (y3 - y1) / 2 at y2,
// so neighbouring segments join without a kink. Rounding depends on the order of the additions, so
// change it only together with the scalar form.
inline __m128 cubic(__m128 y0, __m128 y1, __m128 y2, __m128 y3, __m128 u) noexcept
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 c1 = _mm_mul_ps(half, _mm_sub_ps(y2, y0));
    const __m128 w = _mm_sub_ps(y1, y2);
    const __m128 c3 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(half, _mm_sub_ps(y3, y1)), w), _mm_add_ps(w, c1));
    // The xor with -0.0 flips each lane's sign bit, which negates the sum.
    const __m128 c2 = _mm_xor_ps(_mm_add_ps(_mm_add_ps(w, c1), c3), _mm_set1_ps(-0.0f));
    return _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(c3, u), c2), u), c1), u), y1);
}

// Non-finite sample data (a damaged import) plays as silence.
inline __m128 sane(__m128 v) noexcept
{
    // Clearing the sign bit gives the absolute value. The comparison is false for infinity and
    // NaN, so their mask is zero and the lane becomes 0.
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    return _mm_and_ps(v, _mm_cmple_ps(magnitude, _mm_set1_ps(std::numeric_limits<float>::max())));
}

// 1 / sqrt(x) for x > 0, without the errno check std::sqrt carries.
inline float invSqrt(float x) noexcept
{
    const __m128 v = _mm_set_ss(x);
    return _mm_cvtss_f32(_mm_div_ss(_mm_set_ss(1.0f), _mm_sqrt_ss(v)));
}

// Left and right at one position.
inline void interpolate(const float* l, const float* r, std::int64_t n, double pos, float& outL, float& outR) noexcept
{
    const Tap t = tapOf(pos);
    const __m128 a = loadTaps(l, n, t.i);
    const __m128 b = loadTaps(r, n, t.i);
    const __m128 lo = _mm_unpacklo_ps(a, b);   // l0 r0 l1 r1
    const __m128 hi = _mm_unpackhi_ps(a, b);   // l2 r2 l3 r3
    alignas(16) float v[4];
    // movehl brings the second and fourth taps down into the two low lanes. The upper lanes hold
    // leftovers and are ignored.
    _mm_store_ps(v, sane(cubic(lo, _mm_movehl_ps(lo, lo), hi, _mm_movehl_ps(hi, hi), _mm_set1_ps(t.u))));
    outL = v[0];
    outR = v[1];
}

// Left and right at a position blended with its crossfade partner, a whole loop length away (the
// same fraction, offset index): gain g for the position, gp for the partner.
inline void crossfade(const float* l, const float* r, std::int64_t n, double pos, std::int64_t offset, float g,
                      float gp, float& outL, float& outR) noexcept
{
    const Tap t = tapOf(pos);
    __m128 y0 = loadTaps(l, n, t.i);
    __m128 y1 = loadTaps(r, n, t.i);
    __m128 y2 = loadTaps(l, n, t.i + offset);
    __m128 y3 = loadTaps(r, n, t.i + offset);
    // After the transpose each register holds one tap number for left, right, partner left and
    // partner right, so a single cubic call serves all four.
    _MM_TRANSPOSE4_PS(y0, y1, y2, y3);
    __m128 v = sane(cubic(y0, y1, y2, y3, _mm_set1_ps(t.u)));   // L R Lp Rp
    v = _mm_mul_ps(v, _mm_setr_ps(g, g, gp, gp));
    v = _mm_add_ps(v, _mm_movehl_ps(v, v));
    outL = _mm_cvtss_f32(v);
    outR = _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}

#else

// Catmull-Rom through y1..y2 at u in [0, 1); exactly y1 at u = 0.
inline float cubic(float y0, float y1, float y2, float y3, float u) noexcept
{
    const float c1 = 0.5f * (y2 - y0);
    const float w = y1 - y2;
    const float c3 = 0.5f * (y3 - y1) + w + (w + c1);
    const float c2 = -(w + c1 + c3);
    return ((c3 * u + c2) * u + c1) * u + y1;
}


inline float invSqrt(float x) noexcept { return 1.0f / std::sqrt(x); }

// The four points around index i, clamped to the zone near its ends.
inline void taps(const float* x, std::int64_t n, std::int64_t i, float y[4]) noexcept
{
    const bool inside = i >= 1 && i + 2 < n;
    const std::int64_t last = n - 1;
    for (std::int64_t k = 0; k < 4; ++k)
        y[k] = x[inside ? i - 1 + k : clampIndex(i - 1 + k, last)];
}

inline void interpolate(const float* l, const float* r, std::int64_t n, double pos, float& outL, float& outR) noexcept
{
    const Tap t = tapOf(pos);
    float a[4], b[4];
    taps(l, n, t.i, a);
    taps(r, n, t.i, b);
    outL = sane(cubic(a[0], a[1], a[2], a[3], t.u));
    outR = sane(cubic(b[0], b[1], b[2], b[3], t.u));
}

inline void crossfade(const float* l, const float* r, std::int64_t n, double pos, std::int64_t offset, float g,
                      float gp, float& outL, float& outR) noexcept
{
    const Tap t = tapOf(pos);
    float a[4], b[4], c[4], d[4];
    taps(l, n, t.i, a);
    taps(r, n, t.i, b);
    taps(l, n, t.i + offset, c);
    taps(r, n, t.i + offset, d);
    // Each value is made finite before its gain is applied, so a damaged sample in one region does
    // not silence the other.
    outL = sane(cubic(a[0], a[1], a[2], a[3], t.u)) * g + sane(cubic(c[0], c[1], c[2], c[3], t.u)) * gp;
    outR = sane(cubic(b[0], b[1], b[2], b[3], t.u)) * g + sane(cubic(d[0], d[1], d[2], d[3], t.u)) * gp;
}

#endif

} // namespace

void SamplePlayer::start(const SoundSource* source, int note, int velocity, const SamplePlayParams& params,
                         std::uint32_t seed) noexcept
{
    // Idle state first: every early return below leaves a player that render skips. done is
    // cleared only as the last step.
    done = true;
    lastGain = -1.0f;
    zone = nullptr;
    length = 0;
    if (source == nullptr)
        return;

    const SampleZone* z = source->findZone(note, velocity, params.timbreShift);
    if (z == nullptr)
        return;
    std::int64_t count = static_cast<std::int64_t>(z->left.size());
    if (!z->right.empty())
        count = std::min(count, static_cast<std::int64_t>(z->right.size()));
    const double rootHz = rootFrequency(*z);
    // These checks guard later arithmetic: four samples give the loop clamps room, and positive
    // finite rates and root keep the step calculation in render meaningful.
    const bool usable = count >= kMinZoneSamples && std::isfinite(z->sampleRate) && z->sampleRate > 0.0
                     && std::isfinite(rootHz) && rootHz > 0.0 && std::isfinite(sampleRate) && sampleRate > 0.0;
    if (!usable)
        return;
    zone = z;
    length = count;

    reverse = params.reverse;
    const float xf = std::clamp(finiteOr(params.loopXfade, 0.0f), 0.0f, 1.0f);
    loop = false;
    xfade = 0;
    loopStart = 0;
    loopEnd = 0;

    // A whole-zone loop takes its crossfade material from the zone itself, so the loop shrinks by
    // xfade at one end. With 1000 samples and loopXfade 0.5, xfade is 250 and the forward loop
    // runs from 250 to 1000, fading against 0 to 250.
    if (params.loopMode == SamplePlayParams::kLoopWhole) {
        loop = true;
        xfade = static_cast<std::int64_t>(xf * 0.5f * static_cast<float>(count));
        loopStart = reverse ? 0 : xfade;
        loopEnd = reverse ? count - xfade : count;
    } else if (params.loopMode == SamplePlayParams::kLoopAuto && z->loop && z->loopEnd > z->loopStart
               && static_cast<std::uint64_t>(z->loopEnd) - static_cast<std::uint64_t>(z->loopStart)
                      > static_cast<std::uint64_t>(kMinAutoLoop)) {
        // The zone's loop, pulled inside the data; the crossfade needs as much material outside
        // the loop (before it, or after it in reverse) as it is long.
        loop = true;
        loopStart = std::clamp<std::int64_t>(z->loopStart, 0, count - 2);
        loopEnd = std::max(loopStart + 2, std::min(z->loopEnd, count));
        // room can be -1 in reverse when the loop ends at the last sample, hence the max with 0
        // below. Example forward: loop 200 to 600 with loopXfade 0.25 wants 100 samples, and 200
        // lie before the loop, so xfade is 100.
        const std::int64_t room = reverse ? count - 1 - loopEnd : loopStart;
        const auto want = static_cast<std::int64_t>(xf * static_cast<float>(loopEnd - loopStart));
        xfade = std::max<std::int64_t>(0, std::min(room, want));
    }
    if (loop && loopEnd - loopStart < kMinLoop)
        loop = false;

    // Compares the two regions that will be blended at the seam, at up to 256 evenly spread
    // points: a fade of 1024 samples is read at every fourth. The partner index must match the
    // offset renderBlock passes to crossfade.
    corr = 0.0f;
    if (loop && xfade >= kMinCorrelationFade) {
        const std::int64_t len = loopEnd - loopStart;
        const float* l = z->left.data();
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (int m = 0; m < kCorrelationPoints; ++m) {
            const std::int64_t s = m * xfade / kCorrelationPoints;
            const std::int64_t ia = reverse ? loopStart + s : loopEnd - xfade + s;
            const std::int64_t ib = reverse ? ia + len : ia - len;
            if (ia < 0 || ia >= count || ib < 0 || ib >= count)
                continue;
            const double a = sane(l[ia]);
            const double b = sane(l[ib]);
            ab += a * b;
            aa += a * a;
            bb += b * b;
        }
        // The tiny constant avoids 0 / 0 for silent regions, which then give 0. Opposed regions
        // count as unrelated, since negative values clamp to 0.
        const double c = ab / std::sqrt(aa * bb + 1e-20);
        corr = static_cast<float>(std::isfinite(c) ? std::clamp(c, 0.0, 1.0) : 0.0);
    }

    // An xorshift generator with a zero state would produce nothing but zeros, so a zero seed is
    // replaced.
    XorShift32 rng(seed != 0 ? seed : kZeroSeedReplacement);
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so r stays below 1.
    const float r = static_cast<float>(rng.next() >> 8) * (1.0f / 16777216.0f);
    const float startFrac = std::clamp(finiteOr(params.start, 0.0f), 0.0f, 1.0f);
    const float randomFrac = std::clamp(finiteOr(params.startRandom, 0.0f), 0.0f, 1.0f);
    const double p = std::min(startFrac + r * randomFrac, kMaxStart);
    const auto last = static_cast<double>(count - 1);

    if (!reverse) {
        pos = p * last;
        // A start beyond the loop's end is folded back into it: with a loop from 200 to 600,
        // position 750 becomes 200 + fmod(550, 400) = 350. A start before the loop plays up to it
        // first.
        if (loop && pos >= static_cast<double>(loopEnd)) {
            const auto ls = static_cast<double>(loopStart);
            pos = ls + std::fmod(pos - ls, static_cast<double>(loopEnd - loopStart));
        }
        fadeGain = pos > 0.5 ? 0.0f : 1.0f;   // a start at the very beginning needs no fade-in
    } else {
        pos = last - p * last;
        // In reverse the loop is entered from above, so a start below it moves to its first
        // sample.
        if (loop && pos < static_cast<double>(loopStart))
            pos = static_cast<double>(loopStart);
        fadeGain = 0.0f;
    }
    fadeInc = static_cast<float>(1.0 / std::max(sampleRate * kStartFadeSeconds, 1.0));
    done = false;
}

// Direction and looping are template parameters, so these choices cost nothing per sample. g is
// the gain of the first sample and dg its change per sample; inc and fadeLen must be above zero.
template <bool Reverse, bool Looping>
void SamplePlayer::renderBlock(float* left, float* right, int count, double inc, double fadeLen, float g,
                               float dg) noexcept
{
    const float* l = zone->left.data();
    const float* r = zone->right.empty() ? l : zone->right.data();   // a mono zone reads left for both
    const std::int64_t n = length;
    const double step = Reverse ? -inc : inc;
    const auto ls = static_cast<double>(loopStart);
    const auto le = static_cast<double>(loopEnd);
    const double len = le - ls;
    const std::int64_t loopLen = loopEnd - loopStart;
    const auto fadeSpan = static_cast<double>(xfade);
    // Where blending begins: the last xfade samples before the wrap, at the loop's top going
    // forward and at its bottom in reverse.
    const double fadeFrom = Reverse ? ls + fadeSpan : le - fadeSpan;   // crossfade region edge
    const float invFade = xfade > 0 ? 1.0f / static_cast<float>(xfade) : 0.0f;
    const auto endPos = static_cast<double>(n - 1);
    const double fadeLenSrc = fadeLen * inc;   // the end fade, in zone samples
    const float invFadeLen = static_cast<float>(1.0 / fadeLen);

    double p = pos;
    float fade = fadeGain;
    for (int k = 0; k < count; ++k) {
        if constexpr (Looping) {
            // floor and ceil handle steps that pass a short loop several times over: loop 200 to
            // 600 and p = 1300 gives floor(1100 / 400) = 2, so p becomes 500.
            if (!Reverse && p >= le)
                p -= len * std::floor((p - ls) / len);
            else if (Reverse && p < ls)
                p += len * std::ceil((ls - p) / len);
        } else {
            // Ends the note mid-block. The rest of the buffers keeps what other sources added,
            // since nothing is written after the break.
            if ((!Reverse && p >= endPos) || (Reverse && p <= 0.0)) {
                done = true;
                break;
            }
        }

        float vl, vr;
        float sampleGain = g;
        if constexpr (Looping) {
            if (xfade > 0 && (Reverse ? p < fadeFrom : p >= fadeFrom)) {
                const double d = Reverse ? fadeFrom - p : p - fadeFrom;
                const float z = std::min(static_cast<float>(d) * invFade, 1.0f);
                const float a = 1.0f - z;
                // Linear for corr 1, constant power for corr 0.
                const float norm = invSqrt(std::max(a * a + z * z + 2.0f * corr * a * z, 1e-6f));
                // At z = 1 only the partner is heard, and it sits exactly where p lands after the
                // wrap, so the jump makes no step. Halfway, a = z = 0.5: corr 1 gives gains of
                // 0.5, corr 0 gives about 0.707.
                crossfade(l, r, n, p, Reverse ? loopLen : -loopLen, a * norm, z * norm, vl, vr);
            } else {
                interpolate(l, r, n, p, vl, vr);
            }
        } else {
            interpolate(l, r, n, p, vl, vr);
            // Fades by the output samples left, whatever the pitch: at 48000 Hz fadeLen is 96, so
            // 48 samples before the end the gain is halved. Loops never reach this branch.
            const double remainingSrc = Reverse ? p : endPos - p;
            if (remainingSrc < fadeLenSrc)
                sampleGain = g * static_cast<float>(remainingSrc / inc) * invFadeLen;
        }

        if (fade < 1.0f) {
            sampleGain *= fade;
            fade = std::min(fade + fadeInc, 1.0f);
        }

        left[k] += vl * sampleGain;
        right[k] += vr * sampleGain;
        p += step;
        g += dg;
    }
    pos = p;
    fadeGain = fade;
}

// A non-finite gain counts as 0 and an unusable frequency as the zone's root, so neither gets into
// pos or the buffers.
void SamplePlayer::render(float* left, float* right, int count, double frequency, float gain) noexcept
{
    if (done || count < 1 || zone == nullptr || left == nullptr || right == nullptr)
        return;
    if (!std::isfinite(gain))
        gain = 0.0f;

    const double rootHz = rootFrequency(*zone);
    const double f = frequency > 0.0 && std::isfinite(frequency) ? frequency : rootHz;
    // Zone samples per output sample. A 44100 Hz zone played an octave above its root at 48000 Hz
    // steps by 44100 * 2 / 48000 = 1.8375.
    double inc = zone->sampleRate * (f / rootHz) / sampleRate;
    inc = inc >= kMinIncrement ? std::min(inc, kMaxIncrement) : kMinIncrement;   // NaN too
    const double fadeLen = std::max(sampleRate * kEndFadeSeconds, 1.0);

    // The first block starts directly at its gain. Later ones glide, and the last sample stops one
    // dg short of the target because the next block begins on it.
    const float g0 = lastGain < 0.0f ? gain : lastGain;
    const float dg = (gain - g0) / static_cast<float>(count);

    if (reverse)
        loop ? renderBlock<true, true>(left, right, count, inc, fadeLen, g0, dg)
             : renderBlock<true, false>(left, right, count, inc, fadeLen, g0, dg);
    else
        loop ? renderBlock<false, true>(left, right, count, inc, fadeLen, g0, dg)
             : renderBlock<false, false>(left, right, count, inc, fadeLen, g0, dg);
    lastGain = gain;
}

} // namespace orrery::dsp
