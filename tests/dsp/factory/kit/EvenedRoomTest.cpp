// A held sound of few partials in a room chosen for it, read from what the stage plays: where the
// still room leans its loop, cancels it or rings one pitch far louder than the next, the chosen
// room leaves the channels balanced and correlated, swinging in each channel, in mono, in its side
// signal and in its image no more than the still room plus 0.5 dB; from one pitch to the next its
// share of the sound stays within 3 dB and its own lean moves no more than the still room's
// + 2 dB; and what the stage plays is the room the chooser says it chose.
#include "dsp/factory/Finishing.h"
#include "dsp/factory/kit/EvenedRoom.h"
#include "dsp/factory/kit/Reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orrery::dsp::detail {
namespace {

constexpr std::int64_t kLoopStart = 72000;   // 1.5 s: the 0.6 s room has settled
constexpr std::int64_t kLoopLength = 48000;
constexpr double kDry = 0.8, kWet = 0.6;

// A mono pipe of two partials with a slow swell, as it enters its room: whole cycles per loop.
std::vector<double> pipe(double hz)
{
    std::vector<double> x(static_cast<std::size_t>(kLoopStart + kLoopLength + 4800));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / 48000.0;
        const double swell = 1.0 + 0.3 * std::sin(2.0 * std::numbers::pi * t);
        x[i] = swell * (0.4 * std::sin(2.0 * std::numbers::pi * hz * t) + 0.15 * std::sin(2.0 * std::numbers::pi * 3.0 * hz * t));
    }
    return x;
}

struct Stereo {
    std::vector<double> left, right;
};

// The channels through the stage: kDry times the input plus `wet` times the room's output,
// periodic over the loop.
template <typename Room>
Stereo stage(const std::vector<double>& left, const std::vector<double>& right, Room&& room, double wet = kWet)
{
    Stereo s { left, right };
    periodicProcessStereo(s.left, s.right, { .start = kLoopStart, .length = kLoopLength },
                          [&room, wet](double inL, double inR, std::int64_t, double& outL, double& outR) {
                              double wetL = 0.0, wetR = 0.0;
                              room.process(inL, inR, wetL, wetR);
                              outL = kDry * inL + wet * wetL;
                              outR = kDry * inR + wet * wetR;
                          });
    return s;
}

Reverb stillRoom(std::uint32_t seed) { return Reverb(0.6, 1.0, 6000.0, seed); }

Reverb noRoom(std::uint32_t seed)
{
    Reverb r = stillRoom(seed);
    r.blendOutputs({});
    return r;
}

double db(double power) { return 10.0 * std::log10(power + 1e-300); }

// The spread from the 5th to the 95th percentile, dB.
double spread(std::vector<double> levelsDb)
{
    std::sort(levelsDb.begin(), levelsDb.end());
    auto at = [&](double q) { return levelsDb[static_cast<std::size_t>(q * static_cast<double>(levelsDb.size() - 1) + 0.5)]; };
    return at(0.95) - at(0.05);
}

// What the loop reads, from the samples alone: the spreads of the 100 ms levels (stepped 10 ms
// around the loop) of the left, right, mono and side signals and of their balance, the loop's
// balance and correlation, and the room's share (the render less the dry one, both channels,
// over the dry one) and lean (the room's left over its right).
struct Reading {
    double left = 0, right = 0, mono = 0, side = 0, image = 0, balance = 0, correlation = 0, share = 0, lean = 0;
};

Reading read(const Stereo& s, const Stereo& dry)
{
    Reading r;
    std::vector<double> left, right, mono, side, image;
    for (std::int64_t start = 0; start < kLoopLength; start += 480) {
        double l = 0, rr = 0, m = 0, d = 0;
        for (std::int64_t i = start; i < start + 4800; ++i) {
            const auto k = static_cast<std::size_t>(kLoopStart + i % kLoopLength);
            l += s.left[k] * s.left[k];
            rr += s.right[k] * s.right[k];
            m += std::pow(0.5 * (s.left[k] + s.right[k]), 2);
            d += std::pow(0.5 * (s.left[k] - s.right[k]), 2);
        }
        left.push_back(db(l));
        right.push_back(db(rr));
        mono.push_back(db(m));
        side.push_back(db(d));
        image.push_back(db(l) - db(rr));
    }
    r.left = spread(left);
    r.right = spread(right);
    r.mono = spread(mono);
    r.side = spread(side);
    r.image = spread(image);
    double ll = 0, rr = 0, lr = 0, roomL = 0, roomR = 0, dryPower = 0;
    for (std::int64_t i = kLoopStart; i < kLoopStart + kLoopLength; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ll += s.left[k] * s.left[k];
        rr += s.right[k] * s.right[k];
        lr += s.left[k] * s.right[k];
        roomL += std::pow(s.left[k] - dry.left[k], 2);
        roomR += std::pow(s.right[k] - dry.right[k], 2);
        dryPower += dry.left[k] * dry.left[k] + dry.right[k] * dry.right[k];
    }
    r.balance = db(ll) - db(rr);
    r.correlation = lr / std::sqrt(ll * rr);
    r.share = db(roomL + roomR) - db(dryPower);
    r.lean = db(roomL) - db(roomR);
    return r;
}

