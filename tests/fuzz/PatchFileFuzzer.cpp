// A patch file's bytes through the patch reader (as PatchIO::loadFromFile reads them after the
// file checks), then applied to a part. The patch read is written as a save writes it: that file
// must be within the reader's cap, read back, and be written again byte for byte the same.
#include "engine/multi/Multi.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/patch/XmlFile.h"
#include "tests/fuzz/FuzzKit.h"

#include <cstdio>
#include <cstdlib>

using namespace orrery;

namespace {

// The patch's file as a save writes it, read back and written again.
void checkWriteBack(const PatchData& patch, Multi& multi)
{
    const juce::String written = PatchIO::toXml(patch, multi)->toString();
    const auto xml = fuzz::readBackOrStop(written, PatchIO::kMaxPatchFileBytes, PatchIO::kPatchTag, "patch file");
    if (PatchIO::toXml(PatchIO::fromXml(*xml, multi), multi)->toString() != written) {
        std::fprintf(stderr, "the patch file written after a read reads back as another patch\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Multi multi;
    juce::String error;
    const auto xml = parseXmlFileData(data, size, error);
    if (xml == nullptr || !hasTag(*xml, PatchIO::kPatchTag))
        return 0;
    PatchIO::ReadReport report;
    const PatchData patch = PatchIO::fromXml(*xml, multi, &report);
    checkWriteBack(patch, multi);
    PatchIO::apply(multi, static_cast<int>(size % kNumParts), patch, SoundLock {});
    // The sources the patch asked for render on the library's threads; libFuzzer's leak check
    // after this input must not look while a render holds its buffers there.
    multi.sourceLibrary->waitForRequests();
    return 0;
}
