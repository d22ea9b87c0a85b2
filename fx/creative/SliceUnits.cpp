// Reverse Slicer replays each slice of the recent past backwards (or forwards, alternately or
// at random), crossfading between slices; Stutter/Glitch captures a slice at the start of a
// musical interval, by chance, and repeats it for the rest of the interval, pitched and
// optionally reversed. Both follow the host transport through a HostClock.
#include "fx/creative/SliceUnits.h"

#include "fx/kit/DelayLine.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxMath.h"
#include "fx/FxSync.h"
#include "fx/kit/HostClock.h"
#include "fx/kit/Smoother.h"

#include "dsp/XorShift32.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orrery::fx::detail {
namespace {

// Cuts live stereo input into slices and blends their replay with the dry signal. Both units take
// their settings once per block, then work sample by sample: read the song position, advance the
// clock, decide whether a slice begins, build the wet sample and mix it with the input. One unit
// reads moving heads in running delay lines, the other a fixed buffer filled at the start of an
// interval. Each block brackets its samples with the clock's begin() and end() and advances it
// once per sample. Choice parameters arrive as floats and are rounded by adding a half and
// truncating, which is correct from zero up.
inline int roundChoice(float v) noexcept
{
    return static_cast<int>(v + 0.5f);
}

// ---- Reverse Slicer -------------------------------------------------------------------------

enum FlipMode { flipReverse, flipAlternate, flipRandom };

// One playback voice. Two of them take turns, so the outgoing slice can fade out while its
// successor fades in.
struct Slice {
    bool active = false;
    bool reverse = true;
    bool releasing = false;
    // Also drives the fade-in and the position of the reversed head, so it keeps counting during
    // the release.
    int count = 0;          // samples since the slice began
    int length = 1 << 30;   // samples
    // At least 32 once startSlice() has set it, so the divisions by it in processBlock() are never
    // by zero.
    int fade = 64;          // fade length in samples
    int releaseAt = 0;      // count when the fade-out began
};

class ReverseSlicer final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() override
    {
        // Old audio must go, since a reversed head would otherwise reach back to sound from before
        // the reset.
        for (DelayLine& line : lines)
            line.clear();
        slices[0] = slices[1] = Slice {};
        // A zero-length current slice: the first sample after a reset starts a slice, also
        // when running freely.
        slices[0].length = 0;
        current = 0;
        sinceStart = 0;
        lastGrid = kNoGridIndex;
        clock.reset();
    }

protected:
    enum { length, sync, smooth, mode, mixParam };

    void onPrepare() override
    {
        // Enough for a 2 s slice read backwards while the next one fades in.
        const int twoSeconds = static_cast<int>(2.0f * sampleRateF);
        // A reversed head moves two samples of delay per sample played. A slice sounds for at most
        // 2 s plus a fade of a quarter of that, 2.5 s, so the head reaches about 5 s back; 2.6
        // times twoSeconds gives 5.2 s.
        for (DelayLine& line : lines)
            line.setup(std::max(static_cast<int>(static_cast<float>(twoSeconds) * 2.6f), -60) + 68);
        maxSlice = twoSeconds;
        mix.setTimeConstant(0.03f, sampleRateF);
        // reset() leaves the generator alone; only preparing returns the random directions to the
        // start of their sequence.
        rng.setSeed(0x2468ACEu);
    }

    void onParamsChanged() noexcept override { mix.setTarget(params[mixParam] / 100.0f, fresh); }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        clock.begin(ctx, sampleRate);
        const int k = roundChoice(params[sync]);
        const double nb = syncBeats(k);
        // With a note value chosen but the host stopped, slices still get the note's length from
        // the tempo, but are timed by sinceStart instead of the song position.
        const bool locked = k >= 1 && clock.playing;
        const double seconds = k < 1 ? params[length] / 1000.0 : syncSeconds(k, clock.bpm);
        const int sliceLength = std::max(static_cast<int>(sampleRate * std::clamp(seconds, 0.02, 2.0)), 64);
        // Smooth runs the fade from 1 % of the slice at 0 to 25 % at 100. A 500 ms slice at 48 kHz
        // is 24000 samples, so Smooth 50 gives 13 %, about 3120 samples.
        const int fadeLength = std::max(static_cast<int>(static_cast<float>(sliceLength) * (0.01f + 0.24f * params[smooth] / 100.0f)), 32);
        const int flip = roundChoice(params[mode]);

