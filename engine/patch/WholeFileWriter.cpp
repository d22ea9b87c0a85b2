#include "engine/patch/WholeFileWriter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrery {

namespace {

constexpr std::size_t kBufferBytes = 32 * 1024;
// Names are drawn again when one is taken; this many taken in a row means something else is wrong.
constexpr int kNameAttempts = 16;
constexpr mode_t kNewFileMode = 0644;

// Set by the tests: writers then make their temporaries as where unnamed ones are refused.
std::atomic<bool> namedTemporariesOnly { false };
// Set by the tests: called at each step of a temporary's making and renaming.
std::atomic<void (*)(TemporaryStep)> temporarySeam { nullptr };

void atStep(TemporaryStep step) noexcept
{
    if (auto* seam = temporarySeam.load(std::memory_order_acquire))
        seam(step);
}

// Every byte, carried on after a short write or an interruption: 0, or the system's error number
// when it stops taking them (a full disk, a file size limit, an I/O error).
int writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// The system's reasons for a failed write as a user hears them. Several numbers share one reason:
// a file size limit reads as a full disk, which it stands for to a user.
struct Reason {
    int error;
    const char* words;
};
constexpr Reason kReasons[] = {
    { ENOSPC, "there is no room left on the disk" },
    { EDQUOT, "there is no room left on the disk" },
    { EFBIG, "there is no room left on the disk" },
    { EACCES, "the folder cannot be written" },
    { EPERM, "the folder cannot be written" },
    { EROFS, "the disk is read-only" },
    { EISDIR, "a folder of that name is in the way" },
    { ENOTDIR, "a file stands where its folder should be" },
    { ENOENT, "its folder is not there" },
    { ENAMETOOLONG, "its name is too long" },
    { EIO, "the disk reported an error" },
    { kTemporaryRemoved, "another program removed it while it was written" },
    { EMFILE, "too many files are open" },
    { ENFILE, "too many files are open" },
};

// The paths of the temporaries being written, where a signal handler can read them: fixed slots,
// each path behind a sequence number that is odd while the path changes, so that a reader that
// sees the number odd, or changed across its reading, leaves the slot alone. A writer that finds
// every slot taken is not kept here; a later start clears its temporary if the process ends.
constexpr int kPathSlots = 16;
constexpr std::size_t kPathBytes = 4096;
struct PathSlot {
    std::atomic<bool> taken { false };
    std::atomic<unsigned> sequence { 0 };
    std::array<std::atomic<char>, kPathBytes> path {};
};
std::array<PathSlot, kPathSlots> pathSlots;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free
                  && std::atomic<char>::is_always_lock_free,
              "a signal handler reads the slots");

void setSlotPath(PathSlot& slot, const char* path, std::size_t length) noexcept
{
    const unsigned sequence = slot.sequence.load(std::memory_order_relaxed);
    slot.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t i = 0; i < length; ++i)
        slot.path[i].store(path[i], std::memory_order_relaxed);
    slot.path[length].store('\0', std::memory_order_relaxed);
    slot.sequence.store(sequence + 2, std::memory_order_release);
}

int keepTemporaryPath(const juce::File& temporary) noexcept
{
    const char* path = temporary.getFullPathName().toRawUTF8();
    const std::size_t length = std::strlen(path);
    if (length >= kPathBytes)
        return -1;
    for (int i = 0; i < kPathSlots; ++i) {
        bool expected = false;
        if (pathSlots[static_cast<std::size_t>(i)].taken.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
            setSlotPath(pathSlots[static_cast<std::size_t>(i)], path, length);
            return i;
        }
    }
    return -1;
}

void forgetTemporaryPath(int slot) noexcept
{
    if (slot < 0)
        return;
    PathSlot& s = pathSlots[static_cast<std::size_t>(slot)];
    setSlotPath(s, "", 0);
    s.taken.store(false, std::memory_order_release);
}

