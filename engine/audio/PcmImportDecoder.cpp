// WAV and AIFF through the framework's readers, which decode them exactly, handed a file whose
// chunks cost no more than the audio they come with. The readers take a metadata chunk's size on
// trust (they allocate it, and a sampler chunk that claims fifty million loops or a cue list of
// a million points becomes millions of strings), read a label shorter than its own header as
// "everything to the end of the file", once per label, and parse XML chunks with a parser that
// can loop for ever. So the chunks are walked first, as the readers walk them, and the reader is
// shown only the chunks the import uses, each bounded by what the import takes from it:
// - the format and the samples ("fmt ", "data", "ds64"; "COMM", "SSND") as they are;
// - a WAV sampler chunk ("smpl") up to its first few loops (the zone plays the first) and an
//   instrument chunk ("inst", "INST") up to its fields;
// - an AIFF marker list ("MARK") as the two markers the sustain loop names, wherever they are in
//   it, so a marker list of any length costs two markers;
// - the chunk that runs past the end of the file (there can only be one: it reaches the end)
//   with the size the file really holds; for an RF64 file's samples, whose size the "ds64" chunk
//   gives in 64 bits, that size there.
// Every run of other chunks (cue lists, labels, comments, XML, text of every kind) is shown as one
// "JUNK" chunk, which the readers step over, so a file of millions of small chunks costs the
// walk and nothing more. A file that needs more than a few dozen chunks shown is refused, and so
// is one whose samples the readers cannot decode (see kDecodedBits).
#include "engine/audio/ImportDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orrery {

