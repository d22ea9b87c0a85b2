#pragma once
// The decay times the factory sources are designed with, for the sources whose design gives the
// fundamental a decay time at each root: the struck and plucked keys, the plucked strings, the
// mallets and bells and the timpani. The harness keeps its own copy of each design's numbers
// rather than asking the renderers, so a renderer whose ringing drifts from its design is
// measured against the design and not against itself.
//
// A zone's design is more than one number: a plucked course is a pair of strings (the second
// 0.35 cents sharp, dying in 0.72 of the time), a felt-piano note two or three detuned strings,
// a bell's fundamental a beating pair, an electric piano a chorused carrier under a faster bell.
// Each design lists those lines near the fundamental, so a measurement can read the design the
// same way it reads the render (a beating pair read as one decay looks shorter than its table
// value, on both sides alike).
#include <optional>
#include <string_view>
#include <vector>

namespace orrery::test::factory {

// One designed line near the fundamental: its frequency as a ratio to the measured partial's
// nominal frequency, its starting amplitude and its 60 dB decay time.
struct DesignedLine {
    double ratio = 1.0;
    double amp = 1.0;
    double seconds = 1.0;
};

struct DesignedDecay {
    double tableSeconds = 0.0;     // the design's 60 dB decay of the main line at this root
    double partialRatio = 1.0;     // the measured partial, as a multiple of the root's frequency
    double settleSeconds = 0.05;   // where the free decay begins (after a bow stroke, a thock)
    std::vector<DesignedLine> lines;
};

// The design of the zone at `root` in velocity layer `layer` of source `id`, or none when the
// source's design gives no decay times.
std::optional<DesignedDecay> designedDecay(std::string_view id, int root, int layer);

} // namespace orrery::test::factory
