// The damaged audio files of tests/data/damaged-inputs (named "import-...") through the ways a
// user imports: one file (a drop or the source menu), a multisample folder holding it, and a
// multi naming it as a layer's source. Each is refused or read, promptly and with memory bounded
// by what it holds, and nothing already loaded changes. Then shapes made here: sizes that run past
// the end of the file (RF64 sizes near 2^63 and 2^64 among them), data chunks after the first and
// chunks hidden inside or behind the samples (never read as chunks), frames the readers cannot
// decode (of 30,000 bits, of 2,000 channels, of 12 bits), 0.1 s of audio beside 16 MB of metadata
// (time and memory follow the audio) and FLAC streams of constant frames that decode to more than
// a file keeps (what the import holds at once is what it keeps plus a small margin, and the cut is
// reported). Plus the path that turns into a FIFO after it was looked at: the import refuses it
// without waiting for a writer.
//
// Every import here runs under a watchdog on the importing thread's processor time
// (tests/support/ReadBounds.h): a reader that hangs stops the run at once, naming the input.
#include "engine/audio/SampleImport.h"

#include "dsp/factory/FactoryDef.h"
#include "engine/audio/ImportDecoder.h"
#include "engine/audio/PcmChunkWalk.h"
#include "engine/multi/Multi.h"
#include "engine/patch/OutsideFile.h"
#include "tests/engine/audio/AudioFileKit.h"
#include "tests/engine/audio/ConstantFlac.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/ReadBounds.h"
#include "tests/support/ThreadTime.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace orrery {
namespace {

// The process's peak resident memory so far, in bytes. CTest runs each case in a process of its
// own, so growth of the peak over a case is what that case made resident.
std::int64_t peakResidentBytes()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

// Far below what the damaged headers ask for (over 900 MB of metadata, 1.8 GB of samples), far
// above what any of these small files holds.
constexpr std::int64_t kMaxGrowthBytes = 64 << 20;

// Hang guards, in the importing thread's processor time in the release build (the watchdog
// allows a sanitizer's or a debug build many times more): a small file, or 0.1 s of audio beside
// 16 MB of metadata, takes milliseconds.
constexpr double kImportSeconds = 0.25;
// An import that decodes the most a file keeps (28.8 million frames per channel, decoded twice,
// into 230 MB made and filled) takes about a second; what it holds is bounded by the test itself.
// This only catches a reader that never ends: no load on the machine brings a finite import near it.
constexpr double kDenseHangSeconds = 60.0;

// What an import may hold beside the zone it keeps: decoders' blocks, scratch, reader buffers.
constexpr std::int64_t kReaderRoomBytes = 2 << 20;

juce::File damagedInputs()
{
    return juce::File(ORRERY_TEST_DATA_DIR).getChildFile("damaged-inputs");
}

// What a layer plays and what the library holds, to see that a refusal changes neither.
struct Loaded {
    int sources;
    const dsp::SoundSource* layerSource;
    std::vector<float> left;
};

Loaded loadedIn(Multi& multi)
{
    const dsp::SoundSource* s = multi.parts[0]->sources[0][0].load();
    return { multi.sourceLibrary->numSources(), s, s != nullptr ? s->zones.at(0).left : std::vector<float> {} };
}

class DamagedInputs : public ::testing::Test {
protected:
    test::TempFolder temp;
    Multi multi;

