/*
 * Builds one channel of a synthetic reverb response in memory. generateIr sizes and zeroes the
 * buffer, seeds one generator, runs the recipe chosen by the space index, then applies a closing
 * fade and an energy scaling common to the recipes. The recipes hand nothing to one another:
 * filters, comb rings and phasors are locals that start afresh on each call. Since a recipe's
 * random values come from one sequence, adding, removing or reordering a draw changes the values
 * of the draws after it, and so the sound.
 */
#include "fx/reverb/ImpulseResponse.h"

#include "fx/kit/DelayLine.h"
#include "fx/kit/FxFilters.h"

#include "dsp/XorShift32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace orrery::fx::detail {
namespace {

constexpr double kTwoPiD = 6.283185307179586;
// Natural log of 1000, because a 60 dB fall is an amplitude ratio of 1000: at t = seconds the
// factor is 0.001, at half that time about 0.0316. The divisor must not be zero.
constexpr float kLn1000 = 6.9077554f;

// Falls by 60 dB after T seconds.
inline float decayFactor(float t, float seconds) noexcept
{
    return std::exp(-kLn1000 * t / seconds);
}

// The recipes' single generator: every draw of one call comes from it, in recipe order.
struct Draws {
    dsp::XorShift32 rng;

    Draws(int space, int channel) noexcept
    {
        // Unsigned arithmetic, so the products may wrap without harm. The channel term gives left
        // and right different noise. The caller passes the raw space index, so an out-of-range
        // index borrows the last recipe but keeps its own seed.
        const std::uint32_t seed = static_cast<std::uint32_t>(space + 1) * 2654435769u + static_cast<std::uint32_t>(channel + 1) * 7919u;
        // A xorshift generator whose state is zero stays at zero, hence the substitute.
        rng.state = seed != 0 ? seed : 305419896u;
    }

    float unit() noexcept { return rng.nextUnit(); }
    float noise() noexcept { return 2.0f * rng.nextUnit() - 1.0f; }
};

// State-variable sections of the recipes: corner held to [5 Hz, 0.497 rate], damping k = 1/Q.
void lowpass(SvfSection& f, float rate, float hz, float k) noexcept { f.setCoefficients(SvfSection::warp(rate, hz), k, 0.0f, 0.0f, 1.0f); }
// The input minus k times the band-pass minus the low-pass leaves the high-pass.
void highpass(SvfSection& f, float rate, float hz, float k) noexcept { f.setCoefficients(SvfSection::warp(rate, hz), k, 1.0f, -k, -1.0f); }
// Band-pass scaled by k: unity gain at the centre.
void bandpass(SvfSection& f, float rate, float hz, float k) noexcept { f.setCoefficients(SvfSection::warp(rate, hz), k, 0.0f, k, 0.0f); }

// A feedback comb's memory: y is formed with the value written m samples ago, then written.
struct CombRing {
    std::vector<float> ring;
    int mask;
    int delay;
    int write = 0;

    CombRing(float rate, float seconds)
    {
        const int m = static_cast<int>(rate * seconds);
        // The size must be a power of two for the index masking below. With 0.0043 s at 48 kHz, m
        // is 206, the ring holds 256 values and mask is 255.
        ring.assign(static_cast<std::size_t>(powerOfTwoAtLeast(std::max(m, 0) + 8)), 0.0f);
        mask = static_cast<int>(ring.size()) - 1;
        // A delay of 0 would read the slot about to be overwritten, which holds the oldest value,
        // so 1 is the minimum.
        delay = std::clamp(m, 1, mask);
    }

    // The difference may be negative; the mask wraps it. With write 3, delay 206 and mask 255,
    // -203 becomes slot 53. Call this before push() for the same sample, since push() moves the
    // write position.
    float past() const noexcept { return ring[static_cast<std::size_t>((write - delay) & mask)]; }

