// The import's decoders against the framework's readers they stand in for: every file those
// readers read reads the same, sample for sample, with the same rate, channels and length, and
// the sampler metadata the import uses reads the same (the WAV and AIFF decoders show their
// readers a header the import composes, holding no chunk it does not use), and so do files of
// every format those decoders take (integers of 8 to 32 bits, floats, extensible formats, AIFC
// byte orders) with their metadata before or behind the samples. MP3 is decoded by another
// library than the framework's: there the length, the alignment and the waveform must agree to
// within what two correct decoders differ by.
#include "engine/audio/ImportDecoder.h"

#include "engine/audio/OpusAudioFormat.h"
#include "tests/engine/audio/AudioFileKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace orrery {
namespace {

struct Decoded {
    double rate = 0.0;
    int channels = 0;
    std::vector<float> left, right;
    juce::StringPairArray metadata;
};

// The framework's reader over the whole file: its claimed length, in pieces of 65536 frames.
Decoded readWithFramework(juce::AudioFormat& format, const juce::File& file)
{
    Decoded d;
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr)
        return d;
    d.rate = reader->sampleRate;
    d.channels = static_cast<int>(reader->numChannels);
    d.metadata = reader->metadataValues;
    const auto length = static_cast<std::size_t>(std::max<juce::int64>(0, reader->lengthInSamples));
    const bool stereo = d.channels >= 2;
    d.left.assign(length, 0.0f);
    if (stereo)
        d.right.assign(length, 0.0f);
    for (std::size_t pos = 0; pos < length; pos += 65536) {
        const int n = static_cast<int>(std::min<std::size_t>(65536, length - pos));
        float* dest[2] = { d.left.data() + pos, stereo ? d.right.data() + pos : nullptr };
        reader->read(dest, stereo ? 2 : 1, static_cast<juce::int64>(pos), n);
    }
    return d;
}