    // A good recording playing on part 1, layer A: what must survive every refusal.
    void SetUp() override
    {
        const juce::File good = temp.file("Good_C3.wav");
        ASSERT_TRUE(test::writeWav(good, test::tone(48000.0, 1, 4800)));
        const std::string id = "user:" + good.getFullPathName().toStdString();
        ASSERT_GE(multi.sourceIndexFor(id), 0);
        multi.setLayerSourceById(0, 0, id);
        ASSERT_NE(multi.parts[0]->sources[0][0].load(), nullptr);
    }
};

// Stored inputs whose outcome is known to the frame: the frames the file holds.
struct StoredOutcome {
    const char* fileName;
    std::int64_t frames;
};

constexpr StoredOutcome kStoredOutcomes[] = {
    // A common chunk claiming 2,000,000 frames over a sound chunk of 1,000 (after an offset of 4
    // bytes), an instrument chunk and loud bytes behind it: the chunk's frames.
    { .fileName = "import-aiff-count-past-chunk.aiff", .frames = 1000 },
    // An RF64 file whose "ds64" chunk gives its samples 0x800000010000000A bytes: what the file holds.
    { .fileName = "import-rf64-ds64-size-past-2-63.wav", .frames = 795 },
    // Two data chunks: the first as "ds64" sizes it, with an "axml" chunk of 40,000 nested elements
    // inside its samples, the second running past the end. The first chunk's samples, the XML
    // among them as sound: nothing in them is read as a chunk.
    { .fileName = "import-rf64-second-data-chunk.wav", .frames = 61036 },
};

TEST_F(DamagedInputs, ImportFilesAreRefusedOrReadWithBoundedMemory)
{
    const juce::Array<juce::File> files = damagedInputs().findChildFiles(juce::File::findFiles, false, "import-*");
    ASSERT_GE(files.size(), 3);
    for (const juce::File& damaged : files) {
        SCOPED_TRACE(damaged.getFileName().toStdString());
        // Each in a folder of its own, so the folder import sees it alone.
        const juce::File folder = temp.subfolder(damaged.getFileNameWithoutExtension());
        const juce::File file = folder.getChildFile(damaged.getFileName());
        ASSERT_TRUE(damaged.copyFileTo(file));
        const bool listedInFolders = file.hasFileExtension(".wav;.aif;.aiff;.flac;.caf");

        const Loaded before = loadedIn(multi);
        const std::int64_t peak = peakResidentBytes();
        int single = -1, fromFolder = -1;
        const std::string id = "user:" + file.getFullPathName().toStdString();
        {
            const test::ReadBounds bounds(damaged, 3 * kImportSeconds);
            single = multi.importAudioFile(file);
            fromFolder = multi.importMultisampleFolder(folder);
            multi.setLayerSourceById(1, 0, id);
        }
        const std::int64_t growth = peakResidentBytes() - peak;

        EXPECT_LT(growth, kMaxGrowthBytes);
        // Refused, or read into a zone a layer can play.
        for (const int index : { single, fromFolder }) {
            if (index < 0)
                continue;
            const dsp::SoundSource* s = multi.sourceLibrary->getSource(index);
            ASSERT_NE(s, nullptr);
            ASSERT_FALSE(s->zones.empty());
            EXPECT_FALSE(s->zones[0].left.empty());
        }
        if (!listedInFolders) {
            EXPECT_EQ(fromFolder, -1);
        }
        EXPECT_EQ(multi.requestedSource[1][0][0].load(), single);
        const int added = (single >= 0 ? 1 : 0) + (fromFolder >= 0 ? 1 : 0);
        const Loaded after = loadedIn(multi);
        EXPECT_EQ(after.sources, before.sources + added);
        EXPECT_EQ(after.layerSource, before.layerSource);
        EXPECT_EQ(after.left, before.left);
        for (const StoredOutcome& known : kStoredOutcomes)
            if (damaged.getFileName() == known.fileName) {
                ASSERT_GE(single, 0);
                EXPECT_EQ(multi.sourceLibrary->getSource(single)->zones.at(0).left.size(),
                          static_cast<std::size_t>(known.frames));
            }
    }
}

// A field of `bytes` bytes, little-endian (RIFF) or big-endian (AIFF).
std::string field(bool bigEndian, std::uint32_t v, int bytes = 4)
{
    std::string b(static_cast<std::size_t>(bytes), '\0');
    for (int k = 0; k < bytes; ++k)
        b[static_cast<std::size_t>(bigEndian ? bytes - 1 - k : k)] = static_cast<char>(v >> (8 * k));
    return b;
}

// A chunk: its type, its size, the content and a pad byte to an even length.
std::string chunk(bool aiff, const char* id, const std::string& content)
{
    std::string c = id + field(aiff, static_cast<std::uint32_t>(content.size())) + content;
    if (c.size() % 2 != 0)
        c += '\0';
    return c;
}

// A 44.1 kHz 16-bit mono file of `frames` frames with the given chunks after its samples and,
// when given, between its format and its samples; RIFF (little-endian sizes) or AIFF (big-endian).
std::string withChunks(bool aiff, const std::string& extra, const std::string& before = {}, int frames = 2000)
{
    const auto u32 = [aiff](std::uint32_t v) { return field(aiff, v); };
    std::string samples;
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(8000.0 * std::sin(i * 0.0628));
        samples += aiff ? std::string { char(v >> 8), char(v & 0xFF) } : std::string { char(v & 0xFF), char(v >> 8) };
    }
    std::string body;
    if (aiff) {
        // COMM: 1 channel, the frames, 16 bits, 44100 Hz as an 80-bit float.
        const std::string rate { '\x40', '\x0E', '\xAC', '\x44', 0, 0, 0, 0, 0, 0 };
        body = "AIFF" + std::string("COMM") + u32(18) + std::string { 0, 1 } + u32(static_cast<std::uint32_t>(frames))
               + std::string { 0, 16 } + rate + before + "SSND" + u32(8 + static_cast<std::uint32_t>(samples.size()))
               + u32(0) + u32(0) + samples;
    } else {
        body = "WAVE" + std::string("fmt ") + u32(16) + std::string { 1, 0, 1, 0 } + u32(44100) + u32(88200)
               + std::string { 2, 0, 16, 0 } + before + "data" + u32(static_cast<std::uint32_t>(samples.size())) + samples;
    }
    body += extra;
    return (aiff ? "FORM" : "RIFF") + u32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

struct ChunkCase {
    const char* fileName;
    bool aiff;
    std::string extra;
};

TEST_F(DamagedInputs, ChunksTheReadersMishandleAreSkippedAndTheAudioKept)
{
    const ChunkCase cases[] = {
        // XML the framework's parser loops on for ever.
        { "Ixml.wav", false, "iXML" + std::string { 22, 0, 0, 0 } + "<BWFXML><?x?>b</BWFXML>" + std::string(1, '\0') },
        // Labels shorter than their own identifier: each read as "everything to the end".
        { "Labels.wav", false, "LIST" + std::string { 4, 0, 0x30, 0 } + "adtl" + repeated("labl" + std::string(4, '\0'), 393216) },
        // Category chunks shorter than their own header, the same in AIFF.
        { "Categories.aiff", true, repeated("cate" + std::string(4, '\0'), 393216) },
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        const juce::File file = temp.file(c.fileName);
        const std::string bytes = withChunks(c.aiff, c.extra);
        ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
        int index = -1;
        {
            const test::ReadBounds bounds(c.fileName, kImportSeconds);
            index = multi.importAudioFile(file);
        }
        ASSERT_GE(index, 0);
        const dsp::SampleZone& z = multi.sourceLibrary->getSource(index)->zones.at(0);
        EXPECT_EQ(z.left.size(), 2000u);
        EXPECT_EQ(z.sampleRate, 44100.0);
    }
}

// ---- sizes past the end of the file ------------------------------------------------------

// The samples of withChunks() in an RF64 file: its "ds64" chunk gives the samples' size, 64 bits,
// and the data chunk's own size field says to look there.
std::string rf64(std::uint64_t dataSize, int frames)
{
    std::string wav = withChunks(false, {}, {}, frames);
    const std::size_t format = wav.find("fmt ");
    const auto u64 = [](std::uint64_t v) {
        return field(false, static_cast<std::uint32_t>(v)) + field(false, static_cast<std::uint32_t>(v >> 32));
    };
    const std::string ds64 = "ds64" + field(false, 28) + u64(wav.size() + 28) + u64(dataSize) + u64(0) + field(false, 0);
    std::string file = "RF64" + field(false, 0xFFFFFFFF) + "WAVE" + ds64 + wav.substr(format);
    file.replace(file.find("data") + 4, 4, field(false, 0xFFFFFFFF));
    return file;
}

// A size field of 32 bits, at the byte after the first `id` in the file, set to `size`.
std::string withSize(std::string file, const char* id, std::uint32_t size, bool bigEndian)
{
    file.replace(file.find(id) + 4, 4, field(bigEndian, size));
    return file;
}

struct PastTheEndCase {
    const char* name;
    std::string bytes;
    OpenImportDecoder open;
};

TEST_F(DamagedInputs, ASizePastTheEndIsTakenAsWhatTheFileHolds)
{
    constexpr int kFrames = 2000;
    const PastTheEndCase cases[] = {
        { "RF64, samples of 2^63 - 61 bytes", rf64((1ull << 63) - 61, kFrames), openWavDecoder },
        { "RF64, samples of 2^63 - 1 bytes", rf64((1ull << 63) - 1, kFrames), openWavDecoder },
        // Sizes a signed 64-bit number takes as negative, and near 2^64.
        { "RF64, samples of 2^63 bytes", rf64(1ull << 63, kFrames), openWavDecoder },
        { "RF64, samples of 2^63 + 10 bytes", rf64((1ull << 63) + 10, kFrames), openWavDecoder },
        { "RF64, samples of 0x800000010000000A bytes", rf64(0x800000010000000Aull, kFrames), openWavDecoder },
        { "RF64, samples of 2^64 - 2 bytes", rf64(~0ull - 1, kFrames), openWavDecoder },
        { "RF64, samples of 2^64 - 1 bytes", rf64(~0ull, kFrames), openWavDecoder },
        // No size in "ds64" (a recording cut short leaves it 0): the samples run to the end.
        { "RF64, samples of 0 bytes", rf64(0, kFrames), openWavDecoder },
        { "RF64, samples of 2^40 bytes", rf64(1ull << 40, kFrames), openWavDecoder },
        { "RF64, samples one frame longer", rf64(2 * kFrames + 2, kFrames), openWavDecoder },
        { "RF64, samples as they are", rf64(2 * kFrames, kFrames), openWavDecoder },
        { "RIFF, samples of 2^32 - 1 bytes", withSize(withChunks(false, {}, {}, kFrames), "data", 0xFFFFFFFF, false),
          openWavDecoder },
        { "AIFF, samples of 2^32 - 1 bytes", withSize(withChunks(true, {}, {}, kFrames), "SSND", 0xFFFFFFFF, true),
          openAiffDecoder },
    };
    int n = 0;
    for (const PastTheEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // What the file says it holds is what it holds: the reader is never shown a size that
        // runs past the end.
        const test::ReadBounds bounds(c.name, 2 * kImportSeconds);
        const std::unique_ptr<ImportDecoder> decoder =
            c.open(std::make_unique<juce::MemoryInputStream>(c.bytes.data(), c.bytes.size(), false));
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->claimedFrames, kFrames);
        EXPECT_EQ(decoder->framesPresent, kFrames);

        // A path of its own each: the library reads a path once.
        const juce::String extension = c.open == openAiffDecoder ? ".aiff" : ".wav";
        const juce::File file = temp.file("Past" + juce::String(++n) + "_C3" + extension);
        ASSERT_TRUE(file.replaceWithData(c.bytes.data(), c.bytes.size()));
        const int index = multi.importAudioFile(file);
        ASSERT_GE(index, 0);
        EXPECT_EQ(multi.sourceLibrary->getSource(index)->zones.at(0).left.size(), static_cast<std::size_t>(kFrames));
    }
}

