#pragma once
// A power-of-two circular delay line with 4-point Hermite and linear reads. Delay d (in
// samples, fractional allowed) is the value written d samples before the slot written next:
// the newest sample sits at delay 1. Sized off the audio thread; read and written per sample.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace orrery::fx::detail {

// Hermite read shared by every power-of-two buffer of the effect units. d is held to
// [2, mask - 3] (NaN reads as 2), so the four taps never leave the written past.
inline float hermiteRead(const float* buffer, int mask, int writeIndex, float d) noexcept
{
    const float top = static_cast<float>(mask - 3);
    if (!(d >= 2.0f))
        d = 2.0f;
    if (d > top)
        d = top;
    const int i = static_cast<int>(d);
    const float f = d - static_cast<float>(i);
    const int b = writeIndex - i;
    const float ym1 = buffer[(b + 1) & mask];
    const float y0 = buffer[b & mask];
    const float y1 = buffer[(b - 1) & mask];
    const float y2 = buffer[(b - 2) & mask];
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return ((c3 * f + c2) * f + c1) * f + y0;
}

// Smallest power of two not below `length` (and not below 8).
inline int powerOfTwoAtLeast(int length) noexcept
{
    int size = 8;
    while (size < length && size < (1 << 30))
        size <<= 1;
    return size;
}

struct DelayLine {
    std::vector<float> buffer;
    int mask = 0;
    int writeIndex = 0;

    // Allocates: message thread (onPrepare) only.
    void setup(int requiredLength)
    {
        buffer.assign(static_cast<std::size_t>(powerOfTwoAtLeast(requiredLength)), 0.0f);
        mask = static_cast<int>(buffer.size()) - 1;
        writeIndex = 0;
    }

    void clear() noexcept
    {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
    }

    bool ready() const noexcept { return !buffer.empty(); }

    void write(float x) noexcept
    {
        buffer[static_cast<std::size_t>(writeIndex)] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    float hermite(float d) const noexcept { return hermiteRead(buffer.data(), mask, writeIndex, d); }

    // Linear read for short diffuser lines; d held to [1, mask - 2].
    float linear(float d) const noexcept
    {
        const float top = static_cast<float>(mask - 2);
        if (!(d >= 1.0f))
            d = 1.0f;
        if (d > top)
            d = top;
        const int i = static_cast<int>(d);
        const float y0 = buffer[static_cast<std::size_t>((writeIndex - i) & mask)];
        const float y1 = buffer[static_cast<std::size_t>((writeIndex - i - 1) & mask)];
        return y0 + (d - static_cast<float>(i)) * (y1 - y0);
    }
};

} // namespace orrery::fx::detail