// The import's decoder, front to back, stopping at the claimed length. Pieces of an odd size, so
// that they end inside the formats' blocks.
Decoded readWithDecoder(OpenImportDecoder open, const juce::File& file)
{
    Decoded d;
    const std::unique_ptr<ImportDecoder> decoder = open(file.createInputStream());
    if (decoder == nullptr)
        return d;
    d.rate = decoder->sampleRate;
    d.channels = decoder->numChannels;
    d.metadata = decoder->metadata;
    const bool stereo = d.channels >= 2;
    const auto limit = static_cast<std::size_t>(decoder->claimedFrames > 0 ? decoder->claimedFrames : 1 << 30);
    std::vector<float> l(1009), r(1009);
    while (d.left.size() < limit) {
        const int n = decoder->decode(l.data(), stereo ? r.data() : nullptr, 1009);
        if (n <= 0)
            break;
        const auto take = std::min<std::size_t>(static_cast<std::size_t>(n), limit - d.left.size());
        d.left.insert(d.left.end(), l.begin(), l.begin() + static_cast<std::ptrdiff_t>(take));
        if (stereo)
            d.right.insert(d.right.end(), r.begin(), r.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return d;
}

// A sampler loop and two cue points, which the import does not use.
juce::StringPairArray samplerChunk()
{
    juce::StringPairArray m = test::wavSamplerLoop(48, 1000, 5000);
    m.set("NumCuePoints", "2");
    m.set("Cue0Identifier", "1");
    m.set("Cue0Offset", "1000");
    m.set("Cue1Identifier", "2");
    m.set("Cue1Offset", "5000");
    return m;
}

// The sampler metadata the import reads: the root, the first loop and, for an AIFF sustain loop,
// the positions of the markers it names.
juce::StringPairArray usedMetadata(const juce::StringPairArray& all)
{
    juce::StringPairArray used;
    for (const char* key : { "MidiUnityNote", "NumSampleLoops", "Loop0Type", "Loop0Start", "Loop0End",
                             "Loop0StartIdentifier", "Loop0EndIdentifier" })
        if (all.containsKey(key))
            used.set(key, all[key]);
    for (const char* id : { "Loop0StartIdentifier", "Loop0EndIdentifier" }) {
        if (!all.containsKey(id) || all.containsKey("Loop0Start"))
            continue;  // WAV sampler loops carry their positions
        for (int cue = 0; all.containsKey("Cue" + juce::String(cue) + "Identifier"); ++cue)
            if (all["Cue" + juce::String(cue) + "Identifier"] == all[id]) {
                used.set(juce::String(id) + "Offset", all["Cue" + juce::String(cue) + "Offset"]);
                break;
            }
    }
    return used;
}

struct SameCase {
    const char* fileName;
    std::function<bool(const juce::File&)> write;
    std::function<std::unique_ptr<juce::AudioFormat>()> framework;
    OpenImportDecoder decoder;
};

template <class Format>
std::unique_ptr<juce::AudioFormat> make()
{
    return std::make_unique<Format>();
}

template <class Format>
std::function<bool(const juce::File&)> written(double rate, int channels, int frames, int bits,
                                               juce::StringPairArray meta = {}, int quality = 0)
{
    return [=](const juce::File& f) {
        Format format;
        return test::writeWithFormat(format, f, test::tone(rate, channels, frames), bits, meta, quality);
    };
}

// ---- files written here, byte by byte -----------------------------------------------------

std::string field(std::uint64_t v, int bytes, bool bigEndian)
{
    std::string b(static_cast<std::size_t>(bytes), '\0');
    for (int k = 0; k < bytes; ++k)
        b[static_cast<std::size_t>(bigEndian ? bytes - 1 - k : k)] = static_cast<char>(v >> (8 * k));
    return b;
}

std::string chunk(const char* id, const std::string& content, bool bigEndian)
{
    return id + field(content.size(), 4, bigEndian) + content + (content.size() % 2 != 0 ? std::string(1, '\0') : "");
}

// A tone of `frames` frames as samples `bits` wide (signed integers, or floats), in either byte
// order.
std::string samples(int channels, int frames, int bits, bool floating, bool bigEndian)
{
    const test::Signal s = test::tone(44100.0, channels, frames);
    std::string out;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const float x = s.channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
            const auto v = floating ? std::uint64_t { std::bit_cast<std::uint32_t>(x) }
                                    : static_cast<std::uint64_t>(std::llround(x * static_cast<double>((1ll << (bits - 1)) - 1)));
            out += field(v, bits / 8, bigEndian);
        }
    return out;
}

// A RIFF file of a format chunk's content, chunks before the samples, the samples and chunks
// behind them.
std::string wavFile(const std::string& format, const std::string& before, const std::string& data, const std::string& after)
{
    const std::string body = "WAVE" + chunk("fmt ", format, false) + before + chunk("data", data, false) + after;
    return "RIFF" + field(body.size(), 4, false) + body;
}

std::string wavFormat(int tag, int channels, int bits)
{
    const auto u = [](int v) { return static_cast<std::uint64_t>(v); };
    const int frame = channels * bits / 8;
    return field(u(tag), 2, false) + field(u(channels), 2, false) + field(44100, 4, false) + field(u(44100 * frame), 4, false)
           + field(u(frame), 2, false) + field(u(bits), 2, false);
}

// An extensible format chunk's content whose sub-format is the standard PCM (1) or float (3) one.
std::string extensibleFormat(int channels, int bits, char subFormat)
{
    const std::string guid { subFormat, 0, 0, 0, 0, 0, 0x10, 0, '\x80', 0, 0, '\xaa', 0, '\x38', '\x9b', '\x71' };
    return wavFormat(0xFFFE, channels, bits) + field(22, 2, false) + field(static_cast<std::uint64_t>(bits), 2, false)
           + field(3, 4, false) + guid;
}

// An AIFF file at 44.1 kHz, or an AIFC file when given a compression type.
std::string aiffFile(int channels, int frames, int bits, const char* compression, const std::string& before,
                     const std::string& data, const std::string& after)
{
    const auto u = [](int v) { return static_cast<std::uint64_t>(v); };
    const std::string rate { '\x40', '\x0E', '\xAC', '\x44', 0, 0, 0, 0, 0, 0 };
    std::string common = field(u(channels), 2, true) + field(u(frames), 4, true) + field(u(bits), 2, true) + rate;
    if (compression != nullptr)
        common += std::string(compression) + std::string(2, '\0');
    const std::string body = std::string(compression != nullptr ? "AIFC" : "AIFF") + chunk("COMM", common, true) + before
                             + chunk("SSND", std::string(8, '\0') + data, true) + after;
    return "FORM" + field(body.size(), 4, true) + body;
}

// A sampler chunk: root 50, one loop from 300 to 2000 (its last sample).
const std::string kSampler = chunk("smpl",
                                   field(0, 4, false) + field(0, 4, false) + field(22675, 4, false) + field(50, 4, false)
                                       + std::string(12, '\0') + field(1, 4, false) + field(0, 4, false) + field(7, 4, false)
                                       + field(0, 4, false) + field(300, 4, false) + field(2000, 4, false)
                                       + field(0, 4, false) + field(0, 4, false),
                                   false);
const std::string kInstrument = chunk("inst", std::string { 52, 0, 0, 0, 127, 1, 127 }, false);

// An AIFF marker list (two named markers, the end one first) and an instrument chunk (root 55)
// whose sustain loop runs between them.
const std::string kMarkersAndLoop =
    chunk("MARK",
          field(2, 2, true) + field(4, 2, true) + field(2500, 4, true) + "\x03" "end" + field(3, 2, true)
              + field(400, 4, true) + "\x04" "from" + std::string(1, '\0'),
          true)
    + chunk("INST",
            std::string { 55, 0, 0, 127, 1, 127, 0, 0 } + field(1, 2, true) + field(3, 2, true) + field(4, 2, true)
                + std::string(6, '\0'),
            true);

std::function<bool(const juce::File&)> bytes(const std::string& content)
{
    return [content](const juce::File& f) { return f.replaceWithData(content.data(), content.size()); };
}

TEST(ImportDecoders, ReadEveryFileAsTheFrameworksReadersDo)
{
    const SameCase cases[] = {
        { "16-bit stereo loop.wav", written<juce::WavAudioFormat>(44100.0, 2, 8000, 16, samplerChunk()),
          &make<juce::WavAudioFormat>, &openWavDecoder },
        { "24-bit mono loop.wav", written<juce::WavAudioFormat>(96000.0, 1, 150000, 24, samplerChunk()),
          &make<juce::WavAudioFormat>, &openWavDecoder },
        { "8-bit mono.wav", written<juce::WavAudioFormat>(22050.0, 1, 3000, 8), &make<juce::WavAudioFormat>,
          &openWavDecoder },
        { "float six channels.wav", written<juce::WavAudioFormat>(48000.0, 6, 70000, 32), &make<juce::WavAudioFormat>,
          &openWavDecoder },
        { "16-bit stereo markers.aiff", written<juce::AiffAudioFormat>(44100.0, 2, 6000, 16, test::aiffSustainLoop(50, 7, 1500, 9, 4000)),
          &make<juce::AiffAudioFormat>, &openAiffDecoder },
        { "24-bit mono.aif", written<juce::AiffAudioFormat>(48000.0, 1, 70001, 24), &make<juce::AiffAudioFormat>,
          &openAiffDecoder },
        { "16-bit stereo.flac", written<juce::FlacAudioFormat>(44100.0, 2, 100000, 16), &make<juce::FlacAudioFormat>,
          &openFlacDecoder },
        { "24-bit mono.flac", written<juce::FlacAudioFormat>(96000.0, 1, 70001, 24), &make<juce::FlacAudioFormat>,
          &openFlacDecoder },
        { "stereo.ogg", written<juce::OggVorbisAudioFormat>(44100.0, 2, 100000, 16, {}, 5),
          &make<juce::OggVorbisAudioFormat>, &openVorbisDecoder },
        { "mono.ogg", written<juce::OggVorbisAudioFormat>(22050.0, 1, 30000, 16, {}, 2),
          &make<juce::OggVorbisAudioFormat>, &openVorbisDecoder },
        { "stereo.opus", [](const juce::File& f) { return test::writeOpus(f, test::tone(48000.0, 2, 100000)); },
          &make<OpusAudioFormat>, &openOpusDecoder },
        { "mono.opus", [](const juce::File& f) { return test::writeOpus(f, test::tone(48000.0, 1, 30000)); },
          &make<OpusAudioFormat>, &openOpusDecoder },
        // Written here: widths and formats the framework's writers do not write, metadata behind
        // the samples.
        { "32-bit integer stereo, metadata behind.wav",
          bytes(wavFile(wavFormat(1, 2, 32), {}, samples(2, 5000, 32, false, false), kSampler + kInstrument)),
          &make<juce::WavAudioFormat>, &openWavDecoder },
        { "extensible 16-bit stereo.wav",
          bytes(wavFile(extensibleFormat(2, 16, 1), kInstrument, samples(2, 5000, 16, false, false), kSampler)),
          &make<juce::WavAudioFormat>, &openWavDecoder },
        { "extensible float mono.wav", bytes(wavFile(extensibleFormat(1, 32, 3), {}, samples(1, 5000, 32, true, false), {})),
          &make<juce::WavAudioFormat>, &openWavDecoder },
        { "little-endian 16-bit stereo.aifc",
          bytes(aiffFile(2, 5000, 16, "sowt", {}, samples(2, 5000, 16, false, false), kMarkersAndLoop)),
          &make<juce::AiffAudioFormat>, &openAiffDecoder },
        { "float mono.aifc", bytes(aiffFile(1, 5000, 32, "fl32", kMarkersAndLoop, samples(1, 5000, 32, true, true), {})),
          &make<juce::AiffAudioFormat>, &openAiffDecoder },
        { "8-bit mono.aiff", bytes(aiffFile(1, 5000, 8, nullptr, {}, samples(1, 5000, 8, false, true), kMarkersAndLoop)),
          &make<juce::AiffAudioFormat>, &openAiffDecoder },
    };

    test::TempFolder temp;
    for (const SameCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        const juce::File file = temp.file(c.fileName);
        ASSERT_TRUE(c.write(file));
        const auto framework = c.framework();
        const Decoded theirs = readWithFramework(*framework, file);
        const Decoded ours = readWithDecoder(c.decoder, file);
        ASSERT_GT(theirs.left.size(), 0u);
        EXPECT_EQ(ours.rate, theirs.rate);
        EXPECT_EQ(ours.channels, theirs.channels);
        EXPECT_EQ(ours.left.size(), theirs.left.size());
        EXPECT_TRUE(ours.left == theirs.left);
        EXPECT_TRUE(ours.right == theirs.right);
        EXPECT_EQ(usedMetadata(ours.metadata), usedMetadata(theirs.metadata));
        // Nothing is made up: every value the decoder gives is the framework reader's, but for
        // the names of AIFF markers, which the import does not read.
        for (const juce::String& key : ours.metadata.getAllKeys()) {
            if (!key.startsWith("CueLabel")) {
                EXPECT_EQ(ours.metadata[key], theirs.metadata[key]) << key;
            }
        }
    }
}

// An AIFF file at 44.1 kHz whose common chunk claims `claimed` frames, and whose sound chunk
// holds `offset` bytes (as its offset field says) and then `data`; `after` behind it. The sound
// chunk's size is what it holds, or, `sizePastTheEnd`, a claim past the end of the file.
std::string aiffClaiming(int channels, int bits, std::uint32_t claimed, int offset, const std::string& data,
                         const std::string& after, bool sizePastTheEnd = false)
{
    const auto u = [](int v) { return static_cast<std::uint64_t>(v); };
    const std::string rate { '\x40', '\x0E', '\xAC', '\x44', 0, 0, 0, 0, 0, 0 };
    const std::string common = field(u(channels), 2, true) + field(claimed, 4, true) + field(u(bits), 2, true) + rate;
    // Loud bytes where a reader that missed the offset would take them for samples.
    const std::string sound = field(u(offset), 4, true) + field(0, 4, true) + std::string(static_cast<std::size_t>(offset), '\x7f') + data;
    const std::string soundChunk = sizePastTheEnd ? "SSND" + field(0xFFFFFFF0, 4, true) + sound : chunk("SSND", sound, true);
    const std::string body = "AIFF" + chunk("COMM", common, true) + soundChunk + after;
    return "FORM" + field(body.size(), 4, true) + body;
}

struct ClaimCase {
    const char* name;
    int channels, bits;
    std::uint32_t claimed;
    int offset;
    std::string partFrame;  // bytes after the whole frames, inside the sound chunk
    std::string after;
    bool sizePastTheEnd;
};

// A common chunk that claims more frames than the sound chunk holds: the frames the chunk holds
// are read, exactly as the framework's reader reads a file that claims those frames, whatever
// lies behind them and however the chunk begins and ends.
TEST(ImportDecoders, AnAiffClaimPastItsSoundChunkReadsTheFramesTheChunkHolds)
{
    constexpr int kHeld = 3000;
    const ClaimCase cases[] = {
        { "chunks behind", 2, 16, 5000, 0, {}, kMarkersAndLoop, false },
        { "the end of the file behind", 1, 24, 0xFFFFFFFF, 0, {}, {}, false },
        { "an offset before the samples", 2, 16, 5000, 6, {}, kMarkersAndLoop, false },
        { "a byte of a frame after them", 1, 16, 5000, 0, "\x7f", kMarkersAndLoop, false },
        { "five bytes of a frame after them", 2, 24, kHeld + 1, 0, "\x7f\x7f\x7f\x7f\x7f", kMarkersAndLoop, false },
        { "a chunk size past the end of the file", 1, 16, 5000, 0, {}, {}, true },
    };
    test::TempFolder temp;
    for (const ClaimCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string held = samples(c.channels, kHeld, c.bits, false, true);
        const juce::File claiming = temp.file("claiming.aiff");
        const juce::File honest = temp.file("honest.aiff");
        ASSERT_TRUE(bytes(aiffClaiming(c.channels, c.bits, c.claimed, c.offset, held + c.partFrame, c.after, c.sizePastTheEnd))(claiming));
        ASSERT_TRUE(bytes(aiffFile(c.channels, kHeld, c.bits, nullptr, {}, held, c.after))(honest));
        juce::AiffAudioFormat format;
        const Decoded theirs = readWithFramework(format, honest);
        const Decoded ours = readWithDecoder(&openAiffDecoder, claiming);
        ASSERT_EQ(theirs.left.size(), static_cast<std::size_t>(kHeld));
        EXPECT_EQ(ours.left.size(), theirs.left.size());
        EXPECT_TRUE(ours.left == theirs.left);
        EXPECT_TRUE(ours.right == theirs.right);
        EXPECT_EQ(usedMetadata(ours.metadata), usedMetadata(theirs.metadata));
    }
}

// The smallest mean absolute difference over lags of up to one MPEG frame, and its lag.
std::pair<double, int> bestAlignment(const std::vector<float>& a, const std::vector<float>& b)
{
    std::pair<double, int> best { 1e9, 0 };
    const int n = static_cast<int>(std::min(a.size(), b.size())) - 2 * 1152;
    for (int lag = -1152; lag <= 1152; ++lag) {
        double sum = 0.0;
        for (int i = 1152; i < n; ++i)
            sum += std::abs(a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i + lag)]);
        best = std::min(best, { sum / (n - 1152), lag });
    }
    return best;
}

