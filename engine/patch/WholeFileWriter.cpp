#include "engine/patch/WholeFileWriter.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrery {

namespace {

constexpr std::size_t kBufferBytes = 32 * 1024;
// Names are drawn again when one is taken; this many taken in a row means something else is wrong.
constexpr int kNameAttempts = 16;
constexpr mode_t kNewFileMode = 0644;

// Every byte, carried on after a short write or an interruption; false when the system stops
// taking them (a full disk, a file size limit, an I/O error).
bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A short name of its own: one made from the target's name could pass the file system's limit on
// names (255 bytes) while the target's own name is still within it. The draw mixes the process,
// the clock and a counter, so two writers of one folder rarely meet, and O_EXCL settles it when
// they do.
juce::String temporaryName()
{
    static std::atomic<std::uint64_t> counter { 0 };
    std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
                      ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ (counter.fetch_add(1) * 0x9e3779b97f4a7c15ull);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return ".tessella-" + juce::String::toHexString(static_cast<juce::int64>(x)).paddedLeft('0', 16).substring(8) + ".tmp";
}

// Syncs the folder, so that the rename itself reaches the disk. The file is in place already
// whatever this returns; a file system that cannot sync folders is no failure of the save.
void syncFolder(const juce::File& folder)
{
    const int dir = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    (void) ::fsync(dir);
    (void) ::close(dir);
}

} // namespace

// Forwards to the writer, which keeps the bytes, the position and any failure.
class WholeFileWriter::Lent final : public juce::OutputStream {
public:
    explicit Lent(WholeFileWriter& w) : owner(w) { ++owner.lentStreams; }
    ~Lent() override { --owner.lentStreams; }
    void flush() override { owner.flush(); }
    juce::int64 getPosition() override { return owner.getPosition(); }
    bool setPosition(juce::int64 newPosition) override { return owner.setPosition(newPosition); }
    bool write(const void* data, std::size_t numBytes) override { return owner.write(data, numBytes); }

private:
    WholeFileWriter& owner;
};

WholeFileWriter::WholeFileWriter(const juce::File& targetFile)
    : target(targetFile)
{
    if (target.getFullPathName().isEmpty())
        return;
    const juce::File folder = target.getParentDirectory();
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        const juce::File candidate = folder.getChildFile(temporaryName());
        fd = ::open(candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0)
            temporary = candidate;
        else if (errno != EEXIST && errno != EINTR)
            return;
    }
    if (fd < 0)
        return;
    // A file replaced keeps who may read it (a settings file of 0600 stays private).
    struct stat old {};
    if (::lstat(target.getFullPathName().toRawUTF8(), &old) == 0 && S_ISREG(old.st_mode)
        && ::fchmod(fd, old.st_mode & 0777) != 0)
        writeFailed = true;
    buffer.reserve(kBufferBytes);
}

WholeFileWriter::~WholeFileWriter()
{
    if (!committed)
        discard();
}

void WholeFileWriter::discard()
{
    if (fd >= 0) {
        (void) ::close(fd);
        fd = -1;
    }
    if (temporary != juce::File()) {
        (void) ::unlink(temporary.getFullPathName().toRawUTF8());
        temporary = juce::File();
    }
    writeFailed = true;
}

bool WholeFileWriter::flushBuffer()
{
    if (writeFailed || fd < 0)
        return false;
    if (!buffer.empty() && !writeAll(fd, buffer.data(), buffer.size()))
        writeFailed = true;
    buffer.clear();
    return !writeFailed;
}

void WholeFileWriter::flush()
{
    (void) flushBuffer();
}

bool WholeFileWriter::write(const void* data, std::size_t numBytes)
{
    if (writeFailed || fd < 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (buffer.size() + numBytes > kBufferBytes) {
        if (!flushBuffer())
            return false;
        if (numBytes >= kBufferBytes) {
            if (!writeAll(fd, bytes, numBytes)) {
                writeFailed = true;
                return false;
            }
            position += static_cast<juce::int64>(numBytes);
            return true;
        }
    }
    buffer.insert(buffer.end(), bytes, bytes + numBytes);
    position += static_cast<juce::int64>(numBytes);
    return true;
}

bool WholeFileWriter::setPosition(juce::int64 newPosition)
{
    if (newPosition == position)
        return !writeFailed && fd >= 0;
    if (!flushBuffer())
        return false;
    if (newPosition < 0 || ::lseek(fd, static_cast<off_t>(newPosition), SEEK_SET) != static_cast<off_t>(newPosition)) {
        // What was to be written there will be missing: the file would not be the whole one.
        writeFailed = true;
        return false;
    }
    position = newPosition;
    return true;
}

std::unique_ptr<juce::OutputStream> WholeFileWriter::lend()
{
    return std::make_unique<Lent>(*this);
}

bool WholeFileWriter::commit()
{
    // A lent stream still alive may have more to write (an audio writer completes its header as it
    // is deleted).
    if (committed || lentStreams > 0 || !flushBuffer()) {
        discard();
        return false;
    }
    int synced = 0;
    do
        synced = ::fsync(fd);
    while (synced != 0 && errno == EINTR);
    // Some file systems report a failed write only here, or when the file closes.
    const int closed = ::close(fd);
    fd = -1;
    if (synced != 0 || closed != 0
        || ::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0) {
        discard();
        return false;
    }
    committed = true;
    temporary = juce::File();
    syncFolder(target.getParentDirectory());
    return true;
}

bool writeWholeFile(const juce::File& target, const void* data, std::size_t size)
{
    WholeFileWriter out(target);
    return out.openedOk() && out.write(data, size) && out.commit();
}

} // namespace orrery
