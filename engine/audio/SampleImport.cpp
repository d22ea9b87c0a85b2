#include "engine/audio/SampleImport.h"

#include "engine/audio/DescriptorStream.h"
#include "engine/audio/ImportDecoder.h"
#include "engine/patch/FolderScan.h"
#include "engine/patch/OutsideFile.h"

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

// The formats, in the order they are offered a file; the first that claims the file by its
// extension and opens it wins. Core Audio formats would follow Opus on platforms that have the
// system's audio-file service; there is none here.
struct ImportFormat {
    const char* extensions;
    OpenImportDecoder open;
};

constexpr ImportFormat kImportFormats[] = {
    { .extensions = ".wav;.bwf", .open = &openWavDecoder },
    { .extensions = ".aiff;.aif", .open = &openAiffDecoder },
    { .extensions = ".flac", .open = &openFlacDecoder },
    { .extensions = ".ogg", .open = &openVorbisDecoder },
    { .extensions = ".opus", .open = &openOpusDecoder },
    { .extensions = ".mp3", .open = &openMp3Decoder },
};

// The file is opened once, without waiting and checked again once open (a FIFO put in its place
// after the path was looked at is refused, never waited on); each format reads that open file.
std::unique_ptr<ImportDecoder> openDecoder(const juce::File& file)
{
    OutsideRead why = OutsideRead::ok;
    const int fd = openOutsideFile(file, why);
    if (fd < 0)
        return nullptr;
    const auto opened = std::make_shared<const OpenDescriptor>(fd);
    for (const ImportFormat& format : kImportFormats) {
        if (!file.hasFileExtension(format.extensions))
            continue;
        if (std::unique_ptr<ImportDecoder> decoder = format.open(std::make_unique<DescriptorStream>(opened)))
            return decoder;
    }
    return nullptr;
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

// Decodes into the channels as the audio comes, up to `limit` frames: memory follows what the
// file really holds, never what it claims. The frames decoded.
std::int64_t decodeInto(ImportDecoder& decoder, std::int64_t limit, bool stereo, dsp::SampleZone& zone)
{
    zone.left.clear();
    zone.right.clear();
    // Room for what the bytes hold; past that the channels grow as frames arrive.
    const auto present = static_cast<std::size_t>(std::clamp<std::int64_t>(decoder.framesPresent, 0, limit));
    zone.left.reserve(present);
    if (stereo)
        zone.right.reserve(present);
    std::int64_t length = 0;
    while (length < limit) {
        const int want = static_cast<int>(std::min<std::int64_t>(kReadChunkFrames, limit - length));
        const auto end = static_cast<std::size_t>(length + want);
        zone.left.resize(end);
        if (stereo)
            zone.right.resize(end);
        const int got = decoder.decode(zone.left.data() + length, stereo ? zone.right.data() + length : nullptr, want);
        length += std::clamp(got, 0, want);
        if (got <= 0)
            break;
    }
    zone.left.resize(static_cast<std::size_t>(length));
    zone.left.shrink_to_fit();
    if (stereo) {
        zone.right.resize(static_cast<std::size_t>(length));
        zone.right.shrink_to_fit();
    }
    return length;
}

bool readZone(const juce::File& file, dsp::SampleZone& zone)
{
    const std::unique_ptr<ImportDecoder> decoder = openDecoder(file);
    if (decoder == nullptr)
        return false;

    const double rate = decoder->sampleRate;
    if (!(rate >= kMinImportRate && rate <= kMaxImportRate))
        return false;  // also refuses a rate that is not a number
    if (decoder->numChannels < 1 || decoder->numChannels > kMaxImportChannels)
        return false;

    // The claimed length only bounds the read: a file whose audio runs on past it is cut there.
    std::int64_t limit = static_cast<std::int64_t>(rate * kMaxImportSeconds);
    if (decoder->claimedFrames > 0)
        limit = std::min(limit, decoder->claimedFrames);
    const bool stereo = decoder->numChannels >= 2;
    const std::int64_t length = decodeInto(*decoder, limit, stereo, zone);
    if (length <= 0)
        return false;
    zone.sampleRate = rate;

    const juce::StringPairArray& meta = decoder->metadata;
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
