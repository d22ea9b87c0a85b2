#pragma once
// Linkwitz-Riley crossover for one channel, in double precision: 24 dB per octave (two
// cascaded Butterworth biquads per band) or 12 dB per octave (one biquad per band, high band
// inverted). Either way low + high sums to an allpass, so a split-and-sum is flat.
// set() runs at control rate (it calls sin and cos); process() per sample on the audio thread.
#include "fx/kit/FxMath.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {

struct LRCrossover {
    struct Biquad {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;

        double process(double x) noexcept
        {
            const double y = b0 * x + s1;
            s1 = flush(b1 * x - a1 * y + s2);
            s2 = flush(b2 * x - a2 * y);
            return y;
        }

        void clear() noexcept { s1 = s2 = 0.0; }
    };

    Biquad lowpass1;
    Biquad lowpass2;
    Biquad highpass1;
    Biquad highpass2;
    bool fourthOrder = true;

    // Coefficients for a crossover frequency (held to [1 Hz, 0.49 sampleRate]); states kept.
    void set(float frequency, float sampleRate, bool fourth) noexcept
    {
        fourthOrder = fourth;
        const double sr = sampleRate;
        const double f = std::clamp(static_cast<double>(frequency), 1.0, 0.49 * sr);
        const double w = 2.0 * 3.14159265358979323846 * f / sr;
        const double c = std::cos(w);
        const double s = std::sin(w);
        const double alpha = fourth ? s / 1.41421356 : s;
        const double a0 = 1.0 + alpha;
        Biquad lp, hp;
        lp.b0 = lp.b2 = (1.0 - c) / 2.0 / a0;
        lp.b1 = (1.0 - c) / a0;
        hp.b0 = hp.b2 = (1.0 + c) / 2.0 / a0;
        hp.b1 = -(1.0 + c) / a0;
        lp.a1 = hp.a1 = -2.0 * c / a0;
        lp.a2 = hp.a2 = (1.0 - alpha) / a0;
        copyCoefficients(lp, lowpass1);
        copyCoefficients(lp, lowpass2);
        copyCoefficients(hp, highpass1);
        copyCoefficients(hp, highpass2);
    }

    void clear() noexcept
    {
        lowpass1.clear();
        lowpass2.clear();
        highpass1.clear();
        highpass2.clear();
    }

    void process(float x, float& low, float& high) noexcept
    {
        if (fourthOrder) {
            // The first biquad's output is rounded to single precision before the second.
            low = static_cast<float>(lowpass2.process(static_cast<float>(lowpass1.process(x))));
            high = static_cast<float>(highpass2.process(static_cast<float>(highpass1.process(x))));
        } else {
            low = static_cast<float>(lowpass1.process(x));
            high = static_cast<float>(-highpass1.process(x));
        }
    }

private:
    static void copyCoefficients(const Biquad& from, Biquad& to) noexcept
    {
        to.b0 = from.b0;
        to.b1 = from.b1;
        to.b2 = from.b2;
        to.a1 = from.a1;
        to.a2 = from.a2;
    }
};

} // namespace orrery::fx::detail
