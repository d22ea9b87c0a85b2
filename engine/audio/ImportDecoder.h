#pragma once
// The decoders the sample import reads files with: one per format, each taking the audio in
// front to back, a piece at a time. Nothing a header claims is allocated: a decoder holds at
// most one decoded block of its format beside the stream, and the import keeps only what was
// really decoded. The claimed length is an upper bound the import honours, never a size.
//
// Threads: a decoder is used by one thread at a time.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace orrery {

class ImportDecoder {
public:
    virtual ~ImportDecoder() = default;

    // Decodes up to maxFrames further frames of the file's first channel into `left` and, when
    // `right` is not null, of its second (or silence when the file has one). The number of frames
    // written; 0 once the audio ends or cannot be decoded further.
    virtual int decode(float* left, float* right, int maxFrames) = 0;

    double sampleRate = 0.0;
    int numChannels = 0;
    std::int64_t claimedFrames = 0;  // what the file says it holds; 0 when it does not say
    // The frames decoding gives, when the file's bytes tell it at once (the uncompressed samples
    // present in it), so room for them is made before decoding; 0 when only decoding tells.
    std::int64_t framesPresent = 0;
    // The sampler metadata as the framework's readers name it ("MidiUnityNote", "Loop0Start",
    // ...), read only from bytes the file holds.
    juce::StringPairArray metadata;
};

// A decoder of type D over the stream, when its open() accepts what the stream holds.
template <class D>
std::unique_ptr<ImportDecoder> openIfAccepted(std::unique_ptr<juce::InputStream> in)
{
    if (in == nullptr)
        return nullptr;
    auto decoder = std::make_unique<D>(std::move(in));
    if (!decoder->open())
        return nullptr;
    return decoder;
}

// Each takes the stream of one file (kept by the decoder) and gives null when the file is not of
// its format or cannot be opened.
using OpenImportDecoder = std::unique_ptr<ImportDecoder> (*)(std::unique_ptr<juce::InputStream> in);

std::unique_ptr<ImportDecoder> openWavDecoder(std::unique_ptr<juce::InputStream> in);
std::unique_ptr<ImportDecoder> openAiffDecoder(std::unique_ptr<juce::InputStream> in);
std::unique_ptr<ImportDecoder> openFlacDecoder(std::unique_ptr<juce::InputStream> in);
std::unique_ptr<ImportDecoder> openVorbisDecoder(std::unique_ptr<juce::InputStream> in);
std::unique_ptr<ImportDecoder> openOpusDecoder(std::unique_ptr<juce::InputStream> in);
std::unique_ptr<ImportDecoder> openMp3Decoder(std::unique_ptr<juce::InputStream> in);

} // namespace orrery
