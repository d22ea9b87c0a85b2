#include "dsp/factory/kit/EvenedRoom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>
#include <optional>
#include <tuple>
#include <utility>

namespace orrery::dsp::detail {

namespace {

constexpr std::int64_t kHop = 480;        // 10 ms at 48 kHz
constexpr std::size_t kWindowHops = 10;   // 100 ms
constexpr double kTieDb = 0.1;            // swings this close count as equally steady
// The loop is read here before it is finished (its seam crossfaded, its samples rounded to
// float): the limits are kept this much inside, so the finished zone keeps them too.
constexpr double kReadingMarginDb = 0.05;
// The target share follows each zone's own room, whose lines' lengths vary a little from zone to
// zone: the share is kept this much inside its limit, so neighbours stay within 3 dB.
constexpr double kShareMarginDb = 0.1;
// Where no blend meets every limit, the share's and the lean's limits are let out this much at a
// time, up to this many times, before any other figure is missed.
constexpr double kRelaxStepDb = 0.5;
constexpr int kRelaxSteps = 8;
// The evened answers are read only over the loop's second pass; the first pass feeds the room
// and starts its all-pass chains this long before its end, which they settle in many times over.
constexpr std::int64_t kChainSettling = 24000;

// The six signals every blend is mixed from, over the loop: the dry part of each channel (as
// loud as the stage leaves it), and the room's answers as the stage adds them: the still room's
// in each channel, and the evened room's left and right.
enum Signal : std::size_t { kDryL, kDryR, kStillL, kStillR, kEvenL, kEvenR, kSignals };
using Mix = std::array<double, kSignals>;

// The sums of the products of the six signals over a stretch of the loop (upper triangle).
struct Gram {
    std::array<double, kSignals * (kSignals + 1) / 2> sum {};

    static constexpr std::size_t index(std::size_t i, std::size_t j) noexcept
    {
        if (i > j)
            std::swap(i, j);
        return i * kSignals - i * (i + 1) / 2 + j;
    }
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
    double at(std::size_t i, std::size_t j) const noexcept { return sum[index(i, j)]; }
};

// One channel's weights: on its dry part (always 1), its still answer, and the evened left and
// right answers.
using Weights = std::array<double, 4>;

constexpr std::size_t kChannelSignals[2][4] = { { kDryL, kStillL, kEvenL, kEvenR }, { kDryR, kStillR, kEvenL, kEvenR } };

// The products of one channel's four signals (upper triangle), scaled: the power of a mix of
// them is a quadratic form in its weights.
struct ChannelGram {
    std::array<double, 10> sum {};

    ChannelGram() = default;
    ChannelGram(const Gram& g, std::size_t channel, double scale) noexcept
    {
        const std::size_t* s = kChannelSignals[channel];
        std::size_t k = 0;
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = i; j < 4; ++j)
                sum[k++] = (i == j ? 1.0 : 2.0) * scale * g.at(s[i], s[j]);
    }
    double power(const Weights& w) const noexcept
    {
        return w[0] * (w[0] * sum[0] + w[1] * sum[1] + w[2] * sum[2] + w[3] * sum[3])
             + w[1] * (w[1] * sum[4] + w[2] * sum[5] + w[3] * sum[6]) + w[2] * (w[2] * sum[7] + w[3] * sum[8])
             + w[3] * w[3] * sum[9];
    }
};

double power(const Gram& g, std::size_t channel, const Weights& w) noexcept { return ChannelGram(g, channel, 1.0).power(w); }

// The products of the left channel's four signals with the right's, scaled: the cross term of a
// left and a right channel of weights l and r is l . (C r).
struct CrossGram {
    std::array<double, 16> sum {};

    CrossGram(const Gram& g, double scale) noexcept
    {
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j)
                sum[4 * i + j] = scale * g.at(kChannelSignals[0][i], kChannelSignals[1][j]);
    }
    double cross(const Weights& l, const Weights& r) const noexcept
    {
        double total = 0.0;
        for (std::size_t i = 0; i < 4; ++i)
            total += l[i] * (((sum[4 * i] * r[0] + sum[4 * i + 1] * r[1]) + sum[4 * i + 2] * r[2]) + sum[4 * i + 3] * r[3]);
        return total;
    }
};

