#include "dsp/factory/kit/EvenedRoom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>
#include <optional>
#include <utility>

namespace orrery::dsp::detail {

namespace {

constexpr std::int64_t kHop = 480;        // 10 ms at 48 kHz
constexpr std::size_t kWindowHops = 10;   // 100 ms
constexpr double kTieDb = 0.1;            // swings this close count as equally steady
constexpr double kRoomGainStepDb = 1.5;   // steps of a channel's room gain, where the plain blends fail
// The loop is read here before it is finished (its seam crossfaded, its samples rounded to
// float): the limits are kept this much inside, so the finished zone keeps them too.
constexpr double kReadingMarginDb = 0.05;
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
    const auto at = [&values](double q) {
        const auto k = static_cast<std::size_t>(std::lround(q * static_cast<double>(values.size() - 1)));
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
        return values[k];
    };
    const double low = at(0.05), high = at(0.95);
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

// The blends of one grid: evening e (0 .. evenings), turn t (0 .. turns - 1) and room gain g
// (-gainSteps .. gainSteps); evening 0 is the still room whatever the turn, and has one entry
// per gain.
struct Grid {
    int evenings = kRoomEvenings, turns = kRoomTurns;
    int gainSteps = 0;   // room gains from -gainSteps to +gainSteps steps of kRoomGainStepDb
    double evening(int e) const { return 0.5 * std::numbers::pi * static_cast<double>(e) / evenings; }
    double turn(int t) const { return 2.0 * std::numbers::pi * static_cast<double>(t) / turns; }
    double gain(int g) const { return std::pow(10.0, kRoomGainStepDb * static_cast<double>(g) / 20.0); }
};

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
    Reader(std::vector<Gram> stretches, std::vector<double> counts)
        : parts(std::move(stretches)), partCounts(std::move(counts))
    {
        const std::size_t n = parts.size();
        const std::size_t span = std::min(kWindowHops, n);
        windows.resize(n);
        windowCounts.assign(n, 0.0);
        for (std::size_t w = 0; w < n; ++w) {
            for (std::size_t j = 0; j < span; ++j) {
                windows[w].add(parts[(w + j) % n]);
                windowCounts[w] += partCounts[(w + j) % n];
            }
            whole.add(parts[w]);
        }
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t w = 0; w < n; ++w)
                channelWindows[c].emplace_back(windows[w], c, 1.0 / windowCounts[w]);
        values.resize(n);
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

    // The whole loop's figures of a pair of channels, all but the mono and image swings.
    RoomFigures wholeFigures(const Channel& l, const Channel& r, double stillRoom) const
    {
        RoomFigures f;
        f.leftSwingDb = l.swingDb;
        f.rightSwingDb = r.swingDb;
        f.balanceDb = 10.0 * std::log10((l.total + 1e-300) / (r.total + 1e-300));
        f.correlation = dot(l.wholeCross, r.w) / (std::sqrt(l.total * r.total) + 1e-300);
        f.roomDb = 10.0 * std::log10((l.room + r.room + 1e-300) / (stillRoom + 1e-300));
        return f;
    }

    // The mono sum's and the image's swings of a pair of channels; the image is left unread
    // (infinite) when the mono swing already exceeds monoLimitDb.
    void swings(const Channel& l, const Channel& r, RoomFigures& f, double monoLimitDb = std::numeric_limits<double>::infinity())
    {
        windowPowers(0, l.w, leftPowers);
        windowPowers(1, r.w, rightPowers);
        for (std::size_t w = 0; w < windows.size(); ++w) {
            Weights c = crossing(windows[w], l.w);
            for (double& v : c)
                v /= windowCounts[w];
            values[w] = 0.25 * (leftPowers[w] + rightPowers[w] + 2.0 * dot(c, r.w));
        }
        f.monoSwingDb = spreadDb(values);
        if (f.monoSwingDb > monoLimitDb) {
            f.imageSwingDb = std::numeric_limits<double>::infinity();
            return;
        }
        for (std::size_t w = 0; w < windows.size(); ++w)
            values[w] = (leftPowers[w] + 1e-300) / (rightPowers[w] + 1e-300);
        f.imageSwingDb = spreadDb(values);
    }

private:
    // A channel's power per sample in every window.
    void windowPowers(std::size_t c, const Weights& w, std::vector<double>& out) const
    {
        out.resize(windows.size());
        for (std::size_t k = 0; k < windows.size(); ++k)
            out[k] = channelWindows[c][k].power(w);
    }

