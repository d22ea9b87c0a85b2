#pragma once
// Radix-2 complex FFT in double precision, one immutable plan per power of two (16 to 65536),
// built on first request and shared by every thread until the process ends. The wavetable
// builder uses it for spectrum analysis (8192 points) and mip synthesis (256 to 2048 points).
#include <complex>
#include <vector>

namespace orrery::dsp::detail {

class FFT {
public:
    // The plan for the smallest power of two >= size, clamped to 16..65536. Never null; the
    // pointer stays valid until the process ends.
    static const FFT* get(int size);

    int size() const noexcept { return n; }

    // In-place transform of size() points. Forward: X[k] = sum x[m] e^(-2 pi i k m / n);
    // inverse uses e^(+...). Neither direction scales, so forward then inverse multiplies by n.
    void transform(std::complex<double>* data, bool inverse) const noexcept;

    explicit FFT(int log2Size);

private:
    int n;
    std::vector<std::complex<double>> twiddles; // e^(-2 pi i j / n), j < n/2
    std::vector<int> bitReverse;
};

} // namespace orrery::dsp::detail
