#include "engine/audio/PcmChunkWalk.h"

#include "engine/audio/SampleImport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace orrery {

namespace {

// What is kept of a WAV sampler chunk: its header and its first loops (the zone plays the first).
constexpr std::int64_t kSamplerHeaderBytes = 36;
constexpr std::int64_t kSamplerLoopBytes = 24;
constexpr std::int64_t kKeptLoops = 4;
// An instrument chunk's fields: seven bytes in WAV (padded to eight); in AIFF notes, gain and the
// sustain and release loops.
constexpr std::int64_t kWavInstrumentBytes = 8;
constexpr std::int64_t kAiffInstrumentBytes = 20;

// The sample widths the framework's readers decode; they leave samples of any other width
// unwritten.
constexpr std::uint32_t kDecodedBits[] = { 8, 16, 24, 32 };

// The largest frame count an AIFF header holds as the readers take it (a signed 32-bit field).
constexpr std::int64_t kMaxAiffFrames = std::numeric_limits<std::int32_t>::max();

using Guid = std::array<unsigned char, 16>;

// The sub-formats of an extensible WAV format chunk that the WAV reader decodes, as the file
// holds them.
struct SubFormat {
    Guid guid;
    bool floating;
};

constexpr SubFormat kSubFormats[] = {
    { .guid = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 }, .floating = false },  // PCM
    { .guid = { 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 }, .floating = true },   // IEEE float
    { .guid = { 1, 0, 0, 0, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0, 0, 0 }, .floating = false },  // ambisonic PCM
};

// The AIFC compression types the AIFF reader decodes.
struct Compression {
    const char* id;
    bool littleEndian;
    bool floating;
};

constexpr Compression kCompressions[] = {
    { .id = "NONE", .littleEndian = false, .floating = false },
    { .id = "twos", .littleEndian = false, .floating = false },
    { .id = "sowt", .littleEndian = true, .floating = false },
    { .id = "fl32", .littleEndian = false, .floating = true },
    { .id = "FL32", .littleEndian = false, .floating = true },
};

bool readAt(juce::InputStream& in, std::int64_t at, void* dest, std::int64_t bytes)
{
    return in.setPosition(at) && in.read(dest, static_cast<int>(bytes)) == static_cast<int>(bytes);
}

std::uint32_t le16(const unsigned char* b) { return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8); }
std::uint32_t be16(const unsigned char* b) { return (std::uint32_t(b[0]) << 8) | b[1]; }
std::uint32_t le32(const unsigned char* b) { return le16(b) | (le16(b + 2) << 16); }
std::uint32_t be32(const unsigned char* b) { return (be16(b) << 16) | be16(b + 2); }
std::uint64_t le64(const unsigned char* b) { return std::uint64_t { le32(b) } | (std::uint64_t { le32(b + 4) } << 32); }

bool is(const unsigned char* id, const char* name)
{
    return std::memcmp(id, name, 4) == 0;
}

// A field of `bytes` bytes, in the byte order of the file's kind, appended.
void put(std::string& out, std::uint64_t v, int bytes, bool bigEndian)
{
    for (int k = 0; k < bytes; ++k)
        out.push_back(static_cast<char>(v >> (8 * (bigEndian ? bytes - 1 - k : k))));
}

// A chunk as kept: its type, its size, the content and a pad byte to an even length.
void putChunk(std::string& out, const char* id, const std::string& content, bool bigEndian)
{
    out.append(id, 4);
    put(out, content.size(), 4, bigEndian);
    out += content;
    if (content.size() % 2 != 0)
        out.push_back('\0');
}

// The first `bytes` bytes of a chunk's content; nothing when the file does not give them.
std::optional<std::string> contentOf(juce::InputStream& in, std::int64_t content, std::int64_t bytes)
{
    std::string kept(static_cast<std::size_t>(bytes), '\0');
    if (bytes > 0 && !readAt(in, content, kept.data(), bytes))
        return std::nullopt;
    return kept;
}

// The first `bytes` bytes of a chunk's content, kept under the chunk's own type; false when the
// file does not give them.
bool keepChunk(juce::InputStream& in, const unsigned char* id, std::int64_t content, std::int64_t bytes,
               std::string& metadata, bool bigEndian)
{
    const std::optional<std::string> kept = contentOf(in, content, bytes);
    if (kept)
        putChunk(metadata, reinterpret_cast<const char*>(id), *kept, bigEndian);
    return kept.has_value();
}

// A format the readers decode, with no more channels than an import takes.
bool decodable(const PcmLayout& layout)
{
    return layout.channels >= 1 && layout.channels <= static_cast<std::uint32_t>(kMaxImportChannels)
           && std::find(std::begin(kDecodedBits), std::end(kDecodedBits), layout.bits) != std::end(kDecodedBits)
           && (!layout.floating || layout.bits == 32)
           && layout.rate >= 1 && layout.rate <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
}

