#pragma once
// A factory source played in the instrument: layer A of part 1 of a real OrreryProcessor is set
// to Sample, given the source by id (as a patch does), and plays a note at the root of the
// source's middle zone after the library has rendered the source on its loader thread. Each
// category calls it for one of its sources:
//
//     TEST(AtmospheresInTheInstrument, SilkPadPlays) { expectPlaysInProcessor("factory:atmos/silk_pad"); }
//
// It checks that the output is finite and clearly audible (a looped source from 1 s on, a
// one-shot from 50 ms), and, for `harmonic`, that it sounds at the played note (within 10
// cents: the layer's own analogue drift is part of the sound).
#include "tests/dsp/factory/harness/SourceContract.h"

#include <string>

namespace orrery::test::factory {

void expectPlaysInProcessor(const std::string& sourceId, PitchCheck pitch = PitchCheck::harmonic);

} // namespace orrery::test::factory
