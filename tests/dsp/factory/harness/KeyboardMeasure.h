#pragma once
// What a player meets going up and down the keyboard of a factory source, zone by zone: how
// loud each zone is (RMS over its loop, or over the loudest 0.5 s of a one-shot starting on a
// 50 ms grid, both channels),
// how far its channels lean apart, how they correlate (a negative correlation cancels on a mono
// bus), how a held zone's short-term level swings over its loop, how a harder velocity layer
// stands against the softer one at the same root, and, where the source's design gives the
// fundamental a decay time, how long the fundamental takes to fall by 60 dB against that design.
//
// The checks a source must pass: neighbouring zones of one velocity layer within 3 dB of each
// other; channels within 4 dB; correlation at or above 0; a harder layer no more than 0.5 dB
// below the softer one at its root; the fundamental's decay at least 0.8 of the design's, and a
// designed zone that is too short to be read fails with the reason. The hits that sweep across
// the stereo field on purpose ("fx/downsweep", "fx/upsweep", "fx/whoosh") are exempt from the
// stereo checks.
//
// The swing is the spread (5th to 95th percentile) of the level in 100 ms windows stepped 10 ms
// through the loop, the largest of the left channel's, the right's and their mono sum's. A
// source's own motion (drift, wobble, a filter sweep, the beating of its unison) swings it by
// design, so the swing is checked only where a zone plays in a room chosen per zone
// (EvenedRoom.h), against that same zone rendered in the still room, which the measurement
// renders itself (FactoryDef::renderInRoom) and reads with its own code. There the zone's left,
// right, mono and side ((L - R) / 2) swings and its image swing (the same spread of the windows'
// left-over-right balance, dB) may each lie at most 0.5 dB above the still room's, and its
// channels within 2 dB of each other. Its room (the zone less the same zone rendered with no
// room) is read over the loop for its share (its power in both channels over the dry sound's) and
// its own lean (its left channel's power over its right's); from one zone to the next in its
// layer, the share may step at most 3 dB and the lean at most 2 dB more than the still room's
// lean steps there. A zone that plays in such a room but has no still room to be read against (no
// render, a render of another loop, or a zone that is not its render in its room up to its
// gain) fails with the reason, and so does a source that built rooms chosen per zone while it
// rendered but gives no renders in the rooms to read them against.
//
// The correlation is read with its uncertainty. Two channels of independent noise correlate 0 in
// truth, but any finite stretch of them reads a little above or below it; a cancellation built
// into a sound reads the same negative value all through it. So the span is cut into
// kCorrelationBlocks blocks, each block's correlation is read, and their spread gives the
// standard error of the block mean; a zone fails only where its correlation lies below 0 by more
// than kCorrelationErrors standard errors. (For blocks of equal loudness the span's correlation
// is the block mean; a loud block weighs more in the span and the error reads it alike.)
//
// The decay is read the same way on both sides: the render's fundamental band and a synthetic
// rendering of the design's lines near the fundamental (DesignedDecays.h) go through the same
// windows, and the slope of the one over the other tells how much faster (or slower) the render
// dies than its table says; beating pairs, courses and detunes rise and fall alike on both.
//
// Shared by the factory keyboard test and factory_sources_bench, which prints the table.
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/kit/EvenedRoom.h"
#include "dsp/sample/SoundSource.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrery::test::factory {

constexpr double kMaxZoneStepDb = 3.0;
constexpr double kMaxBalanceDb = 4.0;
constexpr double kMinCorrelation = 0.0;
constexpr int kCorrelationBlocks = 16;
constexpr double kCorrelationErrors = 2.0;
constexpr double kMinDecayShare = 0.8;
constexpr double kMaxLayerDropDb = 0.5;
constexpr double kMaxAddedSwingDb = 0.5;
constexpr double kMaxRoomBalanceDb = 2.0;
constexpr double kMaxAddedLeanStepDb = 2.0;
constexpr double kMaxShareStepDb = 3.0;
constexpr double kSwingWindowSeconds = 0.1;
constexpr double kSwingHopSeconds = 0.01;
constexpr double kSpanSeconds = 0.5;        // a one-shot's loudest stretch,
constexpr double kSpanGridSeconds = 0.05;   // starting on this grid

