// WAV and AIFF through the framework's readers, which decode them exactly, handed a file whose
// chunks cannot lead them astray. The readers take a metadata chunk's size on trust (they
// allocate it, and a sampler chunk that claims fifty million loops makes them list them all),
// read a label shorter than its own header as "everything to the end of the file", once per
// label, and parse XML chunks with a parser that can loop for ever. So the chunks are walked
// first, as the readers walk them, and the reader is shown:
// - the chunk that runs past the end of the file (there can only be one: it reaches the end)
//   with the size the file really holds;
// - XML chunks ("axml", "iXML"), cue labels too short for their own fields, and AIFF category
//   chunks too short for theirs, renamed "JUNK", which the readers skip. None of them carries
//   anything the import reads.
// Every other byte reads as it is.
#include "engine/audio/ImportDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace orrery {

namespace {

// Four bytes of the file shown otherwise.
struct Patch {
    std::int64_t at;
    std::array<char, 4> bytes;
};

// The inner stream with some 4-byte fields replaced (patches in ascending order, apart).
class PatchedStream : public juce::InputStream {
public:
    PatchedStream(std::unique_ptr<juce::InputStream> source, std::vector<Patch> fields)
        : in(std::move(source)), patches(std::move(fields))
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
        auto patch = std::lower_bound(patches.begin(), patches.end(), from - 3,
                                      [](const Patch& p, std::int64_t at) { return p.at < at; });
        for (; patch != patches.end() && patch->at < from + got; ++patch)
            for (std::int64_t k = std::max(from, patch->at); k < std::min(from + got, patch->at + 4); ++k)
                static_cast<char*>(dest)[k - from] = patch->bytes[static_cast<std::size_t>(k - patch->at)];
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> in;
    std::vector<Patch> patches;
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

std::array<char, 4> sizeBytes(std::uint32_t v, bool bigEndian)
{
    return bigEndian ? std::array<char, 4> { char(v >> 24), char(v >> 16), char(v >> 8), char(v) }
                     : std::array<char, 4> { char(v), char(v >> 8), char(v >> 16), char(v >> 24) };
}

constexpr std::array<char, 4> kSkipped { 'J', 'U', 'N', 'K' };

struct Layout {
    std::vector<Patch> patches;
    std::int64_t dataOffset = 0;  // where the samples begin; 0 when not found
};

// The sub-chunks of an "adtl" list from `pos` to `end`: a label or note shorter than its
// identifier, or a text shorter than its fields, would make the reader read to the end of the
// file (a negative length); such a one is skipped.
void walkCueTexts(juce::InputStream& in, std::int64_t pos, std::int64_t end, Layout& layout)
{
    const std::int64_t size = in.getTotalLength();
    while (pos < end && pos + 8 <= size) {
        const std::uint32_t length = readU32(in, pos + 4, false);
        const bool label = idAt(in, pos, "labl") || idAt(in, pos, "note");
        const bool text = idAt(in, pos, "ltxt");
        if ((label && (length < 4 || length - 4 > INT_MAX)) || (text && (length < 20 || length - 20 > INT_MAX)))
            layout.patches.push_back({ pos, kSkipped });
        pos += 8 + static_cast<std::int64_t>(length) + (length & 1);
    }
}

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
        const auto is = [&](const char* name) { return std::memcmp(id, name, 4) == 0; };
        std::int64_t length = readU32(in, pos + 4, aiff);
        const bool data = is(aiff ? "SSND" : "data");
        if (rf64 && pos == 12 && is("ds64") && length >= 28)
            rf64Data = static_cast<std::int64_t>(readU32(in, pos + 16, false))
                       | (static_cast<std::int64_t>(readU32(in, pos + 20, false)) << 32);
        const bool wide = rf64 && data && rf64Data > 0;
        if (wide)
            length = rf64Data;
        if (data && layout.dataOffset == 0)
            layout.dataOffset = aiff ? pos + 16 + readU32(in, pos + 8, true) : pos + 8;
        const std::int64_t holds = size - (pos + 8);
        const bool past = length > holds || length < 0;
        if (past && !wide) {
            // A RIFF chunk padded past the end would end past it still: its size is made even,
            // except the data's, which is never padded before the samples are read.
            length = aiff || data ? holds : holds & ~std::int64_t { 1 };
        }
        if ((!aiff && (is("axml") || is("iXML")) && length > 0) || (aiff && is("cate") && length < 4))
            layout.patches.push_back({ pos, kSkipped });
        if (past && !wide)
            layout.patches.push_back({ pos + 4, sizeBytes(static_cast<std::uint32_t>(length), aiff) });
        if (!aiff && is("LIST") && !wide && length >= 4 && idAt(in, pos + 8, "adtl"))
            walkCueTexts(in, pos + 12, pos + 8 + length + (length & 1), layout);
        if (past)
            break;
        const std::int64_t end = pos + 8 + length;
        pos = aiff ? end + (end & 1) : end + (length & 1);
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
        framesPresent = frames;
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
    // Chunk headers are small reads at scattered places: buffered, they cost no system call each.
    in = std::make_unique<juce::BufferedInputStream>(in.release(), 1 << 16, true);
    const Layout layout = walkChunks(*in, aiff);
    const std::int64_t size = in->getTotalLength();
    in->setPosition(0);
    if (!layout.patches.empty())
        in = std::make_unique<PatchedStream>(std::move(in), layout.patches);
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
