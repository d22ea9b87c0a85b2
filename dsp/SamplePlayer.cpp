/*
 * Plays one zone of a sound source, forwards or backwards, looped or once, adding it to a stereo
 * buffer. start() chooses the zone and settles direction, loop, crossfade and first position;
 * render() turns a frequency into a read step and hands each block to the renderBlock variant that
 * fits. Position, fade-in and last gain carry over between blocks. sampleRate must be set before
 * start(), and the zone must outlive playback because only a pointer to it is kept.
 */
#include "dsp/SamplePlayer.h"

#include "dsp/XorShift32.h"

#include <algorithm>
#include <cmath>

namespace orrery::dsp {

namespace {

constexpr double kMinIncrement = 1.0 / 1024.0;
constexpr double kMaxIncrement = 64.0;
constexpr std::int64_t kMinZoneSamples = 4;
constexpr std::int64_t kMinAutoLoop = 16;     // a zone loop must be longer than this
constexpr std::int64_t kMinLoop = 4;          // shorter active loops play as one-shots
constexpr std::int64_t kMinCorrelationFade = 9;
constexpr int kCorrelationPoints = 256;
constexpr std::uint32_t kZeroSeedReplacement = 0x2545F491u;
constexpr double kStartFadeSeconds = 0.0015;
constexpr double kEndFadeSeconds = 0.002;
constexpr float kMaxStart = 0.999f;

float finiteOr(float x, float fallback) noexcept { return std::isfinite(x) ? x : fallback; }

double rootFrequency(const SampleZone& z) noexcept
{
    // Note 69 is 440 Hz, so rootNote 57 with 0 cents gives 440 * 2^(-12/12) = 220 Hz.
    return 440.0 * std::exp2((static_cast<double>(z.rootNote) + static_cast<double>(z.fineCents) * 0.01 - 69.0) / 12.0);
}

// Catmull-Rom through y1..y2 at u in [0, 1); exactly y1 at u = 0.
inline float cubic(float y0, float y1, float y2, float y3, float u) noexcept
{
    const float c1 = 0.5f * (y2 - y0);
    const float w = y1 - y2;
    const float c3 = 0.5f * (y3 - y1) + w + (w + c1);
    // Chosen so that the polynomial reaches y2 at u = 1 (c1 + c2 + c3 = -w), which makes
    // neighbouring segments join without a step.
    const float c2 = -(w + c1 + c3);
    return ((c3 * u + c2) * u + c1) * u + y1;
}

// Non-finite sample data (a damaged import) plays as silence.
inline float sane(float x) noexcept { return std::isfinite(x) ? x : 0.0f; }

template <bool Stereo>
inline void interpolate(const float* l, const float* r, std::int64_t count, double pos, float& outL,
                        float& outR) noexcept
{
    const double fi = std::floor(pos);
    const auto i = static_cast<std::int64_t>(fi);
    const float u = static_cast<float>(pos - fi);
    std::int64_t i0 = i - 1, i1 = i, i2 = i + 1, i3 = i + 2;
    // Only positions near either end pay for clamping, which repeats the edge sample: pos 0.25
    // reads indices 0, 0, 1, 2.
    if (i <= 0 || i + 2 >= count) {
        const std::int64_t last = count - 1;
        i0 = std::clamp<std::int64_t>(i0, 0, last);
        i1 = std::clamp<std::int64_t>(i1, 0, last);
        i2 = std::clamp<std::int64_t>(i2, 0, last);
        i3 = std::clamp<std::int64_t>(i3, 0, last);
    }
    // The check comes after the interpolation, so one bad sample among the four mutes the whole
    // output value.
    outL = sane(cubic(l[i0], l[i1], l[i2], l[i3], u));
    if constexpr (Stereo)
        outR = sane(cubic(r[i0], r[i1], r[i2], r[i3], u));
    else
        outR = outL;
}

} // namespace

void SamplePlayer::start(const SoundSource* source, int note, int velocity, const SamplePlayParams& params,
                         std::uint32_t seed) noexcept
{
    // Set first, so that each early return below leaves a player that renders nothing.
    done = true;
    // A negative value marks that no block has been rendered yet; render() then starts at its
    // target gain instead of gliding to it.
    lastGain = -1.0f;
    zone = nullptr;
    length = 0;
    if (source == nullptr)
        return;

    const SampleZone* z = source->findZone(note, velocity, params.timbreShift);
    if (z == nullptr)
        return;
    std::int64_t count = static_cast<std::int64_t>(z->left.size());
    // The shorter channel sets the length, so one index is valid in both.
    if (!z->right.empty())
        count = std::min(count, static_cast<std::int64_t>(z->right.size()));
    const double rootHz = rootFrequency(*z);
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

    if (params.loopMode == SamplePlayParams::kLoopWhole) {
        loop = true;
        // The crossfade takes up to half the sample, and the loop leaves that stretch out to use
        // it as blend material. With 48000 samples and loopXfade 0.5, xfade is 12000 and the loop
        // runs from 12000 to 48000, or from 0 to 36000 in reverse.
        xfade = static_cast<std::int64_t>(xf * 0.5f * static_cast<float>(count));
        loopStart = reverse ? 0 : xfade;
        loopEnd = reverse ? count - xfade : count;
    } else if (params.loopMode == SamplePlayParams::kLoopAuto && z->loop && z->loopEnd > z->loopStart
               && static_cast<std::uint64_t>(z->loopEnd) - static_cast<std::uint64_t>(z->loopStart)
                      > static_cast<std::uint64_t>(kMinAutoLoop)) {
        // The zone's loop, pulled inside the data; the crossfade needs as much material outside
        // the loop (before it, or after it in reverse) as it is long.
        loop = true;
        // The clamps keep at least two samples between the loop points whatever the zone says; a
        // loop that ends up shorter than kMinLoop is dropped below.
        loopStart = std::clamp<std::int64_t>(z->loopStart, 0, count - 2);
        loopEnd = std::max(loopStart + 2, std::min(z->loopEnd, count));
        const std::int64_t room = reverse ? count - 1 - loopEnd : loopStart;
        const auto want = static_cast<std::int64_t>(xf * static_cast<float>(loopEnd - loopStart));
        // A loop from 1000 to 5000 with loopXfade 0.5 wants 2000 samples, but forwards only 1000
        // lie before it, so xfade is 1000. In reverse, a loop ending at count gives a room of -1,
        // which becomes 0.
        xfade = std::max<std::int64_t>(0, std::min(room, want));
    }
    if (loop && loopEnd - loopStart < kMinLoop)
        loop = false;

    corr = 0.0f;
    // Measures how alike the two stretches to be blended are, on up to 256 points of the left
    // channel. The index pairs must match those renderBlock crossfades. Shorter fades keep corr at
    // 0, which gives an equal-power blend.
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
        // The tiny term avoids a division by zero when both stretches are silent. Opposed
        // material, with a negative correlation, counts as uncorrelated.
        const double c = ab / std::sqrt(aa * bb + 1e-20);
        corr = static_cast<float>(std::isfinite(c) ? std::clamp(c, 0.0, 1.0) : 0.0);
    }

