#pragma once
// A struck object as a sum of exponentially decaying sine partials: addModal renders the
// modes of a Strike with a shaped attack and an optional band-passed noise burst, and adds the
// result to a buffer. Partials run as recursive complex phasors (no sine call per sample) and
// stop 1.8 times their -60 dB time after the strike, so long mode lists stay cheap.
#include "dsp/factory/Rng.h"

#include <cstdint>
#include <vector>

namespace orrery::dsp::detail {

struct Mode {
    double ratio = 1.0;   // frequency as a multiple of the fundamental
    double amp = 0.0;     // amplitude; 0 or less: silent
    double decay = 1.0;   // seconds to fall by 60 dB
    double beat = 0.0;    // Hz; above 0 the mode sounds as two partials this far apart
};

struct Strike {
    double brightness = 20000.0;   // Hz; each partial weighted by 1 / (1 + (f / brightness)^2)
    double attackMs = 0.0;         // exponential rise, time constant attackMs / 3
    double noise = 0.0;            // level of the noise burst; 0 or less: none
    double noiseDecayMs = 10.0;    // time constant of the burst's decay
    double noiseFreq = 3000.0;     // centre of the burst's band-pass, Hz
    double noiseQ = 1.0;           // Q of the burst's band-pass
};

// Adds gain x (the modal signal of n samples at fundamental f0) to out[0 .. n - 1]. A beating
// mode sounds at F - beat/2 (0.55 amp, decay) and F + beat/2 (0.45 amp, 0.92 decay). Partials
// below 15 Hz or above 21600 Hz are skipped. Draws from rng only for the noise burst, one
// bipolar draw per burst sample.
void addModal(double* out, std::int64_t n, double f0, const std::vector<Mode>& modes, const Strike& strike, Rng& rng,
              double gain);

} // namespace orrery::dsp::detail
