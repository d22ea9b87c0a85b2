#include "engine/audio/SampleImport.h"

#include "engine/audio/OpusAudioFormat.h"
#include "engine/patch/FolderScan.h"
#include "engine/patch/OutsideFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace orrery {

namespace {

// Semitones above C of the note letters A..G.
constexpr int kNoteSemitones[7] = { 9, 11, 0, 2, 4, 5, 7 };

// Frames decoded per read call: bounded scratch work for the readers, and the granularity at
// which a long file is taken in.
constexpr int kReadChunkFrames = 65536;

// A loop must hold more than this many samples to be kept.
constexpr std::int64_t kMinLoopSamples = 16;

// The readers, in the order they are offered a file; the first that claims the file by its
// extension and opens it wins. `pcm` marks the uncompressed formats, whose frames cannot
// outnumber the file's bytes. Core Audio formats would follow Opus on platforms that have the
// system's audio-file service; there is none here.
struct ReaderFormat {
    std::unique_ptr<juce::AudioFormat> (*make)();
    bool pcm;
};

template <class Format>
std::unique_ptr<juce::AudioFormat> makeFormat()
{
    return std::make_unique<Format>();
}

constexpr ReaderFormat kReaderFormats[] = {
    { .make = &makeFormat<juce::WavAudioFormat>, .pcm = true },
    { .make = &makeFormat<juce::AiffAudioFormat>, .pcm = true },
    { .make = &makeFormat<juce::FlacAudioFormat>, .pcm = false },
    { .make = &makeFormat<juce::OggVorbisAudioFormat>, .pcm = false },
    { .make = &makeFormat<OpusAudioFormat>, .pcm = false },
    { .make = &makeFormat<juce::MP3AudioFormat>, .pcm = false },
};

struct OpenedReader {
    std::unique_ptr<juce::AudioFormatReader> reader;
    bool pcm = false;
};

// The set of formats is made anew for every file and released with the reader.
OpenedReader openReader(const juce::File& file)
{
    for (const ReaderFormat& row : kReaderFormats) {
        const std::unique_ptr<juce::AudioFormat> format = row.make();
        if (!format->canHandleFile(file))
            continue;
        std::unique_ptr<juce::FileInputStream> in = file.createInputStream();
        if (in == nullptr || in->failedToOpen())
            continue;
        // The reader owns the stream from here; on failure the format deletes it.
        std::unique_ptr<juce::AudioFormatReader> reader(format->createReaderFor(in.release(), true));
        if (reader != nullptr)
            return { std::move(reader), row.pcm };
    }
    return {};
}

// Where the samples of an uncompressed file begin: after the header of the "data" chunk of a
// RIFF (or RF64) file, or after the offset fields of the "SSND" chunk of an AIFF; 0 when no such
// chunk is found.
std::int64_t pcmDataOffset(const juce::File& file)
{
    juce::FileInputStream in(file);
    char magic[4] {};
    if (in.failedToOpen() || in.read(magic, 4) != 4)
        return 0;
    const bool riff = std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "RF64", 4) == 0;
    const bool form = std::memcmp(magic, "FORM", 4) == 0;
    if (!riff && !form)
        return 0;
    std::int64_t pos = 12;
    for (int chunks = 0; chunks < 4096; ++chunks) {
        char id[4] {};
        if (!in.setPosition(pos) || in.read(id, 4) != 4)
            return 0;
        const auto size = static_cast<std::uint32_t>(riff ? in.readInt() : in.readIntBigEndian());
        if (riff && std::memcmp(id, "data", 4) == 0)
            return pos + 8;
        if (form && std::memcmp(id, "SSND", 4) == 0)
            return pos + 16 + static_cast<std::uint32_t>(in.readIntBigEndian());
        pos += 8 + static_cast<std::int64_t>(size) + (size & 1);
    }
    return 0;
}

