/*
 * Checks which zone findZone picks for a note, a velocity and a key offset. Each test fills a
 * SoundSource with zones that differ in root, key range or velocity range, then compares the
 * returned pointer with the address of an element of that vector. The zones must therefore stay
 * where they are between the assignment and the check.
 */
#include "dsp/sample/SoundSource.h"

#include <gtest/gtest.h>

#include <iterator>

namespace orrery::dsp {
namespace {

// The 16 samples are silent because these tests depend only on the mapping fields; without
// velocity bounds a zone covers 0 to 127.
SampleZone zone(int root, int loKey, int hiKey, int loVel = 0, int hiVel = 127)
{
    SampleZone z;
    z.left.assign(16, 0.0f);
    z.rootNote = root;
    z.loKey = loKey;
    z.hiKey = hiKey;
    z.loVel = loVel;
    z.hiVel = hiVel;
    return z;
}

TEST(SoundSource, NoZonesYieldsNull)
{
    SoundSource s;
    EXPECT_EQ(s.findZone(60, 100, 0), nullptr);
}

struct ZoneCase {
    const char* what;
    int note, velocity, keyOffset;
    int expectIndex;
};

TEST(SoundSource, VelocityLayersPickTheNearestLayer)
{
    SoundSource s;
    s.zones = { zone(60, 0, 127, 0, 89), zone(60, 0, 127, 90, 127) };
    constexpr ZoneCase kCases[] = {
        { "inside the hard layer", 60, 100, 0, 1 },
        { "inside the soft layer", 60, 50, 0, 0 },
        { "above 127 clamps into the hard layer", 60, 200, 0, 1 },
        { "below 0 clamps into the soft layer", 60, -5, 0, 0 },
    };
    for (const ZoneCase& c : kCases)
        EXPECT_EQ(s.findZone(c.note, c.velocity, c.keyOffset), &s.zones[static_cast<std::size_t>(c.expectIndex)])
            << c.what;

    SoundSource hardOnly;
    hardOnly.zones = { zone(60, 0, 127, 100, 127) };
    EXPECT_EQ(hardOnly.findZone(60, 20, 0), &hardOnly.zones[0]) << "a velocity outside every layer still plays";
}

TEST(SoundSource, KeyRangesRootsAndTimbreShift)
{
    SoundSource s;
    // Both roots lie 12 keys from note 60, so the first case reaches index 1 only through the key
    // range; a choice by root alone would tie.
    s.zones = { zone(48, 0, 59), zone(72, 60, 127) };
    constexpr ZoneCase kCases[] = {
        { "note 60 lies in the upper range", 60, 100, 0, 1 },
        { "a timbre shift of -1 chooses from key 59", 60, 100, -1, 0 },
        { "note 200 clamps to 127", 200, 100, 0, 1 },
        { "a huge negative offset clamps to key 0", 60, 100, -2000000000, 0 },
    };
    for (const ZoneCase& c : kCases)
        EXPECT_EQ(s.findZone(c.note, c.velocity, c.keyOffset), &s.zones[static_cast<std::size_t>(c.expectIndex)])
            << c.what;
}

TEST(SoundSource, TiesGoToTheEarlierZoneAndOutsideKeysToTheNearestRoot)
{
    SoundSource same;
    // Key 60 is inside both ranges and 2 keys from either root, so only the order in the vector
    // decides.
    same.zones = { zone(58, 0, 127), zone(62, 0, 127) };
    EXPECT_EQ(same.findZone(60, 100, 0), &same.zones[0]);

    // Key 20 is outside both ranges: the nearest root wins, however far its range lies.
    SoundSource outside;
    outside.zones = { zone(100, 90, 127), zone(30, 60, 70), zone(96, 80, 89) };
    EXPECT_EQ(outside.findZone(20, 100, 0), &outside.zones[1]);
    // An in-range zone beats a nearer root outside its range.
    SoundSource inRange;
    // Root 61 is 1 key away and root 90 is 30 away, yet only 50 to 70 contains key 60.
    inRange.zones = { zone(61, 0, 10), zone(90, 50, 70) };
    EXPECT_EQ(inRange.findZone(60, 100, 0), &inRange.zones[1]);
}

TEST(SoundSource, ExtremeZoneFieldsDoNotOverflow)
{
    SoundSource s;
    // The lowest int is written as a subtraction because 2147483648 does not fit an int. Its
    // distance to key 60 does not fit either, and either zone is accepted as the result.
    s.zones = { zone(-2147483647 - 1, 0, 127, 2147483647, 2147483647), zone(2147483647, 0, 127, -2147483647 - 1, -2147483647 - 1) };
    EXPECT_NE(s.findZone(60, 64, 0), nullptr);
}

} // namespace
} // namespace orrery::dsp
