/*
 * Writes small audio files into a temporary folder, imports them and checks the resulting sources
 * and zones against values known from the written signal. Most tests take the same path: build a
 * tone, encode it, optionally damage its bytes or add loop metadata, import, then look the source
 * up by the returned index. Sources gather in one library for the length of a test and are
 * identified by path, so cases that reuse a file name need separate folders. Later tests go
 * through the engine, where a stored id must be imported before a layer can take it. The last ones
 * drive the Opus reader directly, without the import.
 */
#include "engine/audio/SampleImport.h"

#include "dsp/factory/FactoryDef.h"
#include "engine/multi/Multi.h"
#include "engine/audio/OpusAudioFormat.h"
#include "tests/engine/audio/AudioFileKit.h"
#include "tests/support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace orrery {
namespace {

using test::Signal;
using test::tone;

// Every test imports into a library of its own (no factory sources), so indices start at 0.
class Import : public ::testing::Test {
protected:
    // Shared by all imports of one test, so loops over several files see it grow; such tests
    // compare the source count with one taken just before, not with a fixed number.
    dsp::SoundSourceLibrary library { std::vector<dsp::detail::FactoryDef> {} };
    test::TempFolder temp;

    const dsp::SoundSource& source(int index)
    {
        const dsp::SoundSource* s = library.getSource(index);
        EXPECT_NE(s, nullptr);
        static const dsp::SoundSource none;
        return s != nullptr ? *s : none;
    }
    // Expects exactly one zone but returns the first one even when there are more. With no zones
    // the caller gets a static default zone, so reading its fields stays valid after the failure
    // is recorded.
    const dsp::SampleZone& onlyZone(int index)
    {
        const dsp::SoundSource& s = source(index);
        EXPECT_EQ(s.zones.size(), 1u);
        static const dsp::SampleZone none;
        return s.zones.empty() ? none : s.zones.front();
    }
};

// One peak over both channels; an empty right channel adds nothing. A NaN compares false inside
// std::max and is passed over, so this cannot show that the samples are finite: the test on
// non-finite samples counts them separately.
float peakOf(const dsp::SampleZone& z)
{
    float p = 0.0f;
    for (const std::vector<float>* ch : { &z.left, &z.right })
        for (float s : *ch)
            p = std::max(p, std::abs(s));
    return p;
}

// Covers from up to but not including to. The window must lie inside the vector and hold at least
// one sample, since an empty one divides zero by zero.
double rms(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Rising zero crossings per second of a window: the frequency of a clean tone.
double crossingsPerSecond(const std::vector<float>& x, std::size_t from, std::size_t to, double rate)
{
    int n = 0;
    // Starts one past the window's first sample so that x[i - 1] never reaches outside it. A
    // sample of exactly zero belongs to the rising side, so a crossing that lands on zero is
    // counted once.
    for (std::size_t i = from + 1; i < to; ++i)
        n += x[i - 1] < 0.0f && x[i] >= 0.0f;
    // The result moves in steps of rate / window. For 11025 samples at 44100 Hz one crossing is
    // worth 4 Hz: a 441 Hz tone gives 110 or 111 crossings, read as 440 or 444.
    return n * rate / static_cast<double>(to - from);
}

// ---- names --------------------------------------------------------------------------------

struct NameCase {
    const char* name;
    int root;
};

TEST(ImportNames, RootKeysComeFromNoteNamesThenNumbers)
{
    // The expected keys put C3 at 60, so a note is 12 * (octave + 2) plus its place in the octave:
    // A4 is 12 * 6 + 9 = 81 and F#-1 is 12 * 1 + 6 = 18. G9 comes to 139 and is held at 127.
    // Numbers behave differently: 128 is ignored and falls back to 60, not clamped.
    const NameCase cases[] = {
        { "Piano_C3", 60 }, { "Pad Bb2", 58 },  // "PAD BB2": the second B is the flat
        { "Kick 36", 36 }, { "Loop 440", 60 },  // 440 is no key; nothing else is
        { "EB1", 39 }, { "C-2", 0 }, { "A#2", 58 }, { "Cs3", 61 }, { "F#-1", 18 },
        { "Strings_G9", 127 },                  // clamped
        { "Bass C12", 60 },                     // two digits: no note, and "C12" is no number
        { "Kick", 60 }, { "", 60 },
        { "Flute_A4_RR2", 81 },                 // the note, not the round-robin index
        { "Horn 127", 127 }, { "Horn 128", 60 }, { "Horn 000064", 64 },
        { "lead c#3 soft", 61 },                // names are compared upper-cased
        { "Vibe_E3-90", 64 },                   // "E3-" : the minus belongs to nothing after one digit
        { "ABBA 2", 2 },                        // no letter A..G stands alone before a digit
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(SampleImport::rootFromName(c.name), c.root) << c.name;
}

// ---- formats ------------------------------------------------------------------------------

struct FormatCase {
    const char* fileName;
    // Also the rate the zone must report, compared exactly, so it has to be one that the format
    // stores unchanged.
    double rate;
    int channels;
    // Chooses the check: sample by sample against the written signal when true, otherwise only
    // length, frequency and the level ratio of the channels.
    bool lossless;
    std::function<bool(const juce::File&, const Signal&)> write;
};

std::vector<FormatCase> formatCases()
{
    return {
        { "tone.wav", 44100.0, 2, true, [](const juce::File& f, const Signal& s) { return test::writeWav(f, s, 24); } },
        { "tone.aiff", 96000.0, 2, true,
          [](const juce::File& f, const Signal& s) {
              juce::AiffAudioFormat fmt;
              return test::writeWithFormat(fmt, f, s, 24);
          } },
        { "tone.aif", 22050.0, 1, true,
          [](const juce::File& f, const Signal& s) {
              juce::AiffAudioFormat fmt;
              return test::writeWithFormat(fmt, f, s, 16);
          } },
        { "tone.flac", 48000.0, 2, true,
          [](const juce::File& f, const Signal& s) {
              juce::FlacAudioFormat fmt;
              return test::writeWithFormat(fmt, f, s, 24);
          } },
        { "tone.ogg", 44100.0, 2, false,
          [](const juce::File& f, const Signal& s) {
              juce::OggVorbisAudioFormat fmt;
              return test::writeWithFormat(fmt, f, s, 16, {}, 6);
          } },
        { "tone.opus", 48000.0, 2, false, &test::writeOpus },
        { "tone.opus", 48000.0, 1, false, &test::writeOpus },
        { "tone.mp3", 44100.0, 2, false, &test::writeMp3 },
    };
}

// The library is kept across the formats, so the index differs per pass and is only checked for
// being valid. A fatal assertion ends the whole loop; the trace tells which format it stopped at.
TEST_F(Import, EveryFormatImportsItsAudio)
{
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE(std::string(c.fileName) + " x" + std::to_string(c.channels));
        const int frames = static_cast<int>(c.rate / 2);  // half a second
        const Signal signal = tone(c.rate, c.channels, frames);
        // The channel count names the folder because tone.opus occurs twice. In one folder the
        // mono file would have the path of the stereo one, and the import would return the earlier
        // source without reading it. The file name itself must stay "tone" for the check of the
        // source's name.
        const juce::File file = temp.subfolder(juce::String(c.channels)).getChildFile(c.fileName);
        ASSERT_TRUE(c.write(file, signal));

        const int index = SampleImport::importAudioFile(library, file);
        ASSERT_GE(index, 0);
        const dsp::SoundSource& s = source(index);
        EXPECT_EQ(s.id, "user:" + file.getFullPathName().toStdString());
        EXPECT_EQ(s.name, "tone");
        EXPECT_EQ(s.category, "User");
        EXPECT_TRUE(s.user);
        EXPECT_TRUE(s.pitched);
        const dsp::SampleZone& z = onlyZone(index);
        EXPECT_EQ(z.sampleRate, c.rate);
        EXPECT_EQ(z.rootNote, 60);
        EXPECT_EQ(z.right.empty(), c.channels == 1);
        if (!z.right.empty()) {
            EXPECT_EQ(z.right.size(), z.left.size());
        }
        EXPECT_FALSE(z.loop);
        EXPECT_EQ(z.loKey, 0);
        EXPECT_EQ(z.hiKey, 127);
        // The import brings the loudest sample to kImportPeak whatever the level of the file, so
        // this holds for lossy formats too, although their decoded peak differs from the written
        // one.
        EXPECT_NEAR(peakOf(z), kImportPeak, 1e-6f);

        if (c.lossless) {
            // Exactly the written samples, scaled to the import peak.
            ASSERT_EQ(z.left.size(), static_cast<std::size_t>(frames));
            // The peak is taken over both channels together, because the import applies one factor
            // to the whole file. A factor per channel would lift the quieter right channel to the
            // level of the left.
            float written = 0.0f;
            for (const std::vector<float>& ch : signal.channels)
                for (float v : ch)
                    written = std::max(written, std::abs(v));
            const float scale = kImportPeak / written;
            // A 16-bit step is 1/32768, about 3e-5, which alone exceeds the tighter limit; a
            // 24-bit step is about 1.2e-7. The rounding error is scaled along with the samples, so
            // the limits leave room above one step.
            const float tol = c.channels == 1 ? 1e-4f : 1e-5f;  // the mono case is 16-bit
            float worst = 0.0f;
            for (int ch = 0; ch < c.channels; ++ch) {
                const std::vector<float>& got = ch == 0 ? z.left : z.right;
                for (int i = 0; i < frames; ++i)
                    worst = std::max(worst, std::abs(got[static_cast<std::size_t>(i)]
                                                     - scale * signal.channels[static_cast<std::size_t>(ch)][static_cast<std::size_t>(i)]));
            }
            EXPECT_LT(worst, tol);
        } else {
            // The tone survives the codec: its frequency, and the channels' level ratio.
            if (std::string(c.fileName) == "tone.mp3")
                EXPECT_NEAR(static_cast<double>(z.left.size()), frames, 3000.0);  // codec delay and padding
            else
                EXPECT_EQ(z.left.size(), static_cast<std::size_t>(frames));
            // Only the middle half is measured, which keeps codec delay, padding and the edges of
            // the tone out of the result. With 22050 frames that is 5512 up to 16537.
            const std::size_t a = z.left.size() / 4, b = z.left.size() * 3 / 4;
            // The tolerance of 8 Hz equals two crossings: the window lasts a quarter of a second,
            // so each crossing counts for 4 Hz.
            EXPECT_NEAR(crossingsPerSecond(z.left, a, b, c.rate), 441.0, 8.0);
            if (c.channels == 2) {
                // The right channel is written at half the level of the left. Swapped channels
                // would give a ratio near 2 and a mix of both into each side a ratio of 1.
                EXPECT_NEAR(rms(z.right, a, b) / rms(z.left, a, b), 0.5, 0.05);
            }
        }
    }
}

TEST_F(Import, OnlyTheFirstTwoOfManyChannelsAreKept)
{
    const Signal six = tone(48000.0, 6, 4800);
    const juce::File file = temp.file("Surround.wav");
    ASSERT_TRUE(test::writeWav(file, six, 16));
    const int index = SampleImport::importAudioFile(library, file);
    ASSERT_GE(index, 0);
    const dsp::SampleZone& z = onlyZone(index);
    // Fatal, because the next check indexes both channels over the same window and an empty right
    // channel would be read out of bounds.
    ASSERT_EQ(z.right.size(), z.left.size());
    // The right channel is the second one written (half the level of the first), not a later one.
    EXPECT_NEAR(rms(z.right, 0, 4800) / rms(z.left, 0, 4800), 0.5, 0.01);
}

TEST_F(Import, FilesLongerThanTenMinutesAreCut)
{
    // 601 seconds at the lowest rate the import takes stay a small file.
    Signal s = tone(1000.0, 1, 601000, 10.0);
    const juce::File file = temp.file("Drone.wav");
    ASSERT_TRUE(test::writeWav(file, s, 8));
    const int index = SampleImport::importAudioFile(library, file);
    ASSERT_GE(index, 0);
    // 601 seconds at 1000 Hz are 601000 frames; the limit of 600 seconds keeps 600000 and drops
    // the last 1000. The limit is in seconds, so the frame count it allows grows with the file's
    // rate.
    EXPECT_EQ(onlyZone(index).left.size(), 600000u);
}

TEST_F(Import, SilenceStaysSilentAndNonFiniteSamplesBecomeSilence)
{
    const juce::File quiet = temp.file("Quiet.wav");
    ASSERT_TRUE(test::writeWav(quiet, tone(48000.0, 1, 1000, 0.0), 16));  // sin(0) everywhere: zeros
    const int q = SampleImport::importAudioFile(library, quiet);
    ASSERT_GE(q, 0);
    // A silent file has a peak of zero, so there is no factor that brings it to the import peak.
    // It must pass through unscaled, as dividing by that peak would turn the zeros into NaN.
    EXPECT_EQ(peakOf(onlyZone(q)), 0.0f);

    Signal s = tone(48000.0, 2, 2000);
    // NaN goes into the left channel and both infinities into the right, so each channel has
    // something to replace.
    s.channels[0][10] = std::numeric_limits<float>::quiet_NaN();
    s.channels[1][20] = std::numeric_limits<float>::infinity();
    s.channels[1][30] = -std::numeric_limits<float>::infinity();
    const juce::File broken = temp.file("Broken.wav");
    ASSERT_TRUE(test::writeWav(broken, s, 32));  // 32-bit float keeps the bad values
    const int b = SampleImport::importAudioFile(library, broken);
    ASSERT_GE(b, 0);
    const dsp::SampleZone& z = onlyZone(b);
    int bad = 0;
    for (const std::vector<float>* ch : { &z.left, &z.right })
        for (float v : *ch)
            bad += !std::isfinite(v);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(z.left[10], 0.0f);
    // The bad values must be gone before the peak is measured. An infinite peak would make the
    // scale factor zero and silence every good sample, and the result would still pass the check
    // for finite values.
    EXPECT_NEAR(peakOf(z), kImportPeak, 1e-6f);  // normalised on the finite samples
}

// ---- metadata: root key and loop ----------------------------------------------------------

juce::StringPairArray samplerChunk(const char* unityNote, const char* loopStart, const char* loopEnd)
{
    juce::StringPairArray m;
    m.set("MidiUnityNote", unityNote);
    // A null loopStart leaves out all loop keys, and loopEnd is then not looked at. When loopStart
    // is given, loopEnd must be given too.
    if (loopStart != nullptr) {
        m.set("NumSampleLoops", "1");
        // In a WAV sampler chunk type 0 is a plain forward loop. The AIFF test uses the same key,
        // where 0 means that there is no loop.
        m.set("Loop0Type", "0");
        m.set("Loop0Start", loopStart);
        m.set("Loop0End", loopEnd);
    }
    return m;
}

// One row pairs the text values written into the sampler chunk with the root and loop expected in
// the zone.
struct LoopCase {
    const char* what;
    const char* unityNote;
    const char* loopStart;  // null: no loop in the file
    const char* loopEnd;
    int root;
    bool loop;
    // Frames in the zone, with end one past the last looped frame. The chunk's end names the last
    // frame itself, so 5000 in the file becomes 5001 here. Both are 0 when no loop is kept.
    std::int64_t start, end;
};

TEST_F(Import, SamplerChunksGiveRootAndLoopClampedIntoTheZone)
{
    constexpr int kFrames = 8000;
    // A loop is kept only when it is longer than 16 frames after clamping: 1000 to 1016 inclusive
    // is 17 frames and stays, 1000 to 1015 is 16 and goes. An end of 1000000000 is pulled back to
    // the 8000 frames present, while a start of 9000 leaves nothing to loop. Root 4294967295 is -1
    // when its 32 bits are read as signed, and so ends at 0, not 127.
    const LoopCase cases[] = {
        { "inclusive end", "48", "1000", "5000", 48, true, 1000, 5001 },
        { "no loop", "72", nullptr, nullptr, 72, false, 0, 0 },
        { "17 samples", "60", "1000", "1016", 60, true, 1000, 1017 },
        { "16 samples", "60", "1000", "1015", 60, false, 0, 0 },
        { "end past the end", "60", "1000", "1000000000", 60, true, 1000, kFrames },
        { "start past the end", "60", "9000", "9500", 60, false, 0, 0 },
        { "end before start", "60", "5000", "1000", 60, false, 0, 0 },
        { "root above the keyboard", "200", nullptr, nullptr, 127, false, 0, 0 },
        { "root wrapped negative", "4294967295", nullptr, nullptr, 0, false, 0, 0 },
    };
    // Every case writes the same file name, so each gets a folder of its own. A repeated path
    // would return the first case's source and the later rows would test nothing.
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The name says C3; a root in the file's metadata wins.
        const juce::File file = temp.subfolder(c.what).getChildFile("Piano_C3.wav");
        ASSERT_TRUE(test::writeWav(file, tone(44100.0, 1, kFrames), 16, samplerChunk(c.unityNote, c.loopStart, c.loopEnd)));
        const int index = SampleImport::importAudioFile(library, file);
        ASSERT_GE(index, 0);
        const dsp::SampleZone& z = onlyZone(index);
        EXPECT_EQ(z.rootNote, c.root);
        EXPECT_EQ(z.loop, c.loop);
        EXPECT_EQ(z.loopStart, c.start);
        EXPECT_EQ(z.loopEnd, c.end);
    }
}

TEST_F(Import, AiffSustainLoopsComeFromTheirMarkers)
{
    // The loop refers to markers 7 and 9, which sit at frames 1500 and 4000. Marker numbers that
    // differ from their order and from the positions show that the import looks the markers up.
    // Unlike the WAV end, 4000 is already exclusive and gets no extra frame.
    juce::StringPairArray m = test::aiffSustainLoop(50, 7, 1500, 9, 4000);
    const juce::File file = temp.file("Organ.aiff");
    juce::AiffAudioFormat fmt;
    ASSERT_TRUE(test::writeWithFormat(fmt, file, tone(44100.0, 2, 6000), 16, m));
    const int index = SampleImport::importAudioFile(library, file);
    ASSERT_GE(index, 0);
    const dsp::SampleZone& z = onlyZone(index);
    EXPECT_EQ(z.rootNote, 50);
    EXPECT_TRUE(z.loop);
    EXPECT_EQ(z.loopStart, 1500);
    EXPECT_EQ(z.loopEnd, 4000);  // the end marker sits after the loop's last sample

    // Root and markers stay as they were, so only the loop type can switch the loop off. The file
    // gets a new name because the first path is already in the library.
    m.set("Loop0Type", "0");  // no looping
    const juce::File still = temp.file("Still.aiff");
    ASSERT_TRUE(test::writeWithFormat(fmt, still, tone(44100.0, 2, 6000), 16, m));
    const int other = SampleImport::importAudioFile(library, still);
    ASSERT_GE(other, 0);
    EXPECT_FALSE(onlyZone(other).loop);
}

// ---- identity and the library -------------------------------------------------------------

TEST_F(Import, APathImportedBeforeIsNotReadAgain)
{
    // A source is recognised by its path alone, not by its content, so a file changed on disk
    // after its import would also give the old source.
    const juce::File file = temp.file("Bell.flac");
    juce::FlacAudioFormat fmt;
    ASSERT_TRUE(test::writeWithFormat(fmt, file, tone(48000.0, 1, 4800), 16));
    const int first = SampleImport::importAudioFile(library, file);
    ASSERT_GE(first, 0);
    ASSERT_TRUE(file.deleteFile());  // a second read would now fail
    // Passes only if the import looks for the id in the library before it checks or opens the
    // file.
    EXPECT_EQ(SampleImport::importAudioFile(library, file), first);
    EXPECT_EQ(library.numSources(), 1);
}

TEST_F(Import, AFullLibraryRefusesAndKeepsItsSources)
{
    // Fills every place that is left. The fillers need distinct ids but no zones, as only their
    // number matters here.
    for (int i = library.numSources(); i < dsp::kMaxSoundSources; ++i) {
        auto filler = std::make_unique<dsp::SoundSource>();
        filler->id = "user:/filler/" + std::to_string(i);
        ASSERT_GE(library.addUserSource(std::move(filler)), 0);
    }
    const juce::File file = temp.file("Late.wav");
    ASSERT_TRUE(test::writeWav(file, tone(48000.0, 1, 480)));
    // The file is a valid WAV, and it also lies in the folder imported next, so both refusals come
    // from the full library and not from the input.
    EXPECT_EQ(SampleImport::importAudioFile(library, file), -1);
    EXPECT_EQ(SampleImport::importMultisampleFolder(library, temp.root()), -1);
    EXPECT_EQ(library.numSources(), dsp::kMaxSoundSources);
    // The refused source must not be findable either; the count alone would not show an id left
    // behind.
    EXPECT_EQ(library.findIndexById("user:" + file.getFullPathName().toStdString()), -1);
}

// ---- bad files ----------------------------------------------------------------------------

// The offset of a four-character chunk id in a file's bytes; -1 when absent.
int findChunk(const juce::MemoryBlock& bytes, const char* id)
{
    // Returns the first match, which in these WAV files is the chunk header that precedes the
    // samples. Callers add an offset to the result without testing for -1, so they may only search
    // for chunks known to be there.
    const auto* data = static_cast<const char*>(bytes.getData());
    // Written as i + 4 <= size because size - 4 would wrap around to a huge number for blocks
    // shorter than four bytes.
    for (std::size_t i = 0; i + 4 <= bytes.getSize(); ++i)
        if (std::memcmp(data + i, id, 4) == 0)
            return static_cast<int>(i);
    return -1;
}

// Overwrites size bytes in place, lowest byte first as WAV stores them, and does not grow the
// block, so at + size must lie inside it. For example 800000 is 0xC3500 and is written as 00 35 0C
// 00.
void putLittle(juce::MemoryBlock& bytes, int at, std::uint64_t value, int size)
{
    for (int k = 0; k < size; ++k)
        bytes[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

struct BadCase {
    const char* what;
    const char* fileName;
    std::function<void(juce::MemoryBlock&)> damage;  // applied to a valid stereo 16-bit WAV
    bool imports;                                     // true: read, but clamped to what is there
};

TEST_F(Import, BadFilesAreRefusedOrClampedAndChangeNothing)
{
    // fmt chunk: tag at +8, channels at +10, rate at +12, bytes/s at +16, align at +20, bits at +22.
    const auto fmtField = [](int offset, std::uint64_t value, int size) {
        // Captures by value because the returned function is stored in the table and runs after
        // fmtField has returned; references to its parameters would dangle by then.
        return [=](juce::MemoryBlock& b) { putLittle(b, findChunk(b, "fmt ") + offset, value, size); };
    };
    const auto replaceAll = [](const char* text) {
        return [=](juce::MemoryBlock& b) { b.replaceAll(text, std::strlen(text)); };
    };
    // Cases that lie about the format are refused, while those that lie about the length, or are
    // cut short, import the frames present. The cut at "data" + 8 keeps the chunk's id and size
    // but no sample. 3000000000 is above the signed 32-bit maximum of 2147483647, so it also
    // covers a rate that turns negative when read as signed.
    const BadCase cases[] = {
        { "zero length", "Empty.wav", [](juce::MemoryBlock& b) { b.reset(); }, false },
        { "text under an audio name", "Notes.wav", replaceAll("just some words, not audio at all"), false },
        { "text as flac", "Notes.flac", replaceAll("fLaC? no, just words"), false },
        { "text as ogg", "Notes.ogg", replaceAll("OggS but then nothing that makes sense"), false },
        { "text as opus", "Notes.opus", replaceAll("OpusHead, said the text"), false },
        { "text as mp3", "Notes.mp3", replaceAll("ID3 and nothing else"), false },
        { "header only", "Cut.wav", [](juce::MemoryBlock& b) { b.setSize(static_cast<std::size_t>(findChunk(b, "data") + 8)); }, false },
        { "truncated data", "Half.wav", [](juce::MemoryBlock& b) { b.setSize(b.getSize() / 2); }, true },
        { "rate zero", "Rate0.wav", fmtField(12, 0, 4), false },
        { "rate 10 Hz", "Rate10.wav", fmtField(12, 10, 4), false },
        { "rate 3 GHz", "RateHuge.wav", fmtField(12, 3000000000u, 4), false },
        { "rate 800 kHz", "Rate800k.wav", fmtField(12, 800000, 4), false },
        { "no channels", "Ch0.wav", fmtField(10, 0, 2), false },
        { "65535 channels", "ChMax.wav", fmtField(10, 65535, 2), false },
        { "data chunk claims 4 GB", "Claim.wav", [](juce::MemoryBlock& b) { putLittle(b, findChunk(b, "data") + 4, 0xFFFFFFF0u, 4); }, true },
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const juce::File good = temp.file("good.wav");
        ASSERT_TRUE(test::writeWav(good, tone(48000.0, 2, 4800), 16));
        juce::MemoryBlock bytes;
        ASSERT_TRUE(good.loadFileAsData(bytes));
        // Measured before the damage, since several cases remove the chunk altogether. The value
        // is used only for the cases that import, whose headers stay in place.
        const auto dataStart = static_cast<std::size_t>(findChunk(bytes, "data") + 8);
        c.damage(bytes);
        const juce::File file = temp.file(c.fileName);
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));

        // Earlier cases that imported are still in the library, so a refusal is judged against
        // this count and not against zero.
        const int before = library.numSources();
        const int index = SampleImport::importAudioFile(library, file);
        if (!c.imports) {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(library.numSources(), before);
            continue;
        }
        ASSERT_GE(index, 0);
        // A frame is 4 bytes here, two channels of 16 bits. The full body of 4800 frames is 19200
        // bytes, and a cut that leaves part of a frame loses it in the integer division.
        const dsp::SampleZone& z = onlyZone(index);
        // The frames the file holds, and no silence made up for what it claims beyond them.
        EXPECT_EQ(z.left.size(), (bytes.getSize() - dataStart) / 4);
        EXPECT_EQ(z.right.size(), z.left.size());
    }
}

// ---- folders ------------------------------------------------------------------------------

TEST_F(Import, AFolderSpreadsItsZonesBetweenTheirRoots)
{
    const juce::File folder = temp.subfolder("Marimba");
    // Written out of order, because the zones must come out sorted by root whatever order the
    // files are created in.
    for (const char* name : { "A2.wav", "A1.wav", "A3.wav" })
        ASSERT_TRUE(test::writeWav(folder.getChildFile(name), tone(44100.0, 1, 2000)));
    const int index = SampleImport::importMultisampleFolder(library, folder);
    ASSERT_GE(index, 0);
    const dsp::SoundSource& s = source(index);
    EXPECT_EQ(s.id, "user:" + folder.getFullPathName().toStdString());
    EXPECT_EQ(s.name, "Marimba");
    EXPECT_EQ(s.category, "User");
    EXPECT_TRUE(s.user && s.pitched);
    ASSERT_EQ(s.zones.size(), 3u);
    // Columns are root, lowest key and highest key. Neighbours meet halfway between their roots:
    // (45 + 57) / 2 = 51 ends the first zone and 52 starts the second, then (57 + 69) / 2 = 63 and
    // 64. The outer zones reach to 0 and 127, so no key is left without a zone.
    const int expect[3][3] = { { 45, 0, 51 }, { 57, 52, 63 }, { 69, 64, 127 } };
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s.zones[static_cast<std::size_t>(k)].rootNote, expect[k][0]);
        EXPECT_EQ(s.zones[static_cast<std::size_t>(k)].loKey, expect[k][1]);
        EXPECT_EQ(s.zones[static_cast<std::size_t>(k)].hiKey, expect[k][2]);
        EXPECT_EQ(s.zones[static_cast<std::size_t>(k)].loVel, 0);
        EXPECT_EQ(s.zones[static_cast<std::size_t>(k)].hiVel, 127);
    }
    EXPECT_EQ(SampleImport::importMultisampleFolder(library, folder), index);  // same path: same source
}

