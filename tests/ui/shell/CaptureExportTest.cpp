// Capture export: the last minute of the master output from its first audible sample as a 24-bit
// WAV, the MIDI from that sample on as a format-1 MIDI file, both in a folder of their own.
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadBounds.h"
#include "tests/ui/shell/EditorTestKit.h"

#include "ui/shell/bars/CaptureExport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>

namespace orrery::test {
namespace {

namespace CaptureExport = ui::CaptureExport;

struct Wav {
    int bits = 0, channels = 0;
    double rate = 0.0;
    juce::int64 frames = 0;
};
Wav readWav(const juce::File& f)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(f.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    return { static_cast<int>(reader->bitsPerSample), static_cast<int>(reader->numChannels), reader->sampleRate,
             reader->lengthInSamples };
}

// The header's format word, the division and the note-on ticks of the one track.
struct Mid {
    int format = -1, division = 0, tracks = 0;
    std::vector<double> noteOnTicks;
};
Mid readMid(const juce::File& f)
{
    Mid m;
    juce::MemoryBlock bytes;
    if (!f.loadFileAsData(bytes) || bytes.getSize() < 14)
        return m;
    const auto* b = static_cast<const juce::uint8*>(bytes.getData());
    m.format = (b[8] << 8) | b[9];
    juce::MidiFile file;
    juce::MemoryInputStream in(bytes, false);
    if (!file.readFrom(in))
        return m;
    m.division = file.getTimeFormat();
    m.tracks = file.getNumTracks();
    if (m.tracks > 0)
        for (const auto* e : *file.getTrack(0))
            if (e->message.isNoteOn())
                m.noteOnTicks.push_back(e->message.getTimeStamp());
    return m;
}

// The events of the first track of a MIDI file (-1 when it is not one): channel messages with or
// without running status, and meta events.
int countTrackEvents(const juce::File& f)
{
    juce::MemoryBlock bytes;
    if (!f.loadFileAsData(bytes) || bytes.getSize() < 22)
        return -1;
    const auto* b = static_cast<const juce::uint8*>(bytes.getData());
    const std::size_t size = bytes.getSize();
    if (std::memcmp(b + 14, "MTrk", 4) != 0)
        return -1;
    std::size_t pos = 22;
    int count = 0;
    juce::uint8 status = 0;
    while (pos < size) {
        while (pos < size && (b[pos] & 0x80) != 0)  // the delta time
            ++pos;
        if (++pos >= size)
            return -1;
        if (b[pos] == 0xFF) {  // meta: type, length (one byte here), data
            if (pos + 2 >= size)
                return -1;
            pos += 3u + b[pos + 2];
        } else {
            if ((b[pos] & 0x80) != 0)
                status = b[pos++];
            const int high = status & 0xF0;
            pos += (high == 0xC0 || high == 0xD0) ? 1 : 2;
        }
        ++count;
    }
    return pos == size ? count : -1;
}

class CaptureFiles : public ::testing::Test {
protected:
    // `seconds` of audio at `rate`, silent for the first `silentSeconds`, then a quiet sine; a
    // note-on at the first audible sample and one a quarter note (at 120 BPM) later.
    void play(double rate, double seconds, double silentSeconds)
    {
        capture.prepare(rate);
        const auto total = static_cast<std::int64_t>(rate * seconds);
        const auto silent = static_cast<std::int64_t>(rate * silentSeconds);
        constexpr int kBlock = 4096;
        std::vector<float> l(kBlock), r(kBlock);
        for (std::int64_t start = 0; start < total; start += kBlock) {
            const int n = static_cast<int>(std::min<std::int64_t>(kBlock, total - start));
            for (int i = 0; i < n; ++i) {
                const std::int64_t k = start + i;
                l[static_cast<std::size_t>(i)] = k < silent ? 0.00005f : 0.25f * std::sin(0.01f * static_cast<float>(k));
                r[static_cast<std::size_t>(i)] = k < silent ? -0.0001f : 0.0f;
            }
            for (const std::int64_t at : { silent, silent + static_cast<std::int64_t>(rate / 2.0) })
                if (at >= start && at < start + n) {
                    const std::uint8_t on[] = { 0x90, 60, 100 };
                    capture.pushMidi(on, 3, static_cast<int>(at - start));
                }
            capture.pushAudio(l.data(), r.data(), n);
            capture.drain();
        }
    }