// The most frames the file can really hold, whatever its header claims: a truncated or corrupt
// header must not make the import decode (or allocate) silence it does not contain.
std::int64_t plausibleFrames(const juce::File& file, const juce::AudioFormatReader& reader, bool pcm)
{
    std::int64_t bytes = std::max<std::int64_t>(0, file.getSize());
    if (pcm) {
        bytes = std::max<std::int64_t>(0, bytes - pcmDataOffset(file));
        const std::int64_t bytesPerFrame = std::max<std::int64_t>(
            1, static_cast<std::int64_t>(reader.numChannels) * static_cast<std::int64_t>(reader.bitsPerSample) / 8);
        return bytes / bytesPerFrame;
    }
    if (bytes > std::numeric_limits<std::int64_t>::max() / kMaxFramesPerCompressedByte)
        return std::numeric_limits<std::int64_t>::max();
    return bytes * kMaxFramesPerCompressedByte;
}

bool isAsciiDigit(juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// Step one of the name rules: a note name, searched from the end; -1 when there is none.
int noteNameRoot(const std::vector<juce::juce_wchar>& name)
{
    const int n = static_cast<int>(name.size());
    const auto at = [&](int k) -> juce::juce_wchar { return k < n ? name[static_cast<std::size_t>(k)] : 0; };
    for (int i = n - 1; i >= 0; --i) {
        const juce::juce_wchar letter = at(i);
        if (letter < 'A' || letter > 'G')
            continue;
        if (i > 0 && juce::CharacterFunctions::isLetter(at(i - 1)))
            continue;  // inside a word ("KICK"), not a note
        int j = i + 1;
        int accidental = 0;
        if (at(j) == 'S' || at(j) == '#') {
            accidental = 1;
            ++j;
        } else if (at(j) == 'B' && (isAsciiDigit(at(j + 1)) || at(j + 1) == '-')) {
            accidental = -1;  // "BB2" is B flat 2, but "AB" alone is no flat
            ++j;
        }
        const bool negative = at(j) == '-';
        if (negative)
            ++j;
        if (!isAsciiDigit(at(j)) || isAsciiDigit(at(j + 1)))
            continue;  // exactly one octave digit
        const int octave = static_cast<int>(at(j) - '0');
        const int root = kNoteSemitones[letter - 'A'] + accidental + (negative ? -12 : 12) * octave + 24;
        return std::clamp(root, 0, 127);
    }
    return -1;
}

// Step two: the last piece between separators that is a number below 128; -1 when none.
int numberRoot(const std::vector<juce::juce_wchar>& name)
{
    const auto isSeparator = [](juce::juce_wchar c) { return c == '_' || c == '-' || c == ' ' || c == '.'; };
    int end = static_cast<int>(name.size());
    while (end > 0) {
        int begin = end;
        while (begin > 0 && !isSeparator(name[static_cast<std::size_t>(begin - 1)]))
            --begin;
        if (begin < end) {
            int value = 0;
            bool digits = true;
            for (int k = begin; k < end && digits; ++k) {
                const juce::juce_wchar c = name[static_cast<std::size_t>(k)];
                digits = isAsciiDigit(c);
                if (digits && value < 128)
                    value = value * 10 + static_cast<int>(c - '0');  // stops growing once too big
            }
            if (digits && value < 128)
                return value;
        }
        end = begin - 1;  // skip the separator
    }
    return -1;
}

// The first markers ("Cue<n>Identifier") carrying two identifiers; -1 for one not found. One
// pass over the metadata: a damaged file can list tens of thousands of markers.
struct CuePair {
    int startCue = -1;
    int endCue = -1;
};

CuePair findCues(const juce::StringPairArray& meta, std::int64_t startId, std::int64_t endId)
{
    CuePair found;
    const juce::StringArray& keys = meta.getAllKeys();
    const juce::StringArray& values = meta.getAllValues();
    for (int k = 0; k < keys.size(); ++k) {
        const juce::String& key = keys[k];
        if (!key.startsWith("Cue") || !key.endsWith("Identifier"))
            continue;
        const juce::String number = key.substring(3, key.length() - 10);
        if (number.isEmpty() || number.length() > 6 || !number.containsOnly("0123456789"))
            continue;  // "CueLabel<n>Identifier" and the like
        const int cue = number.getIntValue();
        const std::int64_t id = values[k].getLargeIntValue();
        if (id == startId && (found.startCue < 0 || cue < found.startCue))
            found.startCue = cue;
        if (id == endId && (found.endCue < 0 || cue < found.endCue))
            found.endCue = cue;
    }
    return found;
}

// Loop points from the reader's metadata; the zone's loop stays off when there is none.
void readLoop(const juce::StringPairArray& meta, std::int64_t length, dsp::SampleZone& zone)
{
    const auto value = [&](const char* key) { return meta.getValue(key, "0").getLargeIntValue(); };
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool loop = false;
    if (meta.getValue("NumSampleLoops", "0").getIntValue() >= 1) {
        if (!meta.containsKey("Loop0Start") && meta.containsKey("Loop0StartIdentifier")) {
            // AIFF keeps its sustain loop as two marker ids (the loop ends before the end
            // marker); a play mode of 0 means no loop.
            if (value("Loop0Type") != 0) {
                const std::int64_t startId = value("Loop0StartIdentifier");
                const std::int64_t endId = value("Loop0EndIdentifier");
                const CuePair cues = findCues(meta, startId, endId);
                loop = cues.startCue >= 0 && cues.endCue >= 0;
                if (loop) {
                    start = meta.getValue("Cue" + juce::String(cues.startCue) + "Offset", "0").getLargeIntValue();
                    end = meta.getValue("Cue" + juce::String(cues.endCue) + "Offset", "0").getLargeIntValue();
                }
            }
        } else {
            // A sampler chunk's loop end is the last sample of the loop.
            loop = true;
            start = value("Loop0Start");
            end = value("Loop0End");
            end = end < std::numeric_limits<std::int64_t>::max() ? end + 1 : end;
        }
    } else if (meta.containsKey("Loop0Start")) {
        loop = true;
        start = value("Loop0Start");
        end = value("Loop0End");
    }
    start = std::max<std::int64_t>(start, 0);
    end = std::min(end, length);
    if (loop && start < end - kMinLoopSamples) {
        zone.loop = true;
        zone.loopStart = start;
        zone.loopEnd = end;
    } else {
        zone.loop = false;
        zone.loopStart = 0;
        zone.loopEnd = 0;
    }
}

bool readZone(const juce::File& file, dsp::SampleZone& zone)
{
    const OpenedReader opened = openReader(file);
    if (opened.reader == nullptr)
        return false;
    const juce::AudioFormatReader& reader = *opened.reader;

    const double rate = reader.sampleRate;
    if (!(rate >= kMinImportRate && rate <= kMaxImportRate))
        return false;  // also refuses a rate that is not a number
    if (reader.numChannels < 1 || reader.numChannels > static_cast<unsigned int>(kMaxImportChannels))
        return false;
    if (reader.lengthInSamples <= 0)
        return false;

    const std::int64_t length = std::min({ static_cast<std::int64_t>(reader.lengthInSamples),
                                           static_cast<std::int64_t>(rate * kMaxImportSeconds),
                                           plausibleFrames(file, reader, opened.pcm) });
    if (length <= 0)
        return false;

    const bool stereo = reader.numChannels >= 2;
    zone.left.assign(static_cast<std::size_t>(length), 0.0f);
    if (stereo)
        zone.right.assign(static_cast<std::size_t>(length), 0.0f);
    else
        zone.right.clear();

    for (std::int64_t pos = 0; pos < length; pos += kReadChunkFrames) {
        const int n = static_cast<int>(std::min<std::int64_t>(kReadChunkFrames, length - pos));
        float* dest[2] = { zone.left.data() + pos, stereo ? zone.right.data() + pos : nullptr };
        if (!opened.reader->read(dest, stereo ? 2 : 1, pos, n))
            return false;
    }
    zone.sampleRate = rate;

    const juce::StringPairArray& meta = reader.metadataValues;
    if (meta.containsKey("MidiUnityNote")) {
        // Outside 0..127 a root would put the zone off the keyboard: clamped.
        zone.rootNote = std::clamp(meta.getValue("MidiUnityNote", "60").getIntValue(), 0, 127);
    } else {
        zone.rootNote = SampleImport::rootFromName(file.getFileNameWithoutExtension());
    }
    readLoop(meta, length, zone);

    // Non-finite samples (float files can hold them) would poison the peak and every voice
    // that plays the zone: they become silence before normalising.
    float peak = 0.0f;
    for (std::vector<float>* channel : { &zone.left, &zone.right })
        for (float& s : *channel) {
            if (!std::isfinite(s))
                s = 0.0f;
            peak = std::max(peak, std::abs(s));
        }
    if (peak > 0.000001f) {
        const float gain = kImportPeak / peak;
        for (std::vector<float>* channel : { &zone.left, &zone.right })
            for (float& s : *channel)
                s *= gain;
    }
    return true;
}

std::string userSourceId(const juce::File& file)
{
    return kUserSourcePrefix + file.getFullPathName().toStdString();
}

std::vector<juce::juce_wchar> upperCaseChars(const juce::String& text)
{
    std::vector<juce::juce_wchar> chars;
    const juce::String upper = text.toUpperCase();
    for (auto p = upper.getCharPointer(); !p.isEmpty();)
        chars.push_back(p.getAndAdvance());
    return chars;
}

} // namespace

