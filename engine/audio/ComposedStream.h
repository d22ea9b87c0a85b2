#pragma once
// A stream of bytes put together by the project: a header composed in memory, then a window onto
// another stream (the samples of a file, say). A reader of the whole stream sees the header and
// the window's bytes and nothing else of the other stream: it cannot walk past the window's end
// or before its start, whatever positions it asks for.
//
// Threads: one reader at a time.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace orrery {

class ComposedStream : public juce::InputStream {
public:
    // `header`, then the `windowBytes` bytes of `source` from `windowStart` on (both at least 0).
    ComposedStream(juce::MemoryBlock header, std::unique_ptr<juce::InputStream> source, std::int64_t windowStart,
                   std::int64_t windowBytes);

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }
    // A position outside the stream is taken as its nearest end, and reported as not reached.
    bool setPosition(juce::int64 newPosition) override;
    // Fewer bytes than asked for once the stream ends, or where the source holds fewer than its
    // window claims (the file shrank meanwhile).
    int read(void* destBuffer, int maxBytesToRead) override;

private:
    const juce::MemoryBlock header;
    const std::unique_ptr<juce::InputStream> source;
    const std::int64_t windowStart;
    const std::int64_t length;
    std::int64_t position = 0;
};

} // namespace orrery
