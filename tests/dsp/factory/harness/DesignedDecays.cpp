#include "tests/dsp/factory/harness/DesignedDecays.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace orrery::test::factory {

namespace {

double noteHz(int root) { return 440.0 * std::exp2((root - 69) / 12.0); }
double centsRatio(double cents) { return std::exp2(cents / 1200.0); }

// The place of `root` between lo and hi, clamped to 0 .. 1.
double keyPos(int root, int lo, int hi)
{
    return std::clamp(static_cast<double>(root - lo) / std::max(hi - lo, 1), 0.0, 1.0);
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

using Design = std::function<DesignedDecay(int root, int layer)>;

// ---- plucked strings ---------------------------------------------------------------------------

// A plucked source's strings: per course a pair, the second pairDetune cents sharp with 0.72 of
// the decay, mixed 70/30; the courses spread evenly over +-spread cents; an ensemble's players
// each play that, panned from left to right (a mono reading hears them at (cos + sin) / 2).
struct PluckedRow {
    const char* id;
    int lowRoot, highRoot;
    double decayLow, decayHigh;
    int courses = 1;
    double courseSpread = 0.0;
    int players = 1;
    double settleSeconds = 0.05;   // a bow stroke lasts 0.32 s
};

constexpr double kPairDetuneCents = 0.35;
constexpr double kPairMix = 0.3;
constexpr double kPairDecay = 0.72;

const PluckedRow kPlucked[] = {
    { .id = "plucked/nylon", .lowRoot = 40, .highRoot = 88, .decayLow = 4.5, .decayHigh = 1.6 },
    { .id = "plucked/steel", .lowRoot = 40, .highRoot = 88, .decayLow = 7.0, .decayHigh = 2.5 },
    { .id = "plucked/harp", .lowRoot = 31, .highRoot = 96, .decayLow = 7.0, .decayHigh = 1.8 },
    { .id = "plucked/koto", .lowRoot = 43, .highRoot = 91, .decayLow = 3.5, .decayHigh = 1.4 },
    { .id = "plucked/sitar", .lowRoot = 40, .highRoot = 84, .decayLow = 4.5, .decayHigh = 2.0 },
    { .id = "plucked/lyre_harp", .lowRoot = 45, .highRoot = 93, .decayLow = 3.5, .decayHigh = 1.5 },
    { .id = "plucked/pizzicato", .lowRoot = 36, .highRoot = 96, .decayLow = 1.2, .decayHigh = 0.5, .players = 3 },
    { .id = "plucked/nyckelharpa", .lowRoot = 48, .highRoot = 86, .decayLow = 2.5, .decayHigh = 1.4,
      .settleSeconds = 0.35 },
    { .id = "plucked/banjo", .lowRoot = 48, .highRoot = 86, .decayLow = 1.6, .decayHigh = 0.8 },
    { .id = "plucked/dulcimer", .lowRoot = 48, .highRoot = 93, .decayLow = 6.0, .decayHigh = 2.4, .courses = 3,
      .courseSpread = 2.0 },
    { .id = "plucked/oud", .lowRoot = 40, .highRoot = 79, .decayLow = 2.8, .decayHigh = 1.3, .courses = 2,
      .courseSpread = 1.2 },
    { .id = "plucked/muted_guitar", .lowRoot = 40, .highRoot = 76, .decayLow = 0.35, .decayHigh = 0.2 },
    { .id = "plucked/mandolin", .lowRoot = 55, .highRoot = 91, .decayLow = 1.8, .decayHigh = 0.9, .courses = 2,
      .courseSpread = 3.0 },
    { .id = "plucked/clean_electric", .lowRoot = 40, .highRoot = 88, .decayLow = 6.0, .decayHigh = 2.5 },
    { .id = "plucked/finger_bass", .lowRoot = 28, .highRoot = 60, .decayLow = 3.0, .decayHigh = 2.0 },
    { .id = "plucked/zither", .lowRoot = 43, .highRoot = 91, .decayLow = 6.0, .decayHigh = 2.4, .courses = 2,
      .courseSpread = 1.5 },
};

DesignedDecay plucked(const PluckedRow& row, int root)
{
    DesignedDecay d;
    d.tableSeconds = lerp(row.decayLow, row.decayHigh, keyPos(root, row.lowRoot, row.highRoot));
    d.settleSeconds = row.settleSeconds;
    for (int p = 0; p < row.players; ++p) {
        const double theta = row.players > 1 ? p / (row.players - 1.0) * std::acos(0.0) : 0.0;
        const double heard = row.players > 1 ? 0.5 * (std::cos(theta) + std::sin(theta)) : 1.0;
        for (int i = 0; i < row.courses; ++i) {
            const double spread = row.courses < 2 ? 0.0 : (2.0 * i / (row.courses - 1) - 1.0) * row.courseSpread;
            d.lines.push_back({ centsRatio(spread), heard * (1.0 - kPairMix) / row.courses, d.tableSeconds });
            d.lines.push_back({ centsRatio(spread + kPairDetuneCents), heard * kPairMix / row.courses,
                                kPairDecay * d.tableSeconds });
        }
    }
    return d;
}

// ---- modal notes -------------------------------------------------------------------------------

// A struck object's measured mode, its decay scaled from scaleLo at rootLo to scaleHi at
// rootHi; a beating mode is two lines beatHz apart, 0.55 and 0.45 of its amplitude, the upper
// one dying in 0.92 of the time.
struct ModalRow {
    const char* id;
    int rootLo, rootHi;
    double scaleLo, scaleHi;
    double ratio = 1.0;        // the measured mode
    double seconds = 1.0;      // its decay before scaling
    double beatHz = 0.0;
};

const ModalRow kModal[] = {
    { .id = "keys/toy_piano", .rootLo = 48, .rootHi = 96, .scaleLo = 1.4, .scaleHi = 0.6 },
    { .id = "keys/piano_harmonics", .rootLo = 36, .rootHi = 96, .scaleLo = 9.0, .scaleHi = 3.0,
      .ratio = 1.000174984690179, .seconds = 0.8333333333333334, .beatHz = 0.55 },
    { .id = "keys/celestaphone", .rootLo = 48, .rootHi = 100, .scaleLo = 4.0, .scaleHi = 1.8, .beatHz = 0.7 },
    { .id = "keys/dulcitone", .rootLo = 40, .rootHi = 96, .scaleLo = 5.5, .scaleHi = 2.0 },
    { .id = "mallet/marimba", .rootLo = 36, .rootHi = 96, .scaleLo = 2.2, .scaleHi = 0.55 },
    { .id = "mallet/vibraphone", .rootLo = 48, .rootHi = 89, .scaleLo = 6.0, .scaleHi = 2.8 },
    { .id = "mallet/glass_marimba", .rootLo = 48, .rootHi = 96, .scaleLo = 3.0, .scaleHi = 1.2 },
    { .id = "mallet/celesta", .rootLo = 60, .rootHi = 108, .scaleLo = 2.6, .scaleHi = 1.0 },
    { .id = "mallet/gamelan", .rootLo = 48, .rootHi = 84, .scaleLo = 5.0, .scaleHi = 2.5, .beatHz = 4.5 },
    // No partial at the note itself: the strongest, the 2.99 mode.
    { .id = "mallet/tubular_bell", .rootLo = 48, .rootHi = 84, .scaleLo = 7.0, .scaleHi = 4.5, .ratio = 2.99,
      .seconds = 0.8 },
    { .id = "mallet/kalimba", .rootLo = 48, .rootHi = 96, .scaleLo = 2.2, .scaleHi = 0.9 },
    { .id = "mallet/singing_bowl", .rootLo = 36, .rootHi = 84, .scaleLo = 9.0, .scaleHi = 6.0, .beatHz = 0.9 },
    { .id = "mallet/xylophone", .rootLo = 53, .rootHi = 108, .scaleLo = 1.0, .scaleHi = 0.3 },
    { .id = "mallet/glockenspiel", .rootLo = 67, .rootHi = 108, .scaleLo = 3.2, .scaleHi = 1.6 },
    { .id = "mallet/crotales", .rootLo = 72, .rootHi = 108, .scaleLo = 6.0, .scaleHi = 3.5, .beatHz = 0.5 },
    { .id = "mallet/steel_pan", .rootLo = 52, .rootHi = 88, .scaleLo = 1.8, .scaleHi = 0.9 },
    { .id = "mallet/handbell", .rootLo = 55, .rootHi = 96, .scaleLo = 6.0, .scaleHi = 3.0, .beatHz = 0.8 },
    { .id = "mallet/music_box", .rootLo = 60, .rootHi = 108, .scaleLo = 2.2, .scaleHi = 1.0 },
    // The main note's fundamental, T = 4.5 - 2.3 c over roots 48 .. 96, beating at 0.45 Hz.
    { .id = "mallet/magic_wand", .rootLo = 48, .rootHi = 96, .scaleLo = 4.5, .scaleHi = 2.2, .beatHz = 0.45 },
    { .id = "perc/timpani", .rootLo = 36, .rootHi = 60, .scaleLo = 3.0, .scaleHi = 3.0, .beatHz = 0.6 },
};

// The lines of one mode of `seconds`, as ratios to the mode's own frequency modeHz.
void addMode(DesignedDecay& d, double modeHz, double amp, double seconds, double beatHz)
{
    if (beatHz > 0.0) {
        d.lines.push_back({ (modeHz - 0.5 * beatHz) / modeHz, 0.55 * amp, seconds });
        d.lines.push_back({ (modeHz + 0.5 * beatHz) / modeHz, 0.45 * amp, 0.92 * seconds });
    } else {
        d.lines.push_back({ 1.0, amp, seconds });
    }
}

DesignedDecay modal(const ModalRow& row, int root)
{
    DesignedDecay d;
    d.tableSeconds = row.seconds * lerp(row.scaleLo, row.scaleHi, keyPos(root, row.rootLo, row.rootHi));
    d.partialRatio = row.ratio;
    addMode(d, row.ratio * noteHz(root), 1.0, d.tableSeconds, row.beatHz);
    return d;
}

// ---- the keys with designs of their own ---------------------------------------------------------

// The FM tine pianos: two chorused carriers (0.62 and 0.38, chorusCents apart) decaying in T,
// under the bell's carrier at the note, (0.4 + 0.6 vel) bellLevel, decaying in 0.45 T.
DesignedDecay tinePiano(int root, double vel, double decayLo, double decayHi, double chorusCents, double bellLevel)
{
    DesignedDecay d;
    d.tableSeconds = lerp(decayLo, decayHi, keyPos(root, 28, 100));
    d.lines = { { 1.0, 0.62, d.tableSeconds },
                { centsRatio(chorusCents), 0.38, d.tableSeconds },
                { 1.0, (0.4 + 0.6 * vel) * bellLevel, 0.45 * d.tableSeconds } };
    return d;
}

DesignedDecay single(double seconds)
{
    DesignedDecay d;
    d.tableSeconds = seconds;
    d.lines = { { 1.0, 1.0, seconds } };
    return d;
}

// Two or three strings per note: -0.9, 0 and +1.1 cents (times 1.5 below root 34, where the
// third is left out), decaying in D, 0.93 D and 0.86 D. The thock lasts 0.12 s.
DesignedDecay feltPiano(int root)
{
    DesignedDecay d;
    d.tableSeconds = 9.0 - 6.8 * keyPos(root, 24, 96);
    d.settleSeconds = 0.12;
    const double unit = root < 34 ? 1.5 : 1.0;
    d.lines = { { centsRatio(-0.9 * unit), 1.0, d.tableSeconds }, { 1.0, 1.0, 0.93 * d.tableSeconds } };
    if (root >= 34)
        d.lines.push_back({ centsRatio(1.1 * unit), 1.0, 0.86 * d.tableSeconds });
    return d;
}

struct KeyRow {
    const char* id;
    Design design;
};

const KeyRow kKeys[] = {
    { "keys/tine_ep", [](int r, int layer) { return tinePiano(r, layer == 1 ? 1.0 : 0.5, 7.0, 1.8, 2.5, 0.45); } },
    { "keys/dyno_ep", [](int r, int) { return tinePiano(r, 0.8, 7.0, 1.8, 2.5, 0.7); } },
    { "keys/mellow_ep", [](int r, int) { return tinePiano(r, 0.8, 9.0, 1.8, 4.0, 0.25); } },
    { "keys/wurly", [](int r, int) { return single(3.5 - 2.3 * keyPos(r, 33, 96)); } },
    { "keys/clav", [](int r, int) { return single(2.2 - 1.3 * keyPos(r, 36, 84)); } },
    // The 8' string; the 4' string sounds an octave up.
    { "keys/harpsichord", [](int r, int) { return single(6.0 - 4.2 * keyPos(r, 29, 89)); } },
    // The FM pair's carrier (0.55, T) over a plain sine (0.45, 1.4 T).
    { "keys/glass_ep",
      [](int r, int) {
          DesignedDecay d = single(6.0 - 4.0 * keyPos(r, 36, 96));
          d.lines = { { 1.0, 0.55, d.tableSeconds }, { 1.0, 0.45, 1.4 * d.tableSeconds } };
          return d;
      } },
    { "keys/felt_piano", [](int r, int) { return feltPiano(r); } },
};

constexpr std::string_view kPrefix = "factory:";

} // namespace

std::optional<DesignedDecay> designedDecay(std::string_view id, int root, int layer)
{
    if (id.substr(0, kPrefix.size()) == kPrefix)
        id.remove_prefix(kPrefix.size());
    for (const PluckedRow& row : kPlucked)
        if (id == row.id)
            return plucked(row, root);
    for (const ModalRow& row : kModal)
        if (id == row.id)
            return modal(row, root);
    for (const KeyRow& row : kKeys)
        if (id == row.id)
            return row.design(root, layer);
    return std::nullopt;
}

} // namespace orrery::test::factory