// ---- data chunks after the first, chunks inside or behind the samples -----------------------

// 16-bit mono samples of a quiet sine, little-endian (RIFF) or big-endian (AIFF).
std::string pcm16(int frames, bool bigEndian = false)
{
    std::string out;
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(8000.0 * std::sin(i * 0.0628)));
        out += field(bigEndian, v, 2);
    }
    return out;
}

// A chunk header claiming `size` bytes, followed by `content` (however long that is).
std::string claiming(const char* id, std::uint32_t size, const std::string& content, bool bigEndian = false)
{
    return id + field(bigEndian, size) + content;
}

// Samples with a chunk hidden 64 bytes into them (where a reader that took a size of 64 for the
// samples would look for the next chunk), then more samples.
std::string hiding(const std::string& hidden)
{
    return pcm16(32) + hidden + pcm16(1000);
}

// XML nested `depth` deep: a recursive parser needs a stack frame per level.
std::string nestedXml(int depth)
{
    return repeated("<a>", depth);
}

// A sampler chunk with the root key and no loops.
std::string samplerRoot(std::uint32_t root)
{
    return chunk(false, "smpl", repeated(field(false, 0), 3) + field(false, root) + repeated(field(false, 0), 5));
}

const std::string kMonoFormat = chunk(false, "fmt ", field(false, 1, 2) + field(false, 1, 2) + field(false, 44100)
                                                         + field(false, 88200) + field(false, 2, 2) + field(false, 16, 2));