    XorShift32 rng(seed != 0 ? seed : kZeroSeedReplacement);
    // The top 24 bits fit a float exactly, so r stays below 1, and the same seed repeats the same
    // random offset.
    const float r = static_cast<float>(rng.next() >> 8) * (1.0f / 16777216.0f);
    const float startFrac = std::clamp(finiteOr(params.start, 0.0f), 0.0f, 1.0f);
    const float randomFrac = std::clamp(finiteOr(params.startRandom, 0.0f), 0.0f, 1.0f);
    const double p = std::min(startFrac + r * randomFrac, kMaxStart);
    const auto last = static_cast<double>(count - 1);

    if (!reverse) {
        pos = p * last;
        // A start beyond the loop is folded back into it: with a loop from 1000 to 5000, position
        // 6500 becomes 1000 + 5500 mod 4000 = 2500.
        if (loop && pos >= static_cast<double>(loopEnd)) {
            const auto ls = static_cast<double>(loopStart);
            pos = ls + std::fmod(pos - ls, static_cast<double>(loopEnd - loopStart));
        }
        fadeGain = pos > 0.5 ? 0.0f : 1.0f;   // a start at the very beginning needs no fade-in
    } else {
        // Start offsets count from the end in reverse. A start above loopEnd is left alone and
        // plays down into the loop.
        pos = last - p * last;
        if (loop && pos < static_cast<double>(loopStart))
            pos = static_cast<double>(loopStart);
        fadeGain = 0.0f;
    }
    // At 48 kHz the fade-in takes 72 output samples, whatever the pitch.
    fadeInc = static_cast<float>(1.0 / std::max(sampleRate * kStartFadeSeconds, 1.0));
    done = false;
}

