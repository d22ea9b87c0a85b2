// WAV, RF64 and AIFF through the framework's readers, which decode their samples exactly. The
// readers are never handed the file: they take every size in it on trust (a data chunk's end, a
// metadata chunk's allocation, a marker count), parse XML chunks with a recursive parser, and walk
// chunk headers wherever a size sends them, inside the samples too. So the project's own walk
// (PcmChunkWalk) reads the file's structure once, and the reader is shown a stream made of a
// header composed from what the walk found, then a window onto exactly the sample bytes the walk
// measured (ComposedStream). The reader's findings are checked against the walk's before any
// sample is decoded.
#include "engine/audio/ComposedStream.h"
#include "engine/audio/ImportDecoder.h"
#include "engine/audio/PcmChunkWalk.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace orrery {

namespace {

// The walk reads chunk headers, a few bytes each at scattered places, through a buffer this size:
// enough for a run of small chunks, little to refill for each of a few large ones.
constexpr int kWalkBufferBytes = 4096;

class PcmDecoder : public ImportDecoder {
public:
    explicit PcmDecoder(std::unique_ptr<juce::AudioFormatReader> opened) : reader(std::move(opened))
    {
        sampleRate = reader->sampleRate;
        numChannels = static_cast<int>(reader->numChannels);
        frames = reader->lengthInSamples;
        claimedFrames = frames;
        framesPresent = frames;
        metadata = reader->metadataValues;
    }

    int decode(float* left, float* right, int maxFrames) override
    {
        if (maxFrames <= 0 || position >= frames)
            return 0;
        const int n = static_cast<int>(std::min<std::int64_t>(maxFrames, frames - position));
        float* dest[2] = { left, right };
        if (!reader->read(dest, right != nullptr ? 2 : 1, position, n))
            return 0;
        position += n;
        return n;
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::int64_t frames = 0;  // the whole frames of the sample bytes shown, at least 0
    std::int64_t position = 0;
};

// Whether the reader took the composed header as it was composed.
bool readsAsWalked(const juce::AudioFormatReader& reader, const PcmLayout& layout)
{
    return reader.sampleRate == static_cast<double>(layout.rate) && reader.numChannels == layout.channels
           && reader.bitsPerSample == layout.bits && reader.usesFloatingPointData == layout.floating
           && reader.lengthInSamples == layout.frames;
}

std::unique_ptr<ImportDecoder> openPcm(juce::AudioFormat& format, std::unique_ptr<juce::InputStream> in, bool aiff)
{
    if (in == nullptr)
        return nullptr;
    std::optional<PcmLayout> layout;
    {
        juce::BufferedInputStream buffered(*in, kWalkBufferBytes);
        layout = walkPcmChunks(buffered, aiff);
    }
    if (!layout || layout->frames <= 0)
        return nullptr;
    auto shown = std::make_unique<ComposedStream>(composePcmHeader(*layout), std::move(in), layout->dataStart,
                                                  layout->dataBytes());
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(shown.release(), true));
    if (reader == nullptr || !readsAsWalked(*reader, *layout))
        return nullptr;
    return std::make_unique<PcmDecoder>(std::move(reader));
}

} // namespace

std::unique_ptr<ImportDecoder> openWavDecoder(std::unique_ptr<juce::InputStream> in)
{
    juce::WavAudioFormat format;
    return openPcm(format, std::move(in), false);
}

std::unique_ptr<ImportDecoder> openAiffDecoder(std::unique_ptr<juce::InputStream> in)
{
    juce::AiffAudioFormat format;
    return openPcm(format, std::move(in), true);
}

} // namespace orrery
