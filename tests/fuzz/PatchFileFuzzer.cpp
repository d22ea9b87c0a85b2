// A patch file's bytes through the patch reader (as PatchIO::loadFromFile reads them after the
// file checks), then applied to a part.
#include "engine/multi/Multi.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/patch/XmlFile.h"
#include "tests/fuzz/FuzzKit.h"

using namespace orrery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Multi multi;
    juce::String error;
    const auto xml = parseXmlFileData(data, size, error);
    if (xml == nullptr || !hasTag(*xml, PatchIO::kPatchTag))
        return 0;
    PatchIO::ReadReport report;
    const PatchData patch = PatchIO::fromXml(*xml, multi, &report);
    PatchIO::apply(multi, static_cast<int>(size % kNumParts), patch, SoundLock {});
    return 0;
}