// Each swing within the still room's + 0.5 dB, and the room near the centre and near the share
// the stage's mix gives on average, so that no neighbour's can lie far from it.
void expectSteadyAndCentred(const Reading& played, const Reading& still, double wet, std::uint32_t seed)
{
    EXPECT_LE(played.left, still.left + kMaxAddedSwingDb);
    EXPECT_LE(played.right, still.right + kMaxAddedSwingDb);
    EXPECT_LE(played.mono, still.mono + kMaxAddedSwingDb);
    EXPECT_LE(played.side, still.side + kMaxAddedSwingDb);
    EXPECT_LE(played.image, still.image + kMaxAddedSwingDb);
    EXPECT_LE(std::abs(played.lean), kMaxRoomLeanDb);
    EXPECT_NEAR(played.share, 10.0 * std::log10(wet * wet * stillRoom(seed).averagePowerGain() / (kDry * kDry)), kMaxShareOffDb);
}

TEST(EvenedRoom, KeepsEachPipeSteadyBalancedAndItsRoomEvenFromOnePitchToTheNext)
{
    const double pitches[] = { 110.0, 233.0, 415.0 };   // neighbouring zones of one keyboard
    double stillWorstBalance = 0.0, stillWorstShareStep = 0.0, stillWorstLeanStep = 0.0;
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        Reading lastStill, lastPlayed;
        for (std::size_t z = 0; z < std::size(pitches); ++z) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << pitches[z] << " Hz");
            const std::vector<double> input = pipe(pitches[z]);
            const Stereo dry = stage(input, input, noRoom(seed));
            const Reading still = read(stage(input, input, stillRoom(seed)), dry);
            HeldRoom held(input, input, kLoopStart, kLoopLength, kDry, kWet, stillRoom(seed));
            const Reading played = read(stage(input, input, held), dry);
            const RoomChoice& c = held.choice();

            EXPECT_EQ(c.relaxed, RoomFigure::none);
            EXPECT_EQ(c.leftGain, c.rightGain) << "an even gain step meets every limit for these pipes";
            expectSteadyAndCentred(played, still, kWet, seed);
            EXPECT_LE(std::abs(played.balance), kMaxRoomBalanceDb);
            EXPECT_GE(played.correlation, 0.0);
            if (z > 0) {
                EXPECT_LE(std::abs(played.share - lastPlayed.share), 3.0);
                EXPECT_LE(std::abs(played.lean - lastPlayed.lean), std::abs(still.lean - lastStill.lean) + 2.0);
                stillWorstShareStep = std::max(stillWorstShareStep, std::abs(still.share - lastStill.share));
                stillWorstLeanStep = std::max(stillWorstLeanStep, std::abs(still.lean - lastStill.lean));
            }
            stillWorstBalance = std::max(stillWorstBalance, std::abs(still.balance));

            // What the chooser says it chose is what the stage plays.
            EXPECT_NEAR(played.balance, c.chosen.balanceDb, 1e-3) << "the stage plays another room than the one chosen";
            EXPECT_NEAR(played.correlation, c.chosen.correlation, 1e-4);
            EXPECT_NEAR(played.share, c.chosen.shareDb, 1e-3);
            EXPECT_NEAR(played.lean, c.chosen.leanDb, 1e-3);
            lastStill = still;
            lastPlayed = played;
        }
    }
    // The still room shows each fault somewhere, or the case shows nothing.
    EXPECT_GE(stillWorstBalance, 4.0);
    EXPECT_GE(stillWorstShareStep, 5.0);
    EXPECT_GE(stillWorstLeanStep, 5.0);
}

TEST(EvenedRoom, WhereNoBlendMeetsEveryLimitItTakesTheClosestAndNamesTheFigureItMisses)
{
    // A pipe whose right channel sits 20 dB under its left, in a faint room: no room of its share
    // brings the channels within 2 dB of each other, so the room keeps every other limit and
    // names the balance.
    const std::uint32_t seed = 2;
    const double wet = 0.1;
    const std::vector<double> input = pipe(233.0);
    std::vector<double> quieter = input;
    for (double& x : quieter)
        x *= 0.1;
    const Stereo dry = stage(input, quieter, noRoom(seed), wet);
    const Reading still = read(stage(input, quieter, stillRoom(seed), wet), dry);
    HeldRoom held(input, quieter, kLoopStart, kLoopLength, kDry, wet, stillRoom(seed));
    const Reading played = read(stage(input, quieter, held, wet), dry);
    EXPECT_EQ(held.choice().relaxed, RoomFigure::balance);
    EXPECT_GT(std::abs(played.balance), kMaxRoomBalanceDb);
    expectSteadyAndCentred(played, still, wet, seed);
}

TEST(EvenedRoom, ALoopOutsideTheBuffersPlaysTheEvenedRoomAsItIs)
{
    const std::vector<double> dry = pipe(220.0);
    std::vector<double> expectL = dry, expectR = dry;
    Reverb evened(0.6, 1.0, 6000.0, 3u);
    evened.blendOutputs(Reverb::kEvened);
    for (std::size_t i = 0; i < dry.size(); ++i) {
        double l = 0.0, r = 0.0;
        evened.process(dry[i], dry[i], l, r);
        expectL[i] = l;
        expectR[i] = r;
    }
    HeldRoom held(dry, dry, kLoopStart, static_cast<std::int64_t>(dry.size()), kDry, kWet, Reverb(0.6, 1.0, 6000.0, 3u));
    for (std::size_t i = 0; i < dry.size(); ++i) {
        double l = 0.0, r = 0.0;
        held.process(dry[i], dry[i], l, r);
        ASSERT_EQ(l, expectL[i]) << i;
        ASSERT_EQ(r, expectR[i]) << i;
    }
}

} // namespace
} // namespace orrery::dsp::detail
