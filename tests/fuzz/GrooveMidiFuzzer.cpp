// A MIDI file read by Groove Match into the edited part's groove tables.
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
    (void) ui::ArpIO::loadGroove(ctx, fuzz::inputFile(data, size, "groove.mid"));
    return 0;
}
