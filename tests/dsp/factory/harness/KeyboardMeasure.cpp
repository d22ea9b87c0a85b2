/*
 * Reads each zone of a sound source and turns the readings into offences and printed tables.
 * measureSource builds the source from its definition and passes it to readSource, which takes
 * each zone's level, stereo figures, loop swing, decay and, where the source can render itself in
 * other rooms, its room. The decay is read by comparing the zone with a signal synthesized from
 * its design. Further passes over the finished list compare zones with neighbours and softer
 * layers, so the order of the source's zones decides which zone counts as the one below. offences
 * and the print functions only read the finished SourceReading.
 */
#include "tests/dsp/factory/harness/KeyboardMeasure.h"

#include "dsp/Fft.h"
#include "dsp/factory/kit/KitMath.h"
#include "tests/dsp/factory/StruckMeasures.h"
#include "tests/dsp/factory/harness/DesignedDecays.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <map>
#include <numbers>
#include <tuple>
#include <utility>

namespace orrery::test::factory {

using dsp::SampleZone;

namespace {

// Seconds, hertz and sample counts are all converted at this one rate. A zone's own rate is not
// consulted, so zones have to be rendered at 48 kHz for the times and bands to hold.
constexpr double kRate = 48000.0;
constexpr double kEndGuardSeconds = 0.06;      // clear of a one-shot's fade-out

// Their pan curves cross the field: the whoosh from left to right; the two resonant sweeps share
// one curve that swings from the centre to 0.9 of the way right, back across to 0.1 and home,
// so any half second of them sits to one side.
const std::string_view kPannedOnPurpose[] = { "factory:fx/downsweep", "factory:fx/upsweep", "factory:fx/whoosh" };

// All arguments are doubles, so a pattern may use only floating-point conversions: a root note is
// passed as a double and printed with %.0f. Arguments the pattern does not use are ignored, and
// text beyond 255 characters is cut.
std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0, double d = 0.0)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

// ---- fundamental decay -------------------------------------------------------------------------

// The power of x in [loHz, hiHz] under a Hann window of `window` samples centred at `centre`
// (zero-padded to twice its length).
double bandPower(const std::vector<double>& x, std::int64_t centre, int window, double loHz, double hiHz)
{
    // The second half of the buffer stays zero. The padding halves the bin spacing, so the band's
    // edges fall closer to the frequencies asked for.
    const int size = 2 * window;
    std::vector<std::complex<double>> bins(static_cast<std::size_t>(size));
    const std::int64_t from = centre - window / 2;
    for (int i = 0; i < window; ++i) {
        const std::int64_t k = from + i;
        // Samples outside the signal count as silence, so a window may hang over either end.
        const double v = k >= 0 && k < static_cast<std::int64_t>(x.size()) ? x[static_cast<std::size_t>(k)] : 0.0;
        // The half-sample offset makes the window symmetric: samples i and window - 1 - i get the
        // same weight.
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / window);
        bins[static_cast<std::size_t>(i)] = w * v;
    }
    dsp::detail::FFT::get(size)->transform(bins.data(), false);
    const double binHz = kRate / size;
    double power = 0.0;
    // The lower edge rounds up and the upper one down, so only bins inside the band are summed.
    // With a window of 8192 the bins are 2.93 Hz apart, and a band of 352 to 550 Hz takes bins 121
    // to 187. The cap keeps the sum below the Nyquist bin.
    const auto lo = static_cast<std::size_t>(std::ceil(loHz / binHz));
    const auto hi = std::min(static_cast<std::size_t>(hiHz / binHz), bins.size() / 2 - 1);
    for (std::size_t k = lo; k <= hi; ++k)
        power += std::norm(bins[k]);
    // The sum is not scaled for the window or the FFT size. It means something only against
    // another reading with the same window and band, which is how measuredDecaySeconds uses it.
    return power;
}

// Where and how a zone's fundamental is read: the band, the window, and the frames (a quarter
// window apart) from the start of the free decay over half the table's decay time.
struct DecayPlan {
    int window = 8192;
    double loHz = 0.0, hiHz = 0.0;
    std::vector<std::int64_t> frames;
};

