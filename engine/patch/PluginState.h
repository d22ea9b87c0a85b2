#pragma once
// The instrument's state as the host saves it with a project.
//
// One XML document, root OrreryState: the whole multi (parts, mix, globals, multi racks), the
// editor's view (edited part, page, zoom, multi name, keyboard flag), the patch lock, the
// bindings of the 64 automation slots and the MIDI-learn table, inside the framework's
// standard chunk ("VC2!", a 32-bit little-endian length, the XML on one line, a zero byte).
//
// Threads: any host thread but the audio thread (normally the message thread), while audio may
// run and the editor paints. Both hold the processor's session lock throughout, so neither meets a
// patch or multi load half done; restoring first reads the user samples the multi names, before
// it takes the lock. Of two restores on two threads at once, the one that arrived last stays,
// whichever read its samples longer. Saving reads a copy of the session (the part records, the
// patch lock, the edited part and the view); restoring writes the engine at once and hands the
// restored records, lock, edited part and view to the processor as a new session, which the
// message thread takes over (at once when it is the one restoring), so the editor never reads a
// record while it is rewritten. Restoring asks every part to fall silent before the new multi is
// written; the audio thread carries that out at its next block. The MIDI-learn table is laid out
// whole and handed to the audio thread in one exchange (LearnTable), so it never matches a
// half-written entry nor misses a mapping while the table is rewritten.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace orrery {

class OrreryProcessor;

namespace PluginState {

inline constexpr const char* kStateTag = "OrreryState";
// A state holds eight patches and small tables: far below this. The fullest the instrument keeps,
// every text at its bound (kMaxNameBytes and the others) and of characters the writer makes six
// bytes of, is some 4.4 MB.
inline constexpr std::int64_t kMaxStateBytes = 16 << 20;
// The most a plug-in's wrapper takes from a host for one state: the largest state text and room
// for the framing around it (the chunk's header, the wrapper's own data). A host's stream or text
// that holds more is refused before it is gathered.
inline constexpr std::int64_t kMaxHostStateBytes = kMaxStateBytes + (64 << 10);

// The document; pending host values are taken into the engine first, so a host move made
// just before saving is saved.
std::unique_ptr<juce::XmlElement> toXml(OrreryProcessor& processor);

// Restores a chunk. False, with nothing changed and `error` saying why, when it is not a
// state chunk: too short, wrong header, zero length, oversized, unparsable, or another root. The
// reason is said of the state in a user's words, to follow its name: "is empty", "is a Tessella FX
// Rack state, not a Tessella state".
bool restore(OrreryProcessor& processor, const void* data, int sizeInBytes, juce::String* error = nullptr);

} // namespace PluginState
} // namespace orrery
