// Sample import, every format: the input is written to a file under each extension the import
// reads in turn, and imported as a user's file is. Whatever the bytes, the import refuses them or
// gives a zone a layer can play.
//
// Seeds: with ORRERY_SEED_DIR set, one small file of each format (with sampler metadata where
// the format has it) is written there before fuzzing starts; pass the same folder as the corpus.
#include "engine/audio/SampleImport.h"

#include "tests/engine/audio/AudioFileKit.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr const char* kExtensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".opus", ".mp3" };

juce::File& scratch()
{
    static juce::File folder = [] {
        juce::File f = orrery::test::uniqueTempFolder("orrery-import-fuzz");
        f.createDirectory();
        return f;
    }();
    return folder;
}

void writeSeeds(const juce::File& folder)
{
    using namespace orrery::test;
    folder.createDirectory();
    const juce::StringPairArray smpl = wavSamplerLoop(50, 100, 900);
    const juce::StringPairArray inst = aiffSustainLoop(50, 1, 100, 2, 900);
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    writeWav(folder.getChildFile("seed.wav"), tone(44100.0, 2, 1000), 16, smpl);
    writeWav(folder.getChildFile("seed-float.wav"), tone(48000.0, 1, 800), 32);
    writeWithFormat(aiff, folder.getChildFile("seed.aiff"), tone(44100.0, 2, 1000), 24, inst);
    writeWithFormat(flac, folder.getChildFile("seed.flac"), tone(44100.0, 2, 3000), 16);
    writeWithFormat(ogg, folder.getChildFile("seed.ogg"), tone(44100.0, 2, 3000), 16, {}, 2);
    writeOpus(folder.getChildFile("seed.opus"), tone(48000.0, 2, 2400));
    writeMp3(folder.getChildFile("seed.mp3"), tone(44100.0, 1, 2400));
}

// What the players rely on; a zone that breaks it stops the run.
void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void checkPlayable(const orrery::dsp::SampleZone& z)
{
    const auto length = static_cast<std::int64_t>(z.left.size());
    check(length > 0);
    check(z.right.empty() || z.right.size() == z.left.size());
    check(z.sampleRate >= orrery::kMinImportRate && z.sampleRate <= orrery::kMaxImportRate);
    check(length <= static_cast<std::int64_t>(z.sampleRate * orrery::kMaxImportSeconds));
    check(z.rootNote >= 0 && z.rootNote <= 127);
    check(z.loop ? z.loopStart >= 0 && z.loopStart + 16 < z.loopEnd && z.loopEnd <= length
                 : z.loopStart == 0 && z.loopEnd == 0);
    for (const std::vector<float>* ch : { &z.left, &z.right })
        for (const float s : *ch)
            check(std::abs(s) <= orrery::kImportPeak + 1e-6f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("ORRERY_SEED_DIR"))
        writeSeeds(juce::File::getCurrentWorkingDirectory().getChildFile(seeds));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const char* extension : kExtensions) {
        const juce::File file = scratch().getChildFile(juce::String("input") + extension);
        if (!file.replaceWithData(data, size))
            continue;
        orrery::dsp::SampleZone zone;
        if (orrery::SampleImport::loadZone(file, zone))
            checkPlayable(zone);
        file.deleteFile();
    }
    return 0;
}
