#pragma once
// Shared by the import tests: known signals written as audio files of every format the import
// reads, into a temporary folder the fixture removes. WAV, AIFF, FLAC and Ogg Vorbis come from
// the framework's writers; Opus is packed by hand from libopus packets into Ogg pages; MP3
// comes from LAME.
#include "tests/support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <lame/lame.h>
#include <ogg/ogg.h>
#include <opus.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace orrery::test {

struct Signal {
    double rate = 48000.0;
    std::vector<std::vector<float>> channels;

    int numChannels() const { return static_cast<int>(channels.size()); }
    int numFrames() const { return channels.empty() ? 0 : static_cast<int>(channels[0].size()); }
};

// Channel c is a sine of `hz` with amplitude 0.5 / (c + 1), each channel a quarter cycle later.
inline Signal tone(double rate, int numChannels, int frames, double hz = 441.0)
{
    Signal s;
    s.rate = rate;
    s.channels.assign(static_cast<std::size_t>(numChannels), std::vector<float>(static_cast<std::size_t>(frames)));
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < frames; ++i)
            s.channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = static_cast<float>(
                0.5 / (c + 1) * std::sin(2.0 * std::numbers::pi * (hz * i / rate + 0.25 * c)));
    return s;
}

// Writes with one of the framework's formats; false when the format refuses the settings.
inline bool writeWithFormat(juce::AudioFormat& format, const juce::File& file, const Signal& s, int bits,
                            const juce::StringPairArray& metadata = {}, int quality = 0)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (stream->failedToOpen())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
        stream.get(), s.rate, static_cast<unsigned int>(s.numChannels()), bits, metadata, quality));
    if (writer == nullptr)
        return false;  // the stream is still ours and goes with `stream`
    stream.release();  // the writer owns it now
    std::vector<const float*> pointers;
    for (const std::vector<float>& ch : s.channels)
        pointers.push_back(ch.data());
    return writer->writeFromFloatArrays(pointers.data(), s.numChannels(), s.numFrames());
}

// Sampler metadata as the framework's WAV writer takes it: a root key and one forward loop whose
// end is its last sample.
inline juce::StringPairArray wavSamplerLoop(int root, int start, int end)
{
    juce::StringPairArray m;
    m.set("MidiUnityNote", juce::String(root));
    m.set("NumSampleLoops", "1");
    m.set("Loop0Type", "0");
    m.set("Loop0Start", juce::String(start));
    m.set("Loop0End", juce::String(end));
    return m;
}

// An AIFF sustain loop (forward) between two markers, as the framework's AIFF writer takes it:
// the end marker is listed first, so that a reader must match them by their ids.
inline juce::StringPairArray aiffSustainLoop(int root, int startId, int start, int endId, int end)
{
    juce::StringPairArray m;
    m.set("MidiUnityNote", juce::String(root));
    m.set("Loop0Type", "1");
    m.set("Loop0StartIdentifier", juce::String(startId));
    m.set("Loop0EndIdentifier", juce::String(endId));
    m.set("NumCuePoints", "2");
    m.set("Cue0Identifier", juce::String(endId));
    m.set("Cue0Offset", juce::String(end));
    m.set("Cue1Identifier", juce::String(startId));
    m.set("Cue1Offset", juce::String(start));
    return m;
}

inline bool writeWav(const juce::File& file, const Signal& s, int bits = 24, const juce::StringPairArray& metadata = {})
{
    juce::WavAudioFormat format;
    return writeWithFormat(format, file, s, bits, metadata);
}

