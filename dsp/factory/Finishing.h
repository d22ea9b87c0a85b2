#pragma once
// The edges and loops of factory zones. Every zone renderer ends in finishOneShot (trimmed
// silent tail, short fade-out, click-free start, no loop) or finishLoop (a loop whose end is
// crossfaded into its start, and a tail copied from the loop so interpolating readers may run
// past the loop end). Renderers whose processing has memory (filters, delays, reverbs) run it
// through periodicProcess(Stereo) first, so the processed signal is itself periodic over the
// loop and the seam carries no jump in the processing state. Lengths are samples at 48 kHz.
//
// All functions work only on what they are given; worker threads call them for different zones.
#include "dsp/factory/kit/BakeLoop.h"
#include "dsp/sample/SampleZone.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace orrery::dsp::detail {

struct LoopPlan {
    std::int64_t start = 0;    // first sample of the loop
    std::int64_t length = 0;   // loop length in samples
};

constexpr int kFadeInSamples = 8;                  // gains 0, 1/8, ..., 7/8
constexpr float kTailThreshold = 1e-4f;            // of the peak
constexpr std::int64_t kTailKeep = 480;            // samples kept after the last loud one
constexpr std::int64_t kMaxLeadInCrossfade = 19200;   // 0.4 s into the first period

void finishOneShot(SampleZone& zone, double fadeMs);

void finishLoop(SampleZone& zone, std::int64_t loopStart, std::int64_t loopEnd, std::int64_t crossfade,
                bool equalPower, double tailSeconds);

using StereoProcess = std::function<void(double inL, double inR, std::int64_t index, double& outL, double& outR)>;
using MonoProcess = std::function<double(double in, std::int64_t index)>;

// Replaces both buffers by the processed signal, made to repeat exactly over the plan's loop
// from its start on: the loop is processed a second time from the state the first pass reached
// at its end, and the lead-in fades into that steady period. A plan that does not fit the
// buffers gets one plain pass in place. Works in place without scratch buffers (a render's
// memory, first touched, is much of its cost); the process must not throw.
void periodicProcessStereo(std::vector<double>& left, std::vector<double>& right, const LoopPlan& plan,
                           const StereoProcess& process);

void periodicProcess(std::vector<double>& x, const LoopPlan& plan, const MonoProcess& process);

} // namespace orrery::dsp::detail