    std::vector<Gram> parts, windows;
    std::vector<double> partCounts, windowCounts;
    std::vector<ChannelGram> channelWindows[2];   // each channel's products in every window, per sample
    Gram whole;
    std::vector<double> values, leftPowers, rightPowers;   // scratch, reused by every reading
};

// How far a blend's swings lie beyond the still room's: the largest of the four excesses.
double addedSwingDb(const RoomFigures& f, const RoomFigures& still)
{
    return std::max({ f.leftSwingDb - still.leftSwingDb, f.rightSwingDb - still.rightSwingDb,
                      f.monoSwingDb - still.monoSwingDb, f.imageSwingDb - still.imageSwingDb });
}

// How far a blend misses its swing and level limits (dB; at or below 0 it meets them), and the
// figure it misses most.
std::pair<double, RoomFigure> shortfall(const RoomFigures& f, const RoomFigures& still)
{
    const std::pair<double, RoomFigure> misses[] = {
        { f.leftSwingDb - still.leftSwingDb - kMaxAddedSwingDb, RoomFigure::leftSwing },
        { f.rightSwingDb - still.rightSwingDb - kMaxAddedSwingDb, RoomFigure::rightSwing },
        { f.monoSwingDb - still.monoSwingDb - kMaxAddedSwingDb, RoomFigure::monoSwing },
        { f.imageSwingDb - still.imageSwingDb - kMaxAddedSwingDb, RoomFigure::imageSwing },
        { std::abs(f.roomDb) - kMaxRoomLevelDb, RoomFigure::roomLevel },
    };
    return *std::max_element(std::begin(misses), std::end(misses),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
}

// A pair of channel blends and the floor its figures read so far set under its score.
struct Candidate {
    double bound = 0.0;
    std::uint32_t left = 0, right = 0;
};

// What a search found: the pair chosen, its figures and the still room's, and the figure it
// misses most when no pair meets every limit.
struct Search {
    bool found = false;
    Channel left, right;
    RoomFigures figures, still;
    RoomFigure relaxed = RoomFigure::none;
};

Search search(Reader& reader, const Grid& grid, bool relaxed)
{
    // Each channel in every blend of the grid, whatever the other channel takes: index 0 is the
    // still room.
    const auto count = static_cast<std::size_t>((2 * grid.gainSteps + 1) * (1 + grid.evenings * grid.turns));
    std::vector<Channel> channels[2];
    for (std::size_t c = 0; c < 2; ++c) {
        channels[c].reserve(count);
        auto add = [&](double evening, double turn, double gain) { channels[c].push_back(reader.channel(c, evening, turn, gain)); };
        add(0.0, 0.0, 1.0);
        for (int g = -grid.gainSteps; g <= grid.gainSteps; ++g) {
            if (g != 0)
                add(0.0, 0.0, grid.gain(g));
            for (int e = 1; e <= grid.evenings; ++e)
                for (int t = 0; t < grid.turns; ++t)
                    add(grid.evening(e), grid.turn(t), grid.gain(g));
        }
    }
    const double stillRoom = channels[0][0].room + channels[1][0].room;
    RoomFigures still = reader.wholeFigures(channels[0][0], channels[1][0], stillRoom);
    reader.swings(channels[0][0], channels[1][0], still);

    // The pairs in order of how far their channels' own swings lie beyond the still room's (the
    // floor under a pair's score), made as they come rather than kept: the channels of both
    // sides in order of that excess, each paired with every channel of the other side met
    // before it. A pair whose balance, correlation or (unless relaxed) level does not fit is
    // passed over; relaxed, the pairs are taken whatever their balance and correlation when none
    // fits. visit(pair, floor) returns false to stop.
    struct Entry {
        double excess;
        std::uint32_t side, index;
    };
    std::vector<Entry> order;
    for (std::uint32_t c = 0; c < 2; ++c)
        for (std::uint32_t k = 0; k < channels[c].size(); ++k)
            order.push_back({ channels[c][k].swingDb - (c == 0 ? still.leftSwingDb : still.rightSwingDb), c, k });
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.excess < b.excess; });
    const double balance = std::pow(10.0, (kMaxRoomBalanceDb - kReadingMarginDb) / 10.0);
    const double level = std::pow(10.0, (kMaxRoomLevelDb - kReadingMarginDb) / 10.0);
    auto fits = [&](const Channel& l, const Channel& r, bool needFit) {
        if (needFit && (l.total > balance * r.total || r.total > balance * l.total || dot(l.wholeCross, r.w) < 0.0))
            return false;
        const double room = l.room + r.room;
        return relaxed || (room <= level * stillRoom && stillRoom <= level * room);
    };
    auto pairs = [&](bool needFit, auto visit) {
        std::vector<std::uint32_t> met[2];
        for (const Entry& e : order) {
            if (!relaxed && e.excess > kMaxAddedSwingDb - kReadingMarginDb)
                return;
            for (const std::uint32_t other : met[1 - e.side]) {
                const Candidate c { e.excess, e.side == 0 ? e.index : other, e.side == 0 ? other : e.index };
                if (fits(channels[0][c.left], channels[1][c.right], needFit) && !visit(c))
                    return;
            }
            met[e.side].push_back(e.index);
        }
    };