struct DecayReading {
    double tableSeconds = 0.0;      // the design's main decay at this root
    double measuredSeconds = 0.0;   // the render's, read against the design (infinity: no fall)
    std::string unreadable;         // why the zone could not be read; empty when it was
    double share() const { return measuredSeconds / tableSeconds; }
};

// What a zone reads over its loop in one room: the left, right, mono and side swings and the
// image swing, the balance (left over right) and correlation, the room's level over the dry
// sound's (its share) and the room's own lean (left over right), dB but the correlation.
struct RoomFigures {
    double leftSwingDb = 0.0, rightSwingDb = 0.0, monoSwingDb = 0.0, sideSwingDb = 0.0, imageSwingDb = 0.0;
    double balanceDb = 0.0, correlation = 1.0, roomOverDryDb = 0.0, roomLeanDb = 0.0;
};

// A zone in a room chosen per zone, read in the room it plays in and in the still room.
struct RoomReading {
    RoomFigures still, played;
    std::string missing;   // why the zone has no still room to be read against; empty when it has
    std::string relaxed;   // the figure the zone's chooser names as relaxed (no blend met all); empty when none
    // Against the zone one root below in the same velocity layer, when that one was read too:
    // the room's lean and share there, in the still room and in the room each plays in.
    bool hasNeighbour = false;
    int neighbourRoot = 0;
    RoomFigures neighbourStill, neighbourPlayed;
};

// Renders a zone of the source (its root and velocity layer, 0 soft or only, 1 hard) in the
// room named, unnormalised; FactoryDef::renderInRoom.
using RoomRenders = std::function<dsp::SampleZone(int root, int layer, dsp::detail::Room room)>;

struct ZoneReading {
    int root = 60;
    int loVel = 0, hiVel = 127;
    bool stereo = false;
    bool looped = false;
    double loudnessDb = 0.0;        // RMS of both channels over the span, dBFS
    double stepDb = 0.0;            // against the zone one root below in the same layer (0 for the first)
    bool hasStep = false;
    double balanceDb = 0.0;         // left over right; 0 for a mono zone
    double correlation = 1.0;       // over the whole span; 1 for a mono zone
    double correlationError = 0.0;  // standard error of the mean of the blocks' correlations
    double swingDb = 0.0;           // short-term level spread over the loop, the largest of left, right, mono (0 for a one-shot)
    std::optional<RoomReading> room;      // for a zone in a room chosen per zone
    double layerStepDb = 0.0;       // against the softer layer's zone at the same root
    bool hasLayerStep = false;
    std::optional<DecayReading> decay;
};

struct SourceReading {
    std::string id;
    bool pannedOnPurpose = false;   // exempt from the stereo checks
    std::vector<ZoneReading> zones; // in the source's order: layer by layer, root by root
    std::size_t heldRooms = 0;      // rooms chosen per zone (HeldRoom) built while the source rendered
    bool readInRooms = false;       // its zones were read against their renders in the still room and in none
};

enum class Check { decay, step, balance, correlation, swing, layer, image, room, side, lean, share };

struct Offence {
    Check check = Check::step;
    int root = 60;
    std::string text;               // the source, the zone and the numbers against the threshold
};

// Reads every zone; with `rooms` (a source whose zones play in a room chosen per zone), also
// each zone's room against the still room and the dry sound it renders. `heldRooms`: how many
// rooms chosen per zone the source's render built (a source that built any must give `rooms`).
SourceReading readSource(std::string_view id, const dsp::SoundSource& source, const RoomRenders& rooms = {},
                         std::size_t heldRooms = 0);

// Renders the source of `def` as the library's loader does (the calling thread and three zone
// workers), noting every room chosen per zone built meanwhile, and reads it with its renders in
// the rooms (FactoryDef::renderInRoom) where it gives them.
SourceReading measureSource(const dsp::detail::FactoryDef& def);

std::vector<Offence> offences(const SourceReading& reading);

// The reading as table rows, one per zone, under a header printed once per call of printHeader.
void printHeader(std::FILE* out);
void printReading(std::FILE* out, const SourceReading& reading);

// The zones read in their room, one row each, every figure in the still room beside the room
// the zone plays in; nothing for a reading without them.
void printRoomHeader(std::FILE* out);
void printRooms(std::FILE* out, const SourceReading& reading);

const char* checkName(Check check);

} // namespace orrery::test::factory