// The plan, or why the zone cannot be read: the frames need at least three hops of free decay
// that end clear of the zone's end.
std::optional<DecayPlan> planDecay(const DesignedDecay& design, double partialHz, std::int64_t length, std::string& whyNot)
{
    DecayPlan p;
    // A slow decay can afford a long window and its finer frequency resolution; a fast one needs a
    // short window to be followed at all. The three lengths last about 0.34, 0.17 and 0.085 s.
    p.window = design.tableSeconds >= 1.5 ? 16384 : design.tableSeconds >= 0.5 ? 8192 : 4096;
    // Wide enough for the window's main lobe and the design's spread, clear of the neighbouring
    // harmonics and modes.
    p.loHz = 0.8 * partialHz;
    // For a partial at 440 Hz the band is 352 to 550 Hz, well short of the octave at 880 Hz.
    p.hiHz = 1.25 * partialHz;
    // Frames are window centres, so half a window is added after the settling time and taken off
    // before the zone's end. The first window then begins where the free decay does, and the last
    // one ends before the guard.
    const double half = 0.5 * p.window / kRate;
    const double start = design.settleSeconds + half;
    const double end = std::min(start + 0.5 * design.tableSeconds, static_cast<double>(length) / kRate - half - kEndGuardSeconds);
    const std::int64_t hop = p.window / 4;
    // With a 2 s table decay, 0.05 s of settling and a long enough zone, the centres run from
    // sample 10592 to about 58592 in hops of 4096, which gives 12 frames. In a zone too short for
    // its window the end lies before the start and no frame is added.
    for (auto c = static_cast<std::int64_t>(start * kRate); c <= static_cast<std::int64_t>(end * kRate); c += hop)
        p.frames.push_back(c);
    if (p.frames.size() >= 3)
        return p;
    // Three frames span two hops. If half the designed decay is shorter than that, no zone length
    // would help, so the message blames the design; otherwise it gives the length the zone would
    // need.
    const double needed = 2.0 * static_cast<double>(hop) / kRate;
    char text[200];
    if (0.5 * design.tableSeconds < needed)
        std::snprintf(text, sizeof text, "half its designed decay (%.2f s) is shorter than the reading's two hops (%.2f s)",
                      0.5 * design.tableSeconds, needed);
    else
        std::snprintf(text, sizeof text, "the zone is %.2f s long; reading its decay needs %.2f s",
                      static_cast<double>(length) / kRate, start + needed + half + kEndGuardSeconds);
    // Written only on failure. readDecay passes its reading's own unreadable text here, so an
    // empty text there means the decay was read.
    whyNot = text;
    return std::nullopt;
}

// The render's decay, read against the design's lines: the slope of the band's level in the
// render over its level in the design (flat when the render dies as designed; beating and
// detuned lines rise and fall alike on both sides) added to the table's own rate.
double measuredDecaySeconds(const std::vector<double>& render, const std::vector<double>& design, const DecayPlan& p,
                            double tableSeconds)
{
    // Running sums for a least-squares line through level in dB against time in seconds.
    double n = 0.0, st = 0.0, sl = 0.0, stt = 0.0, stl = 0.0;
    for (std::int64_t c : p.frames) {
        const double t = static_cast<double>(c) / kRate;
        // The tiny term on both sides keeps the logarithm finite when a band is silent; if both
        // are silent the level reads 0 dB. Window gain and FFT scale are the same on both sides
        // and cancel in the ratio.
        const double level = 10.0 * std::log10((bandPower(render, c, p.window, p.loHz, p.hiHz) + 1e-300)
                                               / (bandPower(design, c, p.window, p.loHz, p.hiHz) + 1e-300));
        n += 1.0;
        st += t;
        sl += level;
        stt += t * t;
        stl += t * level;
    }
    // The divisor is above zero only when the frames have different times, which planDecay ensures
    // by returning at least three frames a hop apart.
    const double slope = (n * stl - st * sl) / (n * stt - st * st);   // dB per second
    // A 2 s table decay falls at 30 dB per second. If the render drops against the design by a
    // further 10 dB per second, the slope is -10, the rate 40 and the measured decay 1.5 s, or
    // 0.75 of the table.
    const double rate = 60.0 / tableSeconds - slope;
    // A render that holds or gains so much against the design that no fall is left has no finite
    // decay time, and reads as infinity.
    return rate > 0.0 ? 60.0 / rate : std::numeric_limits<double>::infinity();
}

// The design's lines as a signal of `length` samples: every line starts together at phase 0,
// as the strings of one note are plucked and the modes of one stroke are struck together.
std::vector<double> designSignal(const DesignedDecay& design, double partialHz, std::int64_t length)
{
    std::vector<double> x(static_cast<std::size_t>(length), 0.0);
    for (const DesignedLine& line : design.lines) {
        // The amplitude factor per sample: 6.907755 is the natural logarithm of 1000, so after
        // line.seconds the line has fallen to a thousandth, which is 60 dB.
        const double r = std::exp(-6.907755 / (line.seconds * kRate));
        // One complex multiplication per sample both turns the line by its frequency and shrinks
        // it by r. The imaginary part is a sine, so every line starts from zero.
        const std::complex<double> step = r * std::polar(1.0, 2.0 * std::numbers::pi * line.ratio * partialHz / kRate);
        std::complex<double> z(line.amp, 0.0);
        for (std::int64_t i = 0; i < length; ++i) {
            x[static_cast<std::size_t>(i)] += z.imag();
            z *= step;
            // Each multiplication rounds a little, and over hundreds of thousands of samples phase
            // and level would drift. Every 4096 samples z is set afresh from the closed form; it
            // already stands for the next sample by then, hence i + 1.
            if ((i & 4095) == 4095)   // keep the rotation exact over long notes
                z = std::polar(line.amp * std::pow(r, static_cast<double>(i + 1)),
                               2.0 * std::numbers::pi * line.ratio * partialHz * static_cast<double>(i + 1) / kRate);
        }
    }
    return x;
}

