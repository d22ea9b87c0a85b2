#pragma once
// A held sound in a room blended from the still and the evened room (Reverb::answer). The evened
// room answers every steady partial equally loud on both sides, but its answer still meets the
// dry sound in each channel at its own phase: in a sound of few partials, or whose channels
// differ (a pad's panned voices, its left and right filter sweeps), that meeting can lean the
// loop to one side, cancel it in mono, deepen the swell of a sweep or a beat, or set the image
// or the width wandering. Turning the evened answer in each channel shifts its phase there, and
// blending it with the still room's answer sets how much of each the channel hears; neither
// moves anything in time. Among these fixed blends one leaves the loop's channels equally loud,
// correlated, and as steady in each channel, in mono, in its side signal and in its image as
// the still room leaves them.
//
// The room must also not jump from one zone of a source to the next: its own lean (left over
// right) and its share (its level over the dry sound's) stay near the same marks in every zone.
// A root whose partials meet the room's modes squarely rings louder than its neighbours, one
// whose partials fall between them quieter; the zone's room gain makes up for it, so that the
// share stays near what the stage's mix gives on average over frequency (the target share).
//
// Runs on the zone's worker thread; keeps all working state local.
#include "dsp/factory/kit/Reverb.h"

#include <cstdint>
#include <vector>

namespace orrery::dsp::detail {

// The room a held zone that plays in an evened room is rendered in: the blend its loop chooses
// (what the source plays), the still room alone, or no room (the dry sound alone, as loud as
// the stage leaves it beside its room). The last two are what the first is measured against.
enum class Room { chosen, still, none };

// What a loop reads in one room. The swings are the spread (5th to 95th percentile) over the
// loop of the level in 100 ms windows stepped 10 ms around it, of the left channel, the right,
// the mono sum and the side signal ((L - R) / 2), and the same spread of the windows'
// left-over-right balance (the image); the balance and correlation are the whole loop's; the
// share is the power of the room's answer in both channels over the dry sound's, and the lean
// the power of its answer in the left channel over the right's. All in dB but the correlation.
struct RoomFigures {
    double leftSwingDb = 0.0, rightSwingDb = 0.0, monoSwingDb = 0.0, sideSwingDb = 0.0, imageSwingDb = 0.0;
    double balanceDb = 0.0, correlation = 1.0, shareDb = 0.0, leanDb = 0.0;
};

// The limits a chosen room keeps: each swing within the still room's + kMaxAddedSwingDb, the
// channels within kMaxRoomBalanceDb of each other and correlated at or above 0, the room's own
// lean within kMaxRoomLeanDb of the centre and its share within kMaxShareOffDb of the target.
// Every zone keeping the last two, the rooms of neighbouring zones lean at most 2 dB apart (never
// more than the still room's step + 2 dB) and their shares lie within 3 dB of each other.
constexpr double kMaxAddedSwingDb = 0.5;
constexpr double kMaxRoomBalanceDb = 2.0;
constexpr double kMaxRoomLeanDb = 1.0;
constexpr double kMaxShareOffDb = 1.5;

// The figures a chosen room may miss when no blend meets them all, named in RoomChoice::relaxed.
enum class RoomFigure { none, leftSwing, rightSwing, monoSwing, sideSwing, imageSwing, share, lean, balance, correlation };

// The figure's name as a measurement prints it ("side swing"); "" for none.
const char* roomFigureName(RoomFigure figure) noexcept;

struct RoomChoice {
    Reverb::Blend blend = Reverb::kEvened;   // how the chosen room mixes the room's answers
    RoomFigures chosen, still;
    double targetShareDb = 0.0;   // what the stage's mix gives on average over frequency
    // Where the blend lies in each channel: the evened answer weighs gain times sin(evening)
    // there and the still one gain times cos(evening), and the evened answer is turned by `turn`
    // (radians).
    double leftEvening = 0.0, leftTurn = 0.0, leftGain = 1.0, rightEvening = 0.0, rightTurn = 0.0, rightGain = 1.0;
    RoomFigure relaxed = RoomFigure::none;   // the figure missed (the one missed most) when no blend meets all
};

// The room a held zone plays in, chosen for it. Built from what the stage feeds the room
// (`left`, `right`) and how it mixes: dryGain times its input plus wetGain times the room's
// output, made periodic over the loop [loopStart, loopStart + loopLength) as
// periodicProcessStereo and the pad renderer make it (the room fed up to the loop's end, then the
// loop once more, whose answer is one period of the steady state). It runs `room` over that
// once, keeps the sums of the room's even and odd lines that the stage's answers come from (as
// floats: the head's before the loop and the loop's second pass) and reads the period in every
// blend, against a target share of wetGain squared times room.averagePowerGain() over dryGain
// squared. In each channel on its own a blend takes the still room, or the evened room at
// kRoomEvenings steps from a third of a quarter turn to all of it, its answer turned by
// kRoomTurns steps around the circle, and a room gain in steps of kRoomGainStepDb.
//
// The pairs of room gains are tried in order: both channels' gains equal before they differ by
// a step, and so on, and of those as even the smaller first. Under the first pair of gains for
// which some pair of channel blends meets every limit, the first such pair in order of how far
// the channels' own swings lie beyond the still room's sets how steady a pair can be; among the
// pairs whose channels lie within 0.1 dB of it, the most balanced that meets every limit is
// taken. Where no pair meets them all, the lean's limit is let out 0.5 dB at a time, up to 4 dB,
// then the share's: the other zones keep theirs, which leaves most neighbours room to spare
// (the still room's own step, or a share nearer its target), so the zone's own figures go last.
// The pair found names the figure it relaxes. Failing those too, it keeps the pairs whose
// balance and correlation fit (any pair when none does) and takes the one that misses its limits
// by least, naming the figure it misses most. A loop that does not fit the buffers gets the
// evened room at its turn 0, read nowhere.
//
// The stage then calls process in its own order, once per sample: the head pass over
// [0, loopStart + loopLength), then the loop pass over the loop; each call gives the wet output
// of the chosen blend for that call (the head's calls over the loop give 0: the stage drops them).
constexpr int kRoomEvenings = 3;
constexpr int kRoomTurns = 72;
constexpr double kRoomGainStepDb = 1.5;
constexpr int kMaxRoomGainSteps = 8;   // room gains from -12 to +12 dB

class HeldRoom {
public:
    HeldRoom(const std::vector<double>& left, const std::vector<double>& right, std::int64_t loopStart,
             std::int64_t loopLength, double dryGain, double wetGain, Reverb room);