// ".tessella-" + 8 hex digits + ".tmp": the writer's own names, which nothing else makes. Where
// the file system refuses unnamed files, a temporary is first made as ".tessella-" + the same
// digits + ".new", which a start leaves alone until it is a day old: its writer holds it unlocked
// for a moment only, until it locks it and gives it the temporary's name. A day leaves room for
// the clock of a file server set apart from this machine's.
constexpr char kTemporaryPrefix[] = ".tessella-";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr char kMakingSuffix[] = ".new";
constexpr std::size_t kTemporaryDigits = 8;
constexpr std::time_t kAbandonedSeconds = 24 * 60 * 60;

enum class NameKind { other, temporary, making };

NameKind kindOfName(const char* name) noexcept
{
    const std::size_t prefix = sizeof(kTemporaryPrefix) - 1, suffix = sizeof(kTemporarySuffix) - 1;
    static_assert(sizeof(kTemporarySuffix) == sizeof(kMakingSuffix));
    if (std::strlen(name) != prefix + kTemporaryDigits + suffix || std::strncmp(name, kTemporaryPrefix, prefix) != 0)
        return NameKind::other;
    for (std::size_t i = prefix; i < prefix + kTemporaryDigits; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return NameKind::other;
    const char* end = name + prefix + kTemporaryDigits;
    if (std::strcmp(end, kTemporarySuffix) == 0)
        return NameKind::temporary;
    return std::strcmp(end, kMakingSuffix) == 0 ? NameKind::making : NameKind::other;
}

// The name a temporary of the path `temporary` is made under first, where it cannot be made
// without a name.
std::string makingPath(const juce::File& temporary)
{
    const juce::String path = temporary.getFullPathName();
    return (path.dropLastCharacters(static_cast<int>(sizeof(kTemporarySuffix) - 1)) + kMakingSuffix).toStdString();
}

// Gives the file `from` the name `to` where no file has that name: 0, EEXIST when one has, or the
// system's error.
int moveWithoutReplacing(const char* from, const char* to) noexcept
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A file system that cannot refuse to replace (NFS): the name is checked free first, which
    // only a writer that drew the same name in the same moment could take in between.
    struct stat there {};
    if (::lstat(to, &there) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::rename(from, to) == 0 ? 0 : errno;
}

bool sameFile(const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
    if (target.getFullPathName().isEmpty()) {
        errorNumber = ENOENT;
        return;
    }
    const juce::File folder = target.getParentDirectory();
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        errorNumber = makeTemporary(folder.getChildFile(temporaryName()));
        if (errorNumber != 0 && errorNumber != EEXIST && errorNumber != EINTR)
            return;
    }
    if (fd < 0)
        return;
    errorNumber = 0;
    registeredSlot = keepTemporaryPath(temporary);
    // A file replaced keeps who may read it (a settings file of 0600 stays private).
    struct stat old {};
    if (::lstat(target.getFullPathName().toRawUTF8(), &old) == 0 && S_ISREG(old.st_mode)
        && ::fchmod(fd, old.st_mode & 0777) != 0)
        fail(errno);
    buffer.reserve(kBufferBytes);
}