// There are three outcomes: nothing when the source has no designed decay, a reading with its
// unreadable text set when the zone does not allow one, and a reading with a measured time.
// offences reports the second and passes over the first.
std::optional<DecayReading> readDecay(std::string_view id, const SampleZone& z, int layer)
{
    const std::optional<DesignedDecay> design = designedDecay(id, z.rootNote, layer);
    if (!design)
        return std::nullopt;
    // The partial followed need not be the note itself: a design with a partialRatio of 2.99 is
    // read at 2.99 times the root's frequency, and its lines are ratios to that partial.
    const double partialHz = design->partialRatio * dsp::detail::noteHz(z.rootNote);
    const auto length = static_cast<std::int64_t>(z.left.size());
    DecayReading r;
    r.tableSeconds = design->tableSeconds;
    const std::optional<DecayPlan> plan = planDecay(*design, partialHz, length, r.unreadable);
    if (!plan)
        return r;
    // The design signal is made as long as the zone, so the same frame positions fit both. The
    // zone is read in mono because a design lists its lines as one summed signal.
    r.measuredSeconds = measuredDecaySeconds(struck::monoOf(z), designSignal(*design, partialHz, length), *plan, r.tableSeconds);
    return r;
}

// ---- level and stereo --------------------------------------------------------------------------

struct Span {
    std::int64_t from = 0, to = 0;
};

// The loop, or the loudest kSpanSeconds of a one-shot among those starting every
// kSpanGridSeconds (its whole length when shorter).
Span spanOf(const SampleZone& z)
{
    // A loop is what a held note goes on repeating, so it is measured whole, without its attack.
    if (z.loop && z.loopEnd > z.loopStart)
        return { z.loopStart, z.loopEnd };
    const auto size = static_cast<std::int64_t>(z.left.size());
    const auto span = static_cast<std::int64_t>(kSpanSeconds * kRate);
    if (size <= span)
        return { 0, size };
    const auto grid = static_cast<std::int64_t>(kSpanGridSeconds * kRate);
    // Starting below zero lets even a silent one-shot pick its first span. The strict comparison
    // further down keeps the earliest of equally loud spans.
    double best = -1.0;
    std::int64_t from = 0;
    for (std::int64_t start = 0; start + span <= size; start += grid) {
        double sum = 0.0;
        for (std::int64_t i = start; i < start + span; ++i) {
            const double l = z.left[static_cast<std::size_t>(i)];
            const double r = z.right.empty() ? 0.0 : double(z.right[static_cast<std::size_t>(i)]);
            sum += l * l + r * r;
        }
        if (sum > best) {
            best = sum;
            from = start;
        }
    }
    return { from, from + span };
}