        for (int i = 0; i < numSamples; ++i) {
            bool start = false;
            if (!locked) {
                // Forgetting the grid cell makes the first locked sample, when the host starts
                // playing, begin a slice at once.
                lastGrid = kNoGridIndex;
                start = sinceStart >= slices[current].length;
            } else {
                // With a half-beat grid, position 3.7 lies in cell 7 and position 4.0 opens cell
                // 8. The test below is for a different cell, not a later one, so a jump backwards
                // in the song starts a slice too.
                const std::int64_t g = floorIndex(clock.position / nb);
                if (g != lastGrid) {
                    lastGrid = g;
                    start = true;
                } else {
                    // A grid step longer than 2 s is split here, which keeps the reversed head
                    // within the line.
                    start = sinceStart >= maxSlice;
                }
            }
            clock.advance();
            if (start)
                startSlice(sliceLength, fadeLength, flip);

            float wetL = 0.0f, wetR = 0.0f;
            for (Slice& slice : slices) {
                if (!slice.active)
                    continue;
                // Reversed: the head runs backwards through the audio before the slice began;
                // forwards: the previous `length` samples replayed.
                const float d = slice.reverse ? 2.0f * static_cast<float>(slice.count) + 2.0f
                                              : static_cast<float>(slice.length) + 1.0f;
                // Quarter-sine rise, silent on the slice's first sample. The release below
                // continues the same curve from its peak back to zero, so the two slices cross
                // over along sine and cosine.
                float e = slice.count < slice.fade
                              ? parabolicSine(0.25f * static_cast<float>(slice.count) / static_cast<float>(slice.fade))
                              : 1.0f;
                if (slice.releasing) {
                    const int gone = slice.count - slice.releaseAt;
                    if (gone >= slice.fade) {
                        slice.active = false;
                        continue;
                    }
                    // Multiplied in rather than assigned, so a slice released before its fade-in
                    // is complete goes on from its present level without a jump.
                    e *= parabolicSine(0.25f * static_cast<float>(gone) / static_cast<float>(slice.fade) + 0.25f);
                }
                wetL += e * lines[0].linear(d);
                wetR += e * lines[1].linear(d);
                if (slice.count < INT_MAX)
                    ++slice.count;
            }
            const float inL = dsp::finiteOrZero(left[i]);
            const float inR = dsp::finiteOrZero(right[i]);
            // Written after both heads have read, so the delays above count from the previous
            // sample, and only finite values enter the line.
            lines[0].write(inL);
            lines[1].write(inR);
            const float m = mix.next();
            left[i] = inL + m * (wetL - inL);
            right[i] = inR + m * (wetR - inR);
            if (sinceStart < INT_MAX)
                ++sinceStart;
        }
        clock.end();
    }

private:
    // Releases the current voice and restarts the other one as its successor. Length, fade and
    // direction are fixed here for the life of the slice; later parameter changes reach the next
    // one.
    void startSlice(int sliceLength, int fadeLength, int flip) noexcept
    {
        Slice& old = slices[current];
        // A voice already fading keeps its releaseAt; setting it again would restart the fade.
        // After a reset there is nothing to release.
        if (old.active && !old.releasing) {
            old.releasing = true;
            old.releaseAt = old.count;
        }
        const bool replacedReverse = old.reverse;
        current ^= 1;
        Slice& s = slices[current];
        s.length = sliceLength;
        s.fade = fadeLength;
        // Alternate inverts the slice being replaced, and because a reset leaves that flag true,
        // the first slice then plays forwards. Random reverses when the draw is below 0.6, leaning
        // towards reverse.
        s.reverse = flip == flipAlternate ? !replacedReverse : (flip == flipRandom ? rng.nextUnit() < 0.6f : true);
        s.active = true;
        s.releasing = false;
        s.count = 0;
        sinceStart = 0;
    }

    DelayLine lines[2];
    Slice slices[2];
    int current = 0;
    int sinceStart = 0;
    std::int64_t lastGrid = kNoGridIndex;
    HostClock clock;
    Smoother mix;
    dsp::XorShift32 rng { 0x2468ACEu };
    int maxSlice = 96000;
};

// ---- Stutter/Glitch -------------------------------------------------------------------------

constexpr double kIntervalBeats[4] = { 1.0, 2.0, 4.0, 8.0 }; // "1/4", "1/2", "1 Bar", "2 Bars"

enum StutterReverse { reverseOff, reverseOn, reverseRandom };

// Each interval is either left dry or split into passes of sliceLength samples: pass 0 records
// into capture, later passes replay it. The single counter count yields both the pass number and
// the place within it.
class StutterGlitch final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() override
    {
        for (std::vector<float>& c : capture)
            std::fill(c.begin(), c.end(), 0.0f);
        active = false;
        lastInterval = kNoGridIndex;
        count = 0;
        wetGain = 0.0f;
        clock.reset();
    }

