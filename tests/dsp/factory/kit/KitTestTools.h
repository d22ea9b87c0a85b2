#pragma once
// Measurements shared by the factory-kit tests: a sine's amplitude and phase at one frequency,
// and the frequency of a steady tone.
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace orrery::dsp::detail::kittest {

constexpr double kRate = 48000.0;

// The complex amplitude of hz in x[from, to) (a plain DFT bin, scaled so a unit sine reads 1).
inline std::complex<double> toneAt(const std::vector<double>& x, std::size_t from, std::size_t to, double hz)
{
    std::complex<double> sum;
    for (std::size_t i = from; i < to; ++i)
        sum += x[i] * std::polar(1.0, -2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate);
    return sum * (2.0 / static_cast<double>(to - from));
}

// The frequency of the component near `guess`: the phase advance of its Hann-windowed bin
// from one window to the next.
inline double toneHz(const std::vector<double>& x, std::size_t from, std::size_t to, double guess,
                     std::size_t window = 9600)
{
    const std::size_t hop = window / 2;
    std::complex<double> previous;
    double sum = 0.0;
    int count = 0;
    for (std::size_t start = from; start + window <= to; start += hop) {
        std::complex<double> bin;
        for (std::size_t i = 0; i < window; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / window);
            const std::size_t n = start + i;
            bin += w * x[n] * std::polar(1.0, -2.0 * std::numbers::pi * guess * static_cast<double>(n) / kRate);
        }
        if (start > from) {
            sum += std::arg(bin / previous);
            ++count;
        }
        previous = bin;
    }
    return count > 0 ? guess + sum / count * kRate / (2.0 * std::numbers::pi * static_cast<double>(hop)) : 0.0;
}

inline double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

} // namespace orrery::dsp::detail::kittest
