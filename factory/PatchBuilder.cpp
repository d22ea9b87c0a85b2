/*
 * Turns chained recipe calls into index/value pairs on one PatchData and resolves the text ids in
 * them to table positions. The layer handles hold no data of their own: they point back at the
 * builder, add the layer's offset to each index and write through the builder's set, so the
 * builder must stay in place while a handle is in use. Modulation slots are handed out in call
 * order through modCount, while effect slots are chosen by the caller. An unknown id is reported
 * and then replaced, kept or skipped, depending on the operation. build comes last and filters a
 * copy, so a value written at its default costs nothing in the result.
 */
#include "factory/PatchBuilder.h"

#include "dsp/filter/FilterTypes.h"
#include "engine/multi/Multi.h"
#include "engine/terminal/StderrLine.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orrery {

namespace {

// Layer offsets the builder's own operations write.
constexpr int kOn = 0, kMode = 3, kWave = 4, kShape = 5;
// The three added voices are stored as a run of intervals followed by a run of levels, not as
// pairs, so voice n has its level three offsets above its interval.
constexpr int kHarmOn = 38, kHarmInt1 = 39, kHarmInt2 = 40, kHarmInt3 = 41;
constexpr int kHarmLvl1 = 42, kHarmLvl2 = 43, kHarmLvl3 = 44;
constexpr int kQzOn = 54, kQzX = 55, kQzY = 56;
// granular fills 72 to 77 in one loop and then 79; offset 78 is the one it steps over.
constexpr int kGranOn = 71, kGranFirst = 72, kGranSpread = 79;
// Each filter occupies at least five consecutive offsets from its type: cutoff, resonance, drive
// and variant follow, so filter 1 is written at 103..107 and filter 2 at 111..115.
constexpr int kFilter1Type = 103, kFilter2Type = 111;
constexpr int kFiltEnvSustain = 190;
// Envelope e occupies 64 offsets from 121 + 64e: mode, ..., points count, loop start and end,
// then 16 points of (time, level, curve).
constexpr int kEnvBase = 121, kEnvRows = 64;
// These are relative to the envelope's own base. The points take 16 * 3 = 48 offsets from 16 on,
// which fills the row of 64 exactly, so a seventeenth point would land in the next envelope.
constexpr int kEnvMode = 0, kEnvNumPoints = 13, kEnvLoopStart = 14, kEnvLoopEnd = 15, kEnvPoints = 16;
constexpr int kMaxEnvPoints = 16;
// Modulation slot fields.
constexpr int kModSrc = 0, kModSrc2 = 1, kModVia = 2, kModTarget = 3, kModDepth = 4, kModSmooth = 5, kModInvert = 6;

// Passing a null pointer to %s is undefined, so the messages print a placeholder instead.
const char* printable(const char* text)
{
    return text != nullptr ? text : "(null)";
}

// A line about a name the builder does not know, on stderr through the writer that never waits.
template <typename... Args>
void tell(const char* format, Args... args)
{
    // snprintf cuts a longer line to 1023 bytes plus the terminator, so an overlong name shortens
    // the message and cannot overrun the buffer.
    char line[1024];
    (void) std::snprintf(line, sizeof(line), format, args...);
    tellOnStderr(juce::String::fromUTF8(line));
}

} // namespace

// ---- layer operations ---------------------------------------------------------------------

PatchBuilder::Layer& PatchBuilder::Layer::set(int offset, float value)
{
    // Offset 3 of layer 2 becomes index 2 * kParamsPerLayer + 3. Neither number is checked, so an
    // offset past the end of the layer would write into the next one.
    builder->set(layer * kParamsPerLayer + offset, value);
    return *this;
}

// Switches the layer on and into mode 1 before the id is looked up, so an unknown id still leaves
// an enabled sample layer.
PatchBuilder::Layer& PatchBuilder::Layer::sample(const char* sourceId)
{
    set(kOn, 1.0f);
    set(kMode, 1.0f);
    // Constructing a std::string from null is undefined; a null id is looked up and stored as an
    // empty string.
    const std::string id = sourceId != nullptr ? sourceId : "";
    if (builder->multi->sourceLibrary->findIndexById(id) < 0)
        tell("[factory] unknown source '%s' in %s", printable(sourceId), builder->patch.name.c_str());
    // Stored by id rather than by position, and stored even when the lookup failed, so the patch
    // keeps the name it was given.
    builder->patch.sources[layer][0] = id;
    return *this;
}

PatchBuilder::Layer& PatchBuilder::Layer::synth(const char* waveId, float position)
{
    set(kOn, 1.0f);
    set(kMode, 0.0f);
    // Unlike a sample source, a wave is stored by its position in the bank. A miss gives -1, which
    // is reported and then raised to 0, so the layer plays the bank's first wave.
    const int wave = waveId != nullptr ? builder->multi->waveBank->findById(waveId) : -1;
    if (wave < 0)
        tell("[factory] unknown wave '%s' in %s", printable(waveId), builder->patch.name.c_str());
    set(kWave, static_cast<float>(std::max(wave, 0)));
    set(kShape, position);
    return *this;
}

