// Two more modulated-delay units: Multi Chorus (a chorus whose character morphs through four
// stored characters) and Vibrato (pure pitch vibrato with the depth normalised so a setting
// gives the same pitch deviation at any rate).
#include "fx/kit/DelayLine.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxLfo.h"
#include "fx/kit/FxMath.h"
#include "fx/FxSync.h"
#include "fx/modulation/ModulationUnits.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orrery::fx::detail {
namespace {

// Flushes values too small to hear to zero before they enter a delay ring. A decaying feedback
// tail would otherwise sink into denormal floats, which many processors handle slowly. NaN fails
// both comparisons and passes through, so inputs are filtered with finiteOrZero first.
float ringValue(float x) noexcept
{
    return (x < 1e-20f && x > -1e-20f) ? 0.0f : x;
}

float softClip(float x) noexcept
{
    x = std::clamp(x, -1.5f, 1.5f);
    return x - 0.14814815f * x * x * x;
}

// One set of chorus settings. It serves both for the fixed morph points and for the blend between
// two of them, so a new field must also be interpolated in updateCharacter.
struct Character {
    float baseMs, depthMs, rateHz;
    // Gain of each voice. A level of 0.001 or less drops the voice from the sum, so fading a level
    // to zero is how a morph changes the number of voices.
    float levels[4];
    // randomBlend runs from 0, a pure periodic sweep, to 1, pure random movement. feedback is the
    // loop gain for the voices together, before it is shared out among them.
    float randomBlend, tone, feedback;
};

// Morph positions 0 to 3.
constexpr Character kCharacters[4] = {
    { 3.5f, 0.9f, 0.32f, { 1.0f, 1.0f, 0.0f, 0.0f }, 0.0f, 1.0f, 0.0f },
    { 7.0f, 3.0f, 0.7f, { 1.0f, 0.0f, 0.0f, 0.0f }, 0.05f, 0.75f, 0.0f },
    { 13.0f, 4.5f, 0.45f, { 1.0f, 0.9f, 0.8f, 0.7f }, 0.35f, 0.7f, 0.15f },
    { 9.0f, 2.2f, 2.4f, { 1.0f, 0.7f, 0.0f, 0.0f }, 0.8f, 0.5f, 0.1f },
};

// Fixed, distinct seeds give each LFO its own random path and make that path the same after every
// prepare. Entries 0 to 3 belong to the four voices; 4 to 7 are their counterparts for the right
// channel.
constexpr std::uint32_t kVoiceSeeds[8] = { 4660u, 12579u, 20498u, 28417u, 36336u, 44255u, 52174u, 60093u };
constexpr float kVoiceDelayScale[4] = { 1.0f, 1.15f, 1.3f, 1.45f };

// Each channel has one delay ring read by up to four voices. Settings are recomputed every 32
// samples from the smoothed morph position, while the sweeps, width and mix move on every sample.
class MultiChorusFx final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() noexcept override
    {
        ringLeft.clear();
        ringRight.clear();
        toneLeft.reset();
        toneRight.reset();
    }

protected:
    void onPrepare() override
    {
        // Room for 60 ms. The longest read is at morph position 2 with Depth at 200%: 13 * 1.45 +
        // 4.5 * 2 = 27.85 ms, so larger stored delays must be checked against this size. The inner
        // maximum keeps a usable ring at very low sample rates.
        ringLeft.setup(std::max(static_cast<int>(0.06f * sampleRateF), 4) + 4);
        ringRight.setup(std::max(static_cast<int>(0.06f * sampleRateF), 4) + 4);
        for (Smoother* s : { &morph, &width, &mix })
            s->setTimeConstant(0.08f, sampleRateF);
        // A new prepare restarts every LFO so renders repeat; reset() keeps them running.
        for (int k = 0; k < 8; ++k) {
            lfos[k] = Lfo {};
            // Shape 6 is the smooth random shape, the one kVibratoLfoShapes uses for "Random". The
            // periodic part of the sweep comes from phase instead.
            lfos[k].shape = 6;
            lfos[k].rng = kVoiceSeeds[k];
        }
        phase = 0.0f;
    }