TEST_F(Import, FolderEdgeCases)
{
    const juce::File single = temp.subfolder("Single");
    ASSERT_TRUE(test::writeWav(single.getChildFile("Low E1.wav"), tone(44100.0, 2, 2000)));
    const int one = SampleImport::importMultisampleFolder(library, single);
    ASSERT_GE(one, 0);
    ASSERT_EQ(source(one).zones.size(), 1u);
    EXPECT_EQ(source(one).zones[0].loKey, 0);
    EXPECT_EQ(source(one).zones[0].hiKey, 127);

    // Broken files are skipped, the others kept; sub-folders are not searched.
    const juce::File mixed = temp.subfolder("Mixed");
    // C2 is key 48 and the only usable file directly in this folder. The root check below
    // therefore also tells that it was not D2, E2 or the F2 one level down that was kept.
    ASSERT_TRUE(test::writeWav(mixed.getChildFile("C2.wav"), tone(44100.0, 1, 2000)));
    ASSERT_TRUE(mixed.getChildFile("D2.wav").replaceWithText("not audio"));
    ASSERT_TRUE(mixed.getChildFile("E2.flac").create());
    mixed.getChildFile("deeper").createDirectory();
    ASSERT_TRUE(test::writeWav(mixed.getChildFile("deeper").getChildFile("F2.wav"), tone(44100.0, 1, 2000)));
    const int kept = SampleImport::importMultisampleFolder(library, mixed);
    ASSERT_GE(kept, 0);
    ASSERT_EQ(source(kept).zones.size(), 1u);
    EXPECT_EQ(source(kept).zones[0].rootNote, 48);

    // Formats the folder pattern does not list are not looked at, though a single file reads.
    const juce::File mp3s = temp.subfolder("Mp3s");
    ASSERT_TRUE(test::writeMp3(mp3s.getChildFile("C3.mp3"), tone(44100.0, 1, 4410)));
    // The refused folder adds nothing and the single file adds one source, which the count after
    // both calls confirms.
    const int before = library.numSources();
    EXPECT_EQ(SampleImport::importMultisampleFolder(library, mp3s), -1);
    EXPECT_GE(SampleImport::importAudioFile(library, mp3s.getChildFile("C3.mp3")), 0);
    EXPECT_EQ(library.numSources(), before + 1);

    const juce::File empty = temp.subfolder("Empty");
    const juce::File broken = temp.subfolder("Broken");
    ASSERT_TRUE(broken.getChildFile("A1.wav").replaceWithText("nothing"));
    // Taken after the successful imports above; none of the four refusals that follow may change
    // it.
    const int count = library.numSources();
    EXPECT_EQ(SampleImport::importMultisampleFolder(library, empty), -1);
    EXPECT_EQ(SampleImport::importMultisampleFolder(library, broken), -1);
    EXPECT_EQ(SampleImport::importMultisampleFolder(library, temp.file("missing")), -1);
    EXPECT_EQ(SampleImport::importMultisampleFolder(library, single.getChildFile("Low E1.wav")), -1);  // a file
    EXPECT_EQ(library.numSources(), count);
}