PatchBuilder::Layer& PatchBuilder::Layer::filter(int which, const char* typeId, float cutoffHz, float resonance,
                                                 float drive, float variant)
{
    const int row = dsp::findFilterTypeById(typeId);
    if (row < 0)
        tell("[factory] unknown filter '%s' in %s", printable(typeId), builder->patch.name.c_str());
    // The five values below go to consecutive offsets from here, overwriting what factory::make
    // put in filter 1. An unknown type falls back to row 0.
    const int base = which == 0 ? kFilter1Type : kFilter2Type;
    set(base, static_cast<float>(std::max(row, 0)));
    set(base + 1, cutoffHz);
    set(base + 2, resonance);
    set(base + 3, drive);
    set(base + 4, variant);
    return *this;
}

PatchBuilder::Layer& PatchBuilder::Layer::granular(float position, float speed, float grainSizeMs, float density,
                                                   float positionRandom, float pitchRandomSemis, float spread)
{
    set(kGranOn, 1.0f);
    // The order of this list is the order of the offsets; swapping two entries would swap two
    // parameters.
    const float firstSix[] = { position, speed, grainSizeMs, density, positionRandom, pitchRandomSemis };
    for (int k = 0; k < 6; ++k)
        set(kGranFirst + k, firstSix[k]);
    set(kGranSpread, spread);  // the pitch quantiser between them keeps its value
    return *this;
}

// The arguments count the played note as voice 1, so interval2 and level2 go to the first stored
// voice. The last voice is written even when its arguments are left out, with interval 0 and level
// 0.
PatchBuilder::Layer& PatchBuilder::Layer::harmonia(int interval2, float level2, int interval3, float level3,
                                                   int interval4, float level4)
{
    set(kHarmOn, 1.0f);
    set(kHarmInt1, static_cast<float>(interval2));
    set(kHarmLvl1, level2);
    set(kHarmInt2, static_cast<float>(interval3));
    set(kHarmLvl2, level3);
    set(kHarmInt3, static_cast<float>(interval4));
    set(kHarmLvl3, level4);
    return *this;
}

PatchBuilder::Layer& PatchBuilder::Layer::quadzone(std::initializer_list<const char*> ids, float x, float y)
{
    set(kQzOn, 1.0f);
    set(kQzX, x);
    set(kQzY, y);
    // k counts the ids taken. Slot 0 belongs to the source that sample stores, so the first id
    // goes to slot 1; a list that is too short leaves the remaining slots as they were.
    int k = 0;
    for (const char* sourceId : ids) {
        if (k == kLayerZones - 1)
            break;  // zones beyond the fourth do not exist: neither looked up nor stored
        const std::string id = sourceId != nullptr ? sourceId : "";
        if (builder->multi->sourceLibrary->findIndexById(id) < 0)
            tell("[factory] unknown source '%s' in %s", printable(sourceId), builder->patch.name.c_str());
        builder->patch.sources[layer][k + 1] = id;
        ++k;
    }
    return *this;
}

// Converts one envelope to points. Extra points are dropped, and loopStart and loopEnd are stored
// unchecked, so the caller must keep them within the points given.
PatchBuilder::Layer& PatchBuilder::Layer::breakpoints(int env, std::initializer_list<std::array<float, 3>> points,
                                                      int loopStart, int loopEnd)
{
    const int base = kEnvBase + kEnvRows * env;
    set(base + kEnvMode, 1.0f);
    int written = 0;
    for (const std::array<float, 3>& point : points) {
        if (written == kMaxEnvPoints)
            break;
        // Point 2 of envelope 1 starts at 121 + 64 + 16 + 6 = 207, so its time, level and curve go
        // to 207, 208 and 209.
        for (int c = 0; c < 3; ++c)
            set(base + kEnvPoints + 3 * written + c, point[static_cast<std::size_t>(c)]);
        // The stored count is raised to at least 2. With a single point given, the second one is
        // counted but not written here, so it keeps the values the patch already has.
        ++written;
    }
    set(base + kEnvNumPoints, static_cast<float>(std::max(written, 2)));
    set(base + kEnvLoopStart, static_cast<float>(loopStart));
    set(base + kEnvLoopEnd, static_cast<float>(loopEnd));
    return *this;
}

// ---- patch operations ---------------------------------------------------------------------

PatchBuilder& PatchBuilder::mod(int source, int target, float depth, int via, int morphTo, float smooth, bool invert)
{
    // Target 0 is what a failed modTarget lookup returns. Leaving before modCount changes means
    // that such a route uses up no slot.
    if (target < 1 || modCount >= kModSlots)
        return *this;
    // The increment claims the slot and yields its old number: the first call writes row 0 and
    // leaves modCount at 1.
    const int base = kModMatrixBase + kModSlotFields * modCount++;
    set(base + kModSrc, static_cast<float>(source));
    set(base + kModTarget, static_cast<float>(target));
    set(base + kModDepth, depth);
    set(base + kModVia, static_cast<float>(via));
    set(base + kModSrc2, static_cast<float>(morphTo));
    set(base + kModSmooth, smooth);
    set(base + kModInvert, invert ? 1.0f : 0.0f);
    return *this;
}