    void push(float y) noexcept
    {
        ring[static_cast<std::size_t>(write)] = y;
        write = (write + 1) & mask;
    }
};

// 0: a dark diffuse hall whose low-pass closes over time, with six early reflections.
void stoneCathedral(std::vector<float>& out, int channel, float rate, Draws& draws)
{
    const int n = static_cast<int>(out.size());
    SvfSection lp;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / rate;
        // Refreshes the coefficients once per 64 samples to save the cost of computing them.
        // Sample 0 is included, so the filter is set before its first use. The corner falls from
        // 9900 Hz to about 1500 Hz at 3 s.
        if (i % 64 == 0)
            lowpass(lp, rate, 9000.0f * std::exp(-0.9f * t) + 900.0f, 1.6666666f);
        out[i] = std::min(t / 0.06f, 1.0f) * decayFactor(t, 2.9f) * lp.process(draws.noise());
    }
    constexpr float kTimes[6] = { 0.013f, 0.021f, 0.034f, 0.047f, 0.061f, 0.083f };
    for (int r = 0; r < 6; ++r) {
        // The right channel's reflections arrive 2 ms after the left's, for example 15 ms against
        // 13 ms.
        const int j = static_cast<int>(rate * (0.002f * static_cast<float>(channel) + kTimes[r]));
        if (j >= n)
            continue;
        const float amplitude = 2.5f / static_cast<float>(r + 1);
        // Added on top of the noise tail with a random sign. These draws follow the n noise draws,
        // so the signs also depend on the sample rate through n.
        out[j] += draws.unit() < 0.5f ? -amplitude : amplitude;
    }
}

// 1: struck metal: six inharmonic modes and a short comb.
void metalPipe(std::vector<float>& out, int channel, float rate, Draws& draws)
{
    const int n = static_cast<int>(out.size());
    // The slight detuning between channels makes their modes differ, not just their noise.
    const float f0 = channel == 0 ? 310.0f : 317.0f;
    constexpr float kRatios[6] = { 1.0f, 2.756f, 5.404f, 8.933f, 13.344f, 18.64f };
    constexpr float kQ60 = 0.016666668f;
    SvfSection modes[6];
    float weights[6];
    for (int m = 0; m < 6; ++m) {
        // The cap keeps modes below half the sample rate. At 8 kHz it is 3600 Hz, so the left
        // channel's top two modes, about 4137 and 5778 Hz, both land there.
        bandpass(modes[m], rate, std::min(0.45f * rate, f0 * kRatios[m]), kQ60);
        weights[m] = 1.0f / (1.0f + 0.3f * static_cast<float>(m));
    }
    CombRing comb(rate, 0.0043f);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / rate;
        // The strike takes a draw only during the first 4 ms; the faint noise on the next line
        // takes one per sample throughout.
        float e = t < 0.004f ? draws.noise() : 0.0f;
        e += 0.02f * decayFactor(t, 0.4f) * draws.noise();
        float y = 0.55f * comb.past();
        float sum = 0.0f;
        for (int m = 0; m < 6; ++m)
            sum += weights[m] * modes[m].process(e);
        y = sum + y;
        comb.push(y);
        // The envelope shapes the output alone. The comb stores the unshaped y, and its gain of
        // 0.55 makes the recirculation die away by itself.
        out[i] = decayFactor(t, 1.5f) * y;
    }
}

