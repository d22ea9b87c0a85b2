// WAV and AIFF through the framework's readers, which decode them exactly, handed a file whose
// chunk sizes are true. The readers take a metadata chunk's size on trust: they allocate it, and
// a sampler chunk that claims fifty million loops makes them list them all. So the chunks are
// walked first, as the readers walk them, and the one that runs past the end of the file (there
// can only be one: it reaches the end) is shown to the reader with the size the file really
// holds; every byte else reads as it is.
#include "engine/audio/ImportDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace orrery {

namespace {

// The inner stream with one 4-byte field replaced.
class PatchedStream : public juce::InputStream {
public:
    PatchedStream(std::unique_ptr<juce::InputStream> source, std::int64_t at, std::array<char, 4> bytes)
        : in(std::move(source)), patchAt(at), patch(bytes)
    {
    }

    juce::int64 getTotalLength() override { return in->getTotalLength(); }
    bool isExhausted() override { return in->isExhausted(); }
    juce::int64 getPosition() override { return in->getPosition(); }
    bool setPosition(juce::int64 p) override { return in->setPosition(p); }

    int read(void* dest, int maxBytes) override
    {
        const std::int64_t from = in->getPosition();
        const int got = in->read(dest, maxBytes);
        for (std::int64_t k = std::max(from, patchAt); k < std::min(from + got, patchAt + 4); ++k)
            static_cast<char*>(dest)[k - from] = patch[static_cast<std::size_t>(k - patchAt)];
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> in;
    std::int64_t patchAt;
    std::array<char, 4> patch;
};

std::uint32_t readU32(juce::InputStream& in, std::int64_t at, bool bigEndian)
{
    unsigned char b[4] {};
    if (!in.setPosition(at) || in.read(b, 4) != 4)
        return 0;
    return bigEndian ? (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3]
                     : (std::uint32_t(b[3]) << 24) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[1]) << 8) | b[0];
}

bool idAt(juce::InputStream& in, std::int64_t at, const char* id)
{
    char got[4] {};
    return in.setPosition(at) && in.read(got, 4) == 4 && std::memcmp(got, id, 4) == 0;
}

struct Layout {
    std::int64_t truncatedSizeAt = -1;  // the size field of the chunk that runs past the end
    std::uint32_t sizeThere = 0;        // what the file holds of that chunk
    std::int64_t dataOffset = 0;        // where the samples begin; 0 when not found
};

// The chunks from the first after the file's header, stepped over as the readers step: a RIFF
// chunk is padded by its own size's parity, an AIFF chunk ends on an even file position. An
// RF64 file's data chunk takes its size from the "ds64" chunk, as the reader does. The walk ends
// at the chunk that reaches the end of the file.
Layout walkChunks(juce::InputStream& in, bool aiff)
{
    Layout layout;
    const std::int64_t size = in.getTotalLength();
    const bool rf64 = !aiff && idAt(in, 0, "RF64");
    std::int64_t rf64Data = 0;
    for (std::int64_t pos = 12; pos + 8 <= size;) {
        char id[4] {};
        if (!in.setPosition(pos) || in.read(id, 4) != 4)
            break;
        std::int64_t claimed = readU32(in, pos + 4, aiff);
        const bool data = std::memcmp(id, aiff ? "SSND" : "data", 4) == 0;
        if (rf64 && pos == 12 && std::memcmp(id, "ds64", 4) == 0 && claimed >= 28)
            rf64Data = static_cast<std::int64_t>(readU32(in, pos + 16, false))
                       | (static_cast<std::int64_t>(readU32(in, pos + 20, false)) << 32);
        const bool wide = rf64 && data && rf64Data > 0;
        if (wide)
            claimed = rf64Data;
        if (data && layout.dataOffset == 0)
            layout.dataOffset = aiff ? pos + 16 + readU32(in, pos + 8, true) : pos + 8;
        const std::int64_t holds = size - (pos + 8);
        if (claimed > holds || claimed < 0) {
            if (!wide) {  // past the end, a 64-bit size leaves the reader with nothing more to read
                layout.truncatedSizeAt = pos + 4;
                layout.sizeThere = static_cast<std::uint32_t>(holds);
            }
            break;
        }
        const std::int64_t end = pos + 8 + claimed;
        pos = aiff ? end + (end & 1) : end + (claimed & 1);
    }
    return layout;
}

class PcmDecoder : public ImportDecoder {
public:
    PcmDecoder(std::unique_ptr<juce::AudioFormatReader> opened, std::int64_t framesThere)
        : reader(std::move(opened)), frames(framesThere)
    {
        sampleRate = reader->sampleRate;
        numChannels = static_cast<int>(reader->numChannels);
        claimedFrames = reader->lengthInSamples;
        metadata = reader->metadataValues;
    }

    int decode(float* left, float* right, int maxFrames) override
    {
        const int n = static_cast<int>(std::min<std::int64_t>(maxFrames, frames - position));
        if (n <= 0)
            return 0;
        float* dest[2] = { left, right };
        if (!reader->read(dest, right != nullptr ? 2 : 1, position, n))
            return 0;
        position += n;
        return n;
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::int64_t frames;  // what the file's sample bytes hold, whatever its header claims
    std::int64_t position = 0;
};

std::unique_ptr<ImportDecoder> openPcm(juce::AudioFormat& format, std::unique_ptr<juce::InputStream> in, bool aiff)
{
    if (in == nullptr)
        return nullptr;
    const Layout layout = walkChunks(*in, aiff);
    const std::int64_t size = in->getTotalLength();
    in->setPosition(0);
    if (layout.truncatedSizeAt >= 0) {
        const std::uint32_t v = layout.sizeThere;
        const std::array<char, 4> bytes = aiff ? std::array<char, 4> { char(v >> 24), char(v >> 16), char(v >> 8), char(v) }
                                               : std::array<char, 4> { char(v), char(v >> 8), char(v >> 16), char(v >> 24) };
        in = std::make_unique<PatchedStream>(std::move(in), layout.truncatedSizeAt, bytes);
    }
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(in.release(), true));
    if (reader == nullptr)
        return nullptr;
    const std::int64_t bytesPerFrame = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(reader->numChannels) * static_cast<std::int64_t>(reader->bitsPerSample) / 8);
    const std::int64_t there = std::max<std::int64_t>(0, size - layout.dataOffset) / bytesPerFrame;
    return std::make_unique<PcmDecoder>(std::move(reader), std::min<std::int64_t>(reader->lengthInSamples, there));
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