// An RF64 file whose "ds64" chunk gives the samples `dataSize` bytes, with a 44.1 kHz 16-bit mono
// format chunk and then `chunks`.
std::string rf64With(std::uint64_t dataSize, const std::string& chunks)
{
    const auto u64 = [](std::uint64_t v) {
        return field(false, static_cast<std::uint32_t>(v)) + field(false, static_cast<std::uint32_t>(v >> 32));
    };
    // The sizes of the whole file (less 8), of the samples, the sample count and a table's length.
    const std::uint64_t fileSize = 12 + 36 + kMonoFormat.size() + chunks.size();
    const std::string ds64 = "ds64" + field(false, 28) + u64(fileSize - 8) + u64(dataSize) + u64(0) + field(false, 0);
    return "RF64" + field(false, 0xFFFFFFFF) + "WAVE" + ds64 + kMonoFormat + chunks;
}

std::string riffWith(const std::string& chunks)
{
    const std::string body = "WAVE" + kMonoFormat + chunks;
    return "RIFF" + field(false, static_cast<std::uint32_t>(body.size())) + body;
}

// A data chunk whose size field says to look in "ds64".
std::string wideData(const std::string& samples)
{
    return "data" + field(false, 0xFFFFFFFF) + samples;
}

// An AIFF file of 16-bit mono at 44.1 kHz whose common chunk claims `frames`, then `chunks`.
std::string aiffWith(std::uint32_t frames, const std::string& chunks)
{
    const std::string rate { '\x40', '\x0E', '\xAC', '\x44', 0, 0, 0, 0, 0, 0 };
    const std::string body = "AIFF" + chunk(true, "COMM", field(true, 1, 2) + field(true, frames) + field(true, 16, 2) + rate) + chunks;
    return "FORM" + field(true, static_cast<std::uint32_t>(body.size())) + body;
}

std::string aiffInstrument(char root)
{
    return chunk(true, "INST", std::string { root, 0, 0, 127, 1, 127 } + std::string(14, '\0'));
}

struct HiddenCase {
    const char* name;
    std::string bytes;
    std::int64_t frames;  // the first block of samples, whole frames, as the file holds it
    int root;             // 48 from the sampler chunk before the samples; 60 from the name
};

