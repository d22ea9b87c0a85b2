#pragma once
// The contract every factory sound source meets, written once and run over each category's
// table of sources. A category's test file lists its sources, one row each, and instantiates
// the suite over the table:
//
//     const SourceCase kNoiseSources[] = {
//         { .id = "factory:noise/white", .pitch = PitchCheck::skip, .why = "unpitched",
//           .hash = 0x0123456789abcdefull },
//         ...
//     };
//     INSTANTIATE_TEST_SUITE_P(Noise, FactorySource, testing::ValuesIn(kNoiseSources), sourceCaseName);
//
// For each row the suite renders the source through its registered build function, as the
// sound-source library does, and checks:
//   - RendersItsPlannedZones: the zones of its registered plan (roots, key ranges, velocity
//     layers), each at 48 kHz, every sample finite, none silent, each normalised to -1.5 dBFS
//     (or, where the plan matches its zones' loudness or has two layers, at or below it);
//   - RepeatsBitForBit: one and four zone-building threads give the same samples, and the render
//     hashes to the row's pinned value (pinned on this build image: another compiler or maths
//     library may round differently);
//   - SoundsAtItsRoot: per `pitch`, the partial at each zone's root (the root plus the zone's
//     fineCents) within `toleranceCents`, or the strongest partial at `partialRatio` times it;
//   - HasCleanEdges: every zone starts at zero; a looped zone's loop fits, its seam steps no
//     further than the zone's own largest step nearby, and its tail repeats the loop; a one-shot
//     ends at zero.
//
// Pinning: run the suite with ORRERY_FACTORY_HASHES=print to print each source's hash as a row
// field (".hash = 0x...ull") instead of comparing it; paste the values into the table. A row
// with hash 0 fails with its value in the message.
//
// A category joins by: its test file (tests/dsp/factory/Factory<Category>Test.cpp) with the
// table, the instantiation and one expectPlaysInProcessor call (ProcessorPlayback.h), listed
// in tests/dsp/factory/CMakeLists.txt; its sources registered with their zone plan
// (makePlannedDef, or makeDef with the plan); its name taken off the list of categories without
// renderers in FactoryDefsTest.cpp. bench/factory_sources_bench picks it up by itself.
#include "dsp/factory/FactoryDef.h"
#include "dsp/sample/SampleZone.h"
#include "dsp/sample/SoundSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace orrery::test::factory {

enum class PitchCheck {
    harmonic,          // a partial at the root: the fundamental of a harmonic tone
    strongestPartial,  // the strongest partial at partialRatio times the root (bells, metals)
    skip,              // no stable partial to measure (noises, pitched noise); say why
};

struct SourceCase {
    const char* id = "";                     // "factory:" + short id
    PitchCheck pitch = PitchCheck::harmonic;
    double partialRatio = 1.0;               // strongestPartial: its frequency over the root's
    double toleranceCents = 5.0;
    const char* why = "";                    // the reason for a skip or an unusual check
    std::uint64_t hash = 0;                  // the render pinned on this build image
};

// Test output names a row by its id.
void PrintTo(const SourceCase& c, std::ostream* os);

// "atmos_silk_pad" for "factory:atmos/silk_pad": the suite's per-row test names.
std::string sourceCaseName(const testing::TestParamInfo<SourceCase>& info);

// The registry entry of an id, or null.
const dsp::detail::FactoryDef* findFactoryDef(std::string_view id);

// Renders a source through its registered build function as if the hardware reported
// `hardwareThreads` threads (1: every zone on this thread; 5: this thread and three workers).
dsp::SoundSource renderFactorySource(std::string_view id, unsigned hardwareThreads);

// FNV-1a over every zone's layout fields and sample bits.
std::uint64_t sourceHash(const dsp::SoundSource& source);

// The frequency measured at a zone's expected partial: `cents` off the expected frequency, and
// `contrastDb`, how far the measured band stands above its neighbourhood (a partial that is not
// there reads a contrast near 0 dB).
struct PartialMeasure {
    double cents = 0.0;
    double contrastDb = 0.0;
};

// The partial near expectedHz: for a looped zone the power-weighted centre of the loop's line
// spectrum within 50 cents (a unison ensemble reads its centre), for a one-shot the peak of a
// Hann-windowed stretch after its loudest point.
PartialMeasure measurePartialNear(const dsp::SampleZone& zone, double expectedHz);

// The strongest partial between 20 Hz and 20 kHz, in cents above expectedHz.
double strongestPartialCents(const dsp::SampleZone& zone, double expectedHz);

// The step from the last sample of a loop back to its first, and the largest step within 1024
// samples of either end.
struct SeamSteps {
    double seam = 0.0;
    double nearby = 0.0;
};
SeamSteps loopSeamSteps(const std::vector<float>& x, std::int64_t loopStart, std::int64_t loopEnd);

class FactorySource : public testing::TestWithParam<SourceCase> {
protected:
    // The source rendered once per process with four zone threads, shared by the checks.
    const dsp::SoundSource& rendered();
};

} // namespace orrery::test::factory
