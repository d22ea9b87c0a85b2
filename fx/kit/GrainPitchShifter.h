#pragma once
// A two-grain pitch shifter for feedback paths: two read heads half a grain apart sweep a
// short buffer at the pitch ratio, each faded in and out by a sin^2 window (the two windows
// sum to 1). A ratio above 1 shrinks the delay (pitch up), below 1 grows it.
#include "fx/kit/DelayLine.h"
#include "fx/kit/FxMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace orrery::fx::detail {

struct GrainPitchShifter {
    std::vector<float> buffer;
    int mask = 0;
    int writeIndex = 0;
    float sampleRate = 48000.0f;
    float grainLength = 2048.0f; // samples
    float maxGrain = 4096.0f;    // samples
    float phase = 0.0f;          // 0..1
    float ratio = 1.0f;          // written by the owner

    // A grain of grainMs, at most maxMs. Allocates: message thread only.
    void setup(float rate, float grainMs, float maxMs)
    {
        sampleRate = rate;
        maxGrain = std::max(64.0f, maxMs / 1000.0f * rate);
        grainLength = std::clamp(grainMs / 1000.0f * rate, 64.0f, maxGrain);
        buffer.assign(static_cast<std::size_t>(powerOfTwoAtLeast(static_cast<int>(2.0f * maxGrain) + 20)), 0.0f);
        mask = static_cast<int>(buffer.size()) - 1;
        writeIndex = 0;
        phase = 0.0f;
    }

    void clear() noexcept
    {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
        phase = 0.0f;
    }

    float process(float x) noexcept
    {
        buffer[static_cast<std::size_t>(writeIndex)] = x;
        writeIndex = (writeIndex + 1) & mask;
        const float p = phase + (1.0f - ratio) / grainLength;
        phase = p - std::floor(p);
        if (!(phase >= 0.0f && phase <= 1.0f))
            phase = 0.0f; // a non-finite ratio must not leave the heads stuck at NaN
        const float q = phase + 0.5f;
        const float p2 = q - std::floor(q);
        const float a = hermiteRead(buffer.data(), mask, writeIndex, phase * grainLength + 2.0f);
        const float b = hermiteRead(buffer.data(), mask, writeIndex, p2 * grainLength + 2.0f);
        const float sa = parabolicSine(0.5f * phase);
        const float sb = parabolicSine(0.5f * p2);
        return a * sa * sa + b * sb * sb;
    }
};

} // namespace orrery::fx::detail
