#pragma once
// Capture export: the capture history turned into files a user can drag into a project.
//
// The last 60 seconds at most of the master output, from its first audible sample on, as a stereo
// 24-bit WAV, and the MIDI played from that sample on as a format-1 MIDI file (960 ticks per
// quarter note, no tempo event, so 1920 ticks a second at the readers' 120 BPM): both in a new
// folder "Capture <date time>" inside the captures folder. Two exports within one second get
// distinct folders (" (2)", " (3)", ...), so neither overwrites nor appends to the other. Each file
// is written whole or not at all (a full disk leaves no cut file); a folder in which neither could
// be written is removed again.
//
// Message thread. What goes into the files is copied out of the history while the capture holds
// it (so a preparation on a host's thread cannot replace the rings meanwhile); the files are
// written after it is let go.
#include "engine/audio/FlowCapture.h"

#include <juce_core/juce_core.h>

namespace orrery::ui::CaptureExport {

inline constexpr double kSeconds = 60.0;
inline constexpr float kSilence = 0.0001f;
inline constexpr int kTicksPerQuarter = 960;

struct Outcome {
    juce::File folder;         // the capture's folder; empty when there was nothing to capture
    bool folderMade = false;
    bool wavWritten = false;
    bool midiWritten = false;
    juce::int64 frames = 0;    // frames in the WAV
    // Why the folder or a file could not be written, in a user's words (whyNotWritten); empty
    // for what was written.
    juce::String folderWhy, wavWhy, midiWhy;

    // The message for the status line; it names the capture's folder, not where it lies. A
    // failure reads as every failed save does: what, where, and why.
    juce::String message() const;
};

// Makes `root` when missing, drains the history and writes the two files into a new folder named
// for `now` (local time).
Outcome save(FlowCapture& capture, const juce::File& root, juce::Time now);

} // namespace orrery::ui::CaptureExport