int SampleImport::rootFromName(const juce::String& name)
{
    const std::vector<juce::juce_wchar> chars = upperCaseChars(name);
    if (const int root = noteNameRoot(chars); root >= 0)
        return root;
    if (const int root = numberRoot(chars); root >= 0)
        return root;
    return 60;
}

bool SampleImport::loadZone(const juce::File& file, dsp::SampleZone& zone)
{
    // A FIFO would hold the reader until some writer came; a device never ends.
    if (!isRegularFile(file))
        return false;
    try {
        return readZone(file, zone);
    } catch (const std::bad_alloc&) {
        // A file too long for the memory left: refused like an unreadable one.
        zone.left = {};
        zone.right = {};
        return false;
    }
}

int SampleImport::importAudioFile(dsp::SoundSourceLibrary& library, const juce::File& file)
{
    const std::string id = userSourceId(file);
    if (const int existing = library.findIndexById(id); existing >= 0)
        return existing;  // imported before: not read again

    dsp::SampleZone zone;
    if (!loadZone(file, zone))
        return -1;
    auto source = std::make_unique<dsp::SoundSource>();
    source->id = id;
    source->name = file.getFileNameWithoutExtension().toStdString();
    source->category = "User";
    source->user = true;
    source->pitched = true;
    source->zones.push_back(std::move(zone));
    return library.addUserSource(std::move(source));
}

