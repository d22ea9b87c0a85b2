#pragma once
// The string keyboards of the Keys category, built on the waveguide string: a clavinet-like
// clavichord (one plucked string through a two-pickup comb and a nasal peak), a harpsichord
// (8' and 4' strings, jack click, soundboard) and an upright felt piano (two or three detuned
// stiff strings struck by a soft hammer, a thock and a body). Mono one-shots at 48 kHz.
#include "dsp/factory/Rng.h"
#include "dsp/sample/SampleZone.h"

namespace orrery::dsp::detail {

// Draws the pluck burst only.
void renderClav(SampleZone& zone, int root, Rng& rng);

// Draws the 8' burst, the 4' burst, then one value per sample of the 30 ms jack click.
void renderHarpsichord(SampleZone& zone, int root, Rng& rng);

// Layer 0 soft, layer 1 hard. Draws one value per hammer-contact sample, then one per sample
// of the 120 ms thock.
void renderFeltPiano(SampleZone& zone, int root, int layer, Rng& rng);

} // namespace orrery::dsp::detail