    void onParamsChanged() noexcept override
    {
        // Maps 0 to 100% onto positions 0 to 3, so the default of 33% lands at 0.99, almost
        // exactly on the second character. Speed, Depth and Tone are not handled here;
        // updateCharacter reads them directly.
        morph.setTarget(params[0] / 100.0f * 3.0f, fresh);
        width.setTarget(params[3] / 100.0f, fresh);
        mix.setTarget(params[5] / 100.0f, fresh);
        if (fresh)
            updateCharacter();
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        const float msToSamples = 0.001f * sampleRateF;
        for (int start = 0; start < numSamples; start += 32) {
            const int m = std::min(32, numSamples - start);
            // The morph has to advance before updateCharacter, which reads its current value.
            morph.advance(m);
            updateCharacter();
            const float increment = rate / sampleRateF;
            for (int i = start; i < start + m; ++i) {
                const float phi = phase;
                phase += increment;
                phase -= std::floor(phase);
                const float w = width.next();
                const float mx = mix.next();
                float r[8];
                // All eight LFOs step on every sample, even for silent voices, so a voice that
                // fades in during a morph joins a path that has kept moving.
                for (int k = 0; k < 8; ++k)
                    r[k] = lfos[k].next();
                // A single NaN or infinity written to the ring could keep circulating through the
                // feedback, so bad input becomes silence here.
                const float xl = dsp::finiteOrZero(left[i]);
                const float xr = dsp::finiteOrZero(right[i]);
                float eL = 0.0f;
                float eR = 0.0f;
                for (int k = 0; k < 4; ++k) {
                    const float g = character.levels[k];
                    if (!(g > 0.001f))
                        continue;
                    const float j = character.randomBlend;
                    // Voices sit a quarter cycle apart, so their pitch shifts don't all go the
                    // same way at once.
                    const float voicePhase = phi + 0.25f * static_cast<float>(k);
                    const float bL = (1.0f - j) * parabolicSine(voicePhase) + j * r[k];
                    // Width 0 makes this equal to bL, so both channels sweep alike. Width 1 moves
                    // the right sweep on by a quarter cycle and replaces its random part with LFO
                    // k + 4.
                    const float bR = (1.0f - j) * parabolicSine(voicePhase + 0.25f * w) + j * (r[k] + w * (r[k + 4] - r[k]));
                    const float base = character.baseMs * kVoiceDelayScale[k];
                    // Maps the sweep from -1..1 to 0..1, so the delay moves between base and base
                    // + modDepth. The second character's first voice at 100% Depth runs from 7 to
                    // 10 ms. Reads come before this sample's write, so the echo sum can feed the
                    // ring without depending on itself.
                    eL += g * ringLeft.hermite((base + modDepth * (0.5f + 0.5f * bL)) * msToSamples);
                    eR += g * ringRight.hermite((base + modDepth * (0.5f + 0.5f * bR)) * msToSamples);
                }
                ringLeft.write(ringValue(xl + softClip(feedbackGain * eL)));
                ringRight.write(ringValue(xr + softClip(feedbackGain * eR)));
                left[i] = xl + mx * (toneLeft.lowpass(wetGain * eL) - xl);
                right[i] = xr + mx * (toneRight.lowpass(wetGain * eR) - xr);
            }
        }
    }

private:
    // Interpolates the stored characters at the current morph position and derives the
    // per-sub-block rates, gains and tone.
    void updateCharacter() noexcept
    {
        const float a = std::clamp(morph.current, 0.0f, 3.0f);
        // The cap at 2 keeps h + 1 inside the table. Position 3 then becomes h = 2 with f = 1,
        // which is exactly the last character.
        const int h = std::min(static_cast<int>(a), 2);
        const float f = a - static_cast<float>(h);
        const Character& p = kCharacters[h];
        const Character& q = kCharacters[h + 1];
        const auto lerp = [f](float x, float y) { return x + f * (y - x); };
        character.baseMs = lerp(p.baseMs, q.baseMs);
        character.depthMs = lerp(p.depthMs, q.depthMs);
        // Rates blend in the log domain so the change sounds even: halfway between 0.32 and 0.7 Hz
        // is about 0.47 Hz, not 0.51.
        character.rateHz = std::exp(std::log(p.rateHz) + f * (std::log(q.rateHz) - std::log(p.rateHz)));
        for (int k = 0; k < 4; ++k)
            character.levels[k] = lerp(p.levels[k], q.levels[k]);
        character.randomBlend = lerp(p.randomBlend, q.randomBlend);
        character.tone = lerp(p.tone, q.tone);
        character.feedback = lerp(p.feedback, q.feedback);

        rate = params[1] / 100.0f * character.rateHz;
        // The random LFOs run at 0.8 of the periodic rate, so the two movements don't stay in
        // step.
        for (Lfo& lfo : lfos)
            lfo.increment = std::max(0.8f * rate, 0.0f) / sampleRateF;
        // Tone at 50% leaves the character's own cutoff unchanged; 0% halves it and 100% doubles
        // it. A character tone of 0.75 gives 15625 Hz at the midpoint.
        const float cutoff = (2500.0f + 17500.0f * character.tone) * std::exp2(2.0f * (params[4] / 100.0f - 0.5f));
        toneLeft.setCutoff(sampleRateF, cutoff);
        toneRight.setCutoff(sampleRateF, cutoff);
        const float g = character.levels[0] + character.levels[1] + character.levels[2] + character.levels[3];
        // Keeps loudness steady as voices come and go, treating them as uncorrelated: levels
        // summing to 2 give a gain of 0.71. The 0.5 floor bounds the gain.
        wetGain = 1.0f / std::sqrt(std::max(g, 0.5f));
        // Divides by the plain sum, because in the worst case the voices add in phase. With levels
        // summing to 3.4, 0.15 becomes 0.044 per voice and the loop still totals at most 0.15.
        feedbackGain = character.feedback / std::max(g, 1.0f);
        modDepth = params[2] / 100.0f * character.depthMs;
    }

