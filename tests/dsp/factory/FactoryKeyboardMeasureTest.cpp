// Every factory source played up and down the keyboard: neighbouring zones of one velocity layer
// within 3 dB of each other, each zone's channels within 4 dB and not in opposite phase, a harder
// layer at least as loud as the softer one at its root, every zone in a room chosen per zone as
// steady in each channel, in mono, in its side signal and in its image as the still room it
// renders (plus 0.5 dB) and within 2 dB of balance, its room's share within 3 dB of the zone
// below and its room's lean stepping no more than the still room's + 2 dB, and the fundamental
// of every plucked, struck and bowed-then-free note read and dying no faster than 0.8 of its
// design (KeyboardMeasure.h). One test per source; a failure names the zone and its numbers.
// factory_sources_bench prints the whole table. Before them, the measurement itself on small
// zones made to show each fault.
#include "dsp/factory/FactoryDef.h"
#include "tests/dsp/factory/harness/KeyboardMeasure.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;

// A mono zone of `seconds` holding a sine at the root's frequency, its level in dB per sample
// given by `levelDb(t)`, looped over all but its first 0.1 s when `looped`.
SampleZone toneZone(int root, double seconds, bool looped, double (*levelDb)(double t), int loVel = 0, int hiVel = 127)
{
    SampleZone z;
    z.rootNote = root;
    z.loVel = loVel;
    z.hiVel = hiVel;
    const auto n = static_cast<std::size_t>(seconds * 48000.0);
    const double hz = 440.0 * std::exp2((root - 69) / 12.0);
    z.left.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 48000.0;
        z.left[i] = static_cast<float>(0.5 * std::pow(10.0, levelDb(t) / 20.0) * std::sin(2.0 * std::numbers::pi * hz * t));
    }
    if (looped) {
        z.loop = true;
        z.loopStart = 4800;
        z.loopEnd = static_cast<std::int64_t>(n);
    }
    return z;
}

std::vector<Check> checksFailed(std::string_view id, std::vector<SampleZone> zones)
{
    dsp::SoundSource s;
    s.id = std::string(id);
    s.zones = std::move(zones);
    std::vector<Check> failed;
    for (const Offence& o : offences(readSource(id, s)))
        failed.push_back(o.check);
    return failed;
}

bool has(const std::vector<Check>& failed, Check c) { return std::find(failed.begin(), failed.end(), c) != failed.end(); }

TEST(KeyboardMeasure, ADesignedZoneTooShortToReadFailsWithTheReason)
{
    // The nylon's root 40 rings 4.5 s by design; 0.3 s of it cannot show that.
    dsp::SoundSource s;
    s.id = "factory:plucked/nylon";
    s.zones.push_back(toneZone(40, 0.3, false, [](double t) { return -20.0 * t; }));
    const std::vector<Offence> found = offences(readSource(s.id, s));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].check, Check::decay);
    EXPECT_NE(found[0].text.find("cannot be read"), std::string::npos) << found[0].text;
    EXPECT_NE(found[0].text.find("0.30 s long"), std::string::npos) << found[0].text;
}

TEST(KeyboardMeasure, AOneShotIsReadWhereItsEnergyIs)
{
    // A riser: near silence for its first second, then a loud second. Its level is the loud part's.
    const SampleZone riser = toneZone(60, 2.0, false, [](double t) { return t < 1.0 ? -70.0 : 0.0; });
    dsp::SoundSource s;
    s.id = "factory:test/riser";
    s.zones.push_back(riser);
    EXPECT_NEAR(readSource(s.id, s).zones[0].loudnessDb, 20.0 * std::log10(0.5 / std::sqrt(2.0)), 0.1);
}

TEST(KeyboardMeasure, AHarderLayerQuieterThanTheSofterOneFails)
{
    auto level = [](double) { return 0.0; };
    auto quieter = [](double) { return -2.0; };
    auto louder = [](double) { return 2.0; };
    EXPECT_TRUE(has(checksFailed("factory:test/layers", { toneZone(60, 1.0, false, level, 0, 89),
                                                          toneZone(60, 1.0, false, quieter, 90, 127) }),
                    Check::layer));
    EXPECT_FALSE(has(checksFailed("factory:test/layers", { toneZone(60, 1.0, false, level, 0, 89),
                                                           toneZone(60, 1.0, false, louder, 90, 127) }),
                     Check::layer));
}

