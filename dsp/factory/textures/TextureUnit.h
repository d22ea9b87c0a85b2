#pragma once
// What the twelve Textures renderers share: the render context (loop layout and, for pitched
// sources, the loop-locked fundamental), the final stage that high-passes, converts and loops a
// zone, and the small conventions of the family: the smoothstep fade-in, tiling one loop cycle
// over the whole zone, adding events into a circular loop buffer, equal-power placement.
//
// Every texture is a seamless stereo loop: a lead-in of loopStart samples, the loop of
// loopLength samples (a multiple of 64) and 0.2 s of tail. Anything that must stay in phase
// across the loop point makes a whole number of cycles per loop.
#include "dsp/factory/Rng.h"
#include "dsp/sample/SampleZone.h"

#include <cstdint>
#include <vector>

namespace orrery::dsp::detail::textures {

constexpr std::int64_t kTailSamples = 9600;   // kept after the loop end

struct Ctx {
    std::int64_t loopStart = 0;
    std::int64_t loopLength = 0;    // a multiple of 64
    std::int64_t totalLength = 0;   // loopStart + loopLength + kTailSamples
    double nominalHz = 0.0;         // the root's frequency (pitched sources)
    double loopHz = 0.0;            // the nearest frequency with whole cycles per loop (pitched sources)
};

// The context of an unpitched texture (zone fineCents 0).
Ctx unpitchedCtx(SampleZone& zone, double loopStartSeconds, double loopSeconds);

// The context of a pitched texture at `root`; sets the zone's fineCents to where loopHz lies
// above the root.
Ctx pitchedCtx(SampleZone& zone, int root, double loopStartSeconds, double loopSeconds);

// The frequency nearest to hz that makes a whole number (at least one) of cycles per loop.
double lock(const Ctx& ctx, double hz);

// The smoothstep fade-in over `samples`: 0 at i = 0, 1 from i = samples on.
double fadeIn(std::int64_t i, double samples);

// A buffer for one loop cycle (loopLength zeros) with room for the whole zone, so tile can grow
// it in place: a render's memory, first touched, is a good part of its cost.
std::vector<double> cycleBuffer(const Ctx& ctx);

// Turns one loop cycle into the whole zone (totalLength samples) in place: the cycle repeated,
// under a fade-in.
void tile(const Ctx& ctx, std::vector<double>& cycle, double fadeSamples);

// An event added into both loop-length channels from position p on, wrapping at their end,
// placed at angle theta (0 left .. pi/2 right; equal power).
void addPanned(std::vector<double>& left, std::vector<double>& right, std::int64_t p,
               const std::vector<double>& event, double gain, double theta);

double signedDraw(Rng& rng);

// The common final stage: a high-pass (Q 0.7) through both channels, the channels into the
// zone as floats, then the loop: a 256-sample linear crossfade and 0.2 s of tail.
void finish(SampleZone& zone, const Ctx& ctx, std::vector<double>& left, std::vector<double>& right, double highPassHz);

} // namespace orrery::dsp::detail::textures
