#pragma once
// Patch elements and ".orrpatch" files.
//
// The element OrreryPatch holds one PatchData: metadata as attributes, one Source per
// non-empty layer zone, and Values with one V per stored value. Parameters are named by their
// text id without the part prefix ("LA.Wave"); waves, filter types and effect types by their
// ids and modulation choices by their names (a modulation choice also carries its position,
// because some names repeat), so files survive reordered tables. Every other value is a
// number. The same element describes each part inside multi files and the plug-in state.
//
// Reading is defensive: files above a size cap, unparsable or foreign XML are refused and
// leave the caller's record untouched; unknown ids are skipped and reported; numbers that are
// not finite or do not fit a float are dropped and reported (the parameter keeps its default). Values are made valid (clamped,
// rounded) when applied to a part, not here. Texts are kept to their bounds (kMaxNameBytes and the
// others): a longer name, description or tag list keeps its beginning, a longer source id is not
// kept, so that the patch written again stays within the cap of the file, multi or state it goes
// into.
//
// Threads: whoever calls (message thread, or the host's state thread); no shared state except
// the wavetable bank's wave list, which never changes.
#include "engine/patch/KeptText.h"
#include "engine/patch/LegacyNames.h"
#include "engine/patch/PatchData.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orrery {

class Multi;

namespace PatchIO {

inline constexpr const char* kPatchExtension = ".orrpatch";
inline constexpr const char* kPatchTag = "OrreryPatch";
// A patch file holds at most a few hundred kilobytes; anything far larger is not one.
inline constexpr std::int64_t kMaxPatchFileBytes = 4 << 20;
// The text one patch keeps as it is read, each field at its bound: five names, its description and tags, a
// source id for each zone of each layer and, in multis and states, the path of its file.
inline constexpr std::size_t kMaxPatchTextBytes = 5 * kMaxNameBytes + kMaxDescriptionBytes + kMaxTagsBytes
                                                  + kNumLayers * kLayerZones * kMaxSourceIdBytes + kMaxPathBytes;
// Each byte written as at most six (writtenBytes), they leave most of a patch file to the values
// (the fullest patch's take some 100 KB).
static_assert(writtenBytes(kMaxPatchTextBytes) <= kMaxPatchFileBytes / 2);

// What reading left out. `error` is set when nothing was read (the reason, for the user).
struct ReadReport {
    juce::String error;
    juce::StringArray unknownIds;  // parameter ids this build does not know (left at default)
    int droppedValues = 0;         // values skipped: not finite, or outside the patch's range
    juce::StringArray badNumbers;  // ids whose value is no number a parameter can hold: "nan",
                                   // an infinity, or past the largest float (left at default)
};

std::unique_ptr<juce::XmlElement> toXml(const PatchData& patch, Multi& multi);

// A fresh record filled from the element (its tag name is not checked). Former names are
// renamed through the given tables.
PatchData fromXml(const juce::XmlElement& element, Multi& multi, ReadReport* report = nullptr,
                  const legacy::FormerNames& former = {});

// One value as text: an id or name (isText) or a number with six decimals, more where six
// would not read back as the same float. `index` is a flat index; only its definition matters.
std::string encodeValue(int index, float value, Multi& multi, bool& isText);
// An id or name back to its index (0 when unknown), or a number for the other kinds.
float decodeValue(int index, const juce::String& text, Multi& multi, const legacy::FormerNames& former = {});

// Writes the value attributes of one V element ("s" or "v"; modulation choices also "n", the
// choice's position) and reads them back; a V with neither reads as 0. Shared by multi files.
void writeValue(juce::XmlElement& v, int index, float value, Multi& multi);
float readValue(const juce::XmlElement& v, int index, Multi& multi, const legacy::FormerNames& former = {});

// Creates the parent folder when missing and replaces the file through a temporary file, so a
// failed write leaves any old file as it was. True only when the file is on disk; otherwise `why`,
// when given, says why in a user's words.
bool saveToFile(const PatchData& patch, Multi& multi, const juce::File& file, juce::String* why = nullptr);

// True when the file held a patch: `out` becomes it, with filePath set and the factory flag
// clear. False, with `out` untouched and report->error saying why, when the file is missing, no
// regular file (not opened then), too large, not XML or not a patch (root element other than
// OrreryPatch, letter case ignored).
bool loadFromFile(const juce::File& file, Multi& multi, PatchData& out, ReadReport* report = nullptr);

// The single file or folder name a name typed by the user is stored under: the framework's legal
// file name (path separators, drive colons and the other reserved characters taken out), without
// control characters, surrounding spaces, leading dots (which would hide the file) or trailing
// dots, at most 200 bytes long. Empty when nothing legal is left ("", "..", "???"): such a name
// cannot be saved.
// The patch itself keeps the name as typed.
juce::String legalFileName(const juce::String& typed);
// A typed file name without the white space around it and the dots and spaces it ends with
// (which some file systems drop, so "Set." and "Set" would be one file there). Part of
// legalFileName; saves through a file chooser take only this.
juce::String trimFileName(const juce::String& typed);

// The files of `file`'s name on disk: `file` itself when anything exists at its path, then the
// files beside it whose names differ from its name only in the letter case of the extension
// ("Set.ORRMULTI" beside "Set.orrmulti"), in byte order of their names. Where only one of them is
// there it is the file of that name to the user (a file system that ignores letter case keeps only
// one); where two are there they are two files, which may hold different things. Empty when
// nothing of that name exists.
juce::Array<juce::File> spellingsOnDisk(const juce::File& file);
// The one file a save to `file` replaces: `chosen` (the file the user picked, or accepted as
// proposed) when it is one of spellingsOnDisk(file), otherwise the first of them; an empty File
// when there is none. A save writes over that file alone and never removes another spelling.
juce::File fileSavedOver(const juce::File& file, const juce::File& chosen);

} // namespace PatchIO
} // namespace orrery
