#pragma once
// The one walk the import makes over a WAV, RF64 or AIFF file's chunks, and the header composed
// from what it found: the only structure of such a file that the framework's readers are shown.
//
// The walk takes every size as a number of 64 bits and compares it with what the file holds from
// there before adding anything to it: a chunk that claims more is cut to what the file holds and
// ends the walk (it reaches the end). It finds
// - the format ("fmt ", "COMM"): plain or extensible PCM of 8, 16, 24 or 32 bits, or 32-bit
//   floats; in AIFF, big- or little-endian ("sowt") integers or 32-bit floats ("fl32");
// - the first block of samples ("data", whose size an RF64 file's "ds64" chunk gives when the
//   chunk's own size says to look there; "SSND"), as the whole frames it holds, never more than an
//   AIFF file's "COMM" claims;
// - the metadata the import keeps, the first chunk of each type: a WAV sampler chunk ("smpl") up
//   to its first few loops (the zone plays the first) and instrument chunk ("inst"); an AIFF
//   instrument chunk ("INST") and, of its marker list ("MARK"), the two markers its sustain loop
//   names.
// Everything else is passed over unread: further data chunks, and whatever lies inside or behind
// the samples (XML, cue lists, broadcast extensions, text), however it is sized.
//
// The composed header holds those findings alone, with sizes the walk computed: the format, the
// metadata as kept, and one block of samples exactly as long as the frames found. A reader given
// that header followed by those samples (see ComposedStream) can go nowhere the walk did not.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>

namespace orrery {

// The walk ends after this many chunks (an RF64 file's "ds64" not counted): a recording holds a
// handful, and a file of millions of empty chunks then costs no more than a recording. What was
// found by then is what is read; samples behind them are not found.
inline constexpr int kMaxWalkedChunks = 1024;

struct PcmLayout {
    bool aiff = false;
    bool floating = false;      // 32-bit floats
    bool littleEndian = true;   // always for WAV; AIFF "sowt"
    std::uint32_t channels = 0;
    std::uint32_t bits = 0;
    std::uint32_t rate = 0;     // whole Hz, as the readers take it
    std::int64_t dataStart = 0;  // the first byte of the samples in the file
    std::int64_t frames = 0;     // the whole frames there
    std::string metadata;        // the metadata chunks kept, each whole (header, content, pad), in order

    std::int64_t bytesPerFrame() const { return std::int64_t { channels } * bits / 8; }
    std::int64_t dataBytes() const { return frames * bytesPerFrame(); }
};

// What the walk finds in the stream, or nothing when it holds no format and samples the readers
// decode: a format or width they do not, more channels than an import takes, a rate of 0.
std::optional<PcmLayout> walkPcmChunks(juce::InputStream& in, bool aiff);

// The header of the layout's file as its reader is shown it, to be followed by the samples:
// an RF64 header for WAV (its sizes of 64 bits hold any length), an AIFC one for AIFF.
juce::MemoryBlock composePcmHeader(const PcmLayout& layout);

} // namespace orrery
