#pragma once
// Files whose path comes from outside: a session or a multi naming a part's patch, a file
// chooser, a dropped file, a folder scan. Such a path may name anything: a FIFO (opening it for
// reading waits until some writer opens it, which may be never), a device (/dev/zero reports a
// size of 0 and never ends), a folder. These are read only when they are regular files (a
// symbolic link to one is fine), which is checked before anything opens them, and never past a
// size cap: at most cap + 1 bytes are read, whatever size the file system reports.
//
// Threads: any; nothing here keeps state.
#include "engine/patch/KeptText.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace orrery {

// True when the path names a regular file, following symbolic links. Opens nothing.
bool isRegularFile(const juce::File& file);

enum class OutsideRead {
    ok,
    missing,      // nothing at the path
    unreadable,   // not a regular file, or the system would not let it be read
    tooLarge,     // more than the cap
};

// The whole file into `data` (replaced) when it is a regular file of at most maxBytes; otherwise
// `data` is left empty and the reason returned.
OutsideRead readOutsideFile(const juce::File& file, std::int64_t maxBytes, juce::MemoryBlock& data);

// Opens the file for reading when it is a regular file. Something else may take the path's place
// after it was looked at, so the open never waits (on a FIFO it would wait for a writer) and what
// was opened is looked at again. The descriptor, which the caller closes; or -1 and the reason in
// `why` (ok when a descriptor is returned).
int openOutsideFile(const juce::File& file, OutsideRead& why);

// Runs in openOutsideFile between the look at the path and its open: the moment another program
// could put something else at the path. Tests set it to do exactly that; the program sets none.
using BeforeOpenHook = void (*)(const juce::File& file);
void setBeforeOpenHook(BeforeOpenHook hook);

// Why a file was not read, as the status line says it: by the file's name, never its folder. A
// file past the cap "is too large to be " `kind`: what the caller reads ("a Tessella FX Rack
// state").
juce::String refusalText(OutsideRead why, const juce::File& file, const juce::String& kind = "a Tessella file");

// Whether a path kept in a session, a multi or a patch is a full path: only when it begins with
// the separator. One beginning with "~" is a relative path like any other, never the home folder
// of whoever opens the file.
bool isFullPath(const juce::String& kept);
// Whether a path kept from outside is at most kMaxPathBytes long, the longest path the system takes.
// Told from at most one past kMaxPathBytes of its bytes, so a path of millions of parts costs no
// more than a short one.
bool withinPathBytes(const juce::String& kept);
// The file a full path kept from outside names (a setting, a chooser program's answer), or an
// empty File when it is no full path or longer than any path a system holds: decided before the
// framework's path clean-up, whose cost grows with the square of the parts, sees it.
juce::File keptFullPath(const juce::String& kept);
// The file at the relative path inside `folder` ("a/b", "../c"; "~x" is a name there too).
juce::File childAt(const juce::File& folder, const juce::String& relative);

} // namespace orrery
