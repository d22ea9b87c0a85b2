// MP3 through libmpg123, fed from the stream a piece at a time. The framework's own MP3 decoder
// is not used: damaged frames make it index past its tables. Decoding is kept as the framework's
// was where a file shows it: every frame from the first is output (no gapless trimming of the
// encoder's delay and padding), as 32-bit floats at the file's rate and channel count (set by
// the first frame; later frames are converted to it). MP3 carries no sampler metadata.
#include "engine/audio/ImportDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <vector>

namespace orrery {

namespace {

constexpr int kFeedBytes = 16384;
constexpr std::size_t kOutFrames = 4608;  // four MPEG-1 frames
// Reads in a row that give nothing and ask for nothing before the stream is taken as ended.
constexpr int kMaxEmptyReads = 64;

// The library's one-time set-up (a no-op in current versions; the first call made thread-safe).
bool libraryReady()
{
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

class Mp3Decoder : public ImportDecoder {
public:
    explicit Mp3Decoder(std::unique_ptr<juce::InputStream> source) : in(std::move(source)) {}

    ~Mp3Decoder() override
    {
        if (handle != nullptr)
            mpg123_delete(handle);
    }

    bool open()
    {
        if (!libraryReady())
            return false;
        int error = MPG123_OK;
        handle = mpg123_new(nullptr, &error);
        if (handle == nullptr)
            return false;
        mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
        mpg123_format_none(handle);
        const long* rates = nullptr;
        std::size_t count = 0;
        mpg123_rates(&rates, &count);
        for (std::size_t k = 0; k < count; ++k)
            mpg123_format(handle, rates[k], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        if (mpg123_open_feed(handle) != MPG123_OK)
            return false;
        // The first frame gives the rate and channels.
        pull();
        return sampleRate > 0.0 && numChannels > 0;
    }

    int decode(float* left, float* right, int maxFrames) override
    {
        if (pendingAt >= pendingFrames)
            pull();
        const int n = std::min(maxFrames, pendingFrames - pendingAt);
        const int ch = std::max(numChannels, 1);
        for (int i = 0; i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(pendingAt + i) * static_cast<std::size_t>(ch);
            left[i] = out[k];
            if (right != nullptr)
                right[i] = ch > 1 ? out[k + 1] : 0.0f;
        }
        pendingAt += std::max(n, 0);
        return std::max(n, 0);
    }

private:
    // Decodes the next frames into `out`; none once the stream ends or cannot be decoded.
    void pull()
    {
        pendingFrames = 0;
        pendingAt = 0;
        if (ended)
            return;
        out.resize(kOutFrames * 2);
        for (int empty = 0;;) {
            std::size_t bytes = 0;
            const int result = mpg123_read(handle, out.data(), out.size() * sizeof(float), &bytes);
            if (result == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                mpg123_getformat(handle, &rate, &channels, &encoding);
                if (numChannels == 0) {
                    sampleRate = static_cast<double>(rate);
                    numChannels = channels;
                    // Later frames are converted to the first one's format.
                    mpg123_format_none(handle);
                    mpg123_format(handle, rate, channels, MPG123_ENC_FLOAT_32);
                }
                continue;
            }
            const int ch = std::max(numChannels, 1);
            pendingFrames = static_cast<int>(bytes / (sizeof(float) * static_cast<std::size_t>(ch)));
            if (pendingFrames > 0 && (result == MPG123_OK || result == MPG123_NEED_MORE || result == MPG123_DONE))
                return;
            pendingFrames = 0;
            if (result == MPG123_NEED_MORE && feed())
                continue;
            if (result != MPG123_OK || ++empty > kMaxEmptyReads) {
                ended = true;
                return;
            }
        }
    }

    // Hands the library the next piece of the file; false at its end.
    bool feed()
    {
        unsigned char piece[kFeedBytes];
        const int got = in->read(piece, kFeedBytes);
        return got > 0 && mpg123_feed(handle, piece, static_cast<std::size_t>(got)) == MPG123_OK;
    }

    std::unique_ptr<juce::InputStream> in;
    mpg123_handle* handle = nullptr;
    std::vector<float> out;  // interleaved frames decoded and not yet taken
    int pendingFrames = 0;
    int pendingAt = 0;
    bool ended = false;
};

} // namespace

std::unique_ptr<ImportDecoder> openMp3Decoder(std::unique_ptr<juce::InputStream> in)
{
    return openIfAccepted<Mp3Decoder>(std::move(in));
}

} // namespace orrery
