#include "engine/part/Arpeggiator.h"

#include "dsp/XorShift32.h"
#include "params/ChoiceLists.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace orrery {

namespace {

// The arpeggiator's parameter block: 18 settings, then five fields for each of the 32 steps,
// then the per-step timing and velocity of a groove read from a MIDI file.
enum Setting : int {
    kOn,
    kMode,
    kRate,
    kOctaves,
    kGate,
    kSwing,
    kLatch,
    kLength,
    kHumanity,
    kLife,
    kStrum,
    kChord,
    kInversion,
    kVelMode,
    kGroove,
    kGrooveAmt,
    kRetrigger,
    kSpeed,
    kStepFirst,
};
enum StepField : int { kStepType, kStepVelocity, kStepRatchet, kStepSlide, kStepTranspose, kStepFields };
constexpr int kNumSteps = 32;
constexpr int kGrooveTimeFirst = kStepFirst + kStepFields * kNumSteps;
constexpr int kGrooveVelFirst = kGrooveTimeFirst + kNumSteps;
static_assert(kGrooveVelFirst + kNumSteps == 242);

enum class Mode { up, down, upDown, downUp, upDownPlus, random, asPlayed, chord, converge, diverge, thumb };
enum class StepType { note, rest, tie, chord, octaveUp, octaveDown, fifth, random };
enum class VelocityMode { pattern, asPlayed, fixed };

constexpr int kNumModes = 11;
constexpr int kNumStepTypes = 8;
constexpr int kNumVelocityModes = 3;

// Semitones a step type adds to its notes.
constexpr int kStepTypeTranspose[kNumStepTypes] = { 0, 0, 0, 0, 12, -12, 7, 0 };

struct ChordShape {
    int size;
    int intervals[4];
};
constexpr ChordShape kChordShapes[] = {
    { 1, { 0 } },          // Off
    { 2, { 0, 7 } },       // Fifth
    { 2, { 0, 12 } },      // Octave
    { 3, { 0, 4, 7 } },    // Major
    { 3, { 0, 3, 7 } },    // Minor
    { 3, { 0, 5, 7 } },    // Sus4
    { 4, { 0, 4, 7, 11 } },  // Major 7
    { 4, { 0, 3, 7, 10 } },  // Minor 7
    { 4, { 0, 4, 7, 14 } },  // Add 9
    { 4, { 0, 5, 10, 15 } }, // Stacked 4ths
};
constexpr int kNumChordShapes = static_cast<int>(std::size(kChordShapes));

// A groove delays steps by a fraction of a step. The fixed ones repeat every four steps;
// "Drunk" wanders with the step number and "Groove Match" reads the template of a MIDI file.
enum class GrooveKind { fixed, drunk, match };
struct Groove {
    GrooveKind kind;
    double byStepMod4[4];
};
constexpr Groove kGrooves[] = {
    { GrooveKind::fixed, { 0.0, 0.0, 0.0, 0.0 } },       // Off
    { GrooveKind::fixed, { 0.0, 0.08, 0.0, 0.08 } },     // Swing 54%
    { GrooveKind::fixed, { 0.0, 0.16, 0.0, 0.16 } },     // Classic 58%
    { GrooveKind::fixed, { 0.0, 0.24, 0.0, 0.24 } },     // Classic 62%
    { GrooveKind::fixed, { 0.0, 0.32, 0.0, 0.32 } },     // Classic 66%
    { GrooveKind::fixed, { 0.0, 0.0, 0.33, 0.0 } },      // Shuffle 8ths
    { GrooveKind::fixed, { 0.06, 0.16, 0.06, 0.16 } },   // Laid Back
    { GrooveKind::fixed, { 0.05, 0.0, 0.05, 0.0 } },     // Push
    { GrooveKind::drunk, {} },                            // Drunk
    { GrooveKind::match, {} },                            // Groove Match (MIDI)
};
constexpr int kNumGrooves = static_cast<int>(std::size(kGrooves));

constexpr double kSpeedFactors[] = { 0.5, 1.0, 2.0 };

// Below this tempo a step would last minutes; slower tempos run at it.
constexpr double kMinTempo = 20.0;

// Positions beyond this many beats are not a musical transport (and would overflow the step counter).
constexpr double kMaxPositionBeats = 1.0e12;

// Whole-number settings, truncated like any integer parameter; a value that is not a number
// reads as the lowest, or as no change for the two that shift notes.
int intParam(float value, int low, int high) noexcept
{
    if (!(value >= static_cast<float>(low)))
        return low;
    return value >= static_cast<float>(high) ? high : static_cast<int>(value);
}

int shiftParam(float value, int low, int high) noexcept
{
    return std::isnan(value) ? 0 : intParam(value, low, high);
}

int choice(float value, int count) noexcept
{
    return intParam(value, 0, count - 1);
}

int patternLength(const float* params) noexcept
{
    return intParam(params[kLength], 1, kNumSteps);
}

const float* stepFields(const float* params, int step) noexcept
{
    return params + kStepFirst + kStepFields * step;
}

StepType stepType(const float* params, int step) noexcept
{
    return static_cast<StepType>(choice(stepFields(params, step)[kStepType], kNumStepTypes));
}

double clampedParam(const float* params, int index, double low, double high) noexcept
{
    const double v = params[index];
    return v >= low ? std::min(v, high) : low;
}

double grooveFraction(const float* params, int step) noexcept
{
    const Groove& groove = kGrooves[choice(params[kGroove], kNumGrooves)];
    switch (groove.kind) {
    case GrooveKind::fixed:
        return groove.byStepMod4[step % 4];
    case GrooveKind::drunk:
        return 0.15 * (0.5 + 0.5 * std::sin(2.3 * step));
    case GrooveKind::match:
        return clampedParam(params, kGrooveTimeFirst + step, 0.0, 1.0);
    }
    return 0.0;
}

// Orderings of the n sorted (or arrival-ordered) entries e[0..n-1] into the sequence. Each
// appends indices through `add`, which stops taking them once the sequence is full.
struct Appender {
    int* indices;
    int count = 0;
    void operator()(int i) noexcept
    {
        if (count < kArpMaxSequence)
            indices[count++] = i;
    }
};

void orderUp(int n, Appender& add) noexcept
{
    for (int i = 0; i < n; ++i)
        add(i);
}
void orderDown(int n, Appender& add) noexcept
{
    for (int i = n - 1; i >= 0; --i)
        add(i);
}
void orderUpDown(int n, Appender& add) noexcept
{
    orderUp(n, add);
    for (int i = n - 2; i >= 1; --i)
        add(i);
}
void orderDownUp(int n, Appender& add) noexcept
{
    orderDown(n, add);
    for (int i = 1; i <= n - 2; ++i)
        add(i);
}
void orderUpDownPlus(int n, Appender& add) noexcept
{
    orderUp(n, add);
    orderDown(n, add);
}
void orderConverge(int n, Appender& add) noexcept
{
    for (int low = 0, high = n - 1; low <= high; ++low, --high) {
        add(low);
        if (high != low)
            add(high);
    }
}
void orderDiverge(int n, Appender& add) noexcept
{
    const int m = n / 2;
    add(m);
    for (int d = 1; m - d >= 0 || m + d < n; ++d) {
        if (m - d >= 0)
            add(m - d);
        if (m + d < n)
            add(m + d);
    }
}
void orderThumb(int n, Appender& add) noexcept
{
    if (n == 1)
        add(0);
    for (int i = 1; i < n; ++i) {
        add(0);
        add(i);
    }
}

using Ordering = void (*)(int, Appender&) noexcept;
constexpr Ordering kOrderings[kNumModes] = {
    orderUp,       orderDown, orderUpDown, orderDownUp,   orderUpDownPlus, orderUp /* Random */,
    orderUp /* As Played */, orderUp /* Chord */, orderConverge, orderDiverge, orderThumb,
};

} // namespace