double steady(double) { return 0.0; }
double swellUp(double t) { return 1.5 * std::sin(2.0 * std::numbers::pi * 2.0 * t); }
double swellDown(double t) { return -1.5 * std::sin(2.0 * std::numbers::pi * 2.0 * t); }

// A stereo loop of 1.2 s (the last 1.1 s looped) at `root`: the dry sound, a 220 Hz tone at 0.3
// in both channels, its level in dB given by `dryDb`, plus a room answering at 330 Hz with
// roomLeft and roomRight times 0.15 in each channel (opposite signs put it in the side signal
// alone), its level given by `roomDb`; then each channel's level given by its own function.
struct Held {
    int root = 57;
    double roomLeft = 1.0, roomRight = 1.0;
    double (*dryDb)(double t) = steady;
    double (*roomDb)(double t) = steady;
    double (*leftDb)(double t) = steady;
    double (*rightDb)(double t) = steady;
};

SampleZone heldZone(const Held& h)
{
    SampleZone z;
    z.rootNote = h.root;
    const std::size_t n = 57600;
    z.left.resize(n);
    z.right.resize(n);
    auto gain = [](double levelDb) { return std::pow(10.0, levelDb / 20.0); };
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 48000.0;
        const double dry = gain(h.dryDb(t)) * 0.3 * std::sin(2.0 * std::numbers::pi * 220.0 * t);
        const double room = gain(h.roomDb(t)) * 0.15 * std::sin(2.0 * std::numbers::pi * 330.0 * t);
        z.left[i] = static_cast<float>(gain(h.leftDb(t)) * (dry + h.roomLeft * room));
        z.right[i] = static_cast<float>(gain(h.rightDb(t)) * (dry + h.roomRight * room));
    }
    z.loop = true;
    z.loopStart = 4800;
    z.loopEnd = static_cast<std::int64_t>(n);
    return z;
}

// A zone in a room chosen per zone: what it plays and its render in the still room (an empty
// one: none to read it against); its render with no room is its dry sound.
struct HeldRenders {
    SampleZone played, still;
};

// The offences of a source whose zones play in a room chosen per zone, one zone per root.
std::vector<Offence> roomOffences(const std::vector<HeldRenders>& zones, std::string* text = nullptr)
{
    dsp::SoundSource s;
    s.id = "factory:test/held";
    for (const HeldRenders& z : zones)
        s.zones.push_back(z.played);
    const RoomRenders rooms = [&](int root, int, dsp::detail::Room room) {
        for (const HeldRenders& z : zones) {
            if (z.played.rootNote != root)
                continue;
            switch (room) {
            case dsp::detail::Room::chosen: return z.played;
            case dsp::detail::Room::still: return z.still;
            case dsp::detail::Room::none: return heldZone({ .root = root, .roomLeft = 0.0, .roomRight = 0.0 });
            }
        }
        return SampleZone {};
    };
    std::vector<Offence> found = offences(readSource(s.id, s, rooms));
    if (text)
        for (const Offence& o : found)
            *text += o.text + "\n";
    return found;
}

std::vector<Offence> roomOffences(const SampleZone& played, const SampleZone& still, std::string* text = nullptr)
{
    return roomOffences({ { played, still } }, text);
}

std::vector<Check> checksOf(const std::vector<Offence>& found)
{
    std::vector<Check> c;
    for (const Offence& o : found)
        c.push_back(o.check);
    return c;
}

TEST(KeyboardMeasure, AZoneInItsRoomIsReadAgainstTheStillRoomItRenders)
{
    const SampleZone still = heldZone({});
    std::string text;
    EXPECT_TRUE(roomOffences(still, still, &text).empty()) << text;

    // The left swelling 3 dB where the still room holds: the left, the mono sum and the image
    // wander. The channels swelling in turn hold the mono sum but not the image.
    const std::vector<Check> swelling = checksOf(roomOffences(heldZone({ .leftDb = swellUp }), still));
    EXPECT_TRUE(has(swelling, Check::swing));
    EXPECT_TRUE(has(swelling, Check::image));
    const std::vector<Check> turning = checksOf(roomOffences(heldZone({ .leftDb = swellUp, .rightDb = swellDown }), still));
    EXPECT_TRUE(has(turning, Check::image));

    // A room in the side signal alone swelling 3 dB, where the still room's dry sound swells
    // instead: each channel, the mono sum and the image hold within the still room's, the width
    // pulses.
    text.clear();
    const std::vector<Offence> pulsing = roomOffences(heldZone({ .roomLeft = 1.0, .roomRight = -1.0, .roomDb = swellUp }),
                                                      heldZone({ .roomLeft = 1.0, .roomRight = -1.0, .dryDb = swellUp }), &text);
    EXPECT_EQ(checksOf(pulsing), std::vector<Check> { Check::side }) << text;

    // Channels 2.5 dB apart: within what any zone may lean, but not a zone in its room.
    EXPECT_TRUE(has(checksOf(roomOffences(heldZone({ .rightDb = [](double) { return -2.5; } }), still)), Check::balance));
}