// G9 lies above the keyboard, so both G9 files get root 127, and Kick 36 gets 36 from its number.
// The split between 36 and 127 is 163 / 2 = 81. The split between the two equal roots is 127, so
// the last zone would start at 128 if it were not held at 127.
TEST_F(Import, EqualRootsKeepEveryKeyInsideTheKeyboard)
{
    const juce::File folder = temp.subfolder("Top");
    for (const char* name : { "G9 a.wav", "G9 b.wav", "Kick 36.wav" })
        ASSERT_TRUE(test::writeWav(folder.getChildFile(name), tone(44100.0, 1, 500)));
    const int index = SampleImport::importMultisampleFolder(library, folder);
    ASSERT_GE(index, 0);
    const dsp::SoundSource& s = source(index);
    ASSERT_EQ(s.zones.size(), 3u);
    for (const dsp::SampleZone& z : s.zones) {
        EXPECT_GE(z.loKey, 0);
        EXPECT_LE(z.loKey, 127);
        EXPECT_GE(z.hiKey, 0);
        EXPECT_LE(z.hiKey, 127);
    }
    EXPECT_EQ(s.zones[0].rootNote, 36);
    EXPECT_EQ(s.zones[0].hiKey, 81);
    EXPECT_EQ(s.zones[1].loKey, 82);
    EXPECT_EQ(s.zones[2].hiKey, 127);
}