// 2: bright hiss with 24 ringing, tremolo-shaded partials. The partials run on rotating phasors
// and a geometric decay in double precision: the values of the direct formulas to the last
// bits, without three library calls per partial and sample.
void glassSphere(std::vector<float>& out, float rate, Draws& draws)
{
    const int n = static_cast<int>(out.size());
    SvfSection hp;
    highpass(hp, rate, std::min(0.497f * rate, 1200.0f), 1.4285715f);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / rate;
        out[i] = 0.15f * decayFactor(t, 1.8f) * hp.process(draws.noise());
    }
    for (int p = 0; p < 24; ++p) {
        // A uniform draw as exponent spreads the partials evenly in pitch from 1500 to 9000 Hz.
        // The cap takes effect at sample rates below 20 kHz.
        const float f = std::min(1500.0f * std::pow(6.0f, draws.unit()), 0.45f * rate);
        const float tremoloHz = 0.4f + 2.0f * draws.unit();
        const float seconds = 0.6f + 2.0f * draws.unit();
        const float amplitude = 0.06f * (draws.unit() + 0.4f);
        const double phase = kTwoPiD * draws.unit();
        // Four interleaved lanes (samples i .. i + 3), each stepped by four samples at once.
        const double w = kTwoPiD * f / rate, wt = kTwoPiD * tremoloHz / rate;
        // The level factor for one sample: multiplied in seconds * rate times, it gives 0.001.
        const double shrink = std::exp(-static_cast<double>(kLn1000) / (static_cast<double>(seconds) * rate));
        double re[4], im[4], tr[4], ti[4], level[4];
        for (int k = 0; k < 4; ++k) {
            re[k] = std::cos(phase + k * w); // e^(j (phase + i w))
            im[k] = std::sin(phase + k * w);
            tr[k] = std::cos(k * wt);        // e^(j i wt)
            ti[k] = std::sin(k * wt);
            level[k] = amplitude * std::pow(shrink, k);
        }
        const double rotRe = std::cos(4.0 * w), rotIm = std::sin(4.0 * w);
        const double tremRe = std::cos(4.0 * wt), tremIm = std::sin(4.0 * wt);
        const double shrink4 = std::pow(shrink, 4.0);
        float* dst = out.data();
        for (int i = 0; i < n; i += 4) {
            double value[4];
            for (int k = 0; k < 4; ++k)
                value[k] = level[k] * (0.6 + 0.4 * tr[k]) * im[k];
            if (i + 4 <= n) {
                for (int k = 0; k < 4; ++k)
                    dst[i + k] += static_cast<float>(value[k]);
            } else {
                // The last group may be partial: with n = 10, the group at i = 8 writes two
                // samples.
                for (int k = 0; i + k < n; ++k)
                    dst[i + k] += static_cast<float>(value[k]);
            }
            for (int k = 0; k < 4; ++k) {
                // The new real part waits in a temporary because the imaginary update still needs
                // the old one. The tremolo phasor below follows the same order.
                const double nr = re[k] * rotRe - im[k] * rotIm;
                im[k] = re[k] * rotIm + im[k] * rotRe;
                re[k] = nr;
                const double ntr = tr[k] * tremRe - ti[k] * tremIm;
                ti[k] = tr[k] * tremIm + ti[k] * tremRe;
                tr[k] = ntr;
                level[k] *= shrink4;
            }
        }
    }
}

// 3: a small resonant can: four modes and a tight comb.
void tinCan(std::vector<float>& out, int channel, float rate, Draws& draws)
{
    const int n = static_cast<int>(out.size());
    const float m = channel == 0 ? 1.0f : 1.03f;
    constexpr float kModes[4] = { 930.0f, 1710.0f, 2620.0f, 3870.0f };
    constexpr float kQ12 = 0.083333336f;
    SvfSection modes[4];
    for (int k = 0; k < 4; ++k)
        bandpass(modes[k], rate, m * kModes[k], kQ12);
    CombRing comb(rate, channel == 0 ? 0.0017f : 0.0019f);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float e = decayFactor(t, 0.12f) * draws.noise();
        float sum = 0.0f;
        for (SvfSection& s : modes)
            sum += s.process(e);
        // The feedback gain must stay below 1. At 0.82 the ringing loses 60 dB after about 35
        // passes, roughly 59 ms with the left channel's 1.7 ms delay.
        const float y = 0.3f * e + sum + 0.82f * comb.past();
        comb.push(y);
        out[i] = decayFactor(t, 0.38f) * y;
    }
}

