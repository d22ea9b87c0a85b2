// The granular cloud of a sample layer: for each of up to four oscillator voices, a pool of 48
// grains read from the voice's zone around a moving playhead.
//
// Grains are spawned at random intervals around a mean rate that follows density and size, so
// the cloud never pulses at a fixed period; each grain picks a start near the playhead, a pitch
// (free or from a quantised set), a pan and a gain, and is read with a raised-cosine window of
// adjustable taper through cubic interpolation. The summed cloud is normalised by the expected
// number of overlapping grains so density and size change the texture more than the level.
#include "engine/voice/LayerOffsets.h"
#include "engine/part/PartContext.h"
#include "engine/voice/Voice.h"

#include "dsp/SinTable.h"
#include "dsp/XorShift32.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace orrery {

namespace {

constexpr std::int64_t kMinLoopExtra = 64;  // a zone loop must be longer than this to be used
constexpr std::int64_t kMinGrainLength = 16;
constexpr double kMinBaseRate = 1.0 / 64.0;
constexpr double kMaxBaseRate = 16.0;

// The quantised pitch sets, by "Pitch Quant" choice ("Free" has none).
constexpr float kOctaves[] = { -24, -12, 0, 12, 24 };
constexpr float kFifths[] = { -24, -17, -12, -5, 0, 7, 12, 19, 24 };
constexpr float kTriad[] = { -24, -20, -17, -12, -8, -5, 0, 4, 7, 12, 16, 19, 24 };
struct PitchSet {
    const float* semis;
    int count;
};
constexpr PitchSet kPitchSets[] = { { nullptr, 0 },
                                    { kOctaves, static_cast<int>(std::size(kOctaves)) },
                                    { kFifths, static_cast<int>(std::size(kFifths)) },
                                    { kTriad, static_cast<int>(std::size(kTriad)) } };
constexpr int kMaxSetSize = static_cast<int>(std::size(kTriad));

inline float clampFinite(float x, float lo, float hi, float fallback) noexcept
{
    return std::isfinite(x) ? std::clamp(x, lo, hi) : fallback;
}

// The region a read position lives in: the zone loop when the zone loops, else the whole zone.
struct Region {
    double lo;
    double hi;
    double length;

    // Positions inside stay as they are; outside ones are brought in by modulo. A result that
    // rounding leaves on the upper edge (or a non-finite input) lands on the region's start.
    double wrap(double p) const noexcept
    {
        if (p >= lo && p < hi)
            return p;
        const double r = p - lo;
        const double q = lo + (r - length * std::floor(r / length));
        return q >= lo && q < hi ? q : lo;
    }
};

inline std::int64_t wrapIndex(std::int64_t i, std::int64_t n) noexcept
{
    if (i < 0)
        return i + n;
    return i >= n ? i - n : i;
}

// Catmull-Rom through y1..y2 at u in [0, 1).
inline float catmullRom(float y0, float y1, float y2, float y3, float u) noexcept
{
    const float v
        = y1 + 0.5f * u * (y2 - y0 + u * (2.0f * y0 - 5.0f * y1 + 4.0f * y2 - y3 + u * (3.0f * (y1 - y2) + y3 - y0)));
    return std::isfinite(v) ? v : 0.0f;  // a damaged zone plays silence, not NaN
}

// Both channels at pos in [0, n), the four indices taken modulo the zone length so a grain
// crossing the zone's end reads from its start. A mono zone reads its one channel once.
template <bool Stereo>
inline void readZone(const float* l, const float* r, std::int64_t n, double pos, float& outL, float& outR) noexcept
{
    const auto i = static_cast<std::int64_t>(pos);
    const auto u = static_cast<float>(pos - static_cast<double>(i));
    std::int64_t i0 = i - 1, i1 = i, i2 = i + 1, i3 = i + 2;
    if (i < 1 || i + 2 >= n) {
        i0 = wrapIndex(i0, n);
        i1 = wrapIndex(i1, n);
        i2 = wrapIndex(i2, n);
        i3 = wrapIndex(i3, n);
    }
    outL = catmullRom(l[i0], l[i1], l[i2], l[i3], u);
    outR = Stereo ? catmullRom(r[i0], r[i1], r[i2], r[i3], u) : outL;
}

// cos(pi y) for y in [0, 1], from the shared sine cycle with linear interpolation.
inline float tableCosHalf(const float* table, double y) noexcept
{
    const double c = (0.5 * y + 0.25) * dsp::detail::kSinTableSize;
    const auto i = static_cast<int>(c);
    const auto f = static_cast<float>(c - i);
    return table[i] + f * (table[i + 1] - table[i]);
}

// Raised-cosine fade over the first and last t/2 of the grain.
inline float grainWindow(const float* table, double x, double taper) noexcept
{
    const double half = 0.5 * taper;
    if (x < half)
        return 0.5f - 0.5f * tableCosHalf(table, x / half);
    if (x > 1.0 - half)
        return 0.5f - 0.5f * tableCosHalf(table, std::clamp((1.0 - x) / half, 0.0, 1.0));
    return 1.0f;
}

// The cloud settings shared by every pool of the layer for one sub-block.
struct CloudParams {
    double position;
    double speed;
    double sizeSeconds;
    double rate;       // grains per second
    float gain;        // output normalisation
    float taper;
    float gainSpread;
    float pitchRange;
    bool freePitch;
    float choices[kMaxSetSize];
    int choiceCount;
    float spread;
    float positionRandom;
    bool reverse;
};

} // namespace

