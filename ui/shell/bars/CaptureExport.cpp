#include "ui/shell/bars/CaptureExport.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/WholeFileWriter.h"
#include "ui/shell/Dialogs.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace orrery::ui::CaptureExport {

namespace {

constexpr const char* kWavName = "Capture.wav";
constexpr const char* kMidiName = "Capture.mid";

// A folder or file as the status line names it: by its own name, never the folders above it (the
// user's home folder among them).
juce::String quoted(const juce::File& item)
{
    return "\"" + item.getFileName() + "\"";
}

// "Capture 2025-03-02 09-05-07", or with " (2)", " (3)", ... when that folder exists already.
juce::File freshFolder(const juce::File& root, juce::Time now)
{
    const juce::String base = "Capture " + now.formatted("%Y-%m-%d %H-%M-%S");
    juce::File folder = root.getChildFile(base);
    for (int n = 2; folder.exists(); ++n)
        folder = root.getChildFile(base + " (" + juce::String(n) + ")");
    return folder;
}

// True when the writer put the file in place; otherwise `why` says why.
bool committed(WholeFileWriter& out, bool wrote, juce::String& why)
{
    if (wrote && out.commit())
        return true;
    why = whyNotWritten(out.error());
    return false;
}

// Streamed into a temporary beside the file; it takes the file's name only once the framework's
// writer has completed the header and every byte went out.
bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& why)
{
    WholeFileWriter out(file);
    if (!out.openedOk())
        return committed(out, false, why);
    bool ok = false;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream = out.lend();
        // The writer takes the stream only when it is made; otherwise the stream stays ours.
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), sampleRate, 2, 24, {}, 0));
        if (writer != nullptr) {
            stream.release();
            ok = writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
        }
    }  // the writer completes the header and lets the stream go
    return committed(out, ok, why);
}

bool writeMidi(const juce::File& file, const juce::MidiMessageSequence& track, juce::String& why)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(kTicksPerQuarter);
    midi.addTrack(track);
    WholeFileWriter out(file);
    return committed(out, out.openedOk() && midi.writeTo(out, 1), why);
}

} // namespace

juce::String Outcome::message() const
{
    if (folder == juce::File())
        return "Nothing to capture yet - play something first";
    if (!folderMade)
        return Dialogs::notSaved("the capture", folder, folderWhy);
    const juce::File wav = folder.getChildFile(kWavName);
    const juce::File mid = folder.getChildFile(kMidiName);
    if (!wavWritten && !midiWritten)
        return "Could not save the capture to " + quoted(wav) + " and " + PatchIO::shownFile(mid) + ": " + wavWhy
               + (midiWhy != wavWhy ? "; " + quoted(mid) + ": " + midiWhy : juce::String());
    if (!wavWritten)
        return Dialogs::notSaved("the capture's audio", wav, wavWhy);
    if (!midiWritten)
        return Dialogs::notSaved("the capture's MIDI", mid, midiWhy);
    return "Capture saved to " + quoted(folder);
}

Outcome save(FlowCapture& capture, const juce::File& root, juce::Time now)
{
    Outcome out;
    (void) root.createDirectory();

    // The last minute from its first audible sample on, and the MIDI from that sample on.
    struct Take {
        juce::AudioBuffer<float> audio;
        juce::MidiMessageSequence track;
        double sampleRate = 0.0;
    };
    std::optional<Take> take = capture.readHistory([](const FlowCapture& history) -> std::optional<Take> {
        const std::int64_t capacity = history.ringLength();
        const std::int64_t end = history.historyWritten;
        const std::int64_t n = std::min({ capacity, end, static_cast<std::int64_t>(history.sampleRate * kSeconds) });
        if (n < 1)
            return std::nullopt;

        // Leading silence is skipped; at least the last sample stays.
        std::int64_t first = end - n;
        auto at = [&](const std::vector<float>& ring, std::int64_t pos) { return ring[static_cast<std::size_t>(pos % capacity)]; };
        while (first < end - 1 && std::abs(at(history.historyLeft, first)) <= kSilence
               && std::abs(at(history.historyRight, first)) <= kSilence)
            ++first;

        Take t;
        t.sampleRate = history.sampleRate;
        const std::int64_t length = end - first;
        t.audio.setSize(2, static_cast<int>(length));
        for (std::int64_t k = 0; k < length; ++k) {
            t.audio.setSample(0, static_cast<int>(k), at(history.historyLeft, first + k));
            t.audio.setSample(1, static_cast<int>(k), at(history.historyRight, first + k));
        }
        const double ticksPerSample = kTicksPerQuarter * 2.0 / history.sampleRate;
        for (const CapturedMidi& m : history.midiHistory) {
            if (m.time < first || m.size < 1 || m.size > 3)
                continue;
            const double tick = static_cast<double>(m.time - first) * ticksPerSample;
            t.track.addEvent(juce::MidiMessage(m.bytes, m.size, tick));
        }
        return t;
    });
    if (!take)
        return out;

    out.folder = freshFolder(root, now);
    if (const int error = makeFolders(out.folder); error != 0) {
        out.folderWhy = whyNotWritten(error);
        return out;
    }
    out.folderMade = true;

    out.frames = take->audio.getNumSamples();
    out.wavWritten = writeWav(out.folder.getChildFile(kWavName), take->audio, take->sampleRate, out.wavWhy);
    out.midiWritten = writeMidi(out.folder.getChildFile(kMidiName), take->track, out.midiWhy);
    // A capture of which nothing could be written leaves no empty folder to puzzle over.
    if (!out.wavWritten && !out.midiWritten)
        (void) out.folder.deleteFile();
    return out;
}

} // namespace orrery::ui::CaptureExport