// The left channel's weights carried through the products of the left's signals with the
// right's: its cross term with a right channel of weights w is the dot product with w.
Weights crossing(const Gram& g, const Weights& left) noexcept
{
    Weights v {};
    for (std::size_t j = 0; j < 4; ++j)
        for (std::size_t i = 0; i < 4; ++i)
            v[j] += left[i] * g.at(kChannelSignals[0][i], kChannelSignals[1][j]);
    return v;
}

double dot(const Weights& a, const Weights& b) noexcept { return ((a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]) + a[3] * b[3]; }

// The spread from the 5th to the 95th percentile of positive values, in dB.
double spreadDb(std::vector<double>& values)
{
    // The 95th percentile lies at or after the 5th, among the values the first partition leaves
    // after it.
    const auto at = [&values](double q) { return static_cast<std::size_t>(std::lround(q * static_cast<double>(values.size() - 1))); };
    const std::size_t lowAt = at(0.05), highAt = at(0.95);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(lowAt), values.end());
    const double low = values[lowAt];
    if (highAt > lowAt)
        std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(lowAt + 1), values.begin() + static_cast<std::ptrdiff_t>(highAt),
                         values.end());
    const double high = values[highAt];
    return 10.0 * std::log10((high + 1e-300) / (low + 1e-300));
}

// One channel in one blend: where it lies, its weights, its power over the loop and its room's
// answer's alone, and the swing of its level.
struct Channel {
    double evening = 0.0, turn = 0.0, gain = 1.0;
    Weights w {};
    Weights wholeCross {};   // a left channel's crossing over the whole loop
    double total = 0.0, room = 0.0, swingDb = 0.0;
};

// The blends each channel may take: the still room (index 0), then the evened room at evening
// e (1 .. kRoomEvenings) turned by t steps (0 .. kRoomTurns - 1), at index 1 + (e - 1) *
// kRoomTurns + t.
constexpr std::size_t kBlends = 1 + static_cast<std::size_t>(kRoomEvenings * kRoomTurns);

double eveningOf(std::size_t blend)
{
    const auto e = blend == 0 ? 0 : 1 + (blend - 1) / static_cast<std::size_t>(kRoomTurns);
    return 0.5 * std::numbers::pi * static_cast<double>(e) / kRoomEvenings;
}

double turnOf(std::size_t blend)
{
    const auto t = blend == 0 ? 0 : (blend - 1) % static_cast<std::size_t>(kRoomTurns);
    return 2.0 * std::numbers::pi * static_cast<double>(t) / kRoomTurns;
}

double gainOf(int step) { return std::pow(10.0, kRoomGainStepDb * static_cast<double>(step) / 20.0); }

Weights weightsOf(std::size_t channel, double evening, double turn, double gain = 1.0)
{
    const double still = gain * std::cos(evening), even = gain * std::sin(evening);
    // The left hears the evened answer turned by `turn`, (evenL, evenR) rotated; the right the
    // same rotation of its own answer, (evenR, -evenL).
    if (channel == 0)
        return { 1.0, still, even * std::cos(turn), even * std::sin(turn) };
    return { 1.0, still, -even * std::sin(turn), even * std::cos(turn) };
}

class Reader {
public:
    Reader(const std::vector<Gram>& parts, const std::vector<double>& partCounts) : windows(parts.size())
    {
        const std::size_t n = parts.size();
        const std::size_t span = std::min(kWindowHops, n);
        for (std::size_t w = 0; w < n; ++w) {
            Gram window;
            double count = 0.0;
            for (std::size_t j = 0; j < span; ++j) {
                window.add(parts[(w + j) % n]);
                count += partCounts[(w + j) % n];
            }
            whole.add(parts[w]);
            for (std::size_t c = 0; c < 2; ++c)
                channelWindows[c].emplace_back(window, c, 1.0 / count);
            crossWindows.emplace_back(window, 1.0 / count);
        }
        values.resize(n);
        dry = power(whole, 0, { 1.0, 0.0, 0.0, 0.0 }) + power(whole, 1, { 1.0, 0.0, 0.0, 0.0 });
    }

    // The power of the dry sound in both channels over the loop.
    double dryPower() const noexcept { return dry; }

    // The power of a channel's room alone over the loop, in a blend at unit gain.
    double unitRoom(std::size_t c, double evening, double turn) const
    {
        Weights room = weightsOf(c, evening, turn);
        room[0] = 0.0;
        return power(whole, c, room);
    }