double meanSquare(const std::vector<float>& x, Span s)
{
    double sum = 0.0;
    for (std::int64_t i = s.from; i < s.to; ++i)
        sum += double(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
    // An empty span reads as zero power instead of dividing by zero.
    return s.to > s.from ? sum / static_cast<double>(s.to - s.from) : 0.0;
}

// The channels are multiplied as they are, without taking off their means: equal channels give 1,
// inverted ones -1 and a silent channel 0. The right channel is indexed unconditionally, so
// callers pass stereo zones only.
double correlationOver(const SampleZone& z, Span s)
{
    double ll = 0.0, rr = 0.0, lr = 0.0;
    for (std::int64_t i = s.from; i < s.to; ++i) {
        const double l = z.left[static_cast<std::size_t>(i)];
        const double r = z.right[static_cast<std::size_t>(i)];
        ll += l * l;
        rr += r * r;
        lr += l * r;
    }
    return lr / (std::sqrt(ll * rr) + 1e-300);
}

// The standard error of the mean of the correlations of kCorrelationBlocks equal blocks of the
// span: their sample standard deviation over the square root of their number.
double blockMeanError(const SampleZone& z, Span s)
{
    constexpr int n = kCorrelationBlocks;
    double block[n];
    double mean = 0.0;
    for (int b = 0; b < n; ++b) {
        // The end of one block is computed by the same expression as the start of the next, so the
        // blocks cover the span without gaps or overlaps even when its length does not divide
        // evenly.
        const Span part { s.from + (s.to - s.from) * b / n, s.from + (s.to - s.from) * (b + 1) / n };
        block[b] = correlationOver(z, part);
        mean += block[b] / n;
    }
    double squares = 0.0;
    for (double c : block)
        squares += (c - mean) * (c - mean);
    // Dividing by n - 1 gives the sample variance of the blocks, and dividing by n again the
    // variance of their mean. offences uses this error to widen the correlation limit for zones
    // whose correlation wanders.
    return std::sqrt(squares / (n - 1) / n);
}

void readLevels(const SampleZone& z, ZoneReading& r)
{
    const Span s = spanOf(z);
    const double left = meanSquare(z.left, s);
    r.stereo = !z.right.empty();
    r.looped = z.loop;
    // A mono zone has no second channel to compare, so its balance and correlation keep their
    // defaults, and offences skips both checks for it.
    if (!r.stereo) {
        r.loudnessDb = 10.0 * std::log10(left + 1e-300);
        return;
    }
    const double right = meanSquare(z.right, s);
    // The mean of the two channel powers, so a stereo zone with equal channels reads as loud as
    // the same sound in mono, and one with a silent side 3 dB lower.
    r.loudnessDb = 10.0 * std::log10(0.5 * (left + right) + 1e-300);
    r.balanceDb = 10.0 * std::log10((left + 1e-300) / (right + 1e-300));
    double cross = 0.0;
    for (std::int64_t i = s.from; i < s.to; ++i)
        cross += double(z.left[static_cast<std::size_t>(i)]) * z.right[static_cast<std::size_t>(i)];
    // The sum of products is divided by the sample count because left and right are already means.
    // This matches correlationOver, which works from plain sums.
    r.correlation = cross / (static_cast<double>(s.to - s.from) * std::sqrt(left * right) + 1e-300);
    r.correlationError = blockMeanError(z, s);
}

// A channel's mean square in windows of kSwingWindowSeconds stepped kSwingHopSeconds around the
// loop [from, to), which wraps.
std::vector<double> windowPowers(const std::vector<double>& x, std::int64_t from, std::int64_t to)
{
    // The loop must not be empty: the wrap divides by its length, and spreadDb needs at least one
    // window. swingOf and readRoom check this before anything here runs.
    const std::int64_t length = to - from;
    // A loop shorter than the window is measured as a whole, so no sample counts twice. It then
    // gives nearly the same power at every start and reads almost no swing.
    const std::int64_t window = std::min(length, static_cast<std::int64_t>(kSwingWindowSeconds * kRate));
    const auto hop = static_cast<std::int64_t>(kSwingHopSeconds * kRate);
    // Windows near the end take up samples from the loop's start, as playback does, so a jump in
    // level across the seam shows in the swing too.
    auto at = [&](std::int64_t i) { return x[static_cast<std::size_t>(from + i % length)]; };
    std::vector<double> powers;
    for (std::int64_t start = 0; start < length; start += hop) {
        double sum = 0.0;
        for (std::int64_t i = start; i < start + window; ++i)
            sum += at(i) * at(i);
        powers.push_back(sum / static_cast<double>(window));
    }
    return powers;
}

double db(double power) { return 10.0 * std::log10(power + 1e-300); }

// The spread from the 5th to the 95th percentile of values in dB.
double spreadDb(std::vector<double> levels)
{
    std::sort(levels.begin(), levels.end());
    // Takes the nearest rank without interpolating. With 21 levels the 95th percentile is index 19
    // and the 5th is index 1, so one extreme window at each end is left out.
    const auto rank = [&levels](double q) { return levels[static_cast<std::size_t>(q * static_cast<double>(levels.size() - 1) + 0.5)]; };
    return rank(0.95) - rank(0.05);
}

double swingOf(const std::vector<double>& powers)
{
    std::vector<double> levels;
    for (double p : powers)
        levels.push_back(db(p));
    return spreadDb(std::move(levels));
}

// The left, right, mono and side swings and the image swing of a stereo zone's loop.
struct Swings {
    double left = 0.0, right = 0.0, mono = 0.0, side = 0.0, image = 0.0;
};

Swings swingsOf(const SampleZone& z)
{
    const std::vector<double> l = windowPowers(struck::channelOf(z.left), z.loopStart, z.loopEnd);
    Swings s;
    s.left = swingOf(l);
    // For a mono zone the three levels are one and the same, while side and image stay 0.
    if (z.right.empty()) {
        s.right = s.mono = s.left;
        return s;
    }
    const std::vector<double> r = windowPowers(struck::channelOf(z.right), z.loopStart, z.loopEnd);
    s.right = swingOf(r);
    s.mono = swingOf(windowPowers(struck::monoOf(z), z.loopStart, z.loopEnd));
    std::vector<double> side(z.left.size());
    // The side signal is what mono playback cancels. Its swing can show a movement between the
    // channels that the left and right levels hide.
    for (std::size_t i = 0; i < side.size(); ++i)
        side[i] = 0.5 * (double(z.left[i]) - z.right[i]);
    s.side = swingOf(windowPowers(side, z.loopStart, z.loopEnd));
    std::vector<double> balance;
    // Both lists were windowed over the same loop, so entry w is the same moment in each. A fixed
    // lean or a swell shared by both channels leaves this difference constant; only a moving image
    // spreads it.
    for (std::size_t w = 0; w < l.size(); ++w)
        balance.push_back(db(l[w]) - db(r[w]));
    s.image = spreadDb(std::move(balance));
    return s;
}

double swingOf(const SampleZone& z)
{
    if (!(z.loop && z.loopEnd > z.loopStart))
        return 0.0;
    const Swings s = swingsOf(z);
    // Side and image are left out: this single figure is about level, as heard in either channel
    // or in mono.
    return std::max({ s.left, s.right, s.mono });
}

// ---- a zone's room -----------------------------------------------------------------------------

// The power of one channel (0 left, 1 right) of a zone's samples minus another's (none: the
// zone's own) over the loop of the first.
double loopPower(const SampleZone& z, int channel, const SampleZone* minus = nullptr)
{
    // A sum and not a mean, which is enough because results are only compared over equally long
    // loops. With minus given, both zones are indexed by the first one's loop, so they must match
    // in length, which readRoom checks through unlike.
    const std::vector<float>& x = channel == 0 ? z.left : z.right;
    const std::vector<float>* y = minus ? (channel == 0 ? &minus->left : &minus->right) : nullptr;
    double sum = 0.0;
    for (std::int64_t i = z.loopStart; i < z.loopEnd; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const double v = double(x[k]) - (y ? double((*y)[k]) : 0.0);
        sum += v * v;
    }
    return sum;
}

// Why `render` cannot stand for the zone `like` in another room; empty when it can.
std::string unlike(const SampleZone& render, const SampleZone& like, const char* room)
{
    // The first mismatch found is the one reported. Loop points and lengths have to agree because
    // later steps use one zone's sample positions in the other.
    std::string why;
    if (render.left.empty())
        why = "no render";
    else if (render.right.empty())
        why = "a mono render";
    else if (!render.loop || render.loopStart != like.loopStart || render.loopEnd != like.loopEnd)
        why = "a render looped " + std::to_string(render.loopStart) + "-" + std::to_string(render.loopEnd) + " against "
            + std::to_string(like.loopStart) + "-" + std::to_string(like.loopEnd);
    else if (render.left.size() != like.left.size() || render.right.size() != like.right.size())
        why = "a render of " + std::to_string(render.left.size()) + " samples against " + std::to_string(like.left.size());
    return why.empty() ? why : std::string(room) + ": " + why;
}

// How far the zone lies from its render in its own room taken at the one gain that fits best
// (dB of the rest against the zone, both channels over the whole zone).
double offItsRenderDb(const SampleZone& z, const SampleZone& render)
{
    double zr = 0.0, rr = 0.0, zz = 0.0;
    for (int c = 0; c < 2; ++c) {
        const std::vector<float>& x = c == 0 ? z.left : z.right;
        const std::vector<float>& y = c == 0 ? render.left : render.right;
        for (std::size_t i = 0; i < x.size(); ++i) {
            zr += double(x[i]) * y[i];
            rr += double(y[i]) * y[i];
            zz += double(x[i]) * x[i];
        }
    }
    // The least-squares gain: the power left over after subtracting g times the render is smallest
    // at zr / rr. A zone that is exactly half its render gets a gain of 0.5 and no rest, which
    // reads as about -3000 dB.
    const double g = zr / (rr + 1e-300);
    // Rounding can push a rest that should be zero slightly below it, and the logarithm would then
    // fail, hence the floor.
    const double rest = std::max(zz - 2.0 * g * zr + g * g * rr, 0.0);
    return db(rest / (zz + 1e-300));
}

constexpr double kMaxOffRenderDb = -60.0;   // a float render taken through one gain lies far below this

// Swings, balance and correlation come from z, and the room's own power from withRoom minus dry. A
// zone may differ from its render by a gain, so subtracting dry from the zone itself would leave
// some dry sound in the room; the other figures do not change with a common gain.
RoomFigures figuresOf(const SampleZone& z, const SampleZone& withRoom, const SampleZone& dry)
{
    RoomFigures f;
    const Swings s = swingsOf(z);
    f.leftSwingDb = s.left;
    f.rightSwingDb = s.right;
    f.monoSwingDb = s.mono;
    f.imageSwingDb = s.image;
    f.sideSwingDb = s.side;
    const Span loop { z.loopStart, z.loopEnd };
    f.balanceDb = db(meanSquare(z.left, loop)) - db(meanSquare(z.right, loop));
    f.correlation = correlationOver(z, loop);
    const double roomL = loopPower(withRoom, 0, &dry), roomR = loopPower(withRoom, 1, &dry);
    f.roomOverDryDb = db(roomL + roomR) - db(loopPower(dry, 0) + loopPower(dry, 1));
    f.roomLeanDb = db(roomL) - db(roomR);
    return f;
}

// Renders the note three times, in its chosen room, in the still room and dry, and gives both
// rooms the same figures. Any failure fills missing and returns early, leaving the figures at
// their defaults, so callers look at missing first.
RoomReading readRoom(const SampleZone& z, int layer, const RoomRenders& rooms)
{
    RoomReading r;
    if (!(z.loop && z.loopEnd > z.loopStart) || z.right.empty()) {
        r.missing = "the zone is not a stereo loop";
        return r;
    }
    // The zone's chooser names the figure it relaxed, if any.
    const SampleZone played = [&] {
        // The log has to exist before the render starts, and it closes with this block, so the two
        // later renders are not recorded in it. If several choices were relaxed, the last one is
        // kept.
        const dsp::detail::HeldRoomLog log;
        SampleZone render = rooms(z.rootNote, layer, dsp::detail::Room::chosen);
        for (const dsp::detail::RoomChoice& c : log.choices())
            if (c.relaxed != dsp::detail::RoomFigure::none)
                r.relaxed = dsp::detail::roomFigureName(c.relaxed);
        return render;
    }();
    const SampleZone still = rooms(z.rootNote, layer, dsp::detail::Room::still);
    const SampleZone dry = rooms(z.rootNote, layer, dsp::detail::Room::none);
    // The loop stops at the first render that does not fit. Since each pass overwrites missing, it
    // ends up empty when all three fit.
    for (const auto& [render, room] : { std::pair { &played, "its room" }, std::pair { &still, "the still room" },
                                        std::pair { &dry, "no room" } })
        if (r.missing = unlike(*render, z, room); !r.missing.empty())
            return r;
    // At the -60 dB limit the rest holds a millionth of the zone's power. Anything above it means
    // the render is not what the zone plays, and its room figures would describe another sound.
    if (const double off = offItsRenderDb(z, played); off > kMaxOffRenderDb) {
        r.missing = format("the zone is not its render in its room (the rest reads %.1f dB)", off);
        return r;
    }
    r.played = figuresOf(z, played, dry);
    r.still = figuresOf(still, still, dry);
    return r;
}

std::string zoneName(const ZoneReading& z)
{
    std::string s = "root " + std::to_string(z.root);
    if (z.loVel != 0 || z.hiVel != 127)
        s += " (velocities " + std::to_string(z.loVel) + "-" + std::to_string(z.hiVel) + ")";
    return s;
}

} // namespace