    void process(double inL, double inR, double& outL, double& outR) noexcept;

    const RoomChoice& choice() const noexcept { return chosen; }

private:
    Reverb live;               // runs the room, and plays it when the loop does not fit
    Reverb::Evener playing;    // turns the kept line sums into the answers the stage plays
    bool recorded = false;
    std::vector<float> kept;   // the even and odd line sums per sample: before the loop, then the loop's second pass
    Reverb::Blend blend {};
    std::int64_t start = 0, length = 0, calls = 0;
    RoomChoice chosen;
};

// While alive, notes the choice of every HeldRoom built in the process, on any thread, so that a
// measurement can tell how many zones of a render play in a room chosen per zone and what each
// chose. Logs nest: the one made last notes until it ends. Not for the audio thread.
class HeldRoomLog {
public:
    HeldRoomLog();
    ~HeldRoomLog();
    HeldRoomLog(const HeldRoomLog&) = delete;
    HeldRoomLog& operator=(const HeldRoomLog&) = delete;

    std::vector<RoomChoice> choices() const;   // in the order the rooms were built

private:
    friend class HeldRoom;
    static void note(const RoomChoice& choice);
    HeldRoomLog* previous = nullptr;
    std::vector<RoomChoice> noted;
};

} // namespace orrery::dsp::detail
