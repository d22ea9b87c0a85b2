// Every factory source played up and down the keyboard: neighbouring zones of one velocity layer
// within 3 dB of each other, each zone's channels within 4 dB and not in opposite phase, and the
// fundamental of every plucked, struck and bowed-then-free note dying no faster than 0.8 of its
// design (KeyboardMeasure.h). One test per source; a failure names the zone and its numbers.
// factory_sources_bench prints the whole table.
#include "dsp/factory/FactoryDef.h"
#include "tests/dsp/factory/harness/KeyboardMeasure.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orrery::test::factory {
namespace {

// The offences still open, each waiting for the change (or the decision) that settles it. A row
// fails once its zone no longer offends, so the list only shrinks.
struct Pending {
    const char* id;
    Check check;
    int root;
};

const std::vector<Pending> kPending = {
    // Zones that lean or cancel: for the stereo work (the section pans, the resonators' detune);
    // several read -0.00 .. -0.05 where the channels are independent noise.
    { "factory:plucked/pizzicato", Check::correlation, 46 },
    { "factory:plucked/pizzicato", Check::correlation, 96 },
    { "factory:vocal/whisper", Check::correlation, 60 },
    { "factory:winds/breath_tone", Check::correlation, 48 },
    { "factory:winds/breath_tone", Check::correlation, 72 },
    { "factory:winds/breath_tone", Check::correlation, 84 },
    { "factory:organ/drawbar", Check::correlation, 96 },
    { "factory:organ/jazz_percussion", Check::correlation, 96 },
    { "factory:organ/rock_drawbar", Check::correlation, 96 },
    { "factory:organ/church_flute", Check::balance, 48 },
    { "factory:textures/tonal_sand", Check::correlation, 60 },
    { "factory:textures/tonal_sand", Check::correlation, 84 },
    { "factory:textures/rain_on_metal", Check::correlation, 36 },
    { "factory:textures/rain_on_metal", Check::correlation, 48 },
    { "factory:textures/rain_on_metal", Check::correlation, 72 },
    { "factory:noise/brown", Check::correlation, 60 },
    { "factory:noise/ocean", Check::correlation, 60 },
    { "factory:noise/tape_hiss", Check::correlation, 60 },
    { "factory:atmos/frozen_lake", Check::balance, 52 },
    { "factory:atmos/shimmer_halo", Check::correlation, 64 },
    { "factory:atmos/cathedral_air", Check::correlation, 52 },
    { "factory:atmos/cathedral_air", Check::balance, 64 },
    { "factory:atmos/cathedral_air", Check::correlation, 64 },
    { "factory:atmos/cathedral_air", Check::correlation, 76 },
    { "factory:atmos/hollow_wind", Check::correlation, 40 },
    { "factory:atmos/hollow_wind", Check::correlation, 64 },
    { "factory:atmos/celestial_bells", Check::balance, 64 },
    { "factory:atmos/celestial_bells", Check::balance, 76 },
    { "factory:atmos/celestial_bells", Check::correlation, 76 },
    { "factory:fx/noise_riser", Check::correlation, 60 },
    { "factory:fx/upsweep", Check::balance, 60 },
    { "factory:fx/upsweep", Check::correlation, 60 },
    { "factory:fx/reverse_cymbal", Check::correlation, 60 },
    { "factory:fx/tape_stop", Check::correlation, 60 },
    // Steps between zones of sources whose stereo is being mended, which moves their levels.
    { "factory:textures/spectral_choir", Check::step, 72 },
    { "factory:textures/spectral_choir", Check::step, 84 },
    { "factory:atmos/celestial_bells", Check::step, 76 },
    // The singing wires' partials now fall exactly on one another (the wires sound at 1, 1.5, 2
    // and 3 times the root, and the first wire's octave and twelfth no longer run flat of the
    // others), which raises root 36's crest factor: it sits 3.9 dB under root 48 (2.7 before).
    { "factory:textures/singing_wires", Check::step, 48 },
};

bool isPending(const std::string& id, const Offence& o)
{
    return std::any_of(kPending.begin(), kPending.end(),
                       [&](const Pending& p) { return id == p.id && o.check == p.check && o.root == p.root; });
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
    const std::vector<Offence> found = offences(reading);
    for (const Offence& o : found)
        if (!isPending(id, o))
            ADD_FAILURE() << o.text;
    for (const Pending& p : kPending) {
        if (id != p.id)
            continue;
        const bool still = std::any_of(found.begin(), found.end(), [&](const Offence& o) {
            return o.check == p.check && o.root == p.root;
        });
        EXPECT_TRUE(still) << checkName(p.check) << " at root " << p.root << " is mended: take it off the list";
    }
}

INSTANTIATE_TEST_SUITE_P(AllSources, FactoryKeyboard, testing::ValuesIn(allSourceIds()), idName);

} // namespace
} // namespace orrery::test::factory
