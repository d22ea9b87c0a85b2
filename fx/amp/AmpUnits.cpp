// The amp units: guitar, bass and organ amplifier models.
//
// Each runs its nonlinear stages at 2x between a half-band up- and down-sampler, keeps
// per-channel filter states and shares the smoothed values and coefficients between the
// channels. The tone controls are smoothed once per 32-sample sub-block and their sections
// redesigned only while they move, so a still knob costs nothing.
#include "fx/amp/AmpUnits.h"

#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxMath.h"
#include "dsp/NonFinite.h"
#include "fx/kit/Oversampler.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace orrery::fx::detail {
namespace {

// The step, in samples, at which the tone knobs are followed. A 100-sample block is cut into 32,
// 32, 32 and 4, so the last piece may be shorter and the smoothers are stepped by its real length.
constexpr int kToneSubBlock = 32;

// Amplitude ratio, not power, hence the 20: +24 dB gives about 15.8 and -24 dB about 0.063.
inline float dbToGain(float db) noexcept
{
    return std::pow(10.0f, db / 20.0f);
}

// Fraction of the remaining distance a one-pole follower covers per sample, so that 1/e of it is
// left after the given time. 5 ms at 48 kHz is 240 samples, which gives about 0.0042. Both
// arguments must be above zero.
inline float timeCoefficient(float seconds, float sampleRate) noexcept
{
    return 1.0f - std::exp(-1.0f / (seconds * sampleRate));
}

// Steps every smoother of a group by a whole sub-block when any of them still moves; true
// when the group moved, so the caller redesigns the sections that follow it.
template <std::size_t N>
bool stepToneGroup(Smoother* const (&group)[N], int numSamples) noexcept
{
    // Read before the step below, so a step that brings the last smoother to its target still
    // returns true and the sections are redesigned with the final value.
    bool moving = false;
    for (Smoother* s : group)
        moving = moving || !s->settled();
    if (!moving)
        return false;
    for (Smoother* s : group)
        s->advance(numSamples);
    return true;
}

// A cabinet: a short list of cookbook stages and an output factor that restores its level.
struct CabStage {
    int type; // 0 low-pass, 1 high-pass, 4 peaking
    float hz;
    float q;
    float db;
};

// Points at a constant stage table and owns nothing. numStages must fit the MaxStages of the
// CabinetChain it is loaded into, as select copies it unchecked.
struct Cabinet {
    const CabStage* stages;
    int numStages;
    float output;
};

// Both channels' cabinet filters, designed for the cabinet chosen last.
template <int MaxStages>
struct CabinetChain {
    // First index the channel, second the stage. Entries from numStages on may hold an earlier
    // cabinet's design and are not run.
    CookbookBiquad filters[2][MaxStages];
    // No menu choice is negative, so the first select designs the filters. Until then zero stages
    // and an output of 1 leave the signal unchanged.
    int choice = -1;
    int numStages = 0;
    float output = 1.0f;

    // Covers the unused stages too, so that a longer cabinet chosen later does not start from old
    // signal left in them. The choice, stage count and output factor stay.
    void reset() noexcept
    {
        for (auto& channel : filters)
            for (auto& b : channel)
                b.reset();
    }

    // Redesigns the filters when the choice changed or `force` is set; a choice outside the
    // table takes its first entry.
    template <std::size_t N>
    void select(const Cabinet (&table)[N], int newChoice, double sampleRate, bool force) noexcept
    {
        static_assert(N > 0);
        // The sample rate is not compared, so a caller whose rate changed must pass force;
        // otherwise the filters would keep corners worked out for the old rate.
        if (newChoice == choice && !force)
            return;
        // The raw number is kept, even one outside the table, so repeating it returns early above.
        choice = newChoice;
        const Cabinet& cabinet = newChoice >= 1 && newChoice < static_cast<int>(N) ? table[newChoice] : table[0];
        numStages = cabinet.numStages;
        output = cabinet.output;
        for (int j = 0; j < numStages; ++j) {
            const CabStage& st = cabinet.stages[j];
            for (auto& channel : filters)
                channel[j].design(st.type, sampleRate, st.hz, st.q, st.db);
        }
    }

