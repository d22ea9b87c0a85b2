#pragma once
// Whether a block of samples is all finite, cheaply enough to ask once per block on the audio
// thread: x * 0 is 0 for every finite x and NaN otherwise, so the sums stay exactly 0 unless a
// sample was not finite. Eight independent sums let the compiler vectorise without reassociating.
namespace orrery::dsp {

inline bool allFinite(const float* x, int n) noexcept
{
    float acc[8] {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
            acc[j] += x[i + j] * 0.0f;
    for (; i < n; ++i)
        acc[0] += x[i] * 0.0f;
    float sum = 0.0f;
    for (float a : acc)
        sum += a;
    return sum == 0.0f;
}

} // namespace orrery::dsp