TEST_F(DamagedInputs, OnlyTheFirstSamplesAreReadAndNothingInsideThemAsChunks)
{
    const std::string axml = claiming("axml", 120000, nestedXml(40000));
    const std::string ixml = claiming("iXML", 120000, nestedXml(40000));
    // Chunks that claim 4 GB: a reader that took them would allocate that much.
    const std::string smpl = claiming("smpl", 0xFFFFFFF0, std::string(36, '\0'));
    const std::string bext = claiming("bext", 0xFFFFFFF0, std::string(602, 'b'));
    const std::string list = claiming("LIST", 0xFFFFFFF0, "adtl" + claiming("labl", 0xFFFFFFF0, std::string(8, 'l')));
    // A format of 8 channels of 8 bits.
    const std::string format = claiming("fmt ", 16, field(false, 1, 2) + field(false, 8, 2) + field(false, 8000)
                                                         + field(false, 64000) + field(false, 8, 2) + field(false, 8, 2));
    const auto frames = [](const std::string& samples) { return static_cast<std::int64_t>(samples.size() / 2); };
    // The first data chunk sized honestly by "ds64", a second that runs past the end of the file:
    // a walk that sized the first by the second would end it 64 bytes in.
    const auto firstOfTwo = [](const std::string& samples) {
        return rf64With(samples.size(), samplerRoot(48) + wideData(samples) + wideData(pcm16(32)));
    };
    const HiddenCase cases[] = {
        { "axml inside the first of two", firstOfTwo(hiding(axml)), frames(hiding(axml)), 48 },
        { "iXML inside the first of two", firstOfTwo(hiding(ixml)), frames(hiding(ixml)), 48 },
        { "smpl of 4 GB inside the first of two", firstOfTwo(hiding(smpl)), frames(hiding(smpl)), 48 },
        { "bext of 4 GB inside the first of two", firstOfTwo(hiding(bext)), frames(hiding(bext)), 48 },
        { "LIST of 4 GB inside the first of two", firstOfTwo(hiding(list)), frames(hiding(list)), 48 },
        { "a format inside the first of two", firstOfTwo(hiding(format)), frames(hiding(format)), 48 },
        // Samples that run to the end ("ds64" near 2^63 and 2^64): what lies behind their start
        // is theirs.
        { "axml behind samples of 2^63 + 10 bytes", rf64With((1ull << 63) + 10, samplerRoot(48) + wideData(hiding(axml))),
          frames(hiding(axml)), 48 },
        { "smpl behind samples of 2^64 - 2 bytes", rf64With(~0ull - 1, samplerRoot(48) + wideData(hiding(smpl))),
          frames(hiding(smpl)), 48 },
        { "bext behind samples of 0x800000010000000A bytes",
          rf64With(0x800000010000000Aull, samplerRoot(48) + wideData(hiding(bext))), frames(hiding(bext)), 48 },
        // Three data chunks, all within the file, and a sampler chunk behind the last: the first
        // samples, and the chunk behind them kept.
        { "three data chunks, a sampler chunk behind them",
          rf64With(2000, wideData(pcm16(1000)) + chunk(false, "data", pcm16(500)) + chunk(false, "data", hiding(axml))
                             + samplerRoot(48)),
          1000, 48 },
        // In RF64 a data chunk's own size counts when it does not say to look in "ds64".
        { "a data chunk sized by itself", rf64With((1ull << 63) + 10, chunk(false, "data", pcm16(100)) + samplerRoot(48)),
          100, 48 },
        { "RIFF, axml inside the first of two", riffWith(chunk(false, "data", hiding(axml)) + chunk(false, "data", pcm16(32))),
          frames(hiding(axml)), 60 },
        // AIFF: an instrument chunk (root 30) inside the first of two sound chunks, and one
        // (root 48) behind them.
        { "AIFF, an instrument chunk inside the first of two",
          aiffWith(5000, chunk(true, "SSND", std::string(8, '\0') + pcm16(32, true) + aiffInstrument(30) + pcm16(1000, true))
                             + chunk(true, "SSND", std::string(8, '\0') + pcm16(5000, true)) + aiffInstrument(48)),
          1032 + static_cast<std::int64_t>(aiffInstrument(30).size() / 2), 48 },
    };
    int n = 0;
    for (const HiddenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool aiff = juce::String(c.name).startsWith("AIFF");
        const juce::File file = temp.file("Hidden" + juce::String(++n) + "_C3" + (aiff ? ".aiff" : ".wav"));
        ASSERT_TRUE(file.replaceWithData(c.bytes.data(), c.bytes.size()));
        test::HeldBytesScope held;
        int index = -1;
        {
            const test::ReadBounds bounds(c.name, kImportSeconds);
            index = multi.importAudioFile(file);
        }
        EXPECT_GE(index, 0);
        if (index < 0)
            continue;
        const dsp::SampleZone& z = multi.sourceLibrary->getSource(index)->zones.at(0);
        EXPECT_EQ(z.left.size(), static_cast<std::size_t>(c.frames));
        EXPECT_TRUE(z.right.empty());
        EXPECT_EQ(z.rootNote, c.root);
        // Nothing claimed inside the samples was allocated: the zone and the readers' room.
        EXPECT_LT(held.peakGrowth(), c.frames * 4 + kReaderRoomBytes);
    }
}

// ---- frames the readers cannot decode ----------------------------------------------------

// A file of `count` frames of `channels` channels of `bits` bits, each byte of its samples 0x40.
std::string framesOf(bool aiff, std::uint32_t channels, std::uint32_t bits, std::uint32_t count)
{
    const auto u32 = [aiff](std::uint32_t v) { return field(aiff, v); };
    const auto u16 = [aiff](std::uint32_t v) { return field(aiff, v, 2); };
    const std::uint32_t frameBytes = channels * bits / 8;
    const std::string samples(static_cast<std::size_t>(frameBytes) * count, '\x40');
    const auto size = static_cast<std::uint32_t>(samples.size());
    std::string body;
    if (aiff) {
        const std::string rate { '\x40', '\x0E', '\xAC', '\x44', 0, 0, 0, 0, 0, 0 };
        body = "AIFF" + std::string("COMM") + u32(18) + u16(channels) + u32(count) + u16(bits) + rate + "SSND" + u32(8 + size)
               + u32(0) + u32(0) + samples;
    } else {
        body = "WAVE" + std::string("fmt ") + u32(16) + u16(1) + u16(channels) + u32(44100) + u32(44100 * frameBytes)
               + u16(frameBytes) + u16(bits) + "data" + u32(size) + samples;
    }
    return (aiff ? "FORM" : "RIFF") + u32(static_cast<std::uint32_t>(body.size())) + body;
}