// A WAV format chunk's fields, from the `length` bytes of its content at `at`.
bool readWavFormat(juce::InputStream& in, std::int64_t at, std::int64_t length, PcmLayout& layout)
{
    unsigned char f[40] {};
    if (length < 16 || !readAt(in, at, f, std::min<std::int64_t>(length, sizeof(f))))
        return false;
    const std::uint32_t tag = le16(f);
    layout.channels = le16(f + 2);
    layout.rate = le32(f + 4);
    layout.bits = le16(f + 14);
    if (tag == 1 || tag == 3) {
        layout.floating = tag == 3;
        return true;
    }
    if (tag != 0xFFFE || length < 40)
        return false;
    const auto* sub = std::find_if(std::begin(kSubFormats), std::end(kSubFormats),
                                   [&](const SubFormat& s) { return std::memcmp(s.guid.data(), f + 24, 16) == 0; });
    if (sub == std::end(kSubFormats))
        return false;
    layout.floating = sub->floating;
    return true;
}

// An 80-bit extended float's whole part, as the AIFF reader takes a rate; 0 outside 1..2^32 - 1.
std::uint32_t rateFromExtended(const unsigned char* r)
{
    const std::uint32_t exponent = be16(r);
    if (exponent < 16383 || exponent > 16383 + 31)
        return 0;  // below 1, negative (the sign bit set), or past 32 bits
    return be32(r + 2) >> (16383 + 31 - exponent);
}

// A whole rate as an 80-bit extended float.
std::string extendedFromRate(std::uint32_t rate)
{
    std::string r;
    const int top = std::bit_width(rate) - 1;
    put(r, static_cast<std::uint64_t>(16383 + top), 2, true);
    put(r, std::uint64_t { rate } << (63 - top), 8, true);
    return r;
}

// An AIFF common chunk's fields and its claimed frame count.
bool readAiffFormat(juce::InputStream& in, std::int64_t at, std::int64_t length, PcmLayout& layout,
                    std::uint32_t& claimedFrames)
{
    unsigned char c[22] {};
    if (length < 18 || !readAt(in, at, c, std::min<std::int64_t>(length, sizeof(c))))
        return false;
    layout.channels = be16(c);
    claimedFrames = be32(c + 2);
    layout.bits = be16(c + 6);
    layout.rate = rateFromExtended(c + 8);
    layout.littleEndian = false;
    if (length < 22)
        return true;  // no compression type: big-endian integers
    const auto* type = std::find_if(std::begin(kCompressions), std::end(kCompressions),
                                    [&](const Compression& k) { return std::memcmp(k.id, c + 18, 4) == 0; });
    if (type == std::end(kCompressions))
        return false;
    layout.littleEndian = type->littleEndian;
    layout.floating = type->floating;
    return true;
}

// What one chunk's header tells: where its content starts, how much of the claim the file holds,
// and whether the claim runs past the end.
struct Chunk {
    unsigned char id[4] {};
    std::int64_t content = 0;
    std::int64_t length = 0;
    bool pastTheEnd = false;

    // Where the next chunk starts: chunks are padded to an even length.
    std::int64_t next() const { return content + length + (length & 1); }
};

// The chunk at `pos`, whose size field is taken as `claimed` (64 bits), cut to what the file holds.
Chunk chunkAt(std::int64_t pos, const unsigned char* header, std::uint64_t claimed, std::int64_t fileSize)
{
    Chunk c;
    std::memcpy(c.id, header, 4);
    c.content = pos + 8;
    const std::int64_t holds = fileSize - c.content;
    c.pastTheEnd = claimed > static_cast<std::uint64_t>(holds);
    c.length = c.pastTheEnd ? holds : static_cast<std::int64_t>(claimed);
    return c;
}