int SampleImport::importMultisampleFolder(dsp::SoundSourceLibrary& library, const juce::File& folder)
{
    if (!folder.isDirectory())
        return -1;
    const std::string id = userSourceId(folder);
    if (const int existing = library.findIndexById(id); existing >= 0)
        return existing;

    FolderScan scan;
    scan.add(folder, kMultisamplePattern, false);
    juce::Array<juce::File> files = std::move(scan.files);
    // Directory order differs between file systems; name order makes equal roots repeatable.
    std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
        return a.getFullPathName() < b.getFullPathName();
    });

    std::vector<dsp::SampleZone> zones;
    for (const juce::File& file : files) {
        dsp::SampleZone zone;
        if (loadZone(file, zone))
            zones.push_back(std::move(zone));
    }
    if (zones.empty())
        return -1;

    std::stable_sort(zones.begin(), zones.end(),
                     [](const dsp::SampleZone& a, const dsp::SampleZone& b) { return a.rootNote < b.rootNote; });
    // Each zone reaches up to the midpoint between its root and the next zone's.
    zones.front().loKey = 0;
    zones.back().hiKey = 127;
    for (std::size_t k = 0; k + 1 < zones.size(); ++k) {
        const int mid = (zones[k].rootNote + zones[k + 1].rootNote) / 2;
        zones[k].hiKey = mid;
        zones[k + 1].loKey = std::min(mid + 1, 127);
    }

    auto source = std::make_unique<dsp::SoundSource>();
    source->id = id;
    source->name = folder.getFileName().toStdString();
    source->category = "User";
    source->user = true;
    source->pitched = true;
    source->zones = std::move(zones);
    return library.addUserSource(std::move(source));
}

} // namespace orrery