struct FramesCase {
    const char* fileName;
    std::string bytes;
    bool read;
};

TEST_F(DamagedInputs, FramesTheReadersCannotDecodeAreRefusedAtOnce)
{
    const FramesCase cases[] = {
        // Frames wider than the readers' block: they would read them for ever.
        { "Wide_C3.aiff", framesOf(true, 2, 30836, 10), false },
        { "Channels_C3.wav", framesOf(false, 2000, 32, 10), false },
        // A width the readers leave undecoded.
        { "Twelve_C3.aiff", framesOf(true, 1, 12, 1000), false },
        // The most channels an import takes, and a width the readers decode.
        { "Many_C3.wav", framesOf(false, kMaxImportChannels, 32, 1000), true },
        { "Eight_C3.aiff", framesOf(true, 2, 8, 1000), true },
    };
    for (const FramesCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        const juce::File file = temp.file(c.fileName);
        ASSERT_TRUE(file.replaceWithData(c.bytes.data(), c.bytes.size()));
        const Loaded before = loadedIn(multi);
        int index = -1;
        {
            const test::ReadBounds bounds(c.fileName, kImportSeconds);
            index = multi.importAudioFile(file);
        }
        if (c.read) {
            ASSERT_GE(index, 0);
            EXPECT_EQ(multi.sourceLibrary->getSource(index)->zones.at(0).left.size(), 1000u);
        } else {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(loadedIn(multi).sources, before.sources);
        }
    }
}

// ---- metadata that costs what its audio costs ---------------------------------------------

// What is left of 16 MB once a chunk's header fields are written, in entries of `entry` bytes.
std::uint32_t entriesIn16MB(int header, int entry)
{
    return static_cast<std::uint32_t>(((16 << 20) - header) / entry);
}

// A cue list of a million points: six strings each in the WAV reader.
std::string cueList()
{
    const std::uint32_t n = entriesIn16MB(4, 24);
    std::string c = field(false, n);
    for (std::uint32_t i = 0; i < n; ++i)
        c += field(false, i) + field(false, i) + "data" + field(false, 0) + field(false, 0) + field(false, i);
    return chunk(false, "cue ", c);
}

// A sampler chunk (root 48) with a million loops, the first from 100 to 3000 (its last sample).
std::string samplerLoops()
{
    const std::uint32_t n = entriesIn16MB(36, 24);
    std::string c = field(false, 0) + field(false, 0) + field(false, 22675) + field(false, 48) + field(false, 0)
                    + field(false, 0) + field(false, 0) + field(false, n) + field(false, 0);
    for (std::uint32_t i = 0; i < n; ++i)
        c += field(false, i) + field(false, 0) + field(false, 100) + field(false, 3000) + field(false, 0) + field(false, 0);
    return chunk(false, "smpl", c);
}

// A list of 16 MB of cue labels, each a few words long: two strings each in the WAV reader.
std::string cueLabels()
{
    std::string c = "adtl";
    for (std::uint32_t i = 0; i < entriesIn16MB(4, 24); ++i)
        c += "labl" + field(false, 16) + field(false, i) + std::string("take one, A", 12);  // ends in its zero
    return chunk(false, "LIST", c);
}

// An AIFF marker list of 65535 markers with names of 255 characters, and an instrument chunk
// (root 50) whose sustain loop runs between the last two: 1000 to 3000.
std::string markersAndLoop()
{
    std::string marks = field(true, 65535, 2);
    for (std::uint32_t i = 1; i <= 65535; ++i)
        marks += field(true, i, 2) + field(true, i == 65534 ? 1000 : i == 65535 ? 3000 : i) + '\xFF' + std::string(255, 'm');
    const std::string inst = std::string { 50, 0, 0, 127, 1, 127, 0, 0 } + field(true, 1, 2) + field(true, 65534, 2)
                             + field(true, 65535, 2) + std::string(6, '\0');
    return chunk(true, "MARK", marks) + chunk(true, "INST", inst);
}

// An AIFF comment chunk of 65535 comments of 250 characters.
std::string comments()
{
    std::string c = field(true, 65535, 2);
    for (std::uint32_t i = 0; i < 65535; ++i)
        c += field(true, i) + field(true, 0, 2) + field(true, 250, 2) + std::string(250, 'c');
    return chunk(true, "COMT", c);
}

struct MetadataCase {
    const char* fileName;
    bool aiff;
    std::string before, after;  // chunks around the samples
    int root;                   // from the file's metadata
    std::int64_t loopStart, loopEnd;  // 0, 0: no loop
};

