/*
 * Presents a memory block and a bounded stretch of another stream as one continuous run of bytes.
 * A single position spans both parts; read turns it into an offset in the source.
 */
#include "engine/audio/ComposedStream.h"

#include <algorithm>
#include <cstring>

namespace orrery {

// The length is computed from the header and source members, not the moved-from parameters, so
// both must stay declared before it.
ComposedStream::ComposedStream(juce::MemoryBlock composedHeader, std::unique_ptr<juce::InputStream> windowSource,
                               std::int64_t start, std::int64_t windowBytes)
    : header(std::move(composedHeader)),
      source(std::move(windowSource)),
      windowStart(std::max<std::int64_t>(0, start)),
      length(static_cast<std::int64_t>(header.getSize()) + (source != nullptr ? std::max<std::int64_t>(0, windowBytes) : 0))
{
}

bool ComposedStream::setPosition(juce::int64 newPosition)
{
    position = std::clamp<std::int64_t>(newPosition, 0, length);
    return position == newPosition;
}

int ComposedStream::read(void* destBuffer, int maxBytesToRead)
{
    auto* dest = static_cast<char*>(destBuffer);
    const auto headerBytes = static_cast<std::int64_t>(header.getSize());
    std::int64_t done = 0;
    const std::int64_t wanted = std::min<std::int64_t>(std::max(maxBytesToRead, 0), length - position);
    // With a 44-byte header, position 40 and 10 bytes wanted, 4 come from memory and the next 6
    // from the window's start.
    if (position < headerBytes && wanted > 0) {
        const std::int64_t n = std::min(wanted, headerBytes - position);
        std::memcpy(dest, static_cast<const char*>(header.getData()) + position, static_cast<std::size_t>(n));
        done = n;
        position += n;
    }
    // Seeking before each source read keeps the source in step with position; if the seek fails,
    // only the header bytes are returned.
    if (done < wanted && source != nullptr && source->setPosition(windowStart + (position - headerBytes))) {
        // `wanted` came from an int: what is left of it is one too.
        const int got = source->read(dest + done, static_cast<int>(wanted - done));
        if (got > 0) {
            done += got;
            position += got;
        }
    }
    return static_cast<int>(done);
}

} // namespace orrery
