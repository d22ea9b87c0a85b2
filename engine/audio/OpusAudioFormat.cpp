#include "engine/audio/OpusAudioFormat.h"

#include "engine/audio/ImportDecoder.h"

#include <opusfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace orrery {

namespace {

constexpr double kOpusRate = 48000.0;
// The most one decoded packet can hold per channel (120 ms at 48 kHz).
constexpr int kMaxPacketFrames = 5760;

// libopusfile reads through these from the framework's stream, which the reader owns.
int readStream(void* stream, unsigned char* ptr, int numBytes)
{
    return static_cast<juce::InputStream*>(stream)->read(ptr, numBytes);
}

int seekStream(void* stream, opus_int64 offset, int whence)
{
    auto* in = static_cast<juce::InputStream*>(stream);
    juce::int64 target = offset;
    if (whence == SEEK_CUR)
        target += in->getPosition();
    else if (whence == SEEK_END)
        target += in->getTotalLength();
    if (target < 0)
        return -1;
    return in->setPosition(target) ? 0 : -1;
}

opus_int64 tellStream(void* stream)
{
    return static_cast<juce::InputStream*>(stream)->getPosition();
}

const OpusFileCallbacks kCallbacks { &readStream, &seekStream, &tellStream, nullptr };

class OpusReader : public juce::AudioFormatReader {
public:
    OpusReader(juce::InputStream* in, OggOpusFile* opened)
        : juce::AudioFormatReader(in, "Opus file"), file(opened)
    {
        sampleRate = kOpusRate;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        numChannels = static_cast<unsigned int>(std::max(0, op_channel_count(file, -1)));
        lengthInSamples = std::max<juce::int64>(0, op_pcm_total(file, -1));
        // Links of a chained stream may have more channels than the first: size for the widest.
        int widest = static_cast<int>(numChannels);
        for (int li = 0; li < op_link_count(file); ++li)
            widest = std::max(widest, op_channel_count(file, li));
        decoded.resize(static_cast<std::size_t>(std::max(widest, 1) * kMaxPacketFrames));
    }

    ~OpusReader() override { op_free(file); }

    bool readSamples(int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override
    {
        clearSamplesBeyondAvailableLength(destSamples, numDestChannels, startOffsetInDestBuffer,
                                          startSampleInFile, numSamples, lengthInSamples);
        if (numSamples <= 0)
            return true;

        if (startSampleInFile != position) {
            if (op_pcm_seek(file, startSampleInFile) != 0) {
                position = -1;  // unknown: the next read seeks again
                silence(destSamples, numDestChannels, startOffsetInDestBuffer, numSamples);
                return true;
            }
            position = startSampleInFile;
        }

        const int done = decodeNext(destSamples, numDestChannels, startOffsetInDestBuffer, numSamples);
        if (done < numSamples)
            silence(destSamples, numDestChannels, startOffsetInDestBuffer + done, numSamples - done);
        return true;
    }

    // Decodes up to numSamples frames from where the last call ended into the destinations (as
    // floats, from `offset`); the frames written, fewer than asked only where the stream ends or
    // a new link with fewer channels begins.
    int decodeNext(int* const* destSamples, int numDestChannels, int offset, int numSamples)
    {
        int done = 0;
        while (done < numSamples) {
            // Asking for no more than the request keeps the rest of a packet inside libopusfile
            // for the next call, so sequential reads never seek.
            const int current = std::max(1, op_channel_count(file, std::max(0, op_current_link(file))));
            const int room = static_cast<int>(std::min<std::size_t>(
                decoded.size(), static_cast<std::size_t>(numSamples - done) * static_cast<std::size_t>(current)));
            int link = 0;
            const int frames = op_read_float(file, decoded.data(), room, &link);
            if (frames == OP_HOLE)
                continue;  // a gap in the data: decoding goes on after it
            if (frames <= 0)
                break;  // end of stream or an unrecoverable error
            const int channels = std::max(1, op_channel_count(file, link));
            const int take = std::min(frames, numSamples - done);
            for (int c = 0; c < numDestChannels; ++c) {
                auto* dest = reinterpret_cast<float*>(destSamples[c]);
                if (dest == nullptr)
                    continue;
                dest += offset + done;
                if (c < channels)
                    for (int i = 0; i < take; ++i)
                        dest[i] = decoded[static_cast<std::size_t>(i * channels + c)];
                else
                    std::fill(dest, dest + take, 0.0f);
            }
            done += take;
            position += frames;
            if (take < frames) {
                // A new link with fewer channels gave more than asked: the next read seeks.
                position = -1;
                break;
            }
        }
        return done;
    }

private:
    static void silence(int* const* dest, int numDestChannels, int offset, int numSamples)
    {
        for (int c = 0; c < numDestChannels; ++c)
            if (dest[c] != nullptr)
                std::fill_n(reinterpret_cast<float*>(dest[c]) + offset, numSamples, 0.0f);
    }

    OggOpusFile* file;
    std::vector<float> decoded;
    juce::int64 position = 0;  // the next frame op_read_float gives; -1 when unknown
};

// The import's view of the same reader: front to back, ending where the decoded audio ends.
class OpusImportDecoder : public ImportDecoder {
public:
    explicit OpusImportDecoder(std::unique_ptr<OpusReader> opened) : reader(std::move(opened))
    {
        sampleRate = reader->sampleRate;
        numChannels = static_cast<int>(reader->numChannels);
        claimedFrames = reader->lengthInSamples;
    }

    int decode(float* left, float* right, int maxFrames) override
    {
        int* dest[2] = { reinterpret_cast<int*>(left), reinterpret_cast<int*>(right) };
        return reader->decodeNext(dest, right != nullptr ? 2 : 1, 0, maxFrames);
    }

private:
    std::unique_ptr<OpusReader> reader;
};

} // namespace

std::unique_ptr<ImportDecoder> openOpusDecoder(std::unique_ptr<juce::InputStream> in)
{
    OpusAudioFormat format;
    // The format makes nothing but its own reader.
    std::unique_ptr<OpusReader> reader(static_cast<OpusReader*>(format.createReaderFor(in.release(), true)));
    if (reader == nullptr)
        return nullptr;
    return std::make_unique<OpusImportDecoder>(std::move(reader));
}

OpusAudioFormat::OpusAudioFormat()
    : juce::AudioFormat("Opus file", juce::StringArray { ".opus" })
{
}

juce::AudioFormatReader* OpusAudioFormat::createReaderFor(juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    if (source == nullptr)
        return nullptr;
    int error = 0;
    OggOpusFile* file = op_open_callbacks(source, &kCallbacks, nullptr, 0, &error);
    if (file == nullptr || op_channel_count(file, -1) < 1) {
        if (file != nullptr)
            op_free(file);
        if (deleteStreamIfOpeningFails)
            delete source;
        return nullptr;
    }
    return new OpusReader(source, file);
}

juce::AudioFormatWriter* OpusAudioFormat::createWriterFor(juce::OutputStream*, double, unsigned int, int,
                                                          const juce::StringPairArray&, int)
{
    return nullptr;
}

} // namespace orrery
