/*
 * Gives the fuzz targets a private folder, input files and checks that end the process on failure.
 * startUp() must come before any processor or library is made and before inputFile(), since it
 * sets the folder they work in. The checks print their reason and call std::abort(), which the
 * fuzzer records as a crash on the current input.
 */
#include "tests/fuzz/FuzzKit.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/XmlFile.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace orrery::fuzz {

namespace {

// An empty File means startUp() has not run yet.
juce::File& root()
{
    static juce::File folder;
    return folder;
}

} // namespace

void startUp()
{
    // Never shut down: the processors the targets keep live as long as the process.
    static auto* gui = new juce::ScopedJuceInitialiser_GUI;
    (void) gui;
    if (root() != juce::File())
        return;
    // The process id keeps fuzzers running side by side apart. An aborted run skips the atexit
    // handler, so a folder left under a reused id is cleared first.
    root() = juce::File::getSpecialLocation(juce::File::tempDirectory)
                 .getChildFile("tessella-fuzz-" + juce::String(static_cast<int>(::getpid())));
    (void) root().deleteRecursively();
    (void) root().getChildFile("Application Support").createDirectory();
    PatchIO::setBaseFolders(root().getChildFile("Application Support"), root().getChildFile("Music"));
    std::atexit([] { (void) root().deleteRecursively(); });
}

juce::File inputFile(const std::uint8_t* data, std::size_t size, const juce::String& name)
{
    const juce::File file = root().getChildFile(name);
    juce::FileOutputStream out(file);
    // JUCE opens an existing file at its end, and names are reused from input to input: without
    // the rewind and truncate, old bytes would stay in the file.
    if (!out.openedOk() || !out.setPosition(0) || !out.truncate().wasOk() || !out.write(data, size))
        std::abort();
    return file;
}

std::unique_ptr<juce::XmlElement> readBackOrStop(const juce::String& written, std::int64_t maxBytes, const char* tag,
                                                 const char* what)
{
    const std::size_t bytes = written.getNumBytesAsUTF8();
    juce::String error = "it is past the reader's cap";
    // The cap counts UTF-8 bytes, not characters; text over it is never parsed and keeps the
    // preset error.
    auto xml = static_cast<std::int64_t>(bytes) <= maxBytes ? parseXmlFileData(written.toRawUTF8(), bytes, error) : nullptr;
    if (xml == nullptr || !hasTag(*xml, tag)) {
        std::fprintf(stderr, "the %s written after a read (%zu bytes) is refused: %s\n", what, bytes, error.toRawUTF8());
        std::abort();
    }
    return xml;
}

void renderAndCheck(juce::AudioProcessor& processor, int blocks, int blockSize, juce::MidiBuffer& firstMidi)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer none;
    for (int b = 0; b < blocks; ++b) {
        // Refilled for each block because processBlock overwrites the buffer. The sine's phase
        // runs on across blocks, and channel 1 is 7 samples ahead of channel 0.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(c, i, 0.25f * std::sin(0.05f * static_cast<float>(b * blockSize + i + 7 * c)));
        processor.processBlock(buffer, b == 0 ? firstMidi : none);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                if (!std::isfinite(buffer.getSample(c, i))) {
                    std::fprintf(stderr, "non-finite sample in block %d, channel %d, sample %d\n", b, c, i);
                    std::abort();
                }
    }
}

} // namespace orrery::fuzz

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    orrery::fuzz::startUp();
    return 0;
}
