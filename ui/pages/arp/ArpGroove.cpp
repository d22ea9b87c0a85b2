// Groove match: the feel of a played rhythm (timing and accents of the note-ons in the first two
// bars of a MIDI file, on a sixteenth grid) into the edited part's groove tables.
#include "ui/pages/arp/ArpIO.h"

#include "engine/patch/OutsideFile.h"
#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace orrery::ui {

namespace {

constexpr int kGroove = 14;
constexpr int kGrooveMatch = 9;
constexpr int kGrooveTimingFirst = 178, kGrooveVelocityFirst = 210;
constexpr int kSlots = 32;  // two bars of sixteenths
constexpr int kSlotsPerBar = 16;
constexpr double kMaxTiming = 0.95;

struct Hit {
    double time;  // ticks as read, then quarter notes from the start of the file
    float velocity;
};

// Big-endian words from the front of the bytes left; nothing is read past their end.
struct ChunkReader {
    const std::uint8_t* data;
    std::size_t left;

    template <typename Word>
    std::optional<Word> read()
    {
        if (left < sizeof(Word))
            return std::nullopt;
        Word v = 0;
        for (std::size_t i = 0; i < sizeof(Word); ++i)
            v = static_cast<Word>(v << 8 | data[i]);
        skip(sizeof(Word));
        return v;
    }
    void skip(std::size_t n)
    {
        data += n;
        left -= n;
    }
};

// The note-ons of one track chunk, in file order, at their times in ticks. Each message is read
// by the framework's own message reader, with running status, as its file reader reads them.
void readTrackNoteOns(const std::uint8_t* data, int size, std::vector<Hit>& hits)
{
    double time = 0.0;
    std::uint8_t lastStatusByte = 0;
    while (size > 0) {
        const auto delay = juce::MidiMessage::readVariableLengthValue(data, size);
        if (!delay.isValid())
            break;
        data += delay.bytesUsed;
        size -= delay.bytesUsed;
        time += delay.value;
        if (size <= 0)
            break;
        int used = 0;
        const juce::MidiMessage m(data, size, used, lastStatusByte, time);
        if (used <= 0)
            break;
        data += used;
        size -= used;
        if (m.isNoteOn())  // velocity above 0
            hits.push_back({ time, m.getFloatVelocity() });
        if (const std::uint8_t status = *m.getRawData(); (status & 0xf0) != 0xf0)
            lastStatusByte = status;
    }
}

// The note-ons of a standard MIDI file, track after track, at their times in ticks, and the
// file's time format; nothing when it is not a MIDI file. A file is taken or refused exactly as
// the framework's MidiFile::readFrom takes or refuses it (its header rules, its chunk walk, its
// message reader), and a track's note-ons keep the order its sort leaves them in (file order:
// times only grow along a track). Only note-ons are kept: the framework's reader holds every
// event of the file, and its conversion of frame-based times gathers the tempo events of all
// tracks into one sorted list an insertion at a time, minutes for a few megabytes of them.
std::optional<std::vector<Hit>> readNoteOns(const void* file, std::size_t fileBytes, short& timeFormat)
{
    const auto tag = [](const char* name) { return juce::ByteOrder::bigEndianInt(name); };
    ChunkReader in { static_cast<const std::uint8_t*>(file), fileBytes };
    const auto first = in.read<std::uint32_t>();
    if (!first)
        return std::nullopt;
    if (*first != tag("MThd")) {
        // A RIFF file holds the header within its first eight words.
        bool found = false;
        for (int i = 0; i < 8 && *first == tag("RIFF") && !found; ++i) {
            const auto word = in.read<std::uint32_t>();
            if (!word)
                return std::nullopt;
            found = *word == tag("MThd");
        }
        if (!found)
            return std::nullopt;
    }
    // The header's length is checked, not used: what follows the time format is read as the
    // next chunk.
    const auto headerLength = in.read<std::uint32_t>();
    if (!headerLength || *headerLength > in.left)
        return std::nullopt;
    const auto fileType = in.read<std::uint16_t>();
    if (!fileType || *fileType > 2)
        return std::nullopt;
    const auto numTracks = in.read<std::uint16_t>();
    if (!numTracks || (*fileType == 0 && *numTracks != 1))
        return std::nullopt;
    const auto format = in.read<std::uint16_t>();
    if (!format)
        return std::nullopt;
    timeFormat = static_cast<short>(*format);

    std::vector<Hit> hits;
    // The count is a signed 16-bit number: from 32768 on, no track is read.
    for (int track = 0; track < static_cast<short>(*numTracks); ++track) {
        const auto type = in.read<std::uint32_t>();
        const auto size = type ? in.read<std::uint32_t>() : std::nullopt;
        if (!size || in.left < *size)
            return std::nullopt;
        if (*type == tag("MTrk"))
            readTrackNoteOns(in.data, static_cast<int>(*size), hits);
        in.skip(*size);
    }
    // Bytes after the tracks the header counts make the file unreadable.
    if (in.left != 0)
        return std::nullopt;
    return hits;
}

} // namespace