int WholeFileWriter::makeTemporary(const juce::File& candidate)
{
    const char* path = candidate.getFullPathName().toRawUTF8();
    // Made without a name, locked, then given its name (linked through /proc, which needs no
    // rights beyond the folder's): no start ever sees it unlocked.
    const juce::String folder = candidate.getParentDirectory().getFullPathName();
    if (namedTemporariesOnly.load(std::memory_order_relaxed)) {
        // Made under a name below, as where the file system refuses unnamed files.
    } else if (int made = ::open(folder.toRawUTF8(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode); made >= 0) {
        const int locked = lock(made);
        const std::string madePath = "/proc/self/fd/" + std::to_string(made);
        if (::linkat(AT_FDCWD, madePath.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) {
            atStep(TemporaryStep::named);
            keep(made, locked, candidate);
            return 0;
        }
        const int error = errno;
        closeBoth(made, locked);
        if (error == EEXIST)
            return EEXIST;
        // No /proc, or a file system that cannot link such a file: made under its name below.
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return errno;   // the folder is not there, cannot be written, ...
    }

    // Made under its making name, which a start leaves alone, locked, and only then given the
    // temporary's name (never over a file of that name): no start sees it there unlocked.
    const std::string making = makingPath(candidate);
    const int made = ::open(making.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (made < 0)
        return errno;
    const int locked = lock(made);
    int error = locked == -EWOULDBLOCK ? EEXIST : moveWithoutReplacing(making.c_str(), path);
    struct stat mine {}, there {};
    if (error == 0 && (::fstat(made, &mine) != 0 || ::stat(path, &there) != 0 || !sameFile(mine, there)))
        error = EEXIST;   // not this file there: another name is drawn
    if (error != 0) {
        // Still under its making name unless the move took place: removed, if it is this file.
        if (::fstat(made, &mine) == 0 && ::lstat(making.c_str(), &there) == 0 && sameFile(mine, there))
            (void) ::unlink(making.c_str());
        closeBoth(made, locked);
        // ENOENT: a start took the making name of a writer that stood still for a day.
        return error == ENOENT ? EEXIST : error;
    }
    atStep(TemporaryStep::named);
    keep(made, locked, candidate);
    return 0;
}

int WholeFileWriter::lock(int made) noexcept
{
    // A duplicate descriptor of the same open file: the lock lasts until both are closed, so it
    // stays held while `fd` closes, up to the rename. A file system without locks leaves the temporary unlocked: no start clears a
    // temporary whose lock it cannot take.
    atStep(TemporaryStep::locking);
    const int locked = ::fcntl(made, F_DUPFD_CLOEXEC, 0);
    if (locked < 0)
        return -1;
    if (::flock(locked, LOCK_EX | LOCK_NB) == 0)
        return locked;
    const int error = errno;
    (void) ::close(locked);
    return error == EWOULDBLOCK ? -EWOULDBLOCK : -1;
}

void WholeFileWriter::keep(int made, int locked, const juce::File& candidate)
{
    fd = made;
    lockFd = std::max(locked, -1);
    temporary = candidate;
}

void WholeFileWriter::closeBoth(int made, int locked) noexcept
{
    if (locked >= 0)
        (void) ::close(locked);
    (void) ::close(made);
}

void WholeFileWriter::closeLock() noexcept
{
    if (lockFd >= 0) {
        (void) ::close(lockFd);
        lockFd = -1;
    }
}

WholeFileWriter::~WholeFileWriter()
{
    if (!committed)
        discard();
}

void WholeFileWriter::fail(int error) noexcept
{
    if (errorNumber == 0)
        errorNumber = error;
    writeFailed = true;
}

void WholeFileWriter::discard()
{
    // Removed before any descriptor closes, while its lock holds (see commit()).
    if (temporary != juce::File()) {
        (void) ::unlink(temporary.getFullPathName().toRawUTF8());
        temporary = juce::File();
    }
    forgetTemporaryPath(registeredSlot);
    registeredSlot = -1;
    if (fd >= 0) {
        (void) ::close(fd);
        fd = -1;
    }
    closeLock();
    writeFailed = true;
}

bool WholeFileWriter::flushBuffer()
{
    if (writeFailed || fd < 0)
        return false;
    if (!buffer.empty())
        if (const int error = writeAll(fd, buffer.data(), buffer.size()); error != 0)
            fail(error);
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
            if (const int error = writeAll(fd, bytes, numBytes); error != 0) {
                fail(error);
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
        fail(newPosition < 0 ? EINVAL : errno);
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
    int error = synced != 0 ? errno : 0;
    // No descriptor of the temporary closes before the rename: where flock acts as a POSIX lock
    // (NFS), closing any one lets the lock go, and a start clearing the folder could take the file.
    if (error == 0)
        atStep(TemporaryStep::renaming);
    if (error == 0 && ::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        error = errno == ENOENT && target.getParentDirectory().isDirectory() ? kTemporaryRemoved : errno;
    if (error != 0) {
        fail(error);
        discard();
        return false;
    }
    committed = true;
    temporary = juce::File();
    forgetTemporaryPath(registeredSlot);
    registeredSlot = -1;
    // Some file systems report a failed write only as the file closes, which fsync covers on most:
    // one reported here, the file already in its place, still makes the save a failure.
    const int closed = ::close(fd) == 0 ? 0 : errno;
    fd = -1;
    closeLock();
    if (closed != 0) {
        fail(closed);
        return false;
    }
    syncFolder(target.getParentDirectory());
    return true;
}

bool writeWholeFile(const juce::File& target, const void* data, std::size_t size, juce::String* why)
{
    WholeFileWriter out(target);
    if (out.openedOk() && out.write(data, size) && out.commit())
        return true;
    if (why != nullptr)
        *why = whyNotWritten(out.error());
    return false;
}

int makeFolders(const juce::File& folder)
{
    if (folder.isDirectory())
        return 0;
    if (folder.exists())
        return ENOTDIR;
    const juce::File parent = folder.getParentDirectory();
    if (parent != folder)
        if (const int error = makeFolders(parent); error != 0)
            return error;
    if (::mkdir(folder.getFullPathName().toRawUTF8(), 0777) != 0 && errno != EEXIST)
        return errno;
    return folder.isDirectory() ? 0 : ENOTDIR;
}

juce::String whyNotWritten(int error)
{
    for (const Reason& reason : kReasons)
        if (reason.error == error)
            return reason.words;
    if (error == 0)
        return "it could not be written in full";
    return "the system refused it (error " + juce::String(error) + ")";
}

void removeTemporariesNow() noexcept
{
    for (PathSlot& slot : pathSlots) {
        if (!slot.taken.load(std::memory_order_acquire))
            continue;
        const unsigned before = slot.sequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        char path[kPathBytes];
        for (std::size_t i = 0; i < kPathBytes; ++i)
            if ((path[i] = slot.path[i].load(std::memory_order_relaxed)) == '\0')
                break;
        path[kPathBytes - 1] = '\0';
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.sequence.load(std::memory_order_relaxed) == before && path[0] != '\0')
            (void) ::unlink(path);
    }
}

void forceNamedTemporaries(bool on) noexcept
{
    namedTemporariesOnly.store(on, std::memory_order_relaxed);
}

void setTemporarySeam(void (*seam)(TemporaryStep)) noexcept
{
    temporarySeam.store(seam, std::memory_order_release);
}

int clearStaleTemporaries(const juce::File& folder)
{
    DIR* dir = ::opendir(folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return 0;
    const int dirFd = ::dirfd(dir);
    int removed = 0;
    const std::time_t abandoned = std::time(nullptr) - kAbandonedSeconds;
    while (const dirent* entry = ::readdir(dir)) {
        const NameKind kind = kindOfName(entry->d_name);
        if (kind == NameKind::other)
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held by no one (its writer gone; a shared lock, which a read-only descriptor may take
        // where flock acts as a POSIX lock, is refused while a writer holds its own), a making
        // name a day old, and still the file of that name (not renamed into a user's file the
        // moment before the lock was taken).
        struct stat held {}, there {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
            && (kind == NameKind::temporary || held.st_mtime < abandoned) && ::flock(fd, LOCK_SH | LOCK_NB) == 0
            && ::fstatat(dirFd, entry->d_name, &there, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, there)
            && ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        (void) ::close(fd);
    }
    (void) ::closedir(dir);
    return removed;
}

} // namespace orrery
