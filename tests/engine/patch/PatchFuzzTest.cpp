// Mutated patch, multi and state files: whatever a damaged or hostile file holds, reading it
// neither crashes nor leaves a value that is not a number. Short here; set
// ORRERY_FUZZ_ITERATIONS for a longer run (best under the address sanitizer).
#include "engine/patch/MultiFile.h"
#include "engine/processor/OrreryProcessor.h"
#include "engine/patch/PatchIO.h"
#include "tests/engine/patch/PatchTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

namespace orrery {
namespace {

using namespace test;

// Text that is not a number reads as 0 through atoi, so the floor of 1 keeps a mistyped setting
// from making the tests pass without one mutation run.
int iterations()
{
    if (const char* env = std::getenv("ORRERY_FUZZ_ITERATIONS"))
        return std::max(1, std::atoi(env));
    return 40;
}

// Several entries are left open on purpose: put into the middle of a document, an attribute
// without its closing quote takes in the text after it up to the next quote.
const char* const kTokens[] = {
    "<", ">", "/>", "</", "\"", "'", "=", "&", "&amp;", "&#0;", "&#xFFFFFF;", "nan", "-inf", "1e400", "-1",
    "99999999999", "0x7f", "<V i=\"LA.Level\" v=\"", "<Part index=\"", "<OrreryPatch>", "<Values>",
    "<Source layer=\"0\" zone=\"", "<!DOCTYPE a [<!ENTITY e \"&e;\">]>", "<![CDATA[", "<!--", "\xff\xfe",
    "\xc3", "Type\" s=\"", "s=\"none\"", "n=\"-5\"", "<Map cc=\"", "<Slot index=\"",
};

// One to eight edits: flipped bytes, inserted tokens, cut or repeated stretches.
std::string mutate(const std::string& seed, std::mt19937& rng)
{
    // The emptiness check guards the modulo below, since a cut at position 0 leaves nothing to
    // pick a position from.
    std::string s = seed;
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits && !s.empty(); ++e) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 5) {
        case 0:
            s[at] = static_cast<char>(rng());
            break;
        case 1:
            s.insert(at, kTokens[rng() % std::size(kTokens)]);
            break;
        case 2:
            // A length of 0 erases nothing, and one past the end stops at the end, so no range
            // check is needed.
            s.erase(at, rng() % 64);
            break;
        case 3:
            // Doubles a stretch in place: "abcd" with position 1 and length 2 becomes "abcbcd".
            // This can repeat attributes or whole elements.
            s.insert(at, s.substr(at, rng() % 256));
            break;
        default:
            s.resize(at);
            break;
        }
    }
    return s;
}

// A failed ASSERT here returns from this helper only; the calling test goes on with its next
// mutation.
void expectFinite(const Multi& m)
{
    for (int i = 0; i < kNumParams; ++i)
        ASSERT_TRUE(std::isfinite(m.params.values[i])) << i;
}

TEST(PatchFuzz, MutatedPatchAndMultiFilesAreReadSafely)
{
    auto multi = std::make_unique<Multi>();
    randomize(*multi, 0, kPatchParamBase, 71);
    randomize(*multi, kModMatrixBase, kFxRackBase, 72);
    // Gives the seeds a user sample id to carry, so mutations can hit source references as well as
    // values.
    multi->setLayerSourceById(0, 0, addUserSource(*multi, "/tmp/patch-fuzz.wav"), 0);
    std::array<PatchData, kNumParts> records;
    const std::string patchSeed = PatchIO::toXml(PatchIO::capture(*multi, 0), *multi)->toString().toStdString();
    const std::string multiSeed = PatchIO::multiToXml(*multi, records)->toString().toStdString();

    juce::TemporaryFile dir;
    dir.getFile().createDirectory();
    const juce::File file = dir.getFile().getChildFile("fuzz.xml");
    // A fixed seed makes the sequence of edits repeat from run to run, so a failing iteration can
    // be reached again.
    std::mt19937 rng(20261213);
    const int n = iterations();
    // The multi and records are not reset between rounds, so each file is read over whatever the
    // earlier ones left.
    for (int k = 0; k < n; ++k) {
        ASSERT_TRUE(file.replaceWithText(mutate(patchSeed, rng)));
        PatchData patch;
        if (PatchIO::loadFromFile(file, *multi, patch))
            PatchIO::apply(*multi, k % kNumParts, patch, SoundLock {});

        ASSERT_TRUE(file.replaceWithText(mutate(multiSeed, rng)));
        PatchIO::ReadReport report;
        const bool loaded = PatchIO::loadMultiFromFile(file, *multi, records, &report);
        // The result and the report must agree: a refused file gives a reason, an accepted one
        // gives none.
        EXPECT_EQ(loaded, report.error.isEmpty());
        expectFinite(*multi);
    }
}

TEST(PatchFuzz, MutatedStateChunksAreRestoredSafely)
{
    auto source = std::make_unique<OrreryProcessor>();
    randomize(source->multi, 0, kPatchParamBase, 73);
    // One bound slot and one mapping put automation and MIDI-learn entries into the chunk to be
    // damaged.
    source->autoParams[4]->boundIndex = 99;
    writeMappings(source->multi, { { 7, 0, 5 } });
    juce::MemoryBlock block;
    source->getStateInformation(block);
    // Built with an explicit size because the binary chunk holds zero bytes, such as its last one.
    const std::string seed(static_cast<const char*>(block.getData()), block.getSize());

    auto target = std::make_unique<OrreryProcessor>();
    std::mt19937 rng(1312);
    const int n = iterations();
    for (int k = 0; k < n; ++k) {
        std::string chunk = mutate(seed, rng);
        // Edits can also strike the chunk's header. Whether it is taken or refused, the checks
        // below must hold.
        target->setStateInformation(chunk.data(), static_cast<int>(chunk.size()));
        expectFinite(target->multi);
        for (const LearnEntry& m : readLearnTable(target->multi)) {
            // A negative cc marks a free entry, whose other fields are not checked.
            if (m.cc >= 0) {
                ASSERT_TRUE(m.param >= 0 && m.param < kNumParams && m.min >= 0.0f && m.max <= 1.0f);
            }
        }
        ASSERT_GE(target->editedPart.load(), 0);
        ASSERT_LT(target->editedPart.load(), kNumParts);
    }
}

} // namespace
} // namespace orrery
