/*
 * Turns a transition width into allpass coefficients by elliptic functions: the width sets the
 * modulus k, k gives the nome q, and two theta series in q yield each coefficient.
 */
#include "fx/kit/Halfband.h"

#include <cmath>

namespace orrery::fx::detail::halfband {

void design(float* coeffs, int n, double transition)
{
    constexpr double pi = 3.14159265358979323846;
    // k lies inside (0, 1) for 0 < transition < 0.5; at 0.5 it would be 0 and w2 / k below
    // undefined.
    const double k = std::pow(std::tan((1.0 - 2.0 * transition) * pi / 4.0), 2.0);
    const double s = std::pow(1.0 - k * k, 0.25);
    const double e = (1.0 - s) / (2.0 * (1.0 + s));
    const double e4 = e * e * e * e;
    // For transition 0.04, k is about 0.777 and q about 0.058.
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));
    const int order = 2 * n + 1;

    for (int i = 0; i < n; ++i) {
        const double c = i + 1;

        // Both series converge fast (q is small); each stops after its first negligible term.
        double numerator = 0.0;
        for (int j = 0; j < 100; ++j) {
            const double term = ((j & 1) ? -1.0 : 1.0) * std::pow(q, j * (j + 1.0))
                                * std::sin((2.0 * j + 1.0) * c * pi / order);
            numerator += term;
            // Negated so that a NaN term also ends the loop.
            if (!(std::fabs(term) > 1e-100))
                break;
        }
        double denominator = 0.0;
        for (int j = 1; j < 100; ++j) {
            const double term = ((j & 1) ? -1.0 : 1.0) * std::pow(q, static_cast<double>(j) * j)
                                * std::cos(2.0 * j * c * pi / order);
            denominator += term;
            if (!(std::fabs(term) > 1e-100))
                break;
        }

        const double w = std::pow(q, 0.25) * numerator / (denominator + 0.5);
        const double w2 = w * w;
        const double x = std::sqrt((1.0 - w2 * k) * (1.0 - w2 / k)) / (1.0 + w2);
        // The samplers deal these alternately to their even and odd chains, so their order
        // matters.
        coeffs[i] = static_cast<float>((1.0 - x) / (1.0 + x));
    }
}

} // namespace orrery::fx::detail::halfband
