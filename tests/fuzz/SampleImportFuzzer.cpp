// Sample import, every format: the input is written to a file under each extension the import
// reads in turn, and imported as a user's file is. Whatever the bytes, the import refuses them or
// gives a zone a layer can play.
//
// Seeds: with ORRERY_SEED_DIR set, one small file of each format (with sampler metadata where
// the format has it) is written there before fuzzing starts, and WAV, RF64 and AIFF files of the
// shapes the import's own chunk walk was made for: "ds64" sample sizes near 2^63 and 2^64, several
// data chunks, chunks (XML, sampler, broadcast, list, format) inside or behind the samples, samples
// running past the end. Pass the same folder as the corpus.
#include "engine/audio/SampleImport.h"

#include "tests/engine/audio/AudioFileKit.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

constexpr const char* kExtensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".opus", ".mp3" };

juce::File& scratch()
{
    static juce::File folder = [] {
        juce::File f = orrery::test::uniqueTempFolder("orrery-import-fuzz");
        f.createDirectory();
        return f;
    }();
    return folder;
}

// A field of `bytes` bytes, little-endian (RIFF) or big-endian (AIFF).
std::string field(std::uint64_t v, int bytes = 4, bool bigEndian = false)
{
    std::string b(static_cast<std::size_t>(bytes), '\0');
    for (int k = 0; k < bytes; ++k)
        b[static_cast<std::size_t>(bigEndian ? bytes - 1 - k : k)] = static_cast<char>(v >> (8 * k));
    return b;
}

std::string chunk(const char* id, const std::string& content, bool bigEndian = false)
{
    return id + field(content.size(), 4, bigEndian) + content + (content.size() % 2 != 0 ? std::string(1, '\0') : "");
}

// A chunk header claiming `size` bytes, then `content` however long it is.
std::string claiming(const char* id, std::uint32_t size, const std::string& content)
{
    return id + field(size) + content;
}

std::string pcm16(int frames, bool bigEndian = false)
{
    std::string out;
    for (int i = 0; i < frames; ++i)
        out += field(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000.0 * std::sin(i * 0.0628))), 2, bigEndian);
    return out;
}

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

const std::string kMonoFormat = chunk("fmt ", field(1, 2) + field(1, 2) + field(44100) + field(88200) + field(2, 2) + field(16, 2));
// A sampler chunk: root 48, one loop from 100 to 900.
const std::string kSampler = chunk("smpl", field(0) + field(0) + field(22675) + field(48) + repeated(field(0), 3) + field(1)
                                               + field(0) + field(0) + field(0) + field(100) + field(900) + field(0) + field(0));

// An RF64 file: "ds64" giving the samples `dataSize` bytes, a 16-bit mono format, then `chunks`.
std::string rf64(std::uint64_t dataSize, const std::string& chunks)
{
    const std::string ds64 = "ds64" + field(28) + field(12 + 36 + kMonoFormat.size() + chunks.size() - 8, 8)
                             + field(dataSize, 8) + field(0, 8) + field(0);
    return "RF64" + field(0xFFFFFFFF) + "WAVE" + ds64 + kMonoFormat + chunks;
}

// A data chunk whose size field says to look in "ds64".
std::string wideData(const std::string& samples)
{
    return "data" + field(0xFFFFFFFF) + samples;
}

// Samples with a chunk hidden 64 bytes in, then more samples.
std::string hiding(const std::string& hidden)
{
    return pcm16(32) + hidden + pcm16(400);
}

void writeBytes(const juce::File& file, const std::string& bytes)
{
    file.replaceWithData(bytes.data(), bytes.size());
}