TEST(ImportDecoders, Mp3DecodesAsTheFrameworksDecoderDoes)
{
    test::TempFolder temp;
    for (const int channels : { 1, 2 }) {
        SCOPED_TRACE(channels);
        const juce::File file = temp.file("tone" + juce::String(channels) + ".mp3");
        ASSERT_TRUE(test::writeMp3(file, test::tone(44100.0, channels, 44100)));
        juce::MP3AudioFormat framework;
        const Decoded theirs = readWithFramework(framework, file);
        const Decoded ours = readWithDecoder(&openMp3Decoder, file);
        ASSERT_GT(theirs.left.size(), 0u);
        EXPECT_EQ(ours.rate, theirs.rate);
        EXPECT_EQ(ours.channels, theirs.channels);
        EXPECT_EQ(ours.metadata.size(), 0);
        EXPECT_NEAR(static_cast<double>(ours.left.size()), static_cast<double>(theirs.left.size()), 1152.0);
        // Same alignment (no trimming of the encoder's delay), same waveform.
        const auto [difference, lag] = bestAlignment(theirs.left, ours.left);
        EXPECT_EQ(lag, 0);
        EXPECT_LT(difference, 1e-4);
        if (channels == 2) {
            EXPECT_LT(bestAlignment(theirs.right, ours.right).first, 1e-4);
        }
    }
}

} // namespace
} // namespace orrery