void Arpeggiator::prepare(double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    clearHeld();
    numPending = 0;
    cursor = 0;
    freePosition = 0.0;
    freeCounter = 0;
    hasLastHostStep = false;
    wasPlaying = false;
}

void Arpeggiator::noteOn(const float* params, int note, float velocity) noexcept
{
    if (note < 0 || note > 127)
        return;
    const bool latch = params[kLatch] >= 0.5f;
    const bool retrigger = params[kRetrigger] >= 0.5f;
    if (numPressed == 0) {
        // A fresh press after a latched release replaces the latched notes (also when Latch was
        // switched off since: otherwise the old notes could never be let go).
        const bool replaceLatched = latchReleased;
        if (replaceLatched)
            numHeld = 0;
        if ((replaceLatched || (!latch && numHeld == 0)) && retrigger) {
            freePosition = 0.0;
            freeCounter = 0;
        }
    }
    if (!pressed[note]) {
        pressed[note] = true;
        ++numPressed;
    }

    int existing = -1;
    for (int i = 0; i < numHeld; ++i)
        if (held[i].note == note)
            existing = i;
    if (existing >= 0) {
        held[existing].velocity = velocity;
    } else if (numHeld < kArpMaxHeld) {
        held[numHeld++] = { note, velocity };
        latchReleased = false;
    }
    dirty = true;
}