    // Through the chosen stages, without the output factor.
    float process(int channel, float x) noexcept
    {
        // The stages run in series in table order. With none, as for Off, the input comes back
        // untouched.
        for (int j = 0; j < numStages; ++j)
            x = filters[channel][j].process(x);
        return x;
    }
};

// 10^(1/20). dbToGain is not constexpr, so the constant cabinet tables cannot call it.
constexpr float kPlusOneDb = 1.1220185f;

// ---------------------------------------------------------------------------------------------
// Guitar amp

struct GuitarModelDef {
    // Corner of the high-pass ahead of the gain stages: 60 Hz for Clean up to 150 Hz for Modern,
    // so less bass reaches the clipping in the models with more drive.
    float inputHighPassHz;
    float brightDb;
    // Number of tube stages in series, 1 to 3. Channel holds three filter pairs, and
    // onParamsChanged takes the root of the drive by this count, so it cannot be 0.
    int stages;
    // Total gain shared by the stages at Gain 0%, with the 100% value below. Both must be above
    // zero, because the knob interpolates by their ratio.
    float driveAtMin;
    float driveAtMax;
    float stageLowPassHz;
    float stageHighPassHz;
    // Offset added ahead of each tubeCurve, which makes the two half-waves clip differently.
    float bias;
    float bassHz;
    float midHz;
    float midQ;
    float trebleHz;
    // Added in dB to the Mid knob's gain: Clean keeps a 4 dB dip at 420 Hz with the knob at 50%.
    float midOffsetDb;
    // Gain into the power stage while the sag envelope is at zero.
    float powerDrive;
    // How strongly the envelope lowers that gain. At an envelope of 1, Crunch goes from 2 to 2 /
    // 1.35, about 1.48.
    float sag;
    float outputTrim;
};

// Indexed by the rounded Model value, so the order must follow kGuitarModels in AmpTypes.cpp. From
// Clean to Modern the top drive rises from 9 to 1200, while the bias grows and the band between
// the stage high-pass and low-pass narrows.
constexpr GuitarModelDef kGuitarModelDefs[] = {
    // Clean
    { .inputHighPassHz = 60, .brightDb = 3, .stages = 2, .driveAtMin = 1, .driveAtMax = 9, .stageLowPassHz = 9500,
      .stageHighPassHz = 20, .bias = 0.1f, .bassHz = 110, .midHz = 420, .midQ = 0.7f, .trebleHz = 2800,
      .midOffsetDb = -4, .powerDrive = 1.2f, .sag = 0.25f, .outputTrim = 0.9f },
    // Crunch
    { .inputHighPassHz = 85, .brightDb = 4, .stages = 2, .driveAtMin = 2, .driveAtMax = 70, .stageLowPassHz = 8000,
      .stageHighPassHz = 40, .bias = 0.25f, .bassHz = 120, .midHz = 650, .midQ = 0.8f, .trebleHz = 2500,
      .midOffsetDb = 0, .powerDrive = 2, .sag = 0.35f, .outputTrim = 0.8f },
    // Brit
    { .inputHighPassHz = 100, .brightDb = 3, .stages = 3, .driveAtMin = 4, .driveAtMax = 250, .stageLowPassHz = 7500,
      .stageHighPassHz = 60, .bias = 0.3f, .bassHz = 110, .midHz = 800, .midQ = 0.9f, .trebleHz = 2300,
      .midOffsetDb = 2, .powerDrive = 2.2f, .sag = 0.3f, .outputTrim = 0.75f },
    // Lead
    { .inputHighPassHz = 120, .brightDb = 2, .stages = 3, .driveAtMin = 8, .driveAtMax = 700, .stageLowPassHz = 7000,
      .stageHighPassHz = 80, .bias = 0.35f, .bassHz = 100, .midHz = 550, .midQ = 0.8f, .trebleHz = 2400,
      .midOffsetDb = -1, .powerDrive = 2.5f, .sag = 0.25f, .outputTrim = 0.7f },
    // Modern
    { .inputHighPassHz = 150, .brightDb = 2, .stages = 3, .driveAtMin = 12, .driveAtMax = 1200, .stageLowPassHz = 6500,
      .stageHighPassHz = 120, .bias = 0.4f, .bassHz = 90, .midHz = 700, .midQ = 0.7f, .trebleHz = 2600,
      .midOffsetDb = -4, .powerDrive = 3, .sag = 0.2f, .outputTrim = 0.7f },
};
constexpr int kNumGuitarModels = static_cast<int>(std::size(kGuitarModelDefs));

// Fields are type, hz, q and db. Read in order, this is a high-pass at 85 Hz, peaks at 120, 450
// and 2200 Hz, then two low-passes in series, which fall off more steeply than one. The other
// cabinets follow the same pattern.
constexpr CabStage kCab1x12[] = { { 1, 85, 0.9f, 0 },      { 4, 120, 1.2f, 3 },  { 4, 450, 1, -2.5f },
                                  { 4, 2200, 1.4f, 3.5f }, { 0, 5500, 0.75f, 0 }, { 0, 6500, 0.6f, 0 } };
constexpr CabStage kCab2x12[] = { { 1, 75, 1, 0 },     { 4, 110, 1.3f, 4 },  { 4, 600, 1, -2 },    { 4, 1800, 1.2f, 3 },
                                  { 4, 3200, 2, 2 },   { 0, 5000, 0.7f, 0 }, { 0, 6000, 0.6f, 0 } };
constexpr CabStage kCab4x12[] = { { 1, 70, 1.1f, 0 },      { 4, 105, 1.4f, 3.5f }, { 4, 500, 0.9f, -3 },
                                  { 4, 2500, 1.8f, 4.5f }, { 4, 4200, 2.5f, -3 },  { 0, 4600, 0.7f, 0 },
                                  { 0, 5500, 0.65f, 0 } };
constexpr CabStage kCabOpen[] = { { 1, 100, 0.7f, 0 }, { 4, 180, 1, 1.5f },  { 4, 1200, 1, 2 },
                                  { 4, 3000, 1.5f, 3 }, { 0, 7000, 0.7f, 0 }, { 0, 8500, 0.6f, 0 } };

// Indexed by the "Cab" choice; "Off" has no stages.
constexpr Cabinet kGuitarCabinets[] = {
    { .stages = nullptr, .numStages = 0, .output = 1.0f },
    { .stages = kCab1x12, .numStages = static_cast<int>(std::size(kCab1x12)), .output = kPlusOneDb },
    { .stages = kCab2x12, .numStages = static_cast<int>(std::size(kCab2x12)), .output = kPlusOneDb },
    { .stages = kCab4x12, .numStages = static_cast<int>(std::size(kCab4x12)), .output = 1.0f },
    { .stages = kCabOpen, .numStages = static_cast<int>(std::size(kCabOpen)), .output = kPlusOneDb },
};
// Must be at least the length of the longest stage list above, here 7 for the 2x12 and the 4x12.
constexpr int kMaxGuitarCabStages = 7;

// Plays a stereo signal through a guitar amplifier: input high-pass and bright shelf, two or three
// tube stages at 2x, tone sections, a sagging power stage at 2x, then the cabinet. onPrepare sets
// the time constants, onParamsChanged turns the knobs into smoother targets and filter designs,
// and render follows the targets. onParamsChanged has to run before render, because model starts
// at -1 and indexes the model table. The channels have their own filter states and envelope, so
// one side can sag without the other.
class GuitarAmp final : public FxBase {
public:
    explicit GuitarAmp(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    // Leaves the model and the smoothers alone. The three stage pairs are cleared even when the
    // model runs two, so a later three-stage model does not start with old signal.
    void reset() noexcept override
    {
        for (Channel& c : channels) {
            for (SvfSection* s : { &c.inputHp, &c.bright, &c.bass, &c.mid, &c.treble, &c.presence })
                s->reset();
            c.preamp.reset();
            c.power.reset();
            for (int j = 0; j < 3; ++j) {
                c.stageHp[j].reset();
                c.stageLp[j].reset();
            }
            c.envelope = 0.0f;
        }
        cabinet.reset();
    }

    void render(float* left, float* right, int numSamples) noexcept
    {
        const GuitarModelDef& def = kGuitarModelDefs[model];
        // What the biased curve gives for silence. Subtracting it after each stage keeps silence
        // at zero; the model cannot change within a call, so one value serves the whole block.
        const float biasOffset = tubeCurve(def.bias);
        for (int start = 0; start < numSamples; start += kToneSubBlock) {
            const int n = std::min(kToneSubBlock, numSamples - start);
            // The sections take the values the smoothers reach at the end of this sub-block,
            // before its first sample is run.
            if (stepToneGroup({ &bass, &mid, &treble, &presence }, n))
                updateTone();
            for (int i = start; i < start + n; ++i) {
                // Taken once per frame, outside the channel loop: both sides get the same gains,
                // and the smoothers advance at the base rate their time constants were set for.
                const float d = stageDrive.next();
                const float preGain = preNorm.next();
                const float powerGain = powerNorm.next();
                const float out = output.next();
                float* io[2] = { left + i, right + i };
                for (int ch = 0; ch < 2; ++ch) {
                    Channel& c = channels[ch];
                    float x = *io[ch];
                    x = c.bright.process(c.inputHp.process(x));
                    // The lambda works at the doubled rate, which is why the stage filters get
                    // cutoffs for twice the sample rate. Clipping there leaves room for harmonics
                    // that would fold back into the audible range at the base rate.
                    x = c.preamp.process(x, [&](float s) {
                        for (int j = 0; j < def.stages; ++j) {
                            s = tubeCurve(def.bias + d * s) - biasOffset;
                            // Clipping around a bias shifts the average level; the high-pass takes
                            // that shift out before it can move the next stage's working point.
                            s = c.stageHp[j].highpass(s);
                            s = c.stageLp[j].lowpass(s);
                        }
                        return s;
                    });
                    x *= preGain;
                    x = c.presence.process(c.treble.process(c.mid.process(c.bass.process(x))));
                    // The envelope follows the level after the tone controls, so boosting them
                    // also deepens the sag. It rises with a 5 ms time constant and falls with 150
                    // ms.
                    const float level = std::fabs(x);
                    c.envelope = flush(c.envelope + (level > c.envelope ? envAttack : envRelease) * (level - c.envelope));
                    // Louder playing lowers the drive. powerNorm is worked out without sag, so the
                    // resulting dip in level is not cancelled afterwards. Neither sag nor envelope
                    // is negative, so the divisor is at least 1.
                    const float powerIn = def.powerDrive / (1.0f + def.sag * c.envelope);
                    x = c.power.process(x, [powerIn](float s) {
                        const float v = powerIn * s;
                        return 0.5f * (cubicClip(v) + tanhApprox(v));
                    });
                    x *= powerGain;
                    x = cabinet.process(ch, x);
                    // CabinetChain::process leaves out the cabinet's own factor, so it is applied
                    // here together with the Output gain.
                    x *= cabinet.output * out;
                    *io[ch] = flush(x);
                }
            }
        }
    }

protected:
    void onPrepare() override
    {
        // Gains glide with 30 ms and tone values with 40 ms, both counted in base-rate samples:
        // the first group moves by single samples, the second by sub-blocks.
        for (Smoother* s : { &stageDrive, &preNorm, &powerNorm, &output })
            s->setTimeConstant(0.03f, sampleRateF);
        for (Smoother* s : { &bass, &mid, &treble, &presence })
            s->setTimeConstant(0.04f, sampleRateF);
        envAttack = timeCoefficient(0.005f, sampleRateF);
        envRelease = timeCoefficient(0.15f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        // Rounded to the nearest row and clamped, so a value such as 5.2 picks the last model and
        // does not read past the table.
        const int newModel = std::clamp(static_cast<int>(std::lround(params[0])), 0, kNumGuitarModels - 1);
        const GuitarModelDef& def = kGuitarModelDefs[newModel];
        // The filters set here depend on the model and the sample rate alone, so moving another
        // knob skips them. fresh forces the design even when the model number is unchanged.
        if (newModel != model || fresh) {
            model = newModel;
            const float doubled = 2.0f * sampleRateF;
            for (Channel& c : channels) {
                c.inputHp.highpass(sampleRateF, def.inputHighPassHz, 0.707f);
                c.bright.highShelf(sampleRateF, 1500.0f, 0.6f, def.brightDb);
                for (int j = 0; j < 3; ++j) {
                    c.stageHp[j].setCutoff(doubled, def.stageHighPassHz);
                    c.stageLp[j].setCutoff(doubled, def.stageLowPassHz);
                }
            }
        }

        // Geometric interpolation: equal knob steps multiply the drive by equal factors. Crunch at
        // 50% gives 2 * sqrt(35), about 11.8, and the root below splits that into about 3.44 for
        // each of its two stages.
        const float drive = def.driveAtMin * std::pow(def.driveAtMax / def.driveAtMin, params[1] / 100.0f);
        const float d = std::pow(drive, 1.0f / static_cast<float>(def.stages));
        stageDrive.target = d;

        // Normalise the preamp by its static response to a 0.25 input, so the gain knob
        // changes the character more than the level.
        float h = 0.25f;
        // The same stage formula as in render with the filters left out; h carries the level from
        // one stage to the next.
        for (int j = 0; j < def.stages; ++j)
            h = tubeCurve(def.bias + d * h) - tubeCurve(def.bias);
        // The exponent undoes most of the level change but not the whole: h = 0.5 gives about
        // 0.55, where full correction would give 0.5. The floor of 1e-4 keeps the division finite.
        preNorm.target = std::pow(0.25f / std::max(std::fabs(h), 1e-4f), 0.85f);

        // The power stage is measured at the same 0.25 input, with its drive at rest. A response
        // too small to divide by leaves the gain at 1.
        const float u = def.powerDrive * 0.25f;
        const float p = std::fabs(0.5f * (cubicClip(u) + tanhApprox(u)));
        powerNorm.target = p > 1e-6f ? 0.25f / p : 1.0f;

        output.target = def.outputTrim * dbToGain(params[7]);
        // Tone targets stay in knob units of 0 to 100; updateTone converts the smoothed values to
        // dB.
        bass.target = params[2];
        mid.target = params[3];
        treble.target = params[4];
        presence.target = params[5];
        // When fresh, the smoothers jump to their targets and do not glide from old values. This
        // has to come after the targets are set.
        if (fresh)
            for (Smoother* s : { &stageDrive, &preNorm, &powerNorm, &output, &bass, &mid, &treble, &presence })
                s->snap();

        // select maps a number outside its table to Off, so no clamp is needed here.
        cabinet.select(kGuitarCabinets, static_cast<int>(std::lround(params[6])), sampleRate, fresh);
        if (fresh)
            updateTone();
    }

    // The block goes through dsp::guardedBlock, which receives the unit itself along with the
    // buffers, and not straight to render.
    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    // Bass, Mid and Treble add nothing at 50% and reach 12 dB either way (50 * 0.24); Mid then
    // gets the model's offset. Presence runs from -2 to +8 dB, so its default of 40 gives +2 dB.
    // The smoothed current values are read, so the smoothers must be stepped or snapped first.
    void updateTone() noexcept
    {
        const GuitarModelDef& def = kGuitarModelDefs[model];
        for (Channel& c : channels) {
            c.bass.lowShelf(sampleRateF, def.bassHz, 0.6f, (bass.current - 50.0f) * 0.24f);
            c.mid.bell(sampleRateF, def.midHz, std::max(def.midQ, 0.025f), (mid.current - 50.0f) * 0.24f + def.midOffsetDb);
            c.treble.highShelf(sampleRateF, def.trebleHz, 0.6f, (treble.current - 50.0f) * 0.24f);
            c.presence.highShelf(sampleRateF, 4000.0f, 0.7f, 0.1f * presence.current - 2.0f);
        }
    }

    struct Channel {
        SvfSection inputHp, bright;
        // Separate from power because the tone sections between the two run at the base rate, so
        // the signal is resampled twice and each pass needs its own state.
        HalfbandStage<> preamp;
        OnePole stageHp[3]; // low-pass whose output is subtracted: a high-pass
        OnePole stageLp[3];
        SvfSection bass, mid, treble, presence;
        float envelope = 0.0f;
        HalfbandStage<> power;
    };

    Channel channels[2];
    // Matches no model, so the first onParamsChanged designs the filters.
    int model = -1;
    CabinetChain<kMaxGuitarCabStages> cabinet;
    float envAttack = 1.0f;
    float envRelease = 1.0f;
    Smoother stageDrive, preNorm, powerNorm, output;
    Smoother bass, mid, treble, presence;
};

// ---------------------------------------------------------------------------------------------
// Bass amp

constexpr CabStage kCab1x15[] = { { 1, 42, 1, 0 },         { 4, 85, 1.2f, 3 },   { 4, 700, 1, -2 },
                                  { 4, 1500, 1.5f, 1.5f }, { 0, 3000, 0.7f, 0 }, { 0, 4000, 0.6f, 0 } };
constexpr CabStage kCab4x10[] = { { 1, 55, 1, 0 },       { 4, 120, 1.1f, 2 },  { 4, 500, 1, -1.5f },
                                  { 4, 2500, 1.4f, 3 }, { 0, 5000, 0.7f, 0 }, { 0, 6500, 0.6f, 0 } };
constexpr CabStage kCab8x10[] = { { 1, 48, 1.1f, 0 },   { 4, 80, 1.3f, 4 },   { 4, 400, 0.9f, -2.5f },
                                  { 4, 1800, 1.3f, 2 }, { 0, 4000, 0.7f, 0 }, { 0, 5000, 0.6f, 0 } };

// Indexed by the Cab choice in the order of kBassCabs. Off must stay first, because select also
// uses that row for a number outside the table.
constexpr Cabinet kBassCabinets[] = {
    { .stages = nullptr, .numStages = 0, .output = 1.0f },
    { .stages = kCab1x15, .numStages = static_cast<int>(std::size(kCab1x15)), .output = kPlusOneDb },
    { .stages = kCab4x10, .numStages = static_cast<int>(std::size(kCab4x10)), .output = kPlusOneDb },
    { .stages = kCab8x10, .numStages = static_cast<int>(std::size(kCab8x10)), .output = 1.0f },
};
// The three bass cabinets have six stages each; a longer one needs a larger value here.
constexpr int kMaxBassCabStages = 6;

// The values are the Model parameter's choice numbers and also name the run instantiations, so
// they must keep the order of kBassModels.
enum BassModel { kBassTube = 0, kBassSolidState = 1, kBassFuzz = 2 };

// The tube model: a biased tube stage blended with a cubic/tanh power curve; the constant is
// the stage's value at its bias, so silence stays silent.
inline float bassTubeCurve(float x) noexcept
{
    const float f = tubeCurve(x + 0.2f) - 0.19737533f;
    // Half of the output is the tube stage itself and a quarter comes from each power curve, so
    // the second round of clipping is mixed in and does not replace the first.
    return 0.5f * (f + 0.5f * (cubicClip(0.8f * f) + tanhApprox(0.8f * f)));
}

// The 0.1 bias makes the two half-waves clip unevenly; the constant takes the curve's value at
// rest back out.
inline float bassFuzzCurve(float x) noexcept
{
    return solidCurve(x + 0.1f) - 0.09999751f;
}

// Plays a stereo signal through a bass amplifier: high-pass, one clipping stage at 2x, DC blocker,
// level correction, tone sections and cabinet. The model picks the curve, and the fuzz model
// splits off the lows first so that they bypass the clipping. onParamsChanged sets the model, the
// fixed filters and the smoother targets; render then passes the block to the run instantiation
// for that model, which steps the tone group per sub-block and the gains per frame.
class BassAmp final : public FxBase {
public:
    explicit BassAmp(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    void reset() noexcept override
    {
        for (Channel& c : channels) {
            for (SvfSection* s : { &c.inputHp, &c.fuzzSplit, &c.bass, &c.mid, &c.treble })
                s->reset();
            c.stage.reset();
            c.fuzzLp.reset();
            c.stageLp.reset();
            c.dc.reset();
        }
        cabinet.reset();
    }

    // The model is tested once per block and handed to run as a template argument, so the
    // per-sample loop has no branch on it. onParamsChanged clamps the model to 0..2, which leaves
    // fuzz for the default case.
    void render(float* left, float* right, int numSamples) noexcept
    {
        switch (model) {
        case kBassTube: run<kBassTube>(left, right, numSamples); break;
        case kBassSolidState: run<kBassSolidState>(left, right, numSamples); break;
        default: run<kBassFuzz>(left, right, numSamples); break;
        }
    }

protected:
    void onPrepare() override
    {
        for (Smoother* s : { &drive, &norm, &output })
            s->setTimeConstant(0.03f, sampleRateF);
        for (Smoother* s : { &bass, &mid, &midFreq, &treble })
            s->setTimeConstant(0.04f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        const int newModel = std::clamp(static_cast<int>(std::lround(params[0])), 0, 2);
        if (newModel != model || fresh) {
            model = newModel;
            const float doubled = 2.0f * sampleRateF;
            for (Channel& c : channels) {
                c.inputHp.highpass(sampleRateF, 28.0f, 0.707f);
                c.fuzzSplit.lowpass(sampleRateF, 220.0f, 0.707f);
                // The DC blocker runs after the downsampler and is set for the base rate, whereas
                // the two low-passes below work inside the 2x stage.
                c.dc.setCorner(sampleRateF, 12.0f);
                c.fuzzLp.setCutoff(doubled, 5000.0f);
                c.stageLp.setCutoff(doubled, model == kBassTube ? 7000.0f : 10000.0f);
            }
        }

        const float g = params[1] / 100.0f;
        float e;
        // The drive grows exponentially with the knob: 1 to 30 for tube, 1 to 20 for solid state
        // and 3 to 300 for fuzz, which is at 30 for 50%. e is the curve's output for an input of
        // 0.25 at that drive, with the filters left out.
        switch (model) {
        case kBassTube:
            drive.target = std::pow(30.0f, g);
            e = bassTubeCurve(0.25f * drive.target);
            break;
        case kBassSolidState:
            drive.target = std::pow(20.0f, g);
            e = solidCurve(0.25f * drive.target);
            break;
        default:
            drive.target = 3.0f * std::pow(100.0f, g);
            e = bassFuzzCurve(0.25f * drive.target);
            break;
        }
        // Brings the 0.25 input to 0.2 after the stage at different drives: e = 0.5 gives a gain
        // of 0.4. The floor keeps the division finite.
        norm.target = 0.2f / std::max(std::fabs(e), 1e-4f);
        output.target = dbToGain(params[7]);
        bass.target = params[2];
        mid.target = params[3];
        midFreq.target = params[4];
        treble.target = params[5];
        if (fresh)
            for (Smoother* s : { &drive, &norm, &output, &bass, &mid, &midFreq, &treble })
                s->snap();

        cabinet.select(kBassCabinets, static_cast<int>(std::lround(params[6])), sampleRate, fresh);
        // Snapped smoothers are already settled, so stepToneGroup would not report a move; the
        // tone sections get their design here.
        if (fresh)
            updateTone();
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    // Bass, Mid and Treble are flat at 50% and reach 12 dB either way. Mid Freq is smoothed in Hz
    // and moves the centre of the bell, so it belongs to the tone group and not to the per-sample
    // gains.
    void updateTone() noexcept
    {
        for (Channel& c : channels) {
            c.bass.lowShelf(sampleRateF, 70.0f, 0.6f, (bass.current - 50.0f) * 0.24f);
            c.mid.bell(sampleRateF, midFreq.current, 0.9f, (mid.current - 50.0f) * 0.24f);
            c.treble.highShelf(sampleRateF, 3000.0f, 0.6f, (treble.current - 50.0f) * 0.24f);
        }
    }

    template <int Model>
    void run(float* left, float* right, int numSamples) noexcept
    {
        for (int start = 0; start < numSamples; start += kToneSubBlock) {
            const int n = std::min(kToneSubBlock, numSamples - start);
            if (stepToneGroup({ &bass, &mid, &midFreq, &treble }, n))
                updateTone();
            for (int i = start; i < start + n; ++i) {
                const float g = drive.next();
                const float nrm = norm.next();
                const float out = output.next();
                float* io[2] = { left + i, right + i };
                for (int ch = 0; ch < 2; ++ch) {
                    Channel& c = channels[ch];
                    float x = c.inputHp.process(*io[ch]);
                    if constexpr (Model == kBassFuzz) {
                        // Only the band above 220 Hz is fuzzed; the low band stays clean.
                        const float low = c.fuzzSplit.process(x);
                        // Taken by subtraction, so the two bands add back up to x when nothing is
                        // done to them.
                        const float high = x - low;
                        // fuzzLp sits after the curve and inside the 2x stage, so it softens the
                        // new harmonics above 5 kHz before the signal is downsampled.
                        float y = c.stage.process(high, [&](float s) { return c.fuzzLp.lowpass(bassFuzzCurve(g * s)); });
                        // Uneven clipping leaves an offset that varies with the signal, which the
                        // fixed constant in bassFuzzCurve cannot remove.
                        y = c.dc.process(y);
                        // The correction applies to the fuzzed band alone; the low band was not
                        // driven, so its level has not changed.
                        x = y * nrm + low;
                    } else {
                        float y = c.stage.process(x, [&](float s) {
                            const float v = g * s;
                            return c.stageLp.lowpass(Model == kBassTube ? bassTubeCurve(v) : solidCurve(v));
                        });
                        x = c.dc.process(y) * nrm;
                    }
                    x = c.treble.process(c.mid.process(c.bass.process(x)));
                    x = cabinet.process(ch, x);
                    x *= cabinet.output * out;
                    *io[ch] = flush(x);
                }
            }
        }
    }

    struct Channel {
        SvfSection inputHp, fuzzSplit;
        HalfbandStage<> stage;
        OnePole fuzzLp, stageLp;
        DcBlocker dc;
        SvfSection bass, mid, treble;
    };

    Channel channels[2];
    int model = -1;
    CabinetChain<kMaxBassCabStages> cabinet;
    Smoother drive, norm, output;
    Smoother bass, mid, midFreq, treble;
};

// ---------------------------------------------------------------------------------------------
// Organ amp

enum OrganType { kRotaryPreamp = 0, kVintageCombo = 1, kCleanTube = 2 };

// The second half of the stage (after its band-limiting): a solid-state/tube blend for the
// combo, a lightly biased tube for the others. The constants remove the values at rest.
inline float organSecondCurve(int type, float y) noexcept
{
    // The solid-state part is driven 1.3 times as hard as the tube part and makes up 60% of the
    // mix.
    if (type == kVintageCombo)
        return 0.6f * solidCurve(1.3f * y) + 0.4f * tubeCurve(y);
    return tubeCurve(0.9f * y + 0.15f) - 0.14888503f;
}

// First half of the stage: a tube curve with a bias of 0.25. The constant is its output at rest,
// so silence does not reach the second half as an offset.
inline float organFirstCurve(float x) noexcept
{
    return tubeCurve(x + 0.25f) - 0.24491867f;
}

// Plays a stereo signal through an organ amplifier: high-pass and bright shelf, two curves with
// band-limiting between them at 2x, DC blocker, level correction, then the Body and Tone sections.
// There is no cabinet. onParamsChanged sets the type, the fixed filters and the smoother targets,
// and has to run before render so that the filters are designed. render moves the gains per frame
// and redesigns the Body and Tone sections per sub-block while either knob glides.
class OrganAmp final : public FxBase {
public:
    explicit OrganAmp(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo) {}

    void reset() noexcept override
    {
        for (Channel& c : channels) {
            for (SvfSection* s : { &c.inputHp, &c.bright, &c.toneLp, &c.toneShelf, &c.bodyBell, &c.bodyShelf })
                s->reset();
            c.stage.reset();
            c.stageHp.reset();
            c.stageLp.reset();
            c.dc.reset();
        }
    }

    void render(float* left, float* right, int numSamples) noexcept
    {
        const int t = type;
        for (int start = 0; start < numSamples; start += kToneSubBlock) {
            const int n = std::min(kToneSubBlock, numSamples - start);
            if (stepToneGroup({ &tone, &body }, n))
                updateTone();
            for (int i = start; i < start + n; ++i) {
                const float g = drive.next();
                const float nrm = norm.next();
                const float out = output.next();
                float* io[2] = { left + i, right + i };
                for (int ch = 0; ch < 2; ++ch) {
                    Channel& c = channels[ch];
                    float x = c.bright.process(c.inputHp.process(*io[ch]));
                    x = c.stage.process(x, [&](float s) {
                        float y = organFirstCurve(g * s);
                        // Between the two curves the high-pass takes out the offset that the
                        // biased first curve builds up, and the low-pass trims its harmonics
                        // before the second curve shapes the signal again.
                        y = c.stageHp.highpass(y);
                        y = c.stageLp.lowpass(y);
                        return organSecondCurve(t, y);
                    });
                    x = c.dc.process(x) * nrm;
                    // Body and Tone come after the curves, so boosting them changes the colour
                    // without adding drive.
                    x = c.bodyBell.process(c.bodyShelf.process(x));
                    x = c.toneShelf.process(c.toneLp.process(x));
                    *io[ch] = flush(x * out);
                }
            }
        }
    }

protected:
    void onPrepare() override
    {
        for (Smoother* s : { &drive, &norm, &output })
            s->setTimeConstant(0.03f, sampleRateF);
        tone.setTimeConstant(0.04f, sampleRateF);
        body.setTimeConstant(0.04f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        const int newType = std::clamp(static_cast<int>(std::lround(params[0])), 0, 2);
        // Two settings differ by type: the combo gets a 4 dB bright shelf where the others get 1.5
        // dB, and a 12 kHz stage low-pass where they get 8 kHz. The rest are set here because they
        // depend on the sample rate.
        if (newType != type || fresh) {
            type = newType;
            const float doubled = 2.0f * sampleRateF;
            for (Channel& c : channels) {
                c.inputHp.highpass(sampleRateF, 35.0f, 0.707f);
                c.bright.highShelf(sampleRateF, 2000.0f, 0.6f, type == kVintageCombo ? 4.0f : 1.5f);
                c.stageLp.setCutoff(doubled, type == kVintageCombo ? 12000.0f : 8000.0f);
                c.stageHp.setCutoff(doubled, 25.0f);
                c.dc.setCorner(sampleRateF, 10.0f);
            }
        }
        const float d = params[1] / 100.0f;
        // The clean tube runs from 1 to 8, doubling with each third of the knob. The other two run
        // from 1.2 to 48, and the default of 35% gives about 4.4.
        drive.target = type == kCleanTube ? std::pow(2.0f, 3.0f * d) : 1.2f * std::pow(40.0f, d);
        // Normalised by the static curves at an input of 0.25 (the band-limiting left out), so
        // the level after the stage stays roughly constant over the whole drive range.
        const float h = organSecondCurve(type, organFirstCurve(0.25f * drive.target));
        // Aims at 0.2 after the stage, so h = 0.4 gives a gain of 0.5. The floor keeps the
        // division finite.
        norm.target = 0.2f / std::max(std::fabs(h), 1e-4f);
        output.target = dbToGain(params[4]);
        tone.target = params[2];
        body.target = params[3];
        // The design must follow the snap, because updateTone reads the current values, not the
        // targets.
        if (fresh) {
            for (Smoother* s : { &drive, &norm, &output, &tone, &body })
                s->snap();
            updateTone();
        }
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        dsp::guardedBlock(*this, left, right, numSamples);
    }

private:
    // Tone opens the low-pass from 2.5 kHz to 17.5 kHz (about 6.6 kHz at 50%) and lifts the shelf
    // from -6 to +3 dB. Body moves the 220 Hz bell from -3 to +6 dB and the 90 Hz shelf from -4 to
    // +3 dB. The middle of either knob is therefore not flat: Body at 50% gives +1.5 dB and -0.5
    // dB.
    void updateTone() noexcept
    {
        const float t = tone.current / 100.0f;
        const float b = body.current / 100.0f;
        for (Channel& c : channels) {
            c.toneLp.lowpass(sampleRateF, 2500.0f * std::pow(7.0f, t), 0.6f);
            c.toneShelf.highShelf(sampleRateF, 5000.0f, 0.6f, 9.0f * t - 6.0f);
            c.bodyBell.bell(sampleRateF, 220.0f, 0.9f, 9.0f * b - 3.0f);
            c.bodyShelf.lowShelf(sampleRateF, 90.0f, 0.7f, 7.0f * b - 4.0f);
        }
    }

    struct Channel {
        SvfSection inputHp, bright;
        HalfbandStage<> stage;
        OnePole stageHp; // low-pass whose output is subtracted: a 25 Hz high-pass
        OnePole stageLp;
        DcBlocker dc;
        SvfSection toneLp, toneShelf, bodyBell, bodyShelf;
    };

    Channel channels[2];
    // Matches no type, so the first onParamsChanged designs the fixed filters.
    int type = -1;
    Smoother drive, norm, output;
    Smoother tone, body;
};

} // namespace

// The three factories stand outside the unnamed namespace so that the rows of kAmpTypes can point
// at them, while the classes stay private to this source file.
std::unique_ptr<FxUnit> createGuitarAmp(const FxTypeInfo& info) { return makeFx<GuitarAmp>(info); }
std::unique_ptr<FxUnit> createBassAmp(const FxTypeInfo& info) { return makeFx<BassAmp>(info); }
std::unique_ptr<FxUnit> createOrganAmp(const FxTypeInfo& info) { return makeFx<OrganAmp>(info); }

} // namespace orrery::fx::detail