    juce::ScopedJuceInitialiser_GUI gui;
    TempUserFolders folders;
    FlowCapture capture;
    juce::File root = folders.root.getChildFile("Captures");
    const juce::Time when { 2025, 2, 2, 9, 5, 7, 0, true };  // 2 March 2025, 09:05:07 local
};

TEST_F(CaptureFiles, WritesFromTheFirstAudibleSampleA24BitWavAndAFormat1MidiFile)
{
    play(48000.0, 10.0, 2.0);
    const CaptureExport::Outcome out = CaptureExport::save(capture, root, when);
    ASSERT_TRUE(out.folderMade && out.wavWritten && out.midiWritten) << out.message();
    EXPECT_EQ(out.folder, root.getChildFile("Capture 2025-03-02 09-05-07"));
    EXPECT_EQ(out.message(), "Capture saved to \"Capture 2025-03-02 09-05-07\"");

    const Wav wav = readWav(out.folder.getChildFile("Capture.wav"));
    EXPECT_EQ(wav.bits, 24);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 48000.0);
    EXPECT_EQ(wav.frames, 8 * 48000);

    const Mid mid = readMid(out.folder.getChildFile("Capture.mid"));
    EXPECT_EQ(mid.format, 1);
    EXPECT_EQ(mid.division, 960);
    EXPECT_EQ(mid.tracks, 1);
    EXPECT_EQ(mid.noteOnTicks, (std::vector<double> { 0.0, 960.0 }));
}

TEST_F(CaptureFiles, KeepsTheLastMinute)
{
    play(44100.0, 90.0, 0.0);
    const CaptureExport::Outcome out = CaptureExport::save(capture, root, when);
    ASSERT_TRUE(out.wavWritten);
    EXPECT_EQ(readWav(out.folder.getChildFile("Capture.wav")).frames, 2646000);
    EXPECT_TRUE(readMid(out.folder.getChildFile("Capture.mid")).noteOnTicks.empty());  // played before the window
}

TEST_F(CaptureFiles, TwoExportsInOneSecondMakeTwoIntactPairs)
{
    play(48000.0, 3.0, 1.0);
    const CaptureExport::Outcome first = CaptureExport::save(capture, root, when);
    const CaptureExport::Outcome second = CaptureExport::save(capture, root, when);
    ASSERT_TRUE(first.wavWritten && first.midiWritten && second.wavWritten && second.midiWritten);
    EXPECT_EQ(second.folder, root.getChildFile("Capture 2025-03-02 09-05-07 (2)"));
    for (const auto* out : { &first, &second }) {
        EXPECT_EQ(readWav(out->folder.getChildFile("Capture.wav")).frames, 2 * 48000);
        EXPECT_EQ(readMid(out->folder.getChildFile("Capture.mid")).noteOnTicks, (std::vector<double> { 0.0, 960.0 }));
    }
}

TEST_F(CaptureFiles, NothingPlayedMakesOnlyTheCapturesFolder)
{
    const CaptureExport::Outcome out = CaptureExport::save(capture, root, when);
    EXPECT_EQ(out.message(), "Nothing to capture yet - play something first");
    EXPECT_TRUE(root.isDirectory());
    EXPECT_EQ(root.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);

    // Only silence: the export still holds the last sample.
    play(48000.0, 1.0, 5.0);
    const CaptureExport::Outcome silent = CaptureExport::save(capture, root, when);
    EXPECT_EQ(readWav(silent.folder.getChildFile("Capture.wav")).frames, 1);
}

TEST_F(CaptureFiles, AFolderThatCannotBeMadeIsReportedAsAFailure)
{
    play(48000.0, 1.0, 0.0);
    ASSERT_TRUE(root.replaceWithText("a file where the captures folder goes"));
    const CaptureExport::Outcome out = CaptureExport::save(capture, root, when);
    EXPECT_FALSE(out.folderMade);
    EXPECT_EQ(out.message(), "Could not save the capture to \"Capture 2025-03-02 09-05-07\" in \"Captures\": "
                             "a file stands where its folder should be");
}

// A disk that takes neither file, or the MIDI file but not the audio: the status line says which
// file of which capture could not be saved, and why; a capture of which nothing was written
// leaves no folder.
TEST_F(CaptureFiles, AFileThatCannotBeWrittenIsNamedWithTheReason)
{
    play(48000.0, 2.0, 0.0);
    struct Case {
        rlim_t room;
        const char* told;
        bool folderKept;
    };
    const Case cases[] = {
        { 0,
          "Could not save the capture to \"Capture.wav\" and \"Capture.mid\" in \"Capture 2025-03-02 09-05-07\": "
          "there is no room left on the disk",
          false },
        { 64 << 10,
          "Could not save the capture's audio to \"Capture.wav\" in \"Capture 2025-03-02 09-05-07\": "
          "there is no room left on the disk",
          true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.room));
        CaptureExport::Outcome out;
        {
            const FileSizeLimit limit(c.room);
            ASSERT_TRUE(limit.applied);
            out = CaptureExport::save(capture, root, when);
        }
        EXPECT_EQ(out.message(), c.told);
        EXPECT_EQ(out.folder.isDirectory(), c.folderKept);
        EXPECT_FALSE(out.folder.getChildFile("Capture.wav").exists());
    }
}

