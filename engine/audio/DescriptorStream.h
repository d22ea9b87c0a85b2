#pragma once
// A juce::InputStream over a file already opened (see openOutsideFile): every reader of an
// imported file reads what was opened and checked, never the path again, which something else
// may have taken meanwhile. Its length is the size the open file has when the stream is made.
//
// Threads: one reader at a time per stream; streams made from one descriptor may be used one
// after the other, each with its own position.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace orrery {

// An open descriptor, closed with the last stream or owner that holds it.
class OpenDescriptor {
public:
    explicit OpenDescriptor(int descriptor) noexcept : fd(descriptor) {}
    ~OpenDescriptor();
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;

    const int fd;
};

class DescriptorStream : public juce::InputStream {
public:
    // Reads from the start of the file.
    explicit DescriptorStream(std::shared_ptr<const OpenDescriptor> file);

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    int read(void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition(juce::int64 newPosition) override;

private:
    std::shared_ptr<const OpenDescriptor> file;
    std::int64_t length = 0;
    std::int64_t position = 0;
};

} // namespace orrery