TEST_F(DamagedInputs, MetadataChunksCostNoMoreThanTheirAudio)
{
    constexpr int kFrames = 4410;  // 0.1 s
    const MetadataCase cases[] = {
        { "Cues_C3.wav", false, {}, cueList(), 60, 0, 0 },
        { "Loops.wav", false, samplerLoops(), {}, 48, 100, 3001 },
        { "Labels_C3.wav", false, {}, cueLabels(), 60, 0, 0 },
        { "Bext_C3.wav", false, chunk(false, "bext", std::string(16 << 20, 'b')), {}, 60, 0, 0 },
        { "Markers.aiff", true, markersAndLoop(), {}, 50, 1000, 3000 },
        { "Comments_C3.aiff", true, {}, comments(), 60, 0, 0 },
        { "Category_C3.aiff", true, chunk(true, "cate", std::string(16 << 20, 'c')), {}, 60, 0, 0 },
        { "Instrument.aiff", true, chunk(true, "INST", std::string { 52 } + std::string((16 << 20) - 1, '\0')), {}, 52, 0, 0 },
    };
    for (const MetadataCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        const juce::File file = temp.file(c.fileName);
        const std::string bytes = withChunks(c.aiff, c.after, c.before, kFrames);
        ASSERT_GT(bytes.size(), 16u << 20);
        ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));

        test::HeldBytesScope held;
        int index = -1;
        {
            const test::ReadBounds bounds(c.fileName, kImportSeconds);
            index = multi.importAudioFile(file);
        }
        ASSERT_GE(index, 0);
        const dsp::SampleZone& z = multi.sourceLibrary->getSource(index)->zones.at(0);
        EXPECT_EQ(z.left.size(), static_cast<std::size_t>(kFrames));
        EXPECT_EQ(z.rootNote, c.root);
        EXPECT_EQ(z.loop, c.loopEnd > 0);
        EXPECT_EQ(z.loopStart, c.loopStart);
        EXPECT_EQ(z.loopEnd, c.loopEnd);
        // What the import held at once: the zone it keeps and the readers' working room.
        EXPECT_LT(held.peakGrowth(), kFrames * 4 + kReaderRoomBytes);
    }

    // Two million instrument chunks after the samples, each one the WAV reader would read: the
    // import keeps the first (root 48), and its walk ends long before the last.
    const juce::File file = temp.file("Instruments_C3.wav");
    const std::string bytes = withChunks(false, repeated(chunk(false, "inst", std::string(8, '\x30')), 1 << 21), {}, kFrames);
    ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
    int index = -1;
    {
        const test::ReadBounds bounds(file, kImportSeconds);
        index = multi.importAudioFile(file);
    }
    ASSERT_GE(index, 0);
    EXPECT_EQ(multi.sourceLibrary->getSource(index)->zones.at(0).rootNote, 48);
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}

// The walk takes at most kMaxWalkedChunks chunks, the format among them: samples that are the
// last of them are read, samples one chunk further are not found and the file is refused.
TEST_F(DamagedInputs, TheChunkWalkEndsAfterItsCap)
{
    int n = 0;
    for (const bool aiff : { false, true })
        for (const int samplesChunk : { kMaxWalkedChunks, kMaxWalkedChunks + 1 }) {
            const bool read = samplesChunk <= kMaxWalkedChunks;
            SCOPED_TRACE(juce::String(aiff ? "AIFF" : "WAV") + ", samples in chunk " + juce::String(samplesChunk));
            // The format, then empty chunks, then the samples.
            const std::string empty = chunk(aiff, "junk", {});
            const std::string bytes = withChunks(aiff, {}, repeated(empty, samplesChunk - 2));
            const juce::File file = temp.file("Walk" + juce::String(++n) + "_C3" + (aiff ? ".aiff" : ".wav"));
            ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
            int index = -1;
            {
                const test::ReadBounds bounds(file, kImportSeconds);
                index = multi.importAudioFile(file);
            }
            if (read) {
                ASSERT_GE(index, 0);
                EXPECT_EQ(multi.sourceLibrary->getSource(index)->zones.at(0).left.size(), 2000u);
            } else {
                EXPECT_EQ(index, -1);
            }
        }
}

// ---- audio that decodes to more than a file keeps -----------------------------------------

struct DenseCase {
    const char* fileName;
    std::uint32_t rate;
    int channels;
    std::int64_t held, claimed;  // frames in the file, frames its header claims
    std::int64_t kept;
    const char* note;
};

