#include "dsp/factory/kit/EvenedRoom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace orrery::dsp::detail {

namespace {

constexpr std::int64_t kHop = 480;        // 10 ms at 48 kHz
constexpr std::size_t kWindowHops = 10;   // 100 ms
constexpr double kMaxBalanceDb = 2.0;     // half the 4 dB a zone's channels may lean
constexpr double kSwingTieDb = 0.1;       // swings this close count as equally steady

// The eight signals every candidate is mixed from: the dry part of each channel (dL, dR), the
// evened room's answer in each channel at angle 0 (xL, xR) and at a quarter turn (yL, yR), and
// the still room's (sL, sR).
constexpr std::size_t kSignals = 8;
using Mix = std::array<double, kSignals>;

// The sums of the products of the eight signals over a stretch of the loop (upper triangle).
struct Gram {
    std::array<double, kSignals * (kSignals + 1) / 2> sum {};

    void add(const Mix& v) noexcept
    {
        std::size_t k = 0;
        for (std::size_t i = 0; i < kSignals; ++i)
            for (std::size_t j = i; j < kSignals; ++j)
                sum[k++] += v[i] * v[j];
    }
    void add(const Gram& g) noexcept
    {
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += g.sum[k];
    }
    // The power of the signal mixed with weights w.
    double power(const Mix& w) const noexcept
    {
        double p = 0.0;
        std::size_t k = 0;
        for (std::size_t i = 0; i < kSignals; ++i)
            for (std::size_t j = i; j < kSignals; ++j)
                p += (i == j ? 1.0 : 2.0) * w[i] * w[j] * sum[k++];
        return p;
    }
};

// The weights of the left channel, the right and their mono sum for one candidate.
struct Weights {
    Mix left {}, right {}, mono {};
};

Weights weightsAt(const EvenedRoomReading& r)
{
    const double ca = std::cos(r.angle), sa = std::sin(r.angle), cb = std::cos(r.spread), sb = std::sin(r.spread);
    const double e = std::sin(r.evening), still = std::cos(r.evening);
    Weights w;
    w.left = { 1.0, 0.0, e * cb * ca, e * sb * ca, e * cb * sa, e * sb * sa, still, 0.0 };
    w.right = { 0.0, 1.0, e * sb * ca, e * cb * ca, e * sb * sa, e * cb * sa, 0.0, still };
    for (std::size_t i = 0; i < kSignals; ++i)
        w.mono[i] = 0.5 * (w.left[i] + w.right[i]);
    return w;
}

double spreadDb(std::vector<double>& levels)
{
    std::sort(levels.begin(), levels.end());
    const auto at = [&levels](double q) {
        return levels[static_cast<std::size_t>(std::lround(q * static_cast<double>(levels.size() - 1)))];
    };
    return at(0.95) - at(0.05);
}

} // namespace

