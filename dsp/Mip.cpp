/*
 * Builds the levels of a wavetable frame one after another, each through its own inverse FFT of
 * the harmonics that level may carry, and tracks the peak across them.
 */
#include "dsp/Mip.h"

#include "dsp/Fft.h"

#include <cmath>
#include <complex>
#include <vector>

namespace orrery::dsp::detail {

static_assert(kMipOffsets[1] == kMipOffsets[0] + mipLevelSize(0) + 3);
static_assert(kMipOffsets[kMipLevels] == kMipFrameSize);

float Mip::synthesize(const Spectrum& spectrum, float* frame)
{
    thread_local std::vector<std::complex<double>> scratch;
    float peak = 0.0f;
    for (int level = 0; level < kMipLevels; ++level) {
        const int n = mipLevelSize(level);
        const int top = mipLevelHarmonics(level);
        // Refilling with zeros wipes the previous level's output, which the in-place transform
        // left here.
        scratch.assign(static_cast<std::size_t>(n), std::complex<double>(0.0, 0.0));
        for (int k = 1; k <= top; ++k) {
            const double r = 0.5 * spectrum.re[static_cast<std::size_t>(k)];
            const double i = 0.5 * spectrum.im[static_cast<std::size_t>(k)];
            // A conjugate pair at bins k and n - k makes the result real. As top stays below n /
            // 2, the two bins never coincide.
            scratch[static_cast<std::size_t>(k)] = { r, -i };
            scratch[static_cast<std::size_t>(n - k)] = { r, i };
        }
        FFT::get(n)->transform(scratch.data(), true);

        float* out = frame + kMipOffsets[level];
        for (int m = 0; m < n; ++m) {
            const float v = static_cast<float>(scratch[static_cast<std::size_t>(m)].real());
            out[1 + m] = v;
            peak = std::fmax(peak, std::fabs(v));
        }
        // Needs the finished level: for n = 2048, out[0] repeats out[2048], the last sample.
        out[0] = out[n];
        out[n + 1] = out[1];
        out[n + 2] = out[2];
    }
    return peak;
}

} // namespace orrery::dsp::detail