void Arpeggiator::noteOff(const float* params, int note) noexcept
{
    if (note < 0 || note > 127)
        return;
    if (pressed[note]) {
        pressed[note] = false;
        --numPressed;
    }
    if (params[kLatch] >= 0.5f) {
        if (numPressed == 0)
            latchReleased = true;
        return;
    }
    int kept = 0;
    for (int i = 0; i < numHeld; ++i)
        if (held[i].note != note)
            held[kept++] = held[i];
    numHeld = kept;
    dirty = true;
}

void Arpeggiator::clearHeld() noexcept
{
    numHeld = 0;
    std::fill(std::begin(pressed), std::end(pressed), false);
    numPressed = 0;
    latchReleased = false;
    dirty = true;
    // Note-offs stay, in order, so the voices already started still end.
    int kept = 0;
    for (int i = 0; i < numPending; ++i)
        if (!pending[i].on)
            pending[kept++] = pending[i];
    numPending = kept;
}

void Arpeggiator::rebuildSequence(const float* params) noexcept
{
    dirty = false;
    sequenceLength = 0;
    if (numHeld > 0) {
        const Mode mode = static_cast<Mode>(choice(params[kMode], kNumModes));

        Note entries[kArpMaxSequence];
        std::copy(held, held + numHeld, entries);
        if (mode != Mode::asPlayed) {
            for (int i = 1; i < numHeld; ++i) {
                const Note moving = entries[i];
                int j = i;
                for (; j > 0 && entries[j - 1].note > moving.note; --j)
                    entries[j] = entries[j - 1];
                entries[j] = moving;
            }
        }
        const int octaves = intParam(params[kOctaves], 1, 4);
        int n = numHeld;
        for (int octave = 1; octave < octaves; ++octave)
            for (int i = 0; i < numHeld && n < kArpMaxSequence; ++i)
                entries[n++] = { entries[i].note + 12 * octave, entries[i].velocity };

        int indices[kArpMaxSequence];
        Appender add { indices };
        kOrderings[static_cast<int>(mode)](n, add);
        for (int i = 0; i < add.count; ++i)
            sequence[i] = entries[indices[i]];
        sequenceLength = add.count;
    }
    if (cursor >= sequenceLength)
        cursor = 0;
}

float Arpeggiator::nextRandom() noexcept
{
    return dsp::drawUnit(random);
}

bool Arpeggiator::schedule(const ArpEvent& event) noexcept
{
    if (numPending >= kArpMaxPending)
        return false;
    pending[numPending++] = event;
    return true;
}