// ---- through the engine -------------------------------------------------------------------

TEST(ImportInEngine, AStoredUserIdIsImportedAgainWhenTheLibraryLacksIt)
{
    test::TempFolder temp;
    Multi multi;
    const juce::File file = temp.file("Engine_D3.wav");
    ASSERT_TRUE(test::writeWav(file, tone(48000.0, 1, 4800)));
    // The id is the prefix "user:" followed by the full path, so a stored id is enough to find the
    // file again.
    const std::string id = "user:" + file.getFullPathName().toStdString();
    ASSERT_EQ(multi.sourceLibrary->findIndexById(id), -1);

    // A zone is only given what the library holds; the load imports first.
    multi.setLayerSourceById(2, 1, id);
    // setLayerSourceById only looks the id up and leaves -1 when it is absent; it reads no file
    // itself. That is why sourceIndexFor has to run first, and why the same call succeeds after
    // it.
    EXPECT_EQ(multi.requestedSource[2][1][0].load(), -1);
    EXPECT_EQ(multi.sourceLibrary->findIndexById(id), -1);
    const int index = multi.sourceIndexFor(id);
    multi.setLayerSourceById(2, 1, id);
    ASSERT_GE(index, 0);
    EXPECT_EQ(multi.requestedSource[2][1][0].load(), index);
    EXPECT_EQ(multi.sourceLibrary->findIndexById(id), index);
    // The requested index and the pointer held by the part are separate values, so both are
    // checked to refer to the same source.
    EXPECT_EQ(multi.parts[2]->sources[1][0].load(), multi.sourceLibrary->getSource(index));
    EXPECT_EQ(multi.getLayerSourceId(2, 1), id);
    EXPECT_EQ(multi.sourceLibrary->getSource(index)->zones.at(0).rootNote, 62);

    // Through the engine's own entry points, a known path gives the same index.
    EXPECT_EQ(multi.importAudioFile(file), index);

    const juce::File folder = temp.subfolder("Kit");
    ASSERT_TRUE(test::writeWav(folder.getChildFile("C1.wav"), tone(48000.0, 1, 480)));
    const std::string folderId = "user:" + folder.getFullPathName().toStdString();
    // File and folder ids share one prefix, so sourceIndexFor has to tell from the path which of
    // the two imports to run.
    EXPECT_GE(multi.sourceIndexFor(folderId), 0);
    // The last argument picks the second slot of the layer; the calls above leave it out and land
    // in slot 0.
    multi.setLayerSourceById(0, 0, folderId, 1);
    EXPECT_GE(multi.requestedSource[0][0][1].load(), 0);
    // The folder is already in the library, so importing it directly must return the index that
    // the layer was given.
    EXPECT_EQ(multi.importMultisampleFolder(folder), multi.requestedSource[0][0][1].load());

    // Gone, relative (also behind "~", which is no home folder, though the file lies in this
    // test's home), a FIFO (never opened) or a device, or not a user id at all: the zone stays empty.
    const test::ScopedHome home(temp.root());
    // The FIFO offers the bytes of a valid WAV. Had it been opened, the import could have
    // succeeded, so the refusal must come from the kind of file and not from its content.
    juce::MemoryBlock wave;
    ASSERT_TRUE(file.loadFileAsData(wave));
    test::FeedingFifo fifo(temp.file("Fifo_C3.wav"), std::string(static_cast<const char*>(wave.getData()), wave.getSize()));
    ASSERT_TRUE(fifo.exists());
    // The link has an audio name but leads to a device that never ends, so the kind of file has to
    // be judged by the link's target.
    ASSERT_TRUE(test::linkTo(temp.file("Zero_C3.wav"), "/dev/zero"));
    // The last id names a WAV that exists and was imported above, so only its prefix can be the
    // reason for refusing it.
    for (const std::string& bad : { "user:" + temp.file("gone.wav").getFullPathName().toStdString(),
                                   std::string("user:relative/C3.wav"), std::string("user:"),
                                   std::string("user:~/Engine_D3.wav"),
                                   "user:" + fifo.file.getFullPathName().toStdString(),
                                   "user:" + temp.file("Zero_C3.wav").getFullPathName().toStdString(),
                                   std::string("other:") + file.getFullPathName().toStdString() }) {
        EXPECT_EQ(multi.sourceIndexFor(bad), -1) << bad;
        multi.setLayerSourceById(4, 0, bad);
        EXPECT_EQ(multi.requestedSource[4][0][0].load(), -1) << bad;
        EXPECT_EQ(multi.parts[4]->sources[0][0].load(), nullptr) << bad;
    }
    // Checked after the whole loop, as a reader that opened the FIFO and then gave up would also
    // have returned -1.
    EXPECT_FALSE(fifo.wasOpened());
}

} // namespace
} // namespace orrery