protected:
    enum { sync, length, interval, chance, pitch, reverse, gate, mixParam };

    void onPrepare() override
    {
        // The longest slice is 2 s, 96000 samples at 48 kHz, and the buffer then holds 96008.
        for (std::vector<float>& c : capture)
            c.assign(static_cast<std::size_t>(2.0f * sampleRateF) + 8, 0.0f);
        capacity = static_cast<int>(capture[0].size());
        mix.setTimeConstant(0.02f, sampleRateF);
        wetGain = 0.0f;
        // One-pole smoothing with a 2.5 ms time constant, 120 samples at 48 kHz, for the change
        // between dry input and repeats.
        wetCoeff = 1.0f - std::exp(-1.0f / (0.0025f * sampleRateF));
        fadeLength = std::max(0.0015f * sampleRateF, 16.0f);
        rng.setSeed(81u);
    }

    void onParamsChanged() noexcept override { mix.setTarget(params[mixParam] / 100.0f, fresh); }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        clock.begin(ctx, sampleRate);
        const double beats = kIntervalBeats[std::clamp(roundChoice(params[interval]), 0, 3)];
        const int k = roundChoice(params[sync]);
        const double seconds = k < 1 ? params[length] / 1000.0 : syncSeconds(k, clock.bpm);
        const int reverseMode = roundChoice(params[reverse]);
        for (int i = 0; i < numSamples; ++i) {
            const std::int64_t here = floorIndex(clock.position / beats);
            clock.advance();
            if (here != lastInterval) {
                lastInterval = here;
                // Drawn once per interval, so the decision holds until the next one. A Chance of 0
                // never passes, because the comparison is strict.
                active = rng.nextUnit() * 100.0f < params[chance];
                count = 0;
                // Set only when an interval begins: the pass and position below are divisions by
                // this value, so changing it midway would move the playback point and mix old and
                // new recordings.
                sliceLength = std::max(static_cast<int>(sampleRate * std::clamp(seconds, 0.01, 2.0)), 32);
                sliceLength = std::min(sliceLength, capacity);
            }
            const float inL = dsp::finiteOrZero(left[i]);
            const float inR = dsp::finiteOrZero(right[i]);
            float wetL = 0.0f, wetR = 0.0f, e = 0.0f;
            if (active) {
                // With 6000-sample slices, count 13500 is pass 2 at position 1500.
                const int n = count / sliceLength;
                const int j = count % sliceLength;
                if (n == 0) {
                    // The first pass records; the dry signal passes meanwhile.
                    capture[0][static_cast<std::size_t>(j)] = inL;
                    capture[1][static_cast<std::size_t>(j)] = inR;
                } else {
                    if (j == 0)
                        startRepeat(n, reverseMode);
                    play(j, wetL, wetR);
                    e = 1.0f; // also while a gated repeat is silent
                }
                if (count < INT_MAX)
                    ++count;
            }
            // While recording, or in an interval that was not chosen, e is 0 and the gain sinks
            // towards the dry signal.
            wetGain = flush(wetGain + wetCoeff * (e - wetGain));
            const float g = wetGain * mix.next();
            left[i] = inL + g * (wetL - inL);
            right[i] = inR + g * (wetR - inR);
        }
        clock.end();
    }

private:
    // Pass n (from 1): each repeat Pitch semitones above the one before.
    void startRepeat(int n, int reverseMode) noexcept
    {
        // Pitch 3 on pass 4 makes 12 semitones, a rate of 2. The clamp stops the climb or fall at
        // two octaves.
        rate = std::clamp(std::exp2(params[pitch] * static_cast<float>(n) / 12.0f), 0.25f, 4.0f);
        reverseNow = reverseMode == reverseOn || (reverseMode == reverseRandom && rng.nextUnit() < 0.5f);
        // The lower bound leaves room for a whole fade at each end, however short the gate.
        playLength = std::max(2.0f * fadeLength, params[gate] / 100.0f * static_cast<float>(sliceLength));
    }

    void play(int j, float& wetL, float& wetR) const noexcept
    {
        // Interpolation also reads the sample after x, so the head stops at sliceLength - 2 and
        // the last index touched is sliceLength - 1.
        const float top = static_cast<float>(sliceLength - 2);
        const float jf = static_cast<float>(j);
        // 1.5 ms fades at both ends of the part that plays.
        const float e = std::clamp(std::min((std::min(top / rate, playLength) - jf) / fadeLength, jf / fadeLength), 0.0f, 1.0f);
        // Returns with the caller's zeros untouched, which is the silence of a closed gate.
        if (!(e > 0.0f))
            return;
        const float x = std::clamp(reverseNow ? top - rate * jf : rate * jf, 0.0f, top);
        const int i0 = static_cast<int>(x);
        const float f = x - static_cast<float>(i0);
        const std::size_t a = static_cast<std::size_t>(i0), b = a + 1;
        wetL = e * (capture[0][a] + f * (capture[0][b] - capture[0][a]));
        wetR = e * (capture[1][a] + f * (capture[1][b] - capture[1][a]));
    }

    std::vector<float> capture[2];
    HostClock clock;
    Smoother mix;
    dsp::XorShift32 rng { 81u };
    std::int64_t lastInterval = kNoGridIndex;
    bool active = false;
    bool reverseNow = false;
    int count = 0;
    int sliceLength = 1024;
    int capacity = 0;
    float rate = 1.0f;
    float playLength = 0.0f;
    float wetGain = 0.0f;
    float wetCoeff = 1.0f;
    float fadeLength = 72.0f;
};

} // namespace

std::unique_ptr<FxUnit> createReverseSlicer(const FxTypeInfo& info) { return makeFx<ReverseSlicer>(info); }
std::unique_ptr<FxUnit> createStutterGlitch(const FxTypeInfo& info) { return makeFx<StutterGlitch>(info); }

} // namespace orrery::fx::detail
