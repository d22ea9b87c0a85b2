/*
 * Checks how a requested length maps to a shared plan, and that a forward then an inverse pass
 * give the right bins and then the scaled input. The transform works in place, so the input stays
 * in a separate copy as the reference for both passes.
 */
#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using orrery::dsp::detail::FFT;

TEST(Fft, PlanSizeIsTheNextPowerOfTwoWithinLimits)
{
    struct Case { int request; int size; };
    // Requests below 16 are raised to 16 and those above 65536 are cut to it, so 70000 gets a plan
    // shorter than it asked for.
    constexpr Case kCases[] = { { 1, 16 }, { 16, 16 }, { 17, 32 }, { 100, 128 }, { 8192, 8192 }, { 65536, 65536 }, { 70000, 65536 } };
    for (const Case& c : kCases)
        EXPECT_EQ(FFT::get(c.request)->size(), c.size) << c.request;
    EXPECT_EQ(FFT::get(1), FFT::get(16)); // one shared plan per size
}

TEST(Fft, ForwardMatchesTheDirectTransformAndInverseReturnsDataTimesN)
{
    for (int n : { 16, 256, 2048 }) {
        std::vector<std::complex<double>> x(static_cast<std::size_t>(n));
        for (int m = 0; m < n; ++m)
            x[static_cast<std::size_t>(m)] = { std::sin(0.37 * m * m + 1.0), std::cos(1.3 * m) };
        auto y = x;
        FFT::get(n)->transform(y.data(), false);
        for (int k : { 0, 1, 3, n / 2 - 1, n - 1 }) {
            std::complex<double> direct;
            for (int m = 0; m < n; ++m)
                direct += x[static_cast<std::size_t>(m)] * std::polar(1.0, -2.0 * M_PI * k * m / n);
            EXPECT_NEAR(std::abs(y[static_cast<std::size_t>(k)] - direct), 0.0, 1e-9 * n) << n << " bin " << k;
        }
        FFT::get(n)->transform(y.data(), true);
        for (int m = 0; m < n; ++m)
            EXPECT_NEAR(std::abs(y[static_cast<std::size_t>(m)] - x[static_cast<std::size_t>(m)] * static_cast<double>(n)), 0.0, 1e-9 * n);
    }
}
