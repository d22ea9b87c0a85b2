#include "dsp/Fft.h"

#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>

namespace orrery::dsp::detail {

FFT::FFT(int log2Size) : n(1 << log2Size)
{
    twiddles.resize(static_cast<std::size_t>(n / 2));
    for (int j = 0; j < n / 2; ++j) {
        const double angle = static_cast<double>(j) * (-2.0 * M_PI) / static_cast<double>(n);
        twiddles[static_cast<std::size_t>(j)] = { std::cos(angle), std::sin(angle) };
    }
    bitReverse.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        int r = 0;
        for (int b = 0; b < log2Size; ++b)
            r |= ((k >> b) & 1) << (log2Size - 1 - b);
        bitReverse[static_cast<std::size_t>(k)] = r;
    }
}

const FFT* FFT::get(int size)
{
    int bits = 0;
    while (bits < 16 && (1 << bits) < size)
        ++bits;
    if (bits < 4)
        bits = 4;

    // The plans live for the whole process and are never destroyed: a bank's build thread may
    // still be transforming while static objects are torn down at exit.
    static std::mutex& planMutex = *new std::mutex;
    static auto& plans = *new std::array<std::unique_ptr<FFT>, 17>;
    std::lock_guard<std::mutex> lock(planMutex);
    auto& plan = plans[static_cast<std::size_t>(bits)];
    if (!plan)
        plan = std::make_unique<FFT>(bits);
    return plan.get();
}

void FFT::transform(std::complex<double>* data, bool inverse) const noexcept
{
    for (int k = 0; k < n; ++k) {
        const int r = bitReverse[static_cast<std::size_t>(k)];
        if (k < r)
            std::swap(data[k], data[r]);
    }
    // Iterative decimation in time; the twiddles are read with a stride instead of recomputed.
    for (int s = 2; s <= n; s <<= 1) {
        const int half = s / 2;
        const int stride = n / s;
        for (int start = 0; start < n; start += s) {
            for (int j = 0; j < half; ++j) {
                const std::complex<double> w = twiddles[static_cast<std::size_t>(j * stride)];
                const double wr = w.real();
                const double wi = inverse ? -w.imag() : w.imag();
                std::complex<double>& a = data[start + j];
                std::complex<double>& b = data[start + j + half];
                // Written out: the library's complex product adds a NaN-recovery branch.
                const double tr = wr * b.real() - wi * b.imag();
                const double ti = wr * b.imag() + wi * b.real();
                b = { a.real() - tr, a.imag() - ti };
                a = { a.real() + tr, a.imag() + ti };
            }
        }
    }
}

} // namespace orrery::dsp::detail
