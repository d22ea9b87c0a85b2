#pragma once
// Shared by the fuzz targets: the framework started once per process and user folders in a fresh
// temporary place (so no target touches the user's own files), both done by the kit's
// LLVMFuzzerInitialize; a processor prepared once per process; a file that holds the current input
// for the readers that take files; a document a save wrote, read back; and the render check every
// rendering target applies.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orrery::fuzz {

// Starts the framework (its message manager: processors own timers) and points the user folders
// at an empty temporary folder, once. The kit's LLVMFuzzerInitialize calls it; other programs call
// it themselves.
void startUp();

// One processor of the type for the whole process, prepared for 48 kHz and the block size; never
// destroyed, as a host that keeps an instance to the end.
template <typename Processor>
Processor& preparedProcessor(int blockSize)
{
    static Processor* const processor = [blockSize] {
        auto* p = new Processor();
        p->setRateAndBufferSizeDetails(48000.0, blockSize);
        p->prepareToPlay(48000.0, blockSize);
        return p;
    }();
    return *processor;
}

// A file under the temporary folder holding exactly the given bytes.
juce::File inputFile(const std::uint8_t* data, std::size_t size, const juce::String& name);

// A document as a save wrote it (`written`, the text of a `what`: "patch file"), read back as its
// reader reads a file. Stops the run, saying why, when the text is past the reader's cap, is
// refused, or holds another document than `tag`.
std::unique_ptr<juce::XmlElement> readBackOrStop(const juce::String& written, std::int64_t maxBytes, const char* tag,
                                                 const char* what);

// Renders `blocks` blocks of `blockSize` into the processor (prepared for it) with the given MIDI
// in the first block, and stops the run at once when a sample is not finite.
void renderAndCheck(juce::AudioProcessor& processor, int blocks, int blockSize, juce::MidiBuffer& firstMidi);

} // namespace orrery::fuzz