EvenedRoomReading renderInEvenedRoom(std::vector<double>& left, std::vector<double>& right, std::int64_t loopStart,
                                     std::int64_t loopLength, const EvenedRoomStage& stage)
{
    const auto n = static_cast<std::int64_t>(std::min(left.size(), right.size()));
    if (!(loopStart >= 0 && loopLength >= 1 && loopLength <= n - loopStart)) {
        stage(0.0, left, right);
        EvenedRoomReading r;
        r.evening = 0.5 * std::numbers::pi;
        return r;
    }

    // The dry part (what every room shares), the evened room's answer at angle 0 and a quarter
    // turn, and the still room's.
    std::vector<double> dL = left, dR = right, xL = left, xR = right, sL = left, sR = right;
    stage(0.0, dL, dR);
    stage(std::numbers::pi, xL, xR);
    stage(std::nullopt, sL, sR);
    stage(0.5 * std::numbers::pi, left, right);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        const double zeroL = dL[i], halfL = xL[i], zeroR = dR[i], halfR = xR[i];
        dL[i] = 0.5 * (zeroL + halfL);
        dR[i] = 0.5 * (zeroR + halfR);
        xL[i] = 0.5 * (zeroL - halfL);
        xR[i] = 0.5 * (zeroR - halfR);
        left[i] -= dL[i];
        right[i] -= dR[i];
        sL[i] -= dL[i];
        sR[i] -= dR[i];
    }
    const std::vector<double>* signals[kSignals] = { &dL, &dR, &xL, &xR, &left, &right, &sL, &sR };

    // The loop in stretches of kHop samples (the last may be shorter), and windows of
    // kWindowHops stretches from each one around the loop (all of it when shorter).
    const std::size_t stretches = static_cast<std::size_t>((loopLength + kHop - 1) / kHop);
    std::vector<Gram> parts(stretches);
    std::vector<double> counts(stretches, 0.0);
    for (std::int64_t k = 0; k < loopLength; ++k) {
        const auto b = static_cast<std::size_t>(k / kHop);
        const auto i = static_cast<std::size_t>(loopStart + k);
        Mix v;
        for (std::size_t j = 0; j < kSignals; ++j)
            v[j] = (*signals[j])[i];
        parts[b].add(v);
        counts[b] += 1.0;
    }
    const std::size_t span = std::min(kWindowHops, stretches);
    std::vector<Gram> windows(stretches);
    std::vector<double> windowCounts(stretches, 0.0);
    Gram whole;
    for (std::size_t w = 0; w < stretches; ++w) {
        for (std::size_t j = 0; j < span; ++j) {
            windows[w].add(parts[(w + j) % stretches]);
            windowCounts[w] += counts[(w + j) % stretches];
        }
        whole.add(parts[w]);
    }

    // Every candidate, read; the still room alone is the first.
    std::vector<EvenedRoomReading> candidates;
    candidates.push_back({});
    for (int e = 1; e <= kEvenedRoomBlends; ++e)
        for (int s = 0; s < kEvenedRoomSpreads; ++s)
            for (int k = 0; k < kEvenedRoomAngles; ++k) {
                EvenedRoomReading r;
                r.evening = 0.5 * std::numbers::pi * static_cast<double>(e) / kEvenedRoomBlends;
                r.spread = 0.25 * std::numbers::pi * static_cast<double>(s) / kEvenedRoomSpreads;
                r.angle = 2.0 * std::numbers::pi * static_cast<double>(k) / kEvenedRoomAngles;
                candidates.push_back(r);
            }
    std::vector<double> levels(stretches);
    for (EvenedRoomReading& r : candidates) {
        const Weights w = weightsAt(r);
        const double pl = whole.power(w.left), pr = whole.power(w.right), pm = whole.power(w.mono);
        r.balanceDb = 10.0 * std::log10((pl + 1e-300) / (pr + 1e-300));
        r.correlation = (2.0 * pm - 0.5 * (pl + pr)) / (std::sqrt(pl * pr) + 1e-300);
        for (const Mix* channel : { &w.left, &w.right, &w.mono }) {
            for (std::size_t b = 0; b < stretches; ++b)
                levels[b] = 10.0 * std::log10(windows[b].power(*channel) / windowCounts[b] + 1e-300);
            r.swingDb = std::max(r.swingDb, spreadDb(levels));
        }
    }

    // The steadiest of those that fit; among those within kSwingTieDb of it, the least spread and
    // then the nearest to balance. Failing any that fit, the nearest to balance.
    auto fits = [](const EvenedRoomReading& r) { return std::abs(r.balanceDb) <= kMaxBalanceDb && r.correlation >= 0.0; };
    double steadiest = std::numeric_limits<double>::infinity();
    for (const EvenedRoomReading& r : candidates)
        if (fits(r))
            steadiest = std::min(steadiest, r.swingDb);
    const EvenedRoomReading* chosenPtr = &candidates.front();
    for (const EvenedRoomReading& r : candidates) {
        const EvenedRoomReading& c = *chosenPtr;
        const bool better = std::isfinite(steadiest)
                                ? fits(r) && r.swingDb <= steadiest + kSwingTieDb
                                      && (!(fits(c) && c.swingDb <= steadiest + kSwingTieDb) || r.spread < c.spread
                                          || (r.spread == c.spread && std::abs(r.balanceDb) < std::abs(c.balanceDb)))
                                : std::abs(r.balanceDb) < std::abs(c.balanceDb);
        if (better)
            chosenPtr = &r;
    }
    const EvenedRoomReading chosen = *chosenPtr;

    const Weights w = weightsAt(chosen);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        Mix v;
        for (std::size_t j = 0; j < kSignals; ++j)
            v[j] = (*signals[j])[i];
        double l = 0.0, r = 0.0;
        for (std::size_t j = 0; j < kSignals; ++j) {
            l += w.left[j] * v[j];
            r += w.right[j] * v[j];
        }
        left[i] = l;
        right[i] = r;
    }
    return chosen;
}

} // namespace orrery::dsp::detail
