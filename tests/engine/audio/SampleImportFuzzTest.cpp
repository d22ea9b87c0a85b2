// Mutated audio files through the import: whatever a damaged header or body claims, the
// import either refuses the file (and changes nothing) or returns a zone that is safe to play.
// Run it under AddressSanitizer for memory faults in the readers. CTest runs a short pass;
// ORRERY_IMPORT_FUZZ_ITERATIONS sets the number of mutations per seed file for a longer one.
#include "engine/audio/SampleImport.h"

#include "dsp/factory/FactoryDef.h"
#include "tests/engine/audio/AudioFileKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orrery {
namespace {

int iterationsPerSeed()
{
    if (const char* env = std::getenv("ORRERY_IMPORT_FUZZ_ITERATIONS"))
        return std::max(1, std::atoi(env));
    return 60;
}

// A uniform generator local to the test, seeded per seed file so every failure repeats.
struct Rng {
    std::uint32_t state;
    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : next() % n; }
};

void mutate(juce::MemoryBlock& bytes, Rng& rng)
{
    const std::size_t size = bytes.getSize();
    if (size == 0)
        return;
    // Headers hold the fields that matter most: half of all positions fall in the first 128 bytes.
    const auto position = [&] { return rng.below(2) == 0 ? rng.below(std::min<std::size_t>(size, 128)) : rng.below(size); };
    switch (rng.below(5)) {
    case 0:  // a few random bytes
        for (std::size_t n = 1 + rng.below(8); n > 0; --n)
            bytes[position()] = static_cast<char>(rng.next());
        break;
    case 1: {  // an extreme 32-bit value, either byte order
        static constexpr std::uint32_t kValues[] = { 0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFu, 0x10000u };
        const std::uint32_t v = rng.below(3) == 0 ? rng.next() : kValues[rng.below(std::size(kValues))];
        const std::size_t at = position();
        const bool big = rng.below(2) == 0;
        for (std::size_t k = 0; k < 4 && at + k < size; ++k)
            bytes[at + k] = static_cast<char>(v >> (8 * (big ? 3 - k : k)));
        break;
    }
    case 2:  // cut short
        bytes.setSize(rng.below(size));
        break;
    case 3: {  // a run of zeros
        const std::size_t at = position();
        const std::size_t n = std::min(size - at, 1 + rng.below(64));
        std::memset(static_cast<char*>(bytes.getData()) + at, 0, n);
        break;
    }
    default: {  // a copied run inserted elsewhere
        const std::size_t from = rng.below(size);
        const std::size_t n = std::min(size - from, 1 + rng.below(256));
        const juce::MemoryBlock run(static_cast<const char*>(bytes.getData()) + from, n);
        bytes.insert(run.getData(), run.getSize(), position());
        break;
    }
    }
}

struct Seed {
    const char* fileName;
    std::function<bool(const juce::File&)> write;
};

std::vector<Seed> seeds()
{
    const juce::StringPairArray smpl = test::wavSamplerLoop(64, 200, 1500);
    const juce::StringPairArray inst = test::aiffSustainLoop(50, 1, 100, 2, 900);
    return {
        { "seed.wav", [=](const juce::File& f) { return test::writeWav(f, test::tone(44100.0, 2, 2000), 16, smpl); } },
        { "seed.wav", [](const juce::File& f) { return test::writeWav(f, test::tone(48000.0, 1, 1500), 32); } },
        { "seed.aiff", [=](const juce::File& f) {
              juce::AiffAudioFormat fmt;
              return test::writeWithFormat(fmt, f, test::tone(44100.0, 2, 1200), 24, inst);
          } },
        { "seed.flac", [](const juce::File& f) {
              juce::FlacAudioFormat fmt;
              return test::writeWithFormat(fmt, f, test::tone(44100.0, 2, 5000), 16);
          } },
        { "seed.ogg", [](const juce::File& f) {
              juce::OggVorbisAudioFormat fmt;
              return test::writeWithFormat(fmt, f, test::tone(44100.0, 2, 4410), 16, {}, 2);
          } },
        { "seed.opus", [](const juce::File& f) { return test::writeOpus(f, test::tone(48000.0, 2, 4800)); } },
        { "seed.mp3", [](const juce::File& f) { return test::writeMp3(f, test::tone(44100.0, 1, 4410)); } },
    };
}

