#include "dsp/Spectrum.h"

#include "dsp/Fft.h"

#include <complex>

namespace orrery::dsp::detail {

void Spectrum::fromSamples(const double* samples, int /*count*/)
{
    const FFT* plan = FFT::get(kAnalysisSize);
    thread_local std::vector<std::complex<double>> scratch;
    scratch.resize(static_cast<std::size_t>(kAnalysisSize));
    for (int i = 0; i < kAnalysisSize; ++i)
        scratch[static_cast<std::size_t>(i)] = { samples[i], 0.0 };
    plan->transform(scratch.data(), false);

    re.fill(0.0);
    im.fill(0.0);
    // 2 / 8192: a cosine of amplitude A at harmonic k lands as A/2 in bins k and n - k.
    constexpr double kScale = 1.0 / 4096.0;
    for (int k = 1; k <= kMaxHarmonic; ++k) {
        re[static_cast<std::size_t>(k)] = scratch[static_cast<std::size_t>(k)].real() * kScale;
        im[static_cast<std::size_t>(k)] = -scratch[static_cast<std::size_t>(k)].imag() * kScale;
    }
}

} // namespace orrery::dsp::detail
