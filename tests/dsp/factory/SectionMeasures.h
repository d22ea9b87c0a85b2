#pragma once
// The players of a looped section zone (brass, choir), read off the spectrum of its loop: every
// player repeats with the loop, so each sounds its fundamental on a line of its own, 48000 / loop
// length Hz apart, where the rectangular window of the whole loop leaks nothing onto the others.
#include "dsp/sample/SampleZone.h"
#include "tests/dsp/factory/SourceMeasures.h"
#include "tests/dsp/factory/ToneMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace orrery::test::factory {

struct SectionReading {
    struct Line {
        double cents = 0.0;       // above the zone's root note
        double level = 0.0;       // both channels together
        double balanceDb = 0.0;   // left over right
    };
    std::vector<Line> players;   // the strongest lines near the note, one per player, lowest first
    double clearDb = 0.0;        // how far the weakest of them stands above every other line there
    double spreadCents = 0.0;    // the highest player above the lowest
    double centreCents = 0.0;    // their mean, above the root note
};

// The `players` strongest lines of the zone's loop within windowCents of its root note.
inline SectionReading readSection(const dsp::SampleZone& z, int players, double windowCents)
{
    const std::int64_t length = z.loopEnd - z.loopStart;
    const double gridHz = 48000.0 / static_cast<double>(length);
    const double note = 440.0 * std::exp2((z.rootNote - 69) / 12.0);
    std::vector<SectionReading::Line> lines;
    const auto lo = static_cast<std::int64_t>(std::ceil(note * std::exp2(-windowCents / 1200.0) / gridHz));
    const auto hi = static_cast<std::int64_t>(std::floor(note * std::exp2(windowCents / 1200.0) / gridHz));
    for (std::int64_t k = lo; k <= hi; ++k) {
        const double hz = static_cast<double>(k) * gridHz;
        const double l = toneLevel(z.left, z.loopStart, length, hz, false);
        const double r = z.right.empty() ? 0.0 : toneLevel(z.right, z.loopStart, length, hz, false);
        lines.push_back({ 1200.0 * std::log2(hz / note), std::hypot(l, r), 20.0 * std::log10(l / r) });
    }
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.level > b.level; });
    SectionReading reading;
    const auto count = std::min(lines.size(), static_cast<std::size_t>(std::max(players, 0)));
    reading.players.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
    if (count == 0)
        return reading;
    reading.clearDb = count < lines.size() ? 20.0 * std::log10(lines[count - 1].level / lines[count].level) : 1000.0;
    std::sort(reading.players.begin(), reading.players.end(), [](const auto& a, const auto& b) { return a.cents < b.cents; });
    reading.spreadCents = reading.players.back().cents - reading.players.front().cents;
    for (const auto& p : reading.players)
        reading.centreCents += p.cents / static_cast<double>(count);
    return reading;
}

// A section source's zones as the factory renders them, each with its measured spread pinned.
struct PinnedSection {
    struct Zone {
        int root;
        double spreadCents;
    };
    const char* id;
    int players;
    double detuneCents;   // the outermost players' designed detune
    std::vector<Zone> zones;
};

// Reads the listed zones of a section source (its players within detuneCents + 5 of the note)
// and checks what every section keeps: a line of its own for each player, minClearDb above
// anything else near the note; a spread no more than 3 cents beyond the design; the zone's fine
// tune where the players centre; the pinned spread. Returns a reading for each listed zone, in
// order (empty where the zone is missing).
inline std::vector<SectionReading> expectSectionWithinDesign(const PinnedSection& section, double minClearDb)
{
    std::vector<SectionReading> readings;
    const dsp::SoundSource& source = measure::renderedSource(section.id);
    for (const PinnedSection::Zone& expected : section.zones) {
        SCOPED_TRACE(std::string(section.id) + ", root " + std::to_string(expected.root));
        const dsp::SampleZone* z = measure::zoneAtRoot(source, expected.root);
        if (z == nullptr) {
            ADD_FAILURE() << "no zone";
            readings.emplace_back();
            continue;
        }
        const SectionReading r = readSection(*z, section.players, section.detuneCents + 5.0);
        readings.push_back(r);
        if (r.players.size() != static_cast<std::size_t>(section.players)) {
            ADD_FAILURE() << r.players.size() << " lines near the note";
            continue;
        }
        EXPECT_GT(r.clearDb, minClearDb) << "players sharing a line";
        EXPECT_LE(r.spreadCents, 2.0 * section.detuneCents + 3.0);
        EXPECT_NEAR(r.centreCents, z->fineCents, 0.01);
        EXPECT_NEAR(r.spreadCents, expected.spreadCents, 0.005);
    }
    return readings;
}

} // namespace orrery::test::factory
