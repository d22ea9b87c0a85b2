/*
 * Both filters feed one input to parallel band-passes and sum the weighted outputs; the body adds
 * the dry input, while the formant bank passes nothing but its bands.
 */
#include "dsp/factory/kit/ResonatorBanks.h"

#include <algorithm>
#include <cmath>

namespace orrery::dsp::detail {

void BodyResonator::init(const std::vector<Res>& resonances, double dry)
{
    // Starting from empty lists lets init be called again without keeping old sections or their
    // ringing.
    sections.clear();
    gains.clear();
    sections.reserve(resonances.size());
    gains.reserve(resonances.size());
    for (const Res& r : resonances) {
        sections.push_back(Biquad::bandPass(r.freq, r.q));
        gains.push_back(r.gain);
    }
    dryGain = dry;
}

double BodyResonator::process(double x) noexcept
{
    double sum = 0.0;
    for (std::size_t k = 0; k < sections.size(); ++k)
        sum += gains[k] * sections[k].process(x);
    return dryGain * x + sum;
}

void FormantFilter::set(const Vowel& vowel, double freqScale, double bandwidthScale) noexcept
{
    for (std::size_t k = 0; k < 5; ++k) {
        const double f = std::min(freqScale * vowel.freq[k], 21600.0);
        // Q is centre over bandwidth: 500 Hz with a bandwidth of 80 Hz gives 6.25. The 10 Hz floor
        // also keeps the divisor above zero.
        const double q = f / std::max(bandwidthScale * vowel.bandwidth[k], 10.0);
        sections[k].setCoefficients(Biquad::bandPass(f, q));
        gains[k] = std::pow(10.0, vowel.gainDb[k] / 20.0);
    }
}

double FormantFilter::process(double x) noexcept
{
    double sum = 0.0;
    for (std::size_t k = 0; k < 5; ++k)
        sum += gains[k] * sections[k].process(x);
    return sum;
}

} // namespace orrery::dsp::detail