namespace orrery {
namespace {

// ---- the Opus reader ----------------------------------------------------------------------

TEST(OpusFormat, ReadsInPiecesAsInOneGoAndSeeksToTheRightSample)
{
    test::TempFolder temp;
    const juce::File file = temp.file("Chord.opus");
    ASSERT_TRUE(test::writeOpus(file, test::tone(48000.0, 2, 24000, 330.0)));
    OpusAudioFormat format;
    EXPECT_TRUE(format.canHandleFile(file));
    EXPECT_FALSE(format.canHandleFile(temp.file("Chord.ogg")));
    const auto open = [&] {
        // The reader factory takes over the released stream, and the true argument makes it delete
        // the stream if no reader can be made. Each call gives a reader with a decoder state of
        // its own.
        return std::unique_ptr<juce::AudioFormatReader>(format.createReaderFor(file.createInputStream().release(), true));
    };
    const std::unique_ptr<juce::AudioFormatReader> reader = open();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sampleRate, 48000.0);
    EXPECT_EQ(reader->numChannels, 2u);
    EXPECT_EQ(reader->lengthInSamples, 24000);

    // 100 frames more than the file holds, so that the reads run past its end.
    juce::AudioBuffer<float> whole(2, 24100);
    // Uses a second reader, so that the first one is still at the start when the pieces are read
    // from it.
    ASSERT_TRUE(open()->read(&whole, 0, 24100, 0, true, true));
    // Sequential pieces that end inside packets give the very same samples (no seeking).
    juce::AudioBuffer<float> pieces(2, 24100);
    // 34 pieces of 701 frames reach 23834 and the last one is 266 long, so it crosses the end of
    // the audio at 24000.
    for (int pos = 0; pos < 24100; pos += 701)
        ASSERT_TRUE(reader->read(&pieces, pos, std::min(701, 24100 - pos), pos, true, true));
    int differ = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 24100; ++i)
            differ += pieces.getSample(c, i) != whole.getSample(c, i);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(whole.getMagnitude(24000, 100), 0.0f);  // past the end: silence

