#include "dsp/factory/bowed/BowedStringSource.h"

#include "dsp/factory/Finishing.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/Reverb.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace orrery::dsp::detail {

namespace {

constexpr double kTailSeconds = 0.4;          // rendered past the loop, for the finished tail
constexpr double kStartSpreadSeconds = 0.04;  // section players start up to 40 ms late
constexpr double kDetuneJitterCents = 1.5;
constexpr std::int64_t kSectionCrossfade = 16800;
constexpr std::int64_t kSoloCrossfade = 7200;
constexpr double kSimilarWindows = 0.7;        // below: the seam crossfades at equal power

} // namespace

std::vector<int> sectionPlaces(int players)
{
    // Players alternate across the field rather than running from left to right: each takes the
    // place three on from the last one's slot, or the next free place round the field when that
    // one is taken (three places on would land every player of a six-piece section on two
    // places). Every place is taken once, so the section is spread evenly and centred.
    const auto n = static_cast<std::size_t>(std::max(players, 1));
    std::vector<int> places(n);
    std::vector<bool> taken(n, false);
    for (std::size_t j = 0; j < n; ++j) {
        std::size_t q = (3 * j) % n;
        while (taken[q])
            q = (q + 1) % n;
        taken[q] = true;
        places[j] = static_cast<int>(q);
    }
    return places;
}

BowedLoop findBowedLoop(const std::vector<double>& a, double noteHz, double startSeconds, double loopSeconds,
                        double vibratoRate)
{
    const auto n = static_cast<std::int64_t>(a.size());
    const double period = std::max(kFactoryRate / noteHz, 16.0);
    const auto ti = static_cast<std::int64_t>(period);
    const std::int64_t s0 = nearest(startSeconds * kFactoryRate);
    auto rising = [&](std::int64_t b) {
        return b >= 1 && b < n && a[static_cast<std::size_t>(b - 1)] < 0.0 && a[static_cast<std::size_t>(b)] >= 0.0;
    };

    BowedLoop loop;
    loop.start = s0;
    for (std::int64_t k = 0; k <= ti; ++k) {
        if (rising(s0 - k)) {
            loop.start = s0 - k;
            break;
        }
        if (rising(s0 + k)) {
            loop.start = s0 + k;
            break;
        }
    }
    const std::int64_t s = loop.start;

    const std::int64_t w = ti < 128 ? 256 : std::min<std::int64_t>(2 * ti, 2048);
    // A whole number of vibrato cycles, so the pitch wavers the same way on both sides of the seam.
    const double loopLen = static_cast<double>(std::max<std::int64_t>(nearest(loopSeconds * vibratoRate), 1)) / vibratoRate;
    std::int64_t e = std::min(n - w - 2, s + nearest(loopLen * kFactoryRate));
    const std::int64_t radius = std::max<std::int64_t>(ti + ti / 2, 64);
    const std::int64_t from = std::max(e - radius, s + 1 + w);
    const std::int64_t to = std::min(n - 1 - w, e + radius);
    auto x = [&](std::int64_t i) { return a[static_cast<std::size_t>(i)]; };

    if (s - w < 0 || from > to) {
        e = e > s ? std::min(e, n) : s + 1;
    } else {
        double energy = 0.0;
        for (std::int64_t k = -w; k <= w; ++k)
            energy += x(s + k) * x(s + k);
        const double mean = energy / static_cast<double>(2 * w + 1) + 1e-12;
        double bestScore = -1e30;
        for (std::int64_t c = from; c <= to; ++c) {
            double cross = 0.0, candidate = 0.0;
            for (std::int64_t k = -w; k <= w; ++k) {
                cross += x(s + k) * x(c + k);
                candidate += x(c + k) * x(c + k);
            }
            const double jump = x(c) - x(s);
            const double score = cross / std::sqrt(energy * candidate + 1e-20) - 0.01 * 4.0 * jump * jump / mean;
            if (score > bestScore) {
                bestScore = score;
                e = c;
            }
        }
    }
    loop.end = e;

    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (std::int64_t k = -w; k <= w; ++k) {
        if (s + k < 0 || e + k >= n || s + k >= n || e + k < 0)
            continue;
        sx += x(s + k) * x(e + k);
        sy += x(s + k) * x(s + k);
        sz += x(e + k) * x(e + k);
    }
    loop.similar = !(sx / std::sqrt(sy * sz + 1e-20) < kSimilarWindows);
    return loop;
}