const char* checkName(Check check)
{
    // The enum value is the index, so a new Check needs its name at the same place in this list.
    constexpr const char* kNames[] = { "decay", "step", "balance", "correlation", "swing", "layer", "image", "room", "side", "lean", "share" };   // in Check's order
    return kNames[static_cast<int>(check)];
}

SourceReading readSource(std::string_view id, const dsp::SoundSource& source, const RoomRenders& rooms, std::size_t heldRooms)
{
    SourceReading reading;
    reading.id = std::string(id);
    reading.heldRooms = heldRooms;
    reading.readInRooms = static_cast<bool>(rooms);
    // The list holds full ids with their prefix, so id has to arrive with it as well;
    // designedDecay accepts ids either way.
    reading.pannedOnPurpose = std::find(std::begin(kPannedOnPurpose), std::end(kPannedOnPurpose), id) != std::end(kPannedOnPurpose);
    std::map<std::pair<int, int>, std::size_t> lastOfLayer;   // velocity range -> previous zone
    for (const SampleZone& z : source.zones) {
        ZoneReading r;
        r.root = z.rootNote;
        r.loVel = z.loVel;
        r.hiVel = z.hiVel;
        readLevels(z, r);
        r.swingDb = swingOf(z);
        // Velocity ranges become the two layer numbers used by the designs and room renders:
        // 90-127 is layer 1, while 0-89 and a full 0-127 are layer 0.
        const int layerIndex = z.loVel >= 90 ? 1 : 0;
        if (rooms)
            r.room = readRoom(z, layerIndex, rooms);
        r.decay = readDecay(id, z, layerIndex);
        const auto layer = std::make_pair(z.loVel, z.hiVel);
        // The step is taken from the last zone seen with exactly the same velocity range, so
        // layers do not mix. The first zone of each range has no step.
        if (const auto it = lastOfLayer.find(layer); it != lastOfLayer.end()) {
            r.stepDb = r.loudnessDb - reading.zones[it->second].loudnessDb;
            r.hasStep = true;
        }
        // Stored before the push, when the list's size is the index this zone is about to get.
        lastOfLayer[layer] = reading.zones.size();
        reading.zones.push_back(r);
    }
    // A zone's room against its neighbour's below it in the same layer, where both were read.
    for (std::size_t k = 0; k < reading.zones.size(); ++k) {
        std::optional<RoomReading>& room = reading.zones[k].room;
        if (!room || !room->missing.empty())
            continue;
        // The test runs before the decrement, so j starts at k - 1 and the loop is skipped for the
        // first zone.
        for (std::size_t j = k; j-- > 0;) {
            const ZoneReading& below = reading.zones[j];
            if (below.loVel != reading.zones[k].loVel || below.hiVel != reading.zones[k].hiVel)
                continue;
            if (below.room && below.room->missing.empty()) {
                room->hasNeighbour = true;
                room->neighbourRoot = below.root;
                room->neighbourStill = below.room->still;
                room->neighbourPlayed = below.room->played;
            }
            // Only the nearest earlier zone of the same layer counts. If its room could not be
            // read, the zone goes without a neighbour instead of being held against one further
            // away.
            break;
        }
    }
    // A harder layer against the layer just below it (ending one velocity under its start).
    for (ZoneReading& hard : reading.zones)
        for (const ZoneReading& soft : reading.zones)
            if (soft.root == hard.root && soft.hiVel + 1 == hard.loVel) {
                // Zones of 0-89 and 90-127 at one root make such a pair. Levels of -12 dB soft and
                // -14 dB hard give a step of -2, and only a drop like this counts as an offence.
                hard.layerStepDb = hard.loudnessDb - soft.loudnessDb;
                hard.hasLayerStep = true;
            }
    return reading;
}

