#pragma once
// Where the user's files live, and the folders of former product names.
//
// Everything the user makes lies in the instrument's own folder "Tessella" inside the user's
// application-support folder: patches in "Patches" (variations in "Patches/Variations"),
// multis in "Multis" and the library metadata "Browser.xml" at the top. Captures lie in a
// "Tessella" folder inside the user's music folder. The instrument was once published as
// "Brocatel" and developed as "Orrery": when the current folder does not exist yet, a folder of
// one of those names beside it is moved into its place, and files still lying in former folders
// are listed after the current folder's own.
//
// These are PatchIO functions beside the patch and multi files.
// Threads: message thread only (processor construction, editor actions). Nothing here holds
// state except the base folders a test or benchmark may set.
#include "engine/patch/FolderScan.h"

#include <juce_core/juce_core.h>

#include <string>

namespace orrery {

namespace PatchIO {

inline constexpr const char* kProductFolder = "Tessella";
inline constexpr const char* kFormerProductFolder = "Brocatel";
inline constexpr const char* kFormerCodeNameFolder = "Orrery";

// The user's application-support folder (the framework's user application-data folder; on
// macOS its "Application Support") and music folder, unless setBaseFolders chose others.
juce::File applicationSupportFolder();
juce::File musicFolder();
// Puts the user folders below other parents (tests, benchmarks). A default-constructed
// File restores the platform's folder.
void setBaseFolders(const juce::File& applicationSupport, const juce::File& music);

// parent/"Tessella", moved into place from a former folder when nothing exists there yet,
// created when missing. Failed moves and creations are not reported.
juce::File renamedFolder(const juce::File& parent);
// renamedFolder of the application-support folder.
juce::File userDataFolder();
// `sub` inside the product folder (whether it exists or not), then `sub` inside each former
// folder that exists as a folder.
juce::Array<juce::File> userFolders(const juce::String& sub);
// Files (hidden ones too) matching `wildcard` in userFolders(sub), letter case ignored: the
// current folder's first, a former folder's only where the current folder has nothing at the
// same relative path. One scan over all of them (FolderScan): each real folder entered once, a
// folder link followed only where it leads into them (one into another user folder is named by
// where it leads), what was left out counted.
FolderScan scanUserFiles(const juce::String& sub, const juce::String& wildcard, bool recursive);
juce::Array<juce::File> findUserFiles(const juce::String& sub, const juce::String& wildcard, bool recursive);
// The multi files of the user folders ("Multis", any depth), in path order: what the side
// panel lists and the header's arrows step through.
FolderScan scanUserMultis();
// The file the loaded multi named `name` came from: `file`, the one it was last loaded from or
// saved to, while the multi still has that file's name (two folders may hold multis of one
// name), whether or not the file is still there; otherwise (a new multi, or one a host restored
// without its file) an empty File.
juce::File loadedMultiFile(const juce::String& name, const juce::File& file);
// Where the loaded multi stands among `files`: its own file (loadedMultiFile), listed or not;
// without one, the last of `files` of its name; an empty File when there is neither.
juce::File loadedMultiPlace(const juce::Array<juce::File>& files, const juce::String& name, const juce::File& file);
// The index of loadedMultiPlace in `files`; -1 when it is not listed.
int loadedMultiIndex(const juce::Array<juce::File>& files, const juce::String& name, const juce::File& file);
// The index of `files` (in path order) a step (-1 or +1) from `from` goes to, wrapping around:
// from its own place when it is listed, otherwise from where it would stand in path order (a file
// deleted or renamed since), so that no listed file is stepped over. -1 when `files` is empty or
// `from` is an empty File.
int steppedIndex(const juce::Array<juce::File>& files, const juce::File& from, int step);
// The folder `file` lies in, as a path below the first of `folders` that holds it (folders joined
// by '/': "Live", "Live/Old"); empty when it lies at the top of one of them, or in none.
juce::String subfolderPath(const juce::File& file, const juce::Array<juce::File>& folders);
// Where a file lies as the user tells it from others of its name: its path below the user folder
// that holds it, a folder of the product folder or of a former one ("Patches", "Multis",
// "ArpPatterns"), folders and name joined by '/' ("Live/Set.orrmulti", or "Set.orrmulti" at the
// top); empty for a file in none of them. Looks at nothing on disk but the former folders, and
// creates nothing.
juce::String pathInUserFolder(const juce::File& file);
// A file as the status line and a save's question name it, between double quotes, so that files of
// one name read apart: by pathInUserFolder ("Live/Set.orrmulti"), else by its name and the folder
// it lies in ("Set.orrmulti" in "Exports").
juce::String shownFile(const juce::File& file);
// A file as the question before a save replaces it names it: as shownFile does, with the user
// folder's name too for a file in one ("Set.orrmulti" in "Multis"), as a file elsewhere is named
// with its folder's.
juce::String shownFileInFolder(const juce::File& file);
// "Patches" and "Multis" inside userDataFolder(), created when missing.
juce::File userPatchFolder();
juce::File userMultiFolder();

// The path of a patch file as multis and the plug-in state keep it: relative to the user patch
// folder ("Keys/Deep.orrpatch", folders joined by '/') when the file lies inside it, so a project
// opened on another machine or account finds the patch in that user's folder and carries no home
// folder; the full path otherwise. Empty stays empty. Creates no folder.
std::string portablePatchPath(const std::string& path);
// The full path a kept path names: a relative one lies in the user patch folder; a full one (as
// every patch in files of earlier versions has) is taken as it is. A kept path beginning with "~"
// is relative, never the home folder of whoever opens the file. Empty stays empty.
std::string resolvePatchPath(const std::string& kept);

// The loaded multi's file as the plug-in state keeps it: its path below the user multi folder
// ("Live/Set.orrmulti", folders joined by '/'), so a project opened on another machine or account
// finds its multi in that user's folder and carries no home folder. Empty for an empty File and
// for a file outside that folder: a state names no other file.
juce::String portableMultiPath(const juce::File& file);
// The file a kept multi path names, below the user multi folder: where the scan of the multi
// folders lists the file at that path (FolderScan::listedPlace), so a path through a link is the
// file's real place when that lies in the multi folders, and an empty File when it leads out of
// them; an empty File too for an empty path, a full one, one with a "." or ".." part, one deeper
// than the scan goes or as long as a path the system refuses (told before its parts are looked
// at: a host's state may hold millions), and a folder (the path comes from a host's bytes, and
// serves only to place the multi among the listed ones and to propose where it is saved). Creates
// no folder; any thread.
juce::File resolveMultiPath(const juce::String& kept);

} // namespace PatchIO

} // namespace orrery