// The shapes the WAV and AIFF chunk walk was made for.
void writeChunkWalkSeeds(const juce::File& folder)
{
    const std::pair<const char*, std::string> hidden[] = {
        { "axml", claiming("axml", 12000, repeated("<a>", 4000)) },
        { "ixml", claiming("iXML", 12000, repeated("<a>", 4000)) },
        { "smpl", claiming("smpl", 0xFFFFFFF0, std::string(36, '\0')) },
        { "bext", claiming("bext", 0xFFFFFFF0, std::string(602, 'b')) },
        { "list", claiming("LIST", 0xFFFFFFF0, "adtl" + claiming("labl", 0xFFFFFFF0, std::string(8, 'l'))) },
        { "fmt", claiming("fmt ", 16, field(1, 2) + field(8, 2) + field(8000) + field(64000) + field(8, 2) + field(8, 2)) },
    };
    for (const auto& [name, chunkBytes] : hidden) {
        const std::string samples = hiding(chunkBytes);
        // Inside the first of two data chunks, the second running past the end.
        writeBytes(folder.getChildFile(juce::String("seed-rf64-two-data-") + name + ".wav"),
                   rf64(samples.size(), kSampler + wideData(samples) + wideData(pcm16(32))));
        // Behind samples whose size runs past the end.
        writeBytes(folder.getChildFile(juce::String("seed-rf64-behind-") + name + ".wav"),
                   rf64(0x800000010000000Aull, kSampler + wideData(samples)));
    }
    const std::pair<const char*, std::uint64_t> sizes[] = {
        { "2p63-minus-1", (1ull << 63) - 1 }, { "2p63", 1ull << 63 },         { "2p63-plus-10", (1ull << 63) + 10 },
        { "800000010000000a", 0x800000010000000Aull }, { "2p64-minus-2", ~0ull - 1 }, { "2p64-minus-1", ~0ull },
        { "zero", 0 },
    };
    for (const auto& [name, size] : sizes)
        writeBytes(folder.getChildFile(juce::String("seed-rf64-ds64-") + name + ".wav"), rf64(size, kSampler + wideData(pcm16(800))));
    writeBytes(folder.getChildFile("seed-rf64-three-data.wav"),
               rf64(1600, wideData(pcm16(800)) + chunk("data", pcm16(300)) + chunk("data", pcm16(300)) + kSampler));
    writeBytes(folder.getChildFile("seed-rf64-data-sized-by-itself.wav"),
               rf64((1ull << 63) + 10, chunk("data", pcm16(800)) + kSampler));
    const std::string riff = "WAVE" + kMonoFormat + kSampler + "data" + field(0xFFFFFFFF) + pcm16(800);
    writeBytes(folder.getChildFile("seed-riff-data-past-the-end.wav"), "RIFF" + field(riff.size()) + riff);
    // AIFF: two sound chunks, an instrument chunk inside the first and one behind them, the
    // markers its sustain loop names.
    const std::string rate { '\x40', '\x0E', '\xAC', '\x44', 0, 0, 0, 0, 0, 0 };
    const auto inst = [](char root) {
        return chunk("INST", std::string { root, 0, 0, 127, 1, 127, 0, 0 } + field(1, 2, true) + field(1, 2, true)
                                 + field(2, 2, true) + std::string(6, '\0'), true);
    };
    const std::string marks = chunk("MARK", field(2, 2, true) + field(1, 2, true) + field(100, 4, true) + std::string(2, '\0')
                                                + field(2, 2, true) + field(700, 4, true) + std::string(2, '\0'), true);
    const std::string aiff = "AIFF" + chunk("COMM", field(1, 2, true) + field(800, 4, true) + field(16, 2, true) + rate, true)
                             + chunk("SSND", std::string(8, '\0') + pcm16(32, true) + inst(30) + pcm16(800, true), true)
                             + chunk("SSND", std::string(8, '\0') + pcm16(100, true), true) + marks + inst(50);
    writeBytes(folder.getChildFile("seed-aiff-two-sound-chunks.aiff"), "FORM" + field(aiff.size(), 4, true) + aiff);
}

void writeSeeds(const juce::File& folder)
{
    using namespace orrery::test;
    folder.createDirectory();
    const juce::StringPairArray smpl = wavSamplerLoop(50, 100, 900);
    const juce::StringPairArray inst = aiffSustainLoop(50, 1, 100, 2, 900);
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    writeWav(folder.getChildFile("seed.wav"), tone(44100.0, 2, 1000), 16, smpl);
    writeWav(folder.getChildFile("seed-float.wav"), tone(48000.0, 1, 800), 32);
    writeWithFormat(aiff, folder.getChildFile("seed.aiff"), tone(44100.0, 2, 1000), 24, inst);
    writeWithFormat(flac, folder.getChildFile("seed.flac"), tone(44100.0, 2, 3000), 16);
    writeWithFormat(ogg, folder.getChildFile("seed.ogg"), tone(44100.0, 2, 3000), 16, {}, 2);
    writeOpus(folder.getChildFile("seed.opus"), tone(48000.0, 2, 2400));
    writeMp3(folder.getChildFile("seed.mp3"), tone(44100.0, 1, 2400));
    writeChunkWalkSeeds(folder);
}

// What the players rely on; a zone that breaks it stops the run.
void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void checkPlayable(const orrery::dsp::SampleZone& z)
{
    const auto length = static_cast<std::int64_t>(z.left.size());
    check(length > 0);
    check(z.right.empty() || z.right.size() == z.left.size());
    check(z.sampleRate >= orrery::kMinImportRate && z.sampleRate <= orrery::kMaxImportRate);
    check(length <= static_cast<std::int64_t>(z.sampleRate * orrery::kMaxImportSeconds));
    check(z.rootNote >= 0 && z.rootNote <= 127);
    check(z.loop ? z.loopStart >= 0 && z.loopStart + 16 < z.loopEnd && z.loopEnd <= length
                 : z.loopStart == 0 && z.loopEnd == 0);
    for (const std::vector<float>* ch : { &z.left, &z.right })
        for (const float s : *ch)
            check(std::abs(s) <= orrery::kImportPeak + 1e-6f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("ORRERY_SEED_DIR"))
        writeSeeds(juce::File::getCurrentWorkingDirectory().getChildFile(seeds));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const char* extension : kExtensions) {
        const juce::File file = scratch().getChildFile(juce::String("input") + extension);
        if (!file.replaceWithData(data, size))
            continue;
        orrery::dsp::SampleZone zone;
        if (orrery::SampleImport::loadZone(file, zone))
            checkPlayable(zone);
        file.deleteFile();
    }
    return 0;
}