// Adds one block to the buffers, with direction, looping and channel count fixed at compile time.
// It works on local copies of position and fade and writes them back at the end; in the one-shot
// variants it sets done when the data runs out.
template <bool Stereo, bool Reverse, bool Looping>
void SamplePlayer::renderBlock(float* left, float* right, int count, double inc, double fadeLen, float g,
                               float dg) noexcept
{
    const float* l = zone->left.data();
    const float* r = Stereo ? zone->right.data() : l;
    const std::int64_t n = length;
    const double step = Reverse ? -inc : inc;
    const auto ls = static_cast<double>(loopStart);
    const auto le = static_cast<double>(loopEnd);
    const double len = le - ls;
    const auto fadeSpan = static_cast<double>(xfade);
    const double fadeFrom = Reverse ? ls + fadeSpan : le - fadeSpan;   // crossfade region edge
    const float invFade = xfade > 0 ? 1.0f / static_cast<float>(xfade) : 0.0f;
    const auto endPos = static_cast<double>(n - 1);
    // The fade lasts a fixed output time, so it covers more zone samples at higher pitch: 96
    // output samples at inc 2 span 192.
    const double fadeLenSrc = fadeLen * inc;   // the end fade, in zone samples
    const float invFadeLen = static_cast<float>(1.0 / fadeLen);

    double p = pos;
    float fade = fadeGain;
    for (int k = 0; k < count; ++k) {
        if constexpr (Looping) {
            if (!Reverse && p >= le)
                p -= len * std::floor((p - ls) / len);
            else if (Reverse && p < ls)
                p += len * std::ceil((ls - p) / len);
        } else {
            // Breaking off leaves the rest of the buffer as it was.
            if ((!Reverse && p >= endPos) || (Reverse && p <= 0.0)) {
                done = true;
                break;
            }
        }

        float vl, vr;
        interpolate<Stereo>(l, r, n, p, vl, vr);

        float sampleGain = g;
        if constexpr (Looping) {
            // Over the last xfade samples before the wrap, the material one loop length away fades
            // in. By the wrap it has taken over fully, and the wrap jumps to just that position,
            // so playback continues without a seam.
            if (xfade > 0 && (Reverse ? p < fadeFrom : p >= fadeFrom)) {
                const double d = Reverse ? fadeFrom - p : p - fadeFrom;
                const float z = std::min(static_cast<float>(d) * invFade, 1.0f);
                const float a = 1.0f - z;
                float pl, pr;
                interpolate<Stereo>(l, r, n, Reverse ? p + len : p - len, pl, pr);
                // Keeps the level even through the blend. At the midpoint identical stretches
                // (corr 1) get a factor of 1, while unrelated ones (corr 0) get 1 / sqrt(0.5),
                // about 1.41.
                const float norm = 1.0f / std::sqrt(std::max(a * a + z * z + 2.0f * corr * a * z, 1e-6f));
                vl = (a * vl + z * pl) * norm;
                vr = (a * vr + z * pr) * norm;
            }
        } else {
            const double remainingSrc = Reverse ? p : endPos - p;
            // Dividing by inc turns the remaining zone samples into output samples; with 48 of 96
            // left, the gain is halved.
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

void SamplePlayer::render(float* left, float* right, int count, double frequency, float gain) noexcept
{
    if (done || count < 1 || zone == nullptr || left == nullptr || right == nullptr)
        return;
    if (!std::isfinite(gain))
        gain = 0.0f;

    const double rootHz = rootFrequency(*zone);
    const double f = frequency > 0.0 && std::isfinite(frequency) ? frequency : rootHz;
    // A 44100 Hz zone with a 220 Hz root, played at 440 Hz into 48000 Hz output, advances 44100 *
    // 2 / 48000 = 1.8375 samples per step.
    double inc = zone->sampleRate * (f / rootHz) / sampleRate;
    inc = inc >= kMinIncrement ? std::min(inc, kMaxIncrement) : kMinIncrement;   // NaN too
    const double fadeLen = std::max(sampleRate * kEndFadeSeconds, 1.0);

    const float g0 = lastGain < 0.0f ? gain : lastGain;
    // The ramp reaches the target just after the block's last sample, where the next block begins.
    const float dg = (gain - g0) / static_cast<float>(count);

    // Mono zones must take the non-stereo variants, as their right vector is empty and must not be
    // indexed.
    const bool stereo = !zone->right.empty();
    if (stereo) {
        if (reverse)
            loop ? renderBlock<true, true, true>(left, right, count, inc, fadeLen, g0, dg)
                 : renderBlock<true, true, false>(left, right, count, inc, fadeLen, g0, dg);
        else
            loop ? renderBlock<true, false, true>(left, right, count, inc, fadeLen, g0, dg)
                 : renderBlock<true, false, false>(left, right, count, inc, fadeLen, g0, dg);
    } else {
        if (reverse)
            loop ? renderBlock<false, true, true>(left, right, count, inc, fadeLen, g0, dg)
                 : renderBlock<false, true, false>(left, right, count, inc, fadeLen, g0, dg);
        else
            loop ? renderBlock<false, false, true>(left, right, count, inc, fadeLen, g0, dg)
                 : renderBlock<false, false, false>(left, right, count, inc, fadeLen, g0, dg);
    }
    lastGain = gain;
}

} // namespace orrery::dsp