// An Ogg Opus file at 48 kHz (the only rate Opus decodes to), 20 ms packets, exact length
// through the pre-skip and the final granule position.
inline bool writeOpus(const juce::File& file, const Signal& s)
{
    const int channels = s.numChannels();
    int error = 0;
    OpusEncoder* encoder = opus_encoder_create(48000, channels, OPUS_APPLICATION_AUDIO, &error);
    if (encoder == nullptr || error != OPUS_OK)
        return false;
    opus_encoder_ctl(encoder, OPUS_SET_BITRATE(96000 * channels));
    opus_int32 lookahead = 0;
    opus_encoder_ctl(encoder, OPUS_GET_LOOKAHEAD(&lookahead));

    ogg_stream_state os;
    ogg_stream_init(&os, 0x5eed);
    juce::MemoryOutputStream out;
    const auto flush = [&](bool force) {
        ogg_page page;
        while (force ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            out.write(page.header, static_cast<std::size_t>(page.header_len));
            out.write(page.body, static_cast<std::size_t>(page.body_len));
        }
    };
    const auto packet = [&](unsigned char* data, long bytes, bool bos, bool eos, std::int64_t granule,
                            std::int64_t number) {
        ogg_packet p {};
        p.packet = data;
        p.bytes = bytes;
        p.b_o_s = bos ? 1 : 0;
        p.e_o_s = eos ? 1 : 0;
        p.granulepos = granule;
        p.packetno = number;
        ogg_stream_packetin(&os, &p);
    };

    unsigned char head[19] = { 'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, static_cast<unsigned char>(channels),
                               static_cast<unsigned char>(lookahead & 0xFF), static_cast<unsigned char>(lookahead >> 8),
                               0x80, 0xBB, 0, 0,  // 48000 Hz input
                               0, 0, 0 };
    packet(head, sizeof(head), true, false, 0, 0);
    flush(true);
    unsigned char tags[16] = { 'O', 'p', 'u', 's', 'T', 'a', 'g', 's', 0, 0, 0, 0, 0, 0, 0, 0 };
    packet(tags, sizeof(tags), false, false, 0, 1);
    flush(true);

    constexpr int kFrame = 960;
    const std::int64_t total = s.numFrames();
    const std::int64_t needed = total + lookahead;  // the encoder's delay is trimmed on decoding
    std::vector<float> interleaved(static_cast<std::size_t>(kFrame * channels));
    std::vector<unsigned char> encoded(4000);
    std::int64_t number = 2;
    bool ok = true;
    for (std::int64_t pos = 0; pos < needed; pos += kFrame) {
        for (int i = 0; i < kFrame; ++i)
            for (int c = 0; c < channels; ++c) {
                const std::int64_t k = pos + i;
                interleaved[static_cast<std::size_t>(i * channels + c)] =
                    k < total ? s.channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] : 0.0f;
            }
        const int bytes = opus_encode_float(encoder, interleaved.data(), kFrame, encoded.data(),
                                            static_cast<opus_int32>(encoded.size()));
        if (bytes < 0) {
            ok = false;
            break;
        }
        const bool last = pos + kFrame >= needed;
        const std::int64_t granule = last ? needed : pos + kFrame;
        packet(encoded.data(), bytes, false, last, granule, number++);
        flush(false);
    }
    flush(true);
    ogg_stream_clear(&os);
    opus_encoder_destroy(encoder);
    return ok && file.replaceWithData(out.getData(), out.getDataSize());
}

// MP3 (MPEG-1 layer III, 128 kbit/s per stereo pair) without a VBR header frame.
inline bool writeMp3(const juce::File& file, const Signal& s)
{
    const int channels = s.numChannels();
    if (channels < 1 || channels > 2)
        return false;
    lame_t lame = lame_init();
    if (lame == nullptr)
        return false;
    lame_set_in_samplerate(lame, static_cast<int>(s.rate));
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : STEREO);
    lame_set_brate(lame, 128);
    lame_set_bWriteVbrTag(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    const int frames = s.numFrames();
    std::vector<unsigned char> buffer(static_cast<std::size_t>(frames) * 5 / 4 + 7200 + 16384);
    const float* left = s.channels[0].data();
    const float* right = channels > 1 ? s.channels[1].data() : left;
    int bytes = lame_encode_buffer_ieee_float(lame, left, right, frames, buffer.data(), static_cast<int>(buffer.size()));
    bool ok = bytes >= 0;
    if (ok) {
        const int tail = lame_encode_flush(lame, buffer.data() + bytes, static_cast<int>(buffer.size()) - bytes);
        ok = tail >= 0;
        bytes += std::max(tail, 0);
    }
    lame_close(lame);
    return ok && file.replaceWithData(buffer.data(), static_cast<std::size_t>(bytes));
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder()
        : folder(orrery::test::uniqueTempFolder("orrery-test"))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    juce::File file(const juce::String& name) const { return folder.getChildFile(name); }
    juce::File subfolder(const juce::String& name) const
    {
        juce::File f = folder.getChildFile(name);
        f.createDirectory();
        return f;
    }
    const juce::File& root() const { return folder; }

private:
    juce::File folder;
};

} // namespace orrery::test
