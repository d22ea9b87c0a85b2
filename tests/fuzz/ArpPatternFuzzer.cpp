// An ARP pattern file read by the ARP page's reader into the edited part.
#include "engine/processor/EditorPort.h"
#include "engine/processor/OrreryProcessor.h"
#include "tests/fuzz/FuzzKit.h"
#include "ui/context/UiContext.h"
#include "ui/pages/arp/ArpIO.h"

using namespace orrery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    OrreryProcessor& processor = fuzz::preparedProcessor<OrreryProcessor>(512);
    static EditorPort port(processor);
    static ui::UiContext ctx;
    ctx.port = &port;
    processor.editedPart.store(static_cast<int>(size % kNumParts));
    juce::String name;
    (void) ui::ArpIO::readPattern(ctx, fuzz::inputFile(data, size, "pattern.xml"), name);
    return 0;
}