// Host MIDI as dense as the capture takes it: every note of every channel held from the first
// sample and never released, then a controller message on every sample of the minute. Saving it
// takes time in proportion to the events written (no note looks ahead for its release).
TEST_F(CaptureFiles, TheDensestMidiAHostCanSendIsSavedInProportionToItsSize)
{
    constexpr double kRate = 48000.0;
    capture.prepare(kRate);
    constexpr int kBlock = 1920;  // the minute in 1500 blocks
    std::vector<float> l(kBlock, 0.25f), r(kBlock, 0.25f);
    int events = 0;
    for (std::int64_t start = 0; start < static_cast<std::int64_t>(kRate * 60.0); start += kBlock) {
        for (int i = 0; i < kBlock; ++i) {
            const std::uint8_t on[] = { static_cast<std::uint8_t>(0x90 | (i / 128)), static_cast<std::uint8_t>(i % 128), 100 };
            const std::uint8_t cc[] = { 0xB0, 1, static_cast<std::uint8_t>(i % 128) };
            capture.pushMidi(start == 0 ? on : cc, 3, i);
            ++events;
        }
        capture.pushAudio(l.data(), r.data(), kBlock);
        capture.drain();
    }
    CaptureExport::Outcome out;
    {
        const ReadBounds bounds("a minute of MIDI on every sample", 10.0, 1024);
        out = CaptureExport::save(capture, root, when);
    }
    ASSERT_TRUE(out.midiWritten);
    // Counted here: the framework's reader pairs every note with its release, as the save did not.
    EXPECT_EQ(countTrackEvents(out.folder.getChildFile("Capture.mid")), events + 1) << "every event, and the end of the track";
}

using CaptureButton = EditorFixture;

TEST_F(CaptureButton, SavesWhatTheInstrumentPlayedAndRevealsTheFolder)
{
    Mouse(editor->topBar->captureButton).click(5, 5);
    EXPECT_EQ(editor->statusLine.getText(), "Nothing to capture yet - play something first");
    EXPECT_TRUE(FlowCapture::userFolder().isDirectory());

    proc->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(proc->getTotalNumOutputChannels(), 512);
    for (int b = 0; b < 100; ++b) {
        juce::MidiBuffer midi;
        if (b == 10)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.9f), 0);
        if (b == 60)
            midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
        proc->processBlock(buffer, midi);
    }
    Mouse(editor->topBar->captureButton).click(5, 5);
    ASSERT_EQ(dialogs.revealed.size(), 1);
    const juce::File folder = dialogs.revealed[0];
    EXPECT_EQ(folder.getParentDirectory(), FlowCapture::userFolder());
    EXPECT_TRUE(folder.getFileName().startsWith("Capture "));
    EXPECT_EQ(editor->statusLine.getText(), "Capture saved to \"" + folder.getFileName() + "\"");
    const auto wav = readWav(folder.getChildFile("Capture.wav"));
    EXPECT_EQ(wav.bits, 24);
    EXPECT_GT(wav.frames, 0);
    EXPECT_LE(wav.frames, 90 * 512);
    EXPECT_EQ(readMid(folder.getChildFile("Capture.mid")).format, 1);
}

} // namespace
} // namespace orrery::test
