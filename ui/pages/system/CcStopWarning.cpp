#include "ui/pages/system/CcStopWarning.h"

#include "params/ParamIndex.h"
#include "params/ParamRead.h"

#include <algorithm>

namespace orrery::ui {

namespace {

struct NamedController {
    int cc;
    const char* text;
};

constexpr NamedController kNamedControllers[] = {
    { 1, "Mod Wheel and the Split crossfade" },
    { 2, "Breath" },
    { 11, "Expression" },
    { 64, "Sustain" },
    { 120, "All Sound Off" },
    { 123, "All Notes Off" },
};

// Patch-level offsets of the controller numbers behind the sources "CC A".."CC D".
constexpr int kCcSourceOffset = 13;
constexpr int kMpeSlideCc = 74;

} // namespace

juce::String describeStoppedSources(std::vector<std::pair<int, int>> sources, const ParamStore& store, bool mpe)
{
    std::sort(sources.begin(), sources.end());
    sources.erase(std::unique(sources.begin(), sources.end()), sources.end());

    juce::StringArray items;
    for (const auto& [cc, channel] : sources) {
        juce::StringArray reasons;
        for (const NamedController& n : kNamedControllers)
            if (n.cc == cc)
                reasons.add(n.text);
        for (int letter = 0; letter < 4; ++letter) {
            juce::StringArray parts;
            for (int p = 0; p < kNumParts; ++p) {
                const float v = loadParam(store, p * kParamsPerPart + kPatchParamBase + kCcSourceOffset + letter);
                if (static_cast<int>(v) == cc)
                    parts.add(juce::String(p + 1));
            }
            if (parts.isEmpty())
                continue;
            juce::String reason = juce::String("CC ") + static_cast<char>('A' + letter);
            if (parts.size() < kNumParts)
                reason << " (Part " << parts.joinIntoString(", ") << ")";
            reasons.add(reason);
        }
        if (cc == kMpeSlideCc && channel != 1 && mpe)
            reasons.add("MPE Slide");
        if (reasons.isEmpty())
            continue;
        juce::String item = "CC " + juce::String(cc);
        if (channel >= 1)
            item << " on channel " << channel;
        items.add(item + " stops " + reasons.joinIntoString(" and "));
    }
    return items.joinIntoString("; ");
}

} // namespace orrery::ui
