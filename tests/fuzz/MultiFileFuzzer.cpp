// A multi file's bytes through the multi reader (as PatchIO::loadMultiFromFile reads them after
// the file checks), into the engine and the part records.
#include "engine/multi/Multi.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/patch/XmlFile.h"
#include "tests/fuzz/FuzzKit.h"

#include <array>

using namespace orrery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Multi multi;
    static std::array<PatchData, kNumParts> records;
    juce::String error;
    const auto xml = parseXmlFileData(data, size, error);
    if (xml == nullptr || !hasTag(*xml, PatchIO::kMultiTag))
        return 0;
    PatchIO::ReadReport report;
    PatchIO::multiFromXml(multi, *xml, records, &report);
    return 0;
}