SourceReading measureSource(const dsp::detail::FactoryDef& def)
{
    dsp::SoundSource s;
    s.id = def.id;
    s.pitched = def.pitched;
    std::size_t heldRooms = 0;
    if (def.build) {
        // Made before the build so that the rooms chosen during it are recorded, and counted
        // before the block ends. Without a build function the source has no zones and the count
        // stays 0.
        const dsp::detail::HeldRoomLog log;
        const dsp::detail::ScopedZoneThreads fourWorkers(5);
        def.build(s);
        heldRooms = log.choices().size();
    }
    return readSource(def.id, s, def.renderInRoom, heldRooms);
}

std::vector<Offence> offences(const SourceReading& reading)
{
    std::vector<Offence> list;
    auto add = [&](Check check, const ZoneReading& z, const std::string& numbers) {
        list.push_back({ check, z.root, reading.id + " " + zoneName(z) + ": " + numbers });
    };
    // One offence for the whole source, because no zone can be judged without renders. It is filed
    // under the first zone's root, or under 60 when there are no zones.
    if (reading.heldRooms > 0 && !reading.readInRooms)
        list.push_back({ Check::room, reading.zones.empty() ? 60 : reading.zones.front().root,
                         reading.id + ": plays " + std::to_string(reading.heldRooms)
                             + " zones in a room chosen per zone, but none is read against the still room and the dry sound"
                               " (the source gives no renders in them)" });
    for (std::size_t k = 0; k < reading.zones.size(); ++k) {
        const ZoneReading& z = reading.zones[k];
        if (z.hasStep && std::abs(z.stepDb) > kMaxZoneStepDb) {
            int below = 0;
            for (std::size_t j = k; j-- > 0;)
                if (reading.zones[j].loVel == z.loVel) {
                    below = reading.zones[j].root;
                    break;
                }
            add(Check::step, z, format("loudness %+.1f dB from root %.0f (limit 3 dB)", z.stepDb, below));
        }
        // The limit depends on whether the source offers room renders, not on whether they could
        // be read: room is set in both cases.
        const double balanceLimit = z.room ? kMaxRoomBalanceDb : kMaxBalanceDb;
        if (z.stereo && !reading.pannedOnPurpose && std::abs(z.balanceDb) > balanceLimit)
            add(Check::balance, z, format("channels %+.1f dB left over right (limit %.0f dB)", z.balanceDb, balanceLimit));
        // The limit moves down by a multiple of the standard error, so a slightly negative
        // correlation that may be chance is let through while a steady one is reported.
        if (z.stereo && !reading.pannedOnPurpose && z.correlation < kMinCorrelation - kCorrelationErrors * z.correlationError)
            add(Check::correlation, z,
                format("left/right correlation %.3f, standard error %.3f (at least 0 within two standard errors)",
                       z.correlation, z.correlationError));
        if (z.room && !z.room->missing.empty())
            add(Check::room, z, "no still room to read it against: " + z.room->missing);
        if (z.room && z.room->missing.empty()) {
            const RoomFigures& now = z.room->played;
            const RoomFigures& still = z.room->still;
            // Pairs each figure with its check through a member pointer, so one loop compares the
            // same field in both rooms. The limit is relative: with the 0.5 dB named in the
            // message, a still room swinging 1.2 dB allows 1.7 dB.
            const std::tuple<Check, const char*, double RoomFigures::*> swings[] = {
                { Check::swing, "left level", &RoomFigures::leftSwingDb },
                { Check::swing, "right level", &RoomFigures::rightSwingDb },
                { Check::swing, "mono level", &RoomFigures::monoSwingDb },
                { Check::side, "side ((L - R) / 2) level", &RoomFigures::sideSwingDb },
                { Check::image, "image (left over right)", &RoomFigures::imageSwingDb }
            };
            for (const auto& [check, name, figure] : swings)
                if (now.*figure > still.*figure + kMaxAddedSwingDb)
                    add(check, z,
                        std::string(name)
                            + format(" swings %.1f dB over the loop, %.1f dB in the still room (at most 0.5 dB more)",
                                     now.*figure, still.*figure));
            if (z.room->hasNeighbour) {
                const RoomFigures& nowBelow = z.room->neighbourPlayed;
                const RoomFigures& stillBelow = z.room->neighbourStill;
                // Steps are compared by size, whichever way they lean. Played leans of +3 and -1
                // dB make a step of 4; still ones of +0.5 and -0.5 make 1, so with the 2 dB of the
                // message the limit is 3 and the zone is reported.
                const double step = now.roomLeanDb - nowBelow.roomLeanDb, stillStep = still.roomLeanDb - stillBelow.roomLeanDb;
                if (std::abs(step) > std::abs(stillStep) + kMaxAddedLeanStepDb)
                    add(Check::lean, z,
                        format("room leans %+.1f dB left over right, %+.1f dB at root %.0f: a step of %.1f dB ", now.roomLeanDb,
                               nowBelow.roomLeanDb, z.room->neighbourRoot, std::abs(step))
                            + format("where the still room steps %.1f dB (%+.1f to %+.1f; at most 2 dB more)", std::abs(stillStep),
                                     stillBelow.roomLeanDb, still.roomLeanDb));
                // Unlike the lean, the room's share is held to a fixed limit against the
                // neighbour, without regard to what the still room does.
                if (std::abs(now.roomOverDryDb - nowBelow.roomOverDryDb) > kMaxShareStepDb)
                    add(Check::share, z,
                        format("room %+.1f dB against the dry sound, %+.1f dB at root %.0f (within 3 dB of its neighbour)",
                               now.roomOverDryDb, nowBelow.roomOverDryDb, z.room->neighbourRoot));
            }
        }
        if (z.hasLayerStep && z.layerStepDb < -kMaxLayerDropDb)
            add(Check::layer, z,
                format("%.1f dB quieter than the softer layer at its root (at most 0.5 dB)", -z.layerStepDb));
        // The share is tested as not at least the minimum, so a share that is not a number is
        // reported as well.
        if (z.decay && !z.decay->unreadable.empty())
            add(Check::decay, z, "designed decay cannot be read: " + z.decay->unreadable);
        else if (z.decay && !(z.decay->share() >= kMinDecayShare))
            add(Check::decay, z,
                format("fundamental decay %.2f s, %.2f of the table's %.2f s (at least 0.8)", z.decay->measuredSeconds,
                       z.decay->share(), z.decay->tableSeconds));
    }
    return list;
}

