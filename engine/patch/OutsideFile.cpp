#include "engine/patch/OutsideFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orrery {

namespace {

constexpr std::size_t kReadChunkBytes = 64 * 1024;

struct Refusal {
    OutsideRead why;
    const char* text;  // after the file's name in quotes
};
constexpr Refusal kRefusals[] = {
    { OutsideRead::missing, " does not exist" },
    { OutsideRead::unreadable, " cannot be read" },
    { OutsideRead::tooLarge, " is too large to be " },  // then what the caller reads
};

// Closes the descriptor when reading ends, however it ends.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

OutsideRead readOpened(int fd, std::int64_t maxBytes, juce::MemoryBlock& data)
{
    // The reported size is not trusted: reading stops one byte past the cap.
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(0, maxBytes)) + 1;
    std::size_t total = 0;
    std::size_t room = 0;
    while (total < limit) {
        const std::size_t want = std::min(kReadChunkBytes, limit - total);
        // Room grows by doubling, so a large file is copied a few times in all, not once a chunk;
        // it never passes the cap and is trimmed to what was read below.
        if (total + want > room) {
            room = std::min(limit, std::max(total + want, room * 2));
            data.setSize(room);
        }
        const ssize_t n = ::read(fd, static_cast<char*>(data.getData()) + total, want);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return OutsideRead::unreadable;
        total += static_cast<std::size_t>(n);
    }
    data.setSize(total);
    return total < limit ? OutsideRead::ok : OutsideRead::tooLarge;
}

std::atomic<BeforeOpenHook> beforeOpen { nullptr };

} // namespace

void setBeforeOpenHook(BeforeOpenHook hook)
{
    beforeOpen.store(hook);
}

bool isRegularFile(const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::stat(file.getFullPathName().toRawUTF8(), &info) == 0
           && S_ISREG(info.st_mode);
}

int openOutsideFile(const juce::File& file, OutsideRead& why)
{
    why = OutsideRead::missing;
    if (file.getFullPathName().isEmpty())
        return -1;
    const char* path = file.getFullPathName().toRawUTF8();
    struct stat info {};
    if (::stat(path, &info) != 0) {
        why = errno == ENOENT || errno == ENOTDIR ? OutsideRead::missing : OutsideRead::unreadable;
        return -1;
    }
    why = OutsideRead::unreadable;
    if (!S_ISREG(info.st_mode))
        return -1;
    // Something else may have taken the path's place since it was looked at: the open does not
    // wait (on a FIFO it would wait for a writer), and what was opened is looked at again.
    if (const BeforeOpenHook hook = beforeOpen.load())
        hook(file);
    Descriptor in { ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) };
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    why = OutsideRead::ok;
    return std::exchange(in.fd, -1);
}

OutsideRead readOutsideFile(const juce::File& file, std::int64_t maxBytes, juce::MemoryBlock& data)
{
    data.reset();
    OutsideRead why = OutsideRead::ok;
    const Descriptor in { openOutsideFile(file, why) };
    if (in.fd < 0)
        return why;
    const OutsideRead outcome = readOpened(in.fd, maxBytes, data);
    if (outcome != OutsideRead::ok)
        data.reset();
    return outcome;
}

juce::String refusalText(OutsideRead why, const juce::File& file, const juce::String& kind)
{
    // A link whose file is gone is told as such: its name is there to be seen.
    if (why == OutsideRead::missing && file.isSymbolicLink())
        return "\"" + file.getFileName() + "\" is a link to a file that is not there";
    for (const Refusal& r : kRefusals)
        if (r.why == why)
            return "\"" + file.getFileName() + "\"" + r.text + (why == OutsideRead::tooLarge ? kind : juce::String());
    return {};
}

bool isFullPath(const juce::String& kept)
{
    return kept.startsWithChar(juce::File::getSeparatorChar());
}

bool withinPathBytes(const juce::String& kept)
{
    return ::strnlen(kept.toRawUTF8(), kMaxPathBytes + 1) <= kMaxPathBytes;
}

juce::File keptFullPath(const juce::String& kept)
{
    return isFullPath(kept) && withinPathBytes(kept) ? juce::File(kept) : juce::File();
}

juce::File childAt(const juce::File& folder, const juce::String& relative)
{
    // The framework takes a path beginning with "~" for a home folder; behind "./" it is a name.
    return folder.getChildFile("./" + relative);
}

} // namespace orrery