void renderBowedString(SampleZone& zone, int root, const BowDef& written, Rng& rng)
{
    BowDef registered;
    const BowDef* played = &written;
    for (const RegisterBody& r : written.lowerBodies) {
        if (root < r.belowRoot) {
            registered = written;
            registered.body = r.body;
            played = &registered;
        }
    }
    const BowDef& def = *played;
    const double f0 = noteHz(root);
    const std::int64_t total = nearest((def.loopStart + def.loopLength + kTailSeconds) * kFactoryRate);
    double cents = 0.0;

    BowedPlayerBuffers buffers;
    std::vector<double> analysis;
    if (def.players <= 1 && def.room <= 0.0) {
        const std::vector<double>& out = renderPlayer(def, f0, total, rng, cents, true, buffers);
        zone.left.assign(out.begin(), out.end());
        zone.right.clear();
        analysis = std::move(buffers.note);
        for (std::size_t i = 0; i < zone.left.size(); ++i)
            analysis[i] = zone.left[i];
    } else {
        const auto size = static_cast<std::size_t>(total);
        std::vector<double> left(size, 0.0), right(size, 0.0);
        const int players = std::max(def.players, 1);
        const std::vector<int> places = sectionPlaces(players);
        // The section sounds where its players centre: each player's string speaks a little off
        // the pitch it is bowed at, by its own amount, so every player's pitch is measured.
        double centre = 0.0;
        for (int j = 0; j < players; ++j) {
            const double spread = players >= 2 ? (2.0 * j / (players - 1) - 1.0) * def.detuneSpread : 0.0;
            const std::int64_t offset = j == 0 ? 0 : nearest(rng.uniform() * kStartSpreadSeconds * kFactoryRate);
            const double jitter = kDetuneJitterCents * (2.0 * rng.uniform() - 1.0);
            const double hz = f0 * std::exp2((spread + jitter) / 1200.0);
            double measured = 0.0;
            const std::vector<double>& out = renderPlayer(def, hz, total - offset, rng, measured, true, buffers);
            centre += (spread + jitter + measured) / static_cast<double>(players);
            const double angle = players < 2
                ? std::numbers::pi / 4.0
                : (places[static_cast<std::size_t>(j)] * 0.7 / (players - 1) + 0.15) * std::numbers::pi / 2.0;
            const double gl = std::cos(angle), gr = std::sin(angle);
            for (std::size_t k = 0; k < out.size(); ++k) {
                left[static_cast<std::size_t>(offset) + k] += out[k] * gl;
                right[static_cast<std::size_t>(offset) + k] += out[k] * gr;
            }
        }
        if (def.room > 0.0) {
            Reverb room(1.8, 0.8, 6000.0, rng.next());
            for (std::size_t i = 0; i < size; ++i) {
                double wl = 0.0, wr = 0.0;
                room.process(left[i], right[i], wl, wr);
                left[i] += def.room * wl;
                right[i] += def.room * wr;
            }
        }
        cents = centre;
        zone.left.assign(left.begin(), left.end());
        zone.right.assign(right.begin(), right.end());
        // The loop is found on what is stored.
        analysis = std::move(left);
        for (std::size_t i = 0; i < size; ++i)
            analysis[i] = double(zone.left[i]) + double(zone.right[i]);
    }
    zone.fineCents = std::clamp(cents, -50.0, 50.0);

    const BowedLoop loop = findBowedLoop(analysis, f0, def.loopStart, def.loopLength, def.vibratoRate);
    finishLoop(zone, loop.start, loop.end, def.players > 1 ? kSectionCrossfade : kSoloCrossfade, !loop.similar, 0.2);
}

} // namespace orrery::dsp::detail