    Channel channel(std::size_t c, double evening, double turn, double gain = 1.0)
    {
        Channel ch;
        ch.evening = evening;
        ch.turn = turn;
        ch.gain = gain;
        ch.w = weightsOf(c, evening, turn, gain);
        ch.total = power(whole, c, ch.w);
        Weights room = ch.w;
        room[0] = 0.0;
        ch.room = power(whole, c, room);
        windowPowers(c, ch.w, values);
        ch.swingDb = spreadDb(values);
        if (c == 0)
            ch.wholeCross = crossing(whole, ch.w);
        return ch;
    }

    // The whole loop's figures of a pair of channels, all but the mono, side and image swings.
    RoomFigures wholeFigures(const Channel& l, const Channel& r) const
    {
        RoomFigures f;
        f.leftSwingDb = l.swingDb;
        f.rightSwingDb = r.swingDb;
        f.balanceDb = 10.0 * std::log10((l.total + 1e-300) / (r.total + 1e-300));
        f.correlation = dot(l.wholeCross, r.w) / (std::sqrt(l.total * r.total) + 1e-300);
        f.shareDb = 10.0 * std::log10((l.room + r.room + 1e-300) / (dry + 1e-300));
        f.leanDb = 10.0 * std::log10((l.room + 1e-300) / (r.room + 1e-300));
        return f;
    }

    // The mono sum's, the side signal's and the image's swings of a pair of channels; the rest
    // are left unread (infinite) once the mono swing exceeds monoLimitDb or the side swing
    // sideLimitDb.
    // The channels' powers in every window are given (windowPowers).
    void swings(const Channel& l, const std::vector<double>& leftPowers, const Channel& r,
                const std::vector<double>& rightPowers, RoomFigures& f,
                double monoLimitDb = std::numeric_limits<double>::infinity(),
                double sideLimitDb = std::numeric_limits<double>::infinity())
    {
        constexpr double unread = std::numeric_limits<double>::infinity();
        crosses.resize(windows);
        for (std::size_t w = 0; w < windows; ++w) {
            crosses[w] = crossWindows[w].cross(l.w, r.w);
            values[w] = 0.25 * (leftPowers[w] + rightPowers[w] + 2.0 * crosses[w]);
        }
        f.monoSwingDb = spreadDb(values);
        f.sideSwingDb = f.imageSwingDb = unread;
        if (f.monoSwingDb > monoLimitDb)
            return;
        for (std::size_t w = 0; w < windows; ++w)
            values[w] = std::max(0.25 * (leftPowers[w] + rightPowers[w] - 2.0 * crosses[w]), 0.0);
        f.sideSwingDb = spreadDb(values);
        if (f.sideSwingDb > sideLimitDb)
            return;
        for (std::size_t w = 0; w < windows; ++w)
            values[w] = (leftPowers[w] + 1e-300) / (rightPowers[w] + 1e-300);
        f.imageSwingDb = spreadDb(values);
    }

    // A channel's power per sample in every window.
    void windowPowers(std::size_t c, const Weights& w, std::vector<double>& out) const
    {
        out.resize(windows);
        for (std::size_t k = 0; k < windows; ++k)
            out[k] = channelWindows[c][k].power(w);
    }

    std::size_t windows = 0;   // one per stretch, each 100 ms from its stretch on
    std::vector<ChannelGram> channelWindows[2];   // each channel's products in every window, per sample
    std::vector<CrossGram> crossWindows;         // the channels' products with each other in every window, per sample
    Gram whole;
    double dry = 0.0;
private:
    std::vector<double> values, crosses;   // scratch, reused by every reading
};

// How far a pair's swings lie beyond the still room's: the largest of the five excesses.
double addedSwingDb(const RoomFigures& f, const RoomFigures& still)
{
    return std::max({ f.leftSwingDb - still.leftSwingDb, f.rightSwingDb - still.rightSwingDb,
                      f.monoSwingDb - still.monoSwingDb, f.sideSwingDb - still.sideSwingDb,
                      f.imageSwingDb - still.imageSwingDb });
}

