// An ARP pattern file read by the ARP page's reader into the edited part; the pattern read, written
// as the page's save writes it, must be within the reader's cap and read back the same into a new
// instrument made for each input: written again, it is the same document, every value to the
// decimals the file keeps. (A part that already held a value the reader drops would hide it.)
#include "engine/patch/XmlFile.h"
#include "engine/processor/EditorPort.h"
#include "engine/processor/OrreryProcessor.h"
#include "tests/fuzz/FuzzKit.h"
#include "ui/context/UiContext.h"
#include "ui/pages/arp/ArpIO.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace orrery;

namespace {

void stop(const char* why, const juce::String& first, const juce::String& second)
{
    std::fprintf(stderr, "%s\n--- written after the read:\n%s\n--- written after reading that back:\n%s\n", why,
                 first.toRawUTF8(), second.toRawUTF8());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    OrreryProcessor& processor = fuzz::preparedProcessor<OrreryProcessor>(512);
    static EditorPort port(processor);
    static ui::UiContext ctx;
    ctx.port = &port;
    const int part = static_cast<int>(size % kNumParts);
    processor.editedPart.store(part);
    juce::String name;
    if (!ui::ArpIO::readPattern(ctx, fuzz::inputFile(data, size, "pattern.xml"), name))
        return 0;

    // Written as the page's save writes it, then read into the same part of a new instrument,
    // which holds the defaults.
    const std::unique_ptr<juce::XmlElement> written = ui::ArpIO::toXml(ctx, name);
    const juce::File file = fuzz::inputFile(data, 0, "written.xml");
    juce::String why;
    if (!writeXmlFile(*written, file, &why)) {
        std::fprintf(stderr, "the pattern could not be written: %s\n", why.toRawUTF8());
        std::abort();
    }
    const juce::String first = file.loadFileAsString();
    (void) fuzz::readBackOrStop(first, ui::ArpIO::kMaxPatternFileBytes, "OrreryArpPattern", "pattern file");

    const auto fresh = std::make_unique<OrreryProcessor>();
    EditorPort freshPort(*fresh);
    ui::UiContext freshCtx;
    freshCtx.port = &freshPort;
    fresh->editedPart.store(part);
    juce::String nameBack;
    if (!ui::ArpIO::readPattern(freshCtx, file, nameBack))
        stop("the pattern written after a read is refused", first, {});
    if (nameBack != name)
        stop("the pattern's name reads back otherwise", name, nameBack);
    const std::unique_ptr<juce::XmlElement> again = ui::ArpIO::toXml(freshCtx, nameBack);
    if (!writeXmlFile(*again, file, &why)) {
        std::fprintf(stderr, "the pattern could not be written again: %s\n", why.toRawUTF8());
        std::abort();
    }
    const juce::String second = file.loadFileAsString();
    if (second != first)
        stop("the pattern read back is written otherwise", first, second);
    return 0;
}
