/*
 * Holds a fixed table of controller profiles and turns a chosen one into parameter indices.
 * profileParams() walks a profile's controls and asks targetParam() for the flat index behind each
 * one's row in kTargets. mappingsReplacedBy() then compares those controller and parameter pairs
 * with the active learn table to find the entries they would displace, and describeMappings() puts
 * such a list into words. Nothing here writes to a learn table: callers get lists and text to act
 * on.
 */
#include "ui/pages/system/HardwareProfiles.h"

#include "params/ParamIndex.h"
#include "params/ParamLayout.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

// Row order carries meaning: a profile without targets of its own gives control i row i mod 16,
// and the other profiles store row numbers. Moving a row therefore remaps profiles. With eight
// controls and no targets, the last two land on rows 6 and 7, A Cutoff and A Resonance.
const ProfileTarget kTargets[kNumProfileTargets] = {
    { 0, 6, "Tone" },           { 0, 7, "Ambience" },   { 0, 8, "Filter" },       { 0, 9, "Envelope" },
    { 0, 10, "Vibrato" },       { 0, 11, "Unison" },    { 1, 104, "A Cutoff" },   { 1, 105, "A Resonance" },
    { 1, 123, "A Attack" },     { 1, 127, "A Release" }, { 1, 109, "A Filter Env" }, { 0, 0, "Patch Level" },
    { 1, 125, "A Decay" },      { 1, 126, "A Sustain" }, { 2, 104, "B Cutoff" },   { 2, 105, "B Resonance" },
};

// ccRange(21, 8) gives 21 to 28; a count of 0 or less gives an empty list.
std::vector<int> ccRange(int first, int count)
{
    std::vector<int> list;
    for (int i = 0; i < count; ++i)
        list.push_back(first + i);
    return list;
}

