// FLAC through libFLAC's stream decoder, one frame at a time. Samples are scaled exactly as the
// framework's FLAC reader scales them (shifted to 32 bits, times 1 / 0x7fffffff as a float), so a
// file reads as it always has; but the audio ends where the decoded frames end, whatever length
// the stream header claims, and a stream that does not say its length is not decoded twice.
#include "engine/audio/ImportDecoder.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <vector>

namespace orrery {

namespace {

constexpr float kFixedToFloat = 1.0f / static_cast<float>(0x7fffffff);
// Calls that decode nothing in a row before the stream is taken as ended (libFLAC skips what
// it cannot read, so a damaged stream still moves on; this only bounds a stream that does not).
constexpr int kMaxIdleCalls = 64;

class FlacDecoder : public ImportDecoder {
public:
    explicit FlacDecoder(std::unique_ptr<juce::InputStream> source)
        : in(std::move(source)), decoder(FLAC__stream_decoder_new())
    {
    }

    ~FlacDecoder() override
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete(decoder);
    }

    bool open()
    {
        if (decoder == nullptr
            || FLAC__stream_decoder_init_stream(decoder, &readCb, &seekCb, &tellCb, &lengthCb, &eofCb, &writeCb,
                                                &metadataCb, &errorCb, this)
                   != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return false;
        FLAC__stream_decoder_process_until_end_of_metadata(decoder);
        return bitsPerSample > 0;
    }

    int decode(float* left, float* right, int maxFrames) override
    {
        int idle = 0;
        while (pendingAt >= pendingFrames) {
            const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(decoder);
            if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED
                || state >= FLAC__STREAM_DECODER_OGG_ERROR || idle++ >= kMaxIdleCalls)
                return 0;
            if (!FLAC__stream_decoder_process_single(decoder))
                return 0;
        }
        const int n = std::min(maxFrames, pendingFrames - pendingAt);
        const auto at = static_cast<std::size_t>(pendingAt);
        std::copy_n(pendingLeft.begin() + static_cast<std::ptrdiff_t>(at), n, left);
        if (right != nullptr)
            std::copy_n(pendingRight.begin() + static_cast<std::ptrdiff_t>(at), n, right);
        pendingAt += n;
        return n;
    }

private:
    static FlacDecoder& self(void* data) { return *static_cast<FlacDecoder*>(data); }

    static FLAC__StreamDecoderReadStatus readCb(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
    {
        const int want = static_cast<int>(std::min<size_t>(*bytes, 1 << 20));
        const int got = self(data).in->read(buffer, want);
        *bytes = static_cast<size_t>(std::max(got, 0));
        return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus seekCb(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
    {
        return self(data).in->setPosition(static_cast<juce::int64>(offset)) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                                                            : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tellCb(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
    {
        *offset = static_cast<FLAC__uint64>(self(data).in->getPosition());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus lengthCb(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
    {
        *length = static_cast<FLAC__uint64>(self(data).in->getTotalLength());
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eofCb(const FLAC__StreamDecoder*, void* data) { return self(data).in->isExhausted(); }

    static FLAC__StreamDecoderWriteStatus writeCb(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                  const FLAC__int32* const buffer[], void* data)
    {
        FlacDecoder& d = self(data);
        const int frames = static_cast<int>(frame->header.blocksize);
        const int channels = static_cast<int>(frame->header.channels);
        if (d.bitsPerSample == 0 || frames <= 0 || channels <= 0)
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        const unsigned shift = 32u - static_cast<unsigned>(d.bitsPerSample);
        const auto convert = [&](const FLAC__int32* src, std::vector<float>& dest) {
            dest.resize(static_cast<std::size_t>(frames));
            for (int i = 0; i < frames; ++i)
                dest[static_cast<std::size_t>(i)] = static_cast<float>(static_cast<std::int32_t>(
                                                        static_cast<std::uint32_t>(src[i]) << shift))
                                                    * kFixedToFloat;
        };
        convert(buffer[0], d.pendingLeft);
        convert(buffer[std::min(1, channels - 1)], d.pendingRight);
        d.pendingFrames = frames;
        d.pendingAt = 0;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadataCb(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* meta, void* data)
    {
        if (meta->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        FlacDecoder& d = self(data);
        const FLAC__StreamMetadata_StreamInfo& info = meta->data.stream_info;
        d.sampleRate = info.sample_rate;
        d.numChannels = static_cast<int>(info.channels);
        d.bitsPerSample = std::clamp(static_cast<int>(info.bits_per_sample), 1, 32);
        d.claimedFrames = static_cast<std::int64_t>(info.total_samples);
    }

    static void errorCb(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
    {
        // A damaged frame is skipped; the decoder goes on at the next one it can read.
    }

    std::unique_ptr<juce::InputStream> in;
    FLAC__StreamDecoder* decoder;
    int bitsPerSample = 0;
    std::vector<float> pendingLeft, pendingRight;  // the last decoded frame
    int pendingFrames = 0;
    int pendingAt = 0;
};

} // namespace

std::unique_ptr<ImportDecoder> openFlacDecoder(std::unique_ptr<juce::InputStream> in)
{
    return openIfAccepted<FlacDecoder>(std::move(in));
}

} // namespace orrery