namespace {

// Bytes of the file shown otherwise: 4, or 2 (the rest of `bytes` unused).
struct Patch {
    std::int64_t at;
    std::array<char, 4> bytes;
    int size = 4;
};

// The inner stream with some fields replaced (patches in ascending order, apart).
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
            for (std::int64_t k = std::max(from, patch->at); k < std::min(from + got, patch->at + patch->size); ++k)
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

// A big-endian 16-bit field; 0 past the end.
std::uint16_t readU16(juce::InputStream& in, std::int64_t at)
{
    unsigned char b[2] {};
    if (in.setPosition(at))
        in.read(b, 2);
    return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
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

// Loops of a sampler chunk shown to the reader: the zone plays the first.
constexpr std::int64_t kShownLoops = 4;
// A file needing more chunks shown than this is refused: a recording has a handful.
constexpr int kMaxShownChunks = 64;

// The sample widths the framework's readers decode. They leave samples of any other width
// unwritten, and take whole frames through a block of 5,760 bytes, looping for ever on a frame
// wider than that (an AIFF file may claim 30,000 bits a sample): with these widths, and no more
// channels than an import takes, a frame stays far within the block.
constexpr unsigned int kDecodedBits[] = { 8, 16, 24, 32 };

// How the reader is shown a chunk of a type: as it is, cut to its first `bytes`, or (not listed)
// as part of a skipped run.
struct ShownChunk {
    const char* id;
    std::int64_t bytes;  // -1: whole
};

constexpr ShownChunk kWavShown[] = {
    { .id = "fmt ", .bytes = -1 },
    { .id = "data", .bytes = -1 },
    { .id = "smpl", .bytes = 36 + 24 * kShownLoops },  // the header, then 24 bytes per loop
    { .id = "inst", .bytes = 8 },                      // seven one-byte fields, padded
    { .id = "INST", .bytes = 8 },
};

constexpr ShownChunk kAiffShown[] = {
    { .id = "COMM", .bytes = -1 },
    { .id = "SSND", .bytes = -1 },
    { .id = "MARK", .bytes = -1 },  // the first; shown as the loop's markers (see trimMarkers)
    { .id = "INST", .bytes = 20 },  // notes, gain and the two loops
};

// Where an RF64 file's "ds64" chunk (the first, at 12) holds the samples' size: 64 bits after the
// chunk's header and the file's size.
constexpr std::int64_t kDs64DataSize = 12 + 8 + 8;
constexpr std::uint64_t kLargestInt64 = std::numeric_limits<std::int64_t>::max();

// Chunks the WAV reader reads: any other chunk of size 0 ends its walk there.
constexpr const char* kWavReaderChunks[] = { "fmt ", "data", "bext", "smpl", "inst", "INST",
                                             "cue ", "axml", "iXML", "LIST", "acid", "Trkn" };

// The two version stamps the AIFF reader goes on after; any other ends its walk there.
constexpr std::uint32_t kAiffVersions[] = { 0, 0xA2805140 };

struct Layout {
    std::vector<Patch> patches;
    std::int64_t dataOffset = 0;  // where the samples begin; 0 when not found
    bool refused = false;         // more chunks to show than any recording has
};

// The run of skipped chunks being gathered: shown as one "JUNK" chunk from `start` to `end`.
struct SkippedRun {
    std::int64_t start = -1;
    std::int64_t end = 0;
};

class ChunkWalk {
public:
    ChunkWalk(juce::InputStream& stream, bool isAiff) : in(stream), aiff(isAiff), size(stream.getTotalLength()) {}

    Layout walk()
    {
        const bool rf64 = !aiff && idAt(in, 0, "RF64");
        // The samples' size an RF64 file's "ds64" chunk gives, which the reader takes over the
        // data chunk's own when it reads as a positive 64-bit number.
        std::uint64_t rf64Data = 0;
        int shown = 0;
        for (std::int64_t pos = 12; pos + 8 <= size;) {
            char id[4] {};
            if (!in.setPosition(pos) || in.read(id, 4) != 4)
                break;
            const auto is = [&](const char* name) { return std::memcmp(id, name, 4) == 0; };
            // Every size is taken as what the file can hold from here before anything is added to
            // it: a size past the end, of 32 bits or 64, ends the walk there.
            const std::int64_t holds = size - (pos + 8);
            std::uint64_t claimed = readU32(in, pos + 4, aiff);
            const bool data = is(aiff ? "SSND" : "data");
            const bool ds64 = rf64 && pos == 12 && is("ds64");
            if (ds64 && claimed >= 28)
                rf64Data = readU32(in, kDs64DataSize, false)
                           | (std::uint64_t { readU32(in, kDs64DataSize + 4, false) } << 32);
            const bool wide = rf64 && data && rf64Data > 0 && rf64Data <= kLargestInt64;
            if (wide)
                claimed = rf64Data;
            const bool past = claimed > static_cast<std::uint64_t>(holds);
            std::int64_t length = static_cast<std::int64_t>(claimed);
            if (past) {
                // A RIFF chunk padded past the end would end past it still: its size is made
                // even, except the data's, which is never padded before the samples are read.
                length = aiff || data ? holds : holds & ~std::int64_t { 1 };
            }
            if (stopsReader(id, claimed == 0, pos))
                break;
            if (data && layout.dataOffset == 0)
                layout.dataOffset = aiff ? pos + 16 + readU32(in, pos + 8, true) : pos + 8;

            const std::int64_t end = pos + 8 + length;
            const std::int64_t next = aiff ? end + (end & 1) : end + (length & 1);

            const std::optional<std::int64_t> keep = ds64 ? std::optional<std::int64_t>(-1) : shownBytes(id, length);
            if (!keep) {
                extendRun(pos, std::min(next, size));
            } else {
                closeRun();
                if (++shown > kMaxShownChunks) {
                    layout.refused = true;
                    return std::move(layout);
                }
                noteMarkersAndLoop(id, pos, length);
                // Cut to what the import takes, the rest shown as a skipped run, when that
                // leaves room for the run's own header.
                std::int64_t cutEnd = pos + 8 + *keep;
                cutEnd += aiff ? (cutEnd & 1) : 0;
                const bool cut = *keep >= 0 && cutEnd + 8 < end;
                if (past && wide) {
                    // The reader takes the samples' size from the "ds64" chunk alone.
                    const auto bytes = static_cast<std::uint64_t>(length);
                    const auto low = static_cast<std::uint32_t>(bytes), high = static_cast<std::uint32_t>(bytes >> 32);
                    layout.patches.push_back({ kDs64DataSize, sizeBytes(low, false) });
                    layout.patches.push_back({ kDs64DataSize + 4, sizeBytes(high, false) });
                } else if (cut || past) {
                    layout.patches.push_back({ pos + 4, sizeBytes(static_cast<std::uint32_t>(cut ? *keep : length), aiff) });
                }
                if (cut)
                    extendRun(cutEnd, std::min(next, size));
            }
            if (past)
                break;
            pos = next;
        }
        closeRun();
        trimMarkers();
        std::sort(layout.patches.begin(), layout.patches.end(),
                  [](const Patch& a, const Patch& b) { return a.at < b.at; });
        return std::move(layout);
    }

private:
    // Where the framework's reader ends its walk: a WAV chunk of size 0 of a type it does not read
    // (it takes it for the end), an AIFF version stamp it does not know.
    bool stopsReader(const char* id, bool empty, std::int64_t pos)
    {
        if (aiff)
            return std::memcmp(id, "FVER", 4) == 0
                   && std::find(std::begin(kAiffVersions), std::end(kAiffVersions), readU32(in, pos + 8, true))
                          == std::end(kAiffVersions);
        return empty
               && std::none_of(std::begin(kWavReaderChunks), std::end(kWavReaderChunks),
                               [&](const char* known) { return std::memcmp(id, known, 4) == 0; });
    }

    // The bytes of a chunk of this type shown (-1: all), or none when the chunk is skipped. An
    // AIFF marker list is shown once, when it holds its count.
    std::optional<std::int64_t> shownBytes(const char* id, std::int64_t length)
    {
        const auto same = [&](const ShownChunk& c) { return std::memcmp(id, c.id, 4) == 0; };
        if (aiff) {
            const auto* c = std::find_if(std::begin(kAiffShown), std::end(kAiffShown), same);
            if (c == std::end(kAiffShown) || (std::memcmp(id, "MARK", 4) == 0 && (markers >= 0 || length < 2)))
                return std::nullopt;
            return c->bytes;
        }
        const auto* c = std::find_if(std::begin(kWavShown), std::end(kWavShown), same);
        return c == std::end(kWavShown) ? std::nullopt : std::optional<std::int64_t>(c->bytes);
    }

    void extendRun(std::int64_t from, std::int64_t to)
    {
        // One chunk header holds 32 bits of size: a longer run is shown as several.
        if (run.start >= 0 && to - run.start - 8 > 0xFFFFFFFFll)
            closeRun();
        if (run.start < 0)
            run.start = from;
        run.end = to;
    }

    void closeRun()
    {
        if (run.start < 0)
            return;
        std::int64_t length = std::max<std::int64_t>(0, run.end - run.start - 8);
        if (!aiff)
            length &= ~std::int64_t { 1 };
        // A WAV chunk of size 0 of a type the reader does not know would end its walk: one of
        // size 0 that it reads (nothing, then) keeps its type.
        if (aiff || length > 0)
            layout.patches.push_back({ run.start, kSkipped });
        layout.patches.push_back({ run.start + 4, sizeBytes(static_cast<std::uint32_t>(length), aiff) });
        run = {};
    }

    // The AIFF marker list shown, and the sustain loop of the first instrument chunk (the reader
    // keeps the first of each).
    void noteMarkersAndLoop(const char* id, std::int64_t pos, std::int64_t length)
    {
        if (!aiff)
            return;
        if (std::memcmp(id, "MARK", 4) == 0) {
            markers = pos;
            markersEnd = pos + 8 + length;
        } else if (std::memcmp(id, "INST", 4) == 0 && !loopSeen) {
            loopSeen = true;
            // The loop's play mode and marker ids, as the reader reads them: bytes the chunk
            // does not hold read 0.
            unsigned char b[14] {};
            if (in.setPosition(pos + 8))
                in.read(b, static_cast<int>(std::min<std::int64_t>(length, sizeof(b))));
            for (std::size_t k = 0; k < 3; ++k)
                loop[k] = static_cast<std::uint16_t>((b[8 + 2 * k] << 8) | b[9 + 2 * k]);
        }
    }

    // The marker list as the reader is shown it: the first markers with the sustain loop's ids,
    // in their order, with their positions and without their names; none when there is no loop
    // to place.
    void trimMarkers()
    {
        if (markers < 0)
            return;
        const std::uint16_t count = readU16(in, markers + 8);
        // The loop's markers as found, in the list's order: identifier and position.
        std::vector<std::pair<std::uint16_t, std::uint32_t>> found;
        const bool one = loop[1] == loop[2];
        const std::size_t wanted = one ? 1 : 2;
        std::int64_t at = markers + 10;
        for (int i = 0; i < count && loop[0] != 0 && found.size() < wanted; ++i) {
            // Identifier, position, then a counted name padded to an even length with its count.
            unsigned char head[7] {};
            if (at + 7 > markersEnd || !in.setPosition(at) || in.read(head, 7) != 7)
                break;
            at += 7 + head[6] + ((head[6] & 1) == 0 ? 1 : 0);
            if (at > markersEnd)
                break;
            const auto marker = static_cast<std::uint16_t>((head[0] << 8) | head[1]);
            const auto position = (std::uint32_t(head[2]) << 24) | (std::uint32_t(head[3]) << 16)
                                  | (std::uint32_t(head[4]) << 8) | head[5];
            const bool seen = std::any_of(found.begin(), found.end(), [&](const auto& f) { return f.first == marker; });
            if ((marker == loop[1] || marker == loop[2]) && !seen)
                found.emplace_back(marker, position);
        }
        // The list shown: its count, then each marker as identifier, position and an empty name
        // (a zero count and a pad byte). The markers found lie inside the list, so their entries
        // in the file had at least this room.
        std::string shown;
        const auto put = [&](std::uint32_t v, int bytes) {
            for (int b = bytes - 1; b >= 0; --b)
                shown.push_back(static_cast<char>(v >> (8 * b)));
        };
        if (found.size() < wanted)
            found.clear();
        put(static_cast<std::uint32_t>(found.size()), 2);
        for (const auto& [marker, position] : found) {
            put(marker, 2);
            put(position, 4);
            put(0, 2);
        }
        for (std::size_t k = 0; k < shown.size(); k += 4) {
            Patch p { .at = markers + 8 + static_cast<std::int64_t>(k), .bytes = {}, .size = static_cast<int>(std::min<std::size_t>(4, shown.size() - k)) };
            std::copy_n(shown.begin() + static_cast<std::ptrdiff_t>(k), p.size, p.bytes.begin());
            layout.patches.push_back(p);
        }
    }

    juce::InputStream& in;
    const bool aiff;
    const std::int64_t size;
    Layout layout;
    SkippedRun run;
    std::int64_t markers = -1;  // the marker list shown
    std::int64_t markersEnd = 0;
    bool loopSeen = false;
    std::array<std::uint16_t, 3> loop {};  // play mode, start marker, end marker
};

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
    const Layout layout = ChunkWalk(*in, aiff).walk();
    if (layout.refused)
        return nullptr;
    const std::int64_t size = in->getTotalLength();
    in->setPosition(0);
    if (!layout.patches.empty())
        in = std::make_unique<PatchedStream>(std::move(in), layout.patches);
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(in.release(), true));
    if (reader == nullptr
        || std::find(std::begin(kDecodedBits), std::end(kDecodedBits), reader->bitsPerSample) == std::end(kDecodedBits))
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
