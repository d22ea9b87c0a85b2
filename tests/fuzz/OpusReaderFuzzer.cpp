// The Opus reader: the input as an Ogg Opus stream, read as the framework reads a format (in
// pieces, with a jump back and one past the end) and as the import decodes it (front to back).
// Nothing may read outside its buffers, and every sample read is finite.
//
// Seeds: with ORRERY_SEED_DIR set, a mono and a stereo file are written there before fuzzing
// starts; pass the same folder as the corpus.
#include "engine/audio/ImportDecoder.h"
#include "engine/audio/OpusAudioFormat.h"

#include "tests/engine/audio/AudioFileKit.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// A claimed length is not trusted here either: the reads stop well before a long one.
constexpr int kMaxFrames = 48000 * 4;
constexpr int kPiece = 997;

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void checkFinite(const juce::AudioBuffer<float>& b, int frames)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < frames; ++i)
            check(std::isfinite(b.getSample(c, i)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("ORRERY_SEED_DIR")) {
        const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(seeds);
        folder.createDirectory();
        orrery::test::writeOpus(folder.getChildFile("mono.opus"), orrery::test::tone(48000.0, 1, 2400));
        orrery::test::writeOpus(folder.getChildFile("stereo.opus"), orrery::test::tone(48000.0, 2, 4800));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orrery::OpusAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(new juce::MemoryInputStream(data, size, false), true));
    if (reader != nullptr) {
        check(reader->numChannels >= 1);
        const int frames = static_cast<int>(std::min<juce::int64>(reader->lengthInSamples, kMaxFrames));
        juce::AudioBuffer<float> buffer(2, kPiece);
        for (int pos = 0; pos < frames; pos += kPiece) {
            reader->read(&buffer, 0, kPiece, pos, true, true);
            checkFinite(buffer, kPiece);
        }
        reader->read(&buffer, 0, kPiece, frames / 2, true, true);  // a jump back
        checkFinite(buffer, kPiece);
        reader->read(&buffer, 0, kPiece, reader->lengthInSamples, true, true);  // past the end
        checkFinite(buffer, kPiece);
    }

    if (auto decoder = orrery::openOpusDecoder(std::make_unique<juce::MemoryInputStream>(data, size, false))) {
        std::vector<float> left(kPiece), right(kPiece);
        for (int total = 0; total < kMaxFrames;) {
            const int n = decoder->decode(left.data(), right.data(), kPiece);
            check(n >= 0 && n <= kPiece);
            if (n == 0)
                break;
            for (int i = 0; i < n; ++i)
                check(std::isfinite(left[static_cast<std::size_t>(i)]) && std::isfinite(right[static_cast<std::size_t>(i)]));
            total += n;
        }
    }
    return 0;
}
