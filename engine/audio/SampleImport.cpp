#include "engine/audio/SampleImport.h"

#include "engine/audio/DescriptorStream.h"
#include "engine/audio/ImportDecoder.h"
#include "engine/patch/FolderScan.h"
#include "engine/patch/OutsideFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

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

// A file opened once, and the format that accepted it: its first decoder, and as many more as
// the import asks for, each reading the same open file from its start.
struct OpenedAudio {
    std::shared_ptr<const OpenDescriptor> file;
    OpenImportDecoder open = nullptr;
    std::unique_ptr<ImportDecoder> decoder;

    std::unique_ptr<ImportDecoder> reopen() const { return open(std::make_unique<DescriptorStream>(file)); }
};

// The file is opened once, without waiting and checked again once open (a FIFO put in its place
// after the path was looked at is refused, never waited on); each format reads that open file.
OpenedAudio openAudio(const juce::File& file)
{
    OutsideRead why = OutsideRead::ok;
    const int fd = openOutsideFile(file, why);
    if (fd < 0)
        return {};
    OpenedAudio opened;
    opened.file = std::make_shared<const OpenDescriptor>(fd);
    for (const ImportFormat& format : kImportFormats) {
        if (!file.hasFileExtension(format.extensions))
            continue;
        opened.open = format.open;
        if ((opened.decoder = opened.reopen()) != nullptr)
            return opened;
    }
    return {};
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

// The frames a decoder gives, up to `limit`, decoded into scratch room and counted.
std::int64_t countFrames(ImportDecoder& decoder, std::int64_t limit)
{
    std::vector<float> scratch(kReadChunkFrames);
    std::int64_t count = 0;
    while (count < limit) {
        const int want = static_cast<int>(std::min<std::int64_t>(kReadChunkFrames, limit - count));
        const int got = decoder.decode(scratch.data(), nullptr, want);
        if (got <= 0)
            break;
        count += std::min(got, want);
    }
    return count;
}

// A channel of `frames` samples, its room made once. A long recording's room is asked to be
// backed by huge pages where the system offers them: its first touch then costs a few hundred
// page faults rather than tens of thousands (most of the time a long import takes).
std::vector<float> channelOf(std::size_t frames)
{
    std::vector<float> channel;
    channel.reserve(frames);
#ifdef __linux__
    constexpr std::uintptr_t kHugePage = 2 << 20;
    const auto from = (reinterpret_cast<std::uintptr_t>(channel.data()) + kHugePage - 1) & ~(kHugePage - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(channel.data() + frames)) & ~(kHugePage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
    channel.resize(frames);
    return channel;
}

// Decodes up to `frames` frames into channels made that long at once. Should the decoder give
// fewer (the file changed since it was counted), the channels are cut to what it gave. The frames
// decoded.
std::int64_t decodeInto(ImportDecoder& decoder, std::int64_t frames, bool stereo, dsp::SampleZone& zone)
{
    zone.left = channelOf(static_cast<std::size_t>(frames));
    zone.right = stereo ? channelOf(static_cast<std::size_t>(frames)) : std::vector<float> {};
    std::int64_t length = 0;
    while (length < frames) {
        const int want = static_cast<int>(std::min<std::int64_t>(kReadChunkFrames, frames - length));
        const int got = decoder.decode(zone.left.data() + length, stereo ? zone.right.data() + length : nullptr, want);
        if (got <= 0)
            break;
        length += std::min(got, want);
    }
    if (length < frames) {
        for (std::vector<float>* channel : { &zone.left, &zone.right })
            if (!channel->empty()) {
                channel->resize(static_cast<std::size_t>(length));
                channel->shrink_to_fit();
            }
    }
    return length;
}

bool readZone(const juce::File& file, dsp::SampleZone& zone, bool& cut)
{
    OpenedAudio opened = openAudio(file);
    if (opened.decoder == nullptr)
        return false;

    const double rate = opened.decoder->sampleRate;
    const int channels = opened.decoder->numChannels;
    if (!(rate >= kMinImportRate && rate <= kMaxImportRate))
        return false;  // also refuses a rate that is not a number
    if (channels < 1 || channels > kMaxImportChannels)
        return false;
    // Counts are never negative: a decoder that gave one would be refused here, not cast.
    if (opened.decoder->claimedFrames < 0 || opened.decoder->framesPresent < 0)
        return false;

    // The audio read is at most 600 s, and at most what the file claims: a file whose audio
    // runs on past its claimed length is cut there. Of that, a file keeps at most
    // kMaxImportFrames. The room for the frames kept is made once, so the import holds what it
    // keeps and a margin of scratch: uncompressed files say in their bytes how many frames they
    // hold; other formats are decoded twice, first to count the frames (into scratch), then into
    // room made for that many.
    std::int64_t limit = static_cast<std::int64_t>(rate * kMaxImportSeconds);
    if (opened.decoder->claimedFrames > 0)
        limit = std::min(limit, opened.decoder->claimedFrames);
    const std::int64_t present = opened.decoder->framesPresent > 0
                                     ? std::min(opened.decoder->framesPresent, limit)
                                     : countFrames(*opened.decoder, std::min(limit, kMaxImportFrames + 1));
    cut = present > kMaxImportFrames;
    const std::int64_t kept = std::min(present, kMaxImportFrames);
    const juce::StringPairArray meta = opened.decoder->metadata;
    if (opened.decoder->framesPresent <= 0 && kept > 0) {
        opened.decoder.reset();  // before the next one decodes: one decoder's room at a time
        opened.decoder = opened.reopen();
        if (opened.decoder == nullptr || opened.decoder->sampleRate != rate || opened.decoder->numChannels != channels)
            return false;  // the file changed between the two readings
    }
    const std::int64_t length = kept > 0 ? decodeInto(*opened.decoder, kept, channels >= 2, zone) : 0;
    if (length <= 0)
        return false;
    zone.sampleRate = rate;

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

juce::String ImportReport::cutNote() const
{
    if (filesCut <= 0)
        return {};
    const auto seconds = [](double s) { return juce::String(static_cast<int>(std::floor(s))); };
    const juce::String kept = shortestCutSeconds < longestCutSeconds
                                  ? seconds(shortestCutSeconds) + "-" + seconds(longestCutSeconds)
                                  : seconds(longestCutSeconds);
    if (filesRead <= 1)
        return "cut to its first " + kept + " s";
    if (filesCut == 1)
        return "1 file cut to its first " + kept + " s";
    return juce::String(filesCut) + " files cut to their first " + kept + " s";
}

bool SampleImport::loadZone(const juce::File& file, dsp::SampleZone& zone, ImportReport* report)
{
    bool cut = false;
    try {
        if (!readZone(file, zone, cut))
            return false;
    } catch (const std::bad_alloc&) {
        // A file too long for the memory left: refused like an unreadable one.
        zone.left = {};
        zone.right = {};
        return false;
    }
    if (report != nullptr) {
        ++report->filesRead;
        if (cut) {
            const double seconds = static_cast<double>(zone.left.size()) / zone.sampleRate;
            report->shortestCutSeconds = report->filesCut == 0 ? seconds : std::min(report->shortestCutSeconds, seconds);
            report->longestCutSeconds = std::max(report->longestCutSeconds, seconds);
            ++report->filesCut;
        }
    }
    return true;
}

int SampleImport::importAudioFile(dsp::SoundSourceLibrary& library, const juce::File& file, ImportReport* report)
{
    const std::string id = userSourceId(file);
    if (const int existing = library.findIndexById(id); existing >= 0)
        return existing;  // imported before: not read again

    dsp::SampleZone zone;
    if (!loadZone(file, zone, report))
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

int SampleImport::importMultisampleFolder(dsp::SoundSourceLibrary& library, const juce::File& folder,
                                          ImportReport* report)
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
        if (loadZone(file, zone, report))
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
