#pragma once
// Multi elements and ".orrmulti" files: the whole instrument setup.
//
// The element OrreryMulti holds 8 Part elements (each with its index, the path of the file its
// patch came from when it has one, relative to the user patch folder when the file lies inside
// it, the part's patch as an OrreryPatch element and a Mix element with the 17 part-mix values)
// and a Global element with the global and multi-rack values that differ from their defaults.
// It is the content of multi files and the first child of the plug-in state.
//
// Reading replaces the engine part by part (no patch lock: a multi says what every part
// plays); parts the element does not name keep their patch, mix and record. Globals and multi
// racks are always reset first.
//
// Threads: message thread (editor) or the host's state thread, like every patch load.
#include "engine/patch/PatchFile.h"

#include <array>

namespace orrery {

namespace PatchIO {

inline constexpr const char* kMultiExtension = ".orrmulti";
inline constexpr const char* kMultiTag = "OrreryMulti";
// Eight patches and the globals stay far below this.
inline constexpr std::int64_t kMaxMultiFileBytes = 16 << 20;
// The texts of eight patches, each byte written as at most six (writtenBytes), leave most of it to
// the values (the fullest multi's take some 900 KB).
static_assert(writtenBytes(kNumParts * kMaxPatchTextBytes) <= kMaxMultiFileBytes / 2);

// The parts' values and sources are captured from the engine; their metadata comes from the
// records (the processor's part records).
std::unique_ptr<juce::XmlElement> multiToXml(Multi& multi, const std::array<PatchData, kNumParts>& records);

// The part (0..7) a multi element's "Part" child loads into: its "index", or -1 when it has
// none or one outside 0..7, and then the load passes it by.
int partIndexOf(const juce::XmlElement& partElement);

// Loads the element into the engine and the records (its tag name is not checked).
void multiFromXml(Multi& multi, const juce::XmlElement& element, std::array<PatchData, kNumParts>& records,
                  ReadReport* report = nullptr);

// Replaces the file through a temporary file; true only when it is on disk.
bool saveMultiToFile(Multi& multi, const std::array<PatchData, kNumParts>& records, const juce::File& file);

// The multi element of a file, read and checked (size cap, XML, root OrreryMulti with letter
// case ignored), not yet loaded: what a load reads before it changes anything. Null, with
// report->error saying why, for a missing, oversized, unreadable or foreign file.
std::unique_ptr<juce::XmlElement> readMultiFile(const juce::File& file, ReadReport* report = nullptr);

// True when the file held a multi, which is then loaded. False, with nothing changed and
// report->error saying why, for a missing, oversized, unreadable or foreign file.
bool loadMultiFromFile(const juce::File& file, Multi& multi, std::array<PatchData, kNumParts>& records,
                       ReadReport* report = nullptr);

} // namespace PatchIO
} // namespace orrery
