#pragma once
// Choice lists and the timing and tuning tables behind them.
//
// A choice parameter stores the index into its list, so the order of every list is part of the
// file format and of the engine's meaning of the numbers. Definitions point at these lists
// (never copies), so the lists outlive every definition.
#include <array>
#include <string>
#include <vector>

namespace orrery {

using ChoiceList = std::vector<std::string>;

extern const ChoiceList kOscModes;      // layer Osc Mode
extern const ChoiceList kModWaves;      // layer FM Wave, Ring Wave
extern const ChoiceList kWsTypes;       // layer Shaper Type
extern const ChoiceList kLoopModes;     // layer sample Loop
extern const ChoiceList kGranQuant;     // layer granular Pitch Quant
extern const ChoiceList kSerPar;        // layer Shift Routing, Filter Routing
extern const ChoiceList kGlideModes;    // layer Glide Mode
extern const ChoiceList kEnvModes;      // Env Mode of each layer envelope
extern const ChoiceList kLfoRetrig;     // Trigger of each layer LFO
extern const ChoiceList kVoiceModes;    // patch Voice Mode
extern const ChoiceList kArpModes;      // arpeggiator Mode
extern const ChoiceList kArpChords;     // arpeggiator Chord
extern const ChoiceList kArpVelModes;   // arpeggiator Velocity mode
extern const ChoiceList kArpGrooves;    // arpeggiator Groove
extern const ChoiceList kArpSpeed;      // arpeggiator Speed
extern const ChoiceList kArpStepTypes;  // Step Type of each arpeggiator step
extern const ChoiceList kVortexAxes;    // Axis of each Vortex slot
extern const ChoiceList kQzModes;       // patch Zone Mix Mode
extern const ChoiceList kMasterFilt;    // patch Master Filter
extern const ChoiceList kClockSpeeds;   // patch Clock Speed
extern const ChoiceList kOutputs;       // part mix Output

// Part mix MIDI Channel: "Omni", "1" .. "16". Empty until the parameter layout is constructed,
// which refills it (cleared first); written by nothing else.
extern ChoiceList kChannels;

// A tuning scale: cents[k] is added to every note whose MIDI number mod 12 is k (0 is C).
struct TuningScale {
    const char* name;
    std::array<float, 12> cents;
};

// A tempo division: its length in quarter notes.
struct BeatDivision {
    const char* name;
    double beats;
};

inline constexpr int kNumScales = 10;
inline constexpr int kNumSyncDivs = 19;
inline constexpr int kNumArpRates = 15;

extern const TuningScale kScales[kNumScales];      // patch Scale; row 0 adds nothing
extern const BeatDivision kSyncDivs[kNumSyncDivs];  // layer LFO Sync; row 0 means no sync
extern const BeatDivision kArpRates[kNumArpRates];  // arpeggiator Rate

// Name lists derived from the tables above, built on first call (thread-safe) and kept to exit.
const ChoiceList& tuningScaleNames();
const ChoiceList& lfoWaveNames();
const ChoiceList& syncDivisionNames();
const ChoiceList& arpRateNames();

} // namespace orrery
