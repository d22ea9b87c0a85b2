/*
 * Each input channel is smeared by two all-pass diffusers and fed into every other delay line. All
 * eight lines are read and damped, mixed by the Hadamard matrix, and written back with their decay
 * gains, which closes the loop. The damped outputs are also summed into an even and an odd signal,
 * from which the still and the evened answers are made. Every sample advances the shared delay
 * lines, so process, answer and lineSums are alternatives for a given sample and must not be
 * combined on it.
 */
#include "dsp/factory/kit/Reverb.h"

#include "dsp/XorShift32.h"
#include "dsp/factory/ZoneBuilder.h"

#include <cmath>
#include <numbers>

namespace orrery::dsp::detail {

namespace {

constexpr int kLineBase[Reverb::kLines] = { 1427, 1637, 1879, 2081, 2347, 2593, 2851, 3109 };
constexpr int kDiffuserBase[Reverb::kDiffusers] = { 142, 107, 379, 277 };
constexpr double kDiffusion = 0.6;
constexpr double kMaxSize = 64.0;   // longest line about 4.2 s; keeps every length an int

// The squared coefficients of the two all-pass chains whose outputs (the shifted one a sample
// later) stay a quarter cycle apart, within 2 degrees from 40 Hz to 22 kHz at 48 kHz.
constexpr double kShiftedChain[4] = { 0.47940086558884 * 0.47940086558884, 0.87621849353931 * 0.87621849353931,
                                      0.97659758950819 * 0.97659758950819, 0.99749925593555 * 0.99749925593555 };
constexpr double kDirectChain[4] = { 0.16175849836770 * 0.16175849836770, 0.73302893234149 * 0.73302893234149,
                                     0.94534970032911 * 0.94534970032911, 0.99059915668453 * 0.99059915668453 };
constexpr double kEvenedScale = 0.35355339059327373;   // 0.5 / sqrt(2)

// The smallest power of two, at least 16, that leaves 12 samples of room past the length, so a
// read at writeIndex - length never meets the slot being written.
int bufferSizeFor(int length)
{
    int size = 16;
    while (size < length + 12)
        size *= 2;
    return size;
}

} // namespace

Reverb::Reverb(double decaySeconds, double size, double dampingHz, std::uint32_t seed)
{
    // The comparison is false for NaN, so a NaN decay falls back to 0.05 s; the cutoff below falls
    // back to 1 Hz in the same way.
    const double decaySamples = (decaySeconds >= 0.05 ? decaySeconds : 0.05) * kFactoryRate;
    if (!std::isfinite(size))
        size = 1.0;
    size = size < 0.0 ? 0.0 : (size > kMaxSize ? kMaxSize : size);

    const double cutoff = dampingHz >= 1.0 ? (dampingHz < 23520.0 ? dampingHz : 23520.0) : 1.0;
    // One-pole coefficient for the corner: 4800 Hz gives 1 - exp(-0.628), about 0.467. A higher
    // corner brings it nearer to 1, which means less damping.
    const double c = 1.0 - std::exp(-2.0 * std::numbers::pi * cutoff / kFactoryRate);

    // Zero is a fixed point of xorshift: it would yield zeros forever and every line would get the
    // same jitter factor.
    std::uint32_t x = seed != 0 ? seed : XorShift32::kZeroSeedReplacement;
    x = xorshift32(xorshift32(x));
    for (int i = 0; i < kLines; ++i) {
        x = xorshift32(x);
        const double u = static_cast<double>(x >> 8) / 16777216.0;
        // The factor runs from 0.97 to just under 1.03, so at size 1 the first line is 1384 to
        // 1469 samples long. The floor of 8 takes over at very small sizes.
        int length = static_cast<int>((0.97 + 0.06 * u) * (size * kLineBase[i]));
        if (length < 8)
            length = 8;
        const auto k = static_cast<std::size_t>(i);
        lineLengths[k] = length;
        // A line loses 60 dB in proportion to its length, so short and long lines die away at the
        // same rate. At a decay of 2 s, a line of 1440 samples gets 10^-0.045, about 0.90 per
        // pass.
        lineGains[k] = std::pow(10.0, -3.0 * length / decaySamples);
        damping[k].coefficient = c;
        const int bufferSize = bufferSizeFor(length);
        lines[k].buffer.assign(static_cast<std::size_t>(bufferSize), 0.0);
        // Valid as a mask because the size is a power of two; it also wraps the negative index
        // that writeIndex minus length gives near the buffer's start.
        lines[k].mask = bufferSize - 1;
    }
    for (int i = 0; i < kDiffusers; ++i) {
        int length = static_cast<int>(size * kDiffuserBase[i]);
        if (length < 4)
            length = 4;
        const auto k = static_cast<std::size_t>(i);
        diffuserLengths[k] = length;
        const int bufferSize = bufferSizeFor(length);
        diffusers[k].buffer.assign(static_cast<std::size_t>(bufferSize), 0.0);
        diffusers[k].mask = bufferSize - 1;
    }
}

double Reverb::diffuse(int k, double x) noexcept
{
    // A Schroeder all-pass: the same coefficient is used in the feedback and the feedforward path,
    // which keeps the magnitude response flat while spreading a click over time. Changing just one
    // of them would colour the sound.
    DelayLine& line = diffusers[static_cast<std::size_t>(k)];
    const double d = line.buffer[static_cast<std::size_t>((line.writeIndex - diffuserLengths[static_cast<std::size_t>(k)]) & line.mask)];
    const double v = x - kDiffusion * d;
    line.buffer[static_cast<std::size_t>(line.writeIndex)] = v;
    line.writeIndex = (line.writeIndex + 1) & line.mask;
    return d + kDiffusion * v;
}

double Reverb::averagePowerGain() const noexcept
{
    double meanSquare = 0.0;
    for (const double g : lineGains)
        meanSquare += g * g / kLines;
    // If every line gain were 0.9, the mean square would be 0.81 and the result 0.25 / 0.19, about
    // 1.32. Longer decays push the mean square toward 1 and the gain up steeply.
    return 0.25 / (1.0 - meanSquare);
}

void Reverb::blendOutputs(const Blend& b) noexcept
{
    // The evener's chains stand still while process runs unblended, so a switch in mid-stream
    // would start them unsettled.
    blended = true;
    blend = b;
}

double Reverb::Evener::AllPassChain::process(const double (&a2)[4], double x) noexcept
{
    for (std::size_t k = 0; k < 4; ++k) {
        // The chain's states belong to one coefficient table, so a chain must be given the same a2
        // on every call.
        const double y = a2[k] * (x + y2[k]) - x2[k];
        x2[k] = x1[k];
        x1[k] = x;
        y2[k] = y1[k];
        y1[k] = y;
        x = y;
    }
    return x;
}

void Reverb::lineSums(double inL, double inR, double& even, double& odd) noexcept
{
    const double xL = diffuse(1, diffuse(0, inL));
    const double xR = diffuse(3, diffuse(2, inR));

    double y[kLines];
    for (int j = 0; j < kLines; ++j) {
        const auto k = static_cast<std::size_t>(j);
        // Every line is read before any is written, because each write below needs the outputs of
        // all eight.
        const DelayLine& line = lines[k];
        const double tap = line.buffer[static_cast<std::size_t>((line.writeIndex - lineLengths[k]) & line.mask)];
        Damping& d = damping[k];
        // The low-pass sits inside the loop, so high frequencies lose more on every pass and die
        // away sooner than low ones.
        d.state = d.state + d.coefficient * (tap - d.state);
        y[j] = d.state;
    }

    // Fast Walsh-Hadamard butterfly: the Sylvester matrix without its 1/sqrt(8), applied below.
    const double a[kLines] = { y[0] + y[1], y[0] - y[1], y[2] + y[3], y[2] - y[3],
                               y[4] + y[5], y[4] - y[5], y[6] + y[7], y[6] - y[7] };
    const double b[kLines] = { a[0] + a[2], a[1] + a[3], a[0] - a[2], a[1] - a[3],
                               a[4] + a[6], a[5] + a[7], a[4] - a[6], a[5] - a[7] };
    // With all y at 1, row[0] is 8 and the rest are 0; scaled by 1/sqrt(8) that is 2.83, whose
    // square is the 8 units of energy that came in. The mix thus neither adds nor removes energy,
    // and the decay is left to the line gains and the damping.
    const double row[kLines] = { b[0] + b[4], b[1] + b[5], b[2] + b[6], b[3] + b[7],
                                 b[0] - b[4], b[1] - b[5], b[2] - b[6], b[3] - b[7] };

    for (int j = 0; j < kLines; ++j) {
        const auto k = static_cast<std::size_t>(j);
        DelayLine& line = lines[k];
        // Left feeds the even lines and right the odd ones; the matrix carries each side into the
        // other as the sound recirculates.
        const double input = (j % 2 == 0) ? xL : xR;
        line.buffer[static_cast<std::size_t>(line.writeIndex)] = 0.5 * input + (lineGains[k] * row[j]) * 0.35355339059327373;
        line.writeIndex = (line.writeIndex + 1) & line.mask;
    }

    // Summed from the outputs read above, so the current input is first heard after it has
    // travelled a whole line.
    even = ((y[0] + y[2]) + y[4]) + y[6];
    odd = ((y[1] + y[3]) + y[5]) + y[7];
}

void Reverb::Evener::answer(double even, double odd, Answers& out) noexcept
{
    out.stillL = 0.5 * even;
    out.stillR = 0.5 * odd;
    // Each evened output hears all eight lines, one set direct, the other a quarter cycle shifted:
    // eight lines where the still one hears four, so 1 / sqrt(2) keeps the room's loudness.
    const double evenLate = evenShiftedLast, oddLate = oddShiftedLast;
    // The previous shifted values were copied out first; overwriting them earlier would lose the
    // one-sample delay that the quarter-cycle relation rests on.
    evenShiftedLast = evenShifted.process(kShiftedChain, even);
    oddShiftedLast = oddShifted.process(kShiftedChain, odd);
    const double evenNow = evenDirect.process(kDirectChain, even);
    const double oddNow = oddDirect.process(kDirectChain, odd);
    // For eight unrelated lines of unit power this gives 8 x 0.125 = 1, the same as 4 x 0.25 on a
    // still output.
    out.evenL = kEvenedScale * (evenNow + oddLate);
    out.evenR = kEvenedScale * (oddNow - evenLate);
}

void Reverb::answer(double inL, double inR, Answers& out) noexcept
{
    double even = 0.0, odd = 0.0;
    lineSums(inL, inR, even, odd);
    evener.answer(even, odd, out);
}

void Reverb::process(double inL, double inR, double& outL, double& outR) noexcept
{
    // The unblended path skips the all-pass chains altogether and gives the same result as the
    // kStill weights.
    if (!blended) {
        double even = 0.0, odd = 0.0;
        lineSums(inL, inR, even, odd);
        outL = 0.5 * even;
        outR = 0.5 * odd;
        return;
    }
    Answers a;
    answer(inL, inR, a);
    // The order must match the weights in Blend: stillL, stillR, evenL, evenR.
    const double v[4] = { a.stillL, a.stillR, a.evenL, a.evenR };
    outL = ((blend.left[0] * v[0] + blend.left[1] * v[1]) + blend.left[2] * v[2]) + blend.left[3] * v[3];
    outR = ((blend.right[0] * v[0] + blend.right[1] * v[1]) + blend.right[2] * v[2]) + blend.right[3] * v[3];
}

} // namespace orrery::dsp::detail
