// The damaged audio files of tests/data/damaged-inputs (named "import-...") through the ways a
// user imports: one file (a drop or the source menu), a multisample folder holding it, and a
// multi naming it as a layer's source. Each is refused or read, promptly and with memory bounded
// by what it holds, and nothing already loaded changes. Plus the path that turns into a FIFO
// after it was looked at: the import refuses it without waiting for a writer.
#include "engine/audio/SampleImport.h"

#include "engine/multi/Multi.h"
#include "engine/patch/OutsideFile.h"
#include "tests/engine/audio/AudioFileKit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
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
        multi.setLayerSourceById(0, 0, "user:" + good.getFullPathName().toStdString());
        ASSERT_NE(multi.parts[0]->sources[0][0].load(), nullptr);
    }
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
        const int single = multi.importAudioFile(file);
        const int fromFolder = multi.importMultisampleFolder(folder);
        const std::string id = "user:" + file.getFullPathName().toStdString();
        multi.setLayerSourceById(1, 0, id);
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
    }
}

// A 16-bit mono file of 2000 frames with the given chunks after its samples; RIFF (little-endian
// sizes) or AIFF (big-endian).
std::string withChunks(bool aiff, const std::string& extra)
{
    const auto u32 = [aiff](std::uint32_t v) {
        std::string b(4, '\0');
        for (int k = 0; k < 4; ++k)
            b[static_cast<std::size_t>(aiff ? 3 - k : k)] = static_cast<char>(v >> (8 * k));
        return b;
    };
    std::string samples;
    for (int i = 0; i < 2000; ++i) {
        const auto v = static_cast<std::int16_t>(8000.0 * std::sin(i * 0.0628));
        samples += aiff ? std::string { char(v >> 8), char(v & 0xFF) } : std::string { char(v & 0xFF), char(v >> 8) };
    }
    std::string body;
    if (aiff) {
        // COMM: 1 channel, 2000 frames, 16 bits, 44100 Hz as an 80-bit float.
        const std::string rate { '\x40', '\x0E', '\xAC', '\x44', 0, 0, 0, 0, 0, 0 };
        body = "AIFF" + std::string("COMM") + u32(18) + std::string { 0, 1 } + u32(2000) + std::string { 0, 16 } + rate
               + "SSND" + u32(8 + static_cast<std::uint32_t>(samples.size())) + u32(0) + u32(0) + samples;
    } else {
        body = "WAVE" + std::string("fmt ") + u32(16) + std::string { 1, 0, 1, 0 } + u32(44100) + u32(88200)
               + std::string { 2, 0, 16, 0 } + "data" + u32(static_cast<std::uint32_t>(samples.size())) + samples;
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
        const int index = multi.importAudioFile(file);
        ASSERT_GE(index, 0);
        const dsp::SampleZone& z = multi.sourceLibrary->getSource(index)->zones.at(0);
        EXPECT_EQ(z.left.size(), 2000u);
        EXPECT_EQ(z.sampleRate, 44100.0);
    }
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
    const int index = multi.importAudioFile(swapTarget);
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
