/*
 * Builds the warning about controllers that stop reaching the parts once they are mapped. Pairs of
 * CC number and channel go in, each is matched against fixed controller uses, the parts' CC A..D
 * settings and MPE Slide, and those with a match become text. The warning runs this once for the
 * present mappings and once for what a profile would add.
 */
#include "ui/pages/system/CcStopWarning.h"

#include "ui/pages/system/HardwareProfiles.h"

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
    // Sorting brings equal pairs together for unique(), so a controller mapped twice is named
    // once.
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
            // The parts are listed only if some don't use this CC. If parts 2 and 5 have CC A on
            // 11, the text is "CC 11 stops Expression and CC A (Part 2, 5)".
            if (parts.size() < kNumParts)
                reason << " (Part " << parts.joinIntoString(", ") << ")";
            reasons.add(reason);
        }
        // Channel 1 is left out, while a pair with channel 0 still counts.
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

juce::String ccStopWarningText(const std::vector<std::pair<int, int>>& mapped, const Profile* profile,
                               const ParamStore& store, bool mpe)
{
    juce::String text;
    const juce::String stopped = describeStoppedSources(mapped, store, mpe);
    if (stopped.isNotEmpty())
        text = "Mapped CCs don't reach the parts: " + stopped + ".";

    if (profile != nullptr) {
        std::vector<std::pair<int, int>> adds;
        for (const int c : profile->ccs)
            if (std::find(mapped.begin(), mapped.end(), std::pair<int, int>(c, 0)) == mapped.end())
                adds.emplace_back(c, 0);
        // A profile with an MPE bend range is judged as if MPE were on, even if it is off now.
        const juce::String added = describeStoppedSources(adds, store, mpe || profile->mpeBendRange > 0);
        if (added.isNotEmpty()) {
            if (text.isNotEmpty())
                text << " ";
            text << "APPLY PROFILE would add: " << added << ".";
        }
    }
    return text;
}

} // namespace orrery::ui