    Search s;
    s.still = still;
    const double monoLimit = relaxed ? std::numeric_limits<double>::infinity()
                                     : still.monoSwingDb + kMaxAddedSwingDb - kReadingMarginDb;
    // A pair's figures, all read, and its score: how far it misses its limits when relaxed,
    // otherwise its swing beyond the still room's (infinite when it misses a limit).
    auto read = [&](const Candidate& c, RoomFigures& f) {
        f = reader.wholeFigures(channels[0][c.left], channels[1][c.right], stillRoom);
        reader.swings(channels[0][c.left], channels[1][c.right], f, monoLimit);
        if (relaxed)
            return shortfall(f, still).first;
        const double score = addedSwingDb(f, still);
        return score <= kMaxAddedSwingDb - kReadingMarginDb ? score : std::numeric_limits<double>::infinity();
    };
    std::optional<Candidate> chosen;
    RoomFigures figures;
    if (relaxed) {
        // The pair that misses its limits by least, among those whose balance and correlation
        // fit, or among all when none does.
        double least = std::numeric_limits<double>::infinity();
        for (const bool needFit : { true, false }) {
            pairs(needFit, [&](const Candidate& c) {
                if (c.bound - kMaxAddedSwingDb > least)
                    return false;
                RoomFigures f;
                if (const double miss = read(c, f); miss < least) {
                    least = miss;
                    chosen = c;
                    figures = f;
                }
                return true;
            });
            if (chosen)
                break;
        }
    } else {
        // The first pair in that order that meets every limit sets how steady a pair can be;
        // among the pairs whose channels swing within kTieDb of it, the room nearest the still
        // room's level, then the most balanced, that meets every limit.
        struct Near {
            Candidate c;
            double room, balance;
        };
        std::vector<Near> near;
        pairs(true, [&](const Candidate& c) {
            if (chosen && c.bound > chosen->bound + kTieDb)
                return false;
            if (!chosen && std::isfinite(read(c, figures)))
                chosen = c;
            if (chosen) {
                const RoomFigures f = reader.wholeFigures(channels[0][c.left], channels[1][c.right], stillRoom);
                near.push_back({ c, std::abs(f.roomDb), std::abs(f.balanceDb) });
            }
            return true;
        });
        std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
            return a.room < b.room || (a.room == b.room && a.balance < b.balance);
        });
        for (const Near& n : near) {
            if (n.c.left == chosen->left && n.c.right == chosen->right)
                break;
            RoomFigures f;
            if (std::isfinite(read(n.c, f))) {
                chosen = n.c;
                figures = f;
                break;
            }
        }
    }
    if (!chosen)
        return s;
    s.found = true;
    s.left = channels[0][chosen->left];
    s.right = channels[1][chosen->right];
    s.figures = figures;
    if (relaxed) {
        const auto [miss, figure] = shortfall(figures, still);
        s.relaxed = miss > 0.0 ? figure
                   : std::abs(figures.balanceDb) > kMaxRoomBalanceDb ? RoomFigure::balance
                   : figures.correlation < 0.0                        ? RoomFigure::correlation
                                                                      : RoomFigure::none;
    }
    return s;
}

} // namespace

namespace {
RoomChoice choose(Reader& reader);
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
    Reader reader(std::move(parts), std::move(counts));
    chosen = choose(reader);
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

namespace {

RoomChoice choose(Reader& reader)
{
    RoomChoice choice;
    const Grid coarse, fine { 2 * kRoomEvenings, 2 * kRoomTurns }, leaning { kRoomEvenings, kRoomTurns, 2 };
    Search s = search(reader, coarse, false);
    if (!s.found)
        s = search(reader, fine, false);
    if (!s.found)
        s = search(reader, leaning, false);
    if (!s.found)
        s = search(reader, leaning, true);

    choice.leftEvening = s.left.evening;
    choice.leftTurn = s.left.turn;
    choice.leftGain = s.left.gain;
    choice.rightEvening = s.right.evening;
    choice.rightTurn = s.right.turn;
    choice.rightGain = s.right.gain;
    choice.blend = { { s.left.w[1], 0.0, s.left.w[2], s.left.w[3] }, { 0.0, s.right.w[1], s.right.w[2], s.right.w[3] } };
    choice.chosen = s.figures;
    choice.still = s.still;
    choice.relaxed = s.relaxed;
    return choice;
}

} // namespace

const char* roomFigureName(RoomFigure figure) noexcept
{
    constexpr const char* kNames[] = { "",          "left swing", "right swing", "mono swing",
                                       "image swing", "room level", "balance",     "correlation" };   // in RoomFigure's order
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