std::optional<PcmLayout> walkWav(juce::InputStream& in)
{
    const std::int64_t size = in.getTotalLength();
    unsigned char head[12] {};
    if (!readAt(in, 0, head, 12) || !is(head + 8, "WAVE"))
        return std::nullopt;
    const bool rf64 = is(head, "RF64");
    if (!rf64 && !is(head, "RIFF"))
        return std::nullopt;

    std::int64_t pos = 12;
    // An RF64 file's samples' size, which its data chunk's size field (all ones) says to look up.
    std::uint64_t wideDataSize = 0;
    if (rf64) {
        // "ds64": the sizes of the whole file and of the samples, the sample count (64 bits each),
        // a table's length.
        unsigned char ds64[8 + 28] {};
        if (!readAt(in, 12, ds64, sizeof(ds64)) || !is(ds64, "ds64") || le32(ds64 + 4) < 28)
            return std::nullopt;
        wideDataSize = le64(ds64 + 16);
        const Chunk c = chunkAt(12, ds64, le32(ds64 + 4), size);
        if (c.pastTheEnd)
            return std::nullopt;
        pos = c.next();
    }

    PcmLayout layout;
    bool format = false, sampler = false, instrument = false;
    std::int64_t dataBytes = -1;
    for (int walked = 0; walked < kMaxWalkedChunks && pos <= size - 8; ++walked) {
        unsigned char header[8] {};
        if (!readAt(in, pos, header, 8))
            break;
        std::uint64_t claimed = le32(header + 4);
        const bool samples = is(header, "data") && dataBytes < 0;
        if (samples && rf64 && claimed == 0xFFFFFFFF && wideDataSize > 0)
            claimed = wideDataSize;
        const Chunk c = chunkAt(pos, header, claimed, size);
        if (is(c.id, "fmt ") && !format) {
            if (!readWavFormat(in, c.content, c.length, layout))
                return std::nullopt;
            format = true;
        } else if (samples) {
            layout.dataStart = c.content;
            dataBytes = c.length;
        } else if (is(c.id, "smpl") && !sampler) {
            const std::int64_t kept = std::min(c.length, kSamplerHeaderBytes + kKeptLoops * kSamplerLoopBytes);
            sampler = keepChunk(in, c.id, c.content, kept, layout.metadata, false);
        } else if ((is(c.id, "inst") || is(c.id, "INST")) && !instrument) {
            instrument = keepChunk(in, c.id, c.content, std::min(c.length, kWavInstrumentBytes), layout.metadata, false);
        }
        if (c.pastTheEnd)
            break;
        pos = c.next();
    }
    if (!format || dataBytes < 0 || !decodable(layout))
        return std::nullopt;
    layout.frames = dataBytes / layout.bytesPerFrame();
    return layout;
}

// An AIFF marker list kept as the markers a sustain loop names: of the list's first `count`
// markers, the first with each of the loop's identifiers, in the list's order, each with its
// position and no name. Empty when the list does not hold them all.
std::string loopMarkers(juce::InputStream& in, std::int64_t list, std::int64_t listEnd,
                        const std::array<std::uint32_t, 2>& ids)
{
    unsigned char countBytes[2] {};
    if (!readAt(in, list, countBytes, 2))
        return {};
    const std::uint32_t count = be16(countBytes);
    const std::size_t wanted = ids[0] == ids[1] ? 1 : 2;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found;  // identifier, position
    std::int64_t at = list + 2;
    for (std::uint32_t i = 0; i < count && found.size() < wanted; ++i) {
        // Identifier, position, then a counted name padded with its count to an even length.
        unsigned char head[7] {};
        if (at + 7 > listEnd || !readAt(in, at, head, 7))
            break;
        at += 7 + head[6] + ((head[6] & 1) == 0 ? 1 : 0);
        if (at > listEnd)
            break;
        const std::uint32_t id = be16(head);
        const bool seen = std::any_of(found.begin(), found.end(), [&](const auto& f) { return f.first == id; });
        if ((id == ids[0] || id == ids[1]) && !seen)
            found.emplace_back(id, be32(head + 2));
    }
    if (found.size() < wanted)
        return {};
    std::string content;
    put(content, found.size(), 2, true);
    for (const auto& [id, position] : found) {
        put(content, id, 2, true);
        put(content, position, 4, true);
        put(content, 0, 2, true);  // an empty name, and its pad byte
    }
    std::string chunk;
    putChunk(chunk, "MARK", content, true);
    return chunk;
}

