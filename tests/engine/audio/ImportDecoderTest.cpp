// The import's decoders against the framework's readers they stand in for: every file those
// readers read reads the same, sample for sample, with the same rate, channels and length, and
// the sampler metadata the import uses reads the same (the WAV and AIFF decoders show their
// readers no chunk the import does not use). MP3 is decoded by another library than the
// framework's: there the length, the alignment and the waveform must agree to within what two
// correct decoders differ by.
#include "engine/audio/ImportDecoder.h"

#include "engine/audio/OpusAudioFormat.h"
#include "tests/engine/audio/AudioFileKit.h"

#include <gtest/gtest.h>

#include <algorithm>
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
