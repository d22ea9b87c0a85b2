// A multi file's bytes through the multi reader (as PatchIO::loadMultiFromFile reads them after
// the file checks), into the engine and the part records. The multi is then written as a save
// writes it: that file must be within the reader's cap, read back into a new multi, and be written
// again byte for byte the same.
#include "engine/multi/Multi.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/patch/XmlFile.h"
#include "tests/fuzz/FuzzKit.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace orrery;

namespace {

// The multi's file as a save writes it, read back into a new multi and new records (where nothing
// of the ones that wrote it can stand in for what the reader dropped) and written again.
void checkWriteBack(Multi& multi, const std::array<PatchData, kNumParts>& records)
{
    const juce::String written = PatchIO::multiToXml(multi, records)->toString();
    const auto xml = fuzz::readBackOrStop(written, PatchIO::kMaxMultiFileBytes, PatchIO::kMultiTag, "multi file");
    const auto fresh = std::make_unique<Multi>();
    const auto freshRecords = std::make_unique<std::array<PatchData, kNumParts>>();
    PatchIO::multiFromXml(*fresh, *xml, *freshRecords);
    if (PatchIO::multiToXml(*fresh, *freshRecords)->toString() != written) {
        std::fprintf(stderr, "the multi file written after a read reads back as another multi\n");
        std::abort();
    }
}

} // namespace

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
    checkWriteBack(multi, records);
    // No render of a source the multi asked for is half done when libFuzzer's leak check looks.
    multi.sourceLibrary->waitForRequests();
    return 0;
}
