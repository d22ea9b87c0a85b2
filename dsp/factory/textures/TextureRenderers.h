#pragma once
// The twelve Textures renderers, by family. Each fills both channels of one zone, its fineCents
// and its loop, taking every random value from the zone's Rng in the order its family fixes.
// Pitched renderers tune to `root`; the unpitched ones (bubbles, granularBreath, iceField)
// ignore it.
//
//   resonators (ResonatorTextures.cpp)  noise or grains through tuned filters or strings, made
//                                       periodic over the loop, one pass per channel
//   scattered events (ScatteredTextures.cpp)  short events mixed into one loop cycle
//   additive (AdditiveTextures.cpp)     sine partials with whole cycles per loop
#include "dsp/factory/Rng.h"
#include "dsp/sample/SampleZone.h"

namespace orrery::dsp::detail::textures {

void tonalSand(SampleZone& zone, int root, Rng& rng);
void rainOnMetal(SampleZone& zone, int root, Rng& rng);
void metallicDrone(SampleZone& zone, int root, Rng& rng);
void singingWires(SampleZone& zone, int root, Rng& rng);

void crystalDust(SampleZone& zone, int root, Rng& rng);
void bubbles(SampleZone& zone, int root, Rng& rng);
void windChimes(SampleZone& zone, int root, Rng& rng);
void granularBreath(SampleZone& zone, int root, Rng& rng);
void iceField(SampleZone& zone, int root, Rng& rng);

void glassShimmer(SampleZone& zone, int root, Rng& rng);
void spectralChoir(SampleZone& zone, int root, Rng& rng);
void deepSpace(SampleZone& zone, int root, Rng& rng);

} // namespace orrery::dsp::detail::textures
