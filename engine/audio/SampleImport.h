#pragma once
// Sample import: the user's own audio as sound sources a sample layer can play.
//
// In:   one audio file (WAV, AIFF, FLAC, Ogg Vorbis, Opus or MP3), or a folder of WAV, AIFF and
//       FLAC files whose names carry note names.
// Out:  a user SoundSource ("user:" + full path) published in the process-wide library: one
//       zone for a file, one zone per file for a folder, spread over the keyboard between their
//       root keys. Each zone is normalised to a peak of 0.89 and keeps a loop stored in its file.
// Threads: any thread but the audio thread (the editor's imports, a host thread's load of a state
// or a program); reading blocks the caller while the audio is decoded. Two threads importing one
// file at once both read it; the library keeps the first source and both get its index.
//
// Files come from anywhere, so nothing in them is trusted: only regular files are read (the
// open never waits, and a FIFO or a device named like audio is refused once open); a file that
// no reader accepts, that is empty, or that claims an absurd rate or channel count is refused;
// room is made once for exactly the frames kept, so an import holds what it keeps plus a small
// margin, and a claimed length only cuts the audio shorter; a file keeps at most
// kMaxImportFrames; the WAV and AIFF readers are shown only a header composed from the import's
// own walk of the file, then the sample bytes it measured (no chunk or size of the file reaches
// them), and metadata is read only from bytes the file holds; every frame count is of 64 bits and
// never negative; roots and loops are clamped into the zone; non-finite samples become silence. A refused import returns -1 and
// leaves the library as it was.
#include "dsp/sample/SampleZone.h"
#include "dsp/sample/SoundSourceLibrary.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace orrery {

inline constexpr const char* kUserSourcePrefix = "user:";
inline constexpr int kMaxImportSeconds = 600;      // the longest audio read from one file
// The most frames per channel one file keeps: 600 s at 48 kHz, about 230 MB for stereo. The 600 s
// hold at 48 kHz and below; a denser file keeps its first 28.8 million frames (at 96 kHz its
// first 300 s, at 384 kHz its first 75 s) and the import reports it cut.
inline constexpr std::int64_t kMaxImportFrames = 28'800'000;
inline constexpr float kImportPeak = 0.89f;        // peak after normalisation
// Files a multisample folder lists. No reader here takes ".caf" (Core Audio formats are not
// available on this platform), so such files are skipped like any unreadable one.
inline constexpr const char* kMultisamplePattern = "*.wav;*.aif;*.aiff;*.flac;*.caf";

// Plausibility limits for what a file header may claim.
inline constexpr double kMinImportRate = 1000.0;
inline constexpr double kMaxImportRate = 384000.0;
inline constexpr int kMaxImportChannels = 64;

// What an import read and left out, for the editor to say.
struct ImportReport {
    int filesRead = 0;  // the files that gave a zone
    int filesCut = 0;   // of those, the ones whose audio ran on past kMaxImportFrames
    // The shortest and the longest audio a cut file kept, in seconds.
    double shortestCutSeconds = 0.0;
    double longestCutSeconds = 0.0;

    // The status line's note on the cut: "cut to its first 300 s" for one file, "2 files cut to
    // their first 75-300 s" for a folder; empty when nothing was cut.
    juce::String cutNote() const;
};

class SampleImport {
public:
    // One file as a user source with one zone; the library index or -1. The report, when given,
    // tells what the file gave (nothing when it was imported before and not read again).
    static int importAudioFile(dsp::SoundSourceLibrary& library, const juce::File& file,
                               ImportReport* report = nullptr);
    // The readable audio files directly inside a folder as one user source; the index or -1.
    static int importMultisampleFolder(dsp::SoundSourceLibrary& library, const juce::File& folder,
                                       ImportReport* report = nullptr);

    // Reads one file into a zone whose fields hold their defaults: channels, rate, root key and
    // loop. False (the zone then undefined) when no reader accepts the file. A file read is
    // counted in the report, when given.
    static bool loadZone(const juce::File& file, dsp::SampleZone& zone, ImportReport* report = nullptr);

    // The root key a file name (without extension) gives: a note name ("C3" = 60, "Bb2",
    // "F#-1"), searched from the end; else the last number below 128 standing alone between
    // "_", "-", " " and "."; else 60.
    static int rootFromName(const juce::String& name);
};

} // namespace orrery