juce::String ArpIO::loadGroove(UiContext& ctx, const juce::File& file, int part)
{
    juce::MemoryBlock data;
    if (ctx.port == nullptr || readOutsideFile(file, kMaxGrooveFileBytes, data) != OutsideRead::ok)
        return "Groove Match: could not read " + file.getFileName();
    return loadGroove(ctx, data.getData(), data.getSize(), file.getFileName(), part);
}

juce::String ArpIO::loadGroove(UiContext& ctx, const void* data, std::size_t size, const juce::String& fileName, int part)
{
    short format = 0;
    std::optional<std::vector<Hit>> read;
    if (ctx.port != nullptr && size <= static_cast<std::size_t>(kMaxGrooveFileBytes))
        read = readNoteOns(data, size, format);
    if (!read)
        return "Groove Match: could not read " + fileName;
    std::vector<Hit>& hits = *read;

    // Ticks per quarter note; or frame-based time (frames per second times ticks per frame) read
    // in seconds at 120 beats per minute; a format of 0 counts each tick as a second.
    if (format > 0) {
        const double toQuarters = 1.0 / format;
        for (Hit& h : hits)
            h.time *= toQuarters;
    } else {
        const int ticksPerSecond = -(format >> 8) * (format & 0xff);
        for (Hit& h : hits)
            h.time = (format < 0 ? h.time / ticksPerSecond : h.time) * 2.0;
    }
    if (hits.empty())
        return "Groove Match: no notes found in " + fileName;
    // Hits at the same time keep their file order, so the same file always gives the same groove.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.time < b.time; });

    // The grid starts at the bar (of 4/4) that holds the first note.
    const double barOrigin = 4.0 * std::floor(hits.front().time / 4.0);
    bool taken[kSlots] {};
    float timing[kSlots] {};
    float velocity[kSlots] {};
    int count = 0;
    int highest = -1;
    double sum = 0.0;
    for (const Hit& h : hits) {
        const double w = (h.time - barOrigin) * 4.0;
        const double k = std::round(w);  // halves away from zero
        if (!(k >= 0.0 && k < kSlots))
            continue;
        const int slot = static_cast<int>(k);
        if (taken[slot])
            continue;
        taken[slot] = true;
        timing[slot] = static_cast<float>(std::clamp(w - k, 0.0, kMaxTiming));
        velocity[slot] = h.velocity;
        ++count;
        highest = std::max(highest, slot);
        sum += h.velocity;
    }
    if (count == 0)
        return "Groove Match: no notes in the first two bars of " + fileName;

    const double mean = std::max(sum / count, 0.01);
    const bool twoBars = highest >= kSlotsPerBar;
    const int first = (part >= 0 && part < kNumParts ? part : ctx.port->editedPart()) * kParamsPerPart + kArpBase;
    const auto write = [&](int a, double v) {
        if (first + a >= 0)
            ctx.port->uiSetParam(first + a, static_cast<float>(v));
    };
    for (int k = 0; k < kSlots; ++k) {
        const int slot = twoBars ? k : k % kSlotsPerBar;
        write(kGrooveTimingFirst + k, taken[slot] ? timing[slot] : 0.0);
        write(kGrooveVelocityFirst + k, taken[slot] ? std::clamp(velocity[slot] / mean, 0.0, 2.0) : 1.0);
    }
    write(kGroove, kGrooveMatch);

    return "Groove Match: " + juce::String(count) + " notes from \"" + fileName + "\" (" + (twoBars ? "2 bars" : "1 bar") + ")";
}

} // namespace orrery::ui