std::optional<PcmLayout> walkAiff(juce::InputStream& in)
{
    const std::int64_t size = in.getTotalLength();
    unsigned char head[12] {};
    if (!readAt(in, 0, head, 12) || !is(head, "FORM") || !(is(head + 8, "AIFF") || is(head + 8, "AIFC")))
        return std::nullopt;

    PcmLayout layout;
    layout.aiff = true;
    bool format = false, instrument = false;
    std::uint32_t claimedFrames = 0;
    std::int64_t dataBytes = -1;
    std::int64_t markers = -1, markersEnd = 0;
    std::array<std::uint32_t, 3> loop {};  // the sustain loop's play mode and marker identifiers
    for (std::int64_t pos = 12, walked = 0; walked < kMaxWalkedChunks && pos <= size - 8; ++walked) {
        unsigned char header[8] {};
        if (!readAt(in, pos, header, 8))
            break;
        const Chunk c = chunkAt(pos, header, be32(header + 4), size);
        if (is(c.id, "COMM") && !format) {
            if (!readAiffFormat(in, c.content, c.length, layout, claimedFrames))
                return std::nullopt;
            format = true;
        } else if (is(c.id, "SSND") && dataBytes < 0) {
            // An offset to the first sample, and a block size; the samples start after the offset.
            unsigned char offset[4] {};
            if (c.length < 8 || !readAt(in, c.content, offset, 4) || be32(offset) > c.length - 8)
                return std::nullopt;
            layout.dataStart = c.content + 8 + be32(offset);
            dataBytes = c.length - 8 - be32(offset);
        } else if (is(c.id, "MARK") && markers < 0 && c.length >= 2) {
            markers = c.content;
            markersEnd = c.content + c.length;
        } else if (is(c.id, "INST") && !instrument) {
            const std::optional<std::string> kept = contentOf(in, c.content, std::min(c.length, kAiffInstrumentBytes));
            if (kept) {
                instrument = true;
                putChunk(layout.metadata, "INST", *kept, true);
                // The sustain loop's fields, as the reader takes them: bytes the chunk lacks read 0.
                unsigned char b[14] {};
                std::memcpy(b, kept->data(), std::min(kept->size(), sizeof(b)));
                for (std::size_t k = 0; k < loop.size(); ++k)
                    loop[k] = be16(b + 8 + 2 * k);
            }
        }
        if (c.pastTheEnd)
            break;
        pos = c.next();
    }
    if (!format || dataBytes < 0 || !decodable(layout))
        return std::nullopt;
    layout.frames = std::min({ std::int64_t { claimedFrames }, dataBytes / layout.bytesPerFrame(), kMaxAiffFrames });
    if (markers >= 0 && loop[0] != 0)
        layout.metadata += loopMarkers(in, markers, markersEnd, { loop[1], loop[2] });
    return layout;
}

} // namespace

std::optional<PcmLayout> walkPcmChunks(juce::InputStream& in, bool aiff)
{
    return aiff ? walkAiff(in) : walkWav(in);
}

juce::MemoryBlock composePcmHeader(const PcmLayout& layout)
{
    std::string h;
    const std::uint64_t data = static_cast<std::uint64_t>(layout.dataBytes());
    const auto bytesPerFrame = static_cast<std::uint64_t>(layout.bytesPerFrame());
    if (layout.aiff) {
        // The common chunk of an AIFC file (so that it names its byte order), with an empty
        // compression name.
        std::string common;
        put(common, layout.channels, 2, true);
        put(common, static_cast<std::uint64_t>(layout.frames), 4, true);
        put(common, layout.bits, 2, true);
        common += extendedFromRate(layout.rate);
        common += layout.floating ? "fl32" : layout.littleEndian ? "sowt" : "NONE";
        put(common, 0, 2, true);
        std::string samples;
        put(samples, 8 + data, 4, true);  // the offset and block size, then the samples
        put(samples, 0, 8, true);
        const std::uint64_t total = 12 + 8 + common.size() + layout.metadata.size() + 8 + 8 + data;
        h = "FORM";
        // The reader takes the form's size as signed, and only to know where chunks may start:
        // every chunk shown starts well within it.
        put(h, std::min<std::uint64_t>(total - 8, 0x7FFFFFFF), 4, true);
        h += "AIFC";
        putChunk(h, "COMM", common, true);
        h += layout.metadata;
        h += "SSND";
        h += samples;
    } else {
        std::string sizes;
        const std::uint64_t total = 12 + 8 + 28 + 8 + 16 + layout.metadata.size() + 8 + data;
        put(sizes, total - 8, 8, false);
        put(sizes, data, 8, false);
        put(sizes, static_cast<std::uint64_t>(layout.frames), 8, false);
        put(sizes, 0, 4, false);  // no table of other chunks' sizes
        std::string format;
        put(format, layout.floating ? 3 : 1, 2, false);
        put(format, layout.channels, 2, false);
        put(format, layout.rate, 4, false);
        put(format, std::min<std::uint64_t>(std::uint64_t { layout.rate } * bytesPerFrame, 0xFFFFFFFF), 4, false);
        put(format, bytesPerFrame, 2, false);
        put(format, layout.bits, 2, false);
        h = "RF64";
        put(h, 0xFFFFFFFF, 4, false);
        h += "WAVE";
        putChunk(h, "ds64", sizes, false);
        putChunk(h, "fmt ", format, false);
        h += layout.metadata;
        h += "data";
        put(h, 0xFFFFFFFF, 4, false);  // the size "ds64" gives
    }
    return juce::MemoryBlock(h.data(), h.size());
}

} // namespace orrery
