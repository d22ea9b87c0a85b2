/*
 * Turns a list of root notes into finished sample zones: ranges are planned, a caller's renderer
 * fills the audio, and levels are evened. buildZones picks a thread count and hands over to
 * buildZonesWithThreads, which plans the whole grid first, then lets threads claim zones through
 * an atomic counter; each claim seeds a generator, renders and peak-normalises. Results join the
 * source in plan order, whichever thread finished first. matchLoudness is a separate step that no
 * build function here calls, and it works on zones already in the source. The one state that
 * outlives a call is a per-thread override of the thread count.
 */
#include "dsp/factory/ZoneBuilder.h"

#include "dsp/Fnv1a.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

namespace orrery::dsp::detail {

std::vector<int> rootsEvery(int lo, int hi, int step)
{
    if (lo > hi)
        return { hi };
    const int s = step > 1 ? step : 1;
    std::vector<int> roots;
    // 64-bit counter: lo + k * s never wraps, however close hi lies to INT_MAX.
    for (long long r = lo; r <= hi; r += s)
        roots.push_back(static_cast<int>(r));
    // With 36 to 60 by 5 the loop ends at 56, which is below 60 - 2, so 60 is added; by 7 it ends
    // at 57, which is not below 60 - 3, so 57 stays the top root.
    if (static_cast<long long>(roots.back()) < static_cast<long long>(hi) - step / 2)
        roots.push_back(hi);
    return roots;
}

std::uint32_t baseSeed(std::string_view sourceId) noexcept
{
    const std::string_view text = sourceId == "factory:perc/kick_boom" ? "factory:perc/kick_808" : sourceId;
    const std::uint32_t h = fnv1a32(text);
    return h <= 1u ? 1u : h;
}

Rng zoneRng(std::uint32_t base, int rootIndex, int layer) noexcept
{
    // The casts come before the products so that overflow wraps as unsigned arithmetic. Layer 1 at
    // root index 2 gives 104729 + 15838 = 120567 plus the base.
    const std::uint32_t seed = static_cast<std::uint32_t>(layer) * kLayerSeedStep
                             + static_cast<std::uint32_t>(rootIndex) * kRootSeedStep + base;
    Rng rng(seed);   // a zero seed becomes 2654435769
    // These two discarded draws are part of the fixed sequence: changing their number changes
    // every random value a renderer sees.
    rng.next();
    rng.next();
    return rng;
}

void normaliseZone(SampleZone& zone) noexcept
{
    float peak = 0.0f;
    for (float x : zone.left)
        peak = std::max(peak, std::abs(x));
    for (float x : zone.right)
        peak = std::max(peak, std::abs(x));
    // Also returns for a zone with no samples, which is what a failed render leaves, so the
    // division below never meets a zero peak.
    if (!(peak >= kSilenceThreshold))
        return;
    // One gain for both channels keeps the stereo balance. A peak of 0.5 gives a gain of about
    // 1.683.
    const float g = static_cast<float>(kPeakTarget / static_cast<double>(peak));
    for (float& x : zone.left)
        x *= g;
    for (float& x : zone.right)
        x *= g;
}

double zoneLoudnessDb(const SampleZone& zone) noexcept
{
    constexpr std::int64_t kOneShotSpan = 24000;   // 0.5 s
    const auto size = static_cast<std::int64_t>(zone.left.size());
    // A loop that is empty or runs past the samples is not used; the zone is then measured as a
    // one-shot.
    const bool looped = zone.loop && zone.loopEnd > zone.loopStart && zone.loopEnd <= size;
    // A right channel of another length than the left is left out, which keeps indexing by the
    // left's size in range.
    const bool stereo = zone.right.size() == zone.left.size();
    std::int64_t from = looped ? zone.loopStart : 0;
    const std::int64_t span = looped ? zone.loopEnd - zone.loopStart : std::min(kOneShotSpan, size);
    if (!looped && size > span) {
        // The loudest stretch among those starting on a 50 ms grid: a running sum of both
        // channels' power, read at every grid point.
        constexpr std::int64_t kGrid = 2400;
        auto power = [&zone, stereo](std::int64_t i) {
            const double l = zone.left[static_cast<std::size_t>(i)];
            const double r = stereo ? double(zone.right[static_cast<std::size_t>(i)]) : 0.0;
            return l * l + r * r;
        };
        double running = 0.0;
        for (std::int64_t i = 0; i < span; ++i)
            running += power(i);
        double best = running;
        for (std::int64_t i = span; i < size; ++i) {
            // Slides the window by one sample, adding the newest and removing the oldest, so the
            // search costs one pass. The window starting at 2400 is complete at i = 26399. On a
            // tie the earlier start stays.
            running += power(i) - power(i - span);
            const std::int64_t start = i - span + 1;
            if (start % kGrid == 0 && running > best) {
                best = running;
                from = start;
            }
        }
    }
    const std::int64_t to = from + span;
    double sum = 0.0;
    std::int64_t count = 0;
    for (const std::vector<float>* ch : { &zone.left, &zone.right }) {
        if (ch->empty() || (ch == &zone.right && !stereo))
            continue;
        for (std::int64_t i = from; i < to; ++i) {
            const double x = (*ch)[static_cast<std::size_t>(i)];
            sum += x * x;
        }
        count += to - from;
    }
    // The mean is per sample and channel, so two identical channels read the same as one. The tiny
    // term keeps the logarithm finite: silence or an empty zone reads -3000 dB.
    return 10.0 * std::log10(count > 0 ? sum / static_cast<double>(count) + 1e-300 : 1e-300);
}

void matchLoudness(SoundSource& source, bool neighbours)
{
    const std::size_t n = source.zones.size();
    // Every zone's layer (by the start of its velocity range: a larger start plays harder) and
    // the place of its root among the source's roots.
    std::vector<int> layerStart, roots;
    for (const SampleZone& z : source.zones) {
        layerStart.push_back(z.loVel);
        roots.push_back(z.rootNote);
    }
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    if (!neighbours && roots.size() == n)
        return;   // one layer, nothing to match
    // Distances count roots present in the source, not semitones. All levels are measured before
    // any gain is applied, so the result does not depend on the order of the zones.
    std::vector<std::size_t> place(n);
    std::vector<double> level(n);
    for (std::size_t k = 0; k < n; ++k) {
        const SampleZone& z = source.zones[k];
        place[k] = static_cast<std::size_t>(std::lower_bound(roots.begin(), roots.end(), z.rootNote) - roots.begin());
        level[k] = zoneLoudnessDb(z);
    }
    // One pass is enough because each zone is compared with every zone that can limit it, however
    // far away. With neighbours at -20, -10 and -10 dB in one layer, the limits from the first are
    // -17.5 and -15 dB, and those two already lie 2.5 dB apart.
    for (std::size_t k = 0; k < n; ++k) {
        double matched = level[k];
        for (std::size_t j = 0; j < n; ++j) {
            // Softer layers never limit a harder one. A soft zone at -12 dB under a hard one at
            // -15 dB at the same root comes down to -15 dB.
            if (layerStart[j] < layerStart[k] || (!neighbours && place[j] != place[k]))
                continue;
            const double apart = static_cast<double>(place[j] > place[k] ? place[j] - place[k] : place[k] - place[j]);
            matched = std::min(matched, level[j] + kMatchedStepDb * apart);
        }
        if (matched >= level[k])
            continue;
        const float g = static_cast<float>(std::pow(10.0, (matched - level[k]) / 20.0));
        for (float& x : source.zones[k].left)
            x *= g;
        for (float& x : source.zones[k].right)
            x *= g;
    }
}

namespace {

SampleZone zoneWithDefaults(int root)
{
    SampleZone z;
    z.sampleRate = kFactoryRate;
    z.rootNote = root;
    return z;
}

// Joins the extra workers however the calling thread leaves the build.
struct Workers {
    std::vector<std::thread> threads;
    ~Workers()
    {
        // Destroying a std::thread that is still joinable would terminate the program.
        for (std::thread& t : threads)
            if (t.joinable())
                t.join();
    }
};

} // namespace

SampleZone plannedZone(const std::vector<int>& roots, std::size_t i, int layer, int layers)
{
    const std::size_t n = roots.size();
    SampleZone z = zoneWithDefaults(roots[i]);
    // Adjacent zones meet at the midpoint of their roots without gap or overlap: roots 48 and 60
    // split into keys up to 54 and from 55. This needs roots in ascending order.
    z.loKey = i == 0 ? 0 : (roots[i - 1] + roots[i]) / 2 + 1;
    z.hiKey = i == n - 1 ? 127 : (roots[i] + roots[i + 1]) / 2;
    // Velocity is split only for exactly two layers; any other count keeps the range SampleZone
    // starts with.
    if (layers == 2) {
        z.loVel = layer == 0 ? 0 : 90;
        z.hiVel = layer == 0 ? 89 : 127;
    }
    return z;
}

void buildZonesWithThreads(SoundSource& source, const std::vector<int>& roots, int layers,
                           const ZoneRenderer& render, unsigned hardwareThreads)
{
    const std::size_t n = roots.size();
    if (n == 0)
        return;
    const int numLayers = std::max(layers, 1);
    const std::size_t total = n * static_cast<std::size_t>(numLayers);
    const std::uint32_t base = baseSeed(source.id);

    // Allocated before any worker starts, so workers never touch shared storage but their own zone.
    std::vector<SampleZone> zones(total);
    for (std::size_t k = 0; k < total; ++k)
        zones[k] = plannedZone(roots, k % n, static_cast<int>(k / n), layers);

    std::atomic<std::size_t> counter { 0 };
    auto work = [&] {
        // Each fetch_add hands an index to one thread only. Indices run through all roots of a
        // layer before the next: with 5 roots, k = 7 is root index 2 in layer 1.
        for (std::size_t k = counter.fetch_add(1); k < total; k = counter.fetch_add(1)) {
            const int i = static_cast<int>(k % n);
            const int l = static_cast<int>(k / n);
            SampleZone& z = zones[k];
            Rng rng = zoneRng(base, i, l);
            // An exception escaping a worker thread would end the program, so it is caught here,
            // inside the thread that rendered the zone.
            try {
                render(z, roots[static_cast<std::size_t>(i)], l, rng);
            } catch (...) {
                // One failed zone costs only itself: it is dropped at collection.
                std::vector<float>().swap(z.left);
                std::vector<float>().swap(z.right);
            }
            normaliseZone(z);
        }
    };

    {
        // Leaving this block joins the workers, so every zone is complete before collection reads
        // it.
        Workers workers;
        if (hardwareThreads >= 2) {
            const std::size_t d = std::min<std::size_t>(total, hardwareThreads - 1);
            // The calling thread takes a share, so it is subtracted once more: 3 reported threads
            // give one extra worker, 4 give two, 5 or more give three, provided there are enough
            // zones. A report of 0 or 2 gives none.
            const std::size_t extra = d >= 2 ? std::min<std::size_t>(d, kMaxExtraWorkers + 1) - 1 : 0;
            workers.threads.reserve(extra);
            for (std::size_t t = 0; t < extra; ++t) {
                try {
                    workers.threads.emplace_back(work);
                } catch (...) {
                    break;   // fewer threads only means less parallelism
                }
            }
        }
        work();
    }

    for (SampleZone& z : zones)
        if (!z.left.empty())
            source.zones.push_back(std::move(z));
}

namespace {
thread_local unsigned zoneThreadsOverride = 0;   // 0: ask the hardware
}

ScopedZoneThreads::ScopedZoneThreads(unsigned hardwareThreads) noexcept : previous(zoneThreadsOverride)
{
    // Zero means "no override" in the variable, so a request for 0 is stored as 1.
    zoneThreadsOverride = hardwareThreads > 0 ? hardwareThreads : 1;
}

ScopedZoneThreads::~ScopedZoneThreads()
{
    // Restoring the saved value lets scopes nest, provided they end in reverse order on the thread
    // that opened them.
    zoneThreadsOverride = previous;
}

void buildZones(SoundSource& source, const std::vector<int>& roots, int layers, const ZoneRenderer& render)
{
    const unsigned threads = zoneThreadsOverride != 0 ? zoneThreadsOverride : std::thread::hardware_concurrency();
    buildZonesWithThreads(source, roots, layers, render, threads);
}

void buildSingle(SoundSource& source, const ZoneRenderer& render)
{
    SampleZone z = zoneWithDefaults(60);
    // Root index 0 and layer 0 add nothing, so the seed is the source's base seed itself. An
    // exception from the renderer reaches the caller here, before the source has changed.
    Rng rng = zoneRng(baseSeed(source.id), 0, 0);
    render(z, 60, 0, rng);
    normaliseZone(z);
    source.zones.push_back(std::move(z));
}

} // namespace orrery::dsp::detail
