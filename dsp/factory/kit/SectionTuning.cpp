/*
 * Turns a section's detunes into frequencies that complete whole cycles in the loop. tuneSection
 * first lengthens the loop by whole designed lengths until a step of one cycle is fine enough,
 * then converts the detunes to fractional cycles per loop and hands them to distinctLoopCycles,
 * which picks the whole numbers. Results keep the order of the input, so an index means the same
 * player throughout.
 */
#include "dsp/factory/kit/SectionTuning.h"

#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/KitMath.h"

#include <algorithm>
#include <cmath>

namespace orrery::dsp::detail {

// Tries each place of the lowest voice, solves the others exactly and keeps the cheapest total.
// Wishes of 10.2 and 10.4 without a limit search 8 to 13 and give 10 and 11, at a cost of 0.04 +
// 0.36. Wishes are not sorted: a later voice gets the higher number even if its wish is lower.
std::vector<std::int64_t> distinctLoopCycles(const std::vector<double>& wanted, double maxSpreadCents)
{
    const auto count = static_cast<std::int64_t>(wanted.size());
    if (count == 0)
        return {};
    const auto [lowWish, highWish] = std::minmax_element(wanted.begin(), wanted.end());
    // Every best placement lies within the wishes widened by one cycle per voice.
    const std::int64_t lo = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(*lowWish)) - count, 1);
    // The second bound leaves room for count distinct numbers even where lo was raised to 1.
    const std::int64_t hi = std::max(static_cast<std::int64_t>(std::ceil(*highWish)) + count, lo + count - 1);
    const bool limited = std::isfinite(maxSpreadCents);
    const double widest = limited ? std::exp2(std::max(maxSpreadCents, 0.0) / 1200.0) : 0.0;
    auto miss = [&wanted](std::size_t j, std::int64_t x) {
        const double d = static_cast<double>(x) - wanted[j];
        return d * d;
    };

    // For each place of the lowest voice, the others by dynamic programming over the places up
    // to the widest the spread allows: cost[x] is the least cost of voices 0 .. j with voice j at
    // x, from[j][x] where voice j - 1 then stands.
    std::vector<std::int64_t> best;
    double bestCost = std::numeric_limits<double>::infinity();
    const auto n = static_cast<std::size_t>(count);
    std::vector<double> cost, next;
    std::vector<std::vector<std::int64_t>> from(n);
    for (std::int64_t a = lo; a + count - 1 <= hi; ++a) {
        std::int64_t top = hi;
        // The limit is a ratio, so the room grows with a: 12 cents let voices from 1000 reach
        // 1006, but from 100 reach nothing higher, and three voices then still get 100 to 102.
        if (limited)
            top = std::min(hi, std::max(static_cast<std::int64_t>(std::floor(static_cast<double>(a) * widest)), a + count - 1));
        const auto width = static_cast<std::size_t>(top - a + 1);
        cost.assign(width, std::numeric_limits<double>::infinity());
        cost[0] = miss(0, a);
        for (std::size_t j = 1; j < n; ++j) {
            next.assign(width, std::numeric_limits<double>::infinity());
            from[j].assign(width, -1);
            double runningCost = std::numeric_limits<double>::infinity();
            std::int64_t runningAt = -1;
            // Voice j keeps j places free below it and n - 1 - j above: voice 1 of 3 in a width of
            // 5 may take places 1 to 3. The running minimum already covers every place below x,
            // which spares an inner search.
            for (std::size_t x = j; x + (n - 1 - j) < width; ++x) {
                if (cost[x - 1] < runningCost) {
                    runningCost = cost[x - 1];
                    runningAt = static_cast<std::int64_t>(x - 1);
                }
                next[x] = runningCost + miss(j, a + static_cast<std::int64_t>(x));
                from[j][x] = runningAt;
            }
            cost.swap(next);
        }
        std::size_t last = n - 1;
        for (std::size_t x = n - 1; x < width; ++x)
            if (cost[x] < cost[last])
                last = x;
        if (!(cost[last] < bestCost))
            continue;
        bestCost = cost[last];
        best.assign(n, 0);
        auto at = static_cast<std::int64_t>(last);
        // The next a overwrites from, so the path is read back now, from the highest voice down.
        for (std::size_t j = n; j-- > 0;) {
            best[j] = a + at;
            if (j > 0)
                at = from[j][static_cast<std::size_t>(at)];
        }
    }
    return best;
}

SectionTuning tuneSection(double noteHz, const std::vector<double>& detuneCents, double designedSpreadCents,
                          std::int64_t designedLength)
{
    SectionTuning t;
    const std::size_t players = detuneCents.size();
    const std::int64_t base = std::max<std::int64_t>(designedLength, 1);
    const double maxSpread = std::max(designedSpreadCents, 0.0) + kSectionSpreadAllowanceCents;
    double finest = kSectionSpreadAllowanceCents;
    // Five players designed 5 cents wide may span 8, which asks for steps of 2 cents.
    if (players > 1)
        finest = std::min(finest, maxSpread / static_cast<double>(players - 1));
    double lowestCents = 0.0;
    if (players > 0)
        lowestCents = *std::min_element(detuneCents.begin(), detuneCents.end());
    // A grid `finest` cents apart at the lowest player holds this many of its cycles per loop.
    const double cyclesWanted = 1.0 / (std::exp2(finest / 1200.0) - 1.0);
    const double lowestPerSample = noteHz * std::exp2(lowestCents / 1200.0) / kFactoryRate;
    const std::int64_t maxRepeats = std::max<std::int64_t>(kMaxSectionLoopSamples / base, 1);
    std::int64_t repeats = 1;
    // Steps of 3 cents need about 577 cycles: a lowest player at 55 Hz on a 48000-sample design
    // takes 11 repeats (605 cycles). At maxRepeats the loop stops growing, even if the grid is
    // still coarser.
    while (repeats < maxRepeats && lowestPerSample * static_cast<double>(repeats * base) < cyclesWanted)
        ++repeats;
    t.loopLength = repeats * base;

    const double loop = static_cast<double>(t.loopLength);
    std::vector<double> wanted;
    for (double cents : detuneCents)
        wanted.push_back(noteHz * std::exp2(cents / 1200.0) * loop / kFactoryRate);
    double sum = 0.0;
    for (std::int64_t cycles : distinctLoopCycles(wanted, maxSpread)) {
        t.hz.push_back(static_cast<double>(cycles) * kFactoryRate / loop);
        // Averages the frequencies actually placed, so the shift from rounding is part of the
        // centre.
        sum += centsAbove(t.hz.back(), noteHz);
    }
    if (players > 0)
        t.centreCents = sum / static_cast<double>(players);
    return t;
}

} // namespace orrery::dsp::detail