void Arpeggiator::fireStep(const float* params, int step, double offset, double samplesPerStep) noexcept
{
    step = std::clamp(step, 0, kNumSteps - 1);
    arpStep.store(step, std::memory_order_relaxed);
    if (dirty)
        rebuildSequence(params);
    const StepType type = stepType(params, step);
    // A tie plays nothing: the step before it already held its notes over this one.
    if (sequenceLength == 0 || type == StepType::rest || type == StepType::tie)
        return;
    const float* fields = stepFields(params, step);
    const Mode mode = static_cast<Mode>(choice(params[kMode], kNumModes));

    // Timing: every addition is a delay, so a step never sounds before its grid time.
    const double swing = step % 2 == 1 ? samplesPerStep * clampedParam(params, kSwing, 0.0, 0.75) * 0.66 : 0.0;
    const double grooveAmount = clampedParam(params, kGrooveAmt, 0.0, 1.0);
    const double r = nextRandom();
    const double start = offset + clampedParam(params, kHumanity, 0.0, 1.0) * r * 0.12 * samplesPerStep
                         + grooveFraction(params, step) * grooveAmount * samplesPerStep + swing;

    Note selected[kArpMaxHeld];
    int numSelected = 0;
    if (type == StepType::chord || mode == Mode::chord) {
        std::copy(held, held + numHeld, selected);
        numSelected = numHeld;
    } else {
        int index = 0;
        if (mode == Mode::random || type == StepType::random) {
            index = std::min(static_cast<int>(nextRandom() * static_cast<float>(sequenceLength)), sequenceLength - 1);
        } else {
            index = cursor;
            cursor = (cursor + 1) % sequenceLength;
        }
        selected[0] = sequence[index];
        numSelected = 1;
    }

    const int transpose = shiftParam(fields[kStepTranspose], -48, 48) + kStepTypeTranspose[static_cast<int>(type)];

    // The chord, turned over by the inversion: upwards the lowest interval moves an octave up,
    // downwards the highest an octave down.
    const ChordShape& shape = kChordShapes[choice(params[kChord], kNumChordShapes)];
    int intervals[4];
    std::copy(shape.intervals, shape.intervals + shape.size, intervals);
    const int inversion = shiftParam(params[kInversion], -3, 3);
    for (int k = 0; k < inversion; ++k) {
        const int lowest = intervals[0];
        std::copy(intervals + 1, intervals + shape.size, intervals);
        intervals[shape.size - 1] = lowest + 12;
    }
    for (int k = 0; k > inversion; --k) {
        const int highest = intervals[shape.size - 1];
        std::copy_backward(intervals, intervals + shape.size - 1, intervals + shape.size);
        intervals[0] = highest - 12;
    }

    // Ties that follow this step lengthen its last notes, decided now: by the time the tie step
    // comes round, the note-offs may already have been handed to the part.
    const int length = patternLength(params);
    int ties = 0;
    while (ties < length - 1 && stepType(params, (step + ties + 1) % length) == StepType::tie)
        ++ties;

    const int ratchets = intParam(fields[kStepRatchet], 1, 8);
    const double subStep = samplesPerStep / ratchets;
    const double gate = std::max(0.002 * sampleRate, subStep * clampedParam(params, kGate, 0.05, 1.5));
    const double strumSpacing = sampleRate * clampedParam(params, kStrum, 0.0, 200.0) * 0.001;
    const VelocityMode velocityMode = static_cast<VelocityMode>(choice(params[kVelMode], kNumVelocityModes));
    const bool grooveVelocity = kGrooves[choice(params[kGroove], kNumGrooves)].kind == GrooveKind::match;
    const float grooveVelocityFactor = 1.0f + (params[kGrooveVelFirst + step] - 1.0f) * static_cast<float>(grooveAmount);
    const float life = static_cast<float>(clampedParam(params, kLife, 0.0, 1.0));
    const bool slide = fields[kStepSlide] >= 0.5f;

    for (int i = 0; i < ratchets; ++i) {
        const double ratchetStart = start + i * subStep;
        const double hold = gate + (i == ratchets - 1 ? ties * samplesPerStep : 0.0);
        int c = 0;
        for (int s = 0; s < numSelected; ++s) {
            for (int j = 0; j < shape.size; ++j, ++c) {
                const int note = selected[s].note + transpose + intervals[j];
                float velocity = velocityMode == VelocityMode::pattern    ? fields[kStepVelocity]
                                 : velocityMode == VelocityMode::asPlayed ? selected[s].velocity
                                                                          : 0.8f;
                if (grooveVelocity)
                    velocity *= grooveVelocityFactor;
                if (life > 0.0f)
                    velocity += life * 0.35f * (2.0f * nextRandom() - 1.0f);
                if (i > 0)
                    velocity *= 0.85f;
                velocity = velocity >= 0.02f ? std::min(velocity, 1.0f) : 0.02f;
                // A note-on is scheduled only together with its note-off, so a full list
                // can never leave a note sounding.
                if (note < 0 || note > 127 || numPending > kArpMaxPending - 2)
                    continue;
                const double at = ratchetStart + c * strumSpacing;
                schedule({ .offset = at, .note = note, .velocity = velocity, .on = true, .slide = slide && i == 0 });
                schedule({ .offset = at + hold, .note = note, .velocity = velocity, .on = false, .slide = false });
            }
        }
    }
}

