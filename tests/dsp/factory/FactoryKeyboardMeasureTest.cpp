// Every factory source played up and down the keyboard: neighbouring zones of one velocity layer
// within 3 dB of each other, each zone's channels within 4 dB and not in opposite phase, and the
// fundamental of every plucked, struck and bowed-then-free note dying no faster than 0.8 of its
// design (KeyboardMeasure.h). One test per source; a failure names the zone and its numbers.
// factory_sources_bench prints the whole table.
#include "dsp/factory/FactoryDef.h"
#include "tests/dsp/factory/harness/KeyboardMeasure.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace orrery::test::factory {
namespace {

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
