// Every factory source played up and down the keyboard: neighbouring zones of one velocity layer
// within 3 dB of each other, each zone's channels within 4 dB and not in opposite phase, a harder
// layer at least as loud as the softer one at its root, the zones held steady in an evened room
// swinging no more than a still room lets them, and the fundamental of every plucked, struck and
// bowed-then-free note read and dying no faster than 0.8 of its design (KeyboardMeasure.h). One
// test per source; a failure names the zone and its numbers. factory_sources_bench prints the
// whole table. Before them, the measurement itself on small zones made to show each fault.
#include "dsp/factory/FactoryDef.h"
#include "tests/dsp/factory/harness/KeyboardMeasure.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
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

TEST(KeyboardMeasure, ASteadyZoneThatSwingsMoreThanItsStillRoomFails)
{
    // The church flute's root 48 holds within 0.1 dB in a still room: a slow 3 dB tremolo fails it,
    // a steady tone passes.
    auto steady = [](double) { return 0.0; };
    auto tremolo = [](double t) { return 1.5 * std::sin(2.0 * std::numbers::pi * 0.5 * t); };
    EXPECT_FALSE(has(checksFailed("factory:organ/church_flute", { toneZone(48, 2.1, true, steady) }), Check::swing));
    EXPECT_TRUE(has(checksFailed("factory:organ/church_flute", { toneZone(48, 2.1, true, tremolo) }), Check::swing));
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
    const std::string& id = GetParam();
    const dsp::SoundSource source = renderFactorySource(id, 5);
    ASSERT_FALSE(source.zones.empty());
    const SourceReading reading = readSource(id, source);
    for (const Offence& o : offences(reading))
        ADD_FAILURE() << o.text;
}

INSTANTIATE_TEST_SUITE_P(AllSources, FactoryKeyboard, testing::ValuesIn(allSourceIds()), idName);

} // namespace
} // namespace orrery::test::factory
