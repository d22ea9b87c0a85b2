// A held sound of few partials in an evened room: the room it picks leaves the loop's channels
// balanced and correlated where the still room leans them or cancels them, and what it writes is
// what it says it chose.
#include "dsp/factory/kit/EvenedRoom.h"
#include "dsp/factory/kit/Reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace orrery::dsp::detail {
namespace {

constexpr std::int64_t kLoopStart = 72000;   // 1.5 s: the 0.6 s room has settled
constexpr std::int64_t kLoopLength = 48000;

// A mono pipe of two partials, as it enters its room.
std::vector<double> pipe(double hz)
{
    std::vector<double> x(static_cast<std::size_t>(kLoopStart + kLoopLength));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / 48000.0;
        x[i] = 0.4 * std::sin(2.0 * std::numbers::pi * hz * t) + 0.15 * std::sin(2.0 * std::numbers::pi * 3.0 * hz * t);
    }
    return x;
}

// The dry pipe at 0.8 and the room's answer at 0.6, through a room of the given seed.
EvenedRoomStage roomStage(std::uint32_t seed)
{
    return [seed](std::optional<double> angle, std::vector<double>& left, std::vector<double>& right) {
        Reverb room(0.6, 1.0, 6000.0, seed);
        if (angle)
            room.evenOutputs(*angle);
        for (std::size_t i = 0; i < left.size(); ++i) {
            double wetL = 0.0, wetR = 0.0;
            room.process(left[i], right[i], wetL, wetR);
            left[i] = 0.8 * left[i] + 0.6 * wetL;
            right[i] = 0.8 * right[i] + 0.6 * wetR;
        }
    };
}

struct LoopReading {
    double balanceDb = 0.0;
    double correlation = 0.0;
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
    return { 10.0 * std::log10(ll / rr), lr / std::sqrt(ll * rr) };
}

TEST(EvenedRoom, PicksARoomThatLeavesTheLoopBalancedAndCorrelated)
{
    double stillWorstLean = 0.0, stillWorstCorrelation = 1.0;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        for (double hz : { 110.0, 233.0, 415.0 }) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << hz << " Hz");
            const std::vector<double> dry = pipe(hz);
            std::vector<double> stillL = dry, stillR = dry;
            roomStage(seed)(std::nullopt, stillL, stillR);
            const LoopReading still = readLoop(stillL, stillR);
            stillWorstLean = std::max(stillWorstLean, std::abs(still.balanceDb));
            stillWorstCorrelation = std::min(stillWorstCorrelation, still.correlation);

            std::vector<double> left = dry, right = dry;
            const EvenedRoomReading chosen = renderInEvenedRoom(left, right, kLoopStart, kLoopLength, roomStage(seed));
            const LoopReading written = readLoop(left, right);
            EXPECT_LE(std::abs(written.balanceDb), 2.0 + 1e-9);
            EXPECT_GE(written.correlation, 0.0);
            EXPECT_NEAR(written.balanceDb, chosen.balanceDb, 1e-6) << "the output is not the room it chose";
            EXPECT_NEAR(written.correlation, chosen.correlation, 1e-6);
        }
    }
    EXPECT_GE(stillWorstLean, 4.0) << "the still room leans no pipe: the case shows nothing";
}

TEST(EvenedRoom, ALoopOutsideTheBuffersRendersTheEvenedRoomAsItIs)
{
    const std::vector<double> dry = pipe(220.0);
    std::vector<double> expectL = dry, expectR = dry;
    roomStage(3)(0.0, expectL, expectR);
    std::vector<double> left = dry, right = dry;
    renderInEvenedRoom(left, right, kLoopStart, kLoopLength + 1, roomStage(3));
    EXPECT_EQ(left, expectL);
    EXPECT_EQ(right, expectR);
}

} // namespace
} // namespace orrery::dsp::detail