// 4: a bouncing object: noise bursts whose gaps and levels shrink by 0.8 per bounce.
void rubberBounce(std::vector<float>& out, int channel, float rate, float seconds, Draws& draws)
{
    const int n = static_cast<int>(out.size());
    // Bursts are laid out dry first and filtered in one later pass, so the low-pass rings on
    // through the gaps.
    std::vector<float> bursts(static_cast<std::size_t>(n), 0.0f);
    const int width = static_cast<int>(0.006f * rate);
    float when = 0.02f + 0.01f * static_cast<float>(channel);
    float gap = 0.26f;
    float amplitude = 1.0f;
    while (when < seconds - 0.05f && amplitude > 0.01f) {
        const int s = static_cast<int>(rate * when);
        for (int j = 0; j < width && s + j < n; ++j)
            bursts[static_cast<std::size_t>(s + j)] += amplitude * draws.noise() * (1.0f - static_cast<float>(j) / static_cast<float>(width));
        when += gap;
        gap *= 0.8f;
        amplitude *= 0.8f;
        // This test ends the loop, after 14 bursts: the gap has then shrunk to about 11.4 ms while
        // the amplitude is still about 0.044. The burst times approach 1.32 s on the left, so the
        // time limit is not reached.
        if (gap < 0.012f)
            break;
    }
    SvfSection lp;
    lowpass(lp, rate, std::min(0.497f * rate, 1300.0f), 0.8333333f);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / rate;
        out[i] = lp.process(bursts[static_cast<std::size_t>(i)]) + 0.01f * decayFactor(t, 1.0f) * draws.noise();
    }
}

// 5: repeating falling chirps over a low thump.
void frozenLake(std::vector<float>& out, int channel, float rate, Draws& draws)
{
    const int n = static_cast<int>(out.size());
    const float period = channel == 0 ? 0.089f : 0.097f;
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float tau = std::fmod(t, period);
        const float f = 250.0f + 5500.0f * std::exp(-tau / 0.018f);
        // Phase is summed in cycles because the frequency changes from sample to sample;
        // multiplying f by t would give the wrong pitch during the fall from 5750 Hz towards 250
        // Hz.
        phase += static_cast<double>(f) / rate;
        if (tau < 1.0f / rate)
            phase = draws.unit(); // each chirp starts at a random phase
        const float chirp = std::exp(-tau / 0.05f) * static_cast<float>(std::sin(kTwoPiD * phase));
        const float hiss = 0.05f * draws.noise() * decayFactor(t, 0.8f);
        const float thump = static_cast<float>(std::sin(kTwoPiD * 55.0 * static_cast<double>(t))) * decayFactor(t, 0.25f);
        out[i] = decayFactor(t, 2.0f) * (0.5f * chirp + hiss) + 0.4f * thump;
    }
}

// 6: a swell that grows towards its end and opens its low-pass as it grows.
void reverseCloud(std::vector<float>& out, float rate, float seconds, Draws& draws)
{
    const int n = static_cast<int>(out.size());
    SvfSection lp;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float x = t / seconds;
        if (i % 64 == 0)
            lowpass(lp, rate, 9000.0f * x * x + 600.0f, 1.4285715f);
        // The swell rises from about 0.011 at x = 0 towards 1, and the second factor pulls the
        // last 30 ms down. As n is truncated, t stays below seconds.
        out[i] = std::exp(4.5f * (x - 1.0f)) * std::min((seconds - t) / 0.03f, 1.0f) * lp.process(draws.noise());
    }
}