TEST(DenseImports, AFileKeepsAtMostTenMinutesAtFortyEightKilohertz)
{
    const DenseCase cases[] = {
        // 61 KB that decode to 600 s at 384 kHz: the first 75 s are kept.
        { "Dense.flac", 384000, 2, 600 * 384000ll, 600 * 384000ll, kMaxImportFrames, "cut to its first 75 s" },
        { "Ninety-six.flac", 96000, 1, 310 * 96000ll, 0, kMaxImportFrames, "cut to its first 300 s" },
        // At 48 kHz the 600 s are what a file keeps: cut as ever, without a note.
        { "Forty-eight.flac", 48000, 1, 610 * 48000ll, 610 * 48000ll, kMaxImportFrames, "" },
        // A claim of 600 s at 384 kHz over two frames: room is made for what is there.
        { "Claims.flac", 384000, 2, 2 * 65535, 600 * 384000ll, 2 * 65535, "" },
    };
    test::TempFolder temp;
    for (const DenseCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        const juce::File file = temp.file(c.fileName);
        const std::string bytes = test::constantFlac(c.rate, c.channels, c.held, c.claimed);
        ASSERT_LT(bytes.size(), 64u << 10);
        ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));

        // A library of its own, so that each case's zone is freed before the next.
        dsp::SoundSourceLibrary library { std::vector<dsp::detail::FactoryDef> {} };
        ImportReport report;
        const std::int64_t keptBytes = c.kept * c.channels * static_cast<std::int64_t>(sizeof(float));
        test::HeldBytesScope held;
        int index = -1;
        {
            const test::ReadBounds bounds(c.fileName, kDenseHangSeconds, static_cast<long>((keptBytes + kReaderRoomBytes) >> 20) + 64);
            index = SampleImport::importAudioFile(library, file, &report);
        }
        ASSERT_GE(index, 0);
        const dsp::SampleZone& z = library.getSource(index)->zones.at(0);
        ASSERT_EQ(z.left.size(), static_cast<std::size_t>(c.kept));
        EXPECT_EQ(z.right.size(), c.channels == 2 ? z.left.size() : 0u);
        EXPECT_NEAR(z.left.front(), kImportPeak, 1e-6f);
        EXPECT_NEAR(z.left.back(), kImportPeak, 1e-6f);
        EXPECT_EQ(report.filesRead, 1);
        EXPECT_EQ(report.filesCut, std::string(c.note).empty() ? 0 : 1);
        EXPECT_EQ(report.cutNote(), c.note);
        // Held at once: the zone kept (the library keeps it) and the decoder's working room;
        // room made for a claim, or grown and copied, shows here.
        EXPECT_LT(held.peakGrowth(), keptBytes + kReaderRoomBytes);
        if (ORRERY_COUNTS_ALLOCATIONS) {
            EXPECT_GE(held.growth(), keptBytes);
        }
    }
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}

TEST(DenseImports, AFolderSaysHowManyOfItsFilesWereCut)
{
    test::TempFolder temp;
    const juce::File folder = temp.subfolder("Dense");
    const std::pair<const char*, std::string> files[] = {
        { "Low_C2.flac", test::constantFlac(384000, 1, 100 * 384000ll, 100 * 384000ll) },
        { "Mid_C3.flac", test::constantFlac(96000, 1, 310 * 96000ll, 310 * 96000ll) },
        { "High_C4.flac", test::constantFlac(48000, 1, 48000, 48000) },
    };
    for (const auto& [name, bytes] : files)
        ASSERT_TRUE(folder.getChildFile(name).replaceWithData(bytes.data(), bytes.size()));
    dsp::SoundSourceLibrary library { std::vector<dsp::detail::FactoryDef> {} };
    ImportReport report;
    test::HeldBytesScope held;
    int index = -1;
    {
        const test::ReadBounds bounds("Dense", kDenseHangSeconds, 512);
        index = SampleImport::importMultisampleFolder(library, folder, &report);
    }
    EXPECT_LT(held.peakGrowth(), (2 * kMaxImportFrames + 48000) * static_cast<std::int64_t>(sizeof(float)) + kReaderRoomBytes);
    ASSERT_GE(index, 0);
    ASSERT_EQ(library.getSource(index)->zones.size(), 3u);
    for (const dsp::SampleZone& z : library.getSource(index)->zones)
        EXPECT_EQ(z.left.size(), z.rootNote == 72 ? 48000u : static_cast<std::size_t>(kMaxImportFrames));
    EXPECT_EQ(report.filesRead, 3);
    EXPECT_EQ(report.cutNote(), "2 files cut to their first 75-300 s");

    // One cut file of several, and one of one.
    EXPECT_EQ((ImportReport { .filesRead = 3, .filesCut = 1, .shortestCutSeconds = 300.0, .longestCutSeconds = 300.0 }.cutNote()),
              "1 file cut to its first 300 s");
    EXPECT_EQ((ImportReport { .filesRead = 1, .filesCut = 1, .shortestCutSeconds = 163.3, .longestCutSeconds = 163.3 }.cutNote()),
              "cut to its first 163 s");
}

// A FIFO put in the file's place after the path was looked at and before it is opened.
juce::File swapTarget;

void swapForFifo(const juce::File& file)
{
    if (file != swapTarget)
        return;
    const std::string fifo = swapTarget.getFullPathName().toStdString() + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(std::rename(fifo.c_str(), file.getFullPathName().toRawUTF8()), 0);
}

TEST_F(DamagedInputs, ImportOfAPathSwappedForAFifoDoesNotWait)
{
    // No writer ever opens the FIFO: an import that waited for one would never return.
    swapTarget = temp.file("Swapped_C3.wav");
    ASSERT_TRUE(test::writeWav(swapTarget, test::tone(48000.0, 2, 4800)));
    const Loaded before = loadedIn(multi);
    setBeforeOpenHook(&swapForFifo);
    int index = 0;
    {
        const test::ReadBounds bounds(swapTarget, kImportSeconds);
        index = multi.importAudioFile(swapTarget);
    }
    setBeforeOpenHook(nullptr);

    EXPECT_EQ(index, -1);
    struct stat info {};
    ASSERT_EQ(::stat(swapTarget.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));  // the swap did happen
    const Loaded after = loadedIn(multi);
    EXPECT_EQ(after.sources, before.sources);
    EXPECT_EQ(after.layerSource, before.layerSource);
}

} // namespace
} // namespace orrery