// The first list comes in by value, so the append works on a copy and the caller's list stays as
// it was.
std::vector<int> concat(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Profile>& profiles()
{
    // A function-local static is initialised once, even when threads race to the first call, and
    // lives until the program ends, so pointers and references to its profiles stay valid as long
    // as nobody copies the list.
    static const std::vector<Profile> list = [] {
        const std::vector<int> keyLab { 74, 71, 76, 77, 93, 18, 19, 16, 73, 75, 79, 72, 80, 81, 82, 83 };
        return std::vector<Profile> {
            { "Generic", "Generic 8-Knob (CC 21-28)", ccRange(21, 8), {}, 0 },
            { "Generic", "Generic 8-Knob (CC 70-77)", ccRange(70, 8), {}, 0 },
            { "Generic", "Generic 16-Knob (CC 102-117)", ccRange(102, 16), {}, 0 },
            { "Akai", "Akai MPK Mini mk3", ccRange(70, 8), {}, 0 },
            { "Akai", "Akai MPK249", concat(ccRange(22, 8), ccRange(12, 8)), {}, 0 },
            { "Akai", "Akai MPD218", { 3, 9, 12, 13, 14, 15, 16, 17 }, {}, 0 },
            { "Arturia", "Arturia KeyLab Essential", keyLab, {}, 0 },
            { "Arturia", "Arturia KeyLab mk2", keyLab, {}, 0 },
            { "Arturia", "Arturia MiniLab 3", { 74, 71, 76, 77, 93, 18, 19, 16 }, {}, 0 },
            { "Arturia", "Arturia BeatStep", { 7, 74, 71, 76, 77, 93, 73, 75, 114, 18, 19, 16, 17, 91, 79, 72 }, {}, 0 },
            { "Novation", "Novation Launchkey 49 MK3", ccRange(21, 8), {}, 0 },
            { "Novation", "Novation SL MkIII", concat(ccRange(21, 8), ccRange(41, 8)), {}, 0 },
            { "Novation", "Novation Launch Control XL", concat(ccRange(13, 8), ccRange(29, 8)), {}, 0 },
            { "Native Instruments", "Komplete Kontrol S-Series", ccRange(14, 8), {}, 0 },
            { "Native Instruments", "Komplete Kontrol A/M-Series", ccRange(14, 8), {}, 0 },
            { "Korg", "Korg nanoKONTROL2", concat(ccRange(16, 8), { 0, 2, 3, 4, 5, 6, 7 }), {}, 0 },
            { "Korg", "Korg Minilogue xd (as controller)", { 43, 44, 16, 19, 17, 18, 22, 24 },
              { 6, 7, 8, 9, 12, 13, 10, 4 }, 0 },
            { "Roland", "Roland A-88 MKII", ccRange(16, 8), {}, 0 },
            { "Roland", "Roland FA-06 / FA-08", { 16, 17, 18, 19, 80, 81, 82, 83 }, {}, 0 },
            { "Moog", "Moog Subsequent 37 (as controller)", { 19, 21, 27, 28, 29, 31, 30, 3 },
              { 6, 7, 10, 8, 12, 9, 13, 4 }, 0 },
            { "Sequential", "Sequential Prophet Rev2", { 102, 103, 106, 118, 119, 75, 76 }, { 6, 7, 10, 8, 12, 13, 9 }, 0 },
            { "Yamaha", "Yamaha Montage", ccRange(17, 8), {}, 0 },
            { "Yamaha", "Yamaha MODX", ccRange(17, 8), {}, 0 },
            { "Nektar", "Nektar Impact LX", { 74, 71, 5, 84, 78, 76, 77, 10 }, {}, 0 },
            { "M-Audio", "M-Audio Oxygen 49 MK5", ccRange(20, 8), {}, 0 },
            { "M-Audio", "M-Audio Oxygen Pro 61", concat(ccRange(32, 8), ccRange(40, 8)), {}, 0 },
            { "Behringer", "Behringer X-Touch Mini", ccRange(2, 7), {}, 0 },
            { "Elektron", "Elektron Digitakt (MIDI track)", ccRange(70, 8), {}, 0 },
            { "Ableton", "Ableton Push 2 (User mode)", ccRange(71, 8), {}, 0 },
            { "MPE Controllers", "Expressive E Osmose (MPE)", { 70, 71, 72, 73 }, {}, 48 },
            { "MPE Controllers", "ROLI Seaboard RISE (MPE)", { 107, 109, 111 }, { 0, 1, 2 }, 48 },
            { "MPE Controllers", "LinnStrument (MPE)", ccRange(2, 7), {}, 48 },
            { "MPE Controllers", "Sensel Morph (MPE)", { 20, 21, 22, 23 }, {}, 48 },
            { "MPE Controllers", "Haken Continuum (MPE)", { 12, 13, 14, 15 }, {}, 96 },
            { "MPE Controllers", "K-Board Pro 4 (MPE)", {}, {}, 12 },
        };
    }();
    return list;
}

// Kind 0 counts from the part's patch-level block, higher kinds from the start of a layer. Row 14
// is { 2, 104 }, so it resolves to the part's base plus one kParamsPerLayer plus 104. The mask
// keeps the row inside the 16-entry table; the part is not checked.
int targetParam(int part, int row)
{
    const ProfileTarget& t = kTargets[row & 15];
    const int base = part * kParamsPerPart;
    return t.kind == 0 ? base + kPatchParamBase + t.offset : base + (t.kind - 1) * kParamsPerLayer + t.offset;
}

// The result runs parallel to profile.ccs, which lets mappingsReplacedBy() pair the two by index.
// A non-empty targets list must hold at least as many entries as ccs, because it is indexed
// without a check. A profile with no controllers gives an empty list.
std::vector<int> profileParams(const Profile& profile, int part)
{
    std::vector<int> params;
    for (std::size_t i = 0; i < profile.ccs.size(); ++i) {
        const int row = profile.targets.empty() ? static_cast<int>(i & 15) : profile.targets[i];
        params.push_back(targetParam(part, row));
    }
    return params;
}

std::vector<LearnEntry> mappingsReplacedBy(const std::vector<LearnEntry>& active, const std::vector<int>& ccs,
                                           const std::vector<int>& params)
{
    std::vector<LearnEntry> replaced;
    // Controls are compared as pairs, so surplus entries in the longer list are ignored.
    const std::size_t n = std::min(ccs.size(), params.size());
    if (ccs.empty())
        return replaced;
    for (const LearnEntry& m : active) {
        bool collides = false;
        bool exact = false;
        for (std::size_t i = 0; i < n; ++i) {
            // Only an any-channel mapping (channel 0) collides through its controller number. One
            // filtered to a single channel collides only when it drives one of the parameters.
            const bool sameCc = m.channel == 0 && m.cc == ccs[i];
            if (sameCc || m.param == params[i])
                collides = true;
            // A NaN bound fails both comparisons, so it is never exact.
            if (sameCc && m.param == params[i] && m.min <= 0.0f && m.max >= 1.0f)
                exact = true;
        }
        // An exact match with any control keeps the mapping, even if it also collides with another
        // control. CC 21 on the right parameter with range 0 to 1 stays; the same mapping with
        // range 0.2 to 1 is listed as replaced.
        if (collides && !exact)
            replaced.push_back(m);
    }
    return replaced;
}

juce::String describeMappings(const std::vector<LearnEntry>& list, int limit)
{
    const ParamLayout& layout = ParamLayout::get();
    juce::StringArray items;
    // A limit of 0 or below shows the whole list. With five mappings and a limit of 3, three are
    // named and the text ends in " and 2 more".
    const std::size_t shown = limit > 0 ? std::min(list.size(), static_cast<std::size_t>(limit)) : list.size();
    for (std::size_t i = 0; i < shown; ++i) {
        // An index outside the parameter table is shown as "?" so that the layout is never asked
        // for a name it does not have.
        const int param = list[i].param;
        const juce::String name = param >= 0 && param < kNumParams ? juce::String::fromUTF8(layout.displayName(param).c_str())
                                                                   : juce::String("?");
        items.add("CC " + juce::String(list[i].cc) + " " + name);
    }
    juce::String text = items.joinIntoString(", ");
    if (limit > 0 && list.size() > static_cast<std::size_t>(limit))
        text << " and " << juce::String(static_cast<int>(list.size()) - limit) << " more";
    return text;
}

} // namespace orrery::ui
