#pragma once
// The sample sources of a layer's four zones as the editor sees them: their names and the one way
// a source is chosen for a zone.
//
// A source choice is no parameter: the chosen library index lives in the engine's table of
// requested sources, and the pointer the voices play is published beside it. Choosing writes the
// table first, then the pointer (the library renders a factory source that is not built yet in
// the background; the processor's timer publishes it once it is ready). Zone 0 is the layer's own
// source; zones 1 to 3 are the extra sources the layer morphs between.
//
// Threads: message thread only; the table and the pointers are atomics the timer and the audio
// thread read without locks.
#include <juce_core/juce_core.h>

namespace orrery::ui {

struct UiContext;

// What a layer of a part plays, by name: for a sample layer its zone-0 source ("<no source>" when
// none is chosen, empty when the library does not hold the index); for a wavetable layer the
// wave's name ("-" when the wave index names no wave).
juce::String layerSourceName(UiContext& ctx, int part, int layer);

// The library index chosen for a zone, -1 for none (and for a place outside the table).
int layerSourceIndex(UiContext& ctx, int part, int layer, int zone);

// The library's name of a source; empty when the library does not hold the index.
juce::String sourceName(UiContext& ctx, int source);

// Chooses `source` (a library index) for a zone: stored in the table, requested from the library
// when it is not built yet, then published to the part (null until built). A place outside the
// table changes nothing; an index the library does not hold is still stored.
void assignLayerSource(UiContext& ctx, int part, int layer, int zone, int source);

// Leaves a zone without a source.
void clearLayerSource(UiContext& ctx, int part, int layer, int zone);

} // namespace orrery::ui