    DelayLine ringLeft;
    DelayLine ringRight;
    OnePole toneLeft;
    OnePole toneRight;
    Lfo lfos[8];
    Smoother morph;
    Smoother width;
    Smoother mix;
    float phase = 0.0f;
    Character character = kCharacters[0];
    float rate = 0.0f;
    float wetGain = 1.0f;
    float feedbackGain = 0.0f;
    float modDepth = 0.0f;
};

// Turns the Shape choice into an Lfo shape number. It shares its index with kVibratoSlopes, so the
// two change together.
constexpr int kVibratoLfoShapes[] = { 0, 1, 6 };
// Peak slope of each shape per cycle (sine 2 pi, triangle 4, smooth random about 3): dividing
// by it makes a Depth setting the same pitch deviation at any rate.
constexpr float kVibratoSlopes[] = { 6.2831855f, 4.0f, 3.0f };

// Delays each channel by a swept amount; the changing delay bends the pitch. There is no feedback,
// so the rings hold plain input.
class VibratoFx final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() noexcept override
    {
        ringLeft.clear();
        ringRight.clear();
    }

protected:
    void onPrepare() override
    {
        // The sweep is capped at 40 ms each side of its middle. At 48 kHz that is 1920 samples, so
        // the longest read is 2 + 2 * 1920 = 3842 and the ring gets 3860.
        maxDepth = 0.04f * sampleRateF;
        ringLeft.setup(static_cast<int>(2.0f * maxDepth) + 20);
        ringRight.setup(static_cast<int>(2.0f * maxDepth) + 20);
        for (Smoother* s : { &depth, &stereo, &mix })
            s->setTimeConstant(0.12f, sampleRateF);
        // A new prepare restarts both LFOs so renders repeat; reset() keeps them running.
        lfo1 = Lfo {};
        lfo2 = Lfo {};
        // A second seed keeps the two random paths different; with equal seeds the Stereo control
        // would do nothing for "Random". Resetting the LFOs also drops their shape, which
        // onParamsChanged sets again.
        lfo2.rng = 2882400018u;
    }

    void onParamsChanged() noexcept override
    {
        // Depth is missing here because its target depends on the current rate, which may follow
        // the host tempo; processBlock sets it for each block.
        stereo.setTarget(params[4] / 100.0f, fresh);
        mix.setTarget(params[5] / 100.0f, fresh);
        shapeChoice = std::clamp(static_cast<int>(params[3] + 0.5f), 0, 2);
        lfo1.shape = lfo2.shape = kVibratoLfoShapes[shapeChoice];
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        double rate = params[0];
        const double beats = syncBeats(static_cast<int>(params[1] + 0.5f));
        if (beats > 0.0) {
            rate = clampTempo(ctx.bpm) / (60.0 * beats);
            // The phase follows the song position only during playback. When the host is stopped,
            // the sweep runs on freely at the synced rate.
            if (ctx.isPlaying)
                lfo1.phase = static_cast<float>(syncPhase(ctx.ppqPosition, beats));
        }
        // The floor keeps the division in the depth formula away from zero.
        const float h = std::max(static_cast<float>(rate), 0.01f);
        lfo1.increment = lfo2.increment = h / sampleRateF;
        // Pitch deviation is how fast the delay changes: d * slope * rate / sampleRate. Solving
        // for d, with 0.0595 (about one semitone) as full scale, gives about 27 samples for a 5 Hz
        // sine at 30% and 48 kHz. At slow rates maxDepth takes over, for a full-depth sine below
        // about 0.24 Hz, and the deviation is then smaller.
        depth.setTarget(std::min(sampleRateF * params[2] / 100.0f * 0.0595f / (h * kVibratoSlopes[shapeChoice]), maxDepth), fresh);
        const bool random = shapeChoice == 2;
        for (int i = 0; i < numSamples; ++i) {
            const float d = depth.next();
            const float s = stereo.next();
            const float m = mix.next();
            // Saved before next() moves lfo1 on, so both channels are evaluated at the same
            // moment.
            const float phi = lfo1.phase;
            const float vL = lfo1.next();
            const float v2 = lfo2.next();
            float vR = vL + s * (v2 - vL);
            if (!random) {
                // Periodic shapes get their stereo from one LFO read at two phases, up to half a
                // cycle apart. Working on a copy leaves lfo1 undisturbed. Random movement has no
                // such offset, so it blends towards lfo2 instead.
                Lfo offset = lfo1;
                offset.phase = phi + 0.5f * s - std::floor(phi + 0.5f * s);
                offset.increment = 0.0f;
                vR = offset.next();
            }
            const float xl = dsp::finiteOrZero(left[i]);
            const float xr = dsp::finiteOrZero(right[i]);
            // With v between -1 and 1 the delay runs from 2 to 2 + 2 * d samples, so it never
            // falls below two samples.
            const float wl = ringLeft.hermite(2.0f + d * (vL + 1.0f));
            const float wr = ringRight.hermite(2.0f + d * (vR + 1.0f));
            ringLeft.write(ringValue(xl));
            ringRight.write(ringValue(xr));
            left[i] = xl + m * (wl - xl);
            right[i] = xr + m * (wr - xr);
        }
    }

private:
    DelayLine ringLeft;
    DelayLine ringRight;
    Lfo lfo1;
    Lfo lfo2;
    Smoother depth;
    Smoother stereo;
    Smoother mix;
    float maxDepth = 0.0f;
    int shapeChoice = 0;
};

} // namespace

std::unique_ptr<FxUnit> createMultiChorus(const FxTypeInfo& info) { return makeFx<MultiChorusFx>(info); }
std::unique_ptr<FxUnit> createVibrato(const FxTypeInfo& info) { return makeFx<VibratoFx>(info); }

} // namespace orrery::fx::detail
