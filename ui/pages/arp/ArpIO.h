#pragma once
// The ARP page's files: the MIDI render of the pattern (dragged into the host or just saved),
// pattern files ("ArpPatterns", root OrreryArpPattern) and the groove taken from a MIDI file.
// All of them work on one part's 242 arpeggiator parameters: the edited part's unless given another.
//
// The render plays the pattern offline, as if a C minor triad from middle C were held, at the
// tempo of the last audio block, for a whole number of bars chosen so the pattern repeats
// completely where it can. Nothing is recorded from the engine.
//
// Threads: message thread. Parameter values are read once, without a lock; writes go through
// EditorPort::uiSetParam.
#include "ui/context/UiContext.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace orrery::ui {

struct ArpIO {
    ArpIO() = delete;

    static constexpr int kTicksPerQuarter = 960;
    static constexpr std::int64_t kMaxPatternFileBytes = 1 << 20;
    static constexpr std::int64_t kMaxGrooveFileBytes = 4 << 20;

    // ---- MIDI render ----------------------------------------------------------------------

    struct Note {
        int note = 60;
        float velocity = 1.0f;
        double start = 0.0;  // quarter notes from the start of the clip
        double end = 0.0;
    };
    struct Render {
        std::vector<Note> notes;  // in the order they were made
        int bars = 1;
        double bpm = 120.0;  // clamped to 20..400
        double lengthQuarters = 4.0;
    };

    // The notes the pattern plays over the clip; `arp` points at the 242 arpeggiator values.
    static Render render(const float* arp, double bpm);
    // The clip as a one-track MIDI file at 960 ticks per quarter note: track name, tempo, 4/4,
    // then the notes on channel 1 within the clip. Notes of one pitch never overlap: an earlier
    // note ends where the next one of its pitch starts.
    static juce::MidiFile toMidiFile(const Render& render);
    // Renders the edited part's pattern at the published tempo and writes it to "Arp Captures"
    // in the instrument's music folder, named after the moment `now` to the second (a second
    // capture within that second is numbered). The written file, or an empty File; `message`
    // always says what happened.
    static juce::File writeCapture(UiContext& ctx, juce::String& message, juce::Time now = juce::Time::getCurrentTime());

    // ---- pattern files --------------------------------------------------------------------

    // "ArpPatterns" in the user data folder, created when missing.
    static juce::File patternFolder();
    // `part`'s pattern (-1: the edited part's) as an OrreryArpPattern element named `name`.
    static std::unique_ptr<juce::XmlElement> toXml(UiContext& ctx, const juce::String& name, int part = -1);
    // Reads a pattern file into `part` (-1: the edited part). False (nothing written) when the file
    // is not a readable pattern; otherwise `name` becomes the pattern's name (the file's when it
    // names none), its longest beginning of at most kMaxNameBytes.
    static bool readPattern(UiContext& ctx, const juce::File& file, juce::String& name, int part = -1);
    // The same in two steps: the file read (none when it is no readable pattern), with nothing of
    // the session held; then what it read written into `part`, named after `file` when it names
    // no pattern.
    static std::unique_ptr<juce::XmlElement> readPatternFile(const juce::File& file);
    static void writePattern(UiContext& ctx, const juce::XmlElement& pattern, const juce::File& file,
                             juce::String& name, int part);

    // ---- groove match ---------------------------------------------------------------------

    // Takes the timing and accents of the first two bars of a MIDI file's note-ons into the
    // edited part's groove tables and selects "Groove Match (MIDI)". The status message.
    static juce::String loadGroove(UiContext& ctx, const juce::File& file, int part = -1);
    // The same for the bytes of a MIDI file, named `fileName` in the message; more than
    // kMaxGrooveFileBytes of them are refused, as a file of that size is.
    static juce::String loadGroove(UiContext& ctx, const void* data, std::size_t size, const juce::String& fileName,
                                   int part = -1);
};

} // namespace orrery::ui