// 7 (and any index without a recipe): 420 short Hann-windowed tone grains crowding the start.
void granularDust(std::vector<float>& out, float rate, float seconds, Draws& draws)
{
    const int n = static_cast<int>(out.size());
    for (int g = 0; g < 420; ++g) {
        // The exponent crowds grains towards the start: a draw of 0.5 gives 0.33 of the length, so
        // about half of the grains begin in the first third.
        const float position = seconds * std::pow(draws.unit(), 1.6f);
        const float length = 0.005f + 0.03f * draws.unit();
        const float f = std::min(200.0f * std::pow(30.0f, draws.unit()), 0.45f * rate);
        const float amplitude = decayFactor(position, 2.4f) * (draws.unit() + 0.3f);
        const int samples = static_cast<int>(rate * length);
        // Tested after the grain's four draws, so a skipped grain leaves the later ones unchanged.
        if (samples < 1)
            continue;
        // The Hann window and the tone run on rotating phasors (double precision).
        const int s = static_cast<int>(rate * position);
        const double ww = kTwoPiD / samples, wf = kTwoPiD * f / rate;
        const double winRe = std::cos(ww), winIm = std::sin(ww), toneRe = std::cos(wf), toneIm = std::sin(wf);
        // Both phasors start at angle zero, so window and tone begin at 0. The window peaks at 1
        // halfway, where cw is -1.
        double cw = 1.0, sw = 0.0, ct = 1.0, st = 0.0;
        for (int j = 0; j < samples && s + j < n; ++j) {
            out[static_cast<std::size_t>(s + j)] += static_cast<float>(amplitude * (0.5 - 0.5 * cw) * st);
            const double ncw = cw * winRe - sw * winIm;
            sw = cw * winIm + sw * winRe;
            cw = ncw;
            const double nct = ct * toneRe - st * toneIm;
            st = ct * toneIm + st * toneRe;
            ct = nct;
        }
    }
}

int recipeOf(int space) noexcept
{
    return space >= 0 && space < kNumSpaces ? space : kNumSpaces - 1;
}

} // namespace

int impulseResponseLength(int space, float sampleRate) noexcept
{
    return static_cast<int>(sampleRate * kSpaceSeconds[recipeOf(space)]);
}

void generateIr(int space, int channel, float sampleRate, std::vector<float>& out)
{
    const int recipe = recipeOf(space);
    const float seconds = kSpaceSeconds[recipe];
    const int n = impulseResponseLength(space, sampleRate);
    // Clears old contents before the early return, so a non-positive length yields an empty
    // buffer. The zeros matter to granularDust, which only adds to the buffer.
    out.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    if (n <= 0)
        return;
    Draws draws(space, channel);
    switch (recipe) {
    case 0: stoneCathedral(out, channel, sampleRate, draws); break;
    case 1: metalPipe(out, channel, sampleRate, draws); break;
    case 2: glassSphere(out, sampleRate, draws); break;
    case 3: tinCan(out, channel, sampleRate, draws); break;
    case 4: rubberBounce(out, channel, sampleRate, seconds, draws); break;
    case 5: frozenLake(out, channel, sampleRate, draws); break;
    case 6: reverseCloud(out, sampleRate, seconds, draws); break;
    default: granularDust(out, sampleRate, seconds, draws); break;
    }
    // A 20 ms fade to exactly zero, then unit energy.
    const int fade = std::min(static_cast<int>(0.02f * sampleRate), n);
    // Runs backwards from the last sample, which gets factor 0. At 48 kHz the fade is 960 samples,
    // and k = 480 halves its sample.
    for (int k = 0; k < fade; ++k)
        out[static_cast<std::size_t>(n - 1 - k)] *= static_cast<float>(k) / static_cast<float>(fade);
    // Measured after the fade, which changes the energy. A sum of 4 gives a scale of 0.5; a silent
    // buffer is left as it is, avoiding a division by zero.
    double energy = 0.0;
    for (const float v : out)
        energy += static_cast<double>(v) * v;
    if (energy > 0.0) {
        const float scale = static_cast<float>(1.0 / std::sqrt(energy));
        for (float& v : out)
            v *= scale;
    }
}

} // namespace orrery::fx::detail
