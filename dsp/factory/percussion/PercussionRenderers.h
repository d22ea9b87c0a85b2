#pragma once
// The renderers of the percussion sources, one per sound. Each fills its zone (left, and right
// for the stereo ones), draws only from the Rng it is handed, in a fixed order, and finishes the
// zone as a one-shot; root, ranges, seeding and normalisation are the zone builder's.
//
//   drums (Drums.cpp)          kick, snare, brushSnare, tom, frameDrum, conga, tabla, cajon,
//                              rimshot, timpani (pitched, one zone per root)
//   hand percussion and metals clap, snowCrunch, shaker, cabasa, woodblock, cowbell, triangle,
//   (HandAndMetal.cpp)         hihat, cymbal
#include "dsp/factory/Rng.h"
#include "dsp/sample/SampleZone.h"

namespace orrery::dsp::detail::percussion {

// boom: the long electronic kick (2.2 s, lower sweep) instead of the punchy 0.8 s one.
void kick(SampleZone& zone, Rng& rng, bool boom);
void snare(SampleZone& zone, Rng& rng);
void brushSnare(SampleZone& zone, Rng& rng);
void tom(SampleZone& zone, Rng& rng);
void frameDrum(SampleZone& zone, Rng& rng);
void conga(SampleZone& zone, Rng& rng);
void tabla(SampleZone& zone, Rng& rng);
void cajon(SampleZone& zone, Rng& rng);
void rimshot(SampleZone& zone, Rng& rng);
// Tuned to the zone's root key.
void timpani(SampleZone& zone, int root, Rng& rng);

void clap(SampleZone& zone, Rng& rng);
void snowCrunch(SampleZone& zone, Rng& rng);
void shaker(SampleZone& zone, Rng& rng);
void cabasa(SampleZone& zone, Rng& rng);
void woodblock(SampleZone& zone, Rng& rng);
void cowbell(SampleZone& zone, Rng& rng);
void triangle(SampleZone& zone, Rng& rng);
// decay: the time constant of the hat's fall in seconds (0.035 closed, 0.32 open); it also
// sets the length.
void hihat(SampleZone& zone, Rng& rng, double decay);
// ride: a bell over a darker, quieter wash and a longer ring instead of the crash.
void cymbal(SampleZone& zone, Rng& rng, bool ride);

} // namespace orrery::dsp::detail::percussion