// No format here decodes a 65535-frame block from less than a byte: damaged or not, a file cannot
// give more than this per byte it holds.
constexpr std::int64_t kMaxFramesPerByte = 65536;

// What every zone the import returns must satisfy for the players.
void expectPlayable(const dsp::SampleZone& z, std::int64_t fileBytes)
{
    ASSERT_FALSE(z.left.empty());
    EXPECT_TRUE(z.right.empty() || z.right.size() == z.left.size());
    EXPECT_GE(z.sampleRate, kMinImportRate);
    EXPECT_LE(z.sampleRate, kMaxImportRate);
    const auto length = static_cast<std::int64_t>(z.left.size());
    EXPECT_LE(length, static_cast<std::int64_t>(z.sampleRate * kMaxImportSeconds));
    EXPECT_LE(length, fileBytes * kMaxFramesPerByte);
    EXPECT_GE(z.rootNote, 0);
    EXPECT_LE(z.rootNote, 127);
    if (z.loop) {
        EXPECT_GE(z.loopStart, 0);
        EXPECT_LT(z.loopStart + 16, z.loopEnd);
        EXPECT_LE(z.loopEnd, length);
    } else {
        EXPECT_EQ(z.loopStart, 0);
        EXPECT_EQ(z.loopEnd, 0);
    }
    int bad = 0;
    for (const std::vector<float>* ch : { &z.left, &z.right })
        for (float s : *ch)
            bad += !(std::abs(s) <= kImportPeak + 1e-6f);  // also counts NaN
    EXPECT_EQ(bad, 0);
}

TEST(ImportFuzz, MutatedFilesAreRefusedOrPlayable)
{
    test::TempFolder temp;
    const int iterations = iterationsPerSeed();
    int seedIndex = 0;
    int accepted = 0, refused = 0;
    for (const Seed& seed : seeds()) {
        SCOPED_TRACE(std::string(seed.fileName) + " #" + std::to_string(seedIndex));
        const juce::File original = temp.file("original-" + juce::String(seedIndex) + "-" + seed.fileName);
        ASSERT_TRUE(seed.write(original));
        juce::MemoryBlock pristine;
        ASSERT_TRUE(original.loadFileAsData(pristine));
        Rng rng { 0x9E3779B9u ^ static_cast<std::uint32_t>(seedIndex * 7919 + 1) };
        const juce::String extension = juce::File(seed.fileName).getFileExtension();

        for (int i = 0; i < iterations; ++i) {
            // A library per file: accepted sources live as long as their library.
            auto library = std::make_unique<dsp::SoundSourceLibrary>(std::vector<dsp::detail::FactoryDef> {});
            juce::MemoryBlock bytes = pristine;
            for (std::size_t m = 1 + rng.below(3); m > 0; --m)
                mutate(bytes, rng);
            const juce::File file = temp.file("fuzz-" + juce::String(seedIndex) + "-" + juce::String(i) + extension);
            ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));

            SCOPED_TRACE("iteration " + std::to_string(i));
            const int index = SampleImport::importAudioFile(*library, file);
            if (index < 0) {
                EXPECT_EQ(library->numSources(), 0);
                ++refused;
            } else {
                ASSERT_EQ(library->numSources(), 1);
                const dsp::SoundSource* s = library->getSource(index);
                ASSERT_NE(s, nullptr);
                ASSERT_EQ(s->zones.size(), 1u);
                expectPlayable(s->zones[0], static_cast<std::int64_t>(bytes.getSize()));
                ++accepted;
            }
            file.deleteFile();
            if (::testing::Test::HasFatalFailure())
                return;
        }
        ++seedIndex;
    }
    // Both outcomes occur, or the mutations are not reaching the readers.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace orrery
