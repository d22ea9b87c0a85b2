#pragma once
// The building blocks the percussion renderers share: decaying noise layers, pitch-bent drum
// modes, the drum saturator, the DC blocker over a whole buffer and the conversion of the
// finished buffers into a zone. Everything runs at 48 kHz in double buffers that start at
// zero; randomness comes only from the zone's Rng, one draw per noise sample, in call order.
#include "dsp/factory/Rng.h"
#include "dsp/sample/SampleZone.h"

#include <cstdint>
#include <vector>

namespace orrery::dsp::detail::percussion {

// One mode of a drum head: a sine that starts bent upward and decays.
struct DrumMode {
    double ratio = 1.0;   // frequency as a multiple of the drum's base frequency
    double amp = 0.0;     // initial amplitude
    double decay = 0.1;   // seconds to fall by 60 dB
};

// The settings of one addDrumModes call.
struct DrumHead {
    double baseHz = 100.0;
    std::vector<DrumMode> modes;
    double bendDepth = 0.0;   // each mode starts this share above its frequency ...
    double bendMs = 10.0;     // ... and glides down with this time constant
    double attackMs = 0.5;    // time constant of each mode's fade-in
};

// Adds enveloped noise from `start` on: one bipolar draw per sample, optionally high-passed
// (Q 0.7) and band-passed (gain sqrt(bandQ) 1.5, so narrow bands keep their loudness), rising
// with the attack time constant and falling with the decay time constant. It lasts nine decay
// time constants plus one sample or up to the buffer end, whichever comes first; a start at or
// past the end adds nothing and draws nothing. A frequency of 0 or less leaves its filter out.
void addNoise(std::vector<double>& buffer, Rng& rng, std::int64_t start, double decay, double amp, double bandHz,
              double bandQ, double highPassHz, double attackMs);

// Adds every mode of the head from sample 0: a table sine whose frequency starts bendDepth
// above the mode's and settles with bendMs, faded in with attackMs, falling 60 dB in its decay
// and cut after 1.6 decays (or at the buffer end). Modes above 21600 Hz are left out.
void addDrumModes(std::vector<double>& buffer, const DrumHead& head);

// The drum saturator over a whole buffer: x drive through the soft clip (+-3 and beyond give
// exactly +-1).
void saturate(std::vector<double>& buffer, double drive) noexcept;

// y[i] = x[i] - x[i - 1] + 0.9995 y[i - 1] over a whole buffer, starting from rest.
void dcBlock(std::vector<double>& buffer) noexcept;

// The coefficient c of the one-pole low-pass y += c (x - y) with its corner at hz.
double onePoleCoefficient(double hz) noexcept;

// The buffers into the zone in single precision: mono empties the right channel.
void monoOutput(SampleZone& zone, const std::vector<double>& buffer);
void stereoOutput(SampleZone& zone, const std::vector<double>& left, const std::vector<double>& right);

} // namespace orrery::dsp::detail::percussion