void printHeader(std::FILE* out)
{
    // The widths here repeat those in printReading and have to change together with them. The last
    // three columns are filled there from one ready-made string.
    std::fprintf(out, "%-32s %4s %7s %3s %9s %7s %7s %6s %6s %6s %6s %8s %8s %6s\n", "source", "root", "vel", "ch",
                 "level dB", "step", "bal dB", "corr", "+-se", "swing", "layer", "table s", "meas s", "share");
}

void printReading(std::FILE* out, const SourceReading& reading)
{
    for (const ZoneReading& z : reading.zones) {
        // Columns that may be empty are formatted as text first, so that a dash can stand in for a
        // number.
        char vel[16], step[16], swing[16], layer[16], decay[64];
        std::snprintf(vel, sizeof vel, "%d-%d", z.loVel, z.hiVel);
        if (z.hasStep)
            std::snprintf(step, sizeof step, "%+.1f", z.stepDb);
        else
            std::snprintf(step, sizeof step, "-");
        // An asterisk marks a zone that has a room reading; only such zones can have their swing
        // judged in offences.
        if (z.looped)
            std::snprintf(swing, sizeof swing, "%.1f%s", z.swingDb, z.room ? "*" : "");
        else
            std::snprintf(swing, sizeof swing, "-");
        if (z.hasLayerStep)
            std::snprintf(layer, sizeof layer, "%+.1f", z.layerStepDb);
        else
            std::snprintf(layer, sizeof layer, "-");
        if (z.decay && z.decay->unreadable.empty())
            std::snprintf(decay, sizeof decay, "%8.2f %8.2f %6.2f", z.decay->tableSeconds, z.decay->measuredSeconds,
                          z.decay->share());
        else if (z.decay)
            std::snprintf(decay, sizeof decay, "%8.2f %8s %6s", z.decay->tableSeconds, "unread", "-");
        else
            std::snprintf(decay, sizeof decay, "%8s %8s %6s", "-", "-", "-");
        std::fprintf(out, "%-32s %4d %7s %3s %9.1f %7s %7.1f %6.3f %6.3f %6s %6s %s\n", reading.id.c_str(), z.root, vel,
                     z.stereo ? "LR" : "M", z.loudnessDb, step, z.balanceDb, z.correlation, z.correlationError, swing,
                     layer, decay);
    }
}