PatchBuilder& PatchBuilder::fx(int rack, int slot, const char* typeId, FxParams params)
{
    const int type = typeId != nullptr ? orrery::fx::findFxTypeIndex(typeId) : -1;
    // Position 0 is refused along with -1. The return comes before any write, so the slot keeps
    // what it held.
    if (type < 1) {
        tell("[factory] unknown fx '%s' in %s", printable(typeId), patch.name.c_str());
        return *this;
    }
    const orrery::fx::FxTypeInfo& info = orrery::fx::getFxTypeInfo(type);
    // The type goes to the slot's first offset and the parameters start at the third; the one
    // between is not written here.
    const int base = kFxRackBase + kFxParamsPerRack * rack + kFxSlotParams * slot;
    set(base, static_cast<float>(type));
    // Defaults go in before the named values, so refilling a slot with another type leaves no old
    // setting in that type's parameters.
    for (int j = 0; j < info.numParams; ++j)
        set(base + 2 + j, info.params[j].def);
    for (const auto& [name, value] : params) {
        bool matched = false;
        for (int j = 0; j < info.numParams; ++j) {
            // Names are compared exactly, including case, spaces and hyphens. When a call gives a
            // name twice, the later value stays.
            if (name != nullptr && info.params[j].name != nullptr && std::strcmp(info.params[j].name, name) == 0) {
                set(base + 2 + j, value);
                matched = true;
            }
        }
        if (!matched)
            tell("[factory] fx '%s' has no param '%s' (%s)", typeId, printable(name), patch.name.c_str());
    }
    return *this;
}

PatchData PatchBuilder::build() const
{
    const ParamLayout& layout = ParamLayout::get();
    PatchData out = patch;
    out.values.clear();
    for (const auto& [index, value] : patch.values) {
        // Indices outside the parameter table have no default to compare with; applying a
        // patch skips them anyway, so they are kept as they are.
        const bool known = index >= 0 && index < kNumParams;
        // The index test must come first, since it keeps def from being called with an index
        // outside the table. The comparison is exact, so a value that differs from its default by
        // a rounding step is kept.
        if (!known || value != layout.def(index).defaultValue)
            out.values.emplace_back(index, value);
    }
    out.factory = true;
    return out;
}

// ---- starting a patch, finding targets ----------------------------------------------------

namespace factory {

PatchBuilder make(Multi& multi, const char* name, const char* category, const char* subCategory, const char* library,
                  std::initializer_list<const char*> tags, const char* description)
{
    // Null text becomes an empty string, for the tags too.
    auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
    PatchBuilder b;
    // Only the address is kept, so the Multi must outlive the builder's id lookups.
    b.multi = &multi;
    b.patch.name = text(name);
    b.patch.category = text(category);
    b.patch.subCategory = text(subCategory);
    b.patch.author = "Kestrel Audio";
    for (const char* tag : tags)
        b.patch.tags.push_back(text(tag));
    // Starts at layer B; layer A gets no write here and keeps its default on/off state until a
    // source is set.
    for (int l = 1; l < kNumLayers; ++l)
        b.set(l * kParamsPerLayer + kOn, 0.0f);
    // A missing type falls back to row 0, here without a message.
    const float lp12 = static_cast<float>(std::max(dsp::findFilterTypeById("classic_lp12"), 0));
    for (int l = 0; l < kNumLayers; ++l) {
        b.set(l * kParamsPerLayer + kFilter1Type, lp12);
        b.set(l * kParamsPerLayer + kFiltEnvSustain, 0.3f);
    }
    b.patch.library = text(library);
    b.patch.description = text(description);
    b.modCount = 0;
    return b;
}

// Position 0 doubles as the answer for a miss. A null name fails the loop condition at once,
// before it can be compared.
int modSource(const char* name)
{
    const std::vector<std::string>& names = ParamLayout::get().modSourceNames;
    for (std::size_t i = 0; name != nullptr && i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return 0;
}

// The layer argument counts only for one-layer targets, which is why allLayersTarget can pass 0
// for it. The list is scanned in order and the first match wins.
int modTarget(int kind, int layer, int param)
{
    const ParamLayout& layout = ParamLayout::get();
    for (std::size_t i = 0; i < layout.modTargets.size(); ++i) {
        const ModTargetDef& t = layout.modTargets[i];
        if (t.kind == kind && t.param == param && (kind != ModTargetKind::Layer || t.layer == layer))
            return static_cast<int>(i);
    }
    return 0;
}

} // namespace factory
} // namespace orrery
