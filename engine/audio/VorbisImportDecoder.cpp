// Ogg Vorbis through libvorbisfile, front to back: the same decoder, and so the same samples, as
// the framework's reader, but the audio ends where the decoded packets end, whatever the last
// page's position claims. A link of a chained stream with fewer channels leaves the missing ones
// silent. The framework's reader gives no sampler metadata for Vorbis, and neither does this.
#include "engine/audio/ImportDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>

namespace orrery {

namespace {

// Holes (gaps in the page sequence) in a row before the stream is taken as ended.
constexpr int kMaxHoles = 64;

size_t readCb(void* ptr, size_t size, size_t count, void* stream)
{
    if (size == 0)
        return 0;
    const auto want = static_cast<int>(std::min<size_t>(size * count, 1 << 20));
    return static_cast<size_t>(std::max(0, static_cast<juce::InputStream*>(stream)->read(ptr, want))) / size;
}

int seekCb(void* stream, ogg_int64_t offset, int whence)
{
    auto* in = static_cast<juce::InputStream*>(stream);
    if (whence == SEEK_CUR)
        offset += in->getPosition();
    else if (whence == SEEK_END)
        offset += in->getTotalLength();
    return offset >= 0 && in->setPosition(offset) ? 0 : -1;
}

long tellCb(void* stream)
{
    return static_cast<long>(static_cast<juce::InputStream*>(stream)->getPosition());
}

class VorbisDecoder : public ImportDecoder {
public:
    explicit VorbisDecoder(std::unique_ptr<juce::InputStream> source) : in(std::move(source)) {}

    ~VorbisDecoder() override
    {
        if (opened)
            ov_clear(&file);
    }

    bool open()
    {
        const ov_callbacks callbacks { &readCb, &seekCb, nullptr, &tellCb };
        opened = ov_open_callbacks(in.get(), &file, nullptr, 0, callbacks) == 0;
        if (!opened)
            return false;
        const vorbis_info* info = ov_info(&file, -1);
        if (info == nullptr)
            return false;
        sampleRate = static_cast<double>(info->rate);
        numChannels = info->channels;
        claimedFrames = std::max<ogg_int64_t>(0, ov_pcm_total(&file, -1));
        return true;
    }

    int decode(float* left, float* right, int maxFrames) override
    {
        for (int holes = 0; holes < kMaxHoles; ++holes) {
            float** pcm = nullptr;
            int link = 0;
            const long n = ov_read_float(&file, &pcm, maxFrames, &link);
            if (n == OV_HOLE)
                continue;
            if (n <= 0 || pcm == nullptr)
                return 0;
            const vorbis_info* info = ov_info(&file, link);
            const int channels = info != nullptr ? info->channels : 1;
            const int frames = static_cast<int>(std::min<long>(n, maxFrames));
            std::copy_n(pcm[0], frames, left);
            if (right != nullptr) {
                if (channels > 1)
                    std::copy_n(pcm[1], frames, right);
                else
                    std::fill_n(right, frames, 0.0f);
            }
            return frames;
        }
        return 0;
    }

private:
    std::unique_ptr<juce::InputStream> in;
    OggVorbis_File file {};
    bool opened = false;
};

} // namespace

std::unique_ptr<ImportDecoder> openVorbisDecoder(std::unique_ptr<juce::InputStream> in)
{
    return openIfAccepted<VorbisDecoder>(std::move(in));
}

} // namespace orrery