double grainRate(double density, double sizeSeconds) noexcept
{
    const double r = std::sqrt(1.2 * std::pow(100.0, density) * std::exp2(4.0 * density) / sizeSeconds);
    return std::min(std::isfinite(r) ? std::clamp(r, 2.0, 200.0) : 200.0, 40.0 / sizeSeconds);
}

int grainPitchChoices(int quantMode, float range, float* out) noexcept
{
    const PitchSet& set = kPitchSets[std::clamp(quantMode, 0, static_cast<int>(std::size(kPitchSets)) - 1)];
    int count = 0;
    for (int j = 0; j < set.count; ++j)
        if (std::fabs(set.semis[j]) <= range + 0.01f)
            out[count++] = set.semis[j];
    return count;
}

void Voice::renderGrains(int layerIndex, const PartContext& ctx, const LayerFrame& frame, float playbackFrequency,
                         float* left, float* right, int n) noexcept
{
    Layer& layer = layers[layerIndex];
    const float* values = ctx.snapshot + layerIndex * kParamsPerLayer;

    CloudParams cp {};
    cp.position = clampFinite(eff(layerIndex, values, layerparam::granPos), 0.0f, 1.0f, 0.0f);
    cp.speed = clampFinite(eff(layerIndex, values, layerparam::granSpeed), -2.0f, 2.0f, 0.0f);
    cp.sizeSeconds = clampFinite(eff(layerIndex, values, layerparam::granSize), 5.0f, 1000.0f, 80.0f) / 1000.0;
    const float density
        = std::max(clampFinite(eff(layerIndex, values, layerparam::granDensity), 0.0f, 1.0e6f, 0.0f), 0.0f);
    cp.positionRandom = clampFinite(eff(layerIndex, values, layerparam::granPosRand), 0.0f, 1.0f, 0.0f);
    cp.pitchRange = clampFinite(eff(layerIndex, values, layerparam::granPitchRand), 0.0f, 24.0f, 0.0f);
    const int quantMode = static_cast<int>(clampFinite(values[layerparam::granQuant], 0.0f, 3.0f, 0.0f));
    cp.spread = clampFinite(eff(layerIndex, values, layerparam::granSpread), 0.0f, 1.0f, 0.0f);
    const float intensity = clampFinite(values[layerparam::granIntensity], 0.0f, 1.0f, 0.0f);
    const float window = clampFinite(values[layerparam::granWindow], 0.0f, 1.0f, 0.0f);
    cp.reverse = values[layerparam::granReverse] >= 0.5f;

    cp.rate = grainRate(density, cp.sizeSeconds);
    cp.taper = 0.06f + 0.94f * window;
    // The expected overlap (grains per second x grain length, less what the window tapers away)
    // sets the level, so a denser cloud is not louder.
    cp.gain = static_cast<float>((0.55 + 0.9 * intensity)
                                 / std::sqrt(std::max((1.0 - 0.625 * cp.taper) * cp.sizeSeconds * cp.rate, 0.6)));
    cp.gainSpread = -0.45f * (1.0f - intensity);
    cp.freePitch = quantMode == 0;
    cp.choiceCount = cp.freePitch ? 0 : grainPitchChoices(quantMode, cp.pitchRange, cp.choices);

    const float* sinTable = dsp::detail::sinTable();
    float* scratchLeft = scratch[0];
    float* scratchRight = scratch[1];
    const int voices = std::clamp(layer.numOscVoices, 0, kGrainPools);

    for (int i = 0; i < voices; ++i) {
        GrainPool& pool = layer.grainPools[i];
        const dsp::SampleZone* zone = pool.zone;
        if (zone == nullptr)
            continue;
        auto length = static_cast<std::int64_t>(zone->left.size());
        if (!zone->right.empty())
            length = std::min(length, static_cast<std::int64_t>(zone->right.size()));
        const double poolRate = std::isfinite(pool.hostRate) && pool.hostRate > 0.0 ? pool.hostRate : 48000.0;
        if (length < 64 || !std::isfinite(zone->sampleRate) || zone->sampleRate <= 0.0)
            continue;  // too short for a grain: this voice is silent

        std::fill_n(scratchLeft, n, 0.0f);
        std::fill_n(scratchRight, n, 0.0f);

        const float* dataLeft = zone->left.data();
        const bool stereo = !zone->right.empty();
        const float* dataRight = stereo ? zone->right.data() : dataLeft;
        const auto zoneLength = static_cast<double>(length);
        const std::int64_t loopStart = std::clamp<std::int64_t>(zone->loopStart, 0, length);
        const std::int64_t loopEnd = std::clamp<std::int64_t>(zone->loopEnd, 0, length);
        const bool looping = zone->loop && loopEnd > loopStart + kMinLoopExtra;
        const Region region = looping ? Region { static_cast<double>(loopStart), static_cast<double>(loopEnd),
                                                 static_cast<double>(loopEnd - loopStart) }
                                      : Region { 0.0, zoneLength, zoneLength };

        // Base read rate: the zone resampled to the host rate, at the voice's pitch relative to
        // the zone's root.
        const double zoneToHost = zone->sampleRate / poolRate;
        const double rootHz = 440.0 * std::exp2((zone->rootNote + 0.01 * zone->fineCents - 69.0) / 12.0);
        double ratio = 1.0;
        if (playbackFrequency > 0.0f) {
            ratio = static_cast<double>(playbackFrequency) * std::exp2(static_cast<double>(frame.offset[i]) / 12.0)
                / rootHz;
            if (!std::isfinite(ratio))
                ratio = 1.0;
        }
        double base = zoneToHost * ratio;
        base = std::isfinite(base) ? std::clamp(base, kMinBaseRate, kMaxBaseRate) : 1.0;

        const float fromGain = pool.gain < 0.0f ? cp.gain : pool.gain;
        pool.previousGain = fromGain;
        pool.gain = cp.gain;
        const float gainStep = (cp.gain - fromGain) / static_cast<float>(n);

        const double headStep = zoneToHost * cp.speed;
        const double meanInterval = poolRate / cp.rate;
        const auto grainSamples = poolRate * cp.sizeSeconds;
        dsp::XorShift32 rng(pool.state);

        for (int k = 0; k < n; ++k) {
            pool.spawnTimer -= 1.0;
            if (pool.spawnTimer <= 0.0) {
                Grain* grain = nullptr;
                for (Grain& g : pool.grains)
                    if (!g.active) {
                        grain = &g;
                        break;
                    }
                if (grain != nullptr) {
                    const double u1 = rng.nextUnit();
                    const float u2 = cp.pitchRange > 0.0f ? rng.nextUnit() : 0.0f;
                    const double u3 = rng.nextUnit();
                    const float u4 = rng.nextUnit();
                    const float u5 = rng.nextUnit();

                    const double start = pool.playhead + (zoneLength - 1.0) * cp.position
                                       + zoneLength * cp.positionRandom * (u1 - 0.5);
                    float semis = 0.0f;
                    if (cp.pitchRange > 0.0f) {
                        if (cp.freePitch)
                            semis = (2.0f * u2 - 1.0f) * cp.pitchRange;
                        else if (cp.pitchRange >= 0.5f)
                            semis = cp.choices[std::min(static_cast<int>(u2 * static_cast<float>(cp.choiceCount)),
                                                        cp.choiceCount - 1)];
                    }
                    const double increment = base * std::exp2(static_cast<double>(semis) / 12.0);
                    const float angle
                        = 0.5f * std::numbers::pi_v<float> * (0.5f + 0.5f * cp.spread * (2.0f * u4 - 1.0f));

                    grain->position = region.wrap(start);
                    grain->increment = cp.reverse ? -increment : increment;
                    grain->length
                        = std::max(static_cast<std::int64_t>(grainSamples * (0.9 + 0.2 * u3)), kMinGrainLength);
                    grain->age = 0;
                    grain->panLeft = std::cos(angle) * std::numbers::sqrt2_v<float>;
                    grain->panRight = std::sin(angle) * std::numbers::sqrt2_v<float>;
                    grain->gain = 1.0f + cp.gainSpread * u5;
                    grain->window = cp.taper;
                    grain->reverse = cp.reverse;
                    grain->active = true;
                }
                const double u6 = rng.nextUnit();
                pool.spawnTimer += (0.55 + 0.9 * u6) * meanInterval;
            }

            float sumLeft = 0.0f;
            float sumRight = 0.0f;
            for (Grain& g : pool.grains) {
                if (!g.active)
                    continue;
                const double x = static_cast<double>(g.age) / static_cast<double>(g.length);
                const float e = grainWindow(sinTable, x, g.window) * g.gain;
                float sl, sr;
                if (stereo)
                    readZone<true>(dataLeft, dataRight, length, g.position, sl, sr);
                else
                    readZone<false>(dataLeft, dataLeft, length, g.position, sl, sr);
                sumLeft += g.panLeft * e * sl;
                sumRight += g.panRight * e * sr;
                g.position = region.wrap(g.position + g.increment);
                if (++g.age >= g.length)
                    g.active = false;
            }
            const float outGain = fromGain + gainStep * static_cast<float>(k + 1);
            scratchLeft[k] += outGain * sumLeft;
            scratchRight[k] += outGain * sumRight;
            pool.playhead = region.wrap(pool.playhead + headStep);
        }
        pool.state = rng.state;

        const float gl = frame.gainLeft[i];
        const float gr = frame.gainRight[i];
        for (int k = 0; k < n; ++k) {
            left[k] += gl * scratchLeft[k];
            right[k] += gr * scratchRight[k];
        }
    }
}

} // namespace orrery
