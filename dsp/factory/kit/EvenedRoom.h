#pragma once
// A held sound in an evened room (Reverb::evenOutputs) at the angle that suits it. The evened
// room answers every steady partial equally loud on both sides, but its answer still meets the
// dry sound in each channel at its own phase: in a sound of few partials, or whose channels
// differ (a pad's panned voices, its left and right filter sweeps), that meeting can lean the
// loop to one side, cancel it in mono, or deepen the swell of a sweep or a beat. The room's
// angle shifts the phase of its whole answer, and its spread lends each channel a share of the
// other's answer (narrowing the room from uncorrelated towards one shared answer); neither moves
// anything in time and neither changes how loud the answer is in either channel. Among them one
// leaves the loop's channels equally loud, correlated, and as steady as the sound itself is.
//
// Runs on the zone's worker thread; keeps all working state local.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orrery::dsp::detail {

// Renders a stereo stage in place through a room evened at `angle` (radians). The stage must be
// linear in what the room puts out (a dry part plus the room's answer, loop wrapping and blends
// included) and give the same dry part at every angle.
// A stage given no angle renders through the still room.
using EvenedRoomStage = std::function<void(std::optional<double> angle, std::vector<double>& left, std::vector<double>& right)>;

// Candidates: the still room alone, and kEvenedRoomAngles angles evenly around the circle, each
// at kEvenedRoomSpreads spreads from 0 (the room as wide as it goes) in steps of a sixteenth of a
// half turn and at kEvenedRoomBlends evenings (a third, two thirds and all of a quarter turn).
constexpr int kEvenedRoomAngles = 72;
constexpr int kEvenedRoomSpreads = 4;
constexpr int kEvenedRoomBlends = 3;

// What the loop [loopStart, loopStart + loopLength) reads at one angle and spread (radians; the
// channel's own answer weighs cos(spread), the other's sin(spread)): left over right (dB),
// the channels' correlation, and the swing of its short-term level (the spread from the 5th to
// the 95th percentile of the level in 100 ms windows stepped 10 ms around the loop, the largest
// of the left's, the right's and the mono sum's, dB).
struct EvenedRoomReading {
    double angle = 0.0;
    double spread = 0.0;
    double evening = 0.0;   // the still room's answer weighs cos(evening), the evened one's sin(evening)
    double balanceDb = 0.0;
    double correlation = 1.0;
    double swingDb = 0.0;
};

// Renders the stage through the still room and at three angles of the evened one (0, a quarter
// and a half turn), from which the output at every angle, spread and blend follows; reads each
// candidate over the loop and writes the output of the chosen one over left and right: of the
// candidates that leave the channels within 2 dB of each other and correlated at or above 0, the
// one whose level swings least; failing any, the one nearest to balance. Returns the reading of the chosen candidate. A loop that does not fit
// the buffers renders the stage at angle 0.
EvenedRoomReading renderInEvenedRoom(std::vector<double>& left, std::vector<double>& right, std::int64_t loopStart,
                                     std::int64_t loopLength, const EvenedRoomStage& stage);

} // namespace orrery::dsp::detail
