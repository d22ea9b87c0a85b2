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
    // The sitar's jawari bridge (its tension) bends every cycle and hands the fundamental's
    // energy to the upper partials, which the loss filter takes: the fundamental falls in 0.72 to
    // 0.78 of the strings' table decay below root 72. A design question, not a string fault.
    { "factory:plucked/sitar", Check::decay, 40 },
    { "factory:plucked/sitar", Check::decay, 48 },
    { "factory:plucked/sitar", Check::decay, 56 },
    { "factory:plucked/sitar", Check::decay, 64 },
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