    // A jump lands on the sample asked for: no lag matches the one-go decode better than none.
    // (After a seek the decoder needs a while to settle on the same levels, so values differ.)
    juce::AudioBuffer<float> part(2, 3000);
    // The reader stands past the end after the pieces, so this is a jump backwards into the middle
    // of the file.
    ASSERT_TRUE(reader->read(&part, 0, 3000, 12345, true, true));
    // Sums the differences between the part and the whole decode shifted by lag. If the jump
    // landed two samples late, lag 2 would match best. Leaving out 100 samples at each end skips
    // the start after the seek and keeps shifted positions well inside both buffers.
    const auto mismatch = [&](int lag) {
        double sum = 0.0;
        for (int i = 100; i < 2900; ++i)
            sum += std::abs(part.getSample(0, i) - whole.getSample(0, 12345 + i + lag));
        return sum;
    };
    // One period of the 330 Hz tone is about 145 samples, so shifts of up to 3 cannot line up with
    // a neighbouring period and match by accident.
    for (const int lag : { -3, -2, -1, 1, 2, 3 })
        EXPECT_LT(mismatch(0), mismatch(lag)) << lag;
}

TEST(OpusFormat, RefusesWhatIsNotOggOpusAndWritesNothing)
{
    OpusAudioFormat format;
    for (const juce::String& text : { juce::String(), juce::String("OggS"), juce::String("OpusHead but no Ogg page") }) {
        // Allocated with new because createReaderFor takes ownership; with true as its second
        // argument it deletes the stream when it returns null, so the test must not.
        auto* stream = new juce::MemoryInputStream(text.toRawUTF8(), text.getNumBytesAsUTF8(), true);
        EXPECT_EQ(format.createReaderFor(stream, true), nullptr) << text;
    }
    juce::MemoryOutputStream out;
    // The stream may live on the stack only because no writer is returned: a writer would own it
    // and delete it.
    EXPECT_EQ(format.createWriterFor(&out, 48000.0, 2, 16, {}, 0), nullptr);
}

} // namespace
} // namespace orrery
