// A patch file's bytes through the patch reader (as PatchIO::loadFromFile reads them after the
// file checks), then applied to a part. The patch read is written as a save writes it: that file
// must be within the reader's cap, read back, and be written again byte for byte the same. What
// the terminal would be told of the file (the library's line for a user patch it cannot read,
// naming the file, here by the input's first bytes, with the reader's words; and the bytes
// themselves as a line) must reach it with no control character and no byte of invalid UTF-8.
#include "engine/multi/Multi.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/patch/XmlFile.h"
#include "engine/terminal/StderrLine.h"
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

// Stops the run unless `shown` is one line as the terminal must be shown it: its '\n' last and
// nowhere else (but first, on a line of its own), within what a pipe takes whole, valid UTF-8 with
// no C0, DEL or C1 control.
void checkShown(const char* shown, std::size_t size, bool ownLine)
{
    const auto* s = reinterpret_cast<const unsigned char*>(shown);
    const char* fault = nullptr;
    if (size < (ownLine ? 2u : 1u) || size > kMaxStderrLineBytes || s[size - 1] != '\n' || (ownLine && s[0] != '\n'))
        fault = "not one line within a pipe's whole write";
    for (std::size_t i = ownLine ? 1 : 0; fault == nullptr && i + 1 < size;) {
        const unsigned c = s[i];
        std::size_t length = c < 0x80 ? 1 : c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        if (length == 0 || i + length > size - 1) {
            fault = "a byte of no valid UTF-8";
            break;
        }
        std::uint32_t point = length == 1 ? c : c & (0x7fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xc0) != 0x80)
                fault = "a byte of no valid UTF-8";
            point = (point << 6) | (s[i + k] & 0x3fu);
        }
        constexpr std::uint32_t kLeast[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (fault == nullptr && (point < kLeast[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)))
            fault = "a byte of no valid UTF-8";
        if (fault == nullptr && (point < 0x20 || (point >= 0x7f && point < 0xa0)))
            fault = "a control character";
        i += length;
    }
    if (fault != nullptr) {
        std::fprintf(stderr, "the terminal is shown %s: ", fault);
        for (std::size_t i = 0; i < size; ++i)
            std::fprintf(stderr, "%02x", s[i]);
        std::fprintf(stderr, "\n");
        std::abort();
    }
}

void checkTold(const std::string& line)
{
    char shown[kMaxStderrLineBytes];
    for (const bool ownLine : { false, true })
        checkShown(shown, shownOnStderr(line.data(), line.size(), ownLine, shown), ownLine);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Multi multi;
    juce::String error;
    const auto xml = parseXmlFileData(data, size, error);
    // A file's name is any bytes but '/' and NUL, up to 255 of them.
    std::string name;
    for (std::size_t i = 0; i < size && i < 255 && data[i] != '/' && data[i] != 0; ++i)
        name += static_cast<char>(data[i]);
    checkTold("Tessella: \"" + name + ".orrpatch\" cannot be read: " + error.toStdString());
    checkTold(std::string(reinterpret_cast<const char*>(data), size));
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