void Arpeggiator::runClock(const float* params, double tempo, double position, bool playing, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    // Notes held only by a latch that has since been switched off are let go.
    if (latchReleased && params[kLatch] < 0.5f) {
        numHeld = 0;
        latchReleased = false;
        dirty = true;
    }
    if (dirty)
        rebuildSequence(params);

    const float rate = params[kRate];
    double rateBeats = rate >= 0.0f && rate < static_cast<float>(kNumArpRates) ? kArpRates[static_cast<int>(rate)].beats : 0.25;
    rateBeats /= kSpeedFactors[choice(params[kSpeed], static_cast<int>(std::size(kSpeedFactors)))];
    const int steps = patternLength(params);
    const double bpm = std::isfinite(tempo) ? std::max(tempo, kMinTempo) : 120.0;
    const double samplesPerBeat = sampleRate * 60.0 / bpm;
    const double samplesPerStep = rateBeats * samplesPerBeat;
    const bool hostPlaying = playing && std::isfinite(position) && std::abs(position) < kMaxPositionBeats;

    if (numHeld == 0) {
        freePosition = 0.0;
    } else if (hostPlaying) {
        // Locked to the host's position: step k starts at beat k x rateBeats, and the pattern
        // step is k modulo the length, so the pattern lines up with the host's bars.
        if (!wasPlaying)
            hasLastHostStep = false;
        // Steps past the call's limit are passed over; the next call starts from the host's
        // position again.
        const double endBeats = position + numSamples / samplesPerBeat;
        int fired = 0;
        for (auto k = static_cast<std::int64_t>(std::ceil(position / rateBeats - 1e-9));
             static_cast<double>(k) * rateBeats < endBeats && fired < kArpMaxStepsPerCall; ++k) {
            if (hasLastHostStep && k == lastHostStep)
                continue;
            const int step = static_cast<int>(((k % steps) + steps) % steps);
            fireStep(params, step, std::max(samplesPerBeat * (static_cast<double>(k) * rateBeats - position), 0.0),
                     samplesPerStep);
            lastHostStep = k;
            hasLastHostStep = true;
            ++fired;
        }
    } else {
        int fired = 0;
        while (freePosition < numSamples && fired < kArpMaxStepsPerCall) {
            fireStep(params, freeCounter % steps, freePosition, samplesPerStep);
            freeCounter = (freeCounter + 1) % steps;
            freePosition += samplesPerStep;
            ++fired;
        }
        if (freePosition < numSamples) {
            // More steps than a call may fire: the rest pass silently, and the counter and
            // position move on as if they had played.
            const double skipped = std::ceil((numSamples - freePosition) / samplesPerStep);
            if (std::isfinite(skipped)) {
                freeCounter = (freeCounter + static_cast<int>(std::fmod(skipped, static_cast<double>(steps)))) % steps;
                freePosition = std::max(freePosition + skipped * samplesPerStep, static_cast<double>(numSamples));
            } else {
                freePosition = numSamples;
            }
        }
        freePosition -= numSamples;
    }
    wasPlaying = hostPlaying;
}

int Arpeggiator::takeDue(ArpEvent* out, int maxEvents, int numSamples) noexcept
{
    if (numSamples <= 0)
        return 0;
    // Sorted by the sample each event belongs on, before late ones are clamped to the call's
    // start, so a flood that ran out of room still plays in its own order; an off goes before
    // an on at one sample, so a repeated note is released before it starts again.
    const auto before = [](const ArpEvent& a, const ArpEvent& b) {
        return a.offset < b.offset || (a.offset == b.offset && !a.on && b.on);
    };
    int count = 0;
    int kept = 0;
    for (int i = 0; i < numPending; ++i) {
        ArpEvent event = pending[i];
        const double sample = std::floor(event.offset + 0.5);
        if (sample < numSamples && count < maxEvents) {
            event.offset = sample;
            int j = count++;
            for (; j > 0 && before(event, out[j - 1]); --j)
                out[j] = out[j - 1];
            out[j] = event;
        } else {
            event.offset -= numSamples;
            pending[kept++] = event;
        }
    }
    numPending = kept;
    for (int i = 0; i < count; ++i)
        out[i].offset = std::max(out[i].offset, 0.0);
    return count;
}

} // namespace orrery
