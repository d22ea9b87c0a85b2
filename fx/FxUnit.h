#pragma once
// The effect-unit interface shared by the instrument's racks and by Tessella FX Rack.
//
// In:  a stereo buffer pair processed in place, the host's tempo and transport (FxContext),
//      plain parameter values by index.
// Out: the processed pair.
// Threads: a unit is built, prepared and given its defaults on the message thread, then
//      published to the audio thread, which alone calls setParam and process from then on.
#include <memory>

namespace orrery::fx {

// Host tempo and transport, handed unchanged to every chunk of a process call.
struct FxContext {
    double bpm = 120.0;
    double ppqPosition = 0.0;
    bool isPlaying = false;
};

// Constant description of one effect parameter.
struct FxParamInfo {
    const char* name = nullptr;
    float min = 0.0f;
    float max = 1.0f;
    float def = 0.0f;
    // Plain value placed at mid travel by the skew rule; a value not strictly inside
    // (min, max) means linear.
    float skewCentre = 0.0f;
    // Shown after the value, with unitSeparator between them.
    const char* unit = "";
    int numChoices = 0;
    const char* const* choices = nullptr;
};

// What stands between a value's number and its unit where it is shown: nothing before a unit
// that goes on from the number (a ratio's ":1", read "3.00:1" as a ratio is), a space before any
// other ("4.50 s").
constexpr const char* unitSeparator(const char* unit) noexcept
{
    return unit != nullptr && unit[0] == ':' ? "" : " ";
}

inline constexpr int kMaxFxParams = 8;

// Constant description of one effect type.
struct FxTypeInfo {
    const char* id = nullptr;        // persistent, stored in files
    const char* name = nullptr;      // display name
    const char* category = nullptr;  // one of kFxCategories
    int numParams = 0;
    FxParamInfo params[kMaxFxParams] = {};
};

class FxUnit {
public:
    virtual ~FxUnit() = default;
    virtual void prepare(double sampleRate, int maxBlock) = 0;
    virtual void reset() = 0;
    virtual void setParam(int index, float value) = 0;
    virtual void process(float* left, float* right, int numSamples, const FxContext& ctx) = 0;
    virtual int getLatencySamples() const { return 0; }
};

using FxFactory = std::unique_ptr<FxUnit> (*)(const FxTypeInfo&);

// One row of a category table: the type and its factory (null: the type has no unit).
struct FxTypeEntry {
    FxTypeInfo info;
    FxFactory factory = nullptr;
};

} // namespace orrery::fx
