#include "fx/kit/GranularShifter.h"

#include "fx/kit/DelayLine.h"
#include "fx/kit/FxMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace orrery::fx::detail {

namespace {

inline float window(float phase) noexcept
{
    const float s = parabolicSine(0.5f * phase);
    return s * s;
}

} // namespace

void GranularShifter::prepare(float rate, float maxGrainMs)
{
    sampleRate = rate;
    corrLength = std::max(static_cast<int>(0.006f * rate), 16);
    searchRange = std::max(static_cast<int>(0.01f * rate), 16);
    // The compared points thin out with the sample rate, so a search costs the same at any rate.
    step = std::max(static_cast<int>(rate / 24000.0f + 0.5f), 1);
    minDelay = static_cast<float>(corrLength + 4);
    maxGrain = std::max(rate * maxGrainMs / 1000.0f, 64.0f);
    const int size = powerOfTwoAtLeast(searchRange + static_cast<int>(3.6f * maxGrain) + static_cast<int>(minDelay) + 64);
    bufL.assign(static_cast<std::size_t>(size), 0.0f);
    bufR.assign(static_cast<std::size_t>(size), 0.0f);
    bufSum.assign(static_cast<std::size_t>(size), 0.0f);
    mask = size - 1;
    maxDelay = static_cast<float>(size - 8);
    grain = std::min(0.05f * rate, maxGrain);
    writeCount = 0;
    // A prepared shifter starts over: the grains' start delays do not depend on the ratio the
    // owner last used, and the jitter repeats.
    ratio = 1.0f;
    rng.setSeed(0x5EED1234u);
    initGrains();
}

void GranularShifter::clear() noexcept
{
    std::fill(bufL.begin(), bufL.end(), 0.0f);
    std::fill(bufR.begin(), bufR.end(), 0.0f);
    std::fill(bufSum.begin(), bufSum.end(), 0.0f);
    writeCount = 0;
    initGrains();
}

void GranularShifter::initGrains() noexcept
{
    for (int g = 0; g < kMaxGrains; ++g) {
        grains[g].phase = static_cast<float>(g) / static_cast<float>(numGrains);
        grains[g].increment = 1.0f / grain;
        grains[g].delay = std::max(ratio - 1.0f, 0.0f) * grain + minDelay;
    }
}

void GranularShifter::process(float inL, float inR, float& outL, float& outR) noexcept
{
    const int w = static_cast<int>(writeCount & static_cast<std::uint32_t>(mask));
    bufL[static_cast<std::size_t>(w)] = inL;
    bufR[static_cast<std::size_t>(w)] = inR;
    bufSum[static_cast<std::size_t>(w)] = inL + inR;
    ++writeCount;
    // Delay 1 is the sample just written: a read at delay d takes index e - d.
    const int e = static_cast<int>(writeCount & static_cast<std::uint32_t>(mask));

    float sumL = 0.0f, sumR = 0.0f;
    for (int g = 0; g < numGrains; ++g) {
        Grain& gr = grains[g];
        if (gr.phase >= 1.0f)
            restart(g, e);
        const float wgt = window(gr.phase);
        sumL += wgt * hermiteRead(bufL.data(), mask, e, gr.delay);
        sumR += wgt * hermiteRead(bufR.data(), mask, e, gr.delay);
        gr.phase += gr.increment;
        // The read head moves at `ratio` samples per sample.
        gr.delay = std::clamp(gr.delay + 1.0f - ratio, 2.0f, maxDelay);
    }
    const float norm = 2.0f / static_cast<float>(numGrains);
    outL = sumL * norm;
    outR = sumR * norm;
}

void GranularShifter::restart(int g, int e) noexcept
{
    Grain& gr = grains[g];
    gr.phase -= std::floor(gr.phase);
    gr.increment = 1.0f / grain;
    // A grain that plays faster than real time starts far enough back not to overtake the
    // write position before it ends.
    float start = std::max(ratio - 1.0f, 0.0f) * grain + minDelay;
    if (jitter > 0.0f)
        start += jitter * rng.nextUnit() * 0.25f * grain;
    const int offset = align ? searchOffset(g, e, start) : 0;
    gr.delay = std::clamp(start + static_cast<float>(offset), 2.0f, maxDelay);
}

float GranularShifter::score(int base) const noexcept
{
    float num = 0.0f, energy = 0.0f;
    for (int k = 0; k < refCount; ++k) {
        const float x = bufSum[static_cast<std::size_t>((base + k * step) & mask)];
        num += reference[k] * x;
        energy += x * x;
    }
    return num / std::sqrt(energy + 1e-9f);
}

int GranularShifter::searchOffset(int g, int e, float startDelay) noexcept
{
    const int points = std::min(corrLength / step, kMaxReference);
    std::fill(reference, reference + points, 0.0f);
    refCount = points;
    // The reference: what the other audible grains are about to play, by their window weight.
    float weight = 0.0f;
    for (int h = 0; h < numGrains; ++h) {
        if (h == g)
            continue;
        const Grain& other = grains[h];
        const float wh = window(other.phase);
        if (wh >= 0.02f && other.delay >= static_cast<float>(corrLength + 2)) {
            const int base = e - static_cast<int>(other.delay);
            for (int k = 0; k < points; ++k)
                reference[k] += wh * bufSum[static_cast<std::size_t>((base + k * step) & mask)];
            weight += wh;
        }
    }
    if (weight <= 0.05f)
        return 0; // no other grain is audible: nothing to match

    const int base = e - static_cast<int>(startDelay);
    int best = 0;
    float bestScore = -1e30f;
    for (int o = 0; o <= searchRange; o += step) {
        const float c = score(base - o);
        if (c > bestScore) {
            bestScore = c;
            best = o;
        }
    }
    if (step >= 2) {
        const int coarse = best;
        const int hi = std::min(coarse + step - 1, searchRange);
        for (int o = std::max(coarse - step, -1) + 1; o <= hi; ++o) {
            if (o == coarse)
                continue;
            const float c = score(base - o);
            if (c > bestScore) {
                bestScore = c;
                best = o;
            }
        }
    }
    return best;
}

} // namespace orrery::fx::detail