TEST(KeyboardMeasure, ARoomThatJumpsBetweenNeighbouringZonesFails)
{
    // The room's own lean, +3.1 dB at one root and -3.1 dB at the next: a 6.2 dB step where the
    // still room holds, or where it steps as far itself.
    const Held leftward { .roomLeft = 1.0, .roomRight = 0.7 }, rightward { .roomLeft = 0.7, .roomRight = 1.0 };
    auto at = [](Held h, int root) {
        h.root = root;
        return heldZone(h);
    };
    std::string text;
    const std::vector<Offence> flipping = roomOffences({ { at(leftward, 57), at({}, 57) }, { at(rightward, 69), at({}, 69) } }, &text);
    EXPECT_EQ(checksOf(flipping), std::vector<Check> { Check::lean }) << text;
    ASSERT_FALSE(flipping.empty());
    EXPECT_EQ(flipping[0].root, 69);
    text.clear();
    EXPECT_TRUE(roomOffences({ { at(leftward, 57), at(leftward, 57) }, { at(rightward, 69), at(rightward, 69) } }, &text).empty())
        << text;

    // The room's share: -6.0 dB against the dry sound at one root, 4.4 dB less at the next, where
    // the still room holds; 2.5 dB less passes.
    text.clear();
    const std::vector<Offence> drier = roomOffences(
        { { at({}, 57), at({}, 57) }, { at({ .roomLeft = 0.6, .roomRight = 0.6 }, 69), at({}, 69) } }, &text);
    EXPECT_EQ(checksOf(drier), std::vector<Check> { Check::share }) << text;
    text.clear();
    EXPECT_TRUE(roomOffences({ { at({}, 57), at({}, 57) }, { at({ .roomLeft = 0.75, .roomRight = 0.75 }, 69), at({}, 69) } },
                             &text)
                    .empty())
        << text;
}

TEST(KeyboardMeasure, AZoneInItsRoomWithNoStillRoomToReadItAgainstFailsWithTheReason)
{
    const SampleZone played = heldZone({});
    SampleZone shorter = played;
    shorter.loopEnd -= 480;
    for (const auto& [still, reason] : { std::pair { SampleZone {}, "the still room: no render" },
                                         std::pair { shorter, "the still room: a render looped" } }) {
        const std::vector<Offence> found = roomOffences(played, still);
        ASSERT_EQ(found.size(), 1u) << reason;
        EXPECT_EQ(found[0].check, Check::room);
        EXPECT_NE(found[0].text.find(reason), std::string::npos) << found[0].text;
    }
}

TEST(KeyboardMeasure, ASourceThatPlaysARoomChosenPerZoneWithoutRendersInTheRoomsFailsWithTheReason)
{
    // Frozen Lake as if registered without its renders in the still room and in none.
    dsp::detail::FactoryDef def = *findFactoryDef("factory:atmos/frozen_lake");
    def.renderInRoom = nullptr;
    const SourceReading reading = measureSource(def);
    const std::vector<Offence> found = offences(reading);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].check, Check::room);
    EXPECT_NE(found[0].text.find("plays 4 zones in a room chosen per zone"), std::string::npos) << found[0].text;
}

std::vector<std::string> allSourceIds()
{
    std::vector<std::string> ids;
    for (const dsp::detail::FactoryDef& d : dsp::detail::makeFactoryDefs())
        ids.push_back(d.id);
    return ids;
}

std::string idName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param.substr(info.param.find(':') + 1);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class FactoryKeyboard : public testing::TestWithParam<std::string> {};

TEST_P(FactoryKeyboard, StaysEvenAndRingsItsDesignedTime)
{
    const SourceReading reading = measureSource(*findFactoryDef(GetParam()));
    ASSERT_FALSE(reading.zones.empty());
    for (const Offence& o : offences(reading))
        ADD_FAILURE() << o.text;
}

INSTANTIATE_TEST_SUITE_P(AllSources, FactoryKeyboard, testing::ValuesIn(allSourceIds()), idName);

} // namespace
} // namespace orrery::test::factory
