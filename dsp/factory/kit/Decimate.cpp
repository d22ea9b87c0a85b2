/*
 * Halves a signal's rate by low-pass filtering it and computing only every second output. The
 * windowed-sinc taps are built once; a second table, derived from them, keeps just the non-zero
 * ones beside the centre, and decimate2 runs on that table plus the centre tap.
 */
#include "dsp/factory/kit/Decimate.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace orrery::dsp::detail {

namespace {

constexpr int kTaps = 95;
constexpr int kCentre = 47;

std::vector<double> buildTaps()
{
    constexpr double pi = std::numbers::pi;
    std::vector<double> h(kTaps);
    double sum = 0.0;
    for (int i = 0; i < kTaps; ++i) {
        const int n = i - kCentre;
        // The sinc's limit at n = 0 is 0.5, written out to avoid 0 / 0. Even offsets give sin of a
        // multiple of pi, so only rounding residue remains there.
        const double ideal = n == 0 ? 0.5 : std::sin(n * pi / 2.0) / (n * pi);
        const double w = 0.35875 - 0.48829 * std::cos(2.0 * pi * i / 94.0) + 0.14128 * std::cos(4.0 * pi * i / 94.0)
                       - 0.01168 * std::cos(6.0 * pi * i / 94.0);
        h[static_cast<std::size_t>(i)] = ideal * w;
        sum += h[static_cast<std::size_t>(i)];
    }
    // Makes the taps sum to 1, so a constant input keeps its level away from the ends.
    for (double& t : h)
        t /= sum;
    return h;
}

// The taps that matter besides the centre (the even offsets are numerically zero), as
// (offset, tap) in ascending offset.
std::vector<std::pair<int, double>> buildSparse()
{
    std::vector<std::pair<int, double>> s;
    const std::vector<double>& h = halfBandTaps();
    // Leaves the 48 odd offsets from -47 to 47, so an output costs 49 products instead of 95.
    for (int i = 0; i < kTaps; ++i)
        if (i != kCentre && std::abs(h[static_cast<std::size_t>(i)]) > 1e-12)
            s.emplace_back(i - kCentre, h[static_cast<std::size_t>(i)]);
    return s;
}

} // namespace

// The tables are never destroyed: the sound-source loader thread may still be rendering while the
// process exits and its static objects are destroyed.
const std::vector<double>& halfBandTaps()
{
    static const std::vector<double>* const taps = new std::vector<double>(buildTaps());
    return *taps;
}

std::vector<float> decimate2(const std::vector<double>& in)
{
    static const std::vector<std::pair<int, double>>& sparse = *new std::vector<std::pair<int, double>>(buildSparse());
    const double centre = halfBandTaps()[kCentre];
    const auto n = static_cast<std::int64_t>(in.size());
    // An odd last sample gets no output of its own: 5 inputs give 2 outputs, centred on samples 0
    // and 2.
    const std::int64_t outSize = n / 2;
    std::vector<float> out(static_cast<std::size_t>(outSize));
    for (std::int64_t k = 0; k < outSize; ++k) {
        const std::int64_t c = 2 * k;
        double acc = centre * in[static_cast<std::size_t>(c)];
        // All taps fall inside the input here, so the inner loop needs no bounds test; inputs
        // shorter than 95 samples always take the other branch.
        if (c >= kCentre && c < n - kCentre) {
            for (const auto& [offset, tap] : sparse)
                acc += tap * in[static_cast<std::size_t>(c + offset)];
        } else {
            for (const auto& [offset, tap] : sparse) {
                const std::int64_t j = c + offset;
                if (j >= 0 && j < n)
                    acc += tap * in[static_cast<std::size_t>(j)];
            }
        }
        out[static_cast<std::size_t>(k)] = static_cast<float>(acc);
    }
    return out;
}

} // namespace orrery::dsp::detail
