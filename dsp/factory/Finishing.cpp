#include "dsp/factory/Finishing.h"

#include "dsp/factory/ZoneBuilder.h"

#include <algorithm>
#include <cmath>

namespace orrery::dsp::detail {

namespace {

// A duration in seconds as whole samples at 48 kHz, halves away from zero; a non-finite or
// negative duration is none.
std::int64_t samplesOf(double seconds)
{
    const double x = seconds * kFactoryRate;
    if (!(x > 0.0))
        return 0;
    return x >= 9.0e18 ? std::int64_t { 9000000000000000000 } : static_cast<std::int64_t>(std::llround(x));
}

float peakOf(const SampleZone& zone)
{
    float peak = 0.0f;
    for (float x : zone.left)
        peak = std::max(peak, std::abs(x));
    for (float x : zone.right)
        peak = std::max(peak, std::abs(x));
    return peak;
}

void fadeIn(std::vector<float>& x, std::int64_t count)
{
    const std::int64_t m = std::min<std::int64_t>({ count, kFadeInSamples, static_cast<std::int64_t>(x.size()) });
    for (std::int64_t j = 0; j < m; ++j)
        x[static_cast<std::size_t>(j)] *= static_cast<float>(j) * 0.125f;
}

} // namespace

void finishOneShot(SampleZone& zone, double fadeMs)
{
    zone.loop = false;
    zone.loopStart = 0;
    zone.loopEnd = 0;

    const std::int64_t n = static_cast<std::int64_t>(zone.left.size());
    const float threshold = peakOf(zone) * kTailThreshold;
    std::int64_t last = 0;
    for (std::int64_t i = n - 1; i > 0; --i) {
        const auto k = static_cast<std::size_t>(i);
        const bool loudRight = k < zone.right.size() && std::abs(zone.right[k]) > threshold;
        if (std::abs(zone.left[k]) > threshold || loudRight) {
            last = i;
            break;
        }
    }

    const std::int64_t len = std::min(last + kTailKeep + 1, n);
    zone.left.resize(static_cast<std::size_t>(len));
    if (!zone.right.empty())
        zone.right.resize(static_cast<std::size_t>(len));

    const std::int64_t m = std::min(samplesOf(fadeMs * 0.001), len);
    for (std::vector<float>* ch : { &zone.left, &zone.right }) {
        if (ch->empty())
            continue;
        for (std::int64_t k = 0; k < m; ++k)
            (*ch)[static_cast<std::size_t>(len - 1 - k)] *= static_cast<float>(k) / static_cast<float>(m);
        fadeIn(*ch, len);
    }
}

void finishLoop(SampleZone& zone, std::int64_t loopStart, std::int64_t loopEnd, std::int64_t crossfade,
                bool equalPower, double tailSeconds)
{
    const std::int64_t n = static_cast<std::int64_t>(zone.left.size());
    const std::int64_t e = std::clamp<std::int64_t>(loopEnd, 0, n);
    const std::int64_t s = loopStart >= 1 ? std::min(loopStart, e - 1) : 1;
    // With fewer than two samples no loop fits after sample 0, so there is nothing to repeat.
    const std::int64_t tail = e >= 2 ? std::min(samplesOf(tailSeconds), n - e) : 0;

    bakeLoop(zone.left, s, e, crossfade, equalPower, tail);
    if (!zone.right.empty())
        bakeLoop(zone.right, s, e, crossfade, equalPower, tail);

    zone.left.resize(static_cast<std::size_t>(e + tail));
    if (!zone.right.empty())
        zone.right.resize(static_cast<std::size_t>(e + tail));

    if (s >= 1) {
        fadeIn(zone.left, s);
        fadeIn(zone.right, s);
    }

    // A zone too short for any loop (e below 2) keeps a loop of length 0, which players ignore.
    zone.loop = true;
    zone.loopStart = std::clamp<std::int64_t>(s, 0, e);
    zone.loopEnd = e;
}

namespace {

// The periodic run on buffers of n samples, in place. run(i, keep) processes sample i and writes
// its output over its input when keep is true, discarding the output otherwise; blend(i, p, h)
// sets sample i to its value times (1 - h) plus h times sample p; copy(i, p) sets sample i to
// sample p.
//
// The calls to the process are those of a head pass over [0, start + length) followed by a loop
// pass over [start, start + length), so its state carries from the one into the other. Only
// the head's outputs before the loop start are kept (written over their inputs, which no later
// call reads); the head's outputs over the loop are dropped, and the loop pass then replaces the
// loop's inputs by its outputs as it goes. So no scratch buffer is needed at all.
template <typename Run, typename Blend, typename Copy>
void periodicInPlace(std::int64_t n, const LoopPlan& plan, Run run, Blend blend, Copy copy)
{
    const std::int64_t start = plan.start;
    const std::int64_t period = plan.length;
    const bool fits = start >= 1 && period >= 1 && start < n && period <= n - start;
    if (!fits) {
        for (std::int64_t i = 0; i < n; ++i)
            run(i, true);
        return;
    }

    const std::int64_t end = start + period;
    for (std::int64_t i = 0; i < start; ++i)
        run(i, true);
    for (std::int64_t i = start; i < end; ++i)
        run(i, false);
    // The loop once more, from the state the first pass reached at the loop end: one period of
    // the steady state, which wraps seamlessly from its last sample to its first.
    for (std::int64_t i = start; i < end; ++i)
        run(i, true);

    // The period continued backwards: sample i < start reads the period at (i - start) mod P, which
    // is loop[P - (start - i)] while start - i <= P; the modulo also keeps a lead-in crossfade
    // longer than one period inside the period.
    auto periodSample = [period, start](std::int64_t i) {
        const std::int64_t r = (i - start) % period;
        return start + (r < 0 ? r + period : r);
    };
    const std::int64_t c = std::min(kMaxLeadInCrossfade, start);
    for (std::int64_t i = start - c; i < start; ++i) {
        double h = std::clamp(static_cast<double>(c + i - start) / static_cast<double>(c), 0.0, 1.0);
        h = h * h * (3.0 - 2.0 * h);
        blend(i, periodSample(i), h);
    }
    for (std::int64_t i = end; i < n; ++i)
        copy(i, periodSample(i));
}

} // namespace

void periodicProcessStereo(std::vector<double>& left, std::vector<double>& right, const LoopPlan& plan,
                           const StereoProcess& process)
{
    const std::int64_t n = static_cast<std::int64_t>(std::min(left.size(), right.size()));
    periodicInPlace(
        n, plan,
        [&](std::int64_t i, bool keep) {
            const auto k = static_cast<std::size_t>(i);
            if (keep) {
                process(left[k], right[k], i, left[k], right[k]);
            } else {
                double dropL = 0.0, dropR = 0.0;
                process(left[k], right[k], i, dropL, dropR);
            }
        },
        [&](std::int64_t i, std::int64_t p, double h) {
            const auto k = static_cast<std::size_t>(i), q = static_cast<std::size_t>(p);
            left[k] = left[k] * (1.0 - h) + h * left[q];
            right[k] = right[k] * (1.0 - h) + h * right[q];
        },
        [&](std::int64_t i, std::int64_t p) {
            left[static_cast<std::size_t>(i)] = left[static_cast<std::size_t>(p)];
            right[static_cast<std::size_t>(i)] = right[static_cast<std::size_t>(p)];
        });
}

void periodicProcess(std::vector<double>& x, const LoopPlan& plan, const MonoProcess& process)
{
    periodicInPlace(
        static_cast<std::int64_t>(x.size()), plan,
        [&](std::int64_t i, bool keep) {
            const auto k = static_cast<std::size_t>(i);
            const double y = process(x[k], i);
            if (keep)
                x[k] = y;
        },
        [&](std::int64_t i, std::int64_t p, double h) {
            const auto k = static_cast<std::size_t>(i);
            x[k] = x[k] * (1.0 - h) + h * x[static_cast<std::size_t>(p)];
        },
        [&](std::int64_t i, std::int64_t p) { x[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(p)]; });
}

} // namespace orrery::dsp::detail
