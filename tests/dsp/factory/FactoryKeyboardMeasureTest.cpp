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

// The offences the measurement found when it was first run over the library, each waiting for
// the change that mends it at its cause. A row fails once its zone no longer offends, so the
// list only shrinks.
struct Pending {
    const char* id;
    Check check;
    int root;
};

const std::vector<Pending> kPending = {
    { "factory:keys/clav", Check::step, 84 },
    { "factory:keys/harpsichord", Check::step, 77 },
    { "factory:keys/harpsichord", Check::step, 85 },
    { "factory:keys/felt_piano", Check::step, 78 },
    { "factory:keys/felt_piano", Check::decay, 78 },
    { "factory:keys/felt_piano", Check::decay, 87 },
    { "factory:keys/felt_piano", Check::decay, 96 },
    { "factory:keys/felt_piano", Check::step, 96 },
    { "factory:plucked/nylon", Check::step, 80 },
    { "factory:plucked/nylon", Check::decay, 80 },
    { "factory:plucked/nylon", Check::step, 88 },
    { "factory:plucked/nylon", Check::decay, 88 },
    { "factory:plucked/steel", Check::step, 88 },
    { "factory:plucked/steel", Check::decay, 88 },
    { "factory:plucked/harp", Check::step, 85 },
    { "factory:plucked/harp", Check::decay, 85 },
    { "factory:plucked/harp", Check::step, 94 },
    { "factory:plucked/harp", Check::decay, 94 },
    { "factory:plucked/koto", Check::step, 83 },
    { "factory:plucked/koto", Check::step, 91 },
    { "factory:plucked/koto", Check::decay, 91 },
    { "factory:plucked/sitar", Check::decay, 40 },
    { "factory:plucked/sitar", Check::decay, 48 },
    { "factory:plucked/sitar", Check::decay, 56 },
    { "factory:plucked/sitar", Check::decay, 64 },
    { "factory:plucked/lyre_harp", Check::decay, 77 },
    { "factory:plucked/lyre_harp", Check::step, 85 },
    { "factory:plucked/lyre_harp", Check::decay, 85 },
    { "factory:plucked/lyre_harp", Check::step, 93 },
    { "factory:plucked/lyre_harp", Check::decay, 93 },
    { "factory:plucked/pizzicato", Check::step, 46 },
    { "factory:plucked/pizzicato", Check::correlation, 46 },
    { "factory:plucked/pizzicato", Check::decay, 86 },
    { "factory:plucked/pizzicato", Check::step, 96 },
    { "factory:plucked/pizzicato", Check::decay, 96 },
    { "factory:plucked/nyckelharpa", Check::decay, 86 },
    { "factory:plucked/banjo", Check::step, 72 },
    { "factory:plucked/dulcimer", Check::step, 66 },
    { "factory:plucked/dulcimer", Check::step, 75 },
    { "factory:plucked/dulcimer", Check::step, 84 },
    { "factory:plucked/dulcimer", Check::decay, 84 },
    { "factory:plucked/dulcimer", Check::step, 93 },
    { "factory:plucked/dulcimer", Check::decay, 93 },
    { "factory:plucked/oud", Check::decay, 79 },
    { "factory:plucked/mandolin", Check::decay, 91 },
    { "factory:plucked/clean_electric", Check::step, 88 },
    { "factory:plucked/clean_electric", Check::decay, 88 },
    { "factory:plucked/zither", Check::decay, 83 },
    { "factory:bowed/cello_sul_tasto", Check::step, 48 },
    { "factory:vocal/whisper", Check::correlation, 60 },
    { "factory:vocal/throat_singer", Check::step, 42 },
    { "factory:winds/pan_pipe", Check::step, 85 },
    { "factory:winds/breath_tone", Check::correlation, 48 },
    { "factory:winds/breath_tone", Check::correlation, 72 },
    { "factory:winds/breath_tone", Check::correlation, 84 },
    { "factory:organ/drawbar", Check::correlation, 96 },
    { "factory:organ/jazz_percussion", Check::correlation, 96 },
    { "factory:organ/rock_drawbar", Check::correlation, 96 },
    { "factory:organ/harmonium", Check::step, 60 },
    { "factory:organ/harmonium", Check::step, 84 },
    { "factory:organ/church_flute", Check::balance, 48 },
    { "factory:organ/combo", Check::step, 72 },
    { "factory:organ/combo", Check::step, 84 },
    { "factory:textures/tonal_sand", Check::correlation, 60 },
    { "factory:textures/tonal_sand", Check::correlation, 84 },
    { "factory:textures/rain_on_metal", Check::correlation, 36 },
    { "factory:textures/rain_on_metal", Check::correlation, 48 },
    { "factory:textures/rain_on_metal", Check::correlation, 72 },
    { "factory:textures/spectral_choir", Check::step, 72 },
    { "factory:textures/spectral_choir", Check::step, 84 },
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
    { "factory:atmos/celestial_bells", Check::step, 76 },
    { "factory:atmos/celestial_bells", Check::balance, 76 },
    { "factory:atmos/celestial_bells", Check::correlation, 76 },
    { "factory:fx/noise_riser", Check::correlation, 60 },
    { "factory:fx/upsweep", Check::balance, 60 },
    { "factory:fx/upsweep", Check::correlation, 60 },
    { "factory:fx/reverse_cymbal", Check::correlation, 60 },
    { "factory:fx/tape_stop", Check::correlation, 60 },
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