// How far a pair misses its swing, share and lean limits (dB; at or below 0 it meets them), and
// the figure it misses most.
std::pair<double, RoomFigure> shortfall(const RoomFigures& f, const RoomFigures& still, double targetShareDb)
{
    const std::pair<double, RoomFigure> misses[] = {
        { f.leftSwingDb - still.leftSwingDb - kMaxAddedSwingDb, RoomFigure::leftSwing },
        { f.rightSwingDb - still.rightSwingDb - kMaxAddedSwingDb, RoomFigure::rightSwing },
        { f.monoSwingDb - still.monoSwingDb - kMaxAddedSwingDb, RoomFigure::monoSwing },
        { f.sideSwingDb - still.sideSwingDb - kMaxAddedSwingDb, RoomFigure::sideSwing },
        { f.imageSwingDb - still.imageSwingDb - kMaxAddedSwingDb, RoomFigure::imageSwing },
        { std::abs(f.shareDb - targetShareDb) - kMaxShareOffDb, RoomFigure::share },
        { std::abs(f.leanDb) - kMaxRoomLeanDb, RoomFigure::lean },
    };
    return *std::max_element(std::begin(misses), std::end(misses),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
}

// A pair of channel blends and the floor its figures read so far set under its score.
struct Candidate {
    double bound = 0.0;
    std::uint32_t left = 0, right = 0;
};

// A pair of room gains, in steps of kRoomGainStepDb.
struct Gains {
    int left = 0, right = 0;
};

// Every pair of room gains, the most even first, then the smallest (the larger of the two
// steps, then their sum), then the quieter. Never destroyed: the sound-source loader thread may
// still be rendering while the process exits and its static objects are destroyed.
const std::vector<Gains>& gainsInOrder()
{
    static const std::vector<Gains>& order = *new std::vector<Gains>([] {
        std::vector<Gains> list;
        for (int l = -kMaxRoomGainSteps; l <= kMaxRoomGainSteps; ++l)
            for (int r = -kMaxRoomGainSteps; r <= kMaxRoomGainSteps; ++r)
                list.push_back({ l, r });
        auto key = [](const Gains& g) {
            return std::tuple { std::abs(g.left - g.right), std::max(std::abs(g.left), std::abs(g.right)),
                                std::abs(g.left) + std::abs(g.right), g.left + g.right, g.left };
        };
        std::stable_sort(list.begin(), list.end(), [&](const Gains& a, const Gains& b) { return key(a) < key(b); });
        return list;
    }());
    return order;
}

// How far a search lets the room's share lie from its target and its lean from the centre (dB).
// A search that lets them out further than an earlier one need read only the pairs that one did
// not: those whose share lies within readShareDb and lean within readLeanDb are passed over
// (none when negative).
struct Reach {
    double shareDb = kMaxShareOffDb, leanDb = kMaxRoomLeanDb;
    double readShareDb = -1.0, readLeanDb = -1.0;
};

// What a search found: the pair chosen and its figures, and the figure it misses most when no
// pair meets every limit.
struct Search {
    bool found = false;
    Channel left, right;
    RoomFigures figures;
    RoomFigure relaxed = RoomFigure::none;
};

// Each channel in every blend of the grid under every room gain, read as it is first asked for;
// and the searches over them.
class Chooser {
public:
    Chooser(Reader& r, const RoomFigures& stillFigures, double targetShare)
        : reader(r), still(stillFigures), targetShareDb(targetShare)
    {
        const std::size_t count = kBlends * kGainSteps;
        for (std::size_t c = 0; c < 2; ++c) {
            unitRooms[c].resize(kBlends);
            for (std::size_t b = 0; b < kBlends; ++b)
                unitRooms[c][b] = reader.unitRoom(c, eveningOf(b), turnOf(b));
            options[c].reserve(count);   // never moves, so what option() gives stays put
            slots[c].assign(count, kUnread);
        }
    }

    // Under the first pair of gains that has one, the steadiest pair of blends that meets every
    // limit (its share and lean within `reach`), then the most balanced of those about as steady.
    Search meetingAll(const Reach& reach)
    {
        const Limits limits = limitsOf(reach);
        for (const Gains& g : gainsInOrder()) {
            const std::vector<std::uint32_t>& l = admitted(0, g.left, limits);
            const std::vector<std::uint32_t>& r = admitted(1, g.right, limits);
            if (l.empty() || r.empty())
                continue;
            std::optional<Candidate> chosen;
            RoomFigures figures;
            struct Near {
                Candidate c;
                double balance;
            };
            std::vector<Near> near;
            pairs(g, l, r, limits, false, true, [&](const Candidate& c) {
                if (chosen && c.bound > chosen->bound + kTieDb)
                    return false;
                const Channel& a = option(0, c.left, g.left);
                const Channel& b = option(1, c.right, g.right);
                if (!chosen && std::isfinite(meets(a, b, figures)))
                    chosen = c;
                if (chosen)
                    near.push_back({ c, std::abs(reader.wholeFigures(a, b).balanceDb) });
                return true;
            });
            if (!chosen)
                continue;
            std::stable_sort(near.begin(), near.end(), [](const Near& x, const Near& y) { return x.balance < y.balance; });
            for (const Near& n : near) {
                if (n.c.left == chosen->left && n.c.right == chosen->right)
                    break;
                RoomFigures f;
                if (std::isfinite(meets(option(0, n.c.left, g.left), option(1, n.c.right, g.right), f))) {
                    chosen = n.c;
                    figures = f;
                    break;
                }
            }
            Search s;
            s.found = true;
            s.left = option(0, chosen->left, g.left);
            s.right = option(1, chosen->right, g.right);
            s.figures = figures;
            return s;
        }
        return {};
    }

    // The pair that misses its limits by least, among those whose share and lean lie within
    // `reach` and whose balance and correlation fit (among all of them when none does); it names
    // the figure it misses most. Nothing is found where no blend's room reaches `reach`.
    Search closest(const Reach& reach)
    {
        const Limits limits = limitsOf(reach);
        double least = std::numeric_limits<double>::infinity();
        std::optional<Candidate> chosen;
        Gains chosenGains;
        RoomFigures figures;
        for (const bool needFit : { true, false }) {
            for (const Gains& g : gainsInOrder()) {
                const std::vector<std::uint32_t>& l = admitted(0, g.left, limits);
                const std::vector<std::uint32_t>& r = admitted(1, g.right, limits);
                if (l.empty() || r.empty())
                    continue;
                pairs(g, l, r, limits, true, needFit, [&](const Candidate& c) {
                    if (c.bound - kMaxAddedSwingDb > least)
                        return false;
                    const Channel& a = option(0, c.left, g.left);
                    const Channel& b = option(1, c.right, g.right);
                    RoomFigures f = reader.wholeFigures(a, b);
                    reader.swings(a, powersOf(0, a), b, powersOf(1, b), f);
                    if (const double miss = shortfall(f, still, targetShareDb).first; miss < least) {
                        least = miss;
                        chosen = c;
                        chosenGains = g;
                        figures = f;
                    }
                    return true;
                });
            }
            if (chosen)
                break;
        }
        Search s;
        if (!chosen)
            return s;
        s.found = true;
        s.left = option(0, chosen->left, chosenGains.left);
        s.right = option(1, chosen->right, chosenGains.right);
        s.figures = figures;
        s.relaxed = relaxedFigure(figures);
        return s;
    }

    // The figure a pair misses most, or none.
    RoomFigure relaxedFigure(const RoomFigures& f) const
    {
        const auto [miss, figure] = shortfall(f, still, targetShareDb);
        return miss > 0.0                                   ? figure
               : std::abs(f.balanceDb) > kMaxRoomBalanceDb ? RoomFigure::balance
               : f.correlation < 0.0                        ? RoomFigure::correlation
                                                            : RoomFigure::none;
    }

private:
    static constexpr std::size_t kGainSteps = 2 * kMaxRoomGainSteps + 1;

    // A reach as bounds on powers: the room in both channels over the loop, its left over its
    // right, and each channel's on its own (what the other two leave it).
    struct Limits {
        double shareLow, shareHigh, leanLow, leanHigh, leftLow, leftHigh, rightLow, rightHigh;
        bool skipsInner = false;   // pairs within the inner limits were read before
        double innerShareLow = 0.0, innerShareHigh = 0.0, innerLeanLow = 0.0, innerLeanHigh = 0.0;
    };

    Limits limitsOf(const Reach& reach) const
    {
        Limits m;
        const double dry = reader.dryPower();
        m.shareLow = dry * std::pow(10.0, (targetShareDb - reach.shareDb + kShareMarginDb) / 10.0);
        m.shareHigh = dry * std::pow(10.0, (targetShareDb + reach.shareDb - kShareMarginDb) / 10.0);
        m.leanLow = std::pow(10.0, (-reach.leanDb + kReadingMarginDb) / 10.0);
        m.leanHigh = std::pow(10.0, (reach.leanDb - kReadingMarginDb) / 10.0);
        m.leftLow = m.shareLow / (1.0 + 1.0 / m.leanLow);
        m.leftHigh = m.shareHigh / (1.0 + 1.0 / m.leanHigh);
        m.rightLow = m.shareLow / (1.0 + m.leanHigh);
        m.rightHigh = m.shareHigh / (1.0 + m.leanLow);
        if (reach.readShareDb >= 0.0 && reach.readLeanDb >= 0.0) {
            const Limits inner = limitsOf({ reach.readShareDb, reach.readLeanDb });
            m.skipsInner = true;
            m.innerShareLow = inner.shareLow;
            m.innerShareHigh = inner.shareHigh;
            m.innerLeanLow = inner.leanLow;
            m.innerLeanHigh = inner.leanHigh;
        }
        return m;
    }

    // The blends whose room in channel c can meet the limits under the gain of `step`.
    const std::vector<std::uint32_t>& admitted(std::size_t c, int step, const Limits& m)
    {
        const double g2 = gainOf(step) * gainOf(step);
        const double low = c == 0 ? m.leftLow : m.rightLow, high = c == 0 ? m.leftHigh : m.rightHigh;
        std::vector<std::uint32_t>& list = blendsIn[c];
        list.clear();
        for (std::uint32_t b = 0; b < unitRooms[c].size(); ++b)
            if (const double room = g2 * unitRooms[c][b]; room >= low && room <= high)
                list.push_back(b);
        return list;
    }

    // Channel c in blend b under the room gain of `step`.
    const Channel& option(std::size_t c, std::uint32_t b, int step)
    {
        const std::size_t k = b * kGainSteps + static_cast<std::size_t>(step + kMaxRoomGainSteps);
        if (slots[c][k] == kUnread) {
            slots[c][k] = static_cast<std::uint32_t>(options[c].size());
            options[c].push_back(reader.channel(c, eveningOf(b), turnOf(b), gainOf(step)));
        }
        return options[c][slots[c][k]];
    }

    // The power in every window of a channel option() gave, read when first asked for: the
    // options that meet in pairs are few against those read for their own swing alone.
    const std::vector<double>& powersOf(std::size_t c, const Channel& ch)
    {
        const auto k = static_cast<std::size_t>(&ch - options[c].data());
        if (powers[c].size() <= k)
            powers[c].resize(k + 1);
        if (powers[c][k].empty())
            reader.windowPowers(c, ch.w, powers[c][k]);
        return powers[c][k];
    }

    // A pair's figures, all read, and its swing beyond the still room's (infinite when it misses
    // a limit).
    double meets(const Channel& l, const Channel& r, RoomFigures& f)
    {
        f = reader.wholeFigures(l, r);
        reader.swings(l, powersOf(0, l), r, powersOf(1, r), f, still.monoSwingDb + kMaxAddedSwingDb - kReadingMarginDb,
                      still.sideSwingDb + kMaxAddedSwingDb - kReadingMarginDb);
        const double score = addedSwingDb(f, still);
        return score <= kMaxAddedSwingDb - kReadingMarginDb ? score : std::numeric_limits<double>::infinity();
    }

    // The pairs of the admitted left and right blends under gains g in order of how far their
    // channels' own swings lie beyond the still room's (the floor under a pair's score), made as
    // they come rather than kept: the channels of both sides in order of that excess, each paired
    // with every channel of the other side met before it. Only pairs whose share and lean meet
    // the limits are visited; unless relaxed, only pairs whose channels lie within the swing
    // limit; with needFit, only those whose balance and correlation fit. visit(pair) returns
    // false to stop.
    template <typename Visit>
    void pairs(const Gains& g, const std::vector<std::uint32_t>& l, const std::vector<std::uint32_t>& r, const Limits& m,
               bool relaxed, bool needFit, Visit visit)
    {
        order.clear();
        for (const std::uint32_t b : l)
            order.push_back({ option(0, b, g.left).swingDb - still.leftSwingDb, 0, b });
        for (const std::uint32_t b : r)
            order.push_back({ option(1, b, g.right).swingDb - still.rightSwingDb, 1, b });
        std::stable_sort(order.begin(), order.end(), [](const Entry& x, const Entry& y) { return x.excess < y.excess; });
        const double balance = std::pow(10.0, (kMaxRoomBalanceDb - kReadingMarginDb) / 10.0);
        auto fits = [&](const Channel& a, const Channel& b) {
            if (needFit && (a.total > balance * b.total || b.total > balance * a.total || dot(a.wholeCross, b.w) < 0.0))
                return false;
            const double room = a.room + b.room;
            if (m.skipsInner && room >= m.innerShareLow && room <= m.innerShareHigh && a.room >= m.innerLeanLow * b.room
                && a.room <= m.innerLeanHigh * b.room)
                return false;
            return room >= m.shareLow && room <= m.shareHigh && a.room >= m.leanLow * b.room && a.room <= m.leanHigh * b.room;
        };
        met[0].clear();
        met[1].clear();
        for (const Entry& e : order) {
            if (!relaxed && e.excess > kMaxAddedSwingDb - kReadingMarginDb)
                return;
            for (const std::uint32_t other : met[1 - e.side]) {
                const Candidate c { e.excess, e.side == 0 ? e.index : other, e.side == 0 ? other : e.index };
                if (fits(option(0, c.left, g.left), option(1, c.right, g.right)) && !visit(c))
                    return;
            }
            met[e.side].push_back(e.index);
        }
    }

    Reader& reader;
    RoomFigures still;
    double targetShareDb = 0.0;
    std::vector<double> unitRooms[2];   // each channel's room alone in every blend at unit gain
    static constexpr std::uint32_t kUnread = ~std::uint32_t { 0 };
    std::vector<Channel> options[2];       // the channels read so far, in the order they were first asked for
    std::vector<std::uint32_t> slots[2];   // blend by gain step: where it lies in options, or kUnread
    std::vector<std::vector<double>> powers[2];   // by place in options; empty until read
    std::vector<std::uint32_t> blendsIn[2];
    struct Entry {
        double excess;
        std::uint32_t side, index;
    };
    std::vector<Entry> order;
    std::vector<std::uint32_t> met[2];
};

RoomChoice choose(Reader& reader, double targetShareDb)
{
    Channel stillL = reader.channel(0, 0.0, 0.0), stillR = reader.channel(1, 0.0, 0.0);
    RoomFigures still = reader.wholeFigures(stillL, stillR);
    std::vector<double> stillPowers[2];
    reader.windowPowers(0, stillL.w, stillPowers[0]);
    reader.windowPowers(1, stillR.w, stillPowers[1]);
    reader.swings(stillL, stillPowers[0], stillR, stillPowers[1], still);

    // Where no pair meets every limit, the lean's limit is let out first, then the share's: the
    // neighbouring zones keep theirs, so the steps between zones still hold wherever the still
    // room's lean steps too or a neighbour's share lies nearer its target. Only then is one of
    // the zone's own figures missed.
    Chooser chooser(reader, still, targetShareDb);
    Search s = chooser.meetingAll({});
    Reach reach;
    for (int step = 1; !s.found && step <= 2 * kRelaxSteps; ++step) {
        reach.readShareDb = reach.shareDb;
        reach.readLeanDb = reach.leanDb;
        (step <= kRelaxSteps ? reach.leanDb : reach.shareDb) += kRelaxStepDb;
        s = chooser.meetingAll(reach);
        if (s.found)
            s.relaxed = chooser.relaxedFigure(s.figures);
    }
    constexpr double anywhere = std::numeric_limits<double>::infinity();
    if (!s.found)
        s = chooser.closest({ anywhere, anywhere });
    if (!s.found) {   // a loop without a dry sound to weigh the room against
        s.left = stillL;
        s.right = stillR;
        s.figures = still;
    }
    RoomChoice choice;
    choice.targetShareDb = targetShareDb;
    choice.leftEvening = s.left.evening;
    choice.leftTurn = s.left.turn;
    choice.leftGain = s.left.gain;
    choice.rightEvening = s.right.evening;
    choice.rightTurn = s.right.turn;
    choice.rightGain = s.right.gain;
    choice.blend = { { s.left.w[1], 0.0, s.left.w[2], s.left.w[3] }, { 0.0, s.right.w[1], s.right.w[2], s.right.w[3] } };
    choice.chosen = s.figures;
    choice.still = still;
    choice.relaxed = s.relaxed;
    return choice;
}

} // namespace

