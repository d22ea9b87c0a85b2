// A held sound of few partials in a room chosen for it: where the still room leans its loop or
// cancels it, the chosen room leaves the channels balanced and correlated, swinging in each
// channel, in mono and in its image no more than the still room plus 0.5 dB, and as loud as the
// still room within 2 dB; what the stage plays from it is the room it says it chose.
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

// The stage: kDry times the input plus kWet times the room's output, periodic over the loop.
template <typename Room>
void stage(std::vector<double>& left, std::vector<double>& right, Room& room)
{
    periodicProcessStereo(left, right, { .start = kLoopStart, .length = kLoopLength },
                          [&room](double inL, double inR, std::int64_t, double& outL, double& outR) {
                              double wetL = 0.0, wetR = 0.0;
                              room.process(inL, inR, wetL, wetR);
                              outL = kDry * inL + kWet * wetL;
                              outR = kDry * inR + kWet * wetR;
                          });
}

struct LoopReading {
    double balanceDb = 0.0, correlation = 0.0, power = 0.0;
};

LoopReading readLoop(const std::vector<double>& left, const std::vector<double>& right)
{
    double ll = 0.0, rr = 0.0, lr = 0.0;
    for (std::int64_t i = kLoopStart; i < kLoopStart + kLoopLength; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ll += left[k] * left[k];
        rr += right[k] * right[k];
        lr += left[k] * right[k];
    }
    return { 10.0 * std::log10(ll / rr), lr / std::sqrt(ll * rr), ll + rr };
}

TEST(EvenedRoom, ChoosesARoomThatKeepsTheStillRoomsSteadinessAndLevelWithTheLoopBalanced)
{
    double stillWorstLean = 0.0;
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        for (double hz : { 110.0, 233.0, 415.0 }) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << hz << " Hz");
            const std::vector<double> dry = pipe(hz);
            std::vector<double> stillL = dry, stillR = dry;
            Reverb still(0.6, 1.0, 6000.0, seed);
            stage(stillL, stillR, still);
            stillWorstLean = std::max(stillWorstLean, std::abs(readLoop(stillL, stillR).balanceDb));

            std::vector<double> left = dry, right = dry;
            HeldRoom held(left, right, kLoopStart, kLoopLength, kDry, kWet, Reverb(0.6, 1.0, 6000.0, seed));
            stage(left, right, held);
            const RoomChoice& c = held.choice();
            EXPECT_EQ(c.relaxed, RoomFigure::none);
            const LoopReading written = readLoop(left, right);
            EXPECT_LE(std::abs(written.balanceDb), kMaxRoomBalanceDb);
            EXPECT_GE(written.correlation, 0.0);
            EXPECT_NEAR(written.balanceDb, c.chosen.balanceDb, 1e-3) << "the stage plays another room than the one chosen";
            EXPECT_NEAR(written.correlation, c.chosen.correlation, 1e-4);
            for (auto figure : { &RoomFigures::leftSwingDb, &RoomFigures::rightSwingDb, &RoomFigures::monoSwingDb,
                                 &RoomFigures::imageSwingDb })
                EXPECT_LE(c.chosen.*figure, c.still.*figure + kMaxAddedSwingDb);
            EXPECT_LE(std::abs(c.chosen.roomDb), kMaxRoomLevelDb);

            // The room's level, read from what was played: the wet power against the still room's.
            std::vector<double> dryL = dry, dryR = dry;
            Reverb none(0.6, 1.0, 6000.0, seed);
            none.blendOutputs({});
            stage(dryL, dryR, none);
            double wet = 0.0, stillWet = 0.0;
            for (std::int64_t i = kLoopStart; i < kLoopStart + kLoopLength; ++i) {
                const auto k = static_cast<std::size_t>(i);
                wet += std::pow(left[k] - dryL[k], 2) + std::pow(right[k] - dryR[k], 2);
                stillWet += std::pow(stillL[k] - dryL[k], 2) + std::pow(stillR[k] - dryR[k], 2);
            }
            EXPECT_NEAR(10.0 * std::log10(wet / stillWet), c.chosen.roomDb, 1e-3);
        }
    }
    EXPECT_GE(stillWorstLean, 4.0) << "the still room leans no pipe: the case shows nothing";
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
