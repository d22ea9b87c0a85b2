#pragma once
// Lays out and renders the zones of one factory source. buildZones renders a keyboard of root
// zones (optionally in a soft and a hard velocity layer) on the calling thread and up to three
// short-lived workers; buildSingle renders one zone over all keys. Each zone gets its own Rng,
// seeded from the source id and the zone's root index and layer only, so the result does not
// depend on which thread rendered which zone. Every rendered zone is normalised to the same peak;
// matchLoudness then evens what a player hears across roots and velocity layers.
//
// Runs on the sound-source library's loader thread; renderers may run concurrently for
// different zones and must keep all working state local.
#include "dsp/sample/SampleZone.h"
#include "dsp/sample/SoundSource.h"
#include "dsp/factory/Rng.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace orrery::dsp::detail {

// Fills zone.left (and zone.right for stereo) at 48 kHz, may set fineCents and finishes the
// zone's edges and loop; never changes its key or velocity ranges, root or sample rate.
using ZoneRenderer = std::function<void(SampleZone& zone, int root, int layer, Rng& rng)>;

constexpr double kFactoryRate = 48000.0;
constexpr double kPeakTarget = 0.8413951416451951;   // -1.5 dBFS
constexpr float kSilenceThreshold = 1e-9f;
constexpr std::uint32_t kLayerSeedStep = 104729u;
constexpr std::uint32_t kRootSeedStep = 7919u;
constexpr int kMaxExtraWorkers = 3;

// Roots lo, lo + step, ... up to hi, with hi added unless the last root lies within half a step
// of it; {hi} when lo > hi; a step below 2 counts by 1.
std::vector<int> rootsEvery(int lo, int hi, int step);

// FNV-1a-32 of the source's seed text: its id, except that "factory:perc/kick_boom" keeps the
// seed of its former id "factory:perc/kick_808" so it still renders the same audio. 0 and 1
// become 1.
std::uint32_t baseSeed(std::string_view sourceId) noexcept;

// The generator a zone's renderer starts with: seed layer * 104729 + rootIndex * 7919 + base
// (32-bit wrap, 0 replaced), advanced by two steps.
Rng zoneRng(std::uint32_t base, int rootIndex, int layer) noexcept;

// Scales both channels so the larger peak becomes kPeakTarget; near-silent zones stay as they are.
void normaliseZone(SampleZone& zone) noexcept;

// The largest step in loudness that matchLoudness leaves between neighbouring zones of one
// velocity layer: half a decibel inside the 3 dB a player should not hear across a boundary.
constexpr double kMatchedStepDb = 2.5;

// A zone's loudness as a player meets it: the RMS of both channels (or the one) over its loop,
// or over the loudest 0.5 s of a one-shot (of those starting on a 50 ms grid; all of it when
// shorter), in dB.
double zoneLoudnessDb(const SampleZone& zone) noexcept;

// Matches the zones' gains after peak normalisation, only ever lowering them, so that:
//   - at every root, a harder velocity layer is at least as loud as the softer one below it
//     (peak normalisation leaves a harder layer with a sharper attack quieter, and a player
//     would hear the note drop when playing harder);
//   - with `neighbours`, neighbouring zones of one layer (ordered by root) lie within
//     kMatchedStepDb of each other.
// Each zone's level becomes the least of its own and, over every zone of its layer or a harder
// one, that zone's level plus kMatchedStepDb per root between them (with `neighbours`; without,
// only the harder layers' zones at its own root count). Gains only fall, so peaks stay at or
// below kPeakTarget; zones that already meet both rules keep their samples bit for bit.
void matchLoudness(SoundSource& source, bool neighbours);

void buildZones(SoundSource& source, const std::vector<int>& roots, int layers, const ZoneRenderer& render);
void buildSingle(SoundSource& source, const ZoneRenderer& render);

// The zone at roots[rootIndex] in `layer` (0 .. max(layers, 1) - 1) laid out as buildZones lays
// it out, before its renderer runs: rate, root, key and velocity ranges.
SampleZone plannedZone(const std::vector<int>& roots, std::size_t rootIndex, int layer, int layers);

// buildZones as if the hardware reported `hardwareThreads` threads (the worker count follows
// from it); buildZones passes std::thread::hardware_concurrency(), or the count a
// ScopedZoneThreads on the calling thread sets.
void buildZonesWithThreads(SoundSource& source, const std::vector<int>& roots, int layers,
                           const ZoneRenderer& render, unsigned hardwareThreads);

// While alive, buildZones calls made on this thread act as if the hardware reported
// `hardwareThreads` threads: 1 renders every zone on the calling thread, 5 or more uses the
// calling thread and three workers. Lets a registered build function be timed on one core or
// checked for the same result on one and four threads.
class ScopedZoneThreads {
public:
    explicit ScopedZoneThreads(unsigned hardwareThreads) noexcept;
    ~ScopedZoneThreads();
    ScopedZoneThreads(const ScopedZoneThreads&) = delete;
    ScopedZoneThreads& operator=(const ScopedZoneThreads&) = delete;

private:
    unsigned previous;
};

} // namespace orrery::dsp::detail