HeldRoom::HeldRoom(const std::vector<double>& left, const std::vector<double>& right, std::int64_t loopStart,
                   std::int64_t loopLength, double dryGain, double wetGain, Reverb room)
    : live(std::move(room)), start(loopStart), length(loopLength)
{
    const auto n = static_cast<std::int64_t>(std::min(left.size(), right.size()));
    recorded = loopStart >= 1 && loopLength >= 1 && loopStart < n && loopLength <= n - loopStart;
    if (!recorded) {
        live.blendOutputs(Reverb::kEvened);
        HeldRoomLog::note(chosen);
        return;
    }

    // The room fed up to the loop's end, then the loop once more: one period of its steady answer,
    // read in stretches of kHop samples (the last may be shorter). The line sums the stage's
    // answers come from are kept: the head's before the loop, and the loop's second pass.
    const std::int64_t end = loopStart + loopLength;
    kept.resize(static_cast<std::size_t>(2 * end));
    auto keep = [this](std::int64_t at, double even, double odd) {
        kept[static_cast<std::size_t>(2 * at)] = static_cast<float>(even);
        kept[static_cast<std::size_t>(2 * at + 1)] = static_cast<float>(odd);
    };
    Reverb::Evener reading;
    Reverb::Answers a;
    double even = 0.0, odd = 0.0;
    for (std::int64_t i = 0; i < end; ++i) {
        const auto k = static_cast<std::size_t>(i);
        live.lineSums(left[k], right[k], even, odd);
        if (i < loopStart)
            keep(i, even, odd);
        if (i >= end - kChainSettling)
            reading.answer(even, odd, a);
    }
    const auto stretches = static_cast<std::size_t>((loopLength + kHop - 1) / kHop);
    std::vector<Gram> parts(stretches);
    std::vector<double> counts(stretches, 0.0);
    for (std::int64_t k = 0; k < loopLength; ++k) {
        const auto i = static_cast<std::size_t>(loopStart + k);
        live.lineSums(left[i], right[i], even, odd);
        keep(loopStart + k, even, odd);
        reading.answer(even, odd, a);
        const auto b = static_cast<std::size_t>(k / kHop);
        parts[b].add(Mix { dryGain * left[i], dryGain * right[i], wetGain * a.stillL, wetGain * a.stillR, wetGain * a.evenL,
                           wetGain * a.evenR });
        counts[b] += 1.0;
    }
    Reader reader(parts, counts);
    chosen = choose(reader, 10.0 * std::log10(wetGain * wetGain * live.averagePowerGain() / (dryGain * dryGain)));
    blend = chosen.blend;
    HeldRoomLog::note(chosen);
}

