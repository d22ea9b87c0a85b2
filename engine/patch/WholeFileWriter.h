#pragma once
// Writes a user's file whole or not at all: patches, multis, patterns, the ratings file, the
// standalone programs' settings and states, captured audio and MIDI.
//
// The bytes go to a temporary file of a short name of its own beside the target (named only where
// no file has that name, so it is never someone else's file), written with the system's own
// calls: every short write is carried on, and a write that stops (a full disk, a file size limit,
// an I/O error) marks the whole write failed. Only when every byte went out, the file reached the
// disk (fsync) and closed without an error does the temporary take the target's name, in one
// rename: the target is then either the old file, untouched, or the whole new one. On any failure
// the temporary is removed and the caller is told, so no cut file takes a user's file's place and
// none is left beside it. The framework's FileOutputStream cannot serve: it records no error when
// the write of its last buffer stops short, and its file would replace the old one.
//
// A process that ends in the middle of a write leaves no temporary either, whichever way it ends:
// - ended by a signal it handles: its handler calls removeTemporariesNow(), which removes every
//   temporary being written (their paths are kept where a handler can read them);
// - killed outright (SIGKILL, a power cut): the writer holds a lock (flock) on its temporary while
//   it writes, which the system lets go with the process, and clearStaleTemporaries() at a later
//   start removes the temporaries of a folder whose lock it can take: those of no live writer. One
//   a live writer holds, in this process or another, is never touched, and a start tells only of
//   what it removed. The temporary is made without a name, locked, and only then named
//   (O_TMPFILE), so that no start sees it unlocked; where the file system cannot (NFS, FUSE, some
//   overlay and older file systems), it is made under a name of its own that a start leaves alone
//   until it is a day old (".tessella-XXXXXXXX.new"), locked, and only then given the temporary's
//   name. No descriptor of it closes before the rename: where flock acts as a POSIX lock (NFS),
//   closing any one would let the lock go. A start in the same process as a live writer is not
//   told apart there (POSIX locks do not keep a process from itself); a program clears its folders
//   as it starts, before it writes.
//
// The path given is what is replaced: a link there gives way to the new file (a caller that keeps
// a link resolves it first). A file replaced keeps its permission bits; a new one is made with
// 0644 less the process's umask.
//
// A write that fails keeps the system's reason (the first error met), which whyNotWritten puts in
// a user's words for the status line.
//
// Threads: any; one writer is used by one thread at a time.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace orrery {

class WholeFileWriter final : public juce::OutputStream {
public:
    // Makes the temporary beside `target`; openedOk() says whether it could.
    explicit WholeFileWriter(const juce::File& target);
    // Removes the temporary unless commit() put it in the target's place.
    ~WholeFileWriter() override;

    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    bool openedOk() const noexcept { return fd >= 0; }
    // True once any write, seek or flush failed; commit() will then refuse.
    bool failed() const noexcept { return writeFailed; }
    // The system's error number of the first failure (errno); 0 while none failed, or when the
    // failure had none (a commit while a lent stream was alive).
    int error() const noexcept { return errorNumber; }

    // Puts the written bytes in the target's place. True only when the target now holds every
    // byte written; false (the temporary removed, any old file as it was) otherwise, also when a
    // lent stream is still alive, and when the file system reports an error only as the file
    // closes after the rename (the file written is then in its place). Called once; the writer
    // takes no bytes after it.
    bool commit();

    // A stream that writes through this writer, for code that takes the stream it writes to and
    // deletes it when done (the framework's audio format writers). It must be deleted before
    // commit(), and never outlive the writer.
    std::unique_ptr<juce::OutputStream> lend();

    // juce::OutputStream. flush() hands the buffered bytes to the system (commit() also syncs them
    // to the disk).
    void flush() override;
    juce::int64 getPosition() override { return position; }
    bool setPosition(juce::int64 newPosition) override;
    bool write(const void* data, std::size_t numBytes) override;

private:
    class Lent;

    bool flushBuffer();
    void discard();
    // Marks the write failed, keeping `error` when it is the first reason met.
    void fail(int error) noexcept;

    // Makes the temporary of this name, locked, in `fd` and `lockFd`: 0, EEXIST when the name is
    // taken (or was cleared away as it was made: another name is drawn), or the system's error.
    int makeTemporary(const juce::File& candidate);
    // The lock's descriptor of the file `made`, locked: -EWOULDBLOCK when another holds its lock,
    // -1 when the file system has none.
    static int lock(int made) noexcept;
    void keep(int made, int locked, const juce::File& candidate);
    static void closeBoth(int made, int locked) noexcept;
    void closeLock() noexcept;

    juce::File target;
    juce::File temporary;
    int fd = -1;
    // A second descriptor of the temporary (a duplicate of `fd`: the same open file), holding its
    // lock. The lock lasts until both are closed, so it stays held while `fd` closes, up to the
    // rename.
    int lockFd = -1;
    int registeredSlot = -1;  // where removeTemporariesNow() finds the temporary, or -1
    bool writeFailed = false;
    int errorNumber = 0;
    bool committed = false;
    int lentStreams = 0;
    juce::int64 position = 0;    // where the next byte goes
    std::vector<char> buffer;    // bytes not yet handed to the system, ending at `position`
};

// The bytes as the whole content of `target`, through a WholeFileWriter. True only when the file
// holds them; otherwise `why`, when given, says why (whyNotWritten).
bool writeWholeFile(const juce::File& target, const void* data, std::size_t size, juce::String* why = nullptr);

// Makes `folder` and the folders above it that are missing: 0, or the system's error number of
// the step that failed (ENOTDIR where something that is no folder stands in the way of one), for
// whyNotWritten.
int makeFolders(const juce::File& folder);

// error() when something other than a writer removed the temporary before it took the target's
// name (the target's folder still there): no error number of the system says that.
constexpr int kTemporaryRemoved = -1;

// Why a file could not be written, in a user's words, from the system's error number: "there is
// no room left on the disk", "the folder cannot be written", "a folder of that name is in the
// way", ... It follows the file's name in a status message ("Could not save ...: " + why).
juce::String whyNotWritten(int error);

// Removes the temporaries of the writers that are writing now, for a process that is about to end
// in the middle of their writes. Async-signal-safe (it only reads what the writers keep and calls
// unlink), so a signal handler may call it; the writers are not told, so nothing may write after it.
void removeTemporariesNow() noexcept;

// Removes the temporaries a writer left in `folder` (its own names only, ".tessella-XXXXXXXX.tmp",
// and ".tessella-XXXXXXXX.new" a day old) when no live writer holds them: those of a process
// killed while it wrote. How many it removed.
int clearStaleTemporaries(const juce::File& folder);

// For the tests: while on, writers make their temporaries as they do where the file system refuses
// unnamed ones (NFS, FUSE, some overlay and older file systems). A forked process keeps the setting.
void forceNamedTemporaries(bool on) noexcept;

// The moments at which a writer's temporary can meet a start clearing its folder: as it is about
// to be locked (made, under its making name or none), once it has the temporary's name, and as it
// is about to take the target's name.
enum class TemporaryStep { locking, named, renaming };

// For the tests: while set, every writer of this process calls `seam` at each of those moments, on
// its own thread, so that a test can put another's act (a start clearing the folder) exactly there.
void setTemporarySeam(void (*seam)(TemporaryStep)) noexcept;

} // namespace orrery
