#include "tests/fx/FxUnitProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orrery::test {
namespace {

// A tone control swept from one end to the other, measured with a quiet sine (the stages stay
// nearly linear, so the difference is the control's filter): the change in dB at a frequency
// where the control acts and at one where it should not.
struct ToneCase {
    const char* id;
    std::vector<ParamSetting> base;
    const char* knob;
    float low, high;
    double actsAtHz;
    double minDb, maxDb;
    double quietAtHz;
};

constexpr double kQuiet = 0.001;

double sweepDb(const ToneCase& c, double hz)
{
    std::vector<ParamSetting> low = c.base, high = c.base;
    low.push_back({ c.knob, c.low });
    high.push_back({ c.knob, c.high });
    return sineResponseDb(c.id, high, hz, kQuiet) - sineResponseDb(c.id, low, hz, kQuiet);
}

TEST(AmpUnits, ToneControlsMoveTheSpectrumWhereTheyAct)
{
    const std::vector<ParamSetting> cleanGuitar = { { "Model", 0 }, { "Gain", 0 }, { "Cab", 0 } };
    const std::vector<ParamSetting> leadGuitar = { { "Model", 3 }, { "Gain", 50 }, { "Cab", 0 } };
    const std::vector<ParamSetting> cleanBass = { { "Gain", 0 }, { "Cab", 0 } };
    const std::vector<ParamSetting> organ = { { "Drive", 0 } };
    const ToneCase cases[] = {
        // Shelves and bells of +-12 dB: the full sweep approaches 24 dB where they act.
        { "guitar_amp", cleanGuitar, "Bass", 0, 100, 50.0, 18.0, 24.5, 3000.0 },
        { "guitar_amp", leadGuitar, "Bass", 0, 100, 50.0, 18.0, 24.5, 3000.0 },
        { "guitar_amp", cleanGuitar, "Mid", 0, 100, 420.0, 23.0, 25.0, 8000.0 },   // the Clean model's mid
        { "guitar_amp", cleanGuitar, "Treble", 0, 100, 8000.0, 20.0, 24.5, 100.0 },
        { "guitar_amp", cleanGuitar, "Presence", 0, 100, 12000.0, 9.0, 10.5, 200.0 }, // -2 to +8 dB
        { "bass_amp", cleanBass, "Bass", 0, 100, 50.0, 14.0, 24.5, 1000.0 },
        { "bass_amp", cleanBass, "Mid", 0, 100, 600.0, 23.0, 25.0, 8000.0 },          // at "Mid Freq" 600
        { "bass_amp", cleanBass, "Treble", 0, 100, 8000.0, 20.0, 24.5, 100.0 },
        { "organ_amp", organ, "Tone", 0, 100, 8000.0, 20.0, 40.0, 200.0 }, // low-pass opens, shelf rises
        { "organ_amp", organ, "Body", 0, 100, 200.0, 6.0, 12.0, 3000.0 },
    };
    for (const ToneCase& c : cases) {
        const std::string what = std::string(c.id) + " " + c.knob;
        const double acts = sweepDb(c, c.actsAtHz);
        EXPECT_GE(acts, c.minDb) << what;
        EXPECT_LE(acts, c.maxDb) << what;
        EXPECT_NEAR(sweepDb(c, c.quietAtHz), 0.0, 0.6) << what << " away from its band";
    }
}

// "Mid Freq" moves the bass amp's mid bell: with the mid fully up, moving it from 300 Hz to
// 2 kHz lifts 2 kHz and drops 300 Hz.
TEST(BassAmp, MidFrequencyMovesTheBell)
{
    const ToneCase sweep { "bass_amp", { { "Gain", 0 }, { "Cab", 0 }, { "Mid", 100 } }, "Mid Freq", 300, 2000, 0, 0, 0, 0 };
    EXPECT_GT(sweepDb(sweep, 2000.0), 9.0);
    EXPECT_LT(sweepDb(sweep, 300.0), -6.0);
}

// The cabinets are speaker-like: a 4x12 keeps the midrange within a few dB and falls steeply
// above 5 kHz; "Off" is flat.
TEST(GuitarAmp, CabinetRollsOffTheTop)
{
    const ToneCase cab { "guitar_amp", { { "Model", 0 }, { "Gain", 0 } }, "Cab", 0, 3, 0, 0, 0, 0 };
    EXPECT_NEAR(sweepDb(cab, 1000.0), 0.0, 3.0);
    EXPECT_LT(sweepDb(cab, 12000.0), -30.0);
}

// The stage normalisation holds the level after the organ stage roughly constant while the
// drive gain spans 32 dB (1.2 to 48).
TEST(OrganAmp, DriveChangesCharacterMoreThanLevel)
{
    const double quietest = sineResponseDb("organ_amp", { { "Drive", 0 } }, 1000.0, 0.25);
    const double loudest = sineResponseDb("organ_amp", { { "Drive", 100 } }, 1000.0, 0.25);
    EXPECT_LT(std::fabs(loudest - quietest), 6.0);
}

TEST(AmpUnits, SilenceInGivesSilenceOut)
{
    for (const char* id : { "guitar_amp", "bass_amp", "organ_amp" })
        for (float model : { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f }) {
            auto unit = makeFxUnit(id, { { id[0] == 'o' ? "Type" : "Model", model } });
            ASSERT_NE(unit, nullptr) << id;
            StereoSignal s(4096);
            processSignal(*unit, s);
            EXPECT_EQ(rmsOf(s.left, 0, 4096) + rmsOf(s.right, 0, 4096), 0.0) << id << " model " << model;
        }
}

} // namespace
} // namespace orrery::test
