/*
 * Reads an open file through a shared descriptor, within the length measured at construction. Each
 * stream holds its own position, which read advances and setPosition clamps.
 */
#include "engine/audio/DescriptorStream.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace orrery {

OpenDescriptor::~OpenDescriptor()
{
    if (fd >= 0)
        ::close(fd);
}

DescriptorStream::DescriptorStream(std::shared_ptr<const OpenDescriptor> opened)
    : file(std::move(opened))
{
    struct stat info {};
    // If the descriptor is invalid or fstat fails, length stays 0 and read returns before reaching
    // pread.
    if (file != nullptr && file->fd >= 0 && ::fstat(file->fd, &info) == 0)
        length = info.st_size;
}

int DescriptorStream::read(void* destBuffer, int maxBytesToRead)
{
    if (file == nullptr || maxBytesToRead <= 0 || position >= length)
        return 0;
    // Never past the length the stream reports, even when the file has grown meanwhile.
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(maxBytesToRead, length - position));
    std::size_t done = 0;
    while (done < want) {
        // pread takes an explicit offset and leaves the descriptor's own untouched, so streams
        // sharing it don't disturb each other.
        const ssize_t n = ::pread(file->fd, static_cast<char*>(destBuffer) + done, want - done,
                                  static_cast<off_t>(position + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file or an error stops the loop, but bytes already read still count.
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    position += static_cast<std::int64_t>(done);
    return static_cast<int>(done);
}

bool DescriptorStream::setPosition(juce::int64 newPosition)
{
    position = std::clamp<std::int64_t>(newPosition, 0, length);
    return position == newPosition;
}

} // namespace orrery