void printRoomHeader(std::FILE* out)
{
    std::fprintf(out, "%-28s %4s %7s | %-11s %-11s %-11s %-11s %-11s | %-11s %-13s | %-11s %-11s | %-11s %-11s | %s\n",
                 "source", "root", "vel", "left swing", "right swing", "mono swing", "side swing", "image swing", "balance",
                 "correlation", "share", "share step", "lean", "lean step", "relaxed");
    // Each figure takes two columns, the still room first and the zone's own room second, and
    // printRooms keeps to that order.
    std::fprintf(out, "%-28s %4s %7s | %-11s %-11s %-11s %-11s %-11s | %-11s %-13s | %-11s %-11s | %-11s %-11s |\n",
                 "(dB: still room, its room)", "", "", "still  room", "still  room", "still  room", "still  room",
                 "still  room", "still  room", "still   room", "still  room", "still  room", "still  room", "still  room");
}

void printRooms(std::FILE* out, const SourceReading& reading)
{
    for (const ZoneReading& z : reading.zones) {
        if (!z.room)
            continue;
        char vel[16];
        std::snprintf(vel, sizeof vel, "%d-%d", z.loVel, z.hiVel);
        // Drops the prefix up to the colon to fit the narrower column. Without a colon, find
        // returns npos, adding 1 wraps to 0 and the whole id stays.
        std::string id = reading.id.substr(reading.id.find(':') + 1);
        if (!z.room->missing.empty()) {
            std::fprintf(out, "%-28s %4d %7s | no still room: %s\n", id.c_str(), z.root, vel, z.room->missing.c_str());
            continue;
        }
        const RoomFigures& a = z.room->still;
        const RoomFigures& b = z.room->played;
        char steps[64] = "    -     -     -     -";
        // The string covers the share step, the lean and the lean step. Without a neighbour both
        // steps become dashes, but the lean is still printed because it belongs to the zone alone.
        if (z.room->hasNeighbour)
            std::snprintf(steps, sizeof steps, "%+5.1f %+5.1f | %+5.1f %+5.1f %+5.1f %+5.1f",
                          a.roomOverDryDb - z.room->neighbourStill.roomOverDryDb,
                          b.roomOverDryDb - z.room->neighbourPlayed.roomOverDryDb, a.roomLeanDb, b.roomLeanDb,
                          a.roomLeanDb - z.room->neighbourStill.roomLeanDb, b.roomLeanDb - z.room->neighbourPlayed.roomLeanDb);
        else
            std::snprintf(steps, sizeof steps, "    -     - | %+5.1f %+5.1f     -     -", a.roomLeanDb, b.roomLeanDb);
        std::fprintf(out,
                     "%-28s %4d %7s | %5.1f %5.1f %5.1f %5.1f %5.1f %5.1f %5.1f %5.1f %5.1f %5.1f | %+5.1f %+5.1f %6.3f %6.3f | "
                     "%+5.1f %+5.1f %s | %s\n",
                     id.c_str(), z.root, vel, a.leftSwingDb, b.leftSwingDb, a.rightSwingDb, b.rightSwingDb, a.monoSwingDb,
                     b.monoSwingDb, a.sideSwingDb, b.sideSwingDb, a.imageSwingDb, b.imageSwingDb, a.balanceDb, b.balanceDb,
                     a.correlation, b.correlation, a.roomOverDryDb, b.roomOverDryDb, steps,
                     z.room->relaxed.empty() ? "-" : z.room->relaxed.c_str());
    }
}

} // namespace orrery::test::factory