void HeldRoom::process(double inL, double inR, double& outL, double& outR) noexcept
{
    if (!recorded) {
        live.process(inL, inR, outL, outR);
        return;
    }
    // Call k of the head pass plays the kept line sums before the loop (the head's answers over
    // the loop are not played); call k of the loop pass plays the loop's, its chains first set
    // going over the end of the loop, the period before it.
    const std::int64_t k = calls++;
    std::int64_t at = -1;
    if (k < start) {
        at = k;
    } else if (k >= start + length && k < start + 2 * length) {
        if (k == start + length) {
            Reverb::Answers unused;
            for (std::int64_t i = std::max(start, start + length - kChainSettling); i < start + length; ++i)
                playing.answer(kept[static_cast<std::size_t>(2 * i)], kept[static_cast<std::size_t>(2 * i + 1)], unused);
        }
        at = k - length;
    }
    if (at < 0) {
        outL = outR = 0.0;
        return;
    }
    Reverb::Answers a;
    playing.answer(kept[static_cast<std::size_t>(2 * at)], kept[static_cast<std::size_t>(2 * at + 1)], a);
    const double v[4] = { a.stillL, a.stillR, a.evenL, a.evenR };
    outL = ((blend.left[0] * v[0] + blend.left[1] * v[1]) + blend.left[2] * v[2]) + blend.left[3] * v[3];
    outR = ((blend.right[0] * v[0] + blend.right[1] * v[1]) + blend.right[2] * v[2]) + blend.right[3] * v[3];
}

const char* roomFigureName(RoomFigure figure) noexcept
{
    constexpr const char* kNames[] = { "",      "left swing", "right swing", "mono swing", "side swing", "image swing",
                                       "share", "lean",       "balance",     "correlation" };   // in RoomFigure's order
    return kNames[static_cast<int>(figure)];
}

namespace {
std::mutex logGuard;                // guards the active log and what it notes
HeldRoomLog* activeLog = nullptr;
} // namespace

HeldRoomLog::HeldRoomLog()
{
    const std::lock_guard lock(logGuard);
    previous = activeLog;
    activeLog = this;
}

HeldRoomLog::~HeldRoomLog()
{
    const std::lock_guard lock(logGuard);
    activeLog = previous;
}

std::vector<RoomChoice> HeldRoomLog::choices() const
{
    const std::lock_guard lock(logGuard);
    return noted;
}

void HeldRoomLog::note(const RoomChoice& choice)
{
    const std::lock_guard lock(logGuard);
    if (activeLog != nullptr)
        activeLog->noted.push_back(choice);
}

} // namespace orrery::dsp::detail
