// Every factory patch, and multis and states made of them, as our writers write them: the XML
// reader builds exactly the tree the framework's own parser builds from that text, so every file
// and state of these reads as it always has.
#include "engine/library/PatchLibrary.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/patch/PluginState.h"
#include "tests/factory/FactoryTestKit.h"
#include "tests/support/XmlTrees.h"

#include <gtest/gtest.h>

namespace orrery::test {
namespace {

TEST(FactoryPatchFiles, EveryFactoryPatchReadsAsTheFrameworkReadsIt)
{
    FactoryFixture& f = FactoryFixture::get();
    const PatchLibrary& library = *f.processor->library;
    ASSERT_EQ(f.total, library.size());
    for (int i = 0; i < f.total; ++i) {
        SCOPED_TRACE(library[i].name);
        expectFrameworkTree(*PatchIO::toXml(library[i], f.processor->multi));
    }
}

TEST(FactoryPatchFiles, MultisAndStatesOfFactoryPatchesReadAsTheFrameworkReadsThem)
{
    FactoryFixture& f = FactoryFixture::get();
    OrreryProcessor& p = *f.processor;
    for (int first = 0; first < f.total; first += kNumParts) {
        for (int part = 0; part < kNumParts; ++part)
            p.loadPatch(part, (first + part * 37) % f.total);
        expectFrameworkTree(*PatchIO::multiToXml(p.multi, p.partRecords));
        if (first % (8 * kNumParts) == 0)
            expectFrameworkTree(*PluginState::toXml(p));
    }
}

} // namespace
} // namespace orrery::test
